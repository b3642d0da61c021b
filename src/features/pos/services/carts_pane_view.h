#pragma once

// What the day's orders list shows for a read of the day: a spinner, the offline notice, the
// failure, the orders that pass the chosen chip or why none do, and over a list kept from before
// a strip that says why it may be old.

#include "features/pos/model/cart.h"
#include "features/pos/model/orders_filter.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace brelvo {

enum class CartsPaneShows { loading, offline, error, empty, rows };
enum class CartsPaneStrip { none, offline, stale };

struct CartsPaneView {
    CartsPaneShows shows = CartsPaneShows::loading;
    int waitingOnline = 0;           // the day's web orders still to accept, counted on their chip
    bool printingOffered = false;    // the day has orders to list on paper
    CartsPaneStrip strip = CartsPaneStrip::none;
    QString notice;                  // the failure's or the empty day's text
    std::optional<QString> count;    // an empty chip's count of the day's orders
    QList<Cart> passing;             // the rows

    QString chipText(OrdersFilter filter) const;
};

// `dayKnown`: a site and a day to read; `orders`: the day's list as last read, none before the
// first; `failure`: the last read's failure, none after a read that worked.
CartsPaneView cartsPaneViewOf(bool dayKnown, const std::optional<QList<Cart>>& orders, std::exception_ptr failure,
                              OrdersFilter filter);

}  // namespace brelvo
