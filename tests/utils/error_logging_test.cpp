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
#include "run_task.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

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
    QObject::connect(&logger, &DebugLoggerService::stream,
                     [&](const QList<DebugLogEntry>& entries) { published << int(entries.size()); });
    testing::internal::CaptureStdout();
    for (int i = 1; i <= 201; ++i) {
        logger.log(QStringLiteral("SyncEvent"), QStringLiteral("event %1").arg(i), QJsonObject{{"n", i}});
        clock.advance(std::chrono::seconds(1));
    }
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.substr(0, 31), "[09:05:03] [SyncEvent] event 1\n");

    const QList<DebugLogEntry> logs = logger.logs();
    ASSERT_EQ(logs.size(), 200);
    EXPECT_EQ(logs.front().message, QStringLiteral("event 201"));
    EXPECT_EQ(logs.back().message, QStringLiteral("event 2"));
    EXPECT_EQ(logs.front().toString(), QStringLiteral("[09:08:23] [SyncEvent] event 201"));
    EXPECT_EQ(published.size(), 201);
    EXPECT_EQ(published.back(), 200);

    logger.clear();
    EXPECT_TRUE(logger.logs().isEmpty());
    EXPECT_EQ(published.back(), 0);
    logger.log(QStringLiteral("Roster"), QStringLiteral("after clear"));
    EXPECT_EQ(logger.logs().size(), 1);
}

TEST_F(Logging, ErrorsAreLoggedAsAppErrorWithOrWithoutTheirStack)
{
    testing::internal::CaptureStdout();
    errors.logError(std::make_exception_ptr(std::runtime_error("socket closed")));
    errors.logError(std::make_exception_ptr(std::runtime_error("bad reply")), QStringLiteral("#0 main"));
    errors.logAppException(AppException(QStringLiteral("Password is too weak")));
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

    EXPECT_TRUE(console.startsWith(QStringLiteral("socket closed, null\n"))) << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("bad reply, #0 main\n")));
    const QList<DebugLogEntry> logs = logger.logs();
    ASSERT_EQ(logs.size(), 3);
    EXPECT_EQ(logs[2].tag, QStringLiteral("AppError"));
    EXPECT_EQ(logs[2].data, (QJsonObject{{"hasStackTrace", false}}));
    EXPECT_EQ(logs[1].data, (QJsonObject{{"hasStackTrace", true}}));
    EXPECT_EQ(logs[0].message, QStringLiteral("Password is too weak"));
    EXPECT_FALSE(logs[0].data.has_value());
}

TEST_F(Logging, FunnelTakesWhatEscapesTimersSlotsAndEventHandlersAndGoesOn)
{
    registerErrorHandlers(errors);
    QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); });
    QObject sender;
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     [](const QString&) { throw AppException(QStringLiteral("slot failed")); }, Qt::QueuedConnection);
    sender.setObjectName(QStringLiteral("renamed"));
    bool laterTimerRan = false;
    QTimer::singleShot(0, [&] { laterTimerRan = true; });
    EXPECT_TRUE(test::waitUntil([&] { return laterTimerRan; }));

    FaultyButton button;
    button.resize(40, 40);
    // Sent the way the window system's input is delivered (QTest's clicks bypass the event hook).
    for (int i = 0; i < 2; ++i) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&button, &press);
    }
    unregisterErrorHandlers();

    QStringList messages;
    for (const DebugLogEntry& entry : logger.logs())
        messages.prepend(entry.tag + QLatin1Char(' ') + entry.message);
    EXPECT_EQ(messages, (QStringList{"AppError timer failed", "AppError slot failed", "AppError Till drawer jammed",
                                     "AppError Till drawer jammed"}));
}

TEST_F(Logging, PageThatFailsToBuildIsReplacedByTheErrorPage)
{
    registerErrorHandlers(errors);
    QWidget host;
    QWidget* page = buildOrErrorPage([]() -> QWidget* { throw AppException(QStringLiteral("Password is too weak")); }, &host);
    unregisterErrorHandlers();

    ASSERT_NE(qobject_cast<ErrorPage*>(page), nullptr);
    EXPECT_EQ(page->parentWidget(), &host);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("errorPageTitle"))->text(), QStringLiteral("An error occurred"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("errorPageDetails"))->text(), QStringLiteral("Password is too weak"));
    ASSERT_EQ(logger.logs().size(), 1);
    EXPECT_EQ(logger.logs()[0].message, QStringLiteral("Password is too weak"));

    QLabel* built = nullptr;
    EXPECT_EQ(buildOrErrorPage([&] { return built = new QLabel(QStringLiteral("Till")); }, &host), built);
}

namespace {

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
    std::shared_ptr<DebugLoggerService> shared(&logger, [](DebugLoggerService*) {});
    AsyncErrorLogger observer;
    ProviderContainer container({debugLoggerProvider.overrideWithValue(shared)}, &observer);
    auto first = container.listen(weakPasswordProvider, [](const AsyncValue<QString>&) {});
    auto second = container.listen(brokenReplyProvider, [](const AsyncValue<QString>&) {});
    ASSERT_TRUE(test::waitUntil([&] { return logger.logs().size() == 2; }));

    const QList<DebugLogEntry> logs = logger.logs();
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
            if (const auto* entries = value.valueOrNull())
                seen << messages(*entries);
        });
        const auto* first = container.read(debugLogsStreamProvider).valueOrNull();
        ASSERT_NE(first, nullptr);
        seen << messages(*first);
        logger.log(QStringLiteral("Roster"), QStringLiteral("while open"));
        logger.clear();
        logger.log(QStringLiteral("Roster"), QStringLiteral("after clear"));
        EXPECT_EQ(seen, (QList<QStringList>{{"before the screen opened"},
                                            {"while open", "before the screen opened"},
                                            {},
                                            {"after clear"}}));
    }
    // Dropped with the last screen; the next screen starts again from the list as it is then.
    logger.log(QStringLiteral("Roster"), QStringLiteral("nobody looking"));
    auto later = container.listen(debugLogsStreamProvider, [](const AsyncValue<QList<DebugLogEntry>>&) {});
    const auto* first = container.read(debugLogsStreamProvider).valueOrNull();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(messages(*first), (QStringList{"nobody looking", "after clear"}));
}

TEST(AsyncDataAlerts, AFailedValueIsShownAsAnErrorAlertAndNothingElseIs)
{
    QWidget screen;
    TaskScope tasks([](std::exception_ptr) { ADD_FAILURE() << "the alert does not fail"; });
    screen.show();
    AsyncDataAlerts::showAlertDialogOnError(AsyncValue<int>::loading(), &screen, tasks);
    AsyncDataAlerts::showAlertDialogOnError(AsyncValue<int>::data(3), &screen, tasks);
    const auto failed = AsyncValue<int>::error(std::make_exception_ptr(WeakPasswordException()));
    // Loading again while the old failure is kept is still loading.
    AsyncDataAlerts::showAlertDialogOnError(AsyncValue<int>::loadingAgain(failed, AsyncValue<int>::Rerun::refresh),
                                            &screen, tasks);
    EXPECT_EQ(screen.findChild<AlertDialog*>(), nullptr);

    AsyncDataAlerts::showAlertDialogOnError(failed, &screen, tasks);
    auto* alert = screen.findChild<AlertDialog*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Error"));
    QStringList texts;
    for (const QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{"Error", "Password is too weak"}));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(alert->cancelButton(), nullptr);
    QPointer<AlertDialog> closing = alert;
    alert->defaultButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return closing.isNull(); }));
}
