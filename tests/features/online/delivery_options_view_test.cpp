/*
 * Checks how DeliveryOptionsView::of turns one read of the delivery config, plus a busy flag, into
 * what a screen shows. The first test feeds it each read state and compares the view's flags and
 * row count; the second looks at the text and position of single rows. Both build their input from
 * the two small helpers, and nothing waits, since a view is computed directly from the value
 * passed in.
 */
#include "features/online/services/delivery_options_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using Read = AsyncValue<DeliveryConfig>;

// The id doubles as the name. Leaving days out gives no weekday list at all, which is a different
// input from an empty list; both occur below.
DeliveryOptionConfig option(const char* id, double price, bool online = true, std::optional<QList<int>> days = {})
{
    return DeliveryOptionConfig{.id = id, .name = id, .price = price, .showOnline = online, .weekdays = days};
}

DeliveryConfig withOptions(QList<DeliveryOptionConfig> options)
{
    return DeliveryConfig{.options = std::move(options)};
}

TEST(DeliveryOptionsView, EachReadShowsItsStateTheWarningAndTheSharedSettings)
{
    const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("offline"));
    const DeliveryConfig flat = withOptions({option("town", 5)});
    const DeliveryConfig runs = withOptions({option("coast", 8, true, QList<int>{2, 4})});
    const DeliveryConfig counter = withOptions({option("phone", 0, false)});
    // The warning needs at least one option and none shown online, so an empty config does not
    // raise it. A read that is loading again still carries its old data, so it counts as loaded
    // and keeps its row.
    const struct {
        const char* what;
        Read read;
        bool loading;
        bool failed;
        int rows;
        bool add;
        bool warning;
        bool shared;
        bool cutoff;
    } cases[] = {
        {"nothing read yet", Read::loading(), true, false, 0, false, false, false, false},
        {"a read that failed", Read::error(offline), false, true, 0, false, false, false, false},
        {"no options", Read::data(DeliveryConfig{}), false, false, 0, true, false, false, false},
        {"a flat charge", Read::data(flat), false, false, 1, true, false, true, false},
        {"an option on days", Read::data(runs), false, false, 1, true, false, true, true},
        {"read again", Read::loadingAgain(Read::data(runs), {}), false, false, 1, true, false, true, true},
        {"counter only", Read::data(counter), false, false, 1, true, true, true, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const DeliveryOptionsView view = DeliveryOptionsView::of(item.read, false);
        EXPECT_EQ(view.loading, item.loading);
        EXPECT_EQ(view.loadFailure != nullptr, item.failed);
        EXPECT_EQ(view.rows.size(), item.rows);
        EXPECT_EQ(view.showsAdd, item.add);
        EXPECT_EQ(view.counterOnly, item.warning);
        EXPECT_EQ(view.shared.has_value(), item.shared);
        EXPECT_EQ(view.showsCutoff, item.cutoff);
    }
}

TEST(DeliveryOptionsView, ARowSaysItsPriceItsDaysAndWhetherCustomersSeeIt)
{
    // Days 4 and 2 come out as "Tue & Thu": sorted, with Monday as 1. A price of 0 reads "Free".
    // Two options are online, so the view gives no counter-only warning although the phone row is
    // marked as such.
    const DeliveryOptionsView view =
        DeliveryOptionsView::of(Read::data(withOptions({option("town", 5), option("coast", 7.5, true, QList<int>{4, 2}),
                                                        option("phone", 0, false, QList<int>{})})),
                                true);
    const struct {
        const char* id;
        QString price;
        QString subtitle;
    } rows[] = {{"town", "$5.00", ""},
                {"coast", "$7.50", "Runs Tue & Thu"},
                {"phone", "Free", "Counter only — not offered online"}};
    // An assertion, because the loop indexes the expected array by the view's row count.
    ASSERT_EQ(view.rows.size(), std::size(rows));
    for (int i = 0; i < view.rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(view.rows[i].option.id, rows[i].id);
        EXPECT_EQ(view.rows[i].index, i);
        EXPECT_EQ(view.rows[i].count, 3);
        EXPECT_TRUE(view.rows[i].busy);
        EXPECT_EQ(view.rows[i].price, rows[i].price);
        EXPECT_EQ(view.rows[i].subtitle, rows[i].subtitle);
    }
    EXPECT_FALSE(view.counterOnly);
}

}  // namespace
}  // namespace brelvo
