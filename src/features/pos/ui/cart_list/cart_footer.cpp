/*
 * Builds the footer's widgets once, in the order they stand in the column, and afterwards rewrites
 * them in place. redraw() brings together the cart and panel state given to setCart(), the view
 * read from cartFooterViewProvider and the waiting payments that watchPending() keeps for the
 * cart's id; news from each of the three ends in that same redraw. Total and payment rows are
 * matched by key, so a row can outlast a redraw. Buttons, rows and the note field hand what the
 * user does to CartCommands.
 */
#include "features/pos/ui/cart_list/cart_footer.h"

#include "common_widgets/keyed_widgets.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/text_buttons.h"
#include "base/clock.h"
#include "core/theme/text_role.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/model/docket_delta.h"
#include "features/pos/ui/cart_list/cart_commands.h"
#include "features/pos/ui/cart_list/cart_note_field.h"
#include "features/pos/ui/cart_list/cart_table_actions.h"
#include "features/pos/ui/orders/online_order_bars.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

QFrame* footerDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPushButton* cartAddButton(const QString& name, const QString& text, std::function<void()> onPress)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    // Narrow sides, so the row fits the panel in one line.
    button->setProperty("dense", true);
    button->setMinimumHeight(48);
    QObject::connect(button, &QPushButton::clicked, button, std::move(onPress));
    return button;
}

// The bars line up with the Send row; hidden, a bar's row takes no room.
QHBoxLayout* inFooterMargins(QWidget* bar)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 8, 0);
    row->addWidget(bar);
    return row;
}

QToolButton* compactIconButton(const QString& name, PosIcon icon, const QString& tip, int size)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::accent));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// A label that takes the free width and its value at the right end; a tap runs `onTap`.
class FooterRow : public QWidget {
public:
    explicit FooterRow(std::function<void()> onTap = {})
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(12, 2, 12, 2);
        m_row->setSpacing(8);
        setOnTap(std::move(onTap));
    }
    QHBoxLayout* row() const { return m_row; }
    // An empty function takes the tap away again, cursor and minimum height included, so a kept
    // row can change between plain and tappable.
    void setOnTap(std::function<void()> onTap)
    {
        m_onTap = std::move(onTap);
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        setMinimumHeight(m_onTap ? 48 : 0);   // a row that opens something is a thumb's target
    }

protected:
    // Accepting the press makes this widget the one that gets the release; QWidget ignores a press
    // by default and would pass it on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // The tap counts on release and only inside the row, so sliding off before letting go cancels
    // it.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    QHBoxLayout* m_row;
    std::function<void()> m_onTap;
};

QLabel* rowText(const QString& text, TextRole role, TextTone tone, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    setTextRole(label, role, tone);
    return label;
}

// One payment of the footer, kept for its payment's id and updated in place.
class PaymentRow : public FooterRow {
public:
    // onRetry must be set for a pending payment and onOpenDashboard for one with a dashboard
    // address: the buttons call them without testing for an empty function.
    struct Actions {
        std::function<void()> onTap;                        // none: the row opens nothing
        std::function<void(const CartPayment&)> onRetry;
        std::function<void(const QString& address)> onOpenDashboard;
    };

