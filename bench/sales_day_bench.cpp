// Three trading days at one till: 6,000 sales of three lines paid in cash, one every 40 seconds
// of the till's clock, through the real cart service, change log, order upload, recent-orders
// store and audit into DynamoDB Local, the upload drained after each sale. Goals: the median sale
// over sales 5,901 to 6,000 at most 1.3x the median over sales 1 to 100, and resident memory
// after sale 200 growing by under 500 bytes a sale. Only the sale is timed, not its drain. Run
// by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_sales_day; stop_peers

#include "bench_await.h"
#include "bench_table.h"
#include "fake_clock.h"

#include "base/clock_provider.h"
#include "core/audit/audit_sync_repository.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_service.h"
#include "utils/dynamo_client.h"
#include "utils/dynamo_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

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

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLong() * sysconf(_SC_PAGESIZE);
}

double medianMs(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Site s1's till with a signed-in user, as start-up wires the sale's stores, on a fresh table.
struct Till {
    QTemporaryDir directory;
    test::FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> kept;

    Till()
    {
        auto client = std::make_shared<DynamoClient>(
            QStringLiteral("ap-southeast-2"),
            []() -> QCoro::Task<AwsCredentials> {
                co_return AwsCredentials{QStringLiteral("BRELVOBENCH"), QStringLiteral("localsecret"), {}, {}};
            },
            DynamoClient::endpointOverride());
        const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench-sales-day-"));
        await(createTable(*client, request));
        const QString name = request.value("TableName").toString();
        Site site;
        site.id = QStringLiteral("s1");
        site.accountId = QStringLiteral("a1");
        AppUser user;
        user.id = QStringLiteral("u1");
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            currentUserProvider.overrideWithValue(std::optional<AppUser>(user)),
            ordersLocalCacheProvider.overrideWith(
                [this](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            currentCartLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<CurrentCartLocalRepository>(*database, clock); }),
            localPaymentsRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<LocalPaymentsRepository>(*database, clock); }),
            dynamoServiceProvider.overrideWith([client, name](Ref&) { return DynamoService(client, [name] { return name; }); })});
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("a1"));
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        kept.push_back(container->listen(currentUserProvider, [](const auto&) {}));
        QCoreApplication::processEvents();
        kept.push_back(registerListenedRepository(*container, container->read(syncCoordinatorProvider),
                                                  AuditSyncRepository::entityType, auditSyncRepositoryProvider));
        container->read(cartRemoteSyncQueueProvider);   // registers "cart"
    }
    ~Till()
    {
        kept.clear();
        container.reset();
    }

    QCoro::Task<void> sale(int i)
    {
        CartService& service = container->read(cartServiceProvider);
        co_await service.resetCurrentCart();
        double total = 0;
        for (int l = 0; l < 3; ++l) {
            CartItem item{.id = QStringLiteral("line-%1").arg(l), .productId = QStringLiteral("product-%1").arg((i + l) % 40),
                          .name = QStringLiteral("Flat white %1").arg((i + l) % 40), .basePrice = 4.5 + l, .quantity = 1};
            item.price = item.totalPrice();
            total += item.totalPrice();
            co_await service.addItem(std::move(item));
        }
        co_await service.addPayment(CartPayment::make(total, PaymentType::cash, clock));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Till till;
    SyncCoordinator& coordinator = till.container->read(syncCoordinatorProvider);
    std::vector<double> times;
    times.reserve(kSales);
    long memoryAt200 = 0;
    for (int i = 0; i < kSales; ++i) {
        till.clock.advance(std::chrono::seconds(40));
        const auto start = std::chrono::steady_clock::now();
        await(till.sale(i));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QCoreApplication::processEvents();
        await(coordinator.drain(true));
        if (i + 1 == 200)
            memoryAt200 = residentBytes();
        if ((i + 1) % 1000 == 0)
            std::printf("sale %d: %.2f ms (median of the last 100)\n", i + 1,
                        medianMs(std::vector<double>(times.end() - 100, times.end())));
    }
    const long memoryAtEnd = residentBytes();
    if (till.log->getPendingCount() != 0)
        std::printf("the upload did not drain: %d changes left\n", till.log->getPendingCount());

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
