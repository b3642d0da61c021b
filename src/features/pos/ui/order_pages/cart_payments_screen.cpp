/*
 * Shows the current cart's payments as clickable tiles and opens a receipt preview for the one
 * clicked. CartPaymentsScreen watches cartProvider through an AsyncDataView, and the
 * CartPaymentsContent made for it replaces its whole panel in setData(). A click goes back to the
 * screen's openReceipt(), which reads the cart again and starts the preview as a task. Pending
 * payments are stopped in two places: their tile is disabled, and openReceipt() returns early for
 * them.
 */
#include "features/pos/ui/order_pages/cart_payments_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/scrolling_side_panel.h"
#include "core/theme/text_role.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/order_pages/cart_payments_look.h"
#include "features/pos/ui/order_pages/side_page_header.h"
#include "features/print/ui/previews/print_preview_hooks.h"
#include "utils/currency_formatter.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// One payment; a pending card payment is disabled and has no print icon.
class CartPaymentTile : public QAbstractButton {
public:
    // Copies what it needs from the look into child labels and keeps no reference to it, so the
    // look may go once the tile is built.
    explicit CartPaymentTile(const CartPaymentTileLook& look)
    {
        setObjectName(QStringLiteral("cart-payment-tile"));
        // A disabled button emits no clicked(), which is what keeps a pending payment from
        // reaching openReceipt() through its tile.
        setEnabled(!look.pending);
        setCursor(look.pending ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setMinimumHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(12);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* top = new QHBoxLayout;
        auto* title = new QLabel(look.title);
        title->setObjectName(QStringLiteral("cart-payment-title"));
        setTextRole(title, TextRole::titleMedium, TextTone::ink);
        // The stretch gives the title the spare width and so pushes the amount to the right edge.
        top->addWidget(title, 1);
        auto* amount = new QLabel(look.amount);
        amount->setObjectName(QStringLiteral("cart-payment-amount"));
        setTextRole(amount, TextRole::titleMedium, TextTone::ink, QFont::Medium);
        top->addWidget(amount);
        column->addLayout(top);
        auto* when = new QLabel(look.when);
        when->setObjectName(QStringLiteral("cart-payment-when"));
        setTextRole(when, TextRole::bodyMedium, TextTone::muted);
        column->addWidget(when);
        if (!look.lines.isEmpty()) {
            auto* lines = new QLabel(look.lines);
            lines->setObjectName(QStringLiteral("cart-payment-lines"));
            lines->setWordWrap(true);
            setTextRole(lines, TextRole::bodySmall, TextTone::muted);
            column->addWidget(lines);
        }
        if (look.pending) {
            auto* waiting = new QLabel(QStringLiteral("Awaiting the terminal"));
            waiting->setObjectName(QStringLiteral("cart-payment-waiting"));
            setTextRole(waiting, TextRole::bodySmall, TextTone::statusActionRequired);
            column->addWidget(waiting);
        }
        row->addLayout(column, 1);
        if (!look.pending) {
            auto* print = new IconView(posIcon(PosIcon::print, TextTone::muted), 22);
            print->setObjectName(QStringLiteral("cart-payment-print"));
            row->addWidget(print);
        }
    }

protected:
    // QAbstractButton draws nothing itself and leaves this method pure virtual. Only the hover or
    // press wash is painted here; the labels are child widgets and are drawn on top of it.
    void paintEvent(QPaintEvent*) override
    {
        if (!isEnabled() || !(underMouse() || isDown()))
            return;
        QPainter painter(this);
        QColor wash = PosTokensContext::of(this).accent;
        // Pressed is twice as strong as hovered, and isDown() is asked first because both usually
        // hold during a press.
        wash.setAlphaF(isDown() ? 0.16f : 0.08f);
        painter.fillRect(rect(), wash);
    }
    void enterEvent(QEnterEvent* event) override
    {
        // paintEvent() reads the hover state, so a change of it has to request a repaint. update()
        // only schedules one, and underMouse() is current by the time it runs.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        // Without this repaint the wash could stay on the tile after the pointer has left.
        update();
        QAbstractButton::leaveEvent(event);
    }
};

// The header and the tiles of the cart as it is now, built anew for each change of the cart.
class CartPaymentsContent : public QWidget {
public:
    CartPaymentsContent(ProviderContainer& container, CartPaymentsScreen& screen, std::function<void()> onBack)
        : m_container(container), m_screen(screen), m_onBack(std::move(onBack)), m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
    }
    void setData(const std::optional<Cart>& cart)
    {
        // The pointer is null on the first call, where delete does nothing. Later, deleting the
        // panel also takes it out of m_column, so the new one does not end up below the old.
        delete m_panel;
        Clock& clock = m_container.read(clockProvider);
        std::vector<ScrollingSidePanel::Child> children{
            {orderSidePageHeader(QStringLiteral("Payments"), cart ? cart->id : QString(), m_onBack, clock), 0},
            {orderSidePageDivider(), 0},
        };
        // No cart and a cart without payments are told apart: the first shows "Cart not found" and
        // an empty id in the header, the second "No payments yet".
        if (!cart) {
            auto* missing = new QLabel(QStringLiteral("Cart not found"));
            missing->setObjectName(QStringLiteral("cart-payments-no-cart"));
            missing->setAlignment(Qt::AlignCenter);
            missing->setContentsMargins(0, 64, 0, 64);
            setTextRole(missing, TextRole::bodyLarge, TextTone::muted);
            children.push_back({missing, 0});
        } else if (cart->payments.isEmpty()) {
            children.push_back({orderSidePageEmpty(PosIcon::receipt, QStringLiteral("No payments yet"),
                                                   QStringLiteral("cart-payments-empty")),
                                0});
        } else {
            const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
            for (const CartPaymentTileLook& look : CartPaymentTileLook::of(*cart, money, clock.timeZone())) {
                auto* tile = new CartPaymentTile(look);
                // The payment is captured by value because the looks exist only for this loop,
                // while the click comes later.
                QObject::connect(tile, &QAbstractButton::clicked, tile,
                                 [this, payment = look.payment] { m_screen.openReceipt(payment); });
                children.push_back({tile, 0});
            }
        }
        // An entry with no widget and the only non-zero stretch, so the tiles stay at the top when
        // they do not fill the panel.
        children.push_back({nullptr, 1});
        m_panel = new ScrollingSidePanel(children);
        m_column->addWidget(m_panel);
    }

private:
    ProviderContainer& m_container;
    CartPaymentsScreen& m_screen;
    std::function<void()> m_onBack;
    QVBoxLayout* m_column;
    // A QPointer turns null when the panel is destroyed, even if something other than setData()
    // does it, so the delete there cannot hit a stale pointer.
    QPointer<ScrollingSidePanel> m_panel;
};

}  // namespace

