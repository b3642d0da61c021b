/*
 * Makes ids either from random characters of an alphabet or from the clock's time as digits, which
 * DynamoService formats.
 */
#include "id_gen.h"

#include "utils/dynamo_service.h"

#include <stdexcept>

namespace brelvo {

QString nanoid(QStringView alphabet, int length, RandomSource& random)
{
    if (alphabet.isEmpty())
        throw std::invalid_argument("nanoid needs a non-empty alphabet");
    QString id;
    id.reserve(length);
    for (int i = 0; i < length; ++i)
        id.append(alphabet.at(random.nextInt(static_cast<quint32>(alphabet.size()))));
    return id;
}

QString idGen(int length, RandomSource& random)
{
    return nanoid(kAlphanumericAlphabet, length, random);
}

QString idGen8(RandomSource& random)
{
    return idGen(8, random);
}

QString idGen14(RandomSource& random)
{
    return idGen(14, random);
}

QString idFromDate(std::optional<int> length, const Clock& clock)
{
    // The default of 100 is above the longest digit string, so nothing is cut.
    return DynamoService::getDateAsIdString(clock.nowMicros(), length.value_or(100));
}

QString timeOrderedId(const Clock& clock, RandomSource& random)
{
    return idFromDate(14, clock) + QLatin1Char('#') + idGen8(random);
}

QString ChangeIdGenerator::next()
{
    qint64 micros = m_clock.nowMicros();
    // Covers a repeated tick and a clock set back: after 1000, a reading of 1000 or 990 gives
    // 1001. The order holds within one generator only.
    if (m_lastMicros && micros <= *m_lastMicros)
        micros = *m_lastMicros + 1;
    m_lastMicros = micros;
    return DynamoService::getDateAsIdString(micros, 100);
}

}  // namespace brelvo
