#pragma once

#include "base/di/notifier_provider.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace brelvo {

class DevicePreferences;

// Wrong staff PINs typed at this device. A PIN has only 10,000 values, so every run of
// `kMissesPerLock` misses shuts the pad, for longer each time (`lockLength`). The count is of
// guesses, whoever types them: a PIN accepted in between does not wipe it, so someone who knows
// their own PIN cannot walk through the others four at a time.
struct PinAttempts {
    static constexpr int kMissesPerLock = 5;
    // No miss for this long, then a PIN that signs someone in: the pad starts afresh.
    static constexpr std::chrono::minutes kQuietBeforeReset{15};

    // The lock that the run after `earlier` locks earns: 30 s, 1 min, 5 min, then 15 min.
    static std::chrono::seconds lockLength(int earlier);

    int misses = 0;     // since the pad last shut, or started afresh
    int lockouts = 0;   // locks since the pad last started afresh
    std::optional<qint64> lockedUntilMicros;
    std::optional<qint64> lastMissMicros;

    // Microseconds left of the lock at `nowMicros`; none when the pad is open. Never more than
    // the lock's own length, so a clock set back cannot shut the pad for longer.
    std::optional<qint64> lockedFor(qint64 nowMicros) const;

    // The device preference's form; an unreadable one reads as a fresh pad.
    QJsonObject toJson() const;
    static PinAttempts fromJson(const QJsonObject& json);

    bool operator==(const PinAttempts&) const = default;
};

// Kept in the device preferences ("pin_attempts"), so neither closing the dialog nor restarting
// the app opens a shut pad.
class PinAttemptsNotifier : public Notifier<PinAttempts> {
public:
    static inline const QString key = QStringLiteral("pin_attempts");

    struct Miss {
        bool counted = false;                        // false while the pad is shut
        std::optional<std::chrono::seconds> locked;   // the lock this miss earned
    };
    // A wrong PIN typed at `nowMicros`. One typed while the pad is shut is never counted (the pad
    // takes no keys then).
    Miss recordMiss(qint64 nowMicros);
    // A PIN that made its staff member current. Approvals unlock no one and start nothing afresh.
    void recordSignIn(qint64 nowMicros);

protected:
    PinAttempts build(Ref& ref) override;

private:
    void store(const PinAttempts& next);

    DevicePreferences* m_preferences = nullptr;   // none where no preferences were bound
};

inline const NotifierProvider<PinAttemptsNotifier> pinAttemptsProvider;

}  // namespace brelvo
