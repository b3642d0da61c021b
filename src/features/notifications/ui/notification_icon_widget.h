#pragma once

#include "base/di/provider_consumer.h"

#include <QToolButton>

#include <functional>
#include <optional>

namespace brelvo {

// The bell on the till's bar: how many changes still wait to be sent, as a badge (warning up
// to 10, danger above), and the way to the audit viewer.
class NotificationIconWidget : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kDangerAbove = 10;

    enum class Badge { none, warning, danger };

    NotificationIconWidget(ProviderContainer& container, std::function<void()> onOpen, QWidget* parent = nullptr);

    // None while the count loads or failed.
    std::optional<int> count() const { return m_count; }
    Badge badge() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setCount(std::optional<int> count);
    QString badgeText() const;

    std::optional<int> m_count;
    ProviderConsumer m_consumer;
};

}  // namespace brelvo
