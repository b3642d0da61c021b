// Three trading days at one till: 6,000 sales of three lines paid in cash, one every 40 seconds
// of the till's clock, through the real cart service, change log, order upload, recent-orders
// store, stock posting and audit into DynamoDB Local, the upload drained after each sale. Goals: the median sale
// over sales 5,901 to 6,000 at most 1.3x the median over sales 1 to 100, and resident memory
// after sale 200 growing by under 500 bytes a sale. Only the sale is timed, not its drain. Run
// by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_sales_day; stop_peers

#include "bench_await.h"
#include "bench_table.h"
#include "fake_clock.h"
#include "sale_till.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "features/inventory/inventory_module.h"
#include "features/pos/services/cart_service.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/products_module.h"
#include "utils/dynamo_client.h"
#include "utils/dynamo_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace brelvo;
using brelvo::bench::await;

namespace {

constexpr int kSales = 6000;

QCoro::Task<void> createTable(DynamoClient& client, QJsonObject request)
{
    co_await client.call(QStringLiteral("CreateTable"), std::move(request));
}

// The resident memory of the process's own data: resident pages less those backed by files,
// which are mostly the libraries' code, paged in the first time a path runs.
long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return (pages.value(1).toLong() - pages.value(2).toLong()) * sysconf(_SC_PAGESIZE);
}

double medianMs(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The stock the 40 products are sold from: each counts down its own stock item.
QList<Product> shopProducts()
{
    QList<Product> products;
    for (int p = 0; p < 40; ++p) {
        Product product;
        product.id = QStringLiteral("product-%1").arg(p);
        product.name = QStringLiteral("Flat white %1").arg(p);
        product.price = 4.5;
        product.consumes = {Consumption{.stockItemId = product.id, .qtyBase = 1}};
        products.append(product);
    }
    return products;
}

// The device file lives in memory where the machine offers it: a sale is some twenty durable
// commits, and on a disk shared with builds their syncs swing from a fraction of a millisecond to
// tens, which would drown the growth measured here. The commits' own cost is bench_cart_service's.
QString deviceFolder()
{
    const QString memory = QStringLiteral("/dev/shm");
    return QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QString();
}

// The till on a fresh table (the audit on a table of its own, as the shop's settings name one),
// with the products' and the inventory's stores as start-up makes them, so that each paid sale
// posts its stock.
bench::SaleTill::More onCloud(test::FakeClock& clock, std::shared_ptr<DynamoClient> client)
{
    return [&clock, client](bench::SaleTill& till, std::vector<Override>& overrides) {
        QJsonObject request = bench::freshTableRequest(QStringLiteral("bench-sales-day-"));
        await(createTable(*client, request));
        const QString name = request.value("TableName").toString();
        request = bench::freshTableRequest(QStringLiteral("bench-sales-day-audit-"));
        await(createTable(*client, request));
        const QString audit = request.value("TableName").toString();
        overrides.push_back(
            clockProvider.overrideWith([&clock](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }));
        overrides.push_back(dynamoServiceProvider.overrideWith(
            [client, name](Ref&) { return DynamoService(client, [name] { return name; }); }));
        overrides.push_back(auditTableProvider.overrideWith(
            [client, audit](Ref&) { return DynamoService(client, [audit] { return audit; }); }));
        await(productsModule.openLocalRepositories(*till.database, clock, overrides));
        inventoryModule.createStoreRepositories(*till.database, clock, overrides);
    };
}

QCoro::Task<void> sale(bench::SaleTill& till, int i)
{
    CartService& service = till.container->read(cartServiceProvider);
    co_await service.resetCurrentCart();
    double total = 0;
    for (int l = 0; l < 3; ++l) {
        CartItem item{.id = QStringLiteral("line-%1").arg(l),
                      .productId = QStringLiteral("product-%1").arg((i + l) % 40),
                      .name = QStringLiteral("Flat white %1").arg((i + l) % 40),
                      .basePrice = 4.5 + l,
                      .quantity = 1};
        item.price = item.totalPrice();
        total += item.totalPrice();
        co_await service.addItem(std::move(item));
    }
    co_await service.addPayment(CartPayment::make(total, PaymentType::cash, till.clock));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    auto client = std::make_shared<DynamoClient>(
        QStringLiteral("ap-southeast-2"),
        []() -> QCoro::Task<AwsCredentials> {
            co_return AwsCredentials{QStringLiteral("BRELVOBENCH"), QStringLiteral("localsecret"), {}, {}};
        },
        DynamoClient::endpointOverride());
    test::FakeClock clock;
    bench::SaleTill till(clock, onCloud(clock, client), deviceFolder());
    SyncCoordinator& coordinator = till.container->read(syncCoordinatorProvider);
    KeptAlive stock;
    inventoryModule.registerEntityTypes(*till.container, coordinator, stock);
    await(till.container->read(productsLocalRepositoryProvider).setProducts(QStringLiteral("s1"), shopProducts()));
    std::vector<double> times;
    times.reserve(kSales);
    long memoryAt200 = 0;
    for (int i = 0; i < kSales; ++i) {
        clock.advance(std::chrono::seconds(40));
        const auto start = std::chrono::steady_clock::now();
        await(sale(till, i));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QCoreApplication::processEvents();
        await(coordinator.drain(true));
        if (i + 1 == 200)
            memoryAt200 = residentBytes();
        if ((i + 1) % 1000 == 0) {
            std::printf("sale %d: %.2f ms (median of the last 100)\n", i + 1,
                        medianMs(std::vector<double>(times.end() - 100, times.end())));
            std::fflush(stdout);
        }
    }
    const long memoryAtEnd = residentBytes();
    // A change left in the log means the sales were timed beside a queue that kept growing.
    if (const int left = till.log->getPendingCount(); left != 0) {
        std::printf("the upload did not drain: %d changes left\n", left);
        return 1;
    }

    const double first = medianMs(std::vector<double>(times.begin(), times.begin() + 100));
    const double last = medianMs(std::vector<double>(times.end() - 100, times.end()));
    const double ratio = last / first;
    const double perSale = double(memoryAtEnd - memoryAt200) / double(kSales - 200);
    std::printf("\nmedian sale, sales 1-100: %.2f ms; sales 5,901-6,000: %.2f ms\n", first, last);
    std::printf("%-66s %6.2fx (goal at most 1.3x) %s\n", "a sale at the end of day three vs at the start of day one",
                ratio, ratio <= 1.3 ? "met" : "NOT MET");
    std::printf("%-66s %6.0f B (goal under 500 B) %s\n", "resident memory a sale after sale 200", perSale,
                perSale < 500 ? "met" : "NOT MET");
    return 0;
}
