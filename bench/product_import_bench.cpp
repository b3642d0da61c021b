// A product import at 1,000 and 30,000 rows through the real run, product repository, change
// queue and device store (the cloud: DynamoDB Local). Goal: the cost a row at 30,000 at most 2x
// the cost a row at 1,000, with the screen given a turn at least every 100 ms. Run by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_product_import; stop_peers

#include "bench_await.h"
#include "bench_ratios.h"
#include "bench_table.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/products_module.h"
#include "features/products/services/import/product_import_controller.h"
#include "features/products/services/import/product_import_plan.h"
#include "utils/dynamo_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace brelvo;

namespace {

// The request is taken by value and so lives in the coroutine's frame, but the client is only
// referenced: it must outlive the task, which holds below because the constructor awaits the task
// at once.
QCoro::Task<void> createTable(DynamoClient& client, QJsonObject request)
{
    co_await client.call(QStringLiteral("CreateTable"), std::move(request));
}

// Shop s1 of account acc, as start-up wires the products, on a fresh table.
struct ImportShop {
    ImportShop()
    {
        auto client = std::make_shared<DynamoClient>(
            QStringLiteral("ap-southeast-2"),
            []() -> QCoro::Task<AwsCredentials> {
                co_return AwsCredentials{QStringLiteral("BRELVOBENCH"), QStringLiteral("localsecret"), {}, {}};
            },
            DynamoClient::endpointOverride());
        // Kept as a const copy because the table's name is read back from it after the call; every
        // DynamoService made below is told that same name.
        const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench-import-"));
        bench::await(createTable(*client, request));
        const QString name = request.value("TableName").toString();
        Site shop;
        shop.id = QStringLiteral("s1");
        shop.accountId = QStringLiteral("acc");
        std::vector<Override> overrides{
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWithValue(std::optional<Site>(shop)),
            accountSitesProvider.overrideWith([shop](Ref&) -> QCoro::Task<QList<Site>> { co_return QList<Site>{shop}; }),
            dynamoServiceProvider.overrideWith([client, name](Ref&) { return DynamoService(client, [name] { return name; }); }),
        };
        // The same overrides serve twice: the repositories are opened with them first, then the
        // container takes the vector by move, so nothing may use it after that.
        bench::await(productsModule.openLocalRepositories(*database, Clock::system(), overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The site and account ids repeat those of the Site built above, so whatever reads the ids
        // and whatever reads the overridden site see one shop.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        productsModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
    }
    // What registration put in `kept` is let go before the container it came from, and the
    // container goes while the log and the database still exist.
    ~ImportShop()
    {
        kept.clear();
        container.reset();
    }

    // Declaration order matters: the database file lies in this directory and the log refers to
    // the database, so members are built downwards and destroyed upwards, and the directory is
    // removed last.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database);
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;
};

// Names and barcodes are unique to a row while prices cycle through nine values from 3.50 to
// 11.50. Row 10 gives "Imported product 10", "4.50" (3 + 10 % 9) and "940000000010".
ImportPlan planOf(int rows)
{
    QList<QStringList> lines;
    for (int i = 0; i < rows; ++i)
        lines.append({QStringLiteral("Imported product %1").arg(i), QStringLiteral("%1.50").arg(3 + i % 9),
                      QStringLiteral("94%1").arg(i, 10, 10, QLatin1Char('0'))});
    // The numbers are column positions in the lines appended above, so a change to their order
    // must be made here too.
    const ColumnMapping mapping{{ImportField::name, 0}, {ImportField::price, 1}, {ImportField::barcode, 2}};
    return buildPlan({}, {}, mapping, {}, lines);
}

}  // namespace

// The time reported is a row's: the run's time over its rows.
static void BM_ImportRun(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // A new shop and table for each run, so no products of an earlier run are present.
        // Building them and the plan happens before the clock starts.
        ImportShop shop;
        const ImportPlan plan = planOf(rows);
        // A frame's timer, as the screen's painting would be: the longest it waits is the gap.
        QElapsedTimer sinceTurn;
        qint64 longestGap = 0;
        QTimer frames;
        frames.setInterval(10);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTurn.restart());
        });
        ProductImportController& controller = shop.container->read(productImportControllerProvider.notifier());
        const auto start = std::chrono::steady_clock::now();
        // Started before the timer's first tick, since restart() needs a running clock to return a
        // gap.
        sinceTurn.start();
        frames.start();
        ImportOutcome outcome;
        // The coroutine reads its captures through this temporary lambda, which lasts only until
        // the end of the statement, so the task has to finish inside the await.
        bench::await([&]() -> QCoro::Task<void> { outcome = co_await controller.run(plan, DuplicatePolicy::skip, {}); }());
        frames.stop();
        // Counts the stretch since the last tick too. If the run never gave the event loop a turn,
        // no tick fired and this is the whole run.
        longestGap = std::max(longestGap, sinceTurn.elapsed());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Rows not created would make the run look cheaper than it is, so a short count is an
        // error, not a time.
        if (outcome.created != rows) {
            state.SkipWithError("the run did not create every row");
            return;
        }
        // A run of 30 s over 30,000 rows is reported as 1,000 microseconds.
        state.SetIterationTime(seconds / rows);
        state.counters["run_seconds"] = seconds;
        state.counters["longest_gap_ms"] = double(longestGap);
    }
}
// Manual time makes the benchmark use the value set by SetIterationTime. ArgName puts "rows:1000"
// into the run's name, which main relies on to find the two results.
BENCHMARK(BM_ImportRun)->ArgName("rows")->Arg(1000)->Arg(30000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Compares results the reporter gathered, so it has to follow the run. With 1,000 rows at 400
    // microseconds a row, the limit of 2 allows 800 at 30,000.
    reporter.printAtMost("import, cost a row at 30,000 vs at 1,000 rows", "BM_ImportRun/rows:30000/",
                         "BM_ImportRun/rows:1000/", 2);
    bench::RatioReporter::printLoad();
    benchmark::Shutdown();
    return 0;
}
