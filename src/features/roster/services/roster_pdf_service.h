#pragma once

// The shown roster week as a one-page A4 landscape PDF for the staff-room wall: people by days,
// the open shifts, the hours per day, and "DRAFT" while any shift is unpublished.

#include "features/roster/model/shift.h"
#include "features/settings/model/staff.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

class RosterPdfService {
public:
    static constexpr double pageWidth = 841.89;
    static constexpr double pageHeight = 595.28;

    // `staff` in the roster's order; `printedAt` the local time of the "Printed" line, in the zone
    // the hours are counted in.
    QByteArray build(bool draft, const QDate& week, const QList<Shift>& shifts, const QString& siteName,
                     const QList<Staff>& staff, const QDateTime& printedAt) const;
    // "Joes Caf & Bar roster 10-16 Mar 2025.pdf".
    static QString fileName(const QDate& week, const QString& siteName);

    // One person's shifts of a day by start, or with no id the open ones; invalid ones too.
    static QList<Shift> cell(const QList<Shift>& shifts, const std::optional<QString>& staffId, const QDate& day);
    // The valid shifts' paid hours in the shop's `zone`: "-" for none.
    static QString hoursLabel(const QList<Shift>& shifts, const QTimeZone& zone);
    // "37.5 / 38 h", "0 / 20 h", "12 h"; none without hours or a cap.
    static std::optional<QString> weekHours(const QList<Shift>& shifts, const Staff& person, const QTimeZone& zone);
};

}  // namespace brelvo
