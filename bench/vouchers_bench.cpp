// The gift voucher look-up by code (`VouchersRemoteRepository::fetchVoucherByCode`: the code's
// claim, then its voucher) at 2,000, 20,000 and 200,000 vouchers in DynamoDB Local, beside AWS's
// JavaScript client sending the same two GetItems one look-up after another
// (bench/voucher_lookup_js.js) in the same run. The vouchers are made by the bench through the
// repository's own create (voucher, entry, claim and order link in one transaction, 32 at once),
// one table grown from size to size; the site is marked claimed by `claimStoredCodes` at the
// first size, as the one-time backfill leaves it.
// Goals: at 200,000 the look-up takes at most 2x the JavaScript client's time, and the look-up
// at 200,000 at most 1.2x its time at 2,000 (flat).
// Run by hand (the fill of 200,000 takes minutes on a loaded machine; BRELVO_BENCH_VOUCHER_SIZES
// picks others, as "2000,20000"):
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_vouchers; stop_peers

#include "bench_await.h"
#include "bench_table.h"
#include "tests/support/local_cloud.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/customers/data/vouchers_remote_repository.h"
#include "features/customers/model/voucher_code_generator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

using namespace brelvo;
using brelvo::bench::await;

namespace {

constexpr int kLookUps = 1000;
constexpr int kCreatesInFlight = 32;
const QString kSite = QStringLiteral("bench");

// The voucher code of a number: five characters of the code alphabet, so no two repeat.
QString codeOfNumber(int number)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    QString random;
    for (int i = 0; i < 5; ++i) {
        random.prepend(alphabet.at(number % alphabet.size()));
        number /= alphabet.size();
    }
    return VoucherCodeGenerator::codeOf(random);
}

// One shop's table, grown from size to size by the benchmarks in their order.
struct Shop {
    explicit Shop(const QUrl& endpoint) : client(test::localDynamoClient(endpoint, QStringLiteral("BRELVOBENCH")))
    {
        const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench_vouchers_"));
        table = request.value("TableName").toString();
        await([](std::shared_ptr<DynamoClient> dynamo, QJsonObject create) -> QCoro::Task<void> {
            co_await dynamo->call(QStringLiteral("CreateTable"), std::move(create));
        }(client, request));
        const QString name = table;
        std::shared_ptr<DynamoClient> shared = client;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            dynamoServiceProvider.overrideWith([shared, name](Ref&) { return DynamoService(shared, [name] { return name; }); }),
            currentSiteProvider.overrideWithValue(std::optional<Site>())});
        container->read(currentSiteIdProvider.notifier()).set(kSite);
    }

    VouchersRemoteRepository& vouchers() { return container->read(vouchersRemoteRepositoryProvider); }

    static QCoro::Task<void> create(VouchersRemoteRepository& repository, int number)
    {
        Voucher voucher;
        voucher.id = QStringLiteral("%1#BV%2").arg(20250101000000LL + number).arg(number, 6, 10, QLatin1Char('0'));
        voucher.code = codeOfNumber(number);
        voucher.normalizedCode = VoucherCodeGenerator::normalizeCode(voucher.code);
        voucher.originalValue = voucher.currentValue = 25;
        voucher.purchaseOrderId = QStringLiteral("20250101000000#ORD%1").arg(number / 2, 5, 10, QLatin1Char('0'));
        voucher.lineKey = QStringLiteral("line#%1").arg(number % 2);
        voucher.issuedAt = voucher.lastUpdatedAt = QStringLiteral("2025-01-01T00:00:00.000Z");
        VoucherTransaction entry;
        entry.voucherId = voucher.id;
        entry.amount = entry.balanceAfter = 25;
        entry.timestamp = voucher.issuedAt;
        entry.id = voucher.id;
        co_await repository.createVoucher(std::move(voucher), std::move(entry), kSite);
    }

    // Through the repository's create, a few at once; how long it took, in seconds.
    double growTo(int size)
    {
        QElapsedTimer timer;
        timer.start();
        VouchersRemoteRepository& repository = vouchers();
        await([](VouchersRemoteRepository& repo, int from, int to) -> QCoro::Task<void> {
            for (int start = from; start < to; start += kCreatesInFlight) {
                std::vector<QCoro::Task<void>> creates;
                for (int number = start; number < std::min(to, start + kCreatesInFlight); ++number)
                    creates.push_back(create(repo, number));
                for (QCoro::Task<void>& made : creates)
                    co_await std::move(made);
            }
        }(repository, stored, size));
        for (int number = stored; number < size; ++number)
            codes.append(VoucherCodeGenerator::normalizeCode(codeOfNumber(number)));
        stored = size;
        if (!claimed) {
            await([](Shop& shop) -> QCoro::Task<void> {
                co_await VouchersRemoteRepository::claimStoredCodes(shop.container->read(dynamoServiceProvider), kSite,
                                                                    Clock::system());
            }(*this));
            claimed = true;
        }
        return timer.elapsed() / 1000.0;
    }

    // The codes looked up at a size: the same draw for the repository and the JavaScript client.
    QStringList sample(int size) const
    {
        std::mt19937 draw(static_cast<unsigned>(size));
        std::uniform_int_distribution<int> pick(0, size - 1);
        QStringList chosen;
        for (int i = 0; i < kLookUps; ++i)
            chosen.append(codes.at(pick(draw)));
        return chosen;
    }

    std::shared_ptr<DynamoClient> client;
    QString table;
    std::unique_ptr<ProviderContainer> container;
    QStringList codes;
    int stored = 0;
    bool claimed = false;
};

