// 1,000 sequential puts and 1,000 gets against DynamoDB Local, by our client and, side by side,
// by AWS's own JavaScript client (bench/dynamo_js_client.js). Run by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_dynamo; stop_peers

#include "bench_table.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace brelvo;

namespace {

// Times our client and the JavaScript client in turn, each on a table created for that benchmark,
// and reports puts and gets per second as counters. Our side turns each coroutine into a blocking
// call: await hands the task to drive, which stores the result or the exception and then stops a
// local event loop. The JavaScript side runs as a child process, and its rates are read from the
// JSON it prints. Both give up with an error when no endpoint is set.
constexpr int kRequests = 1000;

// The pointers lead into await's stack frame, which stays alive because await does not return
// before finished is set. A throwing task is caught here, so it still gets to the quit that ends
// the wait.
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> work, std::optional<T>* out, std::exception_ptr* failed, bool* finished,
                        QEventLoop* loop)
{
    try {
        out->emplace(co_await std::move(work));
    } catch (...) {
        *failed = std::current_exception();
    }
    *finished = true;
    loop->quit();
}

template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    QEventLoop loop;
    auto driver = drive(std::move(task), &value, &error, &finished, &loop);
    // A task that never suspends has finished by now and has already called quit. A quit before
    // exec has no effect on that exec, so without this test the wait would not end.
    if (!finished)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

QUrl endpoint()
{
    return DynamoClient::endpointOverride();
}

std::shared_ptr<DynamoClient> benchClient()
{
    return std::make_shared<DynamoClient>(
        QStringLiteral("ap-southeast-2"),
        []() -> QCoro::Task<AwsCredentials> {
            co_return AwsCredentials{QStringLiteral("BRELVOBENCH"), QStringLiteral("localsecret"), {}, {}};
        },
        endpoint());
}

QString createTable(DynamoClient& client)
{
    const QJsonObject request = bench::freshTableRequest(QStringLiteral("bench_"));
    await(client.call(QStringLiteral("CreateTable"), request));
    return request.value("TableName").toString();
}

// await keeps its result in a std::optional, which cannot hold void, so this wrapper yields a bool
// whatever upsertItem returns.
QCoro::Task<bool> putOne(DynamoService& service, QJsonObject item)
{
    co_await service.upsertItem(std::move(item));
    co_return true;
}

double perSecond(std::chrono::steady_clock::duration spent)
{
    // 1,000 requests in 2.5 s give 400 per second.
    return kRequests / std::chrono::duration<double>(spent).count();
}

}  // namespace

static void BM_OurClientPutsThenGets(benchmark::State& state)
{
    if (endpoint().isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    auto client = benchClient();
    const QString table = createTable(*client);
    DynamoService service(client, [table] { return table; });
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequests; ++i) {
            const QJsonObject item{{"pk", "SITE#bench"}, {"sk", QStringLiteral("ORDER#%1").arg(i)},
                                   {"total", 12.5}, {"lines", i}, {"note", "two flat whites"}};
            // Each put is awaited before the next item is built, so one request is in flight at a
            // time.
            await(putOne(service, jsonToDdb(item)));
        }
        state.counters["puts_per_second"] = perSecond(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequests; ++i)
            benchmark::DoNotOptimize(await(service.fetchItem("SITE#bench", QStringLiteral("ORDER#%1").arg(i))));
        state.counters["gets_per_second"] = perSecond(std::chrono::steady_clock::now() - start);
    }
}
BENCHMARK(BM_OurClientPutsThenGets)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_AwsJavaScriptClientPutsThenGets(benchmark::State& state)
{
    if (endpoint().isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    auto client = benchClient();
    const QString table = createTable(*client);
    // The script is looked up beside this source file, through the path recorded at build time, so
    // the source tree has to be present when the benchmark runs.
    const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("dynamo_js_client.js"));
    for (auto _ : state) {
        QProcess node;
        node.start(QStringLiteral("node"), {script, endpoint().toString(), table});
        // Waits at most 300,000 ms, which is five minutes. The wait also returns false when node
        // could not be started.
        if (!node.waitForFinished(300000) || node.exitCode() != 0) {
            state.SkipWithError(("the JavaScript client failed: " + node.readAllStandardError()).constData());
            return;
        }
        const QJsonObject rates = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        state.counters["puts_per_second"] = rates.value("puts_per_second").toDouble();
        state.counters["gets_per_second"] = rates.value("gets_per_second").toDouble();
    }
}
BENCHMARK(BM_AwsJavaScriptClientPutsThenGets)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
