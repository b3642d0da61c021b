#pragma once

// Visits and orders of a period folded into numbers per calendar day and per source (a campaign
// tag, or none). The storefront writes the visits and web orders; a till sale rung up with a
// campaign code counts for its campaign once paid in full.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct OnlineOrderRecord {
    QDateTime placedAt{};
    double amount = 0;     // the amount due
    double discount = 0;
    std::optional<QString> ref{};
    bool atCounter = false;   // a sale made at the till
    bool counts = false;      // a web order not rejected or cancelled, a till sale paid in full
};

struct VisitRecord {
    QDateTime at{};
    int stage = 1;   // 1 visited, 2 added to cart, 3 opened checkout
    std::optional<QString> ref{};
};

struct DaySummary {
    QDate day{};
    int visits = 0;
    int orders = 0;   // web orders only
    double orderValue = 0;

    bool operator==(const DaySummary&) const = default;
};

struct SourceSummary {
    std::optional<QString> tag{};   // none: the "No tag" source
    int visits = 0;
    int addedToCart = 0;
    int openedCheckout = 0;
    int orders = 0;
    double orderValue = 0;
    int counterSales = 0;
    double counterValue = 0;
    double discount = 0;

    bool operator==(const SourceSummary&) const = default;
};

struct OnlineActivity {
    SourceSummary total{};
    QList<SourceSummary> sources{};   // tagged first, then by visits and orders
    QList<DaySummary> days{};         // every day of the period, newest first

    // Days are calendar days in `zone`, from the day of `from` to the day of `to`.
    static OnlineActivity summarise(const QDateTime& from, const QList<OnlineOrderRecord>& orders, const QDateTime& to,
                                    const QList<VisitRecord>& visits, const QTimeZone& zone);
};

}  // namespace brelvo
