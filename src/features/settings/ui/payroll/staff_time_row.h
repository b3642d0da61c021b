#pragma once

// One clock record as the timesheets and the check-in dialog list it: weekday, date, the times
// in and out cut to the minute, the time worked at the far end, and the note beneath.

#include "features/settings/model/staff_time.h"

#include <QStringList>
#include <QWidget>

namespace brelvo {

class StaffTimeRow : public QWidget {
    Q_OBJECT
public:
    explicit StaffTimeRow(const StaffTime& entry, QWidget* parent = nullptr);

    // Weekday, date, "HH:mm - HH:mm", worked time, then "Note: …" when there is one.
    QStringList texts() const;
};

}  // namespace brelvo
