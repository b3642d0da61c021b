/*
 * Runs the table flows of the cart panel as coroutines that ask, wait and change the cart through
 * cartServiceProvider. A click on the table control starts selectCartTable, which seats the cart
 * or hands over to joinTable; a tap on the orders note opens the oldest order directly. The two
 * widgets do not update themselves after a change: they redraw when the providers they watch
 * report it. The panel can be destroyed during a wait, so the flows hold it in a QPointer, or take
 * a cancellation token, and test that before they use it again.
 */
#include "features/pos/ui/cart_list/cart_table_actions.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/table_bill_providers.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/ui/table_selection_hooks.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace brelvo {

namespace {

// Flattens two kinds of nothing, no value yet and a value without a cart, into one empty optional,
// so callers test once.
std::optional<Cart> cartOf(const AsyncValue<std::optional<Cart>>& value)
{
    const std::optional<Cart>* cart = value.latestValue();
    return cart ? *cart : std::nullopt;
}

void reportErrors(ProviderContainer& container, std::exception_ptr error)
{
    container.read(errorLoggerProvider).logError(error);
}

// Yes opens or joins the table's order, no seats the cart as another order, none ends.
QCoro::Task<std::optional<bool>> askToJoin(QWidget* panel, RestaurantTable table, bool hasLines, QString balance)
{
    const QString title = QStringLiteral("Table ") + table.name + QStringLiteral(" has an order");
    const std::optional<QString> content =
        QStringLiteral("It owes ") + balance
        + (hasLines ? QStringLiteral(". Add these items to it, so the table has one bill, or keep this as a separate order.")
                    : QStringLiteral(". Open it to add to it, or start another order at this table."));
    const std::optional<QString> no = hasLines ? QStringLiteral("Keep separate") : QStringLiteral("Start another order");
    const std::optional<QString> yes = (hasLines ? QStringLiteral("Add to table ") : QStringLiteral("Open table "))
                                       + table.name + QStringLiteral("'s order");
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(panel, title, content, no, yes);
    co_return co_await std::move(asking);
}

QCoro::Task<void> joinTable(QPointer<QWidget> panel, ProviderContainer& container, RestaurantTable table, Cart tab,
                            bool hasLines)
{
    CartService& carts = container.read(cartServiceProvider);
    // The error is carried out of the handler because C++ forbids co_await inside a catch block,
    // and telling staff means awaiting a dialog.
    std::exception_ptr failure;
    try {
        if (hasLines) {
            QCoro::Task<void> join = carts.joinOrder(tab.id);
            co_await std::move(join);
        } else {
            QCoro::Task<void> open = carts.resetCurrentCart(tab.id);
            co_await std::move(open);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // By now the join or the opening has succeeded or failed; a panel that is gone only costs the
    // message.
    if (!panel)
        co_return;
    if (failure) {
        const QString title = QStringLiteral("Could not open table ") + table.name + QStringLiteral("'s order");
        QCoro::Task<std::optional<bool>> telling =
            showAlertDialog(panel, title, staffSentence(failure, QStringLiteral("Try again in a moment."), lcPos()),
                            std::nullopt, QStringLiteral("OK"));
        co_await std::move(telling);
        co_return;
    }
    SnackBar::showOn(panel, hasLines ? QStringLiteral("Added to table ") + table.name + QStringLiteral("'s order")
                                     : QStringLiteral("Table ") + table.name + QStringLiteral("'s order"));
}

}  // namespace

// ---- table control ----

namespace {
constexpr int kLongestText = 120;  // of the table control's text, in pixels
}  // namespace

CartTableControl::CartTableControl(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([&container](std::exception_ptr error) { reportErrors(container, error); })
{
    setObjectName(QStringLiteral("cart-table-control"));
    setIcon(posIcon(PosIcon::tableRestaurant, TextTone::accent));
    setAutoRaise(true);
    setMinimumHeight(48);
    // m_tableId is read at the click, not when the connection is made, so the dialog is given the
    // table of the cart last shown.
    connect(this, &QToolButton::clicked, this,
            [this] { m_tasks.start(selectCartTable(this, m_container, m_tableId)); });
    m_consumer.watch(cartProvider, [this](const AsyncValue<std::optional<Cart>>& value) { showCart(cartOf(value)); });
}

void CartTableControl::showCart(const std::optional<Cart>& cart)
{
    // The conditional makes a temporary optional, and binding it to this reference keeps it alive
    // to the end of the method.
    const std::optional<RestaurantTable>& table = cart ? cart->table : std::nullopt;
    m_tableId = table ? std::optional(table->id) : std::nullopt;
    if (table) {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A long name is cut, whole in the tooltip: the button never makes the panel wider than it is.
        const QString full = QStringLiteral("Table ") + table->name;
        const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, kLongestText);
        setText(shown);
        // The tooltip is set only when the text was cut; the empty string also clears the "Select
        // table" tooltip left from a cart without a table.
        setToolTip(shown == full ? QString() : full);
    } else {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setText(QString());
        setToolTip(QStringLiteral("Select table"));
    }
}

// ---- other orders ----

CartOtherOrdersNote::CartOtherOrdersNote(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_text(new QLabel),
      m_tasks([&container](std::exception_ptr error) { reportErrors(container, error); })
{
    setObjectName(QStringLiteral("cart-other-orders"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new IconView(posIcon(PosIcon::tableRestaurant, TextTone::statusActionRequired), 20));
    m_text->setWordWrap(true);
    setTextRole(m_text, TextRole::titleMedium, TextTone::ink);
    row->addWidget(m_text, 1);
    auto* open = new QLabel(QStringLiteral("Open"));
    setTextRole(open, TextRole::titleMedium, TextTone::accent);
    row->addWidget(open);
    // Hidden until a view with a text arrives, so the empty label takes no space in the footer.
    hide();
    m_consumer.watch(cartOtherOrdersViewProvider, [this](const CartOtherOrdersView& view) { showView(view); });
}

QString CartOtherOrdersNote::text() const
{
    // isHidden looks at this widget's own flag, so the text is also returned while a parent is not
    // on screen yet.
    return isHidden() ? QString() : m_text->text();
}

std::optional<QString> CartOtherOrdersNote::textFor(const RestaurantTable& table, const QList<Cart>& others,
                                                    const CurrencyFormatter& money)
{
    return otherOrdersText(table, others, money);
}

// A view without a text leaves the old one in the label; text() does not return it, because the
// note is hidden then.
void CartOtherOrdersNote::showView(const CartOtherOrdersView& view)
{
    m_view = view;
    if (view.text)
        m_text->setText(*view.text);
    setVisible(view.text.has_value());
}

void CartOtherOrdersNote::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.warn, 2));
    painter.setBrush(tokens.surface);
    // The 2 pixel pen is centred on the outline, so the rectangle is pulled in by 1 on each side.
    // For a 200 by 60 note it runs from 1,1 to 199,59 and the stroke ends exactly at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

void CartOtherOrdersNote::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores a press by default, which would pass it on to the parent; accepting it makes
    // the matching release come here.
    event->accept();
}

void CartOtherOrdersNote::mouseReleaseEvent(QMouseEvent* event)
{
    // Opening waits for the release, so staff can cancel by sliding off the note before letting
    // go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_view.oldestId)
        m_tasks.start(openOldest(*m_view.oldestId));
}

QCoro::Task<void> CartOtherOrdersNote::openOldest(QString id)
{
    // Taken before the wait and tested after it, before `this` is used as the dialog's parent.
    // Success shows no message here; only a failure does.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> open = container.read(cartServiceProvider).resetCurrentCart(id);
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && alive) {
        const QString title = QStringLiteral("Could not open the order");
        QCoro::Task<std::optional<bool>> telling =
            showAlertDialog(this, title, staffSentence(failure, QStringLiteral("Try again in a moment."), lcPos()),
                            std::nullopt, QStringLiteral("OK"));
        co_await std::move(telling);
    }
}

