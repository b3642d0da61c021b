/*
 * Takes payments for the current cart: an amount typed on a keypad, a row of tenders, and a strip
 * for splitting the bill. State comes from the container, and refresh redraws the widgets from one
 * view whenever the payment state changes. A tender runs through startTender, which lets one run
 * at a time, then through a dialog that may record a payment. Success is judged by comparing the
 * cart's number of payments before and after, and completeIfPaid then decides whether the order is
 * finished. Work that waits runs in m_tasks, whose token tells after each wait whether the screen
 * may still be touched.
 */
#include "payment_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "core/app_tasks.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/payments/services/payment_screen_controller.h"
#include "features/payments/services/payment_screen_view.h"
#include "features/payments/services/register_payment_config.h"
#include "features/payments/ui/cash_over_share_dialog.h"
#include "features/payments/ui/finalise_payment_dialog.h"
#include "features/payments/ui/paid_sale_aftercare.h"
#include "features/payments/ui/payment_navigation.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/products/model/product_type.h"
#include "features/settings/services/register_providers.h"
#include "features/tables/services/table_flow.h"
#include "utils/currency_formatter.h"
#include "utils/double_extensions.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The order is the layout: the keys fill rows of three from the top left. The same strings go to
// handleCalcButtonInput and into the buttons' object names.
const QStringList kPaymentKeys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "0", "<"};
// Every tender button is one width, so the rows More opens stand in the first row's columns.
constexpr int kTenderWidth = 140;
constexpr int kTenderGap = 12;

// The object name is built from the label given here, and tenderButton finds the button by it, so
// a new label also changes the lookup.
QPushButton* tenderButtonOf(const QString& label, int width, std::optional<PosIcon> icon = std::nullopt)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("tender-") + label);
    button->setFixedSize(width, 48);
    if (icon)
        button->setIcon(posIcon(*icon, TextTone::onAccent));
    return button;
}

// A split held for another order does not count as active: it has to match the cart given, and
// without a cart there is none.
bool splitActiveFor(const std::optional<SplitPayment>& split, const std::optional<Cart>& cart)
{
    return split && cart && split->isFor(*cart);
}

}  // namespace

// The widgets are created in the initialiser list and get their places in setupCalculator and
// setupTenders. A failure in a task started on m_tasks goes to the error logger.
PaymentScreen::PaymentScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_laybyBanner(new QLabel),
      m_title(new QLabel),
      m_amount(new QLineEdit),
      m_splitButton(new QToolButton),
      m_keypad(new QWidget),
      m_card(tenderButtonOf(QStringLiteral("Card"), kTenderWidth)),
      m_cash(tenderButtonOf(QStringLiteral("Cash"), kTenderWidth)),
      m_more(tenderButtonOf(QStringLiteral("More"), kTenderWidth)),
      m_secondRow(new QWidget),
      m_account(tenderButtonOf(QStringLiteral("Account"), kTenderWidth, PosIcon::wallet)),
      m_manual(tenderButtonOf(QStringLiteral("Manual"), kTenderWidth, PosIcon::creditCard)),
      m_voucher(tenderButtonOf(QStringLiteral("Voucher"), kTenderWidth, PosIcon::giftCard)),
      m_layby(tenderButtonOf(QStringLiteral("Lay-by"), kTenderWidth, PosIcon::basket)),
      m_keepOpen(keepOrderOpenBox(container)),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("paymentScreen"));
    auto* scroll = new QScrollArea(this);
    scroll->setProperty("clear", true);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setAlignment(Qt::AlignHCenter);
    column->addStretch();

    setupCalculator(column);
    // The amount and keypad take the free height; the tenders and the keep-open row stand at the
    // foot, so a message can lie between them and the keys without covering either.
    column->addStretch();
    column->addSpacing(32);

    setupTenders(column);
    column->addSpacing(32);
    column->addWidget(m_keepOpen, 0, Qt::AlignHCenter);

    // Card, cash, account and manual pass true, so with a negative balance they go through the
    // refund permission. Voucher passes false because voucherBtnClicked turns away a balance of
    // zero or less itself. Manual is a card payment with startWithManual set.
    connect(m_card, &QPushButton::clicked, this,
            [this] { startTender([this] { return payBtnClicked(PaymentType::card, false); }, true); });
    connect(m_cash, &QPushButton::clicked, this,
            [this] { startTender([this] { return payBtnClicked(PaymentType::cash, false); }, true); });
    connect(m_account, &QPushButton::clicked, this,
            [this] { startTender([this] { return payBtnClicked(PaymentType::account, false); }, true); });
    connect(m_manual, &QPushButton::clicked, this,
            [this] { startTender([this] { return payBtnClicked(PaymentType::card, true); }, true); });
    connect(m_voucher, &QPushButton::clicked, this, [this] { startTender([this] { return voucherBtnClicked(); }, false); });
    connect(m_layby, &QPushButton::clicked, this, [this] { m_tasks.start(onLaybyBtnClicked()); });
    connect(m_more, &QPushButton::clicked, this, [this, scroll] {
        m_showMore = !m_showMore;
        refresh();
        // Opening scrolls to the row just shown, which may lie below the visible part, and closing
        // scrolls back to the More button.
        scroll->ensureWidgetVisible(m_showMore ? m_secondRow : m_more);
    });

    // The terminal's configuration is read ahead, so a card payment need not wait for it.
    const Register till = container.read(currentRegisterProvider);
    if (till.paymentApi && !till.paymentApi->providerName().isEmpty())
        container.read(registerPaymentConfigProvider(till.id));

    // Watching starts after the setup calls, since refresh writes to widgets that buildSplitStrip
    // creates.
    watchPaymentState(m_consumer, [this] { refresh(); });
    m_tasks.start(finishVoucherPayments());
}

