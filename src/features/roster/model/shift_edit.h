#pragma once

// What the shift dialog keeps while it is open and what it closes with. The dialog writes
// nothing: the roster screen applies its outcome through the roster controller.

#include "features/roster/model/shift.h"
#include "features/settings/model/staff.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace brelvo {

struct ShiftSaved {
    Shift shift;
    std::optional<QString> oldDate{};   // when editing
    QStringList copyDates{};            // when adding: the other days to repeat it on

    // One new draft of the shift per copy date other than its own, with fresh ids on every call.
    QList<Shift> copies() const;
    bool isMove() const { return oldDate && *oldDate != shift.date; }
};

struct ShiftDeleted {
    Shift shift;
};

using ShiftDialogOutcome = std::variant<ShiftSaved, ShiftDeleted>;

// Values to start a new shift with.
struct ShiftEditStart {
    std::optional<QDate> date{};
    std::optional<QString> staffId{};
    std::optional<QString> from{};
    std::optional<QString> to{};
};

class ShiftEditState {
public:
    // `days` the week's seven dates, Monday first.
    ShiftEditState(QStringList roleSuggestions, QList<Staff> staff, QList<QDate> days,
                   std::optional<Shift> existing = std::nullopt, ShiftEditStart start = {});

    bool isAdding() const { return !m_existing; }
    const std::optional<Shift>& existing() const { return m_existing; }
    const QList<QDate>& days() const { return m_days; }
    const QList<Staff>& staff() const { return m_staff; }

    QString date;
    QString from;
    QString to;
    std::optional<QString> staffId;
    std::optional<QString> role;
    QString breakText;
    QString noteText;
    QSet<int> repeatWeekdays;   // 1 = Monday

    // The shift the fields describe now.
    Shift draft() const;
    // The suggestions and the current role, trimmed, one per spelling ignoring case, by lower-cased text.
    QStringList roles() const;
    // Selects `chip` as the role, or clears the role when it was the chosen one.
    void toggleRole(const QString& chip);
    // The typed role, trimmed, becomes the role; false when it was empty.
    bool takeTypedRole(const QString& typed);
    // The draft's own weekday always repeats and cannot be unticked.
    bool repeatsOn(const QDate& day) const;
    void toggleRepeat(const QDate& day);
    // Warns only: "Ana is not available that day." or "... is only available part of that stretch.".
    std::optional<QString> availabilityWarning() const;
    // The outcome, or the problem of the draft to show in the error line.
    std::variant<ShiftSaved, QString> submit() const;

private:
    QStringList m_roleSuggestions;
    QList<Staff> m_staff;
    QList<QDate> m_days;
    std::optional<Shift> m_existing;
};

}  // namespace brelvo
