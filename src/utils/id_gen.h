#pragma once

// Record ids made on the device, without asking the cloud.

#include "base/clock.h"
#include "base/random_source.h"

#include <QString>

#include <optional>

namespace brelvo {

inline constexpr QStringView kAlphanumericAlphabet = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr QStringView kRandomNameAlphabet = u"_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// `length` characters, each drawn uniformly from `alphabet`. An empty alphabet throws
// std::invalid_argument.
QString nanoid(QStringView alphabet = kRandomNameAlphabet, int length = 21,
               RandomSource& random = RandomSource::secure());

QString idGen(int length, RandomSource& random = RandomSource::secure());
QString idGen8(RandomSource& random = RandomSource::secure());
QString idGen14(RandomSource& random = RandomSource::secure());
inline QString generateId(RandomSource& random = RandomSource::secure()) { return idGen14(random); }

// The current UTC time's digits cut to `length`; without a length every digit (17, or 20 when
// the microseconds are not zero).
QString idFromDate(std::optional<int> length = std::nullopt, const Clock& clock = Clock::system());

// Time-ordered id: the 14 digits of the current UTC second, "#", a short id.
QString timeOrderedId(const Clock& clock = Clock::system(), RandomSource& random = RandomSource::secure());

// Ids of queued changes. Built from the recording time alone, so two changes recorded in one
// tick would collide: when the clock has not passed the last id handed out, the next is the
// last plus one microsecond, which keeps them all digits and in time order.
class ChangeIdGenerator {
public:
    explicit ChangeIdGenerator(const Clock& clock = Clock::system()) : m_clock(clock) {}
    QString next();

private:
    const Clock& m_clock;
    std::optional<qint64> m_lastMicros;
};

}  // namespace brelvo
