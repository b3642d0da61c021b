#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_pill.h"
#include "core/app_tasks.h"
#include "core/connectivity/offline_error.h"
#include "core/connectivity/staff_sentence.h"
#include "core/deadline.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "features/settings/services/register_providers.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace brelvo {

namespace {

QString twoPlaces(qint64 cents)
{
    return QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

qint64 centsOf(double amount)
{
    return std::llround(amount * 100);
}

std::pair<StatusTone, QString> redeemStatusLook(VoucherStatus status)
{
    switch (status) {
    case VoucherStatus::active: return {StatusTone::pass, QStringLiteral("Active")};
    case VoucherStatus::partialUsed: return {StatusTone::actionRequired, QStringLiteral("Partially Used")};
    case VoucherStatus::fullyUsed: return {StatusTone::neutral, QStringLiteral("Fully Used")};
    case VoucherStatus::cancelled: return {StatusTone::fail, QStringLiteral("Cancelled")};
    case VoucherStatus::expired: return {StatusTone::neutral, QStringLiteral("Expired")};
    }
    return {StatusTone::neutral, QString()};
}

}  // namespace

std::optional<qint64> voucherAmountCents(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d*)(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()) || match.captured(1).size() > 12)
        return std::nullopt;
    const qint64 whole = match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
    const QString fraction = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return whole * 100 + fraction.toInt();
}

QString voucherNotRedeemableReason(const Voucher& voucher)
{
    const QString lead = QStringLiteral("Voucher ") + voucher.code;
    switch (voucher.status) {
    case VoucherStatus::fullyUsed: return lead + QStringLiteral(" has already been fully used");
    case VoucherStatus::cancelled: return lead + QStringLiteral(" has been voided and can no longer be used");
    case VoucherStatus::expired: return lead + QStringLiteral(" has expired");
    default: return lead + QStringLiteral(" cannot be redeemed");
    }
}

VoucherRedeemDialog::VoucherRedeemDialog(ProviderContainer& container, qint64 orderBalance, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_orderBalance(orderBalance),
      m_code(new QLineEdit),
      m_spinner(new QWidget),
      m_matchesBox(new QWidget),
      m_voucherBox(new QWidget),
      m_amount(new QLineEdit),
      m_amountHelp(customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("voucher-redeem-max"))),
      m_error(customerText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("voucher-redeem-error"))),
      m_cancel(setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("voucher-redeem-cancel"), SetupButtonLook::text)),
      m_redeem(setupDialogButton(QStringLiteral("Redeem"), QStringLiteral("voucher-redeem-redeem"), SetupButtonLook::filled)),
      m_search(setupDialogButton(QStringLiteral("Search"), QStringLiteral("voucher-redeem-search"), SetupButtonLook::filled)),
      m_tasks(logFailureTo(lcCustomers(), "VoucherRedeemDialog"))
{
    setObjectName(QStringLiteral("voucher-redeem-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Redeem Voucher"), 350);
    setupCode(frame.content);
    (new QVBoxLayout(m_spinner))->addWidget(new ProgressSpinner(28, container.read(clockProvider)), 0, Qt::AlignCenter);
    frame.content->addWidget(m_spinner);
    setupMatches(frame.content);
    setupVoucher(frame.content);

    m_error->setVisible(false);
    frame.content->addWidget(m_error);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_search);
    frame.actions->addWidget(m_redeem);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (!m_lookingUp)
            m_tasks.start(lookUp());
    });
    connect(m_redeem, &QPushButton::clicked, this, [this] {
        if (!m_redeeming)
            m_tasks.start(redeem());
    });
    refresh();
    m_code->setFocus();
}

void VoucherRedeemDialog::setupCode(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Voucher Code")));
    m_code->setObjectName(QStringLiteral("voucher-redeem-code"));
    m_code->setPlaceholderText(QStringLiteral("Enter code or scan barcode"));
    m_code->setMinimumHeight(48);
    QAction* find = addFieldButton(m_code, QLineEdit::TrailingPosition);
    find->setIcon(posIcon(PosIcon::search, TextTone::muted));
    find->setToolTip(QStringLiteral("Search"));
    find->setObjectName(QStringLiteral("voucher-redeem-find"));
    connect(find, &QAction::triggered, this, [this] {
        if (!m_lookingUp)
            m_tasks.start(lookUp());
    });
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (!m_lookingUp)
            m_tasks.start(lookUp());
    });
    content->addWidget(m_code);
}

