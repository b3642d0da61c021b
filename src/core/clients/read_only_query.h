#pragma once

// What the reporting client sends is one read-only query: a single SELECT (or WITH … SELECT)
// statement. A model writes some of that SQL, so the text is read as PostgreSQL reads it
// (strings, quoted names, dollar quotes and comments) before it goes; the service enforces the
// same again.

#include <QString>

#include <optional>

namespace brelvo {

// Why `sql` is not one read-only statement, in a sentence the writer of the SQL can act on; none
// when it is.
std::optional<QString> readOnlyQueryProblem(const QString& sql);

}  // namespace brelvo
