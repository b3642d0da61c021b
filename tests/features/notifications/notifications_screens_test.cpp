/*
 * Drives the notification centre, its debug log page and the bell widget against in-memory fakes
 * for the clock, the audit events, the log and the clipboard. The fixture puts those fakes into a
 * provider container, builds a screen on it inside one window, and runs the event loop by hand so
 * that pending work finishes before a check. Tests then change a fake, cause a new read or click a
 * control, and compare the texts, widgets and counters that result. The parameterised fixture at
 * the end reuses the same setup to take screenshots at a wide and a narrow width under two themes.
 * Widgets must go before the container they were built on, which the member order and the explicit
 * deletes see to.
 */
#include "fake_clock.h"
#include "features/pos/till_fixture.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/notifications/services/audit_events_provider.h"
#include "features/notifications/ui/debug_logs_screen.h"
#include "features/notifications/ui/notification_center_screen.h"
#include "features/notifications/ui/notification_icon_widget.h"
#include "utils/logging_providers.h"
#include "utils/url_opener_provider.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {

// The zone of the fake shop clock, kept apart from the +13:00 offset in the event stamps so that a
// row converted to shop time would show a different hour.
const QTimeZone kNewYork("America/New_York");

// The day's events the viewer is given, read per day and counted.
class DayAudit : public AuditService {
public:
    QCoro::Task<void> logEvent(AuditAction, QJsonObject, std::optional<QString>, std::optional<QString>) override
    {
        co_return;
    }
    QCoro::Task<void> logEventFor(AuditTarget, AuditAction, QJsonObject, std::optional<QString>,
                                  std::optional<QString>) override
    {
        co_return;
    }
    QCoro::Task<QList<AuditEvent>> getEventsByEntity(QString) override { co_return QList<AuditEvent>(); }
    // Answers by the calendar date of the range's start and ignores its end, so a day without an
    // entry in the hash gives an empty list. The read is counted before the failure is thrown, so
    // a failed read counts too.
    QCoro::Task<QList<AuditEvent>> getEventsByDateRange(QDateTime start, QDateTime, std::optional<AuditAction> action) override
    {
        ++reads;
        if (failure)
            throw AppException(*failure);
        // A copy of the day's list, so that filtering by action leaves the stored events as they
        // were for the next read.
        QList<AuditEvent> events = days.value(start.date());
        if (action)
            events.removeIf([&](const AuditEvent& event) { return event.action != *action; });
        co_return events;
    }
    // Keyed by the date of the range start as the screen passes it. Tests edit these lists in
    // place to stand for events that arrive or go between two reads.
    QHash<QDate, QList<AuditEvent>> days;
    // While this is set, a read throws with this text instead of returning events.
    std::optional<QString> failure;
    int reads = 0;
};

class RecordingOpener : public UrlOpener {
public:
    QCoro::Task<bool> openExternal(QUrl) override { co_return false; }
    void copyToClipboard(const QString& text) override { copied << text; }
    QStringList copied;
};

// The timestamp stays a plain string, which lets a test seed one that cannot be parsed.
AuditEvent eventAt(const QString& id, AuditAction action, const QString& timestamp, QJsonObject metadata = {})
{
    AuditEvent event;
    event.id = id;
    event.timestamp = timestamp;
    event.siteId = QStringLiteral("s1");
    event.actorName = QStringLiteral("Mia Tane");
    event.actorId = QStringLiteral("STAFF#st1");
    event.action = action;
    event.metadata = std::move(metadata);
    return event;
}