// The amount to pay over its keypad, with clear and split beside it.
void PaymentScreen::setupCalculator(QVBoxLayout* column)
{
    auto* calculator = new QWidget;
    // Wide enough for the keypad: three keys of 64 and two gaps of 8 make 208, which leaves 32 for
    // the layout's margins.
    calculator->setFixedWidth(240);
    auto* calc = new QVBoxLayout(calculator);
    calc->setContentsMargins(0, 0, 0, 0);
    setTextTone(m_laybyBanner, TextTone::accent);
    m_laybyBanner->setAlignment(Qt::AlignCenter);
    calc->addWidget(m_laybyBanner);
    setTextRole(m_title, TextRole::titleMedium, TextTone::muted);
    m_title->setAlignment(Qt::AlignCenter);
    calc->addWidget(m_title);
    auto* amountRow = new QHBoxLayout;
    m_amount->setReadOnly(true);
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount to pay"));
    // The page's heading: the keys type into it, yet it reads as a title, not as a field.
    m_amount->setFrame(false);
    m_amount->setProperty("underline", true);
    setTextRole(m_amount, TextRole::headlineMedium, TextTone::ink, QFont::DemiBold);
    amountRow->addWidget(m_amount, 1);
    auto* clear = new QToolButton;
    clear->setIcon(posIcon(PosIcon::clear));
    clear->setToolTip(QStringLiteral("Clear"));
    connect(clear, &QToolButton::clicked, this, &PaymentScreen::onClearBtnClicked);
    amountRow->addWidget(clear);
    m_splitButton->setIcon(posIcon(PosIcon::callSplit));
    connect(m_splitButton, &QToolButton::clicked, this, [this] { m_tasks.start(splitPayment()); });
    amountRow->addWidget(m_splitButton);
    calc->addLayout(amountRow);
    m_splitStrip = buildSplitStrip();
    calc->addWidget(m_splitStrip);
    auto* keys = new QGridLayout(m_keypad);
    keys->setSpacing(8);
    for (int i = 0; i < kPaymentKeys.size(); ++i) {
        const QString key = kPaymentKeys[i];
        auto* button = new QPushButton(key == QStringLiteral("<") ? QString() : key);
        button->setObjectName(QStringLiteral("key-") + key);
        button->setFixedSize(64, 64);
        button->setProperty("variant", "outlined");
        button->setProperty("key", true);
        if (key == QStringLiteral("<"))
            button->setIcon(posIcon(PosIcon::backspace));
        connect(button, &QPushButton::clicked, this, [this, key] { onCalcBtnClicked(key); });
        // Index 9, the "00" key, lands in row 3, column 0, with "0" and the backspace after it.
        // The backspace shows an icon and no text, but is still known by "<" in its name and its
        // handler.
        keys->addWidget(button, i / 3, i % 3);
    }
    calc->addWidget(m_keypad, 0, Qt::AlignHCenter);
    column->addWidget(calculator, 0, Qt::AlignHCenter);
}

