// The till's customer search over the device's copy of a shop's customers, at 2,000, 20,000 and
// 200,000 customers. Each size makes its customers itself: created one by one through the
// customers' table repository into a fresh DynamoDB Local table, then read into a fresh device
// store by the copy's refresh, as a till does. Timed: searches as staff type them to find one
// customer (a name, a phone number, an e-mail), against one keyed read of a customer from the
// device store and one from the table in the same run. Every size holds the same first 2,000
// customers and searches for the same ones among them, so each size is asked the same. The
// refresh and the start-up read of the copy (a part each turn of the event loop, with the
// longest turn) are reported beside them.
// Goals: the search at most 5x the device store's keyed read at 20,000, and at 200,000 at most
// 2x the search at 2,000; the same searches over the index alone, without the peer, beside.
// Run by hand:
//   source scripts/lib/peers.sh; start_peers; build/bench/bench_customer_search; stop_peers

#include "bench_await.h"
#include "bench_table.h"

#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/storage/document_database.h"
#include "features/customers/data/customer_search_index.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/data/customers_remote_repository.h"
#include "utils/dynamo_client.h"
#include "utils/dynamo_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

using namespace brelvo;
using brelvo::bench::await;

namespace {

using Watch = std::chrono::steady_clock;

constexpr int kInFlight = 16;
// The smallest shop: its customers are the first of every larger one, and the ones searched for.
constexpr int kAskedAmong = 2000;
const QStringList kFirstNames{"Aroha", "Kiri", "Mere", "Tama", "Ana",  "Hemi", "Sione", "Grace", "Liam", "Olivia",
                              "Noah",  "Ava",  "Mia",  "Jack", "Isla", "Leo",  "Ruby",  "Eli",   "Zoe",  "Finn"};

// A surname of random letters, a phone number and an e-mail of the customer's own: staff find
// one customer among thousands by any of them.
Customer makeCustomer(int i, std::mt19937& random)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString surname;
    const int length = 6 + int(random() % 4);
    for (int c = 0; c < length; ++c)
        surname.append(letters.at(int(random() % 26)));
    surname[0] = surname[0].toUpper();
    const QString first = kFirstNames.at(i % kFirstNames.size());
    const QString phone = QStringLiteral("02%1 %2").arg(random() % 10).arg(1000000 + i, 7, 10, QLatin1Char('0'));
    Customer customer{.id = QStringLiteral("c%1").arg(i, 7, 10, QLatin1Char('0')),
                      .name = first + QLatin1Char(' ') + surname,
                      .balance = i % 7 == 0 ? std::optional<double>(-12.5) : std::nullopt,
                      .accountEnabled = i % 7 == 0,
                      .phone = phone,
                      .email = first.toLower() + QLatin1Char('.') + surname.toLower() + QStringLiteral("@mail.nz"),
                      .timestamp = QStringLiteral("2026-03-01T09:00:00.000+13:00")};
    return customer;
}

struct Shop {
    explicit Shop(int size)
    {
        client = std::make_shared<DynamoClient>(
            QStringLiteral("ap-southeast-2"),
            []() -> QCoro::Task<AwsCredentials> {
                co_return AwsCredentials{QStringLiteral("BRELVOBENCH"), QStringLiteral("localsecret"), {}, {}};
            },
            DynamoClient::endpointOverride());
        const QJsonObject request = bench::freshTableRequest(QStringLiteral("customers_"));
        await(ignore(client->call(QStringLiteral("CreateTable"), request)));
        const QString table = request.value("TableName").toString();
        container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("bench"));
        remote =
            std::make_unique<CustomersTableRepository>(container, DynamoService(client, [table] { return table; }));
        std::mt19937 random(1);
        for (int i = 0; i < size; ++i)
            customers.append(makeCustomer(i, random));
        await(createAll());
        database = DocumentDatabase::open(directory.filePath("local.db"));
        local = std::make_unique<CustomersLocalRepository>(*database);
    }
    static QCoro::Task<void> ignore(QCoro::Task<QJsonObject> call) { co_await std::move(call); }
    QCoro::Task<void> createSome(int from)
    {
        for (int i = from; i < customers.size(); i += kInFlight) {
            // A peer this loaded can let a request time out; a create written twice is one customer.
            for (int attempt = 1;; ++attempt) {
                try {
                    co_await remote->createCustomer(customers[i]);
                    break;
                } catch (const std::exception&) {
                    if (attempt == 5)
                        throw;
                }
            }
        }
    }
    QCoro::Task<void> createAll()
    {
        std::vector<QCoro::Task<void>> workers;
        for (int w = 0; w < kInFlight; ++w)
            workers.push_back(createSome(w));
        for (QCoro::Task<void>& worker : workers)
            co_await std::move(worker);
    }
    std::unique_ptr<CustomersCopyRepository> copyRepository()
    {
        return std::make_unique<CustomersCopyRepository>(container, *local,
                                                         [this]() -> CustomersRemoteRepository& { return *remote; });
    }

    ProviderContainer container;
    std::shared_ptr<DynamoClient> client;
    std::unique_ptr<CustomersTableRepository> remote;
    QList<Customer> customers;
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database;
    std::unique_ptr<CustomersLocalRepository> local;
};

