#pragma once

#include "common_widgets/keyed_widgets.h"
#include "core/theme/status_tone.h"
#include "features/pos/model/cart.h"

#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace brelvo {

class IconView;
class StatusPill;

// The box at the top of the cart panel: how a web order or a fulfilled order reaches its
// customer, its status and why it was rejected, on its badge's tone. No space otherwise.
class OrderFulfilmentCard : public QWidget {
    Q_OBJECT
public:
    explicit OrderFulfilmentCard(const QTimeZone& zone, QWidget* parent = nullptr);
    void setCart(const Cart& cart);

    StatusTone tone() const { return m_tone; }
    QString title() const;
    QStringList detailLines() const;
    StatusPill* badge() const { return m_badge; }
    // Empty without a reason.
    QString rejectedLine() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimeZone m_zone;
    StatusTone m_tone = StatusTone::neutral;
    QHBoxLayout* m_header;
    IconView* m_icon;
    QLabel* m_title;
    StatusPill* m_badge = nullptr;
    QVBoxLayout* m_details;
    std::optional<KeyedWidgets<QLabel>> m_detailLabels;
    QLabel* m_rejected;
};

}  // namespace brelvo
