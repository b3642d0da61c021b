#pragma once

// One customer's page: contact details, the charge account with its balance and limit, the stamp
// cards, the newest history, and the way to every other page of the customer. It writes nothing
// itself.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/loyalty.h"
#include "features/customers/services/customers/customer_activity.h"
#include "features/customers/services/customers/customer_detail_view.h"
#include "features/customers/ui/widgets/activity_row.h"
#include "features/pos/model/cart_item.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

// What the history card shows before its rows: the progress bar, the failure or "No activity yet".
struct CustomerActivityNote {
    CustomerDetailActivity::Body body = CustomerDetailActivity::Body::loading;
    QString message{};
    bool operator==(const CustomerActivityNote&) const = default;
};

// A history row as shown, under its entry's key.
struct CustomerActivityLine {
    QString key;
    ActivityRowData data;
    bool operator==(const CustomerActivityLine&) const = default;
};

class CustomerDetailScreen : public QWidget {
    Q_OBJECT
public:
    using Go = std::function<void(const QString& name, const QMap<QString, QString>& pathParameters,
                                  const QMap<QString, QString>& query)>;

    // `go` opens the named page of the customers' area (the module gives the router's).
    CustomerDetailScreen(ProviderContainer& container, QString customerId,
                         std::function<QWidget*(QWidget*)> leading = {}, Go go = {},
                         std::function<void(const CartItem& line)> openTill = {}, QWidget* parent = nullptr);
    ~CustomerDetailScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    // "loading", "error", "missing" or "customer".
    QString shownBody() const;
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    // The sections, once a customer is shown; the loyalty one only while the shop runs a programme.
    QWidget* header() const;
    QWidget* accountSection() const;
    QWidget* loyaltySection() const;
    QWidget* activitySection() const { return m_activity; }

    // The named page of this customer.
    void open(const QString& routeName, const QMap<QString, QString>& query = {});
    QCoro::Task<void> payAccount();
    QCoro::Task<void> previewStatement();
    QCoro::Task<void> printStatement();

private:
    void showCustomer();
    void showMessage(QWidget* body, const QString& name, const QString& title);
    void setupSections();
    void setupLoyalty();
    void setupActivity();
    // Every section from the reads as they stand; a part whose look is unchanged keeps its widget.
    void redraw();
    void showMenu();
    void showLoyalty();
    void showActivity();
    QWidget* makeHeader(const CustomerDetailHeader& header);
    QWidget* makeAccount(const CustomerDetailAccount& account);
    QWidget* makeLoyaltyPart(const CustomerLoyaltyPart& part);
    QWidget* makeActivityNote(const CustomerActivityNote& note);
    bool shopHasLoyalty() const;

    ProviderContainer& m_container;
    QString m_customerId;
    Go m_go;
    std::function<void(const CartItem& line)> m_openTill;
    std::optional<Customer> m_customer;
    AppBarFrame* m_bar;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QStackedWidget* m_bodies;
    QWidget* m_spinner;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_sections = nullptr;
    QStringList m_menuEntries;
    std::unique_ptr<KeyedLooks<QWidget, CustomerDetailHeader>> m_header;
    std::unique_ptr<KeyedLooks<QWidget, CustomerDetailAccount>> m_account;
    QWidget* m_loyalty = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, CustomerLoyaltyPart>> m_loyaltyParts;
    QWidget* m_activity = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, CustomerActivityNote>> m_activityNote;
    std::unique_ptr<KeyedLooks<ActivityRow, CustomerActivityLine>> m_activityRows;
    QPushButton* m_allActivity = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
