#pragma once

#include <QString>
#include <QStringList>

namespace brelvo {

// First character upper case, the rest lower case: "hELLO wORLD" gives "Hello world".
QString capitalize(const QString& text);

// A count and its noun as one reads it: "1 item", "2 items", "0 items"; `many` for a plural that
// is not the noun with an "s" ("1 box", "3 boxes").
QString countOf(qint64 count, const QString& one, const QString& many = {});

// Every character between the blank and "~": such text can go into a mail or HTTP header as it is.
bool isPrintableAscii(const QString& text);
// The text as one RFC 2047 encoded word ("=?UTF-8?B?...?="), for a header that takes only ASCII.
QString mimeEncodedWord(const QString& text);
// The text as RFC 2047 encoded words of at most `maxChars` characters each (75 at most), split
// between characters, never inside one.
QStringList mimeEncodedWords(const QString& text, int maxChars = 75);
// The text without control characters (C0, DEL and C1), line feeds kept when asked.
QString withoutControlCharacters(const QString& text, bool keepLineFeeds = false);

}  // namespace brelvo
