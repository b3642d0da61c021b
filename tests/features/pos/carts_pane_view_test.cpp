/*
 * Checks what the orders pane shows for a day, given whether the day is known, the orders held,
 * the read's failure and the chosen filter. Both tests pass these four to cartsPaneViewOf and
 * compare fields of the view it returns. The first keeps the filter at open and varies the outcome
 * of the read; the second keeps the read successful and varies the filter.
 */
#include "features/pos/services/carts_pane_view.h"
#include "utils/http_client.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;

namespace {

// The cart has no payment, so its one line's price is what is still owing: 0 makes a settled
// order, 12 an open one.
Cart order(const QString& id, double owing, std::optional<OrderSource> source = std::nullopt,
           std::optional<OrderStatus> status = std::nullopt)
{
    Cart cart;
    cart.id = id;
    cart.items = {CartItem{.id = id + QStringLiteral("-1"), .name = QStringLiteral("Pie"), .price = owing}};
    cart.source = source;
    cart.status = status;
    return cart;
}

TEST(CartsPaneView, TheDaysReadShowsAsTheSpinnerANoticeTheRowsOrWhyThereAreNone)
{
    // The exception's type picks the state: a timeout reads as offline, the other as an error
    // whose notice does not repeat the exception's text.
    const std::exception_ptr offline = std::make_exception_ptr(TimeoutException("TimeoutException: no answer"));
    const std::exception_ptr refused = std::make_exception_ptr(std::runtime_error("The orders table refused the read"));
    const Cart owing = order("a", 12);
    const Cart settled = order("b", 0);
    const Cart waiting = order("c", 8, OrderSource::online, OrderStatus::submitted);
    struct Case {
        const char* name;
        bool dayKnown;
        std::optional<QList<Cart>> orders;
        std::exception_ptr failure;
        CartsPaneShows shows;
        CartsPaneStrip strip;
        QString notice;
        std::optional<QString> count;
        qsizetype rows;
    };
    // Held orders win over a failure, which then moves to the strip: offline for the timeout,
    // stale for the refusal. An absent list means nothing was read, an empty one a day without
    // orders. The count appears when there are orders but none passes, so two settled orders give
    // no rows and "2 orders on this day".
    const Case cases[] = {
        {"no site yet", false, std::nullopt, nullptr, CartsPaneShows::loading, CartsPaneStrip::none, "", std::nullopt, 0},
        {"reading", true, std::nullopt, nullptr, CartsPaneShows::loading, CartsPaneStrip::none, "", std::nullopt, 0},
        {"offline, nothing kept", true, std::nullopt, offline, CartsPaneShows::offline, CartsPaneStrip::none, "", std::nullopt, 0},
        {"refused", true, std::nullopt, refused, CartsPaneShows::error, CartsPaneStrip::none, "Couldn't load the orders.", std::nullopt, 0},
        {"a quiet day", true, QList<Cart>{}, nullptr, CartsPaneShows::empty, CartsPaneStrip::none, "No orders on this day", std::nullopt, 0},
        {"all settled", true, QList<Cart>{settled}, nullptr, CartsPaneShows::empty, CartsPaneStrip::none, "Everything on this day is settled", "1 order on this day", 0},
        {"two open", true, QList<Cart>{owing, settled, waiting}, nullptr, CartsPaneShows::rows, CartsPaneStrip::none, "", std::nullopt, 2},
        {"kept over an outage", true, QList<Cart>{owing}, offline, CartsPaneShows::rows, CartsPaneStrip::offline, "", std::nullopt, 1},
        {"kept over a refusal", true, QList<Cart>{settled, settled}, refused, CartsPaneShows::empty, CartsPaneStrip::stale, "Everything on this day is settled", "2 orders on this day", 0},
    };
    for (const Case& c : cases) {
        const CartsPaneView view = cartsPaneViewOf(c.dayKnown, c.orders, c.failure, OrdersFilter::open);
        EXPECT_EQ(view.shows, c.shows) << c.name;
        EXPECT_EQ(view.strip, c.strip) << c.name;
        EXPECT_EQ(view.notice, c.notice) << c.name;
        EXPECT_EQ(view.count, c.count) << c.name;
        EXPECT_EQ(view.passing.size(), c.rows) << c.name;
        // Printing follows the orders held, not the rows passing, so a fully settled day still
        // offers it.
        EXPECT_EQ(view.printingOffered, c.orders && !c.orders->isEmpty()) << c.name;
    }
}

TEST(CartsPaneView, EachChipSaysWhyItIsEmptyAndTheNewOnlineChipCountsTheWaiting)
{
    const QList<Cart> day = {order("a", 0), order("c", 8, OrderSource::online, OrderStatus::submitted),
                             order("d", 8, OrderSource::online, OrderStatus::submitted)};
    const CartsPaneView waiting = cartsPaneViewOf(true, day, nullptr, OrdersFilter::newOnline);
    EXPECT_EQ(waiting.passing.size(), 2);
    EXPECT_EQ(waiting.chipText(OrdersFilter::newOnline), "New online (2)");
    // Orders c and d are open as well, yet this chip carries no number.
    EXPECT_EQ(waiting.chipText(OrdersFilter::open), "Open");

    struct Case {
        OrdersFilter filter;
        QString notice;
    };
    const Case cases[] = {
        {OrdersFilter::toFulfil, "Nothing left to hand over"},
        {OrdersFilter::rejected, "No rejected orders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cartsPaneViewOf(true, day, nullptr, c.filter).notice, c.notice) << c.notice.toStdString();
    EXPECT_EQ(cartsPaneViewOf(true, QList<Cart>{order("a", 0)}, nullptr, OrdersFilter::newOnline).notice,
              "No online orders waiting");
    // At zero the chip drops the brackets instead of showing "(0)".
    EXPECT_EQ(cartsPaneViewOf(true, QList<Cart>{order("a", 0)}, nullptr, OrdersFilter::newOnline).chipText(OrdersFilter::newOnline),
              "New online");
}

}  // namespace
