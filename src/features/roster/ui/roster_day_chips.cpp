/*
 * Shows a row of day chips that scrolls sideways without scroll bars, marks the selected day and
 * reports taps through the pick handler. A tap only calls that handler; the mark moves when
 * setDays is called with the new selection. Chips are kept by day key and reused when the list of
 * days changes, and each reveal is deferred to the event loop so that it measures chips after
 * layout.
 */
#include "features/roster/ui/roster_day_chips.h"

#include "common_widgets/pos_chip.h"
#include "features/food_safety/model/day_key.h"
#include "utils/date_extensions.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace brelvo {

RosterDayChips::RosterDayChips(std::function<void(QDate)> onPick, QWidget* parent)
    : QScrollArea(parent), m_onPick(std::move(onPick)), m_row(new QWidget), m_layout(new QHBoxLayout(m_row)),
      m_scroll(new QPropertyAnimation(horizontalScrollBar(), "value", this))
{
    setObjectName(QStringLiteral("roster-day-chips"));
    setProperty("clear", true);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->setContentsMargins(8, 6, 8, 6);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
    setWidget(m_row);
    setFixedHeight(48 + 12);
    m_scroll->setDuration(200);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
}

PosChip* RosterDayChips::chipFor(const QString& key) const
{
    return m_chips.value(key);
}

void RosterDayChips::setDays(const QList<QDate>& days, const QDate& selected)
{
    // Compared before m_selected is overwritten, so a repeat call for the same day does not scroll
    // the row again.
    const bool moved = dayKey(selected) != dayKey(m_selected);
    m_selected = selected;
    if (days != m_days) {
        m_days = days;
        // Chips of days that drop out are hidden, not deleted, and come back with their click
        // connection intact.
        for (const QPointer<PosChip>& chip : std::as_const(m_chips))
            if (chip)
                chip->hide();
        int at = 0;
        for (const QDate& day : days) {
            const QString key = dayKey(day);
            QPointer<PosChip>& chip = m_chips[key];
            if (!chip) {
                chip = new PosChip(formatDate(day.startOfDay(), QStringLiteral("EEE d")), m_row);
                chip->setObjectName(QStringLiteral("day-chip-") + key);
                chip->setShowsTick(false);
                connect(chip, &PosChip::clicked, this, [this, day] {
                    if (m_onPick)
                        m_onPick(day);
                });
            }
            m_layout->removeWidget(chip);
            // Inserting from index 0 puts the chips in list order and keeps the trailing stretch
            // behind them.
            m_layout->insertWidget(at++, chip);
            chip->show();
        }
    }
    const QString chosen = dayKey(selected);
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        if (it.value())
            it.value()->setChecked(it.key() == chosen);
    // While hidden, no scroll is queued; showEvent does it later.
    if (moved && isVisible())
        QTimer::singleShot(0, this, [this] { revealSelected(); });
}

void RosterDayChips::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    QTimer::singleShot(0, this, [this] { revealSelected(); });
}

void RosterDayChips::revealSelected()
{
    const PosChip* chip = chipFor(dayKey(m_selected));
    if (!chip || !chip->isVisible())
        return;
    QScrollBar* bar = horizontalScrollBar();
    // Centres the chip within the scroll range: centre 500 in a 360-wide viewport gives 320, while
    // centre 40 gives -140 and is clamped to the minimum.
    const int target = std::clamp(chip->geometry().center().x() - viewport()->width() / 2, bar->minimum(), bar->maximum());
    // Restarts from the current position if an earlier scroll is still running.
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

}  // namespace brelvo