// ---- flows ----

QCoro::Task<void> selectCartTable(QWidget* panelWidget, ProviderContainer& container,
                                  std::optional<QString> currentTableId)
{
    QPointer<QWidget> panel = panelWidget;
    // Today's orders stay loaded while staff choose, so the table's order is known at once.
    ProviderSubscription orders = container.listen(todaysOrdersProvider, [](const AsyncValue<QList<Cart>>&) {});
    QCoro::Task<std::optional<RestaurantTable>> choosing = showTableSelectionDialog(panel, container, currentTableId);
    const std::optional<RestaurantTable> chosen = co_await std::move(choosing);
    if (!chosen || !panel)
        co_return;
    // Read after the choice, not before the dialog, so lines added or a cart changed in the
    // meantime count.
    const std::optional<Cart> current = cartOf(container.read(cartProvider));
    const AsyncValue<QList<Cart>> today = container.read(todaysOrdersProvider);
    // Orders that have not loaded count as an empty list, so the choice of table still goes on.
    const QList<Cart>* listed = today.latestValue();
    const std::optional<Cart> tab = TableBill::from(listed ? *listed : QList<Cart>(), chosen->id).tab();
    // Staff are asked only if the table has an open order other than this cart, and the cart is
    // empty or canJoin allows it. An empty cart gets the offer to open that order, one with two
    // lines the offer to add them. In all other cases, such as choosing the cart's own table
    // again, the cart is seated without a question.
    if (current && tab && tab->id != current->id && (current->items.isEmpty() || CartService::canJoin(*current))) {
        const bool hasLines = !current->items.isEmpty();
        const QString balance = container.read(currencyFormatterProvider).format(tab->totalBalance());
        QCoro::Task<std::optional<bool>> asking = askToJoin(panel, *chosen, hasLines, balance);
        const std::optional<bool> join = co_await std::move(asking);
        // Closing the question without an answer ends the flow with nothing changed. An answer of
        // no is different: it skips the join below and goes on to setTable, which seats this cart
        // as a separate order.
        if (!join || !panel)
            co_return;
        if (*join) {
            QCoro::Task<void> joining = joinTable(panel, container, *chosen, *tab, hasLines);
            co_await std::move(joining);
            co_return;
        }
    }
    // An error from setTable is not caught here and reaches whoever awaits this flow; for the
    // table control that is its task scope, created with reportErrors. A failed join never gets
    // that far, as joinTable shows it in a dialog.
    QCoro::Task<void> seat = container.read(cartServiceProvider).setTable(*chosen);
    co_await std::move(seat);
    if (panel)
        SnackBar::showOn(panel, QStringLiteral("Selected table: ") + chosen->name);
}

