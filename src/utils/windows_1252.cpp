#include "utils/windows_1252.h"

#include <QHash>

namespace brelvo {

namespace {

// The page's own characters between 0x80 and 0x9F; 0xA0 to 0xFF are Latin-1's.
const QHash<char16_t, char>& windows1252Extras()
{
    static const QHash<char16_t, char> extras = [] {
        const char16_t upper[32] = {u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020',
                                    u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,
                                    u'\u017D', 0,         0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D',
                                    u'\u2022', u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A',
                                    u'\u0153', 0,         u'\u017E', u'\u0178'};
        QHash<char16_t, char> map;
        for (int i = 0; i < 32; ++i)
            if (upper[i])
                map.insert(upper[i], static_cast<char>(0x80 + i));
        return map;
    }();
    return extras;
}

}  // namespace

QByteArray toWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            out.append(static_cast<char>(unit));
        } else if (const auto extra = windows1252Extras().constFind(unit); extra != windows1252Extras().constEnd()) {
            out.append(*extra);
        } else {
            if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;  // one character, one mark
            out.append('?');
        }
    }
    return out;
}

}  // namespace brelvo
