/*
 * Holds the shift dialog's fields and turns them into a shift. The constructor fills them once,
 * from an existing shift or from start values, and they are then edited in place. draft() builds a
 * Shift from the fields on each call, and both availabilityWarning() and submit() judge that
 * result. submit() only names the dates to repeat on; ShiftSaved::copies() makes the shifts for
 * them.
 */
#include "features/roster/model/shift_edit.h"

#include "features/food_safety/model/day_key.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

QList<Shift> ShiftSaved::copies() const
{
    QList<Shift> made;
    for (const QString& day : copyDates) {
        if (day == shift.date)
            continue;
        made.append(shift.repeatedOn(day));
    }
    return made;
}

ShiftEditState::ShiftEditState(QStringList roleSuggestions, QList<Staff> staff, QList<QDate> days,
                               std::optional<Shift> existing, ShiftEditStart start)
    : m_roleSuggestions(std::move(roleSuggestions)), m_staff(std::move(staff)), m_days(std::move(days)),
      m_existing(std::move(existing))
{
    if (m_existing) {
        date = m_existing->date;
        from = m_existing->from;
        to = m_existing->to;
        staffId = m_existing->staffId;
        role = m_existing->role;
        if (m_existing->breakMinutes)
            breakText = QString::number(*m_existing->breakMinutes);
        noteText = m_existing->note.value_or(QString());
        return;
    }
    // A given start date wins, then the first of the week's days, then empty text, which problem()
    // later reports as a missing date. m_days is read because the days parameter has been moved
    // from.
    date = start.date ? dayKey(*start.date) : (m_days.isEmpty() ? QString() : dayKey(m_days.front()));
    from = start.from.value_or(QStringLiteral("09:00"));
    to = start.to.value_or(QStringLiteral("17:00"));
    staffId = start.staffId;
}

// An edit carries the existing id, so the result stands for the same shift. When adding, each call
// draws a new id, so code that needs one identity has to keep the result of one call.
Shift ShiftEditState::draft() const
{
    ShiftFields fields{.date = date, .from = from, .to = to, .staffId = staffId, .role = role};
    if (m_existing) {
        fields.id = m_existing->id;
        fields.status = m_existing->status;
        fields.source = m_existing->source;
    }
    bool whole = false;
    const int minutes = breakText.trimmed().toInt(&whole);
    // Text that is no whole number, such as "half", leaves the break unset; "-5" goes through, and
    // problem() then refuses it.
    if (whole)
        fields.breakMinutes = minutes;
    const QString note = noteText.trimmed();
    if (!note.isEmpty())
        fields.note = note;
    return Shift::create(std::move(fields));
}

QStringList ShiftEditState::roles() const
{
    QStringList candidates = m_roleSuggestions;
    // The current role goes last, so a suggestion's spelling wins: with "Barista" suggested and
    // "barista" chosen, only "Barista" is kept.
    if (role)
        candidates.append(*role);
    QStringList kept;
    QSet<QString> seen;
    for (const QString& candidate : candidates) {
        const QString text = candidate.trimmed();
        if (text.isEmpty() || seen.contains(text.toLower()))
            continue;
        seen.insert(text.toLower());
        kept.append(text);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return kept;
}

void ShiftEditState::toggleRole(const QString& chip)
{
    if (role && role->compare(chip, Qt::CaseInsensitive) == 0)
        role.reset();
    else
        role = chip;
}

bool ShiftEditState::takeTypedRole(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return false;
    role = text;
    return true;
}

bool ShiftEditState::repeatsOn(const QDate& day) const
{
    const std::optional<QDate> own = rosterDay(date);
    return (own && own->dayOfWeek() == day.dayOfWeek()) || repeatWeekdays.contains(day.dayOfWeek());
}

void ShiftEditState::toggleRepeat(const QDate& day)
{
    const std::optional<QDate> own = rosterDay(date);
    if (own && own->dayOfWeek() == day.dayOfWeek())
        return;
    // remove() tells whether the weekday was in the set, so a failed removal means it has to be
    // added.
    if (!repeatWeekdays.remove(day.dayOfWeek()))
        repeatWeekdays.insert(day.dayOfWeek());
}

std::optional<QString> ShiftEditState::availabilityWarning() const
{
    const Shift shift = draft();
    // An invalid draft gets no warning, as submit() reports its problem; past this test the times
    // are readable and span() can be compared.
    if (!shift.staffId || shift.problem())
        return std::nullopt;
    const auto person = std::find_if(m_staff.begin(), m_staff.end(),
                                     [&](const Staff& member) { return member.id == *shift.staffId; });
    const std::optional<QDate> day = rosterDay(shift.date);
    if (person == m_staff.end() || !day)
        return std::nullopt;
    const DayAvailability available = person->availabilityFor(*day);
    if (available.covers(shift.span()))
        return std::nullopt;
    if (available.kind() == DayAvailability::Kind::off || available.spans().isEmpty())
        return person->displayName() + QStringLiteral(" is not available that day.");
    return person->displayName() + QStringLiteral(" is only available part of that stretch.");
}

std::variant<ShiftSaved, QString> ShiftEditState::submit() const
{
    const Shift shift = draft();
    if (const std::optional<QString> problem = shift.problem())
        return *problem;
    const int ownWeekday = rosterDay(shift.date)->dayOfWeek();
    QStringList copyDates;
    // The shift's own weekday is skipped even when ticked, which can happen if the date changes
    // after the ticking. For a Monday shift with 1 and 3 ticked, only Wednesday's date is listed.
    // An edit lists none.
    if (isAdding()) {
        for (const QDate& day : m_days)
            if (repeatWeekdays.contains(day.dayOfWeek()) && day.dayOfWeek() != ownWeekday)
                copyDates.append(dayKey(day));
    }
    return ShiftSaved{shift, m_existing ? std::optional(m_existing->date) : std::nullopt, copyDates};
}

}  // namespace brelvo