void VoucherRedeemDialog::setupMatches(QVBoxLayout* content)
{
    auto* matchColumn = new QVBoxLayout(m_matchesBox);
    matchColumn->setContentsMargins(0, 8, 0, 0);
    matchColumn->addWidget(customerText(QStringLiteral("Multiple matches found. Select one:"), TextRole::titleMedium, TextTone::ink));
    auto* list = new QFrame;
    list->setProperty("card", true);
    list->setMaximumHeight(250);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_matchRows = std::make_unique<KeyedLooks<QPushButton, Voucher>>(rows);
    matchColumn->addWidget(list);
    content->addWidget(m_matchesBox);
}

void VoucherRedeemDialog::setupVoucher(QVBoxLayout* content)
{
    auto* voucherColumn = new QVBoxLayout(m_voucherBox);
    voucherColumn->setContentsMargins(0, 8, 0, 0);
    voucherColumn->setSpacing(8);
    voucherColumn->addLayout(setupSelected());
    voucherColumn->addWidget(setupFieldLabel(QStringLiteral("Amount to Redeem")));
    m_amount->setObjectName(QStringLiteral("voucher-redeem-amount"));
    m_amount->setMinimumHeight(48);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d{0,2}")), m_amount));
    addFieldIcon(m_amount, posIcon(PosIcon::attachMoney, TextTone::muted), QLineEdit::LeadingPosition);
    voucherColumn->addWidget(m_amount);
    voucherColumn->addWidget(m_amountHelp);
    content->addWidget(m_voucherBox);
}

VoucherRedeemDialog::~VoucherRedeemDialog() = default;

QString VoucherRedeemDialog::errorText() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

QList<QPushButton*> VoucherRedeemDialog::matchRows() const
{
    return m_matchRows->widgets();
}

void VoucherRedeemDialog::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void VoucherRedeemDialog::reject()
{
    if (m_redeeming)
        return;
    m_payment.reset();
    QDialog::reject();
}

QVBoxLayout* VoucherRedeemDialog::setupSelected()
{
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    m_selectedStatus = new StatusPill(StatusTone::neutral, {});
    m_selectedStatus->setObjectName(QStringLiteral("voucher-redeem-status"));
    lines->addWidget(m_selectedStatus, 0, Qt::AlignLeft);
    m_selectedCode = customerText({}, TextRole::headlineSmall, TextTone::ink, QStringLiteral("voucher-redeem-selected-code"),
                                  QFont::Bold);
    lines->addWidget(m_selectedCode);
    m_selectedRef = customerText({}, TextRole::bodyMedium, TextTone::muted);
    lines->addWidget(m_selectedRef);
    auto* values = new QHBoxLayout;
    auto* original = new QVBoxLayout;
    original->addWidget(customerText(QStringLiteral("Original Value"), TextRole::labelSmall, TextTone::muted));
    m_selectedOriginal = customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("voucher-redeem-original"));
    original->addWidget(m_selectedOriginal);
    auto* remaining = new QVBoxLayout;
    remaining->addWidget(customerText(QStringLiteral("Remaining"), TextRole::labelSmall, TextTone::muted));
    m_selectedRemaining = customerText({}, TextRole::titleMedium, TextTone::muted, QStringLiteral("voucher-redeem-remaining"),
                                       QFont::Bold);
    remaining->addWidget(m_selectedRemaining);
    values->addLayout(original, 1);
    values->addLayout(remaining, 1);
    lines->addLayout(values);
    m_selectedExpires = customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("voucher-redeem-expires"));
    lines->addWidget(m_selectedExpires);
    m_selectedBuyer = customerText({}, TextRole::bodySmall, TextTone::muted);
    lines->addWidget(m_selectedBuyer);
    return lines;
}

QPushButton* VoucherRedeemDialog::matchRow(const Voucher& voucher)
{
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("voucher-redeem-match"));
    row->setProperty("variant", QStringLiteral("text"));
    row->setMinimumHeight(56);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    auto* names = new QVBoxLayout;
    names->addWidget(customerText(voucher.code, TextRole::titleMedium, TextTone::ink, {}, QFont::Bold));
    if (voucher.referenceId && !voucher.referenceId->isEmpty())
        names->addWidget(customerText(QStringLiteral("Ref: ") + *voucher.referenceId, TextRole::bodySmall, TextTone::muted));
    line->addLayout(names, 1);
    line->addWidget(customerText(money.format(voucher.currentValue), TextRole::titleMedium,
                                 voucher.currentValue > 0 ? TextTone::statusPass : TextTone::muted, {}, QFont::Bold));
    line->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 20));
    row->setAccessibleName(voucher.code);
    connect(row, &QPushButton::clicked, this, [this, voucher] { selectVoucher(voucher); });
    return row;
}