double microsEach(Watch::duration spent, int times)
{
    return std::chrono::duration<double, std::micro>(spent).count() / times;
}

// What staff type to find one customer: the name, the first name and the surname's start, the
// surname, the phone's last seven digits, the whole phone, the e-mail's name. Each names one
// customer at every size, so a slower answer is the search's, not a longer list's.
QStringList queriesFor(const Customer& customer)
{
    const QString surname = customer.name.section(QLatin1Char(' '), 1);
    return {customer.name,
            customer.name.left(customer.name.indexOf(QLatin1Char(' ')) + 6),
            surname.toLower(),
            customer.phone->right(7),
            QString(*customer.phone).remove(QLatin1Char(' ')),
            customer.email->section(QLatin1Char('@'), 0, 0)};
}

QCoro::Task<void> readFromTable(CustomersRemoteRepository& remote, QString id)
{
    const std::optional<Customer> customer = co_await remote.fetchCustomer(std::move(id));
    benchmark::DoNotOptimize(customer);
}

std::map<int, double> searchMicrosBySize;

}  // namespace

static void BM_CustomerSearch(benchmark::State& state)
{
    if (DynamoClient::endpointOverride().isEmpty()) {
        state.SkipWithError("BRELVO_DYNAMODB_ENDPOINT is not set: start_peers first");
        return;
    }
    const int size = int(state.range(0));
    const auto makeStart = Watch::now();
    Shop shop(size);
    const double madeSeconds = std::chrono::duration<double>(Watch::now() - makeStart).count();

    std::unique_ptr<CustomersCopyRepository> copy = shop.copyRepository();
    const auto refreshStart = Watch::now();
    await(copy->refresh());
    const double refreshMillis = std::chrono::duration<double, std::milli>(Watch::now() - refreshStart).count();
    if (copy->copyState() != CustomersCopyState::fresh || copy->searchCopy(shop.customers[0].name).isEmpty()) {
        state.SkipWithError("the copy was not filled");
        return;
    }
    // A till starting again: the copy read from the device store into its index, a part each
    // turn of the event loop; a timer beside it measures the longest the loop was held.
    copy = shop.copyRepository();
    double longestTurnMillis = 0;
    auto lastTurn = Watch::now();
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Watch::now();
        longestTurnMillis =
            std::max(longestTurnMillis, std::chrono::duration<double, std::milli>(now - lastTurn).count());
        lastTurn = now;
    });
    beat.start();
    const auto loadStart = Watch::now();
    lastTurn = loadStart;
    await(copy->loaded());
    const double loadMillis = std::chrono::duration<double, std::milli>(Watch::now() - loadStart).count();
    beat.stop();

    std::mt19937 pick(7);
    QList<QStringList> queries;
    QStringList ids;
    for (int i = 0; i < 200; ++i) {
        const Customer& customer = shop.customers[int(pick() % kAskedAmong)];
        queries.append(queriesFor(customer));
        ids.append(customer.id);
    }
    const StringStore store = CustomersLocalRepository::customersStore(QStringLiteral("bench"));
    // The best of the runs: the machine is shared, and what is measured is the search, not the
    // others' load. Each run costs little beside a shop's making, so there are enough of them
    // that the best is found at every size.
    double searchMicros = 1e12;
    double readMicros = 1e12;
    double cloudReadMicros = 1e12;
    qsizetype found = 0;
    for (auto _ : state) {
        auto start = Watch::now();
        int searches = 0;
        for (const QStringList& typed : queries)
            for (const QString& query : typed) {
                found += copy->searchCopy(query).size();
                ++searches;
            }
        searchMicros = std::min(searchMicros, microsEach(Watch::now() - start, searches));
        start = Watch::now();
        for (const QString& id : ids)
            benchmark::DoNotOptimize(Customer::fromMap(shop.database->get(store, id)->toObject()));
        readMicros = std::min(readMicros, microsEach(Watch::now() - start, int(ids.size())));
        start = Watch::now();
        for (int i = 0; i < 50; ++i)
            await(readFromTable(*shop.remote, ids[i]));
        cloudReadMicros = std::min(cloudReadMicros, microsEach(Watch::now() - start, 50));
    }
    searchMicrosBySize[size] = searchMicros;
    state.counters["search_us"] = searchMicros;
    state.counters["found_each"] = double(found) / double(state.iterations() * queries.size() * queries[0].size());
    state.counters["device_read_us"] = readMicros;
    state.counters["table_read_us"] = cloudReadMicros;
    state.counters["x_device_read"] = searchMicros / readMicros;
    state.counters["x_table_read"] = searchMicros / cloudReadMicros;
    state.counters["refresh_ms"] = refreshMillis;
    state.counters["start_read_ms"] = loadMillis;
    state.counters["start_longest_turn_ms"] = longestTurnMillis;
    state.counters["made_s"] = madeSeconds;
    if (const auto smallest = searchMicrosBySize.find(2000); smallest != searchMicrosBySize.end())
        state.counters["x_search_at_2000"] = searchMicros / smallest->second;
    std::printf("%d customers: the copy read at start-up in %.0f ms, the longest turn %.1f ms\n", size, loadMillis,
                longestTurnMillis);
    std::printf(
        "%d customers: search %.2f us, %.2fx a device keyed read (%.2f us), %.3fx a table keyed read (%.0f us)%s\n",
        size, searchMicros, searchMicros / readMicros, readMicros, searchMicros / cloudReadMicros, cloudReadMicros,
        searchMicrosBySize.count(2000) && size != 2000 ? qPrintable(
            QStringLiteral(", %1x the search at 2,000").arg(searchMicros / searchMicrosBySize[2000], 0, 'f', 2))
                                                       : "");
}
BENCHMARK(BM_CustomerSearch)->Arg(2000)->Arg(20000)->Arg(200000)->Iterations(60)->Unit(benchmark::kMicrosecond);