    PaymentRow()
        : m_label(rowText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("label"))),
          m_amount(rowText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("value"))),
          m_chevron(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 18))
    {
        row()->addWidget(m_label);
        row()->addStretch(1);
        row()->addWidget(m_amount);
        row()->addWidget(m_chevron);
    }

    void setPayment(const CartPayment& payment, const CartPaymentRowLook& look, const Actions& actions)
    {
        // Kept as copies: a button's handler is connected once and reads these members when
        // pressed, so it acts on the latest payment and not on the one shown when the button was
        // made.
        m_payment = payment;
        m_actions = actions;
        setObjectName(look.pending ? QStringLiteral("cart-pending-payment") : QStringLiteral("cart-payment"));
        setOnTap(actions.onTap);
        m_label->setText(look.label);
        setTextRole(m_label, TextRole::bodyMedium, look.late ? TextTone::danger : TextTone::ink);
        m_amount->setText(look.amount);
        setTextRole(m_amount, TextRole::bodyMedium, look.pending ? TextTone::muted : TextTone::ink);
        m_chevron->setVisible(bool(actions.onTap));
        // A button only where it serves: a pending payment's retry, a payment intent's dashboard.
        keep(m_retry, look.pending, [this] {
            QToolButton* retry = compactIconButton(QStringLiteral("cart-payment-retry"), PosIcon::replay,
                                                   QStringLiteral("Retry"), 20);
            connect(retry, &QToolButton::clicked, this, [this] { m_actions.onRetry(m_payment); });
            return retry;
        });
        m_address = look.dashboardUrl.value_or(QString());
        // Retry is for a pending payment and this button for one that is not, so at most one
        // stands. When a row stops being pending, the call above has already taken the retry
        // button out.
        keep(m_dashboard, !look.pending && look.dashboardUrl, [this] {
            QToolButton* open = compactIconButton(QStringLiteral("cart-payment-dashboard"), PosIcon::openInNew,
                                                  QStringLiteral("View in Stripe (to refund)"), 18);
            connect(open, &QToolButton::clicked, this, [this] { m_actions.onOpenDashboard(m_address); });
            return open;
        });
    }

private:
    // Brings one optional button in line with `wanted`: made when first needed, discarded when no
    // longer so, otherwise left alone. The pointer itself records whether the button exists, so it
    // has to be null after a discard or the button would not be made again.
    template <typename Make>
    void keep(QToolButton*& button, bool wanted, Make make)
    {
        if (wanted && !button) {
            button = make();
            row()->insertWidget(1, button);   // after the label
        } else if (!wanted && button) {
            discardWidget(button);
            button = nullptr;
        }
    }

    CartPayment m_payment;
    QString m_address;
    Actions m_actions;
    QLabel* m_label;
    QLabel* m_amount;
    IconView* m_chevron;
    QToolButton* m_retry = nullptr;
    QToolButton* m_dashboard = nullptr;
};

