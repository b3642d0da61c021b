#pragma once

// The site's gift vouchers, one card each, narrowed by status, source and a typed code or
// reference, with the outstanding liability in the title bar and the ways to a voucher, a new
// sponsored batch and the expiry setting.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_list_model.h"
#include "features/customers/model/voucher.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class PosChip;

// What a voucher's card says.
struct VoucherCardLook {
    QString code;
    QString value;
    bool valueLeft = false;   // above zero: the success tone
    QString status;           // "Active", "Partial", "Used", "Cancelled", "Expired"
    QString detail;           // "Ref …", "of …" and the buyer, joined by " • "
    QString date;             // "Exp 9/5/2028", else the issue day

    static VoucherCardLook of(const Voucher& voucher, const CurrencyFormatter& money, const Clock& clock);
};

class VoucherRowsModel : public KeyedListModel<Voucher> {
public:
    explicit VoucherRowsModel(QObject* parent) : KeyedListModel([](const Voucher& voucher) { return voucher.id; }, parent) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class VouchersListScreen : public QWidget {
    Q_OBJECT
public:
    using GoTo = std::function<void(const QString& name, const QMap<QString, QString>& path)>;

    VouchersListScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {}, GoTo goTo = {},
                       QWidget* parent = nullptr);
    ~VouchersListScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    QList<PosChip*> statusChips() const { return m_statusChips; }
    QList<PosChip*> sourceChips() const { return m_sourceChips; }
    QLabel* liabilityChip() const { return m_liability; }
    QToolButton* settingsButton() const { return m_settings; }
    QPushButton* bulkCreateButton() const { return m_bulk; }
    QListView* listView() const { return m_list; }
    VoucherRowsModel* rows() const { return m_rows; }
    // "loading", "offline", "error", "empty", "list"; and the empty or error text.
    QString shownBody() const;
    QString messageText() const;

    void openVoucher(const Voucher& voucher);

private:
    void setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading);
    void setupSearch(QVBoxLayout* lines);
    void setupFilters(QVBoxLayout* lines);
    void setupBodies(QVBoxLayout* lines);
    void setupFoot(QVBoxLayout* column);
    void showList();
    void showLiability();

    ProviderContainer& m_container;
    GoTo m_goTo;
    AppBarFrame* m_bar;
    QLabel* m_liability;
    QToolButton* m_settings;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QList<PosChip*> m_statusChips;
    QList<PosChip*> m_sourceChips;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QWidget* m_offline;
    QLabel* m_message;
    QWidget* m_emptySite;
    QListView* m_list;
    VoucherRowsModel* m_rows;
    QPushButton* m_bulk;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