// The tenders: card, cash and "More", which opens the second row.
void PaymentScreen::setupTenders(QVBoxLayout* column)
{
    auto* tenders = new QVBoxLayout;
    tenders->setSpacing(kTenderGap);
    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(kTenderGap);
    firstRow->addStretch();
    firstRow->addWidget(m_card);
    firstRow->addWidget(m_cash);
    m_more->setProperty("variant", "tonal");
    firstRow->addWidget(m_more);
    firstRow->addStretch();
    tenders->addLayout(firstRow);
    auto* second = new QGridLayout(m_secondRow);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(kTenderGap);
    const QList<QPushButton*> more{m_account, m_manual, m_voucher, m_layby};
    // The first three fill one row and Lay-by, at index 3, stands alone in the next, so hiding it
    // moves none of the others.
    for (int i = 0; i < more.size(); ++i)
        second->addWidget(more[i], i / 3, i % 3);
    // 3 x 140 + 2 x 12 = 444, the width of the three buttons and two gaps above, which keeps the
    // columns in line when both rows are centred.
    m_secondRow->setFixedWidth(3 * kTenderWidth + 2 * kTenderGap);
    m_secondRow->setVisible(false);
    tenders->addWidget(m_secondRow, 0, Qt::AlignHCenter);
    column->addLayout(tenders);
}

// Completes voucher payments left pending on the order, then treats them as if they had just been
// taken here. If the hook fails, the count stays 0 and nothing is completed.
QCoro::Task<void> PaymentScreen::finishVoucherPayments()
{
    const std::optional<Cart> cart = currentCartNow(m_container);
    if (!cart)
        co_return;
    // The token is taken before the first wait. Afterwards the screen may be gone, so the local
    // token is asked before a member is used.
    const CancellationToken alive = m_tasks.token();
    const CustomerHooks customers = m_container.read(customerHooksProvider);
    int finished = 0;
    try {
        finished = co_await customers.finishVoucherPayments(cart->id);
    } catch (...) {
        // Left for the next time the payment screen or the voucher dialog opens on the order.
        m_container.read(errorLoggerProvider).logError(std::current_exception());
    }
    // A payment finished here is recorded like any other.
    const std::optional<Cart> after = currentCartNow(m_container);
    // The order may have changed during the wait, so the ids must match. The earlier count is
    // worked out backwards: with 3 payments now and 1 just finished, completeIfPaid is told there
    // were 2 and sees one new payment.
    if (alive && finished > 0 && after && after->id == cart->id)
        co_await completeIfPaid(after, int(after->payments.size()) - finished);
}

QString PaymentScreen::amountText() const
{
    return m_amount->text();
}

QString PaymentScreen::titleText() const
{
    return m_title->text();
}

// Searches by the label the button was created with and gives null when there is none.
QPushButton* PaymentScreen::tenderButton(const QString& label) const
{
    return findChild<QPushButton*>(QStringLiteral("tender-") + label);
}

QPushButton* PaymentScreen::keyButton(const QString& key) const
{
    return findChild<QPushButton*>(QStringLiteral("key-") + key);
}

// Redraws the whole screen from one view. Settled ticks are cleared before the view is read, so
// the amount and the strip are worked out without them.
void PaymentScreen::refresh()
{
    // A ticked line that a payment has since settled is no longer ticked.
    if (splitTicksAPaidLine(currentCartNow(m_container), splitPaymentNow(m_container)))
        clearSplitSelection(m_container);
    const PaymentScreenView view = paymentScreenViewNow(m_container);
    // Every redraw shows the amount due again.
    m_freshEntry = true;
    m_amount->setText(view.amount);
    m_title->setText(view.title);
    m_laybyBanner->setVisible(view.layby.has_value());
    if (view.layby)
        m_laybyBanner->setText(*view.layby);
    const bool active = view.split.has_value();
    m_splitButton->setToolTip(active ? QStringLiteral("Stop splitting") : QStringLiteral("Split the bill"));
    m_splitButton->setIcon(posIcon(PosIcon::callSplit, active ? TextTone::accent : TextTone::muted));
    updateSplitStrip(view.split);
    updateTenders(view);
    // Setting the tick only mirrors the setting. Without the blocker it would emit the box's
    // signals as if the user had clicked it.
    const QSignalBlocker quiet(m_keepOpen);
    m_keepOpen->setChecked(view.keepOpen);
}

