// Goal: the day report of a busy day, 2,000 orders of three lines and their payments, worked out
// from the rows as read in under 50 ms, since the page does it on every day chosen.

#include "bench_ratios.h"

#include "features/settings/services/day_reports_controller.h"
#include "features/settings/ui/reports/day_report_look.h"

#include <QJsonArray>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace brelvo;

namespace {

// Makes the day once, outside the timing, and the two benchmarks then time separate halves of the
// page's work: the figures from the finished data, and the sale lines from its orders. Neither
// half alone answers the goal, so main runs both through a RatioReporter, reads back their times
// by name and judges the sum.
DayReportData busyDay()
{
    const QTimeZone zone("Pacific/Auckland");
    const QStringList names{"Flat white", "Long black", "Muffin", "Toastie", "Scone", "Pie", "Chai latte", "Bagel"};
    QList<Category> categories;
    for (int c = 0; c < 6; ++c) {
        Category category;
        category.id = QStringLiteral("c%1").arg(c);
        category.name = QStringLiteral("Category %1").arg(c);
        categories.append(category);
    }
    DayReportData data;
    for (int i = 0; i < 2000; ++i) {
        // Orders come 25 seconds apart from 06:00, so the last, number 1999, falls 49,975 seconds
        // later at 19:52:55, still on the same day in this zone.
        const QDateTime at = QDateTime(QDate(2026, 3, 5), QTime(6, 0), zone).addSecs(i * 25);
        QJsonArray items;
        // Category numbers run from 0 to 6 while only c0 to c5 exist, so some lines name a
        // category that is not in the list. The third line has the fractional quantity 0.5.
        for (int l = 0; l < 3; ++l)
            items.append(QJsonObject{{"name", names[(i + l) % names.size()]},
                                     {"catId", QStringLiteral("c%1").arg((i + l) % 7)},
                                     {"prdId", QStringLiteral("p%1").arg((i + l) % 40)},
                                     {"base", 4.5},
                                     {"price", 4.5 + l},
                                     {"qty", l == 2 ? QJsonValue(0.5) : QJsonValue(1 + l)}});
        data.orders.append(QJsonObject{{"sk", QStringLiteral("ORDER#%1").arg(i)},
                                       {"date", at.toString(Qt::ISODateWithMs)},
                                       {"items", items},
                                       {"total", QJsonObject{{"sale", 18.0 + i % 5}}}});
        // One payment per order, for the same amount as its sale; every third is cash, starting
        // with the first.
        data.payments.append(QJsonObject{{"type", i % 3 ? "CARD" : "CASH"}, {"amt", 18.0 + i % 5}, {"fee", 0.2}});
    }
    // Derived from the orders, so it has to come after the loop that fills them.
    data.items = DayReportsController::saleLines(data.orders, categories);
    return data;
}

}  // namespace

static void BM_DayReportOfTwoThousandOrders(benchmark::State& state)
{
    const DayReportData data = busyDay();
    // The same zone busyDay writes its order times in, so the report's day matches theirs.
    const QTimeZone zone("Pacific/Auckland");
    for (auto _ : state)
        benchmark::DoNotOptimize(dayReportOf(data, zone));
}
BENCHMARK(BM_DayReportOfTwoThousandOrders)->Unit(benchmark::kMillisecond);

// The lines are built once per read, beside the figures.
static void BM_DaySaleLinesOfTwoThousandOrders(benchmark::State& state)
{
    const DayReportData data = busyDay();
    for (auto _ : state)
        benchmark::DoNotOptimize(DayReportsController::saleLines(data.orders, {}));
}
BENCHMARK(BM_DaySaleLinesOfTwoThousandOrders)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    // The reporter has to be passed in here, since it gathers the times as the runs are reported.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The page builds both for the day chosen: their sum is what the goal counts.
    const double figures = reporter.seconds("BM_DayReportOfTwoThousandOrders");
    // Both lookups match on the start of the run's name, so renaming a benchmark function means
    // changing its string here.
    const double lines = reporter.seconds("BM_DaySaleLinesOfTwoThousandOrders");
    // A run left out, for example by a filter on the command line, gives -1, and then no verdict
    // is printed rather than one from half the work.
    if (figures > 0 && lines > 0) {
        // The reporter keeps seconds: 0.012 and 0.008 make 20 ms.
        const double ms = (figures + lines) * 1000;
        std::printf("\n%-66s %6.1f ms (goal under 50 ms) %s\n",
                    "the day report of 2,000 orders, figures and sale lines", ms, ms < 50 ? "met" : "NOT MET");
    }
    bench::RatioReporter::printLoad();
    benchmark::Shutdown();
    return 0;
}