// A Monday in New York; the events were stamped in Auckland, thirteen hours ahead.
QList<AuditEvent> seededDay()
{
    // The one seeded event with an entity type and ID, so its opened row has those lines to show.
    // Its stamp, 21:48:18 at +13:00, is 03:48:18 in New York, so a row reading 21:48 proves that
    // the stamp's own offset is used.
    AuditEvent voided = eventAt("v", AuditAction::voucherVoided, "2026-03-02T21:48:18+13:00",
                                {{"reason", "Customer changed mind, refunded"}});
    voided.entityType = QStringLiteral("VOUCHER");
    voided.entityId = QStringLiteral("VCH-1042");
    // An action code the enum does not know keeps its raw text in unknownCode, which the row title
    // then shows in brackets.
    AuditEvent unknown = eventAt("u", AuditAction::unknown, "2026-03-02T16:10:00+13:00");
    unknown.unknownCode = QStringLiteral("till_exploded");
    // The 14:05 event stands ahead of the 16:10 one, and the tests expect the rows in this same
    // order, so the position in this list decides the row order and not the stamp. The last event
    // has a stamp that is not a time.
    return {voided,
            eventAt("d1", AuditAction::discountApplied, "2026-03-02T14:05:00+13:00",
                    {{"cartId", "C1"}, {"discountType", "percentage"}, {"discountValue", 10}}),
            unknown,
            eventAt("d2", AuditAction::discountApplied, "2026-03-02T13:00:00+13:00",
                    {{"cartId", "C1"}, {"discountType", "fixed"}, {"discountValue", 5}}),
            eventAt("f", AuditAction::foodSafetyDueDismissed, "2026-03-02T11:30:00+13:00",
                    {{"forms", QJsonArray{"Fridge temperatures", "Cleaning schedule"}}}),
            eventAt("x", AuditAction::cartItemDeleted, "not a time", {{"reason", "Wrong item"}})};
}