// Send and Pay share the row's width equally, the printing menu at its end. A panel too narrow
// for both side by side puts Send on a line of its own above, so the row never makes the panel
// wider than it is (which would cut the prices and totals off at its right).
class SendPayRow : public QWidget {
public:
    // The row has no layout: it takes the three widgets as its children, and place() works out
    // their geometry and the row's height.
    SendPayRow(QWidget* send, QWidget* pay, QWidget* print) : m_send(send), m_pay(pay), m_print(print)
    {
        for (QWidget* child : {send, pay, print})
            child->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // Asks for Send and Pay side by side, each as wide as the wider one needs. With a print button
    // of 48 and shares of 100 that is 12 + 8 + 48 + 2 × 100 + 12 = 280, the width at which
    // fitsSideBySide() just holds.
    QSize sizeHint() const override
    {
        const int sideBySide = kLeft + kRight + m_print->sizeHint().width()
                               + (sendShown() ? 2 * shareNeeded() + kGap : m_pay->sizeHint().width());
        return {sideBySide, place(sideBySide, false)};
    }
    // The narrowest form is the stacked one: the wider of Send alone and Pay with the print
    // button.
    QSize minimumSizeHint() const override
    {
        const int width = kLeft + kRight
                          + std::max(sendShown() ? m_send->minimumSizeHint().width() : 0,
                                     m_pay->minimumSizeHint().width() + m_print->sizeHint().width());
        return {width, place(width, false)};
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }
    bool event(QEvent* event) override
    {
        // A child shown, hidden or relabelled: the row places them again.
        if (event->type() == QEvent::LayoutRequest) {
            // The parent's layout has to ask for the height again, as one line may have become
            // two. place() runs as well, because no resize event comes when the size stays the
            // same.
            updateGeometry();
            place(width(), true);
        }
        return QWidget::event(event);
    }

private:
    static constexpr int kLeft = 12;
    static constexpr int kRight = 8;
    static constexpr int kGap = 12;

    // isHidden() tells whether Send itself was hidden; isVisible() would also be false while the
    // panel is not yet on screen, and the size hints would then leave Send out.
    bool sendShown() const { return !m_send->isHidden(); }
    int shareNeeded() const { return std::max(m_send->minimumSizeHint().width(), m_pay->minimumSizeHint().width()); }
    // Half of what the margins, the print button and the gap leave must hold the wider button's
    // minimum. A width of 320 with a print button of 48 leaves 240, so shares up to 120 fit.
    bool fitsSideBySide(int width) const
    {
        const int room = width - kLeft - kRight - m_print->sizeHint().width() - kGap;
        return room / 2 >= shareNeeded();
    }
    // The height the row takes at `width`; with `apply` the children are put in their places.
    int place(int width, bool apply) const
    {
        const int printWidth = m_print->sizeHint().width();
        const int lineHeight = std::max(
            {m_pay->sizeHint().height(), m_print->sizeHint().height(), sendShown() ? m_send->sizeHint().height() : 0});
        int top = 0;
        int left = kLeft;
        int payWidth = width - kLeft - kRight - printWidth;
        // At width 400 with a print button of 48, Pay's room is 332 and the share (332 - 12) / 2 =
        // 160: Send stands at 12, Pay at 184, and the print button runs from 344 to 392, where the
        // right margin begins. Halving drops an odd pixel, which goes to Pay.
        if (sendShown()) {
            if (fitsSideBySide(width)) {
                const int share = (payWidth - kGap) / 2;
                if (apply)
                    m_send->setGeometry(left, (lineHeight - m_send->sizeHint().height()) / 2, share,
                                        m_send->sizeHint().height());
                left += share + kGap;
                payWidth = payWidth - share - kGap;
            } else {
                // Stacked, Send takes the whole width and Pay's line starts 8 below it; `left` and
                // `payWidth` stay as they are for a row without Send.
                if (apply)
                    m_send->setGeometry(kLeft, 0, width - kLeft - kRight, m_send->sizeHint().height());
                top = m_send->sizeHint().height() + 8;
            }
        }
        if (apply) {
            m_pay->setGeometry(left, top + (lineHeight - m_pay->sizeHint().height()) / 2, payWidth,
                               m_pay->sizeHint().height());
            m_print->setGeometry(left + payWidth, top + (lineHeight - m_print->sizeHint().height()) / 2, printWidth,
                                 m_print->sizeHint().height());
        }
        // The sum is the same with and without `apply`, so the height promised by heightForWidth()
        // is the one the children are placed for.
        return top + lineHeight;
    }

    QWidget* m_send;
    QWidget* m_pay;
    QWidget* m_print;
};

QString rowName(CartTotalRow::Kind kind)
{
    switch (kind) {
    case CartTotalRow::Kind::discount: return QStringLiteral("cart-discount");
    case CartTotalRow::Kind::code: return QStringLiteral("cart-code");
    case CartTotalRow::Kind::reward: return QStringLiteral("cart-reward");
    case CartTotalRow::Kind::adjustment: return QStringLiteral("cart-adjustment");
    case CartTotalRow::Kind::tax: return QStringLiteral("cart-tax");
    case CartTotalRow::Kind::cashout: return QStringLiteral("cart-cashout");
    case CartTotalRow::Kind::total: return QStringLiteral("cart-total");
    }
    return {};
}

}  // namespace

