/*
 * Runs the voucher payment dialog from one VoucherRedeemState. lookUp fills the matches or the
 * selection, selectVoucher proposes an amount, and redeem checks what was typed in whole cents
 * before handing the charge to VoucherPaymentService. These methods change the state and then ask
 * for a redraw, upon which the dialog reads a view worked out afresh from that state. The waiting
 * methods take a token and leave the controller and the screen alone once it is cancelled, so the
 * dialog has to cancel it before it goes.
 */
#pragma once

// Paying a sale with a gift voucher: finding it by what was typed, picking one of several, the
// amount checked against the voucher and the order, and the payment taken. Widget-free: the
// dialog renders `view()` and answers through `VoucherRedeemScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/offline_error.h"
#include "core/deadline.h"
#include "exceptions/app_exception.h"
#include "features/customers/model/voucher.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/services/vouchers/voucher_service.h"
#include "features/pos/model/cart_payment.h"
#include "features/settings/services/register_providers.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace brelvo {

// The amount typed, in cents: digits with at most one point and two decimals; none otherwise.
inline std::optional<qint64> voucherAmountCents(const QString& text)
{
    // Both parts are optional, so "5", "5." and ".5" match, while "-3", "1,5" and "1.234" do not.
    static const QRegularExpression shape(QStringLiteral("^(\\d*)(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    // An empty text and a lone "." match the shape without holding a digit, so they are turned
    // away here. Twelve whole digits at most keep the multiplication by 100 far inside qint64.
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty())
        || match.captured(1).size() > 12)
        return std::nullopt;
    const qint64 whole = match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
    // Padded on the right, because a single digit means tenths: "12.5" gives "50" and so 1250
    // cents, while "12.05" gives 1205.
    const QString fraction = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return whole * 100 + fraction.toInt();
}

// Why a voucher found by its code cannot be taken.
inline QString voucherNotRedeemableReason(const Voucher& voucher)
{
    const QString lead = QStringLiteral("Voucher ") + voucher.code;
    // lookUp asks for this only when the search for redeemable vouchers came back empty, so a
    // voucher whose status looks spendable can still arrive here and gets the general sentence.
    switch (voucher.status) {
    case VoucherStatus::fullyUsed: return lead + QStringLiteral(" has already been fully used");
    case VoucherStatus::cancelled: return lead + QStringLiteral(" has been voided and can no longer be used");
    case VoucherStatus::expired: return lead + QStringLiteral(" has expired");
    default: return lead + QStringLiteral(" cannot be redeemed");
    }
}

