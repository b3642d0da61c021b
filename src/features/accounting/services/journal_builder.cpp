#include "features/accounting/services/journal_builder.h"

#include "features/products/model/product_type.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace brelvo {

namespace {

constexpr double kHalfCent = 0.005;

bool countable(double amount)
{
    return std::abs(amount) >= kHalfCent;
}

// Halfway values go down: the journal's own rounding, apart from the cart's "to cents".
double centRounded(double value)
{
    return roundToPrecision01(value);
}

// An order's and a cash-up's day is the wall-clock day written in its stamp, whatever offset it
// carries: a sale made at 23:30 belongs to that evening on every device.
bool onWallClockDay(const QString& stamp, const QDateTime& day)
{
    const std::optional<QDateTime> read = DateTimeTz::tryParseToSame(stamp, day.timeZone());
    return read && isSameDate(*read, day);
}

bool onLocalDay(const QString& iso, const QDateTime& day)
{
    QDateTime read = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!read.isValid())
        read = QDateTime::fromString(iso, Qt::ISODate);
    return read.isValid() && isSameDate(read.toTimeZone(day.timeZone()), day);
}

double lineSum(const Cart& cart, ProductType type, const QString& systemId)
{
    double sum = 0;
    for (const CartItem& item : cart.items)
        if (item.productType == type || item.productId == systemId)
            sum += item.price.value_or(0);
    return sum;
}

struct DayFigures {
    double grossSales = 0;   // ex GST, discounts and loyalty added back
    double gst = 0;
    double discounts = 0;
    double loyalty = 0;
    double cash = 0;
    double rounding = 0;
    double cashout = 0;
    double card = 0;
    double cardFees = 0;
    double accountCharges = 0;
    double accountTopUps = 0;
    double voucherRedemptions = 0;
    double voucherSales = 0;
    double depositsTaken = 0;     // money of orders whose sale is not booked yet
    double depositsReleased = 0;  // that money, once the sale is booked
};

bool counted(const CartPayment& payment)
{
    return payment.type && *payment.type != PaymentType::pending && *payment.type != PaymentType::unknown;
}

// The tender side of one payment.
void addTender(const CartPayment& payment, DayFigures& day)
{
    const double amount = payment.amount.value_or(0);
    switch (*payment.type) {
    case PaymentType::pending:
    case PaymentType::unknown: return;
    case PaymentType::cash:
        day.cash += amount;
        day.rounding += payment.rounding.value_or(0);
        break;
    case PaymentType::card:
    case PaymentType::online:
        day.card += payment.received.value_or(0);
        day.cardFees += payment.cardFee.value_or(0);
        break;
    case PaymentType::account: day.accountCharges += amount; break;
    case PaymentType::giftVoucher: day.voucherRedemptions += amount; break;
    case PaymentType::laybyDeposit:
    case PaymentType::laybyPayment: day.cash += amount; break;
    }
}

// An order's payments by the wall-clock day they were taken, and the day its sale is booked:
// the day of the payment that brought what was paid up to what is due. Money taken before that
// day waits as a deposit; money taken after it (a refund on a reopened order) is booked on its
// own day. A day once booked therefore keeps its figures whatever the order does later.
struct OrderDays {
    QList<std::pair<QDate, const CartPayment*>> payments;  // in time order
    std::optional<QDate> saleDay;
};

OrderDays daysOf(const Cart& cart, const QDate& orderDay, const QTimeZone& zone, bool settled)
{
    OrderDays days;
    for (const CartPayment& payment : cart.payments) {
        if (!counted(payment))
            continue;
        const std::optional<QDateTime> when = DateTimeTz::tryParseToSame(payment.timestamp, zone);
        days.payments.append({when ? when->date() : orderDay, &payment});
    }
    std::stable_sort(days.payments.begin(), days.payments.end(),
                     [](const auto& a, const auto& b) { return a.second->timestamp < b.second->timestamp; });
    if (!settled)
        return days;
    const double due = cart.totalDue();
    double paid = 0;
    for (const auto& [day, payment] : days.payments) {
        paid += payment->amount.value_or(0);
        if (paid >= due - kHalfCent) {
            days.saleDay = day;
            break;
        }
    }
    if (!days.saleDay)
        days.saleDay = days.payments.isEmpty() ? orderDay : days.payments.last().first;
    return days;
}

}  // namespace

