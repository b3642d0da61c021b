#pragma once

// One customer at a glance: the name, the account balance and badge, the phone and the stamp
// card nearest a reward. The customers list opens the customer on a tap; the payment dialog
// shows the card of the customer a sale is charged to, without one.

#include "base/di/provider_consumer.h"
#include "features/customers/model/customer.h"

#include <QFrame>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace brelvo {

class CustomerCard : public QFrame {
    Q_OBJECT
public:
    CustomerCard(ProviderContainer& container, Customer customer, std::function<void()> onTap = {},
                 QWidget* parent = nullptr);

    const Customer& customer() const { return m_customer; }
    // The balance as shown, or none without an account.
    QLabel* balanceLabel() const { return m_balance; }
    // The nearest programme's line; none while no summary names one.
    QWidget* loyaltyLines() const { return m_loyalty; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showLoyalty();

    Customer m_customer;
    std::function<void()> m_onTap;
    QVBoxLayout* m_column;
    QLabel* m_balance = nullptr;
    QWidget* m_loyalty = nullptr;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
