/*
 * Offers the decisions on an online order and runs them as coroutines. OnlineOrderAcceptBar
 * switches between a deciding and a confirming set of buttons, and locks its controls while the
 * service works. OnlineOrderFollowUpBar rebuilds itself in redraw from the cart shown and the list
 * of waiting orders. In both, a coroutine copies the order before it waits and tests its token
 * afterwards, before it touches a widget. Failures of a decision end as a snack bar.
 */
#include "features/pos/ui/orders/online_order_bars.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "base/clock_provider.h"
#include "core/theme/text_role.h"
#include "features/pos/model/orders_filter.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/order_acceptance_service.h"
#include "features/pos/services/pending_online_orders_provider.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kOrderBarGap = 8;

// Made without a parent; the row layout it is added to gives it one, which then owns it.
QPushButton* orderBarButton(const QString& text, const char* variant, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", variant);
    return button;
}

// Unreadable stamps sort last.
QDateTime orderInstantOf(const Cart& cart, const QTimeZone& zone)
{
    // Caught here because the exception would otherwise leave the sort in redraw halfway. Several
    // unreadable stamps get the same instant, and the stable sort keeps them in their given order.
    try {
        return DateTimeTz::parseToLocal(cart.timestamp, zone);
    } catch (const std::exception&) {
        return QDateTime(QDate(9999, 12, 31), QTime(0, 0), zone);
    }
}

}  // namespace

// ---- accept bar ----

void OnlineOrderAcceptBar::setCart(const Cart& cart)
{
    // Another order starts without the last one's half-typed reason.
    if (cart.id != m_cart.id && !m_running) {
        m_reason->clear();
        setConfirming(false);
    }
    // Assigned after the test above, which needs the previous id. A decision already running is
    // not affected, since it holds its own copy of the order.
    m_cart = cart;
}