std::unique_ptr<Shop> theShop;

Shop* shopFor(benchmark::State& state)
{
    const QUrl endpoint = DynamoClient::endpointOverride();
    if (endpoint.isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return nullptr;
    }
    if (!theShop)
        theShop = std::make_unique<Shop>(endpoint);
    const int size = static_cast<int>(state.range(0));
    if (theShop->stored < size)
        state.counters["fill_seconds"] = theShop->growTo(size);
    return theShop.get();
}

void BM_VoucherLookUpByCode(benchmark::State& state)
{
    Shop* shop = shopFor(state);
    if (!shop)
        return;
    const QStringList codes = shop->sample(static_cast<int>(state.range(0)));
    VouchersRemoteRepository& vouchers = shop->vouchers();
    const auto lookUpAll = [&](const QStringList& some) {
        await([](VouchersRemoteRepository& repository, QStringList wanted) -> QCoro::Task<void> {
            for (const QString& code : wanted)
                if (!co_await repository.fetchVoucherByCode(code))
                    throw std::runtime_error("a stored code was not found: " + code.toStdString());
        }(vouchers, some));
    };
    lookUpAll(codes.mid(0, 50));   // as the JavaScript client: the connection open, the peer warm
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        lookUpAll(codes);
        state.counters["lookups_per_second"] = kLookUps / (timer.nsecsElapsed() / 1e9);
    }
}

void BM_YardstickAwsJavaScriptClientLookUp(benchmark::State& state)
{
    Shop* shop = shopFor(state);
    if (!shop)
        return;
    QTemporaryFile codesFile;
    if (!codesFile.open()) {
        state.SkipWithError("no temporary file for the codes");
        return;
    }
    codesFile.write(shop->sample(static_cast<int>(state.range(0))).join(QLatin1Char('\n')).toUtf8());
    codesFile.flush();
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("voucher_lookup_js.js"));
    for (auto _ : state) {
        QProcess node;
        node.start(QStringLiteral("node"), {QStringLiteral("--no-warnings"), script,
                                            DynamoClient::endpointOverride().toString(), shop->table, kSite,
                                            codesFile.fileName()});
        if (!node.waitForFinished(300000) || node.exitCode() != 0) {
            state.SkipWithError(("the JavaScript client failed: " + node.readAllStandardError()).constData());
            return;
        }
        state.counters["lookups_per_second"] =
            QJsonDocument::fromJson(node.readAllStandardOutput()).object().value("lookups_per_second").toDouble();
    }
}

// Prints as usual and keeps each run's rate, for the ratios of the goals.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto found = run.counters.find("lookups_per_second");
            if (found != run.counters.end() && !run.error_occurred)
                rates[run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

std::vector<int> sizes()
{
    const QByteArray chosen = qgetenv("BRELVO_BENCH_VOUCHER_SIZES");
    std::vector<int> found;
    for (const QByteArray& size : (chosen.isEmpty() ? QByteArray("2000,20000,200000") : chosen).split(','))
        if (size.toInt() > 0)
            found.push_back(size.toInt());
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Size by size, each with its yardstick, so the table grows once.
    const std::vector<int> chosen = sizes();
    for (int size : chosen) {
        benchmark::RegisterBenchmark("BM_VoucherLookUpByCode", BM_VoucherLookUpByCode)
            ->ArgName("vouchers")->Arg(size)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_YardstickAwsJavaScriptClientLookUp", BM_YardstickAwsJavaScriptClientLookUp)
            ->ArgName("vouchers")->Arg(size)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rateOf = [&reporter](const char* name, int size) {
        const auto found = reporter.rates.find(std::string(name) + "/vouchers:" + std::to_string(size)
                                               + "/iterations:1/real_time");
        return found == reporter.rates.end() ? 0.0 : found->second;
    };
    std::printf("\n");
    for (int size : chosen) {
        const double ours = rateOf("BM_VoucherLookUpByCode", size);
        const double js = rateOf("BM_YardstickAwsJavaScriptClientLookUp", size);
        if (ours > 0 && js > 0)
            std::printf("look-up at %d vouchers: %.3f ms, %.2fx the JavaScript client's two GetItems (goal at most 2x)\n",
                        size, 1000 / ours, js / ours);
    }
    if (chosen.size() > 1) {
        const double first = rateOf("BM_VoucherLookUpByCode", chosen.front());
        const double last = rateOf("BM_VoucherLookUpByCode", chosen.back());
        if (first > 0 && last > 0)
            std::printf("look-up at %d vs %d vouchers: %.2fx the time (goal flat, at most 1.2x)\n", chosen.back(),
                        chosen.front(), first / last);
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average (1, 5, 15 min): %s\n", loadavg.readAll().split(' ').mid(0, 3).join(' ').constData());
    theShop.reset();
    benchmark::Shutdown();
    return 0;
}
