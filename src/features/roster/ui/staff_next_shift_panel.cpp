/*
 * Keeps the panel in step with two watched providers, the upcoming shifts and the staff list. Each
 * callback stores its latest value, or an empty list when there is none, and calls refresh(). That
 * rebuilds the lines from both lists, so it does not matter which one arrives first. The panel
 * shows or hides itself by whether the resulting summary is empty.
 */
#include "features/roster/ui/staff_next_shift_panel.h"

#include "base/clock_provider.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/data/roster_remote_repository.h"
#include "utils/date_extensions.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

StaffNextShiftPanel::StaffNextShiftPanel(ProviderContainer& container, QString staffId, QWidget* parent)
    : QFrame(parent), m_staffId(std::move(staffId)), m_layout(new QVBoxLayout(this)), m_consumer(container)
{
    setObjectName(QStringLiteral("staff-next-shift"));
    setFrameShape(QFrame::StyledPanel);
    m_layout->setContentsMargins(12, 10, 12, 10);
    m_layout->setSpacing(4);
    // Starts hidden, so nothing shows until refresh() has something to tell.
    setVisible(false);
    // Must exist before the first watch(), because the callbacks run refresh(), which uses it.
    m_lines = std::make_unique<KeyedLooks<QLabel, Line>>(m_layout);
    m_consumer.watch(rosterUpcomingProvider(7), [this](const AsyncValue<QList<Shift>>& upcoming) {
        const QList<Shift>* value = upcoming.valueOrNull();
        // Loading and failure both leave no value here, so earlier shifts are dropped instead of
        // shown out of date.
        m_upcoming = value ? *value : QList<Shift>{};
        refresh();
    });
    m_consumer.watch(staffListFutureProvider, [this](const AsyncValue<QList<Staff>>& staff) {
        const QList<Staff>* value = staff.valueOrNull();
        m_staff = value ? *value : QList<Staff>{};
        refresh();
    });
}

void StaffNextShiftPanel::refresh()
{
    QHash<QString, QString> names;
    for (const Staff& member : m_staff)
        names.insert(member.id, member.displayName());
    // The day is read from the clock on each refresh, not kept, so a panel left open past midnight
    // moves on with its next refresh.
    const QString today = dayKey(m_consumer.container().read(clockProvider).now());
    const NextShiftSummary summary = nextShiftSummary(m_staffId, m_upcoming, names, today);
    setVisible(!summary.isEmpty());
    QList<Line> lines;
    QHash<QString, int> seen;
    // Builds a key that is unique within the panel. Two colleagues both shown as "Ann" become
    // "Ann#0" and "Ann#1", because seen[text] starts at 0 and goes up after each use.
    const auto add = [&](const QString& text, TextRole role, TextTone tone = TextTone::inherit,
                         std::optional<QFont::Weight> weight = std::nullopt) {
        lines.append({text, role, tone, weight, text + QLatin1Char('#') + QString::number(seen[text]++)});
    };
    // A date that does not parse is shown as stored, so the line still says something.
    const auto dated = [](const Shift& shift) {
        const std::optional<QDate> day = rosterDay(shift.date);
        return (day ? formatDate(day->startOfDay(), QStringLiteral("EEE d MMM")) : shift.date) + QStringLiteral(", ") +
               describeNextShift(shift);
    };
    // With a shift today, the next one is only a small "Then" line. Without one, the next shift
    // becomes the main line under its own heading.
    if (!summary.today.isEmpty()) {
        add(QStringLiteral("Your shift today"), TextRole::labelMedium, TextTone::muted);
        for (const Shift& shift : summary.today)
            add(describeNextShift(shift), TextRole::bodyLarge, TextTone::ink, QFont::DemiBold);
        if (summary.next)
            add(QStringLiteral("Then ") + dated(*summary.next), TextRole::bodySmall, TextTone::muted);
    } else if (summary.next) {
        add(QStringLiteral("Your next shift"), TextRole::labelMedium, TextTone::muted);
        add(dated(*summary.next), TextRole::bodyLarge, TextTone::ink, QFont::DemiBold);
    }
    if (!summary.others.isEmpty()) {
        add(QStringLiteral("Also on today"), TextRole::labelMedium, TextTone::muted);
        for (const QString& other : summary.others)
            add(other, TextRole::bodyMedium);
    }
    // The key tells the lines apart, and the function turns one Line into a label that has the
    // panel as its parent.
    m_lines->set(lines, &Line::key, [this](const Line& line) {
        auto* label = new QLabel(line.text, this);
        label->setWordWrap(true);
        setTextRole(label, line.role, line.tone, line.weight);
        return label;
    });
}

// Reads the labels from the layout instead of from the list built in refresh(), so the result
// follows what the panel holds, in its order. Items that are not labels are skipped.
QStringList StaffNextShiftPanel::lines() const
{
    QStringList texts;
    for (int i = 0; i < m_layout->count(); ++i)
        if (const auto* label = qobject_cast<QLabel*>(m_layout->itemAt(i)->widget()))
            texts.append(label->text());
    return texts;
}

}  // namespace brelvo