CartFooter::CartFooter(ProviderContainer& container, Clock& clock, CartCommands& commands, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(clock),
      m_commands(commands),
      m_consumer(container),
      m_column(new QVBoxLayout(this)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartFooter"); })
{
    setObjectName(QStringLiteral("cart-footer"));
    m_column->setContentsMargins(0, 4, 0, 8);
    m_column->setSpacing(4);
    // The order of these calls is the order of the parts from top to bottom.
    setupAddButtons();
    setupNote();
    setupTotalsAndPayments();
    setupOtherOrders();
    setupSendRow();
    // Watched last, because redraw() touches widgets from every setup above. The value passed is
    // not used: redraw() reads the provider itself, and returns early until setCart() has given a
    // cart.
    m_consumer.watch(cartFooterViewProvider, [this](const std::optional<CartFooterView>&) { redraw(); });
}

// The add buttons: a discount, a code, a cash-out and a note, spread along one row.
void CartFooter::setupAddButtons()
{
    m_adds = new QWidget;
    m_adds->setObjectName(QStringLiteral("cart-add-buttons"));
    auto* flow = new FlowLayout(4, 0, m_adds);
    flow->setContentsMargins(4, 0, 4, 0);
    flow->setSpread(true);
    m_addDiscount = cartAddButton(QStringLiteral("cart-add-discount"), QStringLiteral("+ Discount"), [this] { m_commands.addDiscount(); });
    m_addCode = cartAddButton(QStringLiteral("cart-add-code"), QStringLiteral("+ Code"), [this] { m_commands.addCode(); });
    m_addCashout = cartAddButton(QStringLiteral("cart-add-cashout"), QStringLiteral("+ Cash-out"), [this] { m_commands.addCashout(); });
    m_addNote = cartAddButton(QStringLiteral("cart-add-note"), QStringLiteral("+ Note"), [this] { m_commands.openNote(); });
    m_addNote->setToolTip(QStringLiteral("Add note"));
    m_addCode->setToolTip(QStringLiteral("A code from one of your ads, for its discount"));
    for (QPushButton* button : {m_addDiscount, m_addCode, m_addCashout, m_addNote})
        flow->addWidget(button);
    m_column->addWidget(m_adds);
}

// The cart's note, shown while it is open.
void CartFooter::setupNote()
{
    m_note = cartNoteField(std::nullopt, [this](std::optional<QString> note) { m_commands.setNote(std::move(note)); });
    m_noteBox = new QWidget;
    auto* noteRow = new QHBoxLayout(m_noteBox);
    noteRow->setContentsMargins(12, 0, 12, 4);
    noteRow->addWidget(m_note);
    m_column->addWidget(m_noteBox);
}

// The totals, the payments waiting on a terminal and the payments taken, each kept row by row.
void CartFooter::setupTotalsAndPayments()
{
    for (QWidget** box : {&m_totals, &m_pendingBox, &m_paymentsBox}) {
        *box = new QWidget;
        auto* rows = new QVBoxLayout(*box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        m_column->addWidget(*box);
    }
    m_totals->setObjectName(QStringLiteral("cart-totals"));
    m_pendingBox->setObjectName(QStringLiteral("cart-pending-payments"));
    m_paymentsBox->setObjectName(QStringLiteral("cart-payments"));
    // Both dividers carry the same name, so fillPayments() looks for each inside its own box. They
    // go in ahead of the rows and start hidden, as no payment is known yet.
    for (QWidget* box : {m_pendingBox, m_paymentsBox}) {
        QFrame* divider = footerDivider();
        divider->setObjectName(QStringLiteral("cart-payments-divider"));
        divider->hide();
        box->layout()->addWidget(divider);
    }
    // Totals are kept by their whole look and built anew when it changes; payment rows are kept by
    // id alone and updated through setPayment().
    m_totalRows = std::make_unique<KeyedLooks<QWidget, TotalLook>>(m_totals->layout());
    m_pendingRows = std::make_unique<KeyedWidgets<QWidget>>(m_pendingBox->layout());
    m_paymentRows = std::make_unique<KeyedWidgets<QWidget>>(m_paymentsBox->layout());
}

// The table's other orders and a web order's accept bar.
void CartFooter::setupOtherOrders()
{
    // The note shows and hides itself with the table's other orders; hidden, it takes no room.
    auto* otherOrders = new QVBoxLayout;
    otherOrders->setContentsMargins(12, 12, 12, 0);
    otherOrders->addWidget(new CartOtherOrdersNote(m_container));
    m_column->addLayout(otherOrders);

    m_acceptGap = new QWidget;
    m_acceptGap->setFixedHeight(12);
    m_column->addWidget(m_acceptGap);
    // The web order's bars are made once: a decision that changes the order still reports.
    m_acceptBar = new OnlineOrderAcceptBar(m_container, Cart{});
    m_acceptBar->hide();
    m_column->addLayout(inFooterMargins(m_acceptBar));
}

// Send, Pay and the printing menu, and a web order's follow-up bar below them.
void CartFooter::setupSendRow()
{
    m_send = new QPushButton(posIcon(PosIcon::send, TextTone::ink), QStringLiteral("Send"));
    m_send->setObjectName(QStringLiteral("cart-send-button"));
    m_send->setProperty("variant", "outlined");
    m_send->setFixedHeight(48);
    setTextRole(m_send, TextRole::titleLarge, TextTone::inherit);
    connect(m_send, &QPushButton::clicked, this, [this] { m_commands.send(); });
    m_pay = new PrimaryButton(
        QStringLiteral("Pay"), [this] { m_commands.pay(); }, false, nullptr, m_clock);
    m_pay->setObjectName(QStringLiteral("cart-pay-button"));
    m_print = new QToolButton;
    m_print->setObjectName(QStringLiteral("cart-print-menu"));
    m_print->setIcon(posIcon(PosIcon::print));
    m_print->setToolTip(QStringLiteral("Printing"));
    m_printMenu = new QMenu(m_print);
    m_printMenu->setProperty("rows", "touch");
    // Filled at each opening, so the entries follow the cart as it is then and redraw() can leave
    // the menu alone.
    connect(m_printMenu, &QMenu::aboutToShow, this, [this] { fillPrintMenu(); });
    // Opened by hand, so the button carries no menu arrow.
    connect(m_print, &QToolButton::clicked, this,
            [this] { m_printMenu->popup(m_print->mapToGlobal(QPoint(0, m_print->height()))); });
    m_sendRow = new SendPayRow(m_send, m_pay, m_print);
    m_sendRow->setObjectName(QStringLiteral("cart-send-row"));
    m_column->addWidget(m_sendRow);
    m_followUpBar = new OnlineOrderFollowUpBar(m_container, Cart{});
    m_column->addLayout(inFooterMargins(m_followUpBar));
}

// Defined here, where KeyedLooks and KeyedWidgets are complete types: the header only declares
// them, and a unique_ptr cannot destroy an incomplete type.
CartFooter::~CartFooter() = default;

// Stores the cart and state before watchPending(), whose news redraws from them. The closing
// redraw is needed because watchPending() returns at once when the id is unchanged, which is the
// case when only the cart's content changed.
void CartFooter::setCart(const Cart& cart, PanelState state)
{
    m_cart = cart;
    m_state = state;
    watchPending(cart.id);
    redraw();
}

// Follows one cart's waiting payments in two ways: a watch that goes on reporting, and a single
// read of the list as it stands. Each answer replaces m_pending whole. An id already followed is
// left alone, so repeated setCart() calls do not restart the watch.
void CartFooter::watchPending(const QString& cartId)
{
    if (cartId == m_pendingCartId)
        return;
    // Stored before anything can answer: both callbacks compare their own cartId with it, so a
    // late answer for the previous cart is dropped. Clearing the list keeps that cart's payments
    // from showing under the new one meanwhile.
    m_pendingCartId = cartId;
    m_pending.clear();
    m_pendingWatch.cancel();
    LocalPaymentsRepository& payments = m_container.read(localPaymentsRepositoryProvider);
    m_pendingWatch = payments.watchPayments(cartId, [this, cartId](const QList<CartPayment>& waiting) {
        if (cartId != m_pendingCartId)
            return;
        m_pending = waiting;
        redraw();
    });
    // After the wait the footer may be gone or show another cart. The token is asked first, since
    // the id test reads a member of the footer.
    m_tasks.start([this, &payments, cartId](CancellationToken alive) -> QCoro::Task<void> {
        QCoro::Task<QList<CartPayment>> reading = payments.fetchPaymentsByOrderId(cartId);
        const QList<CartPayment> waiting = co_await std::move(reading);
        if (alive.isCancelled() || cartId != m_pendingCartId)
            co_return;
        m_pending = waiting;
        redraw();
    });
}

void CartFooter::redraw()
{
    // Read first: a read can build a provider whose news redraws the footer at once, and rows
    // added after that would stand twice.
    const std::optional<CartFooterView>& shown = m_container.read(cartFooterViewProvider);
    if (!m_cart || !shown)
        return;
    // Copied, so one view holds for the whole redraw even if a call below makes the provider
    // change.
    const CartFooterView view = *shown;
    const Cart& cart = *m_cart;

    for (QPushButton* button : {m_addDiscount, m_addCode, m_addCashout, m_addNote})
        button->setEnabled(!view.locked);
    m_addDiscount->setToolTip(view.locked ? QStringLiteral("Discount not available") : QStringLiteral("Add discount"));
    m_addCashout->setToolTip(view.locked ? QStringLiteral("Cash-out not available") : QStringLiteral("Withdraw cash"));
    m_addCode->setVisible(view.offersCode);
    // A cart that has a note shows it even when the panel has not opened the field. The button
    // that adds a note is the opposite case, so it and the field never show together.
    const bool noteShown = cart.note.has_value() || m_state.noteOpen;
    m_addNote->setVisible(!noteShown);
    m_note->setNote(cart.note);
    m_noteBox->setVisible(noteShown);

    fillTotals(view);
    fillPayments(m_pendingBox, *m_pendingRows, m_pending, view.payConfig);
    fillPayments(m_paymentsBox, *m_paymentRows, cart.payments, view.payConfig);

    // Beside the payment page both rows go. A web order still to be accepted hides only the Send
    // row and shows its accept bar.
    m_adds->setVisible(!m_state.paying);
    m_sendRow->setVisible(!view.accepting && !m_state.paying);
    m_send->setVisible(view.offersSend);
    m_send->setEnabled(!m_state.sending);
    m_pay->setLabel(view.payLabel);
    // The button is disabled by having no action.
    if (view.payEnabled)
        m_pay->setOnPressed([this] { m_commands.pay(); });
    else
        m_pay->setOnPressed({});
    // One of each bar, updated in place, so a bar's own notice outlives the change it made.
    m_acceptBar->setCart(cart);
    m_acceptBar->setVisible(view.accepting);
    m_followUpBar->setCart(cart);
}

// Turns the view's totals into looks whose keys tell rows of one kind apart: two discounts are
// both named cart-discount, which alone could not serve as a key. keys[i] belongs to totals[i], so
// both loops must go through the totals in the same order.
void CartFooter::fillTotals(const CartFooterView& view)
{
    QStringList names;
    for (const CartTotalRow& total : view.totals)
        names.append(rowName(total.kind));
    const QStringList keys = distinctKeys(names);
    QList<TotalLook> looks;
    for (qsizetype i = 0; i < view.totals.size(); ++i) {
        const CartTotalRow& total = view.totals[i];
        // Only a code row can be tapped, and only while the cart is not locked. The flag is part
        // of the look, so locking the cart gives that row a new look without the tap.
        looks.append({keys[i], total, total.kind == CartTotalRow::Kind::code && !view.locked});
    }
    m_totalRows->set(looks, &TotalLook::key, [this](const TotalLook& look) { return totalRow(look); });
}

QWidget* CartFooter::totalRow(const TotalLook& look)
{
    const CartTotalRow& total = look.total;
    std::function<void()> onTap;
    if (look.tappable)
        onTap = [this] { m_commands.addCode(); };
    auto* row = new FooterRow(std::move(onTap));
    row->setObjectName(rowName(total.kind));
    const bool isTotal = total.kind == CartTotalRow::Kind::total;
    const TextRole role = isTotal ? TextRole::titleMedium : TextRole::bodyMedium;
    QLabel* label = rowText(total.label, role, TextTone::ink, QStringLiteral("label"));
    label->setWordWrap(true);
    row->row()->addWidget(label, 1);
    if (!total.value.isEmpty())
        row->row()->addWidget(rowText(total.value, role, TextTone::ink, QStringLiteral("value")));
    // Bold is put onto the font the label already has from its role, then given to label and value
    // alike.
    if (isTotal) {
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        for (QLabel* text : row->findChildren<QLabel*>())
            text->setFont(bold);
    }
    return row;
}

// Fills one of the two payment boxes. A row is kept for its payment's id but gets the payment
// again on each redraw, because its look is worked out from the clock and the pay settings too.
void CartFooter::fillPayments(QWidget* box, KeyedWidgets<QWidget>& rows, const QList<CartPayment>& payments,
                              const std::optional<PayConfig>& payConfig)
{
    const CurrencyFormatter money;
    // The divider heads the box's rows whenever there are any.
    box->findChild<QFrame*>(QStringLiteral("cart-payments-divider"))->setVisible(!payments.isEmpty());
    QStringList ids;
    for (const CartPayment& payment : payments)
        ids.append(payment.id);
    const QList<QWidget*> shown = rows.set(ids, [](const QString&) { return new PaymentRow; });
    // Without a payments page onTap stays empty, which makes the rows plain: no chevron and no
    // hand cursor.
    const PaymentRow::Actions actions{
        .onTap = m_state.opensPayments ? std::function<void()>([this] { m_commands.showPayments(); }) : nullptr,
        .onRetry = [this](const CartPayment& payment) { m_commands.retryPayment(payment); },
        .onOpenDashboard = [this](const QString& address) { m_commands.openDashboard(address); },
    };
    // A payment id named twice shows once, as the first.
    QSet<QString> done;
    // Counts rows, not payments. For the ids a, b, a `shown` holds two rows; the third payment is
    // skipped and the counter stays at 2, so no row past the end is asked for.
    int row = 0;
    for (const CartPayment& payment : payments) {
        if (done.contains(payment.id))
            continue;
        done.insert(payment.id);
        static_cast<PaymentRow*>(shown[row++])->setPayment(payment, cartPaymentRowLook(payment, m_clock, money, payConfig),
                                                           actions);
    }
}

// Rebuilds the menu for the cart as it is now. With nothing sent there is one docket entry; after
// that the choice is a copy, plus the new items if docketDelta() finds some. A cart unchanged
// since it was sent gets three entries: preview, receipt and print again.
void CartFooter::fillPrintMenu()
{
    QMenu* menu = m_printMenu;
    menu->clear();
    if (!m_cart)
        return;
    const Cart& cart = *m_cart;
    // Qt reads a single & in a menu text as the mark of a shortcut key, hence literalAmpersands().
    menu->addAction(literalAmpersands(QStringLiteral("Preview & Email")), this, [this] { m_commands.preview(); });
    menu->addAction(QStringLiteral("Receipt"), this, [this] { m_commands.printReceipt(); });
    if (cart.sent.isEmpty()) {
        menu->addAction(QStringLiteral("Docket"), this, [this] { m_commands.printDocket(); });
        return;
    }
    menu->addAction(QStringLiteral("Print docket again"), this, [this] { m_commands.printDocket(DocketPrint::copy); });
    if (!docketDelta(cart.items, cart.sent).isEmpty())
        menu->addAction(QStringLiteral("Docket for what is new"), this, [this] { m_commands.printDocket(); });
}

// Runs the same fill as opening the menu does, so the list and the menu cannot differ.
QStringList CartFooter::printMenuEntries()
{
    fillPrintMenu();
    QStringList entries;
    for (const QAction* action : m_printMenu->actions())
        entries.append(action->text());
    return entries;
}

}  // namespace brelvo