// An account payment that is not offered stays in view but disabled, while a lay-by that is not
// offered disappears. The second row's visibility follows m_showMore alone.
void PaymentScreen::updateTenders(const PaymentScreenView& view)
{
    m_more->setText(QStringLiteral("More"));
    m_more->setIcon(posIcon(m_showMore ? PosIcon::expandLess : PosIcon::expandMore, TextTone::ink));
    m_secondRow->setVisible(m_showMore);
    m_account->setEnabled(view.accountOffered);
    m_layby->setVisible(view.laybyOffered);
}

// Built once and then only updated. Under the two choices lies either the hint, for a split by
// items, or the counter, for a split by people. The buttons act on m_splitCart, which
// updateSplitStrip sets, and change nothing while it is empty.
QWidget* PaymentScreen::buildSplitStrip()
{
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QWidget;
    auto* row = new QHBoxLayout(choice);
    row->setContentsMargins(0, 0, 0, 0);
    m_splitPeople = new QPushButton(QStringLiteral("People"));
    m_splitItems = new QPushButton(QStringLiteral("Items"));
    m_splitPeople->setObjectName(QStringLiteral("split-people"));
    m_splitItems->setObjectName(QStringLiteral("split-items"));
    for (QPushButton* button : {m_splitPeople, m_splitItems}) {
        makeSegment(button);   // the chosen way filled, the other outlined
        row->addWidget(button);
    }
    // A checkable button ticks itself on a click; it shows the split, which the click changes.
    connect(m_splitPeople, &QPushButton::clicked, this, [this] {
        if (m_splitCart)
            startSplitByPeople(m_container, *m_splitCart, 2);
        updateSplitStrip(paymentScreenViewNow(m_container).split);
    });
    // splitByItems may refuse with a message and leave the split by people in place. The redraw
    // then moves the tick back to People.
    connect(m_splitItems, &QPushButton::clicked, this, [this] {
        if (m_splitCart)
            m_tasks.start(splitByItems(*m_splitCart));
        updateSplitStrip(paymentScreenViewNow(m_container).split);
    });
    column->addWidget(choice);

    m_splitHint = new QLabel(QStringLiteral("Tick the items this person is paying for"));
    m_splitHint->setWordWrap(true);
    m_splitHint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_splitHint);

    m_splitCounter = new QWidget;
    auto* line = new QHBoxLayout(m_splitCounter);
    line->setContentsMargins(0, 0, 0, 0);
    m_splitFewer = new QToolButton;
    m_splitFewer->setObjectName(QStringLiteral("split-fewer"));
    m_splitFewer->setIcon(posIcon(PosIcon::remove));
    m_splitFewer->setToolTip(QStringLiteral("One fewer"));
    // Restarts the split with one person fewer than are left now: with 3 left it asks for 2. The
    // lower limit is not checked here but kept by disabling the button when fewerOffered is false.
    connect(m_splitFewer, &QToolButton::clicked, this, [this] {
        if (m_splitCart)
            startSplitByPeople(m_container, *m_splitCart, m_splitLeft - 1);
    });
    m_splitMore = new QToolButton;
    m_splitMore->setObjectName(QStringLiteral("split-more"));
    m_splitMore->setIcon(posIcon(PosIcon::add));
    m_splitMore->setToolTip(QStringLiteral("One more"));
    connect(m_splitMore, &QToolButton::clicked, this, [this] {
        if (m_splitCart)
            startSplitByPeople(m_container, *m_splitCart, m_splitLeft + 1);
    });
    auto* middle = new QVBoxLayout;
    m_splitCount = new QLabel;
    m_splitCount->setObjectName(QStringLiteral("split-count"));
    m_splitEach = new QLabel;
    for (QLabel* label : {m_splitCount, m_splitEach}) {
        label->setAlignment(Qt::AlignCenter);
        middle->addWidget(label);
    }
    line->addWidget(m_splitFewer);
    line->addLayout(middle, 1);
    line->addWidget(m_splitMore);
    column->addWidget(m_splitCounter);
    return strip;
}

