#pragma once

// The decisions on a web order below the cart panel's lines: Accept or Reject while it waits,
// then the step to ready or completed and the jump to the next waiting order.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brelvo {

class PrimaryButton;

// Accept, or Reject with an optional reason after a confirmation. Both are disabled while a
// decision runs, the one guard against a second tap.
class OnlineOrderAcceptBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds rejectedNoticeFor{4000};

    OnlineOrderAcceptBar(ProviderContainer& container, const Cart& cart, QWidget* parent = nullptr);
    void setCart(const Cart& cart);

    bool running() const { return m_running; }
    bool confirming() const { return m_confirming; }
    QPushButton* acceptButton() const;
    QPushButton* rejectButton() const { return m_reject; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmRejectButton() const { return m_confirm; }
    QLineEdit* reasonField() const { return m_reason; }

    QCoro::Task<void> accept();
    QCoro::Task<void> reject();

private:
    void setRunning(bool running);
    void setConfirming(bool confirming);

    ProviderContainer& m_container;
    Cart m_cart;
    bool m_running = false;
    bool m_confirming = false;
    QWidget* m_confirmation;
    QLineEdit* m_reason;
    QWidget* m_decide;
    PrimaryButton* m_accept;
    QPushButton* m_reject;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    TimerHandle m_noticeTimer;
    TaskScope m_tasks;  // last: goes first
};

// "Mark ready" or "Complete", and "Next new (n)" while other web orders wait. Takes no space for
// a till sale, or when a web order has neither.
class OnlineOrderFollowUpBar : public QWidget {
    Q_OBJECT
public:
    OnlineOrderFollowUpBar(ProviderContainer& container, const Cart& cart, QWidget* parent = nullptr);
    void setCart(const Cart& cart);

    QPushButton* stepButton() const { return m_step; }
    QPushButton* nextButton() const { return m_next; }
    // The other waiting orders, oldest first.
    const QList<Cart>& othersWaiting() const { return m_others; }

    QCoro::Task<void> advance();
    void openNext();

private:
    void redraw();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    Cart m_cart;
    QList<Cart> m_waiting;
    QList<Cart> m_others;
    QPushButton* m_step;
    QPushButton* m_next;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