// Holds the fakes, the container and the window for one test. The screen is not built in the
// constructor, so a test can prepare the fakes or pass further overrides before it calls open().
class NotificationScreens : public testing::Test {
protected:
    // The override is static state shared by the whole process, so it is set once for the suite
    // and cleared afterwards to leave other suites unaffected.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    NotificationScreens()
    {
        clock.setTimeZone(kNewYork);
        // Ten in the morning of the day that has the seeded events, so the screen opens on them
        // without a day being picked.
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0), kNewYork));
        audit->days.insert(QDate(2026, 3, 2), seededDay());
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
    }

    // Replaces the fixture's container, which destroys the previous one unless the caller has
    // moved it away first. The reference returned is good until the next call.
    ProviderContainer& make(std::vector<Override> more = {})
    {
        // The clock is a fixture member, so its shared pointer gets a deleter that does nothing.
        // The pending count is read from the fixture when the provider is evaluated, so a later
        // change to it shows after an invalidate.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(audit)),
            debugLoggerProvider.overrideWithValue(logger),
            urlOpenerProvider.overrideWithValue(opener),
            pendingSyncCountProvider.overrideWith([this](Ref&) { return pending; }),
        };
        std::move(more.begin(), more.end(), std::back_inserter(overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        return *container;
    }
    void open(std::vector<Override> more = {})
    {
        centre = new NotificationCenterScreen(make(std::move(more)), ShellLinks{});
        // Adding the screen to the layout makes the window its parent, and so its owner; the
        // centre pointer only refers to it.
        window.layout()->addWidget(centre);
        window.resize(1280, 900);
        window.show();
        settle();
    }
    void settle()
    {
        // One pass can post further events, such as a layout request or the next step of a
        // coroutine, so several passes are made. Deferred deletes are not run by these calls.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    void choose(const QString& label)
    {
        // findText gives -1 for a label that is not in the list, which would clear the selection,
        // so the label must match an entry exactly.
        centre->filter()->setCurrentIndex(centre->filter()->findText(label));
        settle();
    }
    QStringList titles() const
    {
        QStringList shown;
        for (const AuditEventRow* row : centre->rows())
            shown << row->titleText();
        return shown;
    }
    DebugLogsScreen* openDebugLogs()
    {
        centre->debugLogsButton()->click();
        settle();
        // Null when no log page is open, so callers assert on the result before using it.
        return centre->debugLogs();
    }
    QStringList debugRows(DebugLogsScreen* page) const
    {
        const auto* list = page->findChild<DebugLogList*>();
        // An empty result means that the list is missing, hidden or without rows. Tests that care
        // which one it is also look at the empty label or the count text.
        return list && list->isVisible() ? list->rowTexts() : QStringList();
    }

    FakeClock clock;
    std::shared_ptr<DayAudit> audit = std::make_shared<DayAudit>();
    // Built on the clock before the constructor body sets the time, yet its entries are stamped
    // 10:00:00 and later 10:00:05, so it reads the clock at the moment of logging.
    std::shared_ptr<DebugLoggerService> logger = std::make_shared<DebugLoggerService>(clock);
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    AsyncValue<int> pending = AsyncValue<int>::data(0);
    // Declared after the fakes its overrides point to and before the window. Members are destroyed
    // in reverse order, so the widgets go first, then the container, then the fakes.
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    NotificationCenterScreen* centre = nullptr;
};

TEST_F(NotificationScreens, TheDayListsItsRowsNewestFirstInTheirOwnWallClockTime)
{
    open();
    EXPECT_EQ(titles(), (QStringList{"Voucher Voided", "Discount Applied", "Unknown action (till_exploded)",
                                     "Discount Applied", "Food Safety Forms Dismissed", "Cart Item Deleted"}));
    const QList<AuditEventRow*> rows = centre->rows();
    QStringList times, details;
    for (const AuditEventRow* row : rows) {
        times << row->timeText();
        details << row->detailsText();
    }
    // The hours are those written in the stamps, and the unparsable stamp gives dashes instead of
    // dropping its row.
    EXPECT_EQ(times, (QStringList{"21:48", "14:05", "16:10", "13:00", "11:30", "--:--"}));
    // Details depend on the metadata: a percentage discount of 10 reads 10%, a fixed one of 5
    // reads $5.00, a list of forms is joined with commas, and an event without metadata leaves the
    // text empty.
    EXPECT_EQ(details, (QStringList{"Customer changed mind, refunded", "Cart C1, 10%", "", "Cart C1, $5.00",
                                    "Fridge temperatures, Cleaning schedule", "Wrong item"}));
    EXPECT_EQ(rows[0]->objectName(), "audit-row-v");
    EXPECT_TRUE(rows[0]->isWide());

    // The filter: every known action after "All Events", in declaration order.
    QComboBox* filter = centre->filter();
    // One entry more than the known actions, for "All Events" at index 0, which puts the last
    // action at index kAuditActionCount.
    ASSERT_EQ(filter->count(), kAuditActionCount + 1);
    EXPECT_EQ(filter->itemText(0), "All Events");
    EXPECT_EQ(filter->itemText(1), "Discount");
    EXPECT_EQ(filter->itemText(kAuditActionCount), "Site Deleted");
    choose("Voucher Voided");
    EXPECT_EQ(titles(), QStringList{"Voucher Voided"});
    EXPECT_EQ(centre->actionFilter(), AuditAction::voucherVoided);
    choose("All Events");
    EXPECT_EQ(titles().size(), 6);
}

TEST_F(NotificationScreens, ATapOpensTheRowsPairsAndARebuiltListKeepsThem)
{
    open();
    AuditEventRow* row = centre->rows().first();
    EXPECT_TRUE(row->expandedTexts().isEmpty());
    // The point lies near the top of the row, on the part that is visible while the row is still
    // closed.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 20));
    settle();
    EXPECT_EQ(row->expandedTexts(),
              (QStringList{"Who: Mia Tane", "Time: Mon 02 Mar 2026, 21:48:18", "Entity: VOUCHER", "Entity ID: VCH-1042",
                           "Metadata:", "reason: Customer changed mind, refunded"}));
    centre->rows().last()->setExpanded(true);
    // value(1) is the second line, after the "Who" line, and gives an empty string if it is
    // absent. An opened row shows the raw stamp where the closed one shows dashes.
    EXPECT_EQ(centre->rows().last()->expandedTexts().value(1), "Time: not a time");

    // A pull from the top reads the day again, with an event more; the open row stays open, its
    // lines the same widgets.
    const QPointer<QWidget> title = row->findChild<QWidget*>("auditRowTitle");
    audit->days[QDate(2026, 3, 2)].append(eventAt("n", AuditAction::cartItemDeleted, "2026-03-02T09:00:00+13:00"));
    const int reads = audit->reads;
    QWidget* viewport = centre->findChild<QScrollArea*>("auditList")->viewport();
    // A pull 155 pixels down, from y 5 to y 160, made of a press and a release with the list at
    // its top.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(600, 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(600, 160));
    settle();
    // Exactly one more read, so the pull neither goes unnoticed nor loads the day twice.
    EXPECT_EQ(audit->reads, reads + 1);
    EXPECT_EQ(centre->rows().first(), row);
    EXPECT_TRUE(row->isExpanded());
    EXPECT_EQ(row->findChild<QWidget*>("auditRowTitle"), title.data());
    EXPECT_EQ(centre->rows().size(), 7);
}

// Another till's event comes in and one goes while the list is scrolled part way: the rows that
// stay are the same widgets, in their order, and the list stays where it was.
TEST_F(NotificationScreens, AListReadAgainKeepsItsRowsAndWhereItWasScrolledTo)
{
    open();
    // A window this low makes six rows overflow, which the scroll check needs. The assertion on
    // the maximum makes sure that the halfway position lies at least 20 pixels from the top.
    window.resize(700, 300);
    settle();
    QScrollBar* bar = centre->findChild<QScrollArea*>("auditList")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    const QList<AuditEventRow*> before = centre->rows();
    ASSERT_EQ(before.size(), 6);

    // This reference into the hash stays good because nothing is inserted under another key while
    // it is in use; the fake's read only looks values up.
    QList<AuditEvent>& day = audit->days[QDate(2026, 3, 2)];
    day.removeIf([](const AuditEvent& event) { return event.id == "d2"; });
    day.append(eventAt("n", AuditAction::cartItemDeleted, "2026-03-02T09:00:00+13:00"));
    centre->refresh();
    settle();
    const QList<AuditEventRow*> after = centre->rows();
    ASSERT_EQ(after.size(), 6);
    // The order goes from v, d1, u, d2, f, x to v, d1, u, f, x, n. The first three rows keep their
    // index, while f and x move from 4 and 5 to 3 and 4. Pointers are compared, so rows built anew
    // with equal text would fail.
    EXPECT_EQ(after.mid(0, 3), before.mid(0, 3));
    EXPECT_EQ(after.mid(3, 2), before.mid(4, 2));   // the row of "d2" went from between them
    EXPECT_EQ(after.last()->auditEvent().id, "n");
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(NotificationScreens, AnEmptyDayAndAFailedReadSayWhatIsWrong)
{
    open();
    // One day back is 1 March, for which the fake has no entry, so the read succeeds with an empty
    // list.
    centre->findChild<QToolButton*>("day-back")->click();
    settle();
    EXPECT_EQ(centre->selectedDay().date(), QDate(2026, 3, 1));
    EXPECT_TRUE(centre->rows().isEmpty());
    EXPECT_EQ(centre->stateTexts(), (QStringList{"No audit events", "Try selecting a different date range"}));

    audit->failure = QStringLiteral("No site selected");
    centre->refresh();
    settle();
    // The second line is the message of the thrown exception, and it takes the place of the hint
    // shown for an empty day.
    EXPECT_EQ(centre->stateTexts(), (QStringList{"Error loading audit events", "No site selected"}));
}

TEST_F(NotificationScreens, TheDebugLogShowsCopiesAndClearsTheLiveLog)
{
    open();
    DebugLogsScreen* page = openDebugLogs();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(debugRows(page), QStringList());
    EXPECT_EQ(page->findChild<QLabel*>("debugLogsEmpty")->isVisible(), true);
    EXPECT_FALSE(page->copyButton()->isEnabled());
    EXPECT_EQ(page->countText(), "0 entries (max 200)");

    logger->log("SyncEvent", "Send failed", QJsonObject{{"entityType", "audit"}, {"failures", 3}});
    // Moves the clock between the two entries so that their stamps differ and the order of the
    // rows can be told from them.
    clock.advance(std::chrono::seconds(5));
    logger->log("AppLifecycle", "resumed");
    settle();
    EXPECT_EQ(debugRows(page), (QStringList{"[10:00:05] [AppLifecycle] resumed",
                                            "[10:00:00] [SyncEvent] Send failed {entityType: audit, failures: 3}"}));
    ASSERT_TRUE(page->copyButton()->isEnabled());
    page->copyButton()->click();
    // The copied text has a heading with the number of entries, a rule of 60 equals signs, a blank
    // line, and then the rows as shown, newest first and each ending in a newline.
    EXPECT_EQ(opener->copied, QStringList{"Debug Logs (2 entries)\n" + QString(60, '=') + "\n\n"
                                          "[10:00:05] [AppLifecycle] resumed\n"
                                          "[10:00:00] [SyncEvent] Send failed {entityType: audit, failures: 3}\n"});

    // A new entry goes on top; the rows already shown stay as they are.
    const auto messageLabel = [&](const QString& text) -> QLabel* {
        // Labels that are hidden within the page are passed over, so a match is one the user could
        // read.
        for (QLabel* label : page->findChild<DebugLogList*>()->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(page))
                return label;
        return nullptr;
    };
    const QPointer<QLabel> resumed = messageLabel("resumed");
    ASSERT_FALSE(resumed.isNull());
    logger->log("AppLifecycle", "paused");
    settle();
    // Runs the deferred deletes that settle() leaves waiting. Without this a replaced label could
    // still exist, and the QPointer would not yet be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(debugRows(page).first(), "[10:00:05] [AppLifecycle] paused");
    EXPECT_EQ(messageLabel("resumed"), resumed.data());

    // With the three earlier entries this makes 208 logged, while the page must stop at 200.
    // Numbering starts at 0, so the newest is entry 204.
    for (int i = 0; i < 205; ++i)
        logger->log("Other", QStringLiteral("entry %1").arg(i));
    settle();
    EXPECT_EQ(page->countText(), "200 entries (max 200)");
    EXPECT_EQ(debugRows(page).first(), "[10:00:05] [Other] entry 204");

    page->clearButton()->click();
    settle();
    EXPECT_EQ(debugRows(page), QStringList());
    EXPECT_FALSE(page->copyButton()->isEnabled());
    EXPECT_EQ(page->countText(), "0 entries (max 200)");

    page->findChild<QToolButton*>("debugLogsBack")->click();
    settle();
    EXPECT_EQ(centre->debugLogs(), nullptr);
}

TEST_F(NotificationScreens, ALogThatCannotBeReadSaysErrorAndWhy)
{
    // The stream delivers an error and ends without ever giving a list, so the page has no earlier
    // entries to fall back on.
    open({debugLogsStreamProvider.overrideWith([](Ref&, StreamSink<QList<DebugLogEntry>> sink) -> QCoro::Task<void> {
        sink.addError(std::make_exception_ptr(std::runtime_error("log store unreadable")));
        co_return;
    })});
    DebugLogsScreen* page = openDebugLogs();
    ASSERT_NE(page, nullptr);
    // Gathers the label texts a user could see. It serves as the condition to wait for and also as
    // the message when the wait runs out.
    const auto shown = [page] {
        QStringList texts;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().contains("Error: log store unreadable"); }, 5000))
        << shown().join(" | ").toStdString();
    EXPECT_EQ(debugRows(page), QStringList());
    EXPECT_FALSE(page->copyButton()->isEnabled());
    // With no log read the count stays blank, unlike an empty log, which says "0 entries (max
    // 200)".
    EXPECT_EQ(page->countText(), "");
}

