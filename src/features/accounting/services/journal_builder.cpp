#include "features/accounting/services/journal_builder.h"

#include "features/products/model/product_type.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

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
};

void addPayments(const Cart& cart, DayFigures& day)
{
    for (const CartPayment& payment : cart.payments) {
        if (!payment.type)
            continue;
        const double amount = payment.amount.value_or(0);
        switch (*payment.type) {
        case PaymentType::pending:
        case PaymentType::unknown: continue;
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
        day.cashout += payment.cashout.value_or(0);
    }
}

}  // namespace

DailySummaryJournal JournalBuilder::build(const QList<Cart>& carts, const QList<Cashup>& cashups, const QDateTime& date,
                                          const AccountMapping& mapping, const QString& siteId,
                                          const QList<WastageLog>& wastageLogs)
{
    DailySummaryJournal journal;
    journal.date = QDateTime(date.date(), QTime(0, 0), date.timeZone());
    journal.siteId = siteId;
    DayFigures day;

    for (const Cart& cart : carts) {
        if (!onWallClockDay(cart.timestamp, date))
            continue;
        if (cart.status == OrderStatus::cancelled || cart.status == OrderStatus::rejected) {
            ++journal.excludedCancelled;
            continue;
        }
        const std::optional<CartTotals>& stored = cart.total;
        const double balance = stored ? stored->balance : toTwoDecimals(cart.totalDue() - cart.totalPaid());
        if (countable(balance)) {
            ++journal.excludedUnsettled;
            continue;
        }
        // The order's own rate converts every figure, not the categories' rates.
        const double factor = cart.defaultTax.value_or(15) / 100 + 1;
        double gross = stored ? stored->sale : toTwoDecimals(cart.totalBeforeLoyaltyReward() - cart.totalLoyaltyReward());
        const double discount = stored ? stored->discount : cart.totalDiscount();
        double tax = stored ? stored->tax : toTwoDecimals(cart.totalSale() - cart.totalSale() / factor);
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
        addPayments(cart, day);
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