// The task error handler looks up the logger when an error arrives, not at construction, and holds
// the container by reference, so the container must outlive the screen.
CartPaymentsScreen::CartPaymentsScreen(ProviderContainer& container, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("cart-payments-screen"));
    // onBack is moved into the factory but copied into each content it makes, so the factory can
    // run more than once.
    auto* view = new AsyncDataView<std::optional<Cart>>(
        [this, &container, onBack = std::move(onBack)] { return new CartPaymentsContent(container, *this, onBack); },
        &container.read(debugLoggerProvider));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    view->watch(m_consumer, cartProvider);
}

// The receipt is made from the cart as it is at the click, while `payment` is the copy the tile
// was built with.
void CartPaymentsScreen::openReceipt(const CartPayment& payment)
{
    const AsyncValue<std::optional<Cart>>& value = m_container.read(cartProvider);
    const std::optional<Cart>* cart = value.latestValue();
    // Two kinds of absence are checked in order: a null pointer means the provider has no value
    // yet, an empty optional means there is no cart. Swapping them would dereference null.
    if (!cart || !*cart || payment.type == PaymentType::pending)
        return;
    // A Cart of its own, moved into the preview, so the running task does not depend on the
    // pointer into the provider's value.
    Cart receipt = (*cart)->receiptFor(payment);
    m_tasks.start(showPrintPreview(this, m_container, std::move(receipt), PrintType::receipt));
}

}  // namespace brelvo
