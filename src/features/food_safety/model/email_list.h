#pragma once

// Lists of e-mail addresses typed into one box: pieces between commas, trimmed, empty ones
// dropped, stored joined by "," without blanks.

#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// The trimmed, non-empty pieces between commas, in order; repeats stay.
QStringList emailPieces(const QString& text);
// The pieces joined by ","; empty when there are none.
QString normalizedEmailList(const QString& text);
// The first piece that is not an address ("something@something.something", no blanks), or none.
std::optional<QString> firstInvalidEmail(const QString& text);

}  // namespace brelvo
