#include "features/pos/ui/order_pages/cart_history_screen.h"

#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/scrolling_side_panel.h"
#include "base/clock_provider.h"
#include "core/theme/text_role.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/order_pages/cart_history_look.h"
#include "features/pos/ui/order_pages/side_page_header.h"
#include "utils/logging_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

namespace {

QWidget* historyRow(const CartHistoryRowLook& look)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("cart-history-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(8);
    auto* time = new QLabel(look.time);
    time->setObjectName(QStringLiteral("cart-history-time"));
    time->setFixedWidth(45);
    setTextRole(time, TextRole::bodySmall, TextTone::muted, QFont::DemiBold);
    line->addWidget(time, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* label = new QLabel(look.label);
    label->setObjectName(QStringLiteral("cart-history-label"));
    label->setWordWrap(true);
    setTextRole(label, TextRole::titleMedium, TextTone::ink);
    column->addWidget(label);
    if (!look.summary.isEmpty()) {
        auto* summary = new QLabel(look.summary);
        summary->setObjectName(QStringLiteral("cart-history-summary"));
        summary->setWordWrap(true);
        setTextRole(summary, TextRole::bodyMedium, TextTone::ink);
        column->addWidget(summary);
    }
    auto* by = new QLabel(look.by);
    by->setObjectName(QStringLiteral("cart-history-by"));
    setTextRole(by, TextRole::bodySmall, TextTone::muted);
    column->addWidget(by);
    line->addLayout(column, 1);
    return row;
}

// The rows, built anew for each list: a history is read once per opening.
class CartHistoryRows : public QWidget {
public:
    explicit CartHistoryRows(const Clock& clock) : m_clock(clock), m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(16, 0, 16, 0);
        m_column->setSpacing(0);
    }
    void setData(const QList<AuditEvent>& events)
    {
        while (QLayoutItem* item = m_column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (events.isEmpty()) {
            m_column->addWidget(orderSidePageEmpty(PosIcon::history, QStringLiteral("No history found"),
                                                   QStringLiteral("cart-history-empty")));
            return;
        }
        for (const CartHistoryRowLook& look : CartHistoryRowLook::of(events, m_clock.timeZone()))
            m_column->addWidget(historyRow(look));
    }

private:
    const Clock& m_clock;
    QVBoxLayout* m_column;
};

}  // namespace

CartHistoryScreen::CartHistoryScreen(ProviderContainer& container, QString orderId, std::function<void()> onBack,
                                     QWidget* parent)
    : QWidget(parent), m_consumer(container), m_orderId(std::move(orderId))
{
    setObjectName(QStringLiteral("cart-history-screen"));
    Clock& clock = container.read(clockProvider);
    auto* events = new AsyncDataView<QList<AuditEvent>>([&clock] { return new CartHistoryRows(clock); },
                                                        &container.read(debugLoggerProvider));
    auto* panel = new ScrollingSidePanel(
        {{orderSidePageHeader(QStringLiteral("Cart History"), m_orderId, std::move(onBack), clock), 0},
         {orderSidePageDivider(), 0},
         {events, 0},
         {nullptr, 1}});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel);
    events->watch(m_consumer, cartAuditEventsProvider(m_orderId));
}

}  // namespace brelvo
