#include "debug_logger_service.h"
#include "utils/log_categories.h"

namespace brelvo {

DebugLoggerService::DebugLoggerService(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void DebugLoggerService::log(const QString& tag, const QString& message, std::optional<QJsonObject> data)
{
    DebugLogEntry entry{m_clock.now(), tag, message, std::move(data)};
    // A developer's line: the entries stay on the debug logs page, off the shop's console.
    qCDebug(lcLog).noquote() << entry.toString();
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > std::size_t(maxEntries))
        m_entries.pop_front();
    emit stream(logs());
}

QList<DebugLogEntry> DebugLoggerService::logs() const
{
    return QList<DebugLogEntry>(m_entries.rbegin(), m_entries.rend());
}

void DebugLoggerService::clear()
{
    m_entries.clear();
    emit stream({});
}

}  // namespace brelvo
