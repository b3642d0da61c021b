// The orders list of a day: the order writer's read of one day (every page of the range, each
// item decoded into an order) at 1,000 and at 10,000 orders of three lines and two payments,
// written through the order writer into DynamoDB Local, beside AWS's JavaScript client reading
// the same range and making each item a plain object with util-dynamodb's unmarshall
// (bench/orders_list_js.js). Goal: at least 1.0x the JavaScript client's Query and unmarshall.
// Run by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_orders_list; stop_peers

#include "bench_await.h"
#include "bench_table.h"

#include "features/pos/data/carts_remote_repository.h"
#include "utils/dynamo_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace brelvo;
using brelvo::bench::await;

namespace {

// Fills a table with one day of generated orders, then times two readers over the same key range
// and compares their medians. sale derives each cart from its index, writeDay stores the carts
// through several coroutines that share one counter, and readDay reads them back and checks how
// many came. The node script gets the same table, range and number of repetitions, and returns its
// times as JSON. The ratios are its time divided by ours, so above 1 means our side was faster.
constexpr int kRepetitions = 5;
constexpr int kWritersInFlight = 16;

std::shared_ptr<DynamoClient> benchClient()
{
    return std::make_shared<DynamoClient>(
        QStringLiteral("ap-southeast-2"),
        []() -> QCoro::Task<AwsCredentials> {
            co_return AwsCredentials{QStringLiteral("BRELVOBENCH"), QStringLiteral("localsecret"), {}, {}};
        },
        DynamoClient::endpointOverride());
}

QPair<QDateTime, QDateTime> tradingDay()
{
    // A fixed zone and date give the same range on every machine. Auckland is 13 hours ahead of
    // UTC on this date, so the day starts at 11:00 UTC on 4 March.
    const QTimeZone zone("Pacific/Auckland");
    return {QDateTime(QDate(2026, 3, 5), QTime(0, 0), zone), QDateTime(QDate(2026, 3, 6), QTime(0, 0), zone)};
}

// A café's sale: three lines (one with options, one weighed), paid part cash, part card.
Cart sale(int index, int count)
{
    const auto [open, close] = tradingDay();
    // Spreads the orders evenly over the 14 hours from 06:00. With 1,000 orders, index 500 falls
    // 25,200 s after opening time, at 13:00. Multiplying before dividing keeps the spacing, which
    // is 50.4 s here, from being cut to whole seconds at every step.
    const QDateTime at = open.addSecs(6 * 3600 + static_cast<qint64>(index) * 14 * 3600 / count);
    Cart cart;
    // The index is written in base 36, eight characters wide, so 46 becomes #0000001A. It keeps
    // ids distinct whatever the time part holds.
    cart.id =
        DynamoService::getDateAsIdString(at) + QStringLiteral("#%1").arg(index, 8, 36, QLatin1Char('0')).toUpper();
    cart.timestamp = at.toString(Qt::ISODateWithMs);
    cart.customer = QStringLiteral("Table %1").arg(index % 20);
    cart.note = index % 3 ? QString() : QStringLiteral("No onions");
    const QStringList names{"Flat white", "Long black", "Muffin", "Toastie", "Scone", "Pie", "Chai latte", "Bagel"};
    for (int l = 0; l < 3; ++l) {
        CartItem line;
        line.id = QStringLiteral("l%1").arg(l);
        line.productId = QStringLiteral("p%1").arg((index + l) % 40);
        line.categoryId = QStringLiteral("c%1").arg((index + l) % 6);
        line.name = names[(index + l) % names.size()];
        line.basePrice = 4.5 + l;
        // The first line costs 4.5 + 0.8 = 5.3, matching the price of the option added to it
        // below. The other two cost their base price.
        line.price = 4.5 + l + (l == 0 ? 0.8 : 0);
        line.quantity = l == 2 ? 0.5 : 1 + l;
        if (l == 0)
            line.options = {CartItemOption{QStringLiteral("o1"), QStringLiteral("Oat"), std::nullopt, 0.8}};
        cart.items.append(line);
    }
    // Copied after the loop, so that all three lines count as sent.
    cart.sent = cart.items;
    const double total = cart.totalSale();
    for (const auto& [type, share] : {std::pair{PaymentType::cash, 0.4}, std::pair{PaymentType::card, 0.6}}) {
        CartPayment payment;
        // Both payments of a sale have the same time and index; the type at the end is what tells
        // their ids apart.
        payment.id = DynamoService::getDateAsIdString(at.addSecs(60))
                     + QStringLiteral("#P%1%2").arg(index, 6, 36, QLatin1Char('0')).arg(int(type)).toUpper();
        payment.timestamp = at.addSecs(60).toString(Qt::ISODateWithMs);
        payment.type = type;
        // Each share is rounded to whole cents: a total of 19.55 splits into 7.82 and 11.73.
        payment.amount = std::round(total * share * 100) / 100;
        payment.registerId = QStringLiteral("r1");
        cart.payments.append(payment);
    }
    return cart;
}

QCoro::Task<void> writeShare(CartsRemoteRepository& orders, QString site, int count, int* next)
{
    while (*next < count) {
        // The index is taken and the counter moved on with no suspension in between, so writers
        // taking turns on one thread cannot get the same order. The counter lives in writeDay's
        // frame, which waits for the writers.
        const int index = (*next)++;
        co_await orders.upsertCart(sale(index, count), OrderEdit{}, site);
    }
}

QCoro::Task<void> writeDay(CartsRemoteRepository& orders, QString site, int count)
{
    int next = 0;
    std::vector<QCoro::Task<void>> writers;
    // A QCoro task starts running when it is called, so all 16 writers are under way before the
    // first one is awaited.
    for (int w = 0; w < kWritersInFlight; ++w)
        writers.push_back(writeShare(orders, site, count, &next));
    for (QCoro::Task<void>& writer : writers)
        co_await std::move(writer);
}

QCoro::Task<void> readDay(CartsRemoteRepository& orders, QString site, int expected)
{
    const QList<Cart> carts = co_await orders.fetchCarts(tradingDay(), site);
    // The check keeps an incomplete read from passing as a fast one.
    if (carts.size() != expected)
        throw std::runtime_error("the day read " + std::to_string(carts.size()) + " orders");
    benchmark::DoNotOptimize(carts);
}

double medianOf(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    // With five values this is index 2, the middle one. An even number would give the upper of the
    // two middle values, and the list must not be empty. The vector is taken by value, so the
    // caller's order is untouched.
    return seconds[seconds.size() / 2];
}

}  // namespace

