#pragma once

#include <QByteArray>
#include <QString>

namespace brelvo {

// The text as code page 1252 (what receipt printers and PDF standard fonts take) can show it:
// composed first, so a letter typed as a base and a combining accent is one letter; a character
// the page lacks becomes its closest plain form ("Ō" "O", "ł" "l", "→" "->") where there is one,
// else "?". Joiners, variation selectors and emoji modifiers leave nothing. Every character of
// the result is in the page, so its length is what prints.
QString inWindows1252(const QString& text);

// The bytes of `inWindows1252(text)` in the page.
QByteArray toWindows1252(const QString& text);
// Bytes of the page as text; the page's five unused bytes read as "?".
QString fromWindows1252(const QByteArray& bytes);

}  // namespace brelvo
