#pragma once

#include <QByteArray>
#include <QString>

namespace brelvo {

// The text in Windows code page 1252 (what receipt printers and PDF standard fonts take); a
// character the page lacks becomes "?", a surrogate pair one "?".
QByteArray toWindows1252(const QString& text);

}  // namespace brelvo
