#pragma once

// What the list of one member's clock records shows for a read of them: the spinner, the
// failure, the empty line or a row per record (date, time in, time out, hours worked).

#include "base/di/async_value.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/settings/model/staff_time.h"
#include "utils/date_extensions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo {

struct StaffTimeRowLook {
    QString key;  // the record's id
    QString date;
    QString timeIn;
    QString timeOut;  // "-" while checked in
    QString hours;

    QStringList texts() const { return {date, timeIn, timeOut, hours}; }
    bool operator==(const StaffTimeRowLook&) const = default;

    static StaffTimeRowLook of(const StaffTime& time)
    {
        return {time.recordId(), formatDate(time.timeIn, QStringLiteral("EEE, dd MMM")),
                formatDate(time.timeIn, QStringLiteral("HH:mm")),
                time.timeOut ? formatDate(*time.timeOut, QStringLiteral("HH:mm")) : QStringLiteral("-"),
                time.timeDifferenceString()};
    }
};

struct StaffTimesView {
    enum class Body { loading, failed, empty, rows };
    Body body = Body::loading;
    QString message{};  // failed and empty
    QList<StaffTime> times{};
    QList<StaffTimeRowLook> rows{};

    static StaffTimesView of(const AsyncValue<QList<StaffTime>>& read)
    {
        if (read.isLoading())
            return {};
        if (read.hasError())
            return {.body = Body::failed, .message = failureAfterLead(QStringLiteral("Error: "), read.error())};
        if (read.value().isEmpty())
            return {.body = Body::empty, .message = QStringLiteral("No time entries found")};
        StaffTimesView view{.body = Body::rows, .times = read.value()};
        for (const StaffTime& time : view.times)
            view.rows.append(StaffTimeRowLook::of(time));
        return view;
    }
};

}  // namespace brelvo