// Keeps the cart the strip's buttons will act on, taken at this redraw, and empties it when no
// split is active. Expects the widgets made by buildSplitStrip to exist.
void PaymentScreen::updateSplitStrip(const std::optional<PaymentSplitLook>& split)
{
    const bool active = split.has_value();
    m_splitCart = active ? currentCartNow(m_container) : std::nullopt;
    if (active) {
        m_splitPeople->setChecked(split->byPeople);
        m_splitItems->setChecked(!split->byPeople);
        m_splitPeople->setEnabled(split->peopleOffered);
        m_splitHint->setVisible(!split->byPeople);
        m_splitCounter->setVisible(split->byPeople);
        if (split->byPeople) {
            // Kept as a number because the fewer and more buttons count from it. The label holds
            // only ready-made text.
            m_splitLeft = split->left;
            m_splitFewer->setEnabled(split->fewerOffered);
            m_splitMore->setEnabled(split->moreOffered);
            m_splitCount->setText(split->count);
            m_splitEach->setText(split->each);
        }
    }
    // Shown last and measured again: a part hidden inside the shown strip leaves its old height.
    m_splitStrip->setVisible(active);
    m_splitStrip->updateGeometry();
}

void PaymentScreen::onCalcBtnClicked(const QString& key)
{
    // The first key after a redraw replaces the amount due instead of adding to it. With 25.00
    // shown, pressing 5 passes "0.00" and "5" to the controller, and the next key continues from
    // its result.
    const QString text = m_freshEntry ? QStringLiteral("0.00") : m_amount->text();
    m_amount->setText(PaymentScreenController::handleCalcButtonInput(text, key));
    m_freshEntry = false;
}

void PaymentScreen::onClearBtnClicked()
{
    // m_freshEntry can stay as it is, because a fresh entry starts from this same text.
    m_amount->setText(QStringLiteral("0.00"));
}

double PaymentScreen::enteredAmount() const
{
    QString text = m_amount->text();
    return text.remove(u',').toDouble();
}

// Runs one tender at a time. Further tender clicks are ignored until the running one ends, dialogs
// included. Lay-by does not pass through here, so the flag does not hold it back.
void PaymentScreen::startTender(std::function<QCoro::Task<void>()> action, bool refundGuarded)
{
    if (m_tenderBusy)
        return;
    m_tenderBusy = true;
    m_tasks.start([this, action, refundGuarded]() -> QCoro::Task<void> {
        const CancellationToken alive = m_tasks.token();
        ProviderContainer& container = m_container;
        std::exception_ptr failure;
        try {
            // The balance may have turned negative since the page opened.
            if (refundGuarded && cartBalancePaymentNow(container) < 0) {
                // With a negative balance the payment is a refund, so the action is handed to the
                // permission guard instead of being started directly. No override callback is
                // given.
                PermissionGuard& guard = container.read(permissionGuardProvider);
                const PermissionGuard::OnOverride noOverride;
                const bool ran = co_await guard.guard(Capability::refund, action, noOverride);
                Q_UNUSED(ran);
            } else {
                co_await action();
            }
        } catch (...) {
            // Held back until the busy flag is reset, then thrown again so that m_tasks logs it.
            // Without this a failed payment would leave the tenders dead for as long as the page
            // is open.
            failure = std::current_exception();
        }
        // The flag is a member, so it is written only while the screen still exists.
        if (alive)
            m_tenderBusy = false;
        if (failure)
            std::rethrow_exception(failure);
    });
}

