#include "random_source.h"

namespace brelvo {

double RandomSource::nextDouble()
{
    // 53 random bits make every double in [0, 1) on the 2^-53 grid equally likely.
    const quint64 high = nextUInt32() >> 5;
    const quint64 low = nextUInt32() >> 6;
    return static_cast<double>((high << 26) | low) / static_cast<double>(1ULL << 53);
}

quint32 RandomSource::nextInt(quint32 bound)
{
    if (bound == 0)
        return 0;
    // Reject the top slice that would favour small values.
    const quint32 limit = UINT32_MAX - (UINT32_MAX % bound + 1) % bound;
    quint32 value;
    do {
        value = nextUInt32();
    } while (value > limit);
    return value % bound;
}

QByteArray RandomSource::bytes(qsizetype count)
{
    QByteArray out;
    out.reserve(count);
    while (out.size() < count) {
        const quint32 word = nextUInt32();
        for (int shift = 0; shift < 32 && out.size() < count; shift += 8)
            out.append(static_cast<char>((word >> shift) & 0xFF));
    }
    return out;
}

RandomSource& RandomSource::secure()
{
    static SecureRandomSource source;
    return source;
}

}  // namespace brelvo