OnlineOrderAcceptBar::OnlineOrderAcceptBar(ProviderContainer& container, const Cart& cart, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_cart(cart),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "OnlineOrderAcceptBar"); })
{
    setObjectName(QStringLiteral("OnlineOrderAcceptBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kOrderBarGap);

    m_confirmation = new QWidget;
    auto* reasonColumn = new QVBoxLayout(m_confirmation);
    reasonColumn->setContentsMargins(0, 0, 0, 0);
    reasonColumn->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Reason (optional)"));
    setTextRole(label, TextRole::labelMedium, TextTone::muted);
    m_reason = new QLineEdit;
    m_reason->setObjectName(QStringLiteral("reject-reason"));
    m_reason->setPlaceholderText(QStringLiteral("e.g. key item sold out"));
    label->setBuddy(m_reason);
    reasonColumn->addWidget(label);
    reasonColumn->addWidget(m_reason);
    column->addWidget(m_confirmation);

    m_decide = new QWidget;
    auto* row = new QHBoxLayout(m_decide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kOrderBarGap);
    Clock& clock = container.read(clockProvider);
    m_accept = new PrimaryButton(
        QStringLiteral("Accept"), [this] { m_tasks.start(accept()); }, false, nullptr, clock);
    m_accept->setObjectName(QStringLiteral("online-order-accept"));
    m_reject = orderBarButton(QStringLiteral("Reject"), "outlined", QStringLiteral("online-order-reject"));
    setTextTone(m_reject, TextTone::danger);
    m_cancel = orderBarButton(QStringLiteral("Cancel"), "text", QStringLiteral("online-order-reject-cancel"));
    m_confirm = orderBarButton(QStringLiteral("Confirm reject"), "outlined", QStringLiteral("online-order-reject-confirm"));
    setTextTone(m_confirm, TextTone::danger);
    row->addWidget(m_accept, 1);
    row->addWidget(m_reject);
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    column->addWidget(m_decide);

    // Both buttons call reject(): the first tap only opens the confirmation, and the second, now
    // on the confirm button, sends the rejection.
    connect(m_reject, &QPushButton::clicked, this, [this] { m_tasks.start(reject()); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_tasks.start(reject()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { setConfirming(false); });
    // Has to come after all the buttons and the confirmation box are made, as it shows or hides
    // each of them.
    setConfirming(false);
}

// Defined here and not in the header, where PrimaryButton is only declared and can't yet be
// converted to its base class.
QPushButton* OnlineOrderAcceptBar::acceptButton() const
{
    return m_accept;
}

// Swaps the two sets of buttons and keeps the flag that reject() reads. The reason is left alone:
// after Cancel, a new tap on Reject on the same order shows the text typed before.
void OnlineOrderAcceptBar::setConfirming(bool confirming)
{
    m_confirming = confirming;
    m_confirmation->setVisible(confirming);
    m_accept->setVisible(!confirming);
    m_reject->setVisible(!confirming);
    m_cancel->setVisible(confirming);
    m_confirm->setVisible(confirming);
    if (confirming)
        m_reason->setFocus();
}

// The flag and the disabled controls work together: the controls stop taps and typing, the flag
// stops a direct call of accept() or reject(), which are public.
void OnlineOrderAcceptBar::setRunning(bool running)
{
    m_running = running;
    m_accept->setLoading(running);
    for (QWidget* control : {static_cast<QWidget*>(m_accept), static_cast<QWidget*>(m_reject),
                             static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_confirm),
                             static_cast<QWidget*>(m_reason)})
        control->setEnabled(!running);
}

QCoro::Task<void> OnlineOrderAcceptBar::accept()
{
    if (m_running)
        co_return;
    // Taken before the wait, because the bar may be destroyed during it. Until the token has been
    // tested, the code after the wait may use locals only, no member and no widget.
    const CancellationToken alive = m_tasks.token();
    setRunning(true);
    // A copy, as setCart may put another order into m_cart during the wait.
    const Cart order = m_cart;
    std::optional<QString> printFailure;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> accepting = m_container.read(orderAcceptanceServiceProvider).accept(order);
        printFailure = co_await accepting;
    } catch (...) {
        // Kept for later so that success and failure both pass the one test of the token below.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Three outcomes: an exception means the accept failed and shows in the danger tone; a
    // returned text means it was accepted with a print failure and shows as a warning; neither
    // gives the plain notice.
    if (failure)
        SnackBar::showOn(this, OrderAcceptanceService::failureText(OrderAcceptanceService::Decision::accept, failure),
                         SnackBar::Tone::danger);
    else
        SnackBar::showOn(this, OrderAcceptanceService::acceptedText(printFailure),
                         printFailure ? SnackBar::Tone::warning : SnackBar::Tone::plain);
    setRunning(false);
}

QCoro::Task<void> OnlineOrderAcceptBar::reject()
{
    if (m_running)
        co_return;
    // The first call ends here without reaching the service. Only a call made while the
    // confirmation is open goes on.
    if (!m_confirming) {
        setConfirming(true);
        co_return;
    }
    const CancellationToken alive = m_tasks.token();
    setRunning(true);
    const Cart order = m_cart;
    // Read before the wait, like the order. An empty field is passed on as an empty string, since
    // the reason is optional.
    const QString reason = m_reason->text();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> rejecting = m_container.read(orderAcceptanceServiceProvider).reject(order, reason);
        co_await rejecting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        // The confirmation and the reason stay for another try.
        SnackBar::showOn(this, OrderAcceptanceService::failureText(OrderAcceptanceService::Decision::reject, failure),
                         SnackBar::Tone::danger);
    } else {
        const QString text = QStringLiteral("Order rejected");
        // Held weakly, as the snack bar may be gone when the timer fires after 4 seconds. The text
        // is compared too, so that a bar which by then carries another message is not dismissed.
        QPointer<SnackBar> shown(SnackBar::showOn(this, text));
        m_noticeTimer = m_container.read(clockProvider).singleShot(rejectedNoticeFor, [shown, text] {
            if (shown && shown->text() == text)
                shown->dismiss();
        });
    }
    setRunning(false);
}

// ---- follow-up bar ----

OnlineOrderFollowUpBar::OnlineOrderFollowUpBar(ProviderContainer& container, const Cart& cart, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_cart(cart),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "OnlineOrderFollowUpBar"); })
{
    setObjectName(QStringLiteral("OnlineOrderFollowUpBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kOrderBarGap, 0, 0);
    row->setSpacing(kOrderBarGap);
    m_step = orderBarButton(QString(), "outlined", QStringLiteral("online-order-step"));
    m_next = orderBarButton(QString(), "text", QStringLiteral("online-order-next"));
    m_next->setIcon(posIcon(PosIcon::skipNext, TextTone::accent));
    row->addWidget(m_step, 1);
    row->addWidget(m_next);
    connect(m_step, &QPushButton::clicked, this, [this] { m_tasks.start(advance()); });
    connect(m_next, &QPushButton::clicked, this, [this] { openNext(); });
    // The list is replaced only when the value holds one; without it the last known orders stay on
    // offer.
    m_consumer.watch(pendingOnlineOrdersProvider, [this](const AsyncValue<QList<Cart>>& value) {
        if (const QList<Cart>* list = value.latestValue())
            m_waiting = *list;
        redraw();
    });
}

void OnlineOrderFollowUpBar::setCart(const Cart& cart)
{
    m_cart = cart;
    redraw();
}

// Works everything out afresh from m_cart and m_waiting, so it gives the same result whichever of
// the two changed last.
void OnlineOrderFollowUpBar::redraw()
{
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    // The order on display is not counted: with 11, 12 and 13 waiting and 12 shown, two remain and
    // the button reads "Next new (2)".
    m_others.clear();
    for (const Cart& order : m_waiting)
        if (order.id != m_cart.id)
            m_others.append(order);
    // Orders with equal times keep the provider's order, so the button's target does not jump
    // between redraws.
    std::stable_sort(m_others.begin(), m_others.end(),
                     [&zone](const Cart& a, const Cart& b) { return orderInstantOf(a, zone) < orderInstantOf(b, zone); });
    // Empty when the order has no further step; the step button is then hidden and its old label
    // stays unseen.
    const std::optional<OrderStatus> step = nextLifecycleStep(m_cart);
    const bool online = m_cart.source == OrderSource::online;
    m_step->setVisible(online && step.has_value());
    if (step)
        m_step->setText(*step == OrderStatus::completed ? QStringLiteral("Complete") : QStringLiteral("Mark ready"));
    m_next->setVisible(online && !m_others.isEmpty());
    m_next->setText(QStringLiteral("Next new (%1)").arg(m_others.size()));
    // A waiting order shows the accept bar instead.
    setVisible(online && !isPendingOnlineOrder(m_cart) && (step || !m_others.isEmpty()));
}

QCoro::Task<void> OnlineOrderFollowUpBar::advance()
{
    // Worked out again from the cart at the tap, not taken from the button's label. A call for an
    // order without a step ends quietly.
    const std::optional<OrderStatus> step = nextLifecycleStep(m_cart);
    if (!step)
        co_return;
    const CancellationToken alive = m_tasks.token();
    // The order and the step are fixed before the wait, so the notice afterwards tells of the step
    // that was sent, even if setCart has changed the cart since.
    const Cart order = m_cart;
    const OrderStatus next = *step;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> advancing = m_container.read(orderAcceptanceServiceProvider).advance(order, next);
        co_await advancing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure)
        SnackBar::showOn(this, OrderAcceptanceService::failureText(OrderAcceptanceService::Decision::advance, failure),
                         SnackBar::Tone::danger);
    else
        SnackBar::showOn(this, next == OrderStatus::completed ? QStringLiteral("Order complete")
                                                              : QStringLiteral("Order marked ready"));
}

// Relies on redraw having sorted m_others, so that the first entry is the one waiting longest.
void OnlineOrderFollowUpBar::openNext()
{
    if (m_others.isEmpty())
        return;
    // Nothing is caught here, unlike in advance(): a failure goes to the error handler given to
    // m_tasks and shows no snack bar from this bar.
    m_tasks.start(m_container.read(cartServiceProvider).resetCurrentCart(m_others.first().id));
}

}  // namespace brelvo
