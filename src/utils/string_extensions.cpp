/*
 * Stateless text helpers for display and for headers that take only ASCII, each working from its
 * arguments alone.
 */
#include "string_extensions.h"

#include <algorithm>

namespace brelvo {

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString countOf(qint64 count, const QString& one, const QString& many)
{
    // Only exactly 1 takes the singular; 0 and negative counts take the plural.
    const QString noun = count == 1 ? one : (many.isEmpty() ? one + QLatin1Char('s') : many);
    return QString::number(count) + QLatin1Char(' ') + noun;
}

bool isPrintableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QStringList mimeEncodedWords(const QString& text, int maxChars)
{
    // The wrapper takes 12 characters, so the default 75 leaves 63: 15 whole base64 groups, or 45
    // bytes, and a full word is 72 characters long.
    const QString start = QStringLiteral("=?UTF-8?B?");
    const QString end = QStringLiteral("?=");
    // Base64 gives four characters for each three bytes.
    const int maxBytes = std::max(1, (std::min(maxChars, 75) - int(start.size() + end.size())) / 4 * 3);
    QStringList words;
    QByteArray pending;
    const QList<uint> characters = text.toUcs4();
    for (const uint character : characters) {
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1).toUtf8();
        // Flushed before the character that would overflow, so a multi-byte character stays whole
        // and each word decodes by itself.
        if (!pending.isEmpty() && pending.size() + bytes.size() > maxBytes) {
            words.append(start + QString::fromLatin1(pending.toBase64()) + end);
            pending.clear();
        }
        pending += bytes;
    }
    // Empty text still gives one word, with an empty payload.
    if (!pending.isEmpty() || words.isEmpty())
        words.append(start + QString::fromLatin1(pending.toBase64()) + end);
    return words;
}

QString withoutControlCharacters(const QString& text, bool keepLineFeeds)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and carriage returns go even when line feeds stay: "a\r\nb" becomes "a\nb".
        const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
        if (!control || (keepLineFeeds && c == QLatin1Char('\n')))
            kept.append(c);
    }
    return kept;
}

QString mimeEncodedWord(const QString& text)
{
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(text.toUtf8().toBase64()) + QStringLiteral("?=");
}

}  // namespace brelvo
