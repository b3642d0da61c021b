#pragma once

// What the terminal tests share: a container on a fake clock whose terminal requests go to the
// test's https fakes, trusting only the test certificate, with the trace captured; and a
// consumer that drains a payment's reports while the test moves the clock.

#include "fake_clock.h"
#include "run_task.h"
#include "test_tls.h"

#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "base/di/provider_container.h"
#include "features/payments/services/payment_api.h"
#include "features/payments/services/terminal_support.h"
#include "utils/debug_logger_service.h"
#include "utils/logging_providers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace brelvo::test {

template <typename T>
std::shared_ptr<T> borrowed(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

inline QJsonObject reportJson(const PaymentApiResult& report)
{
    return QJsonDocument::fromJson(report.apiResponseJson.value_or("{}").toUtf8()).object();
}

struct ReportLog {
    std::vector<PaymentApiResult> reports;
    bool done = false;

    const PaymentApiResult& last() const { return reports.back(); }
    std::vector<QString> states() const
    {
        std::vector<QString> names;
        for (const PaymentApiResult& report : reports)
            names.push_back(report.result);
        return names;
    }
};

inline QCoro::Task<void> drainReports(PaymentReports reports, std::shared_ptr<ReportLog> log)
{
    QCORO_FOREACH(const PaymentApiResult& report, reports)
    {
        log->reports.push_back(report);
    }
    log->done = true;
}

// Starts consuming; the first report is asked for at once.
inline std::shared_ptr<ReportLog> consume(PaymentReports reports)
{
    auto log = std::make_shared<ReportLog>();
    QCoro::Task<void> task = drainReports(std::move(reports), log);
    Q_UNUSED(task);
    return log;
}

// Moves the fake clock from timer to timer until `done` or nothing more is waiting. A short
// wait (a poll's pause) passes after the network has had a moment; a long one (a request's
// deadline) only once nothing has moved for two seconds, so a slow handshake on a loaded
// machine is not taken for silence. `progress` counts what has happened so far.
template <typename Condition, typename Progress>
bool settleWith(FakeClock& clock, Condition done, Progress progress, int steps = 400)
{
    for (int i = 0; i < steps; ++i) {
        if (waitUntil(done, std::chrono::milliseconds(40)))
            return true;
        auto next = clock.nextDueIn();
        if (next && *next >= std::chrono::seconds(5)) {
            const auto before = progress();
            waitUntil([&] { return done() || progress() != before; }, std::chrono::milliseconds(2000));
            if (done())
                return true;
            if (progress() != before)
                continue;
            next = clock.nextDueIn();
        }
        if (next)
            clock.advance(*next);
    }
    return done();
}

template <typename Condition>
bool settle(FakeClock& clock, Condition done, int steps = 400)
{
    return settleWith(
        clock, done, [] { return 0; }, steps);
}

inline bool settle(FakeClock& clock, const std::shared_ptr<ReportLog>& log, int steps = 400)
{
    return settleWith(
        clock, [log] { return log->done; }, [log] { return log->reports.size(); }, steps);
}

// Runs `task` while the clock moves; its value, or what it threw.
template <typename T>
T settledTask(FakeClock& clock, QCoro::Task<T> task)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    QCoro::Task<void> driver = [](QCoro::Task<T> t, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            out->value.emplace(co_await std::move(t));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    Q_UNUSED(driver);
    if (!settle(clock, [outcome] { return outcome->done; }))
        throw TaskTimedOut("the task did not finish while the clock moved");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

struct TerminalContainer {
    // On `shared` (a signed-in session's clock) when given, else on a clock of its own.
    explicit TerminalContainer(FakeClock* shared = nullptr) : clock(shared ? *shared : ownClock)
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // Every line, however many: the logger itself keeps only the newest.
        QObject::connect(&logger, &DebugLoggerService::stream, [this](const QList<DebugLogEntry>& entries) {
            if (!entries.isEmpty())
                captured << entries.front().message;
        });
    }
    explicit TerminalContainer(std::vector<Override> more) : TerminalContainer() { open(std::move(more)); }

    void open(std::vector<Override> more = {})
    {
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(borrowed<Clock>(&clock)),
            debugLoggerProvider.overrideWithValue(borrowed(&logger)),
            terminalTlsProvider.overrideWithValue(
                std::make_shared<QSslConfiguration>(TestTlsIdentity::shared().clientConfiguration())),
        };
        for (Override& override : more)
            overrides.push_back(std::move(override));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Every trace and log line so far, oldest first.
    const QStringList& capturedLines() const { return captured; }

    FakeClock ownClock;
    FakeClock& clock;
    DebugLoggerService logger{clock};
    QStringList captured;
    std::unique_ptr<ProviderContainer> container;
};

inline Override terminalAddresses(QString windcave, QString verifone = QStringLiteral("https://127.0.0.1:9/api/v2"),
                                  QString smartpay = QStringLiteral("https://127.0.0.1:9/POS"))
{
    return terminalBaseAddressesProvider.overrideWithValue(
        std::make_shared<TerminalBaseAddresses>(std::move(windcave), std::move(verifone), std::move(smartpay)));
}

}  // namespace brelvo::test
