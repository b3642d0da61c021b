#include "common_widgets/alert_dialog.h"
#include "common_widgets/async_data_alerts.h"
#include "common_widgets/error_page.h"
#include "base/async/task_scope.h"
#include "base/di/future_provider.h"
#include "exceptions/account_exceptions.h"
#include "exceptions/app_exception.h"
#include "utils/debug_logger_service.h"
#include "utils/error_handlers.h"
#include "utils/async_error_logger.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include "fake_clock.h"
#include "log_capture.h"
#include "run_task.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// Set only where the compiler reports the address sanitizer. The two conditions are nested because
// a compiler without __has_feature could not parse the inner one.
#define BRELVO_LEAK_CHECKS 1
#endif
#endif

using namespace brelvo;

namespace {

// The order of the members matters: the logger is built on the clock and the error logger on the
// logger, and they are destroyed in reverse.
struct Logging : ::testing::Test {
    test::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3), QTimeZone("Pacific/Auckland"))};
    DebugLoggerService logger{clock};
    ErrorLogger errors{logger};
};

// Throws out of its own input handler, as a faulty screen would.
class FaultyButton : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw AppException(QStringLiteral("Till drawer jammed")); }
};

}  // namespace

TEST_F(Logging, KeepsTheNewest200EntriesNewestFirstWithTheirTextForm)
{
    QList<int> published;
    // Notes only the length of each published list, which is enough to see one publication per
    // entry, the cap, and the empty list after a clear.
    QObject::connect(&logger, &DebugLoggerService::stream,
                     [&](const QList<DebugLogEntry>& entries) { published << int(entries.size()); });
    test::LogCapture console;
    // One entry more than the log keeps, each a second after the last. Entry 201 is therefore
    // stamped 200 seconds after 09:05:03, which is 09:08:23, and entry 1 is the one pushed out.
    for (int i = 1; i <= 201; ++i) {
        logger.log(QStringLiteral("SyncEvent"), QStringLiteral("event %1").arg(i), QJsonObject{{"n", i}});
        clock.advance(std::chrono::seconds(1));
    }
    // The cap holds for the kept list only; the console has had a line for each entry.
    ASSERT_EQ(console.lines().size(), 201);
    EXPECT_EQ(console.lines().front().message, QStringLiteral("[09:05:03] [SyncEvent] event 1"));
    EXPECT_EQ(console.lines().front().category, QStringLiteral("brelvo.log"));
    EXPECT_EQ(console.lines().front().type, QtDebugMsg);   // a developer's line, off on a shop's console

    const QList<DebugLogEntry> logs = logger.logs();
    ASSERT_EQ(logs.size(), 200);
    EXPECT_EQ(logs.front().message, QStringLiteral("event 201"));
    EXPECT_EQ(logs.back().message, QStringLiteral("event 2"));
    EXPECT_EQ(logs.front().toString(), QStringLiteral("[09:08:23] [SyncEvent] event 201"));
    EXPECT_EQ(published.size(), 201);
    EXPECT_EQ(published.back(), 200);

    logger.clear();
    EXPECT_TRUE(logger.logs().isEmpty());
    // Clearing publishes too, so a screen that follows the log empties with it.
    EXPECT_EQ(published.back(), 0);
    logger.log(QStringLiteral("Roster"), QStringLiteral("after clear"));
    EXPECT_EQ(logger.logs().size(), 1);
}

TEST_F(Logging, ErrorsAreLoggedAsAppErrorWithOrWithoutTheirStack)
{
    test::LogCapture console;
    // The three calls differ in what they carry: no stack, a given stack, and an application
    // exception logged by its message alone.
    errors.logError(std::make_exception_ptr(std::runtime_error("socket closed")));
    errors.logError(std::make_exception_ptr(std::runtime_error("bad reply")), QStringLiteral("#0 main"));
    errors.logAppException(AppException(QStringLiteral("Password is too weak")));

    // Each error is a warning of its own category, then the debug log's (debug) line of it.
    EXPECT_EQ(console.problems(),
              (QStringList{"brelvo.errors: socket closed, null", "brelvo.errors: bad reply, #0 main",
                           "brelvo.errors: Password is too weak"}));
    EXPECT_EQ(console.messages(QtDebugMsg).size(), 3);
    const QList<DebugLogEntry> logs = logger.logs();
    ASSERT_EQ(logs.size(), 3);
    // Index 2 is the first error, as the newest comes first. Its data records only whether a stack
    // was given, while the application exception below has no data at all.
    EXPECT_EQ(logs[2].tag, QStringLiteral("AppError"));
    EXPECT_EQ(logs[2].data, (QJsonObject{{"hasStackTrace", false}}));
    EXPECT_EQ(logs[1].data, (QJsonObject{{"hasStackTrace", true}}));
    EXPECT_EQ(logs[0].message, QStringLiteral("Password is too weak"));
    EXPECT_FALSE(logs[0].data.has_value());
}

