#pragma once

// The site's cash-ups, newest first, filtered by register, with the chosen one in a side panel
// from where it is corrected.

#include "base/async/task_scope.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_list_model.h"
#include "features/settings/model/cashup.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class CashupSidePages;
class CountInputField;
class MasterDetailPage;
class PosChip;
class RowListView;

// The listed cash-ups, each row known by its id, updated in place on every read.
class CashupRowsModel : public KeyedListModel<Cashup> {
public:
    CashupRowsModel() : KeyedListModel([](const Cashup& cashup) { return cashup.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

// The register names of the cash-ups, each once, in list order.
QStringList cashupRegisterNames(const QList<Cashup>& cashups);
// The chosen name while it is still listed, else none.
std::optional<QString> effectiveRegisterFilter(const QList<Cashup>& cashups, const std::optional<QString>& chosen);
QList<Cashup> filteredCashups(const QList<Cashup>& cashups, const std::optional<QString>& chosen);

// The correction's working values, started from the cash-up.
struct CashupAmendStart {
    QString cash, floatAmount, petty, card, fees;
    QString note;
    QString reason;
    CashCounts cashUnits;
    bool operator==(const CashupAmendStart&) const = default;
};
CashupAmendStart cashupAmendStart(const Cashup& cashup);

// The correction of one cash-up; not closed by a tap beside it.
class CashupAmendDialog : public QDialog {
    Q_OBJECT
public:
    CashupAmendDialog(ProviderContainer& container, Cashup cashup, QWidget* parent);
    void reject() override {}

    CountInputField* field(const QString& key) const;   // "cash", "float", "petty", "card", "fees"
    QLineEdit* noteField() const { return m_note; }
    QLineEdit* reasonField() const { return m_reason; }
    QPushButton* saveButton() const { return m_save; }
    const CashCounts& cashUnits() const { return m_cashUnits; }
    bool canSave() const;

private:
    QCoro::Task<void> count(CancellationToken alive);
    QCoro::Task<void> save(CancellationToken alive);
    CashupCounts typed() const;
    void redraw();

    ProviderContainer& m_container;
    Cashup m_cashup;
    CashCounts m_cashUnits;
    QList<std::pair<QString, CountInputField*>> m_fields;
    QLineEdit* m_note;
    QLineEdit* m_reason;
    QLabel* m_units;
    QPushButton* m_save;
    TaskScope m_tasks;   // last: goes first
};

// Opens the correction; true when one was saved.
QCoro::Task<bool> showCashupAmendDialog(QWidget* context, ProviderContainer& container, Cashup cashup);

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

    void select(const Cashup& cashup);
    void changeSidePanel(SidePanelRoute route);
    void chooseRegister(const std::optional<QString>& name);

private:
    void showList(const AsyncValue<QList<Cashup>>& value);
    void redrawList();
    void redrawChips();
    void showSelection(const std::optional<Cashup>& cashup);
    QWidget* detail(const Cashup& cashup);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    MasterDetailPage* m_page;
    QVBoxLayout* m_chipSlot;
    QWidget* m_chipRow = nullptr;
    QLabel* m_message;
    CashupRowsModel* m_rows;
    RowListView* m_listView;
    CashupSidePages* m_panel = nullptr;
    QList<Cashup> m_cashups;
    std::optional<QString> m_filter;
    SidePanelRoute m_route = SidePanelRoute::counts;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