// Runs the payment dialog and finds out from the cart whether a payment was recorded. The amount
// and the number of payments are read before the dialog opens, since both may change while it is
// up.
QCoro::Task<void> PaymentScreen::payBtnClicked(PaymentType type, bool startWithManual)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const double amount = enteredAmount();
    const std::optional<Cart> before = currentCartNow(container);
    if (before && !startWithManual)
        notifyPaymentStarted(container, before->id, amount);
    const int paymentsBefore = before ? int(before->payments.size()) : 0;
    co_await makePaymentDialog(type, amount, startWithManual);
    if (!alive)
        co_return;
    // What the keypad shows belongs to the payment just attempted, so the next key starts a new
    // amount.
    m_freshEntry = true;
    const std::optional<Cart> after = currentCartNow(container);
    co_await completeIfPaid(after, paymentsBefore);
}

// Decides what follows a payment attempt. Each recorded payment gets its follow-up work, in part
// or in full, but the order is finished only when the count has grown and the balance is exactly
// 0. Going from 1 payment to 2 with 15.00 owing records the payment and leaves an ordinary order
// on this page.
QCoro::Task<void> PaymentScreen::completeIfPaid(std::optional<Cart> cart, int paymentsBefore)
{
    const CancellationToken alive = m_tasks.token();
    if (!alive)
        co_return;
    ProviderContainer& container = m_container;
    // Read before any wait, so one answer holds for the lock, the new cart and the return to the
    // till.
    const bool keepOpen = keepOrderOpenNow(container);
    const int paymentsNow = cart ? int(cart->payments.size()) : 0;
    if (paymentsNow > paymentsBefore && !m_depositAdvice.isEmpty()) {
        SnackBar::withdrawOn(this, m_depositAdvice);  // the deposit is taken
        m_depositAdvice.clear();
    }
    if (cart && paymentsNow > paymentsBefore)
        afterPaymentRecorded(container, *cart);
    if (cartBalanceNow(container) == 0 && paymentsNow > paymentsBefore) {
        if (!keepOpen)
            setCartScreenLocked(container, true);
        if (cart && cart->laybyId) {
            // A layby shows its summary first, and releaseLaybyCart then starts the new cart and
            // closes the page, so the steps below must not run as well.
            co_await releaseLaybyCart(*cart, !keepOpen);
            co_return;
        }
        if (!keepOpen)
            co_await startNewCart(container);
        // A kept order is still the current cart, so no finished sale is passed on. Otherwise the
        // paid cart goes along, as the current one has already been replaced.
        if (alive)
            backToTill(keepOpen ? std::nullopt : cart);
        co_return;
    }
    // A layby with money owing is also released after its summary. It makes way for a new cart
    // whatever the keep-open setting says.
    if (cart && cart->laybyId && cart->totalBalance() > 0)
        co_await releaseLaybyCart(*cart, true);
}

// Redeems against the cart's whole balance, not the share of an active split. The dialog gives no
// payment when none was made, and then nothing is printed or completed.
QCoro::Task<void> PaymentScreen::voucherBtnClicked()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const double balance = cartBalanceNow(container);
    if (balance <= 0) {
        const QString title = QStringLiteral("No balance due");
        const QString text = QStringLiteral("There is no remaining balance to pay with voucher.");
        co_await showAlertDialogOrItsEnd(this, title, text);
        co_return;
    }
    const std::optional<Cart> before = currentCartNow(container);
    const int paymentsBefore = before ? int(before->payments.size()) : 0;
    const CustomerHooks customers = container.read(customerHooksProvider);
    const std::optional<CartPayment> payment = co_await customers.showVoucherRedeemDialog(this, balance);
    if (!payment || !alive)
        co_return;
    // The receipt is started before completeIfPaid, because it prints the current cart and
    // completeIfPaid may put a new one in its place.
    if (whenPaidPrintsNow(container).receipt) {
        const LaybyForReceipt layby = co_await fetchLaybyIfNeeded(container);
        if (!alive)
            co_return;
        startReceiptPrintWhenPaid(container, {}, layby);
    }
    m_freshEntry = true;
    const std::optional<Cart> after = currentCartNow(container);
    co_await completeIfPaid(after, paymentsBefore);
}

