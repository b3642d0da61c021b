#pragma once

// The money taken per day, cash and card, over the last months and the same span a year
// earlier, from the reporting service's v_payment.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

class ProviderContainer;

struct RevenueDay {
    QDate date;
    double cash = 0;
    double card = 0;   // card and online, fees included

    double total() const { return cash + card; }
    bool operator==(const RevenueDay&) const = default;
};

struct RevenueSeries {
    QDate from;
    QDate to;                     // today
    QList<RevenueDay> days;       // only days with payments, ascending
    QList<RevenueDay> lastYear;   // the same span a year earlier
};

// The day `months` earlier, its day of month clamped to that month's length.
QDate revenueMonthsBack(QDate date, int months);
QString revenueDaysSql(QDate from, QDate to);
// Rows with an unreadable date are skipped; unreadable amounts count 0.
QList<RevenueDay> revenueDaysFromRows(const QList<QJsonObject>& rows);
// The days worth drawing: those whose total is at least a tenth of the (upper) median of the
// positive totals, in their order.
QList<RevenueDay> revenueChartDays(const QList<RevenueDay>& days);

// "No shop is open." without a site; either query failing fails the series.
QCoro::Task<RevenueSeries> revenueSeries(ProviderContainer& container, int months);

QCoro::Task<RevenueSeries> watchedRevenueSeries(Ref& ref, const int& months);
inline const FutureProviderFamily<RevenueSeries, int> revenueSeriesProvider{AutoDispose, &watchedRevenueSeries};

// The look-back of the revenue report in months, kept for the life of the application.
struct RevenueLookback {
    int months = 3;
};
inline const Provider<RevenueLookback> lookbackMonthsProvider{[](Ref&) { return std::make_shared<RevenueLookback>(); }};

}  // namespace brelvo
