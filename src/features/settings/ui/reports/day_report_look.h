#pragma once

// The day report's figures, worked out from the rows of one fetch: what every section of the
// page shows, as plain values, so the rules are tested and measured without a widget.

#include "core/theme/pos_tokens.h"
#include "features/inventory/model/wastage_log.h"
#include "features/settings/model/category.h"
#include "features/settings/services/day_reports_controller.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

// One hour of the hourly charts, in the order its hour first occurs among the orders.
struct DayReportHour {
    int hour = 0;
    double revenue = 0;      // sum of the orders' "total" "sale"
    int orders = 0;
    double itemsValue = 0;   // sum of the lines' "price"
    double itemsQuantity = 0;   // whole-item quantities
    double average() const { return orders ? revenue / orders : 0; }
};

// One entry of a ranking (items, categories, wastage), highest value first.
struct DayReportRank {
    QString name;
    double value = 0;
    double quantity = 0;       // chart quantity
    double summaryQuantity = 0;   // categories: whole items cut toward zero; wastage: as wasted
    QString category;          // items: the category of the entry's last line, "Unknown" without
    int share = 0;             // whole percent of the ranking's total value, cut
};

// The hours a chart's axis runs over, each end included.
struct DayReportAxis {
    int first = 9;
    int last = 18;
    bool operator==(const DayReportAxis&) const = default;
};

struct DayReport {
    int orderCount = 0;            // n
    double ordersValue = 0;        // S
    double itemsSold = 0;          // Q, counted quantities
    double cash = 0;               // C
    double card = 0;               // K, fees included
    double itemsValue = 0;         // sum of every line's "price"
    QList<DayReportHour> hours;
    QList<QPair<int, double>> orderSeries;   // DayReportsController::orderChartSeries
    QList<DayReportRank> topItems;
    QList<DayReportRank> categories;
    double categoriesTotal = 0;

    double totalRevenue() const { return cash + card; }
    double averageOrder() const { return orderCount ? ordersValue / orderCount : 0; }
    double itemsPerOrder() const { return orderCount ? itemsSold / orderCount : 0; }
    double averageItem() const { return itemsSold != 0 ? itemsValue / itemsSold : 0; }
    // Shares of cash and card in percent, 0 for both when nothing was taken.
    double cashShare() const;
    double cardShare() const;
    // Highest revenue, highest count: between equals the later hour of the grouping.
    std::optional<DayReportHour> peakHour() const;
    std::optional<DayReportHour> busiestHour() const;
    DayReportAxis axis() const;
    // Of its slot: 0.7, and a narrow column when fewer than two hours have data.
    double columnWidth() const;
};

struct WastageReport {
    double totalCost = 0;
    QList<DayReportRank> entries;
};

DayReport dayReportOf(const DayReportData& data, const QTimeZone& zone);
WastageReport wastageReportOf(const QList<WastageLog>& logs, const QList<Category>& categories);

// From 09:00 to 18:00 at least; one hour beyond the lowest and the highest hour with data.
DayReportAxis dayReportAxisOf(const QList<int>& hours);

// The day's wastage window: local 00:00 to one second before the next local 00:00, both found
// by the calendar, so a day of 23 or 25 hours has its own length and no log counts on two days.
QPair<QDateTime, QDateTime> dayReportWastageWindow(QDate day, const QTimeZone& zone);

// A line's quantity as "Items Sold" counts it: absent 1, fractions as they are.
double dayReportCountedQuantity(const QJsonObject& line);
// As the charts count it: absent 1, a fraction 1 item, unreadable 0.
double dayReportWholeQuantity(const QJsonObject& line);
// Three decimals, trailing zeros (and a bare point) dropped: 12, 2.5, 0.125.
QString dayReportItemsLabel(double quantity);
// The chart colour of a category for the theme: its swatch's strong colour (stone without one);
// for wastage a shade darker, 0.15 less lightness.
QColor chartColorFor(const PosTokens& tokens, const Category* category, bool wastage = false);
// A chart's axis label: past 15 characters, the first 12 and "...".
QString dayReportAxisLabel(const QString& name);

}  // namespace brelvo
