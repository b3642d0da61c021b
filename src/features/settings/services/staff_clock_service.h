#pragma once

// Checking in and out: a change is recorded in the background, offline first, and a failure is
// told through the application's messenger after the dialog that asked for it has closed.

#include "base/async/task_scope.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/di/provider_family.h"
#include "features/settings/model/staff_time.h"

#include <QHashFunctions>
#include <QList>

#include <functional>
#include <optional>

namespace brelvo {

// Shows `text` as a snack bar whose action runs `onAction`, replacing those shown; false when
// there is nothing to show it on. The settings module binds it to the application's messenger.
using SnackBarAnnouncer = std::function<bool(const QString& text, const QString& actionText, std::function<void()> onAction)>;

inline const Provider<SnackBarAnnouncer> snackBarAnnouncerProvider{[](Ref&) {
    return std::make_shared<SnackBarAnnouncer>([](const QString&, const QString&, std::function<void()>) { return false; });
}};

class StaffClockService {
public:
    explicit StaffClockService(ProviderContainer& container);

    // Returns at once; `action` ("Check in", "Check out") names the change in the messages.
    void record(StaffTime time, QString action);

private:
    QCoro::Task<void> run(StaffTime time, QString action);

    ProviderContainer& m_container;
    TaskScope m_tasks;  // last: goes first
};

inline const Provider<StaffClockService> staffClockServiceProvider{
    [](Ref& ref) { return std::make_unique<StaffClockService>(ref.container()); }};

// One member's records; without dates, the device copy at once and a background refresh of the
// last 10 days, else straight from the cloud table.
struct StaffTimeRange {
    QString staffId;
    std::optional<QDateTime> fromDate{};
    std::optional<QDateTime> toDate{};
    bool operator==(const StaffTimeRange&) const = default;
};

inline size_t qHash(const StaffTimeRange& range, size_t seed = 0)
{
    return qHashMulti(seed, range.staffId, range.fromDate.value_or(QDateTime()), range.toDate.value_or(QDateTime()));
}

// Every member's records for a period.
struct StaffTimePeriod {
    std::optional<QDateTime> fromDate{};
    std::optional<QDateTime> toDate{};
    bool operator==(const StaffTimePeriod&) const = default;
};

inline size_t qHash(const StaffTimePeriod& period, size_t seed = 0)
{
    return qHashMulti(seed, period.fromDate.value_or(QDateTime()), period.toDate.value_or(QDateTime()));
}

QCoro::Task<QList<StaffTime>> staffTimeList(Ref& ref, const StaffTimeRange& range);
QCoro::Task<QList<QList<StaffTime>>> staffAllTimeList(Ref& ref, const StaffTimePeriod& period);

inline const FutureProviderFamily<QList<StaffTime>, StaffTimeRange> staffTimeListFutureProvider{AutoDispose,
                                                                                                &staffTimeList};
inline const FutureProviderFamily<QList<QList<StaffTime>>, StaffTimePeriod> staffAllTimeListFutureProvider{
    AutoDispose, &staffAllTimeList};

}  // namespace brelvo
