#pragma once

// The table choice for the current sale, drawn on the shop's floor plans: one plan at a time,
// chips to change plans, and a tap on a table chooses it.

#include "features/tables/model/layout.h"
#include "features/tables/ui/table_selection_hooks.h"

#include <QDialog>
#include <QList>

#include <optional>

class QBoxLayout;
class QFrame;
class QToolButton;

namespace brelvo {

class Clock;
class LayoutPlanView;
class PosChip;

class TableSelectionDialog : public QDialog {
    Q_OBJECT
public:
    // `stale`: the plans are the device's copy, the cloud not reached.
    TableSelectionDialog(Clock& clock, QList<Layout> plans, bool stale, const std::optional<QString>& currentTableId,
                         QWidget* parent);

    // Shows the plan at `index`; the first one when there is none there.
    void showPlan(qsizetype index);
    qsizetype shownPlan() const { return m_shown; }

    QToolButton* closeButton() const { return m_close; }
    // The plan's chip, none with fewer than two plans.
    PosChip* planChip(qsizetype index) const;
    // None while no plan with tables is shown.
    LayoutPlanView* planView() const;
    const std::optional<RestaurantTable>& picked() const { return m_picked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pick(const RestaurantTable& table);
    void fitToWindow();

    Clock& m_clock;
    QList<Layout> m_plans;
    bool m_stale;
    std::optional<QString> m_currentTableId;
    qsizetype m_shown = 0;
    QFrame* m_card;
    QToolButton* m_close;
    QList<PosChip*> m_chips;
    QBoxLayout* m_column;
    QWidget* m_body = nullptr;
    QWidget* m_legend = nullptr;
    std::optional<RestaurantTable> m_picked;
};

}  // namespace brelvo
