#pragma once

// The day the orders list shows: always a local midnight, today when first read, dropped once
// no screen watches it so that the next orders list opens on today again.

#include "base/clock_provider.h"
#include "base/di/notifier_provider.h"
#include "utils/date_extensions.h"

#include <QDateTime>

namespace brelvo {

class CartsListCurrentDate : public Notifier<QDateTime> {
public:
    // Keeps only the calendar date of `day`, at midnight in the shop's zone.
    void set(const QDateTime& day)
    {
        const QTimeZone zone = ref().read(clockProvider).timeZone();
        setState(QDateTime(day.toTimeZone(zone).date(), QTime(0, 0), zone));
    }

protected:
    QDateTime build(Ref& ref) override { return startOfDay(ref.read(clockProvider).now()); }
};

inline const NotifierProvider<CartsListCurrentDate> cartsListCurrentDateProvider{AutoDispose};

}  // namespace brelvo