void VoucherRedeemDialog::refresh()
{
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    m_code->setEnabled(!m_lookingUp && !m_redeeming);
    m_spinner->setVisible(m_lookingUp);

    m_matchesBox->setVisible(!m_matches.isEmpty());
    m_matchRows->set(m_matches, &Voucher::id, [this](const Voucher& voucher) { return matchRow(voucher); });

    const bool shown = m_selected && !m_lookingUp;
    m_voucherBox->setVisible(shown);
    if (shown) {
        const Voucher& voucher = *m_selected;
        const auto [tone, label] = redeemStatusLook(voucher.status);
        m_selectedStatus->setStatus(tone, label);
        m_selectedCode->setText(voucher.code);
        const bool referenced = voucher.referenceId && !voucher.referenceId->isEmpty();
        m_selectedRef->setText(referenced ? QStringLiteral("Ref: ") + *voucher.referenceId : QString());
        m_selectedRef->setVisible(referenced);
        m_selectedOriginal->setText(money.format(voucher.originalValue));
        m_selectedRemaining->setText(money.format(voucher.currentValue));
        setTextRole(m_selectedRemaining, TextRole::titleMedium, voucher.currentValue > 0 ? TextTone::statusPass : TextTone::muted,
                    QFont::Bold);
        if (voucher.expiresAt) {
            // The stored time is UTC: shown as the shop's day, never as the stored text.
            const QDateTime at = QDateTime::fromString(*voucher.expiresAt, Qt::ISODateWithMs);
            const QString day = at.isValid() ? formatDate(at.toTimeZone(m_container.read(clockProvider).timeZone()),
                                                          QStringLiteral("d MMM yyyy"))
                                             : *voucher.expiresAt;
            m_selectedExpires->setText(QStringLiteral("Expires: ") + day);
        }
        m_selectedExpires->setVisible(voucher.expiresAt.has_value());
        const bool named = voucher.customerName && !voucher.customerName->isEmpty();
        m_selectedBuyer->setText(named ? QStringLiteral("Purchased by: ") + *voucher.customerName : QString());
        m_selectedBuyer->setVisible(named);
        m_amountHelp->setText(QStringLiteral("Max: ") + money.format(voucher.currentValue) + QStringLiteral(" | Order remaining: ")
                              + money.format(double(m_orderBalance) / 100));
    }
    m_amount->setEnabled(!m_redeeming);
    m_cancel->setEnabled(!m_redeeming);
    m_redeem->setVisible(m_selected.has_value());
    m_redeem->setEnabled(!m_redeeming);
    m_redeem->setText(m_redeeming ? QStringLiteral("Redeeming…") : QStringLiteral("Redeem"));
    m_redeem->setIcon(m_redeeming ? QIcon() : posIcon(PosIcon::check, TextTone::onAccent));
    m_search->setVisible(!m_selected);
    m_search->setEnabled(!m_lookingUp);
}

QCoro::Task<void> VoucherRedeemDialog::lookUp()
{
    const QString text = m_code->text().trimmed();
    if (text.isEmpty())
        co_return;
    const CancellationToken alive = m_tasks.token();
    m_lookingUp = true;
    setError({});
    m_selected.reset();
    m_matches.clear();
    refresh();
    VoucherService& vouchers = m_container.read(voucherServiceProvider);
    Clock& clock = m_container.read(clockProvider);
    const std::chrono::seconds limit(kLookupSeconds);
    QString error;
    QList<Voucher> found;
    std::optional<Voucher> known;
    try {
        found = co_await withDeadline(vouchers.searchVouchersForRedemption(text), clock, limit);
        if (found.isEmpty())
            known = co_await withDeadline(vouchers.lookupVoucherByCode(text), clock, limit);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        error = isOfflineError(failure)
                    ? QStringLiteral("Can't look up vouchers while offline.")
                    : staffSentence(failure, QStringLiteral("Couldn't look up the voucher."), lcCustomers());
    }
    if (!alive)
        co_return;
    m_lookingUp = false;
    if (!error.isEmpty())
        setError(error);
    else if (found.isEmpty())
        setError(known ? voucherNotRedeemableReason(*known) : QStringLiteral("Voucher not found or not redeemable"));
    else if (found.size() == 1) {
        selectVoucher(found.first());
        co_return;
    } else
        m_matches = found;
    refresh();
}