// The index alone, without the peer: the same customers and searches, put into the index as the
// copy's load puts them. What the sizes cost here is the index's own memory, not the table's. A
// run takes a tenth of a millisecond, so there are many: a few would all fall in one moment of
// the machine's load.
static void BM_CustomerSearchIndexAlone(benchmark::State& state)
{
    const int size = int(state.range(0));
    std::mt19937 random(1);
    QList<Customer> customers;
    CustomerSearchIndex index;
    for (int i = 0; i < size; ++i) {
        Customer customer = makeCustomer(i, random);
        customer.refreshSarch();
        customers.append(customer);
        index.put(std::move(customer));
    }
    std::mt19937 pick(7);
    QList<QStringList> terms;
    for (int i = 0; i < 200; ++i)
        for (const QString& query : queriesFor(customers[int(pick() % kAskedAmong)]))
            terms.append(CustomersTableRepository::searchTerms(query));
    static std::map<int, double> microsBySize;
    double best = 1e12;
    for (auto _ : state) {
        const auto start = Watch::now();
        for (const QStringList& typed : terms)
            benchmark::DoNotOptimize(index.search(typed).size());
        best = std::min(best, microsEach(Watch::now() - start, int(terms.size())));
    }
    microsBySize[size] = best;
    state.counters["search_us"] = best;
    if (const auto smallest = microsBySize.find(2000); smallest != microsBySize.end())
        state.counters["x_search_at_2000"] = best / smallest->second;
}
BENCHMARK(BM_CustomerSearchIndexAlone)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
