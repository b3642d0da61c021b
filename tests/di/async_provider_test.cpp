/*
 * Runs asynchronous providers in a real ProviderContainer and checks which states a listener sees
 * while runs start, get replaced, fail and finish. The builders of siteProvider and reportProvider
 * stop at a Gate that the test opens; open() resumes the coroutine inside the call, so a read on
 * the next line already sees the outcome. Builders that sleep need test::waitUntil instead.
 * Providers are constants shared by the tests, so the globals their builders use are reset before
 * a test creates its container.
 */
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider_family.h"
#include "base/di/stream_provider.h"

#include "run_task.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <coroutine>

using namespace brelvo;

namespace {

// A point a run waits at until the test lets it go on.
class Gate {
public:
    // Suspends every time and leaves the coroutine's handle in the gate. A gate has room for one
    // waiter, so each run gets a gate of its own.
    struct Wait {
        Gate* gate;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiter = waiter; }
        void await_resume() const {}
    };
    Wait wait() { return Wait{this}; }
    // Needs a waiting run, as resuming a null handle is undefined. The handle is cleared before
    // the resume, because the run goes on inside this call and could store a new one.
    void open() { std::exchange(m_waiter, nullptr).resume(); }
    bool isWaiting() const { return bool(m_waiter); }

private:
    std::coroutine_handle<> m_waiter;
};

std::vector<std::unique_ptr<Gate>> gates;
std::vector<bool> runSawItWasReplaced;

const FutureProvider<QString> siteProvider{[](Ref& ref) -> QCoro::Task<QString> {
    // Taken before the wait and kept in the coroutine's frame, so the run can still ask it after
    // being replaced. The number of gates so far gives the run number: 0 for the first run, 1 for
    // the next.
    const auto token = ref.cancellationToken();
    const int run = int(gates.size());
    gates.push_back(std::make_unique<Gate>());
    co_await gates.back()->wait();
    runSawItWasReplaced.push_back(token.isCancelled());
    co_return QStringLiteral("site %1").arg(run);
}};

TEST(FutureProvider, RunThatFinishesAfterItsReplacementChangesNothing)
{
    gates.clear();
    runSawItWasReplaced.clear();
    ProviderContainer container;
    std::vector<QString> seen;
    auto subscription = container.listen(siteProvider, [&](const AsyncValue<QString>& value) {
        seen.push_back(value.isLoading() ? QStringLiteral("loading") : value.value());
    });
    EXPECT_TRUE(container.read(siteProvider).isLoading());

    container.invalidate(siteProvider);
    ASSERT_EQ(gates.size(), 2u);
    // The replacement finishes first and sets "site 1"; the older run then resumes, sees its token
    // cancelled and returns "site 0", which is dropped.
    gates[1]->open();
    gates[0]->open();

    EXPECT_EQ(container.read(siteProvider).value(), "site 1");
    // listen does not report the state it finds, so this "loading" comes from the invalidation.
    EXPECT_EQ(seen, (std::vector<QString>{"loading", "site 1"}));
    EXPECT_EQ(runSawItWasReplaced, (std::vector<bool>{false, true}));
}

TEST(FutureProvider, OverrideGivesItsValueAtOnce)
{
    ProviderContainer container{{siteProvider.overrideWithValue(QStringLiteral("test site"))}};
    EXPECT_EQ(container.read(siteProvider).value(), "test site");
}

struct RecordingObserver : ProviderObserver {
    void providerDidFail(ProviderContainer&, const ProviderBase& provider, const std::exception_ptr& error) override
    {
        failed.push_back(&provider);
        try {
            // Rethrowing gives back the type behind the exception_ptr. Only AppException is
            // caught, so a failure of another type would leave the observer as an exception.
            std::rethrow_exception(error);
        } catch (const AppException& e) {
            messages.push_back(e.userMessage());
        }
    }
    std::vector<const ProviderBase*> failed;
    std::vector<QString> messages;
};

int userRuns = 0;
bool userFails = true;
const FutureProvider<QString> userProvider{[](Ref&) -> QCoro::Task<QString> {
    ++userRuns;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (userFails)
        throw AppException(QStringLiteral("User not found"));
    co_return QStringLiteral("Aroha");
}};
const Provider<int> syncFailureProvider{[](Ref&) -> int { throw AppException(QStringLiteral("never built")); }};

TEST(FutureProvider, FailedRunStaysFailedUntilInvalidatedAndIsReportedOnce)
{
    userRuns = 0;
    userFails = true;
    RecordingObserver observer;
    ProviderContainer container({}, &observer);
    auto subscription = container.listen(userProvider, [](const AsyncValue<QString>&) {});
    EXPECT_TRUE(test::waitUntil([&] { return !container.read(userProvider).isLoading(); }));

    // With the cause gone, a read that started a new run would succeed and raise userRuns to 2;
    // the stored failure has to answer instead.
    userFails = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(container.read(userProvider).hasError());
    EXPECT_THROW(container.read(userProvider).value(), AppException);
    EXPECT_EQ(userRuns, 1);
    EXPECT_EQ(observer.messages, std::vector<QString>{"User not found"});
    EXPECT_EQ(observer.failed, std::vector<const ProviderBase*>{&userProvider});

    // A sync build that throws produced no value, so the observer does not hear of it.
    EXPECT_THROW(container.read(syncFailureProvider), AppException);
    EXPECT_EQ(observer.failed.size(), 1u);

    container.invalidate(userProvider);
    EXPECT_TRUE(test::waitUntil([&] { return container.read(userProvider).hasValue(); }));
    EXPECT_EQ(container.read(userProvider).value(), "Aroha");
}

