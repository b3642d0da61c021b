/*
 * Makes voucher codes from random characters plus two check characters derived from weighted sums,
 * and brings typed codes into one comparable form.
 */
#include "features/customers/model/voucher_code_generator.h"

namespace brelvo {

QString VoucherCodeGenerator::generateCode()
{
    QString randomPart;
    for (int i = 0; i < 5; ++i)
        randomPart.append(alphabet.at(static_cast<qsizetype>(m_random.nextInt(static_cast<quint32>(alphabet.size())))));
    return codeOf(randomPart);
}

QString VoucherCodeGenerator::codeOf(const QString& randomPart)
{
    // Two check characters, never verified on lookup: a mistyped code is simply not found.
    qint64 sum1 = 0;
    qint64 sum2 = 0;
    for (qsizetype i = 0; i < randomPart.size(); ++i) {
        const qsizetype c = alphabet.indexOf(randomPart.at(i));
        if (c < 0)
            continue;
        // The position weights make swapped characters change the sums. "BAAAA" has index 1 at the
        // first place only, so the sums are 1 and 3, the check characters "B" and "D", and the
        // code "BAAA-ABD".
        sum1 += c * (i + 1);
        sum2 += c * (i + 3);
    }
    const qsizetype n = alphabet.size();
    const QString all = randomPart + alphabet.at(((sum1 % n) + n) % n) + alphabet.at(((sum2 % n) + n) % n);
    QString grouped;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A single leftover character stays with the group before it instead of standing alone
        // after a dash.
        if (i > 0 && i % 4 == 0 && i != all.size() - 1)
            grouped.append(QLatin1Char('-'));
        grouped.append(all.at(i));
    }
    return grouped;
}

QString VoucherCodeGenerator::normalizeCode(const QString& text)
{
    QString normal;
    for (const QChar c : text.toUpper()) {
        if (!c.isSpace() && c != QLatin1Char('-'))
            normal.append(c);
    }
    return normal;
}

}  // namespace brelvo
