#pragma once

#include <QString>

namespace brelvo {

// First character upper case, the rest lower case: "hELLO wORLD" gives "Hello world".
QString capitalize(const QString& text);

// Every character between the blank and "~": such text can go into a mail or HTTP header as it is.
bool isPrintableAscii(const QString& text);
// The text as one RFC 2047 encoded word ("=?UTF-8?B?...?="), for a header that takes only ASCII.
QString mimeEncodedWord(const QString& text);

}  // namespace brelvo
