/*
 * Checks the loyalty calculations that need no database: stamps earned by a cart, the summary of
 * each customer's cards, and the views behind the programmes page and the customer's loyalty page.
 * The inputs are built by small helpers and passed straight to static or free functions. The view
 * tests feed in AsyncValue states by hand, so loading, failure and data are each checked without a
 * provider running.
 */
#include "exceptions/app_exception.h"
#include "features/customers/services/loyalty/loyalty_adjust_view.h"
#include "features/customers/services/loyalty/loyalty_earn_calculator.h"
#include "features/customers/services/loyalty/loyalty_programs_view.h"
#include "features/customers/services/loyalty/loyalty_summaries.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;

namespace {

// The total goes into price as the amount of the whole line, whatever the quantity. Quantity
// matters to the cases that count items.
CartItem earnLine(double total, std::optional<QString> category = QStringLiteral("coffee"), double quantity = 1)
{
    return CartItem{.id = "l", .categoryId = category, .name = "x", .price = total, .quantity = quantity};
}

// For spend, per is the money one stamp costs; for item, it is the number of units. The threshold
// is the same throughout, since earning does not depend on it in these cases.
LoyaltyProgram earnProgram(LoyaltyBasis basis, double per, QStringList categories = {QStringLiteral("coffee")})
{
    return LoyaltyProgram{.id = "p", .name = "Coffee club", .basis = basis, .per = per, .categoryIds = categories, .threshold = 10};
}

struct StampCase {
    const char* name;
    LoyaltyProgram program;
    QList<CartItem> lines;
    std::optional<double> discountPercent;
    int stamps;   // 0: no result
};

class LoyaltyStamps : public testing::TestWithParam<StampCase> {};

TEST_P(LoyaltyStamps, EachProgrammeGivesWholeStampsForWhatQualifies)
{
    const StampCase& c = GetParam();
    const QList<LoyaltyEarnResult> results = LoyaltyEarnCalculator::calculate(c.lines, c.discountPercent, {c.program});
    // A programme that earns nothing is left out of the results; it does not come back with 0
    // stamps.
    if (c.stamps == 0) {
        EXPECT_TRUE(results.isEmpty());
        return;
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].stamps, c.stamps);
    EXPECT_EQ(results[0].toString(), QStringLiteral("LoyaltyEarnResult(program: Coffee club, stamps: %1)").arg(c.stamps));
}

CartItem freeLine()
{
    // The price stays at 50 on purpose: the line has to be skipped for its programme id, not
    // because it is worth nothing.
    CartItem free = earnLine(50);
    free.loyaltyProgramId = QStringLiteral("p");
    return free;
}

CartItem soldVoucherLine()
{
    // The category is still coffee, so only the product type can keep this line from earning.
    CartItem sold = earnLine(50);
    sold.productType = ProductType::giftVoucher;
    return sold;
}

LoyaltyProgram inactiveProgram()
{
    // With a 50 line this would earn 5 stamps if it were active.
    LoyaltyProgram off = earnProgram(LoyaltyBasis::spend, 10);
    off.active = false;
    return off;
}