// `cart` is taken by value, so the coroutine keeps its own copy through the waits, whatever the
// caller does with the original.
QCoro::Task<void> removeCartFromTable(QWidget* panelWidget, ProviderContainer& container, Cart cart)
{
    if (!cart.table)
        co_return;
    QPointer<QWidget> panel = panelWidget;
    const QString name = cart.table->name;
    const QString title = QStringLiteral("Remove from table ") + name + QStringLiteral("?");
    const std::optional<QString> content =
        QStringLiteral("The order stays as it is, with no table. It no longer shows on table ") + name
        + QStringLiteral(".");
    const std::optional<QString> keep = QStringLiteral("Keep on table ") + name;
    const std::optional<QString> remove = QStringLiteral("Remove");
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(panel, title, content, keep, remove);
    const std::optional<bool> answer = co_await std::move(asking);
    // Comparing the optional with true covers both ways out: no answer and an answer of no each
    // differ from true.
    if (answer != true || !panel)
        co_return;
    QCoro::Task<void> clear = container.read(cartServiceProvider).clearTable();
    co_await std::move(clear);
    // Reached only when clearTable did not throw, so a failed removal leaves this state as it was.
    // It is reset even if the panel has gone, since it does not belong to the panel.
    container.read(openedFromTablesProvider.notifier()).set(std::nullopt);
    if (panel)
        SnackBar::showOn(panel, QStringLiteral("Removed from table ") + name);
}

}  // namespace brelvo
