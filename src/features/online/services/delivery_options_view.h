#pragma once

// What the delivery options section shows for a read of the site's delivery settings: the load's
// state, a row per option in the customers' order, the warning when every option is counter
// only, and the shared settings once there is an option (the cutoff only while one runs on days).

#include "base/di/async_value.h"
#include "features/online/model/delivery_config.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace brelvo {

// "Tue & Thu", "Mon, Wed & Fri": the days sorted, duplicates kept, "?" for a number out of range.
QString formatWeekdays(QList<int> days);

// One option's row as drawn: its place decides its arrows, and a busy section disables them.
struct DeliveryRowLook {
    DeliveryOptionConfig option;
    int index = 0;
    int count = 0;
    bool busy = false;
    QString price;     // "$5.00", or "Free"
    QString subtitle;  // counter only, and the days it runs; empty for neither
    bool operator==(const DeliveryRowLook&) const = default;
};

struct DeliveryOptionsView {
    bool loading = false;            // the first read, with nothing to show yet
    std::exception_ptr loadFailure;  // while the last read failed
    QList<DeliveryRowLook> rows;
    bool counterOnly = false;
    bool showsAdd = false;
    std::optional<DeliveryConfig> shared;  // with at least one option
    bool showsCutoff = false;

    static DeliveryOptionsView of(const AsyncValue<DeliveryConfig>& config, bool busy);
};

}  // namespace brelvo