const FutureProviderFamily<QString, QString> customerByIdProvider{
    AutoDispose, [](Ref&, const QString& id) -> QCoro::Task<QString> {
        // id is a reference and is read after the suspension, so the argument has to outlive the
        // run.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return "customer " + id;
    }};

TEST(FutureProvider, FamilyMemberLoadsForItsArgumentAndGoesWithItsListener)
{
    ProviderContainer container;
    const auto& member = customerByIdProvider(QStringLiteral("c-7"));
    auto subscription = container.listen(member, [](const AsyncValue<QString>&) {});
    EXPECT_TRUE(test::waitUntil([&] { return container.read(member).hasValue(); }));
    EXPECT_EQ(container.read(member).value(), "customer c-7");

    subscription.close();
    EXPECT_FALSE(container.exists(member));
}

// A stream fed by a signal, as a service's change notifications feed a screen's list.
class Ticker : public QObject {
    Q_OBJECT
signals:
    void ticked(int value);
};
Ticker* ticker = nullptr;
std::vector<StreamSink<int>> sinks;

// The coroutine ends at once but its stream goes on: the connection holds a copy of the sink and
// feeds it until the run is disposed. Nothing is awaited, so the co_return is what makes this a
// coroutine.
const StreamProvider<int> tickProvider{[](Ref& ref, StreamSink<int> sink) -> QCoro::Task<void> {
    sinks.push_back(sink);
    sink.add(0);
    const auto connection = QObject::connect(ticker, &Ticker::ticked, [sink](int value) { sink.add(value); });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    co_return;
}};

TEST(StreamProvider, GivesEveryValueOfItsRunAndNoneOfAReplacedOne)
{
    // Declared before the container, so it is still alive when the container's end disconnects
    // from it.
    Ticker source;
    ticker = &source;
    sinks.clear();
    ProviderContainer container;
    std::vector<int> seen;
    auto subscription = container.listen(tickProvider, [&](const AsyncValue<int>& value) {
        if (const int* v = value.valueOrNull())
            seen.push_back(*v);
    });
    EXPECT_EQ(container.read(tickProvider).value(), 0);

    emit source.ticked(4);
    emit source.ticked(4);
    container.invalidate(tickProvider);
    sinks.front().add(99);   // the replaced run's sink
    emit source.ticked(5);

    EXPECT_FALSE(sinks.front().isActive());
    // The first run's 0 was there before the listener; the 0 here comes from the new run. Equal
    // values are each told (4, 4), 99 is ignored, and 5 arrives once.
    EXPECT_EQ(seen, (std::vector<int>{4, 4, 0, 5}));
}


class ReportDay : public Notifier<int> {
public:
    void set(int day) { setState(day); }

protected:
    int build(Ref&) override { return 1; }
};
const NotifierProvider<ReportDay> reportDayProvider;
std::vector<std::unique_ptr<Gate>> reportGates;
bool reportFails = false;

const FutureProvider<QString> reportProvider{[](Ref& ref) -> QCoro::Task<QString> {
    // Watched before the wait and copied, so a run keeps the day it started with. reportFails is
    // read only after the gate opens.
    const int day = ref.watch(reportDayProvider);
    reportGates.push_back(std::make_unique<Gate>());
    co_await reportGates.back()->wait();
    if (reportFails)
        throw std::runtime_error("report failed");
    co_return QStringLiteral("day %1").arg(day);
}};

// Invalidating the provider itself counts as refreshing, a change in a provider it watches as
// reloading; in both cases the last value stays readable.
TEST(FutureProvider, NewRunKeepsTheLastValueAndSaysWhyItRuns)
{
    reportGates.clear();
    reportFails = false;
    ProviderContainer container;
    auto subscription = container.listen(reportProvider, [](const AsyncValue<QString>&) {});
    EXPECT_FALSE(container.read(reportProvider).isRefreshing());
    reportGates.back()->open();

    container.invalidate(reportProvider);
    const AsyncValue<QString>& refreshing = container.read(reportProvider);
    EXPECT_TRUE(refreshing.isLoading());
    EXPECT_TRUE(refreshing.isRefreshing());
    EXPECT_EQ(*refreshing.latestValue(), "day 1");
    reportGates.back()->open();

    container.read(reportDayProvider.notifier()).set(2);
    const AsyncValue<QString>& reloading = container.read(reportProvider);
    EXPECT_TRUE(reloading.isReloading());
    EXPECT_FALSE(reloading.isRefreshing());
    EXPECT_EQ(*reloading.latestValue(), "day 1");

    // The run that fails is the one for day 2, so "day 1" is still the last value. The error in
    // turn stays readable until a run succeeds.
    reportFails = true;
    reportGates.back()->open();
    const AsyncValue<QString>& failed = container.read(reportProvider);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(*failed.latestValue(), "day 1");

    container.invalidate(reportProvider);
    EXPECT_TRUE(container.read(reportProvider).isRefreshing());
    EXPECT_NE(container.read(reportProvider).latestError(), nullptr);
    reportFails = false;
    reportGates.back()->open();
    EXPECT_EQ(container.read(reportProvider).value(), "day 2");
    EXPECT_EQ(container.read(reportProvider).latestError(), nullptr);
}

}  // namespace

#include "async_provider_test.moc"
