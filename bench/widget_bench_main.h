#pragma once

// The main of a benchmark that draws widgets: a QApplication on the offscreen platform unless
// another is asked for, then every registered benchmark.

#include <QApplication>

#include <benchmark/benchmark.h>

namespace brelvo::bench {

inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace brelvo::bench