static void BM_OrdersListOfADay(benchmark::State& state)
{
    if (DynamoClient::endpointOverride().isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    // Is 1,000 or 10,000, from the Arg calls below. Both runs use the site "day", so each needs a
    // table of its own, or readDay would find the other run's orders as well.
    const int count = static_cast<int>(state.range(0));
    auto client = benchClient();
    const QJsonObject create = bench::freshTableRequest(QStringLiteral("orders_list_"));
    // The client and the request are passed as arguments because a coroutine copies its by-value
    // parameters into its own frame. Captures would stay in the lambda object and last only as
    // long as it does.
    await([](std::shared_ptr<DynamoClient> client, QJsonObject request) -> QCoro::Task<void> {
        co_await client->call(QStringLiteral("CreateTable"), request);
    }(client, create));
    const QString table = create.value("TableName").toString();
    const QString site = QStringLiteral("day");
    const auto writer = [] { return OrderWriter{QStringLiteral("u1"), QStringLiteral("Ana")}; };
    CartsRemoteRepository orders(DynamoService(client, [table] { return table; }), writer, Clock::system());
    await(writeDay(orders, site, count));
    await(readDay(orders, site, count));   // opens the connection and warms the peer

    // These bounds become the script's sort key range and must cover the orders that fetchCarts
    // reads for the day, or the two sides would be timed on different items.
    const auto [low, high] = DynamoService::getRangeAsIdStrings(tradingDay().first, tradingDay().second);
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("orders_list_js.js"));
    for (auto _ : state) {
        std::vector<double> ours;
        for (int i = 0; i < kRepetitions; ++i) {
            const auto start = std::chrono::steady_clock::now();
            await(readDay(orders, site, count));
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        QProcess node;
        node.start(QStringLiteral("node"),
                   {script, DynamoClient::endpointOverride().toString(), table, CartsRemoteRepository::pk(site),
                    QStringLiteral("ORDER#") + low, QStringLiteral("ORDER#") + high, QString::number(kRepetitions)});
        // Allows ten minutes for all of the script's repetitions.
        if (!node.waitForFinished(600000) || node.exitCode() != 0) {
            state.SkipWithError(("the JavaScript client failed: " + node.readAllStandardError()).constData());
            return;
        }
        const QJsonObject js = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        const double our = medianOf(ours);
        const double query = js.value("query_seconds").toDouble();
        const double unmarshalled = js.value("query_unmarshall_seconds").toDouble();
        // UseManualTime makes this the reported time: the median of one read, without the other
        // repetitions or the node process that the loop also contains.
        state.SetIterationTime(our);
        state.counters["js_query_ms"] = query * 1000;
        state.counters["js_query_unmarshall_ms"] = unmarshalled * 1000;
        // If the script needs 0.30 s and we need 0.20 s, this is 1.5, and the goal of 1.0 is met.
        state.counters["vs_query_unmarshall"] = unmarshalled / our;
        state.counters["vs_bare_query"] = query / our;
        std::printf("orders list of %d orders: %.2fx the JavaScript client's Query and unmarshall (goal at least "
                    "1.0x) %s; %.2fx its bare Query\n",
                    count, unmarshalled / our, unmarshalled / our >= 1.0 ? "met" : "NOT MET", query / our);
    }
}
BENCHMARK(BM_OrdersListOfADay)
    ->ArgName("orders")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Created before any benchmark runs, since the event loops and QProcess depend on an
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
