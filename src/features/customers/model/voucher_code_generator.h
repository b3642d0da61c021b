#pragma once

#include "base/random_source.h"

#include <QString>

namespace brelvo {

// Voucher codes: five random characters of an alphabet without look-alikes and two check
// characters, shown as four, "-", three.
class VoucherCodeGenerator {
public:
    static inline const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");

    explicit VoucherCodeGenerator(RandomSource& random = RandomSource::secure()) : m_random(random) {}

    QString generateCode();
    // The code of a random part of five characters.
    static QString codeOf(const QString& randomPart);
    // Upper case, without whitespace and "-": what lookups compare.
    static QString normalizeCode(const QString& text);

private:
    RandomSource& m_random;
};

}  // namespace brelvo
