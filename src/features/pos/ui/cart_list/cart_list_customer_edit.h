#pragma once

// The head of the cart panel: the name on the docket or a linked customer of the shop, the
// customer's loyalty stamps and the rewards the sale can take.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "features/pos/model/cart.h"
#include "features/pos/services/cart_loyalty_view.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class CustomerField;
class FlowLayout;
class NeedsInternet;
template <typename Widget>
class KeyedWidgets;

// Asks, once per reward on offer (`cartRewardOffersProvider`), whether to apply it; a declined
// or refused reward stays as a chip until it stops being offered.
class CartLoyaltyRedeemer : public QWidget {
    Q_OBJECT
public:
    CartLoyaltyRedeemer(ProviderContainer& container, QString customerId, QWidget* parent = nullptr);
    ~CartLoyaltyRedeemer() override;

    // Nothing unless online, with the cart, its customer, the programmes and the cards loaded.
    QList<CartRewardOffer> offers() const;
    QList<QAbstractButton*> chips() const;
    bool prompting() const { return m_prompting; }

private:
    void rebuild();
    void promptNext(const QString& signature);
    QCoro::Task<void> ask(QString signature);
    bool isTopmost() const;

    ProviderContainer& m_container;
    QString m_customerId;
    ProviderConsumer m_consumer;
    FlowLayout* m_flow;
    std::unique_ptr<KeyedWidgets<QPushButton>> m_offerChips;   // kept by offer signature
    QList<QAbstractButton*> m_chips;
    bool m_prompting = false;
    bool m_scheduled = false;
    QSet<QString> m_declined;
    QSet<QString> m_applied;
    TaskScope m_tasks;
};

// The customer's stamps in each programme they are enrolled in: "Coffee card: 7/10".
class LoyaltyStatusChips : public QWidget {
    Q_OBJECT
public:
    LoyaltyStatusChips(ProviderContainer& container, QString customerId, QWidget* parent = nullptr);
    ~LoyaltyStatusChips() override;
    QStringList texts() const;

private:
    void rebuild();

    ProviderContainer& m_container;
    QString m_customerId;
    ProviderConsumer m_consumer;
    FlowLayout* m_flow;
    std::unique_ptr<KeyedWidgets<QLabel>> m_stampChips;   // kept by programme id
    NeedsInternet* m_offline = nullptr;
};

class CartListCustomerEdit : public QWidget {
    Q_OBJECT
public:
    explicit CartListCustomerEdit(ProviderContainer& container, QWidget* parent = nullptr);
    ~CartListCustomerEdit() override;
    void setCart(const Cart& cart, bool locked);

    CustomerField* field() const { return m_field; }
    LoyaltyStatusChips* stamps() const { return m_stamps; }
    CartLoyaltyRedeemer* redeemer() const { return m_redeemer; }
    // The linked customer's chip and its remove button; none without a customer.
    QWidget* customerChip() const { return m_chip; }
    QAbstractButton* removeCustomerButton() const;

    // The field's text for a cart: its docket name unless that is the customer's own.
    static QString fieldText(const Cart& cart);

private:
    void rebuildField();
    QWidget* makeChip();
    void placeChip();
    void link(const Customer& customer);
    void unlink();
    void commitText(const QString& text);
    void change(std::optional<Customer> customer, QString displayName);

    ProviderContainer& m_container;
    QVBoxLayout* m_column;
    std::optional<Cart> m_cart;
    bool m_locked = false;
    CustomerField* m_field = nullptr;
    QWidget* m_chip = nullptr;
    LoyaltyStatusChips* m_stamps = nullptr;
    CartLoyaltyRedeemer* m_redeemer = nullptr;
    TaskScope m_tasks;
};

}  // namespace brelvo