TEST_F(Logging, FunnelTakesWhatEscapesTimersSlotsAndEventHandlersAndGoesOn)
{
    // The handlers are installed for the whole process and refer to this fixture's error logger,
    // so they must be taken off again before the test ends.
    registerErrorHandlers(errors);
    QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); });
    QObject sender;
    // Queued, so the slot runs from the event loop. Connected directly, it would throw out of
    // setObjectName() into the test itself.
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     [](const QString&) { throw AppException(QStringLiteral("slot failed")); }, Qt::QueuedConnection);
    sender.setObjectName(QStringLiteral("renamed"));
    bool laterTimerRan = false;
    // Posted last, so its running shows that the loop went on after both exceptions.
    QTimer::singleShot(0, [&] { laterTimerRan = true; });
    EXPECT_TRUE(test::waitUntil([&] { return laterTimerRan; }));

    FaultyButton button;
    button.resize(40, 40);
    // Sent the way the window system's input is delivered (QTest's clicks bypass the event hook).
    // Qt's Gui and Widgets are built without exception cleanups, so the throw skips the
    // destructors of QApplication::notify's own copy of the event and its QPointer to the button;
    // the leak checker cannot name those from its short stacks, so it skips these two deliveries.
    for (int i = 0; i < 2; ++i) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
#ifdef BRELVO_LEAK_CHECKS
        __lsan::ScopedDisabler qtLocalsLeftByTheThrow;
#endif
        QCoreApplication::sendEvent(&button, &press);
    }
    unregisterErrorHandlers();

    QStringList messages;
    // Prepending turns the newest-first log into the order in which things happened.
    for (const DebugLogEntry& entry : logger.logs())
        messages.prepend(entry.tag + QLatin1Char(' ') + entry.message);
    EXPECT_EQ(messages, (QStringList{"AppError timer failed", "AppError slot failed", "AppError Till drawer jammed",
                                     "AppError Till drawer jammed"}));
}

TEST_F(Logging, PageThatFailsToBuildIsReplacedByTheErrorPage)
{
    registerErrorHandlers(errors);
    QWidget host;
    // The builder throws before it returns a widget, so the caller gets an ErrorPage in its place,
    // under the same parent. The error reaches the log as well.
    QWidget* page = buildOrErrorPage([]() -> QWidget* { throw AppException(QStringLiteral("Password is too weak")); }, &host);
    unregisterErrorHandlers();

    ASSERT_NE(qobject_cast<ErrorPage*>(page), nullptr);
    EXPECT_EQ(page->parentWidget(), &host);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("errorPageTitle"))->text(), QStringLiteral("An error occurred"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("errorPageDetails"))->text(), QStringLiteral("Password is too weak"));
    ASSERT_EQ(logger.logs().size(), 1);
    EXPECT_EQ(logger.logs()[0].message, QStringLiteral("Password is too weak"));

    QLabel* built = nullptr;
    // A builder that succeeds gets its own widget back, not a wrapper. gtest takes both sides by
    // reference, so "built" is compared after the call has set it.
    EXPECT_EQ(buildOrErrorPage([&] { return built = new QLabel(QStringLiteral("Till")); }, &host), built);
}

namespace {

// Both providers suspend once before they throw, so the failure arrives from the event loop after
// listen() has returned and not during it.
const FutureProvider<QString> weakPasswordProvider{[](Ref&) -> QCoro::Task<QString> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    throw WeakPasswordException();
}};
const FutureProvider<QString> brokenReplyProvider{[](Ref&) -> QCoro::Task<QString> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    throw std::runtime_error("unreadable reply");
}};

}  // namespace