// Cents as the amount field shows them ("12.05").
inline QString voucherTwoPlaces(qint64 cents)
{
    // The remainder is padded on the left to two digits: 1205 splits into 12 and 5, which gives
    // "12.05" and not "12.5".
    return QString::number(cents / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Rounds instead of cutting off: 19.99 * 100 comes out just below 1999 in a double, and truncating
// would lose a cent.
inline qint64 voucherCentsOf(double amount)
{
    return std::llround(amount * 100);
}

// Where the dialog stands.
struct VoucherRedeemState {
    // Set once by the constructor; both the proposed amount and the check in redeem are held
    // against it.
    qint64 orderBalance = 0;  // cents the order still owes
    bool lookingUp = false;
    bool redeeming = false;
    // Filled only when a search finds more than one voucher, and emptied as soon as one is chosen.
    QList<Voucher> matches{};
    // A copy as the lookup read it. Its value limits the amount in redeem, but the voucher may
    // have been spent elsewhere since, so the charge itself can still be refused.
    std::optional<Voucher> selected{};
    QString error{};
};

// The chosen voucher as shown under the code.
struct VoucherRedeemShown {
    Voucher voucher;
    QString reference{};  // "Ref: …", empty when it has none
    QString original;
    QString remaining;
    bool remainingLeft = false;  // the remaining value is drawn as good to spend
    QString expires{};           // "Expires: 5 Dec 2029" as the shop's day, empty when it never does
    QString buyer{};             // "Purchased by: …"
    QString amountHelp;
    bool operator==(const VoucherRedeemShown&) const = default;
};

// Everything the dialog draws, derived from the state alone. The defaulted comparison lets two
// views be told apart by value.
struct VoucherRedeemView {
    bool codeEnabled = true;
    bool spinner = false;
    QList<Voucher> matches{};
    std::optional<VoucherRedeemShown> shown{};
    QString error{};
    bool amountEnabled = true;
    bool cancelEnabled = true;
    bool redeemShown = false;
    bool redeemEnabled = true;
    QString redeemLabel = QStringLiteral("Redeem");
    bool searchShown = true;
    bool searchEnabled = true;

    static VoucherRedeemView of(const VoucherRedeemState& state, const CurrencyFormatter& money, const QTimeZone& zone)
    {
        VoucherRedeemView view;
        // The code is locked during a lookup and during a payment, so the text cannot drift from
        // the voucher being worked on.
        view.codeEnabled = !state.lookingUp && !state.redeeming;
        view.spinner = state.lookingUp;
        view.matches = state.matches;
        view.error = state.error;
        if (state.selected && !state.lookingUp) {
            const Voucher& voucher = *state.selected;
            VoucherRedeemShown shown{.voucher = voucher,
                                     .original = money.format(voucher.originalValue),
                                     .remaining = money.format(voucher.currentValue),
                                     .remainingLeft = voucher.currentValue > 0,
                                     .amountHelp = QStringLiteral("Max: ") + money.format(voucher.currentValue)
                                                   + QStringLiteral(" | Order remaining: ")
                                                   + money.format(double(state.orderBalance) / 100)};
            if (voucher.referenceId && !voucher.referenceId->isEmpty())
                shown.reference = QStringLiteral("Ref: ") + *voucher.referenceId;
            // A time that cannot be parsed is shown as stored. Otherwise the zone decides the day:
            // 2029-12-04T20:00Z in a shop ten hours ahead is already 5 Dec 2029.
            if (voucher.expiresAt) {
                // The stored time is UTC: shown as the shop's day, never as the stored text.
                const QDateTime at = QDateTime::fromString(*voucher.expiresAt, Qt::ISODateWithMs);
                shown.expires = QStringLiteral("Expires: ")
                                + (at.isValid() ? formatDate(at.toTimeZone(zone), QStringLiteral("d MMM yyyy"))
                                                : *voucher.expiresAt);
            }
            if (voucher.customerName && !voucher.customerName->isEmpty())
                shown.buyer = QStringLiteral("Purchased by: ") + *voucher.customerName;
            view.shown = shown;
        }
        view.amountEnabled = !state.redeeming;
        view.cancelEnabled = !state.redeeming;
        // Follows the selection, as `searchShown` does in reverse, so the dialog offers either
        // Redeem or Search and not both.
        view.redeemShown = state.selected.has_value();
        view.redeemEnabled = !state.redeeming;
        view.redeemLabel = state.redeeming ? QStringLiteral("Redeeming…") : QStringLiteral("Redeem");
        view.searchShown = !state.selected;
        view.searchEnabled = !state.lookingUp;
        return view;
    }
    bool operator==(const VoucherRedeemView&) const = default;
};

// What the controller asks of the dialog it serves.
class VoucherRedeemScreenPort {
public:
    virtual ~VoucherRedeemScreenPort() = default;
    virtual void redraw() = 0;
    // The amount field filled for the chosen voucher.
    virtual void setAmount(const QString& text) = 0;
    // The payment is on the order: the dialog closes with it.
    virtual void paid(const CartPayment& payment) = 0;
};

// Holds references to the container and the screen, which it does not own. Its coroutines can
// still be waiting after the dialog has gone, so between a wait and the check of `alive` they work
// on locals only.
class VoucherRedeemController {
public:
    // Applies to each of the two calls in lookUp separately, so a search that finds nothing may
    // take up to twice this long.
    static constexpr int kLookupSeconds = 15;

    VoucherRedeemController(ProviderContainer& container, qint64 orderBalance, VoucherRedeemScreenPort& screen)
        : m_container(container), m_screen(screen)
    {
        m_state.orderBalance = orderBalance;
    }

    const VoucherRedeemState& state() const { return m_state; }
    VoucherRedeemView view() const
    {
        return VoucherRedeemView::of(m_state, m_container.read(currencyFormatterProvider),
                                     m_container.read(clockProvider).timeZone());
    }

    // Nothing is done while `alive` is cancelled after a wait (the dialog went).
    QCoro::Task<void> lookUp(QString typed, CancellationToken alive)
    {
        const QString text = typed.trimmed();
        // A second lookup is ignored while one runs, and an empty text leaves the present result
        // on screen.
        if (text.isEmpty() || m_state.lookingUp)
            co_return;
        m_state.lookingUp = true;
        m_state.error.clear();
        // The old choice goes before the wait, so that a voucher from the previous search cannot
        // be redeemed while the next one is being found.
        m_state.selected.reset();
        m_state.matches.clear();
        m_screen.redraw();
        // Taken into locals now, because the second call below runs after a wait, when the
        // controller may be gone.
        VoucherService& vouchers = m_container.read(voucherServiceProvider);
        Clock& clock = m_container.read(clockProvider);
        const std::chrono::seconds limit(kLookupSeconds);
        QString error;
        QList<Voucher> found;
        std::optional<Voucher> known;
        try {
            // The search returns what can be redeemed. Only when it is empty is the code looked up
            // by itself, to tell a voucher that exists but cannot be used from one that is
            // unknown.
            found = co_await withDeadline(vouchers.searchVouchersForRedemption(text), clock, limit);
            if (found.isEmpty())
                known = co_await withDeadline(vouchers.lookupVoucherByCode(text), clock, limit);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // Kept in a local until `alive` has been checked; writing it to the state here could
            // touch a controller that no longer exists.
            error = isOfflineError(failure) ? QStringLiteral("Can't look up vouchers while offline.")
                                            : failureAfterLead(QStringLiteral("Error looking up voucher: "), failure);
        }
        if (!alive)
            co_return;
        // Cleared before selectVoucher is called, as that redraws and would otherwise show the
        // spinner and hide the voucher.
        m_state.lookingUp = false;
        if (!error.isEmpty())
            m_state.error = error;
        else if (found.isEmpty())
            m_state.error =
                known ? voucherNotRedeemableReason(*known) : QStringLiteral("Voucher not found or not redeemable");
        else if (found.size() == 1) {
            // A single hit needs no picking. selectVoucher does its own redraw, hence the return.
            selectVoucher(found.first());
            co_return;
        } else
            m_state.matches = found;
        m_screen.redraw();
    }

    // Serves the single hit from lookUp and a pick from several matches, so the expiry check holds
    // for both.
    void selectVoucher(const Voucher& voucher)
    {
        m_state.matches.clear();
        const QDateTime expires =
            voucher.expiresAt ? QDateTime::fromString(*voucher.expiresAt, Qt::ISODateWithMs) : QDateTime();
        // Compares points in time, so the zone plays no part. A voucher without an expiry, or with
        // one that cannot be parsed, passes as not expired.
        if (expires.isValid() && expires < m_container.read(clockProvider).now()) {
            m_state.selected.reset();
            m_state.error = QStringLiteral("Voucher has expired");
            m_screen.redraw();
            return;
        }
        m_state.error.clear();
        m_state.selected = voucher;
        // Proposes the most that both sides allow: a voucher holding 50.00 on an order owing 32.50
        // gives min(5000, 3250), shown as "32.50".
        m_screen.setAmount(voucherTwoPlaces(std::min(voucherCentsOf(voucher.currentValue), m_state.orderBalance)));
        m_screen.redraw();
    }

    // The amount as typed, checked against the voucher and the order before anything is charged.
    QCoro::Task<void> redeem(QString amountText, CancellationToken alive)
    {
        if (!m_state.selected || m_state.redeeming)
            co_return;
        // Copied, since the payment below waits and the selection in the state could change or
        // vanish meanwhile.
        const Voucher voucher = *m_state.selected;
        // Text that is no amount becomes 0 and falls into the first refusal below.
        const qint64 cents = voucherAmountCents(amountText).value_or(0);
        const qint64 balance = voucherCentsOf(voucher.currentValue);
        // The first limit that is broken names the reason: 60.00 typed against a voucher of 50.00
        // and an order owing 40.00 reports the voucher. An amount equal to either limit is
        // accepted.
        if (const QString refused =
                cents <= 0        ? QStringLiteral("Please enter a valid amount")
                : cents > balance ? QStringLiteral("Amount exceeds voucher balance of $") + voucherTwoPlaces(balance)
                : cents > m_state.orderBalance ? QStringLiteral("Amount exceeds remaining order balance of $")
                                                     + voucherTwoPlaces(m_state.orderBalance)
                                               : QString();
            !refused.isEmpty()) {
            m_state.error = refused;
            m_screen.redraw();
            co_return;
        }
        // Set before the first wait, so a second press returns at the guard above instead of
        // starting another payment.
        m_state.redeeming = true;
        m_state.error.clear();
        m_screen.redraw();
        // The container and the till are held as locals because the steps after each wait must not
        // go through `this`.
        ProviderContainer& container = m_container;
        const VoucherTill till = container.read(voucherTillProvider);
        QString error;
        std::optional<CartPayment> payment;
        try {
            // The order is the one open at the till now; its id goes into the payment and its
            // record.
            const std::optional<Cart> cart = co_await till.currentCart();
            if (!cart)
                throw AppException(QStringLiteral("There is no sale on this device to pay"));
            // What comes back may carry another amount than `cents`, when a left-over payment of
            // this voucher was finished instead.
            payment = co_await container.read(voucherPaymentServiceProvider)
                          .pay(voucher, cents, cart->id, container.read(currentRegisterProvider).id);
        } catch (const VoucherRedemptionException& refused) {
            // Refusals and the charged-but-not-added case bring their own sentence, so they are
            // caught ahead of the general handler, which would put "Failed to redeem voucher"
            // before it.
            error = refused.userMessage();
        } catch (const VoucherChargedException& charged) {
            error = charged.userMessage();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            error = isOfflineError(failure) ? QStringLiteral("Can't take voucher payments while offline.")
                                            : failureAfterLead(QStringLiteral("Failed to redeem voucher: "), failure);
        }
        if (payment) {
            // Stands before the check of `alive`, so the dockets of a paid order are printed even
            // if the dialog was closed meanwhile. The cart is read again because the earlier copy
            // predates the payment.
            if (std::optional<Cart> paid = co_await till.currentCart())
                co_await till.printDocketsWhenPaid(*paid);
        }
        if (!alive)
            co_return;
        m_state.redeeming = false;
        if (payment) {
            // No redraw follows, as the dialog closes with the payment.
            m_screen.paid(*payment);
            co_return;
        }
        m_state.error = error;
        m_screen.redraw();
    }

    // A voucher payment a failure left on this order, finished: the dialog closes with it.
    QCoro::Task<void> finishLeftOver(CancellationToken alive)
    {
        ProviderContainer& container = m_container;
        const std::optional<Cart> cart = co_await container.read(voucherTillProvider).currentCart();
        if (!cart)
            co_return;
        QList<CartPayment> finished;
        try {
            finished = co_await container.read(voucherPaymentServiceProvider).finishLeftOver(cart->id);
        } catch (...) {
            // Checked again the next time the dialog or the payment screen opens on this order.
            logFailureTo(lcCustomers(), "VoucherRedeemController finishLeftOver")(std::current_exception());
        }
        // Silent when nothing was finished, and also while redeem is running, since that reports
        // its own result. With several finished payments only the first is passed on; the others
        // are already on the order.
        if (alive && !finished.isEmpty() && !m_state.redeeming)
            m_screen.paid(finished.first());
    }

private:
    // Neither is owned: both have to outlive the controller.
    ProviderContainer& m_container;
    VoucherRedeemScreenPort& m_screen;
    VoucherRedeemState m_state;
};

}  // namespace brelvo