void VoucherRedeemDialog::selectVoucher(const Voucher& voucher)
{
    m_matches.clear();
    const QDateTime expires = voucher.expiresAt ? QDateTime::fromString(*voucher.expiresAt, Qt::ISODateWithMs) : QDateTime();
    if (expires.isValid() && expires < m_container.read(clockProvider).now()) {
        m_selected.reset();
        setError(QStringLiteral("Voucher has expired"));
        refresh();
        return;
    }
    setError({});
    m_selected = voucher;
    m_amount->setText(twoPlaces(std::min(centsOf(voucher.currentValue), m_orderBalance)));
    refresh();
}

QCoro::Task<void> VoucherRedeemDialog::redeem()
{
    if (!m_selected || m_redeeming)
        co_return;
    const Voucher voucher = *m_selected;
    const qint64 cents = voucherAmountCents(m_amount->text()).value_or(0);
    const qint64 balance = centsOf(voucher.currentValue);
    if (cents <= 0) {
        setError(QStringLiteral("Please enter a valid amount"));
        co_return;
    }
    if (cents > balance) {
        setError(QStringLiteral("Amount exceeds voucher balance of $") + twoPlaces(balance));
        co_return;
    }
    if (cents > m_orderBalance) {
        setError(QStringLiteral("Amount exceeds remaining order balance of $") + twoPlaces(m_orderBalance));
        co_return;
    }
    const CancellationToken alive = m_tasks.token();
    m_redeeming = true;
    setError({});
    refresh();
    ProviderContainer& container = m_container;
    const VoucherTill till = container.read(voucherTillProvider);
    QString error;
    std::optional<CartPayment> payment;
    std::optional<Cart> cart;
    try {
        cart = co_await till.currentCart();
        if (!cart)
            throw AppException(QStringLiteral("There is no sale on this device to pay"));
        payment = co_await container.read(voucherPaymentServiceProvider)
                      .pay(voucher, cents, cart->id, container.read(currentRegisterProvider).id);
    } catch (const VoucherRedemptionException& refused) {
        error = refused.userMessage();
    } catch (const VoucherChargedException& charged) {
        error = charged.userMessage();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        error = isOfflineError(failure)
                    ? QStringLiteral("Can't take voucher payments while offline.")
                    : staffSentence(failure, QStringLiteral("Couldn't redeem the voucher."), lcCustomers());
    }
    if (payment) {
        if (std::optional<Cart> paid = co_await till.currentCart())
            co_await till.printDocketsWhenPaid(*paid);
    }
    if (!alive)
        co_return;
    m_redeeming = false;
    if (payment) {
        m_payment = payment;
        done(QDialog::Accepted);
        co_return;
    }
    setError(error);
    refresh();
}

QCoro::Task<void> VoucherRedeemDialog::finishLeftOver()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const std::optional<Cart> cart = co_await container.read(voucherTillProvider).currentCart();
    if (!cart)
        co_return;
    QList<CartPayment> finished;
    try {
        finished = co_await container.read(voucherPaymentServiceProvider).finishLeftOver(cart->id);
    } catch (...) {
        // Checked again the next time the dialog or the payment screen opens on this order.
        logFailureTo(lcCustomers(), "VoucherRedeemDialog finishLeftOver")(std::current_exception());
    }
    if (alive && !finished.isEmpty() && !m_redeeming) {
        m_payment = finished.first();
        done(QDialog::Accepted);
    }
}

QCoro::Task<std::optional<CartPayment>> showVoucherRedeemDialog(ProviderContainer& container, QWidget* context,
                                                                double orderBalance)
{
    QPointer<VoucherRedeemDialog> dialog = new VoucherRedeemDialog(container, centsOf(orderBalance), context);
    dialog->setModal(true);
    QCoro::Task<std::optional<int>> answer = awaitDialogOrItsEnd(dialog.data());
    co_await dialog->finishLeftOver();
    // Nothing: it went with its window, and nothing of it may be touched.
    if (!co_await std::move(answer) || !dialog)
        co_return std::nullopt;
    std::optional<CartPayment> payment = dialog->payment();
    dialog->deleteLater();
    if (payment)
        co_return payment;
    // Closed on a charge that did not reach the order: it goes on the order now, or back on the
    // voucher, rather than standing alone.
    const CancellationToken app = container.read(appTasksProvider).token();
    try {
        const std::optional<Cart> cart = co_await container.read(voucherTillProvider).currentCart();
        if (cart && app) {
            const QList<CartPayment> finished = co_await container.read(voucherPaymentServiceProvider).finishLeftOver(cart->id);
            if (!finished.isEmpty())
                payment = finished.first();
        }
    } catch (...) {
        if (app)
            logFailureTo(lcCustomers(), "showVoucherRedeemDialog settle")(std::current_exception());
    }
    co_return payment;
}

}  // namespace brelvo
