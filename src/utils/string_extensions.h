#pragma once

#include <QString>

namespace brelvo {

// First character upper case, the rest lower case: "hELLO wORLD" gives "Hello world".
QString capitalize(const QString& text);

}  // namespace brelvo
