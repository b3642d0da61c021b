#pragma once

#include "base/di/provider_container.h"

#include <QWidget>

#include <functional>

namespace brelvo {

// A bar on the danger colour counting today's web orders that wait for a till, over the till and
// the orders list; it sounds the new-order beep when the count grows and leads to the orders.
// Takes no space while none wait.
class OnlineOrderBanner : public QWidget {
    Q_OBJECT
public:
    // `onReview` is the tap's action; without one the tap opens the orders list on the waiting
    // web orders of today.
    explicit OnlineOrderBanner(ProviderContainer& container, std::function<void()> onReview = {},
                               QWidget* parent = nullptr);

    int waiting() const { return m_waiting; }
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onList(int count);
    void handleReview();
    QFont boldFont() const;

    ProviderContainer& m_container;
    std::function<void()> m_onReview;
    ProviderSubscription m_listening;
    int m_waiting = 0;
};

}  // namespace brelvo
