/*
 * Shows one order's audit events as rows in a scrolling side panel. CartHistoryScreen watches the
 * order's events through an AsyncDataView, whose factory makes the CartHistoryRows that shows
 * them. setData() turns the events into CartHistoryRowLook values and keys each row by its shown
 * texts, and historyRow() builds the widget for a key that needs one. A row's widget is never
 * updated in place: other texts mean another key.
 */
#include "features/pos/ui/order_pages/cart_history_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/scrolling_side_panel.h"
#include "core/theme/text_role.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/order_pages/cart_history_look.h"
#include "features/pos/ui/order_pages/side_page_header.h"
#include "utils/logging_providers.h"

#include <QHBoxLayout>
#include <QHash>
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
    // A fixed width keeps the labels of all rows in one column, even where the time is empty.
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
    // Left out when empty, so that no blank line and extra spacing appear between label and actor.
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

// The rows of the history, or the note that it holds none; a row that stays keeps its widget.
class CartHistoryRows : public QWidget {
public:
    // m_rows is built on m_column, so m_column must stay declared before it: members are
    // initialised in the order of their declaration.
    explicit CartHistoryRows(const Clock& clock) : m_clock(clock), m_column(new QVBoxLayout(this)), m_rows(m_column)
    {
        m_column->setContentsMargins(16, 0, 16, 0);
        m_column->setSpacing(0);
    }
    void setData(const QList<AuditEvent>& events)
    {
        const QList<CartHistoryRowLook> looks = CartHistoryRowLook::of(events, m_clock.timeZone());
        QStringList names;
        for (const CartHistoryRowLook& look : looks)
            names.append(QStringList{look.time, look.label, look.summary, look.by}.join(QLatin1Char('|')));
        // Two events can show the same texts, such as one product added twice within a minute, yet
        // each needs a key of its own here and in byKey.
        const QStringList keys = distinctKeys(names);
        QHash<QString, CartHistoryRowLook> byKey;
        // Pairs keys and looks by position, so distinctKeys() has to return one key per name in
        // the same order.
        for (qsizetype i = 0; i < looks.size(); ++i)
            byKey.insert(keys[i], looks[i]);
        // The empty note's key is no row's: a row's holds its separators.
        m_rows.set(looks.isEmpty() ? QStringList{QStringLiteral("empty")} : keys, [&byKey](const QString& key) {
            // byKey is a local captured by reference, so this builder may run only while set() is
            // running.
            return byKey.contains(key) ? historyRow(byKey.value(key))
                                       : orderSidePageEmpty(PosIcon::history, QStringLiteral("No history found"),
                                                            QStringLiteral("cart-history-empty"));
        });
    }

private:
    // Held by reference, so the clock must outlive the rows; its zone is asked for afresh with
    // each setData().
    const Clock& m_clock;
    QVBoxLayout* m_column;
    KeyedWidgets<QWidget> m_rows;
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
    // Uses m_orderId because the parameter was moved from in the initialiser list. The last entry
    // has no widget and the only non-zero stretch, so spare height falls below the rows.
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
