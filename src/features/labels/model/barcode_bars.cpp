/*
 * Turns a barcode text into run lengths counted in modules, the form in which bars can be drawn at
 * any scale. BarcodeBars::of chooses a symbology, encoded has zint draw it, encodedRectangles puts
 * the drawn bars in order with their gaps, and barcodeRuns divides the widths down to whole
 * modules. A refusal by the encoder travels as an empty list until encoded turns it into no value.
 */
#include "features/labels/model/barcode_bars.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace brelvo {

namespace {

struct Symbology {
    int zint;
    int quietLeft;
    int quietRight;
};

// kEan13 and kEan8 pass the same zint symbology; the payload's length, 12 or 7 digits, decides
// which of the two is drawn.
constexpr Symbology kEan13{BARCODE_EANX, 11, 7};
constexpr Symbology kUpcA{BARCODE_UPCA, 9, 9};
constexpr Symbology kEan8{BARCODE_EANX, 7, 7};
constexpr Symbology kCode128{BARCODE_CODE128, 10, 10};

// Accepts ASCII digits only, because checkDigit subtracts u'0' from each character. An empty text
// passes, so callers have to rule it out themselves.
bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The encoder's dark bars, with the gaps between them as the light rectangles; none when it
// refuses the data.
QList<BarcodeRect> encodedRectangles(int symbology, const QByteArray& data)
{
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        return {};
    symbol->symbology = symbology;
    // The bytes are encoded as they stand, without a character set conversion, and no
    // human-readable text is asked for.
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    const int status =
        ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                          int(data.size()), 0);
    // Statuses below ZINT_ERROR are warnings, and their symbol is still used.
    if (status >= ZINT_ERROR || !symbol->vector)
        return {};
    QList<BarcodeRect> dark;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
        if (rect->colour < 0 && rect->width > 0)
            dark.append({rect->x, rect->width, true});
    }
    // The gaps below are measured from the end of the bar before, so the bars must run from left
    // to right.
    std::sort(dark.begin(), dark.end(), [](const BarcodeRect& a, const BarcodeRect& b) { return a.x < b.x; });
    QList<BarcodeRect> rectangles;
    double end = 0;
    for (const BarcodeRect& bar : dark) {
        if (!rectangles.isEmpty()) {
            // Positions are floating point, so bars within 0.001 of each other count as touching.
            // A bar from 0 to 2 followed by one at 4 yields a light rectangle at 2, 2 wide.
            if (bar.x < end - 1e-3)
                continue;  // the same bar drawn again (a taller guard)
            if (bar.x - end > 1e-3)
                rectangles.append({end, bar.x - end, false});
        }
        rectangles.append(bar);
        end = bar.x + bar.width;
    }
    return rectangles;
}

std::optional<BarcodeBars> encoded(const Symbology& symbology, const QByteArray& data)
{
    QList<int> runs = barcodeRuns(encodedRectangles(symbology.zint, data));
    if (runs.isEmpty())
        return std::nullopt;
    return BarcodeBars(std::move(runs), symbology.quietLeft, symbology.quietRight);
}

}  // namespace

BarcodeBars::BarcodeBars(QList<int> runs, int quietLeft, int quietRight)
    : m_runs(std::move(runs)), m_quietLeft(quietLeft), m_quietRight(quietRight)
{
}

int BarcodeBars::modules() const
{
    return std::accumulate(m_runs.begin(), m_runs.end(), 0);
}

std::optional<BarcodeBars> BarcodeBars::of(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (allDigits(trimmed) && checkDigitOk(trimmed)) {
        // The encoder is given the payload and adds the check digit itself, which is the same.
        const QByteArray payload = trimmed.left(trimmed.size() - 1).toLatin1();
        const Symbology* gs1 = trimmed.size() == 13   ? &kEan13
                               : trimmed.size() == 12 ? &kUpcA
                               : trimmed.size() == 8  ? &kEan8
                                                      : nullptr;
        if (gs1) {
            // When the encoder refuses the GS1 form, the text falls through to Code 128 with its
            // last digit still in place.
            if (std::optional<BarcodeBars> bars = encoded(*gs1, payload))
                return bars;
        }
    }
    const QByteArray bytes = trimmed.toUtf8();
    // The encoder would carry Latin-1 through function characters, which a shelf code never has.
    if (std::any_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) > 127; }))
        return std::nullopt;
    return encoded(kCode128, bytes);
}

int BarcodeBars::checkDigit(const QString& digits)
{
    int sum = 0;
    // The weights start with 3 at the rightmost digit, whatever the length. For 200000000000 only
    // the leading 2 counts, with weight 1, so the sum is 2 and the check digit 8.
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10;
}

bool BarcodeBars::checkDigitOk(const QString& code)
{
    if (code.isEmpty() || !allDigits(code))
        return false;
    return code.back().unicode() - u'0' == checkDigit(code.left(code.size() - 1));
}

QList<int> barcodeRuns(const QList<BarcodeRect>& rectangles)
{
    // The narrowest rectangle is taken as one module, so widths 2, 2 and 4 become 1, 1 and 2.
    double narrowest = 0;
    for (const BarcodeRect& rect : rectangles) {
        if (rect.width > 0 && (narrowest == 0 || rect.width < narrowest))
            narrowest = rect.width;
    }
    if (narrowest == 0)
        return {};
    QList<int> runs;
    bool expectDark = true;
    for (const BarcodeRect& rect : rectangles) {
        const int modules = int(std::lround(rect.width / narrowest));
        if (rect.dark == expectDark) {
            runs.append(modules);
            expectDark = !expectDark;
        } else if (!runs.isEmpty()) {
            // The colour repeats, so the width joins the current run. A light rectangle before the
            // first bar finds no run and is skipped.
            runs.back() += modules;
        }
    }
    // Runs alternate and begin dark, so an even count means that the last one is light.
    if (runs.size() % 2 == 0)
        runs.removeLast();
    return runs;
}

}  // namespace brelvo
