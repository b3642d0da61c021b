#pragma once

// The floor plans settings page: the shop's plans as cards with a small picture, the editor for
// a new or an existing plan, deleting a plan, and table cards for every table.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/tables/services/layouts_list_provider.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace brelvo {

class AppBarFrame;
class AsyncDataViewBase;

// A plan's small picture: its shapes and tables fitted into the widget.
class LayoutThumbnail : public QWidget {
public:
    explicit LayoutThumbnail(Layout plan, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Layout m_plan;
};

// The plans as a grid of cards, or the invitation to draw the first.
class FloorPlansList : public QWidget {
    Q_OBJECT
public:
    FloorPlansList(std::function<void(std::optional<Layout>)> onOpen, std::function<void(Layout)> onDelete,
                   QWidget* parent = nullptr);

    void setData(const LayoutsSnapshot& snapshot);
    // The card of the plan at `index`; none past the list.
    QWidget* card(qsizetype index) const;
    qsizetype cardCount() const { return m_cards.size(); }
    QWidget* emptyState() const { return m_empty; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    std::function<void(std::optional<Layout>)> m_onOpen;
    std::function<void(Layout)> m_onDelete;
    // A plan's card and the record it was drawn from, by the plan's id.
    struct ShownCard {
        Layout plan;
        QWidget* card = nullptr;
    };
    QHash<QString, ShownCard> m_shown;
    QList<QWidget*> m_cards;  // in the plans' order
    QWidget* m_grid;
    QWidget* m_empty;
};

class TablesScreen : public QWidget {
    Q_OBJECT
public:
    explicit TablesScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                          QWidget* parent = nullptr);
    ~TablesScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* printButton() const { return m_print; }
    QToolButton* newButton() const { return m_new; }
    AsyncDataViewBase* plans() const { return m_plans; }
    FloorPlansList* list() const;

    // Every table of every plan, plan after plan.
    QList<RestaurantTable> allTables() const;
    QCoro::Task<void> deleteLayout(Layout layout);

private:
    void openEditor(std::optional<Layout> layout);
    void showPrint();

    ProviderContainer& m_container;
    AppBarFrame* m_bar;
    QToolButton* m_print;
    QToolButton* m_new;
    AsyncDataViewBase* m_plans;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
