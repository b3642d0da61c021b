#pragma once

#include "base/clock.h"
#include "utils/debug_log_entry.h"

#include <QList>
#include <QObject>

#include <deque>

namespace brelvo {

// The newest entries of the application's diagnostics, for the debug log screen. There is no
// log file: each entry also goes to the console.
class DebugLoggerService : public QObject {
    Q_OBJECT
public:
    static constexpr int maxEntries = 200;

    explicit DebugLoggerService(Clock& clock = Clock::system(), QObject* parent = nullptr);

    void log(const QString& tag, const QString& message, std::optional<QJsonObject> data = std::nullopt);
    QList<DebugLogEntry> logs() const;   // newest first
    void clear();

signals:
    // The whole list, newest first, after every change.
    void stream(const QList<DebugLogEntry>& entries);

private:
    Clock& m_clock;
    std::deque<DebugLogEntry> m_entries;   // oldest first
};

}  // namespace brelvo
