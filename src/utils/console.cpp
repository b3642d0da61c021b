/*
 * Writes by byte count, not as a C string, so a null character inside the line does not cut it
 * short.
 */
#include "console.h"

#include <cstdio>

namespace brelvo {

void printToConsole(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace brelvo
