#pragma once

// The day report's charts, described as plain values. Only day_report_charts.cpp sees Qt
// Charts, so no other source pays for its headers.

#include "common_widgets/chart_zoom.h"
#include "core/theme/pos_tokens.h"

#include <QColor>
#include <QPointF>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

struct DayChartSeries {
    enum class Kind { columns, line, dashedLine };
    Kind kind = Kind::columns;
    QString name;
    QList<std::optional<double>> values;   // one per category; none: no point there
    QColor colour;
    QList<QColor> columnColours;           // columns: one per category, else `colour` for all
    bool onCountAxis = false;              // the secondary axis, counts with no decimals
    bool diamonds = false;                 // line markers: diamonds, else circles
};

// What one chart draws: its categories, its series, how money reads and its size.
struct DayChartPlan {
    QString objectName;
    QStringList categories;   // the horizontal axis, in order
    QList<DayChartSeries> series;
    double columnWidth = 0.7;   // of a category's slot
    int height = 240;
    std::function<QString(double)> money;   // a point's tooltip on the money axis
};

struct DayDoughnutSlice {
    QString label;
    double amount = 0;
    QColor colour;
    QString text;   // the slice's label: its amount as money
};

// The chart as a widget, in the theme's colours, legend on top, a tapped point's value as a
// tooltip. Its "seriesNames" property lists the series' names, for what a test checks.
QWidget* makeDayReportChart(const DayChartPlan& plan, const PosTokens& tokens);
// A doughnut with its legend below.
QWidget* makeDayReportDoughnut(const QString& objectName, const QList<DayDoughnutSlice>& slices,
                               const PosTokens& tokens, int height);

// The revenue report's chart: a day's total as a smooth line over dates, the year-earlier total
// as a dashed ghost, and cash and card stacked beneath.
struct RevenueChartPoint {
    QDate day;
    double cash = 0;
    double card = 0;
};

struct RevenueChartPlan {
    QDate from;
    QDate to;
    QList<RevenueChartPoint> current;
    QList<RevenueChartPoint> prior;   // already moved onto this year's dates
    std::optional<double> top;        // none leaves the value axis to the chart
    std::function<QString(double)> money;   // a tapped point's value
};

// Ctrl + wheel or a pinch zooms the date axis about the pointer, between 2 % and all of the span.
using RevenueChartZoom = ChartZoom;

// The chart as a widget; its "seriesNames" property lists the series drawn. Ctrl + wheel, a
// pinch and a drag zoom and move its date axis; a tapped point shows its date and value as a
// tooltip, which the widget's "tip" property also holds.
QWidget* makeRevenueChart(const RevenueChartPlan& plan, const PosTokens& tokens);
void resetRevenueChartZoom(QWidget* chart);
RevenueChartZoom revenueChartZoomOf(QWidget* chart);
// Where a day and value fall in the chart's viewport, and how wide its plot is.
QPointF revenueChartPosition(QWidget* chart, QDate day, double value);
double revenueChartPlotWidth(QWidget* chart);

}  // namespace brelvo