// Turns the cart into a layby through the customer dialog and stays on this page, so that a
// deposit can be taken with the ordinary tenders. No payment is made here.
QCoro::Task<void> PaymentScreen::onLaybyBtnClicked()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<Cart> cart = currentCartNow(container);
    if (!cart || cart->items.isEmpty()) {
        const QString title = QStringLiteral("Empty Cart");
        const QString text = QStringLiteral("Add items to the cart before creating a layby.");
        co_await showAlertDialogOrItsEnd(this, title, text);
        co_return;
    }
    const CustomerHooks customers = container.read(customerHooksProvider);
    const std::optional<Layby> layby = co_await customers.showLaybyCreateDialog(this, *cart);
    if (!layby || !alive)
        co_return;
    m_freshEntry = true;
    // The text is kept in a member because it identifies the message: completeIfPaid withdraws the
    // message by this text once a payment is recorded.
    m_depositAdvice = QStringLiteral("Layby created for ") + layby->customerName
                      + QStringLiteral(". Take deposit payment now, or dismiss to pay later.");
    SnackBar::showOn(this, m_depositAdvice, SnackBar::Tone::success)
        ->withAction(QStringLiteral("DISMISS"), this,
                     [this] { m_container.read(paymentNavigationProvider).closePaymentPage(this); })
        ->lastFor(std::chrono::seconds(5));
}

// Works out what the amount is measured against, refuses small card differences, and opens the
// finalising dialog. It reports no result: payBtnClicked compares the cart's payments instead.
// Returning early therefore means that no payment was recorded.
QCoro::Task<void> PaymentScreen::makePaymentDialog(PaymentType type, double amount, bool startWithManual)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<SplitPayment> split = splitPaymentNow(container);
    std::optional<Cart> cart = currentCartNow(container);
    const double dueNow = cartBalancePaymentNow(container);
    const double balance = cartBalanceNow(container);
    const bool byPeople = splitActiveFor(split, cart) && split->people.has_value();
    std::optional<CashOverShare> over;
    // Cash above one person's share can mean change or a larger payment towards the bill, so the
    // cashier is asked. Closing that question gives no answer and ends the attempt.
    if (byPeople && type == PaymentType::cash && PaymentScreenController::cashOverShareIsUnclear(amount, balance, dueNow)) {
        over = co_await showCashOverShareDialog(this, container.read(currencyFormatterProvider), amount, balance, dueNow);
        if (!over || !alive)
            co_return;
    }
    // In a split by people, tenders other than cash are measured against the whole bill. With
    // 90.00 on the bill and 30.00 due now, a card payment of 40.00 is set against 90.00. Cash of
    // 40.00 is set against 30.00, unless the cashier chose to put it on the bill.
    const bool wholeBalance = byPeople && (type != PaymentType::cash || over == CashOverShare::onTheBill);
    const double due = wholeBalance ? balance : dueNow;
    if (type == PaymentType::card) {
        // A card cannot settle a difference of under ten cents. With 20.00 due, 20.05 and 19.95
        // are refused, while 20.00 and 20.10 go on. Rounding comes first so that a floating-point
        // remainder is not taken for a difference.
        const double difference = roundToPrecision01(amount - due);
        if (difference != 0 && difference > -0.10 && difference < 0.10) {
            if (!alive)
                throw AppException(QStringLiteral("Invalid ui state"));
            const QString title = QStringLiteral("Cannot give ") + plainDecimal(difference) + QStringLiteral(" change");
            const QString text = QStringLiteral("Difference between amount entered and amount due is not valid.");
            co_await showAlertDialogOrItsEnd(this, title, text);
            co_return;
        }
    }
    {
        std::optional<Cart> loaded = co_await currentCartLoaded(container);
        // From here the loaded cart supplies the cash-out and the split's total, while due and
        // balance keep the values read before the wait.
        cart = std::move(loaded);
    }
    const Register till = container.read(currentRegisterProvider);
    const PaymentInfo info =
        PaymentInfo::fromPos(type, amount, due, till.cardFee.value_or(0), cart ? cart->cashout : std::nullopt, balance,
                             cart ? cart->cashoutHanded() : 0, container.read(clockProvider));
    // Stays empty without a split, so the request then names no paid items.
    std::optional<QStringList> paidItemIds;
    if (split && cart)
        paidItemIds = PaymentScreenController::splitPaidItemIds(split->items, info.payment.amount, split->totalFor(*cart));
    // The drawer is needed for cash taken and for cash handed out, so a card payment with a
    // cash-out opens it too. It runs in the app's tasks and captures only the container, so it
    // neither delays the payment nor depends on this screen. A drawer that fails to open does not
    // stop the payment.
    if (type == PaymentType::cash || info.payment.cashout.value_or(0) > 0) {
        container.read(appTasksProvider).start([&container]() -> QCoro::Task<void> {
            try {
                CartPrinterService& printer = container.read(cartPrinterServiceProvider);
                co_await printer.openCashDrawer();
            } catch (...) {
            }
        });
    }
    // The dialog needs this screen as its parent. The exception passes up through startTender to
    // the error logger.
    if (!alive)
        throw AppException(QStringLiteral("Context not mounted after async call"));
    const FinaliseRequest request{.info = info, .tender = type, .paidItemIds = paidItemIds, .startWithManual = startWithManual};
    const std::optional<CartPayment> recorded = co_await finalisePaymentDialog(container, this, request);
    Q_UNUSED(recorded);
}