TEST_F(Logging, FailedProvidersReachTheContainersErrorLogger)
{
    // The fixture owns the logger, so the shared pointer gets a deleter that does nothing; the
    // default one would delete a member.
    std::shared_ptr<DebugLoggerService> shared(&logger, [](DebugLoggerService*) {});
    // Declared before the container, which takes its address, and so destroyed after it.
    AsyncErrorLogger observer;
    ProviderContainer container({debugLoggerProvider.overrideWithValue(shared)}, &observer);
    // Listening is what starts a provider. The returned subscriptions are held in variables so
    // that both stay in use while the test waits.
    auto first = container.listen(weakPasswordProvider, [](const AsyncValue<QString>&) {});
    auto second = container.listen(brokenReplyProvider, [](const AsyncValue<QString>&) {});
    ASSERT_TRUE(test::waitUntil([&] { return logger.logs().size() == 2; }));

    const QList<DebugLogEntry> logs = logger.logs();
    // The observer follows the same split as ErrorLogger: an application exception is logged
    // without data, any other error with its stack flag.
    EXPECT_EQ(logs[1].tag, QStringLiteral("AppError"));
    EXPECT_EQ(logs[1].message, QStringLiteral("Password is too weak"));
    EXPECT_FALSE(logs[1].data.has_value());
    EXPECT_EQ(logs[0].message, QStringLiteral("unreadable reply"));
    EXPECT_EQ(logs[0].data, (QJsonObject{{"hasStackTrace", false}}));
}

TEST_F(Logging, TheLogStreamGivesTheCurrentListThenEveryPublishedOne)
{
    std::shared_ptr<DebugLoggerService> shared(&logger, [](DebugLoggerService*) {});
    ProviderContainer container({debugLoggerProvider.overrideWithValue(shared)});
    // Logged before anyone listens, so it can reach the screen only as part of the current list,
    // not as a publication.
    logger.log(QStringLiteral("Roster"), QStringLiteral("before the screen opened"));
    QList<QStringList> seen;
    const auto messages = [](const QList<DebugLogEntry>& entries) {
        QStringList list;
        for (const DebugLogEntry& entry : entries)
            list << entry.message;
        return list;
    };
    {
        auto screen = container.listen(debugLogsStreamProvider, [&](const AsyncValue<QList<DebugLogEntry>>& value) {
            // There is no list while the stream is still loading, so such states are passed over.
            if (const auto* entries = value.valueOrNull())
                seen << messages(*entries);
        });
        // The current list is read directly, not awaited. It shows up once in "seen", so the
        // listener was not called for it as well.
        const auto* first = container.read(debugLogsStreamProvider).valueOrNull();
        ASSERT_NE(first, nullptr);
        seen << messages(*first);
        logger.log(QStringLiteral("Roster"), QStringLiteral("while open"));
        logger.clear();
        logger.log(QStringLiteral("Roster"), QStringLiteral("after clear"));
        // One list for each step: the starting one, then one for each of log, clear and log. The
        // clear gives an empty list of its own and is not merged with its neighbours.
        EXPECT_EQ(seen, (QList<QStringList>{{"before the screen opened"},
                                            {"while open", "before the screen opened"},
                                            {},
                                            {"after clear"}}));
    }
    // Dropped with the last screen; the next screen starts again from the list as it is then.
    logger.log(QStringLiteral("Roster"), QStringLiteral("nobody looking"));
    // The block above ended the first subscription. This one must see the entry logged in between,
    // and not the last list the first screen was given.
    auto later = container.listen(debugLogsStreamProvider, [](const AsyncValue<QList<DebugLogEntry>>&) {});
    const auto* first = container.read(debugLogsStreamProvider).valueOrNull();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(messages(*first), (QStringList{"nobody looking", "after clear"}));
}

