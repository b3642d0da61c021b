#pragma once

// A device with its preferences in a scratch folder, a debug log and a fake clock: what the
// session tests share.

#include "fake_clock.h"

#include "core/storage/device_preferences.h"
#include "core/sync/sync_wake.h"
#include "core/session/session_persistence_service.h"
#include "utils/debug_logger_service.h"

#include <QTemporaryDir>

#include <memory>

#include <optional>

namespace brelvo::test {

// An object the test owns, handed to a container that must not delete it.
template <typename T>
std::shared_ptr<T> lent(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// A sync wake that only counts how often it was woken.
class CountingWake : public SyncWake {
public:
    void now() override { ++wakes; }
    int wakes = 0;
};

struct SessionDevice {
    explicit SessionDevice(FakeClock* shared = nullptr) : clock(shared ? *shared : ownClock) {}

    QTemporaryDir folder;
    FakeClock ownClock;
    FakeClock& clock;
    DevicePreferences preferences{folder.filePath(QStringLiteral("prefs.ini"))};
    DebugLoggerService logger{clock};
    SessionPersistenceService persistence{preferences, logger, clock};

    // The newest log entry with this message, if any.
    std::optional<DebugLogEntry> logged(const QString& message) const
    {
        for (const DebugLogEntry& entry : logger.logs())
            if (entry.message == message)
                return entry;
        return std::nullopt;
    }
};

}  // namespace brelvo::test
