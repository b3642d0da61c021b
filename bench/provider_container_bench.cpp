/*
 * Times a repeated read of a built provider, one hash lookup to compare it with, and a state
 * change fanned out to a hundred listeners. Each benchmark does its setup before the timed loop,
 * so building and subscribing stay out of the figures.
 */
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace brelvo;

namespace {

class Counter : public Notifier<int> {
public:
    void bump() { setState(state() + 1); }

protected:
    int build(Ref&) override { return 0; }
};

const Provider<QString> siteNameProvider{[](Ref&) { return QStringLiteral("Main Street"); }};
const NotifierProvider<Counter> counterProvider;

}  // namespace

// Screens and services read built providers on every interaction.
static void BM_ReadBuiltProvider(benchmark::State& state)
{
    ProviderContainer container;
    container.read(siteNameProvider);
    for (auto _ : state)
        benchmark::DoNotOptimize(&container.read(siteNameProvider));
}
BENCHMARK(BM_ReadBuiltProvider);

// The yardstick a built read is held to: one lookup by address.
static void BM_HashLookup(benchmark::State& state)
{
    QHash<const void*, int> table;
    for (int i = 0; i < 64; ++i)
        table.insert(new int(i), i);
    // The key is taken from the table itself, so every timed lookup is a hit.
    const void* key = table.keyBegin().operator*();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.find(key));
    // The keys own the ints; the cast back is needed because deleting through a void pointer is
    // undefined.
    for (auto it = table.keyBegin(); it != table.keyEnd(); ++it)
        delete static_cast<const int*>(*it);
}
BENCHMARK(BM_HashLookup);

// One state change heard by a full screen of listeners.
static void BM_NotifyHundredListeners(benchmark::State& state)
{
    ProviderContainer container;
    // Declared after the container, so the subscriptions are destroyed before it.
    std::vector<ProviderSubscription> subscriptions;
    int heard = 0;
    for (int i = 0; i < 100; ++i)
        subscriptions.push_back(container.listen(counterProvider, [&heard](int) { ++heard; }));
    Counter& counter = container.read(counterProvider.notifier());
    for (auto _ : state)
        counter.bump();
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_NotifyHundredListeners);

BENCHMARK_MAIN();
