#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The bars of a barcode text as whole-module runs, dark first and last, with the light margins
// its symbology needs on either side.
class BarcodeBars {
public:
    BarcodeBars(QList<int> runs, int quietLeft, int quietRight);

    // EAN-13, UPC-A or EAN-8 for 13, 12 or 8 digits with a valid check digit, else Code 128;
    // none for blank text or text no symbology carries (a byte above 127 among it).
    static std::optional<BarcodeBars> of(const std::optional<QString>& text);
    // The GS1 modulo-10 check digit of a payload of ASCII digits; 0 for an empty one.
    static int checkDigit(const QString& digits);
    static bool checkDigitOk(const QString& code);

    const QList<int>& runs() const { return m_runs; }
    int quietLeft() const { return m_quietLeft; }
    int quietRight() const { return m_quietRight; }
    int modules() const;
    int totalModules() const { return m_quietLeft + modules() + m_quietRight; }

    bool operator==(const BarcodeBars&) const = default;

private:
    QList<int> m_runs;
    int m_quietLeft;
    int m_quietRight;
};

// One rectangle of an encoder's symbol along its width.
struct BarcodeRect {
    double x = 0;
    double width = 0;
    bool dark = true;
};

// Whole-module runs from an encoder's rectangles in order: widths counted in narrowest
// rectangles, same-coloured neighbours merged, a leading light one skipped, a trailing light run
// dropped.
QList<int> barcodeRuns(const QList<BarcodeRect>& rectangles);

}  // namespace brelvo
