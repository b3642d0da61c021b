#pragma once

#include <QString>

namespace brelvo {

// The process console: one line on standard output, flushed, as the shop's support staff read it.
void printToConsole(const QString& line);

}  // namespace brelvo
