#pragma once

// One customer's page: contact details, the charge account with its balance and limit, the stamp
// cards, the newest history, and the way to every other page of the customer. It writes nothing
// itself.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/customers/model/customer.h"
#include "features/customers/model/loyalty.h"
#include "features/customers/services/customers/customer_activity.h"
#include "features/pos/model/cart_item.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

// The page's menu entries, in order, as their conditions allow.
QStringList customerDetailMenuEntries(const Customer& customer, bool shopHasLoyalty);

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
    // The sections, once a customer is shown.
    QWidget* header() const { return m_header; }
    QWidget* accountSection() const { return m_account; }
    QWidget* loyaltySection() const { return m_loyalty; }
    QWidget* activitySection() const { return m_activity; }

    // The named page of this customer.
    void open(const QString& routeName, const QMap<QString, QString>& query = {});
    QCoro::Task<void> payAccount();
    QCoro::Task<void> previewStatement();
    QCoro::Task<void> printStatement();

private:
    void showCustomer();
    void showMessage(QWidget* body, const QString& name, const QString& title);
    void rebuildMenu();
    void rebuildProfile();
    void rebuildLoyalty();
    void rebuildActivity();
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
    QWidget* m_header = nullptr;
    QWidget* m_account = nullptr;
    QWidget* m_loyalty = nullptr;
    QWidget* m_activity = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
