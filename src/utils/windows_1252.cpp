/*
 * Converts text to and from Windows-1252, replacing what the page lacks with something readable.
 * inWindows1252() does the replacing and still returns a QString; toWindows1252() runs it first
 * and then maps each character to one byte. fromWindows1252() goes the other way through the same
 * table inverted. A character outside the page is dropped if it only shapes its neighbours, else
 * written in a plain form, else as "?".
 */
#include "utils/windows_1252.h"

#include <QHash>

namespace brelvo {

namespace {

// The page's own characters between 0x80 and 0x9F; 0xA0 to 0xFF are Latin-1's.
const QHash<char32_t, char>& windows1252Extras()
{
    // Built once, on first use. A 0 marks a byte without a character and is left out of the map;
    // the slot's index plus 0x80 is the byte, so the first entry is 0x80.
    static const QHash<char32_t, char> extras = [] {
        const char16_t upper[32] = {u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020',
                                    u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,
                                    u'\u017D', 0,         0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D',
                                    u'\u2022', u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A',
                                    u'\u0153', 0,         u'\u017E', u'\u0178'};
        QHash<char32_t, char> map;
        for (int i = 0; i < 32; ++i)
            if (upper[i])
                map.insert(upper[i], static_cast<char>(0x80 + i));
        return map;
    }();
    return extras;
}

bool inPage(char32_t c)
{
    // Code points 0x80 to 0x9F are themselves outside, since those byte values stand for the
    // extras.
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || windows1252Extras().contains(c);
}

// Letters and signs whose plain form no decomposition gives.
const QHash<char32_t, QString>& plainForms()
{
    static const QHash<char32_t, QString> forms{
        {U'\u0141', "L"},  {U'\u0142', "l"},  {U'\u0110', "D"},   {U'\u0111', "d"},  {U'\u0126', "H"},
        {U'\u0127', "h"},  {U'\u0131', "i"},  {U'\u0138', "k"},   {U'\u013F', "L"},  {U'\u0140', "l"},
        {U'\u0166', "T"},  {U'\u0167', "t"},  {U'\u0192', "f"},   {U'\u0132', "IJ"}, {U'\u0133', "ij"},
        {U'\u2190', "<-"}, {U'\u2192', "->"}, {U'\u2194', "<->"}, {U'\u21D2', "=>"}, {U'\u2212', "-"},
        {U'\u2010', "-"},  {U'\u2011', "-"},  {U'\u2012', "-"},   {U'\u2015', "-"},  {U'\u2032', "'"},
        {U'\u2033', "\""}, {U'\u2044', "/"},  {U'\u2248', "~"},   {U'\u2264', "<="}, {U'\u2265', ">="},
        {U'\u2260', "!="}, {U'\u2713', "v"},  {U'\u00A0', " "},   {U'\u2002', " "},  {U'\u2003', " "},
        {U'\u2009', " "},  {U'\u202F', " "},  {U'\u2116', "No"},  {U'\u20B9', "Rs"}, {U'\u20A9', "W"},
    };
    return forms;
}

// Characters that only shape their neighbours: zero width joiners, variation selectors, emoji
// skin tones and tags.
bool leavesNothing(char32_t c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F)
           || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

QString plainFormOf(char32_t c)
{
    // The table goes first because decomposition can change the meaning: "≠" splits into "=" and a
    // mark, which would leave "=" instead of "!=".
    if (const auto form = plainForms().constFind(c); form != plainForms().constEnd())
        return *form;
    // The letter without its marks, when that is in the page: "Ō" is "O", "ș" is "s".
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QString kept;
    for (const char32_t part : decomposed.toUcs4()) {
        if (QChar::category(part) == QChar::Mark_NonSpacing || QChar::category(part) == QChar::Mark_Enclosing)
            continue;
        // One part outside the page rejects the whole character, so half of it is never returned;
        // the caller then writes "?".
        if (!inPage(part))
            return {};
        kept += QString::fromUcs4(&part, 1);
    }
    return kept;
}

}  // namespace

QString inWindows1252(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Composed first, so "e" followed by a combining acute becomes "é", which the page has,
    // instead of losing its accent below.
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (inPage(c)) {
            out += QChar(char16_t(c));
        } else if (leavesNothing(c)) {
            // Tested before plainFormOf(), whose empty answer would turn these into "?".
            continue;
        } else if (QChar::category(c) == QChar::Mark_NonSpacing || QChar::category(c) == QChar::Mark_Enclosing) {
            continue;  // a mark that composes with nothing
        } else if (const QString plain = plainFormOf(c); !plain.isEmpty()) {
            out += plain;
        } else {
            out += QLatin1Char('?');
        }
    }
    return out;
}

QByteArray toWindows1252(const QString& text)
{
    // The result may be longer than the input ("→" becomes "->"), but every character left is a
    // single UTF-16 unit and gives one byte: "€5" becomes 0x80 0x35.
    const QString shown = inWindows1252(text);
    QByteArray out;
    out.reserve(shown.size());
    for (const QChar ch : shown) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
            out.append(static_cast<char>(unit));
        else
            out.append(windows1252Extras().value(unit, '?'));
    }
    return out;
}

}  // namespace brelvo

namespace brelvo {

QString fromWindows1252(const QByteArray& bytes)
{
    // Inverted from the encoding table, so the two directions cannot drift apart.
    static const QHash<char, char16_t> upper = [] {
        QHash<char, char16_t> map;
        for (auto it = windows1252Extras().cbegin(); it != windows1252Extras().cend(); ++it)
            map.insert(it.value(), char16_t(it.key()));
        return map;
    }();
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Unsigned because char may be signed: 0xE9 has to become U+00E9, and 0x80 has to compare
        // as 128. The lookup below still uses the plain char, the type of the map's keys.
        const uchar unit = uchar(byte);
        // A byte in this range without a character, such as 0x81, reads as "?".
        if (unit >= 0x80 && unit < 0xA0)
            text += QChar(upper.value(byte, u'?'));
        else
            text += QChar(char16_t(unit));
    }
    return text;
}

}  // namespace brelvo