DailySummaryJournal JournalBuilder::build(const QList<Cart>& carts, const QList<Cashup>& cashups, const QDateTime& date,
                                          const AccountMapping& mapping, const QString& siteId,
                                          const QList<WastageLog>& wastageLogs)
{
    DailySummaryJournal journal;
    journal.date = QDateTime(date.date(), QTime(0, 0), date.timeZone());
    journal.siteId = siteId;
    const QDate today = date.date();
    const QTimeZone zone = date.timeZone();
    DayFigures day;

    for (const Cart& cart : carts) {
        const std::optional<QDateTime> started = DateTimeTz::tryParseToSame(cart.timestamp, zone);
        // An order whose stamp cannot be read belongs to no day.
        if (!started)
            continue;
        const QDate orderDay = started->date();
        const bool ofToday = orderDay == today;
        if (cart.status == OrderStatus::cancelled || cart.status == OrderStatus::rejected) {
            if (ofToday)
                ++journal.excludedCancelled;
            continue;
        }
        const std::optional<CartTotals>& stored = cart.total;
        const double balance = stored ? stored->balance : toTwoDecimals(cart.totalDue() - cart.totalPaid());
        const bool settled = !countable(balance);
        const OrderDays days = daysOf(cart, orderDay, zone, settled);

        // Money taken today on an order whose sale is not booked today.
        double depositsToday = 0;
        double afterSale = 0;   // money taken after the sale's day, on every day
        double laterToday = 0;  // of that, today's
        double beforeSale = 0;  // money taken before the sale's day
        for (const auto& [taken, payment] : days.payments) {
            const double amount = payment->amount.value_or(0);
            if (days.saleDay && taken > *days.saleDay) {
                afterSale += amount;
                if (taken == today)
                    laterToday += amount;
            } else if (days.saleDay && taken < *days.saleDay) {
                beforeSale += amount;
            }
            if (taken != today)
                continue;
            addTender(*payment, day);
            if (!days.saleDay || taken < *days.saleDay)
                depositsToday += amount;
        }
        day.depositsTaken += depositsToday;
        if (!settled && ofToday)
            ++journal.excludedUnsettled;

        // The order's own rate converts every figure, not the categories' rates.
        const double factor = cart.defaultTax.value_or(15) / 100 + 1;
        if (countable(laterToday)) {
            // A refund or a payment on a reopened order: the sale moves by it on its own day.
            const double tax = centRounded(laterToday - laterToday / factor);
            day.gst += tax;
            day.grossSales += centRounded(laterToday - tax);
        }
        if (days.saleDay != today)
            continue;

        double gross = stored ? stored->sale : toTwoDecimals(cart.totalBeforeLoyaltyReward() - cart.totalLoyaltyReward());
        const double discount = stored ? stored->discount : cart.totalDiscount();
        double tax = stored ? stored->tax : toTwoDecimals(cart.totalSale() - cart.totalSale() / factor);
        // As it stood on its day: what later days changed is booked on those days.
        if (countable(afterSale)) {
            gross = centRounded(gross - afterSale);
            tax = centRounded(gross - gross / factor);
        }
        double rewards = 0;
        for (const CartLoyaltyReward& reward : cart.loyaltyRewards)
            rewards += reward.amount;

        // Account top-ups and gift vouchers sold are money held for the customer, neither income
        // nor taxed.
        const double topUps = lineSum(cart, ProductType::accountCredit, QStringLiteral("SYS#ACCOUNT_CREDIT"));
        const double vouchers = lineSum(cart, ProductType::giftVoucher, QStringLiteral("SYS#GIFT_VOUCHER"));
        if (countable(topUps) || countable(vouchers)) {
            gross = centRounded(gross - topUps - vouchers);
            tax = centRounded(gross - gross / factor);
            ++journal.carveOuts;
            day.voucherSales += vouchers;
            day.accountTopUps += topUps;
        }
        const double net = centRounded(gross - tax);
        const double discountExGst = centRounded(discount / factor);
        const double rewardsExGst = centRounded(rewards / factor);

        ++journal.settled;
        if (!stored)
            ++journal.fallbackTotals;
        day.gst += tax;
        day.loyalty += rewardsExGst;
        day.discounts += discountExGst;
        day.grossSales += net + discountExGst + rewardsExGst;
        // The order's own figure, once, however many tenders carried it.
        day.cashout += cart.cashout.value_or(0);
        day.depositsReleased += beforeSale;
    }

    double cashClearing = centRounded(day.cash + day.rounding - day.cashout);
    std::optional<double> overShort;
    double counted = 0;
    for (const Cashup& cashup : cashups) {
        if (!onWallClockDay(cashup.timestamp, date))
            continue;
        ++journal.cashups;
        counted += cashup.counts.totalCash;
    }
    if (journal.cashups > 0) {
        const double difference = centRounded(counted - cashClearing);
        cashClearing = centRounded(counted);
        if (countable(difference))
            overShort = centRounded(-difference);
    }

    QList<JournalLine>& lines = journal.lines;
    const auto add = [&lines](const QString& code, const char* name, const QString& description, double amount) {
        if (countable(amount))
            lines.append(JournalLine{code, QString::fromUtf8(name), description, amount});
    };
    add(mapping.sales, "Sales", QStringLiteral("Sales income (gross, ex GST)"), -day.grossSales);
    add(mapping.discounts, "Discounts Given", QStringLiteral("Discounts given (ex GST)"), day.discounts);
    add(mapping.loyalty, "Loyalty Rewards Redeemed", QStringLiteral("Loyalty rewards redeemed (ex GST)"), day.loyalty);
    add(mapping.gst, "GST", QStringLiteral("GST collected"), -day.gst);
    add(mapping.cashClearing, "Cash Clearing", QStringLiteral("Cash clearing"), cashClearing);
    add(mapping.cardClearing, "Card Clearing", QStringLiteral("Card clearing"), centRounded(day.card + day.cardFees));
    add(mapping.surchargeIncome, "Card Surcharge Income", QStringLiteral("Card surcharge income"), -day.cardFees);
    add(mapping.accountsClearing, "Accounts Receivable Clearing",
        QStringLiteral("Customer accounts net (charges - top-ups)"),
        centRounded(day.accountCharges - day.accountTopUps));
    add(mapping.voucherClearing, "Gift Voucher Clearing", QStringLiteral("Gift vouchers net (redemptions - sales)"),
        centRounded(day.voucherRedemptions - day.voucherSales));
    add(mapping.laybyDeposits, "Layby Deposits",
        QStringLiteral("Deposits held until the sale completes (released - taken)"),
        centRounded(day.depositsReleased - day.depositsTaken));
    add(mapping.rounding, "Rounding", QStringLiteral("Cash rounding"), centRounded(-day.rounding));
    if (overShort)
        add(mapping.cashOverShort, "Cash Over/Short", QStringLiteral("Cash over/short vs. cashup count"), *overShort);

    // Wastage at cost, one line per reason, offset out of cost of goods so it never unbalances.
    // Per reason, in the reasons' fixed order.
    std::array<double, 13> wasted{};
    for (const WastageLog& log : wastageLogs) {
        if (!onLocalDay(log.ts, date))
            continue;
        ++journal.wastageEntries;
        wasted[static_cast<std::size_t>(log.reason)] += log.totalCost;
    }
    if (journal.wastageEntries > 0) {
        double total = 0;
        for (std::size_t index = 0; index < wasted.size(); ++index) {
            const double cost = centRounded(wasted[index]);
            add(mapping.wastageExpense, "Wastage",
                QStringLiteral("Wastage - %1 (at cost)").arg(label(static_cast<MovementReason>(index))), cost);
            total += cost;
        }
        add(mapping.wastageOffset, "Wastage Offset (COGS)", QStringLiteral("Wastage reclassified out of purchases/COGS"),
            -centRounded(total));
    }
    return journal;
}

}  // namespace brelvo
