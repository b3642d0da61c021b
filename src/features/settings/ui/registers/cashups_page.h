#pragma once

// The site's cash-ups, newest first, filtered by register, with the chosen one in a side panel
// from where it is corrected.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_list_model.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/cashup.h"
#include "features/settings/services/cashups_view.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CashupDetail;
class SlidingPages;
class Clock;
class MasterDetailPage;
class PosChip;
class RowListView;

// The listed cash-ups, each row known by its id, updated in place on every read.
class CashupRowsModel : public KeyedListModel<Cashup> {
public:
    CashupRowsModel() : KeyedListModel([](const Cashup& cashup) { return cashup.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

// What one tile of the list shows: the close date and time in the device's zone.
struct CashupTileLook {
    QString date;        // "EEE, d MMM yyyy"
    QString subtitle;    // the time, ", by: " and who closed it
    QString total;       // counted cash and card totals, in the currency format
    bool corrected = false;
    QString journalDate;   // the local close date, yyyy-MM-dd
    bool operator==(const CashupTileLook&) const = default;
};
class CurrencyFormatter;
CashupTileLook cashupTileLook(const Cashup& cashup, const Clock& clock, const CurrencyFormatter& money);

// Where a tile's parts lie within its row.
struct CashupTileParts {
    QRect card, date, badge, subtitle, corrected, total, journal;
};
CashupTileParts cashupTileParts(const QRect& rowRect, int row, const Cashup& cashup, const QWidget* context,
                                const CashupTileLook& look);

class CashupsPage : public QWidget {
    Q_OBJECT
public:
    // The side panel's route; counts is its first page. (The till has a route of its own name.)
    enum class SidePanelRoute { counts, hide };

    explicit CashupsPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                         QWidget* parent = nullptr);
    ~CashupsPage() override;

    SidePanelRoute sidePanelRoute() const { return m_route; }
    // The page the side panel's page view shows or moves to; -1 without a panel.
    int sidePanelPage() const;
    // Where the page view stands, in pages: between two pages while it moves.
    double sidePanelOffset() const;
    // The selection lives in `selectedCashupProvider`.
    std::optional<Cashup> selected() const;
    const std::optional<QString>& registerFilter() const { return m_filter; }
    // The chips shown ("All" first), empty while the filter row is hidden.
    QList<PosChip*> chips() const;
    QListView* list() const;
    const CashupRowsModel& rows() const { return *m_rows; }
    MasterDetailPage* masterDetail() const { return m_page; }

    CashupDetail* detail() const { return m_detail; }
    // Where a row's tile shows its parts, in the list's viewport.
    CashupTileParts tileParts(int row) const;
    // The tooltip at a point of the list's viewport; empty where none shows.
    QString tooltipAt(const QPoint& viewportPoint) const;

    void select(const Cashup& cashup);
    void changeSidePanel(SidePanelRoute route);
    void chooseRegister(const std::optional<QString>& name);

private:
    void showList(const AsyncValue<QList<Cashup>>& value);
    void redrawList();
    void showChips(const QList<CashupFilterChip>& chips);
    void showSelection(const std::optional<Cashup>& cashup);
    void openDayJournal(const Cashup& cashup);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    MasterDetailPage* m_page;
    QWidget* m_chipRow;
    std::optional<KeyedWidgets<PosChip>> m_chips;
    QLabel* m_message;
    CashupRowsModel* m_rows;
    RowListView* m_listView;
    SlidingPages* m_panel = nullptr;
    CashupDetail* m_detail = nullptr;
    QPoint m_pressedAt;
    AsyncValue<QList<Cashup>> m_read;
    std::optional<QString> m_filter;
    SidePanelRoute m_route = SidePanelRoute::counts;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