TEST(DebugLogTags, EachKindHasItsColour)
{
    // Several tags share a tone, and the last one, which has no tone of its own, must fall back to
    // neutral.
    const std::pair<const char*, StatusTone> cases[] = {
        {"AppError", StatusTone::fail},        {"AppLifecycle", StatusTone::fail}, {"SiteRefresh", StatusTone::info},
        {"SyncEvent", StatusTone::info},       {"SyncReconcile", StatusTone::info}, {"ProductsCache", StatusTone::pass},
        {"ProductsSync", StatusTone::pass},    {"SyncRetry", StatusTone::actionRequired},
        {"Whatever", StatusTone::neutral},
    };
    for (const auto& [tag, tone] : cases)
        EXPECT_EQ(DebugLogsScreen::tagTone(tag), tone) << tag;
}

TEST_F(NotificationScreens, TheBellCountsWhatWaitsAndOpensTheViewer)
{
    int opened = 0;
    auto* bell = new NotificationIconWidget(make(), [&opened] { ++opened; });
    window.layout()->addWidget(bell);
    struct Case {
        AsyncValue<int> count;
        NotificationIconWidget::Badge badge;
        QString tooltip;
    };
    // The cases lie on both sides of the limit: 10 waiting events still give a warning and 11 give
    // danger. A count still loading shows no badge and an empty tooltip, while a known zero shows
    // "Audit viewer".
    const QList<Case> cases{
        {AsyncValue<int>::data(0), NotificationIconWidget::Badge::none, "Audit viewer"},
        {AsyncValue<int>::data(3), NotificationIconWidget::Badge::warning, "3 events pending sync"},
        {AsyncValue<int>::data(10), NotificationIconWidget::Badge::warning, "10 events pending sync"},
        {AsyncValue<int>::data(11), NotificationIconWidget::Badge::danger, "11 events pending sync"},
        {AsyncValue<int>::loading(), NotificationIconWidget::Badge::none, ""},
    };
    for (const Case& c : cases) {
        pending = c.count;
        // The provider keeps the value it last computed, so changing the fixture's field alone
        // would leave the bell as it was.
        container->invalidate(pendingSyncCountProvider);
        settle();
        EXPECT_EQ(bell->badge(), c.badge) << c.tooltip.toStdString();
        EXPECT_EQ(bell->toolTip(), c.tooltip);
        bell->click();
    }
    // The bell is clicked once per case, the loading one included, so it must open the viewer
    // whatever the count is.
    EXPECT_EQ(opened, cases.size());
}