TEST(AsyncDataAlerts, AFailedValueIsShownAsAnErrorAlertAndNothingElseIs)
{
    QWidget screen;
    // The scope runs the alert's task, and its handler fails the test if an exception comes out of
    // that task.
    TaskScope tasks([](std::exception_ptr) { ADD_FAILURE() << "the alert does not fail"; });
    screen.show();
    AsyncDataAlerts::showAlertDialogOnError(AsyncValue<int>::loading(), &screen, tasks);
    AsyncDataAlerts::showAlertDialogOnError(AsyncValue<int>::data(3), &screen, tasks);
    const auto failed = AsyncValue<int>::error(std::make_exception_ptr(WeakPasswordException()));
    // Loading again while the old failure is kept is still loading.
    AsyncDataAlerts::showAlertDialogOnError(AsyncValue<int>::loadingAgain(failed, AsyncValue<int>::Rerun::refresh),
                                            &screen, tasks);
    // Loading, a value, and loading again with an old failure have all been tried by now, and none
    // may have opened an alert.
    EXPECT_EQ(screen.findChild<AlertDialog*>(), nullptr);

    AsyncDataAlerts::showAlertDialogOnError(failed, &screen, tasks);
    // Looked up with no wait, so the alert has to exist by the time the call returns.
    auto* alert = screen.findChild<AlertDialog*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Error"));
    QStringList texts;
    for (const QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    // The exact list also rules out extra labels: only the title and the exception's message are
    // shown.
    EXPECT_EQ(texts, (QStringList{"Error", "Password is too weak"}));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(alert->cancelButton(), nullptr);
    // QPointer turns null when the object is deleted, so this waits for the alert to be destroyed
    // and not just hidden.
    QPointer<AlertDialog> closing = alert;
    alert->defaultButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return closing.isNull(); }));
}

// The app's rules default and QT_LOGGING_RULES over it, in a process of their own (Qt reads the
// variable once, when the application starts).
struct LogRulesCase {
    // Becomes the last part of the test's name, where gtest allows only letters, digits and
    // underscores, and it must be unique among the cases.
    const char* name;
    QString rules;  // QT_LOGGING_RULES, none when empty
    // Everything the probe prints, in order, so a line too many fails as surely as a missing one.
    QStringList lines;
};
class LogRules : public ::testing::TestWithParam<LogRulesCase> {};
TEST_P(LogRules, DebugLinesAreOffUntilTheRulesTurnOneAreaOn)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are taken out of the inherited environment, so rules set on the developer's
    // machine cannot change the result.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("QT_LOGGING_CONF"));
    // The fixed pattern puts type and category on each line, which lets the expected lines tell a
    // debug line from a warning.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
    if (!GetParam().rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), GetParam().rules);
    probe.setProcessEnvironment(environment);
    // The probe's path is a string literal supplied by the build through this macro.
    probe.start(QStringLiteral(BRELVO_LOG_RULES_PROBE), {});
    // The limit keeps a hanging probe from blocking the whole run.
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0);
    // Qt's default handler writes to standard error here, hence that channel; the empty piece
    // after the last line break is dropped.
    const QStringList printed = QString::fromUtf8(probe.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(printed, GetParam().lines);
}
// Info and warning lines appear in every case, so the rules decide only about debug lines.
// "brelvo.pos.debug=true" adds the till's detail and leaves sign-in and the debug log quiet, while
// the wildcard adds all three.
INSTANTIATE_TEST_SUITE_P(Areas, LogRules, ::testing::Values(
    LogRulesCase{"ByDefault", QString(),
                 {"info brelvo.pos: till note", "warning brelvo.pos: till failure", "info brelvo.auth: sign-in note",
                  "warning brelvo.auth: sign-in failure"}},
    LogRulesCase{"TheTillsOn", QStringLiteral("brelvo.pos.debug=true"),
                 {"debug brelvo.pos: till detail", "info brelvo.pos: till note", "warning brelvo.pos: till failure",
                  "info brelvo.auth: sign-in note", "warning brelvo.auth: sign-in failure"}},
    LogRulesCase{"TheDebugLogOn", QStringLiteral("brelvo.log.debug=true"),
                 {"info brelvo.pos: till note", "warning brelvo.pos: till failure", "info brelvo.auth: sign-in note",
                  "warning brelvo.auth: sign-in failure", "debug brelvo.log: [00:00:00] [PinDialog] Shown for the till"}},
    LogRulesCase{"EveryAreaOn", QStringLiteral("brelvo.*.debug=true"),
                 {"debug brelvo.pos: till detail", "info brelvo.pos: till note", "warning brelvo.pos: till failure",
                  "debug brelvo.auth: sign-in detail", "info brelvo.auth: sign-in note",
                  "warning brelvo.auth: sign-in failure", "debug brelvo.log: [00:00:00] [PinDialog] Shown for the till"}}),
    [](const auto& info) { return std::string(info.param.name); });
