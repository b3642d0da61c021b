/*
 * Works out what the line drawer shows from the facts it is given and changes no state.
 * drawerBodyOf takes the first case that fits, so the order of its checks is the order of
 * precedence. It reaches the editor only for a line that drawerEditsLine allows, so a condition
 * changed in one has to change in the other. drawerFooterOf then lists the editor's rows in the
 * order they are shown.
 */
#include "features/pos/services/cart_line_drawer_view.h"

#include "core/connectivity/staff_sentence.h"
#include "utils/double_extensions.h"
#include "utils/log_categories.h"

#include <algorithm>

namespace brelvo {

namespace {

// Reads the discount without a check, so the line must have one; drawerFooterOf calls it only for
// a discount other than 0.
QString discountLabel(const CartItem& line, const CurrencyFormatter& money)
{
    if (line.discountType == DiscountType::percent)
        return QStringLiteral("Discount ") + plainDecimal(*line.discount) + QStringLiteral("% (incl)");
    return QStringLiteral("Discount (") + money.format(*line.discount) + QStringLiteral(" off) (incl)");
}

}  // namespace

bool drawerEditsLine(const DrawerFacts& facts)
{
    const std::optional<Product>* known = facts.product.latestValue();
    // A null pointer means no product value yet, an empty optional that the product is gone;
    // neither can be edited.
    return !facts.pastOrderLine && known && *known && !facts.laybyLine;
}

DrawerBody drawerBodyOf(const DrawerFacts& facts)
{
    using Kind = DrawerBody::Kind;
    // Comes first because a past order's line is shown whatever became of its product.
    if (facts.pastOrderLine)
        return {Kind::orderLine};
    const std::optional<Product>* known = facts.product.latestValue();
    // The error is looked at only when there is no value, so a product already known wins over a
    // failure.
    if (!known) {
        if (const std::exception_ptr failure = facts.product.latestError())
            return {Kind::productFailed,
                    staffSentence(failure, QStringLiteral("Couldn't load this product."), lcPos())};
        return {Kind::loading};
    }
    // Tested before layby, so a layby line whose product is gone shows the missing product.
    if (!*known)
        return {Kind::productMissing,
                QStringLiteral("Product\n\"") + facts.productId + QStringLiteral("\"\nnot found")};
    if (facts.laybyLine)
        return {Kind::layby};
    if (facts.line.latestValue())
        return {Kind::editor};
    if (facts.line.hasError())
        return {Kind::lineFailed,
                staffSentence(facts.line.error(), QStringLiteral("Couldn't open this line."), lcPos())};
    return {Kind::loading};
}

DrawerFooter drawerFooterOf(const CartItem& line, bool detailsShown, bool noteOpen, const CurrencyFormatter& money)
{
    using Row = DrawerFooterRow;
    DrawerFooter footer;
    if (detailsShown) {
        if (!line.options.isEmpty())
            footer.top.push_back({Row::Kind::part, line.name.value_or(QString()),
                                  line.basePrice ? money.format(*line.basePrice) : QString()});
        // An option without a price shows "0", whereas a missing base price above leaves its text
        // empty.
        for (const CartItemOption& option : line.options)
            footer.top.push_back({Row::Kind::option, option.name.value_or(QString()),
                                  option.price ? money.format(*option.price) : QStringLiteral("0")});
        footer.top.push_back({Row::Kind::eachPrice, QStringLiteral("Price (each) "), money.format(line.totalUnit())});
    }
    footer.top.push_back({Row::Kind::addButtons, QString(), QString(), noteOpen});

    if (line.discount && *line.discount != 0) {
        const double amount = line.discountAmount();
        // The minus is added only to an amount above 0; zero or a negative amount is shown as the
        // formatter gives it.
        footer.bottom.push_back({Row::Kind::discount, discountLabel(line, money),
                                 (amount > 0 ? QStringLiteral("-") : QString()) + money.format(amount)});
    }
    for (const auto& [name, amount] : line.adjustmentAmounts())
        footer.bottom.push_back({Row::Kind::adjustment, name, money.format(amount), amount >= 0});
    // The same test as in removePositiveAdjustments, so the removal row appears only when there is
    // something to remove. It goes by the percent, not by the amount.
    if (std::any_of(line.adjustments.begin(), line.adjustments.end(),
                    [](const CartItemAdjustment& a) { return a.percent.value_or(0) > 0; }))
        footer.bottom.push_back({Row::Kind::removeSurcharge});
    return footer;
}

}  // namespace brelvo
