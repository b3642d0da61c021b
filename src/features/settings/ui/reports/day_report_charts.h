#pragma once

// The day report's charts, described as plain values. Only day_report_charts.cpp sees Qt
// Charts, so no other source pays for its headers.

#include "core/theme/pos_tokens.h"

#include <QColor>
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

}  // namespace brelvo