// Stamps are rounded down after the qualifying lines are added up: 20 + 9.99 at 10 a stamp gives
// 2, and 10.1 + 19.9 must reach 3. Two coffees and one more make 3 units while the five teas are
// ignored. An empty category list means every line for spend, but no line for item. A 10% order
// discount turns 50 into 45, hence 4. A per of zero or below earns nothing, so it must be caught
// before dividing.
INSTANTIATE_TEST_SUITE_P(
    Carts, LoyaltyStamps,
    testing::Values(
        StampCase{"justShort", earnProgram(LoyaltyBasis::spend, 10), {earnLine(20), earnLine(9.99)}, std::nullopt, 2},
        StampCase{"exactMultiple", earnProgram(LoyaltyBasis::spend, 10), {earnLine(10.1), earnLine(19.9)}, std::nullopt, 3},
        StampCase{"spendWithoutCategoriesCountsAll", earnProgram(LoyaltyBasis::spend, 10, {}), {earnLine(25, "tea")}, std::nullopt, 2},
        StampCase{"units", earnProgram(LoyaltyBasis::item, 1), {earnLine(8, "coffee", 2), earnLine(4), earnLine(6, "tea", 5)}, std::nullopt, 3},
        StampCase{"unitsWithoutCategories", earnProgram(LoyaltyBasis::item, 1, {}), {earnLine(8, "coffee", 2)}, std::nullopt, 0},
        StampCase{"freebiesAndVouchersAddNothing", earnProgram(LoyaltyBasis::spend, 10), {freeLine(), soldVoucherLine(), earnLine(9)},
                  std::nullopt, 0},
        StampCase{"orderDiscount", earnProgram(LoyaltyBasis::spend, 10), {earnLine(50)}, 10.0, 4},
        StampCase{"wholeOrderFree", earnProgram(LoyaltyBasis::spend, 10), {earnLine(50)}, 100.0, 0},
        StampCase{"perZero", earnProgram(LoyaltyBasis::spend, 0), {earnLine(50)}, std::nullopt, 0},
        StampCase{"perNegative", earnProgram(LoyaltyBasis::spend, -5), {earnLine(50)}, std::nullopt, 0},
        StampCase{"inactive", inactiveProgram(), {earnLine(50)}, std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

LoyaltyProgram summaryProgram(const char* id, const char* name, int threshold, bool active = true)
{
    return LoyaltyProgram{.id = id, .name = name, .threshold = threshold, .active = active};
}

TEST(LoyaltySummaries, TheReadyOrNearestCardComesFirst)
{
    // The list is not in the expected order, so a result that merely kept the programmes' order
    // would fail.
    const QList<LoyaltyProgram> programs{summaryProgram("A", "Coffee", 10), summaryProgram("B", "bagels", 5), summaryProgram("C", "Cakes", 10),
                                         summaryProgram("D", "Donuts", 0), summaryProgram("E", "extra", 5)};
    const QList<LoyaltyEnrollment> cards{
        {.customerId = "ana", .programId = "A", .stamps = 10}, {.customerId = "ana", .programId = "B", .stamps = 3},
        {.customerId = "ana", .programId = "C", .stamps = 8},
        // Nothing to show: no stamps, not enrolled, a programme not among the active ones.
        {.customerId = "bo", .programId = "A", .stamps = 0}, {.customerId = "bo", .programId = "B", .stamps = 4, .enrolled = false},
        {.customerId = "bo", .programId = "gone", .stamps = 9},
        // Equal remaining and stamps: by name whatever the capitals; no threshold is never ready.
        {.customerId = "cy", .programId = "E", .stamps = 2}, {.customerId = "cy", .programId = "B", .stamps = 2},
        {.customerId = "cy", .programId = "D", .stamps = 7}, {.customerId = "cy", .programId = "A", .stamps = 25}};
    const QHash<QString, CustomerLoyaltySummary> summaries = buildLoyaltySummaries(programs, cards);
    // A customer with nothing to show has no entry in the hash, rather than an empty summary.
    EXPECT_FALSE(summaries.contains("bo"));

    const auto order = [](const CustomerLoyaltySummary& summary) {
        QStringList ids;
        for (const LoyaltyProgramProgress& progress : summary.progress)
            ids.append(progress.program.id);
        return ids;
    };
    const CustomerLoyaltySummary ana = summaries.value("ana");
    // A is ready. C (8 of 10) and B (3 of 5) both lack 2, so the card with more stamps goes first.
    EXPECT_EQ(order(ana), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(ana.nearest()->program.id, "A");
    // Counts the cards besides the nearest one: three in all, less A.
    EXPECT_EQ(ana.otherCount(), 2);

    const CustomerLoyaltySummary cy = summaries.value("cy");
    // A is ready with 25 of 10. D has nothing remaining, which puts it ahead of B and E, which
    // both lack 3 and hold 2 stamps; bagels then precedes extra.
    EXPECT_EQ(order(cy), (QStringList{"A", "D", "B", "E"}));
    // Remaining stops at 0 and does not go to -15.
    EXPECT_EQ(cy.progress[0].remaining(), 0);   // two rewards banked
    EXPECT_TRUE(cy.progress[0].rewardReady());
    EXPECT_EQ(cy.progress[1].remaining(), 0);
    // Nothing remaining is not the same as ready: without a threshold there is no reward to reach,
    // so callers have to ask rewardReady().
    EXPECT_FALSE(cy.progress[1].rewardReady());
}

// The programmes page for each state of its read: the active programmes first, then by name
// whatever its case, each summarised with its categories' names.
TEST(LoyaltyProgramsViews, EachReadShowsItsBodyAndTheRowsInOrder)
{
    using Body = LoyaltyProgramsView::Body;
    using Read = AsyncValue<QList<LoyaltyProgram>>;
    const LoyaltyProgram bakery{.id = "p1",
                                .name = "bakery club",
                                .basis = LoyaltyBasis::item,
                                .per = 1,
                                .categoryIds = {"bread"},
                                .threshold = 6,
                                .rewardKind = LoyaltyRewardKind::item};
    // Both copies keep bakery's rules, so the rows can be told apart only by name and active.
    // Comparing capitals strictly would put "Coffee card" before "bakery club", and "Apple club"
    // would lead if inactive programmes were not moved to the end.
    LoyaltyProgram coffee = bakery;
    coffee.id = "p2";
    coffee.name = "Coffee card";
    LoyaltyProgram retired = bakery;
    retired.id = "p3";
    retired.name = "Apple club";
    retired.active = false;
    const QList<Category> categories{{.id = "bread", .name = "Bread"}};
    // An AppException carries a sentence meant for the user and is shown as it is. The text of
    // other exceptions is replaced by a general sentence.
    const auto refused = std::make_exception_ptr(AppException("The table is down."));
    const auto broken = std::make_exception_ptr(std::runtime_error("row 3 has no name"));
    struct Case {
        const char* what;
        Read read;
        Body body;
        QString message;
        QStringList names;
    };
    // A reload shows the loading body even though earlier rows are at hand. An empty list that has
    // been read has a body of its own, distinct from loading.
    const Case cases[] = {
        {"first read", Read::loading(), Body::loading, "", {}},
        {"read again", Read::loadingAgain(Read::data({coffee}), Read::Rerun::reload), Body::loading, "", {}},
        {"refused", Read::error(refused), Body::error, "The table is down.", {}},
        {"broken", Read::error(broken), Body::error, "Couldn't load the loyalty programs.", {}},
        {"none yet", Read::data({}), Body::empty, "", {}},
        {"some", Read::data({retired, coffee, bakery}), Body::list, "", {"bakery club", "Coffee card", "Apple club"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoyaltyProgramsView view = LoyaltyProgramsView::of(c.read, categories);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.message, c.message);
        QStringList names;
        for (const LoyaltyProgramRow& row : view.rows)
            names.append(row.program.name);
        EXPECT_EQ(names, c.names);
    }
    // The summary is made of the earning rule, the category's name looked up from its id, the
    // threshold and the reward. A per of 1 is worded "per item".
    const LoyaltyProgramsView some = LoyaltyProgramsView::of(Read::data({bakery}), categories);
    ASSERT_EQ(some.rows.size(), 1);
    EXPECT_EQ(some.rows[0].summary, "1 stamp per item · in Bread · reward at 6 · free item");
}

// A customer's loyalty page for each state of its two reads: a card per programme in the
// programmes' order, the customer's own where there is one and a fresh one where not.
TEST(LoyaltyAdjustViews, EachPairOfReadsShowsItsBodyAndTheCards)
{
    using Body = LoyaltyAdjustView::Body;
    using Programs = AsyncValue<QList<LoyaltyProgram>>;
    using Cards = AsyncValue<QList<LoyaltyEnrollment>>;
    const LoyaltyProgram coffee{.id = "p1", .name = "Coffee card", .threshold = 10};
    const LoyaltyProgram bakery{.id = "p2", .name = "Bakery club", .threshold = 6};
    // Not enrolled any more, but the card still has to be shown with its 4 stamps.
    const LoyaltyEnrollment held{.customerId = "c1", .programId = "p2", .stamps = 4, .enrolled = false};
    // Handed to the view, which calls it for a programme that has no card. The view itself
    // therefore never needs to know the customer's id.
    const auto fresh = [](const QString& programId) {
        return LoyaltyEnrollment{.customerId = "c1", .programId = programId};
    };
    const auto refused = std::make_exception_ptr(AppException("The table is down."));
    const auto broken = std::make_exception_ptr(std::runtime_error("row 3 has no programme"));
    struct Case {
        const char* what;
        Programs programs;
        Cards cards;
        Body body;
        QString message;
        QList<LoyaltyAdjustCard> shown;
    };
    // Either read can hold the page back or fail it. Unlike the programmes page, the text of any
    // exception is shown, after "Error: ". Without programmes the held card is not shown. With two
    // programmes the held bakery card stays second, because the programmes set the order. A
    // refresh keeps the earlier cards on the page.
    const Case cases[] = {
        {"programmes loading", Programs::loading(), Cards::data({held}), Body::loading, "", {}},
        {"cards loading", Programs::data({coffee}), Cards::loading(), Body::loading, "", {}},
        {"programmes refused", Programs::error(refused), Cards::data({}), Body::error, "Error: The table is down.", {}},
        {"cards broken",
         Programs::data({coffee}),
         Cards::error(broken),
         Body::error,
         "Error: row 3 has no programme",
         {}},
        {"no programmes", Programs::data({}), Cards::data({held}), Body::none, "No active loyalty programs", {}},
        {"one card held",
         Programs::data({coffee, bakery}),
         Cards::data({held}),
         Body::cards,
         "",
         {{coffee, fresh("p1")}, {bakery, held}}},
        {"cards read again",
         Programs::data({bakery}),
         Cards::loadingAgain(Cards::data({held}), Cards::Rerun::refresh),
         Body::cards,
         "",
         {{bakery, held}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoyaltyAdjustView view = LoyaltyAdjustView::of(c.programs, c.cards, fresh);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(view.message, c.message);
        // Compares programme and card together, so a card paired with the wrong programme fails as
        // well.
        EXPECT_EQ(view.cards, c.shown);
    }
}

}  // namespace