// ---- pictures ----

class NotificationLooks : public NotificationScreens, public testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    // Lists the visible widgets whose right edge, in window coordinates, lies more than one pixel
    // outside the window. At a width of 480 an edge at 481 passes and one at 482 is listed.
    QStringList cutAtTheRight() const
    {
        QStringList cut;
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            const int right = widget->mapTo(&window, QPoint(widget->width(), 0)).x();
            if (right > window.width() + 1)
                cut << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
        }
        return cut;
    }
    // Resizes and settles before the picture so that the layout matches the width. The theme name
    // and width go into the file name, as in "bell_paper_480". The check for cut widgets runs at
    // 480 alone.
    void shoot(const QString& name, int width, int height = 900)
    {
        window.resize(width, height);
        settle();
        expectScreenshot(window, QStringLiteral("%1_%2_%3").arg(name, GetParam().first).arg(width));
        if (width == 480)
            EXPECT_TRUE(cutAtTheRight().isEmpty()) << name.toStdString() << ": " << cutAtTheRight().join(", ").toStdString();
    }
};

TEST_P(NotificationLooks, HistoryEmptyDebugLogAndBell)
{
    const auto [preset, dark] = GetParam();
    // The theme is installed before the screen is built, and it lives until the end of the test
    // because the later pictures need it as well.
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    paintCanvas(window, tokens->canvas);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    logger->log("SyncEvent", "Send failed", QJsonObject{{"entityType", "audit"}, {"failures", 3}});
    logger->log("SyncRetry", "Sync Retry Alert: A change could not be saved after 10 tries: audit create",
                QJsonObject{{"entityType", "audit"}, {"eventId", "0194c2d1-7a4e"}});
    logger->log("ProductsSync", "Products refreshed", QJsonObject{{"count", 42}});
    logger->log("AppError", "Printer not reachable: Main Counter Dockets");
    logger->log("Other", "Idle for 5 minutes");

    open();
    centre->rows().first()->setExpanded(true);
    for (const int width : {1280, 480}) {
        shoot("audit_history", width);
        // The same rows change their layout with the window: wide at 1280 and narrow at 480.
        for (const AuditEventRow* row : centre->rows())
            EXPECT_EQ(row->isWide(), width == 1280) << width;
    }
    centre->findChild<QToolButton*>("day-back")->click();
    for (const int width : {1280, 480})
        shoot("audit_history_empty", width);
    ASSERT_NE(openDebugLogs(), nullptr);
    for (const int width : {1280, 480})
        shoot("debug_logs", width);

    // The screen is deleted while its container is still held by the fixture, and this also frees
    // the layout for the bar.
    delete centre;
    auto* bar = new AppBarFrame(nullptr, QStringLiteral("Bells"), &window);
    window.layout()->addWidget(bar);
    QList<NotificationIconWidget*> bells;
    std::vector<std::unique_ptr<ProviderContainer>> containers;
    for (const int count : {0, 3, 11}) {
        pending = AsyncValue<int>::data(count);
        // Moves the previous container aside before make() replaces it, since the bell of the
        // round before still depends on it. The first round moves the one the deleted screen used.
        containers.push_back(std::move(container));
        auto* bell = new NotificationIconWidget(make(), {});
        bar->addTrailing(bell);
        bells << bell;
    }
    for (const int width : {1280, 480})
        shoot("bell", width, 120);
    // The shared count is 11 by now, yet the first two bells keep the badges for 0 and 3, because
    // each has its own container that was evaluated when the count had that value.
    EXPECT_EQ(bells[0]->badge(), NotificationIconWidget::Badge::none);
    EXPECT_EQ(bells[1]->badge(), NotificationIconWidget::Badge::warning);
    EXPECT_EQ(bells[2]->badge(), NotificationIconWidget::Badge::danger);
    EXPECT_EQ(bells[1]->toolTip(), "3 events pending sync");
    // The bar takes its bells with it while their containers are still held; these go when the
    // vector leaves scope.
    delete bar;
    containers.push_back(std::move(container));
}

// Runs the pictures once in a light and once in a dark preset. The preset name becomes the test's
// suffix, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Presets, NotificationLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo::test
