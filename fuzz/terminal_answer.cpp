// A card terminal's answer as its cloud sends it back.

#include "features/payments/model/windcave_hit_result.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    brelvo::WindcaveHitResult::fromXml(QString::fromUtf8(bytes));
    return 0;
}
