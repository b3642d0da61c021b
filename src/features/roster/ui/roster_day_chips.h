#pragma once

// A row of day chips, scrolling sideways, for the narrow layouts to pick one day of the week.
// The chosen day's chip is scrolled into the middle whenever the choice moves to another day.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QHBoxLayout;
class QPropertyAnimation;

namespace brelvo {

class PosChip;

class RosterDayChips : public QScrollArea {
    Q_OBJECT
public:
    explicit RosterDayChips(std::function<void(QDate)> onPick, QWidget* parent = nullptr);

    void setDays(const QList<QDate>& days, const QDate& selected);
    // The chip of a day key, kept for the life of the chips; null for a day not shown.
    PosChip* chipFor(const QString& dayKey) const;
    QDate selected() const { return m_selected; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void revealSelected();

    std::function<void(QDate)> m_onPick;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QHash<QString, QPointer<PosChip>> m_chips;
    QList<QDate> m_days;
    QDate m_selected;
    QPropertyAnimation* m_scroll;
};

}  // namespace brelvo
