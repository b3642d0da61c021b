#pragma once

#include "base/di/notifier_provider.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace brelvo {

// Wrong staff PINs typed at this device in a row. A PIN has only 10,000 values, so after
// `kWrongPinsBeforeLock` misses the pad stays shut for `kPinLockout`; a miss never resets the
// count, only a PIN that was accepted does. Kept for the whole device, so closing and opening
// the dialog again does not start afresh.
struct PinAttempts {
    static constexpr int kWrongPinsBeforeLock = 5;
    static constexpr std::chrono::seconds kPinLockout{30};

    int wrongInARow = 0;
    std::optional<qint64> lockedUntilMicros;

    // Microseconds left of the lockout at `nowMicros`; none when the pad is open.
    std::optional<qint64> lockedFor(qint64 nowMicros) const
    {
        if (!lockedUntilMicros || *lockedUntilMicros <= nowMicros)
            return std::nullopt;
        return *lockedUntilMicros - nowMicros;
    }

    bool operator==(const PinAttempts&) const = default;
};

class PinAttemptsNotifier : public Notifier<PinAttempts> {
public:
    // True when this miss shut the pad.
    bool recordWrong(qint64 nowMicros)
    {
        PinAttempts next = state();
        if (next.lockedFor(nowMicros))
            return false;
        ++next.wrongInARow;
        const bool locks = next.wrongInARow >= PinAttempts::kWrongPinsBeforeLock;
        if (locks) {
            next.wrongInARow = 0;
            next.lockedUntilMicros =
                nowMicros + std::chrono::duration_cast<std::chrono::microseconds>(PinAttempts::kPinLockout).count();
        }
        setState(next);
        return locks;
    }
    void recordAccepted() { setState(PinAttempts{}); }

protected:
    PinAttempts build(Ref&) override { return {}; }
};

inline const NotifierProvider<PinAttemptsNotifier> pinAttemptsProvider;

}  // namespace brelvo
