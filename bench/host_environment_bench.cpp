#include "src/app/host_environment.h"

#include <benchmark/benchmark.h>

// The application asks whether a native plug-in is there on paths such as opening a file dialog.
static void BM_HasPlugin(benchmark::State& state)
{
    const brelvo::HostEnvironment host({}, {"charset_converter", "file_selector", "secure_storage", "audio_recorder",
                                            "share", "url_launcher"}, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(host.hasPlugin(QStringLiteral("url_launcher")));
}
BENCHMARK(BM_HasPlugin);

BENCHMARK_MAIN();
