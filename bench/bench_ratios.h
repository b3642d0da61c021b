#pragma once

// Prints as usual and keeps each run's real time a iteration, for the ratios of the goals: each
// goal is one run against a reference run of the same program, so the machine's load weighs on
// both alike.

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace brelvo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                m_seconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    // The seconds a iteration of the first run whose name starts with `name` (its median where
    // --benchmark_repetitions made one); negative when there is none.
    double seconds(const std::string& name) const
    {
        double found = -1;
        for (const auto& [run, value] : m_seconds) {
            if (run.rfind(name, 0) != 0)
                continue;
            if (run.size() > 7 && run.compare(run.size() - 7, 7, "_median") == 0)
                return value;
            if (found < 0 && run.find("_mean") == std::string::npos && run.find("_stddev") == std::string::npos &&
                run.find("_cv") == std::string::npos)
                found = value;
        }
        return found;
    }

    // "what: 1.40x (goal at most 3x) met": the time of `of` over the time of `to`.
    void printAtMost(const char* what, const std::string& of, const std::string& to, double goal) const
    {
        print(what, of, to, goal, true);
    }
    // The same for a goal of speed: the time of `to` over the time of `of`, at least `goal`.
    void printAtLeast(const char* what, const std::string& of, const std::string& to, double goal) const
    {
        print(what, of, to, goal, false);
    }

    static void printLoad()
    {
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        if (loadavg.open(QIODevice::ReadOnly))
            std::printf("load average (1, 5, 15 min): %s\n",
                        loadavg.readAll().split(' ').mid(0, 3).join(' ').constData());
    }

private:
    void print(const char* what, const std::string& of, const std::string& to, double goal, bool atMost) const
    {
        const double a = seconds(of), b = seconds(to);
        if (a <= 0 || b <= 0) {
            std::printf("%-66s not measured\n", what);
            return;
        }
        const double ratio = atMost ? a / b : b / a;
        const bool met = atMost ? ratio <= goal : ratio >= goal;
        std::printf("%-66s %6.2fx (goal %s %.1fx) %s\n", what, ratio, atMost ? "at most" : "at least", goal,
                    met ? "met" : "NOT MET");
    }

    std::map<std::string, double> m_seconds;
};

}  // namespace brelvo::bench