// Shows the layby summary, starts a new cart if asked, and closes the page, in that order. The
// cart is taken by value because the current one may change while the summary is open. If the
// screen goes away meanwhile, the remaining steps are skipped.
QCoro::Task<void> PaymentScreen::releaseLaybyCart(Cart cart, bool newCart)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const CustomerHooks customers = container.read(customerHooksProvider);
    co_await customers.showLaybyPaymentSummaryDialog(this, cart);
    if (!alive)
        co_return;
    if (newCart)
        co_await startNewCart(container);
    if (alive)
        container.read(paymentNavigationProvider).closePaymentPage(this);
}

// Closes the page first, so that what follows a finished sale happens back at the till. Without a
// cart it only closes.
void PaymentScreen::backToTill(std::optional<Cart> cart)
{
    m_container.read(paymentNavigationProvider).closePaymentPage(this);
    if (cart)
        afterSaleFinished(m_container, *cart, true);
}

// Gives the first reason that forbids a split by items, or nothing when one is allowed. A
// percentage discount passes, and so does a fixed one of zero.
std::optional<QString> PaymentScreen::itemSplitBlocker(const Cart& cart)
{
    if (cart.discount.value_or(0) > 0 && cart.discountType == DiscountType::amount)
        return QStringLiteral("A $ discount on the whole order cannot be split across items. Remove it, or use a % discount instead.");
    if (!cart.loyaltyRewards.isEmpty())
        return QStringLiteral("An order with a loyalty reward applied cannot be split across items.");
    // Counts lines, not quantities: a single line of three coffees still counts as one item.
    if (cart.items.size() == 1)
        return QStringLiteral("There is only one item in the cart.");
    return std::nullopt;
}

// Works as a switch: an active split is dropped, otherwise one is started. An order with a balance
// owing starts as two people, unless it is already a split payment and nothing blocks items. The
// rest goes to splitByItems, which may still refuse.
QCoro::Task<void> PaymentScreen::splitPayment()
{
    ProviderContainer& container = m_container;
    const std::optional<Cart> cart = currentCartNow(container);
    if (!cart)
        co_return;
    if (splitActiveFor(splitPaymentNow(container), cart)) {
        dropSplit(container);
        co_return;
    }
    if ((!cart->isSplitPayment() || itemSplitBlocker(*cart)) && cart->totalBalance() > 0) {
        startSplitByPeople(container, *cart, 2);
        co_return;
    }
    co_await splitByItems(*cart);
}

// Takes its own copy of the cart, since the strip passes in m_splitCart, which a redraw can
// replace while the message is open. Only the cart's id is needed to start the split.
QCoro::Task<void> PaymentScreen::splitByItems(Cart cart)
{
    if (const std::optional<QString> reason = itemSplitBlocker(cart)) {
        const QString title = QStringLiteral("Cannot split by item");
        co_await showAlertDialogOrItsEnd(this, title, *reason);
        co_return;
    }
    startSplitByItems(m_container, cart.id);
}

}  // namespace brelvo
