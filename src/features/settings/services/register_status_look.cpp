/*
 * Turns a stored register state into display texts, with fixed fallbacks where the state, its date
 * or its amount is missing.
 */
#include "features/settings/services/register_status_look.h"

#include "utils/date_extensions.h"

namespace brelvo {

QDateTime registerStateTime(const QString& date, const Clock& clock)
{
    // The offset in the text is honoured: 10:00+02:00 shows as 08:00 on a UTC clock. Text without
    // an offset is read as the system's local time.
    const QDateTime read = QDateTime::fromString(date, Qt::ISODateWithMs);
    return read.isValid() ? read.toTimeZone(clock.timeZone()) : QDateTime();
}

RegisterStatusLook registerStatusLook(const std::optional<RegisterState>& state, const Clock& clock)
{
    if (!state)
        return RegisterStatusLook{.status = QString(), .setOn = QString(), .setBy = QString(),
                                  .amount = QStringLiteral("0.00"), .note = QString()};
    const QDateTime at = registerStateTime(state->date, clock);
    // An unreadable date blanks only its own row; an amount of 12.5 becomes "12.50".
    return RegisterStatusLook{
        .status = state->name,
        .setOn = at.isValid() ? formatDate(at, QStringLiteral("HH:mm, dd MMM")) : QString(),
        .setBy = state->userName + QStringLiteral(" (") + state->userId + QStringLiteral(")"),
        .amount = QString::number(state->amount.value_or(0), 'f', 2),
        .note = state->note};
}

}  // namespace brelvo
