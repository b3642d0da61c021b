/*
 * Checks how audit events are chosen, worded and timed for display, and how a critical alert is
 * logged. AuditHistoryView turns the user's choices into a query key and filter list,
 * AuditListView turns a read's result or failure into rows or replacement lines, and
 * AuditEventDisplay words a single event. The display tests feed hand-built events to these
 * functions, with no database involved. The last test follows one alert to both of its outputs,
 * the console and the debug log.
 */
#include "features/notifications/services/audit_event_display.h"
#include "features/notifications/services/audit_history_view.h"
#include "features/notifications/services/notification_service.h"
#include "features/notifications/ui/audit_action_icons.h"
#include "features/notifications/ui/notification_center_screen.h"
#include "log_capture.h"

#include "exceptions/app_exception.h"
#include "utils/debug_logger_service.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The default timestamp carries its own UTC offset, so the display tests do not depend on the time
// zone of the machine running them. Tests that need two distinct events must replace the fixed id.
AuditEvent eventOf(AuditAction action, QJsonObject metadata, const QString& timestamp = "2026-03-02T21:48:18+13:00")
{
    AuditEvent event;
    event.id = QStringLiteral("e1");
    event.timestamp = timestamp;
    event.action = action;
    event.metadata = std::move(metadata);
    return event;
}

// The day read is the chosen day's own calendar day, 23 hours long where the clocks go forward.
TEST(AuditHistoryViews, TheChoicesGiveTheDayReadAndEachActionItsFilterEntry)
{
    const QTimeZone york("America/New_York");
    // chosen is an index into view.filters, where entry 0 stands for no filter. An action
    // therefore sits at its enum value plus one, and the last action at kAuditActionCount.
    struct Case {
        const char* name;
        AuditHistoryChoices choices;
        QDateTime start, end;
        int chosen;
    };
    const Case cases[] = {
        {"every action of a day",
         {QDateTime(QDate(2026, 3, 2), QTime(10, 0), york), std::nullopt},
         QDateTime(QDate(2026, 3, 2), QTime(0, 0), york),
         QDateTime(QDate(2026, 3, 3), QTime(0, 0), york),
         0},
        {"one action, late in the day",
         {QDateTime(QDate(2026, 3, 2), QTime(23, 59), york), AuditAction::voucherVoided},
         QDateTime(QDate(2026, 3, 2), QTime(0, 0), york),
         QDateTime(QDate(2026, 3, 3), QTime(0, 0), york),
         int(AuditAction::voucherVoided) + 1},
        {"the day the clocks go forward",
         {QDateTime(QDate(2026, 3, 8), QTime(12, 0), york), AuditAction::siteDeleted},
         QDateTime(QDate(2026, 3, 8), QTime(0, 0), york),
         QDateTime(QDate(2026, 3, 9), QTime(0, 0), york),
         kAuditActionCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AuditHistoryView view = AuditHistoryView::of(c.choices);
        EXPECT_EQ(view.key.startDate, c.start);
        EXPECT_EQ(view.key.endDate, c.end);
        EXPECT_EQ(view.key.action, c.choices.action);
        EXPECT_FALSE(view.key.actorId.has_value());
        // Stops the test if the size is wrong, because the checks below index into the list.
        ASSERT_EQ(view.filters.size(), kAuditActionCount + 1);
        EXPECT_EQ(view.filters.first(), (AuditFilterEntry{"All Events", std::nullopt}));
        EXPECT_EQ(view.filters.last(), (AuditFilterEntry{"Site Deleted", AuditAction::siteDeleted}));
        EXPECT_EQ(view.filters[c.chosen].action, c.choices.action);   // the entry that chooses it
    }
    // The end has to be the next local midnight, not the start plus 24 hours. On this date 24
    // hours would reach 01:00 on 9 March and take in the first hour of the following day.
    EXPECT_EQ(AuditHistoryView::of(cases[2].choices).key.startDate.secsTo(cases[2].end), 23 * 3600);
}

TEST(AuditHistoryViews, EachReadGivesItsRowsOrTheLinesInTheirPlace)
{
    AuditEvent late = eventOf(AuditAction::voucherVoided, {});
    late.id = QStringLiteral("late");
    AuditEvent early = eventOf(AuditAction::cartItemDeleted, {});
    early.id = QStringLiteral("early");
    const AuditListView day = AuditListView::of({late, early});
    EXPECT_EQ(day.rows, (QList<AuditEvent>{late, early}));
    EXPECT_TRUE(day.emptyLines.isEmpty());
    const AuditListView empty = AuditListView::of({});
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_EQ(empty.emptyLines, (QStringList{"No audit events", "Try selecting a different date range"}));

    // The three failures take different routes to a sentence: an AppException shows its own
    // message, a refused connection is worded as being offline, and any other text is replaced by
    // a general line so that database wording does not reach the user.
    const std::pair<std::exception_ptr, QString> failures[] = {
        {std::make_exception_ptr(AppException(QStringLiteral("No site selected"))), "No site selected"},
        {std::make_exception_ptr(std::runtime_error("Connection refused")),
         "This needs the internet. It will work again when you're back online."},
        {std::make_exception_ptr(std::runtime_error("database disk image is malformed")), "Pull down to try again."},
    };
    for (const auto& [failure, sentence] : failures)
        EXPECT_EQ(AuditListView::failedLines(failure), (QStringList{"Error loading audit events", sentence}));
}

TEST(AuditActionDisplay, EveryKnownActionHasItsLabelTitleIconAndToneAndUnknownOnesStayNeutral)
{
    // Collecting labels in a set catches duplicates: two actions sharing a label would leave it
    // smaller than kAuditActionCount. A new action therefore needs its own label, a description
    // and an icon other than help, and has to appear in filterActions.
    QSet<QString> labels;
    for (const AuditAction action : NotificationCenterScreen::filterActions()) {
        EXPECT_FALSE(auditFilterLabel(action).isEmpty()) << int(action);
        labels.insert(auditFilterLabel(action));
        EXPECT_FALSE(AuditEventDisplay::actionDescription(eventOf(action, {})).isEmpty()) << int(action);
        EXPECT_NE(auditActionIcon(action), PosIcon::help) << int(action);
    }
    EXPECT_EQ(labels.size(), kAuditActionCount);
    EXPECT_EQ(NotificationCenterScreen::filterActions().last(), AuditAction::siteDeleted);

    struct Case {
        AuditAction action;
        const char* label;
        const char* title;
        AuditTone tone;
    };
    const Case cases[] = {
        {AuditAction::discountApplied, "Discount", "Discount Applied", AuditTone::accent},
        {AuditAction::cartItemDeleted, "Item Deleted", "Cart Item Deleted", AuditTone::warning},
        {AuditAction::foodSafetyDueDismissed, "Food Safety Dismissed", "Food Safety Forms Dismissed", AuditTone::warning},
        {AuditAction::siteConfigured, "Site Configured", "Site Features Configured", AuditTone::success},
        {AuditAction::authenticationFailed, "Failed Login", "Failed Login Attempt", AuditTone::danger},
        {AuditAction::pendingPaymentDiscarded, "Payment Discarded", "Pending Payment Discarded", AuditTone::warning},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(auditFilterLabel(c.action), c.label);
        EXPECT_EQ(AuditEventDisplay::actionDescription(eventOf(c.action, {})), c.title);
        EXPECT_EQ(auditTone(c.action), c.tone) << c.label;
    }
    EXPECT_EQ(auditActionIcon(AuditAction::pendingPaymentDiscarded), PosIcon::undo);   // money off

    // An action code this version does not know keeps its raw text in unknownCode, and the title
    // shows it. The filter label is empty, since there is no such filter to offer.
    AuditEvent unknown = eventOf(AuditAction::unknown, {});
    unknown.unknownCode = QStringLiteral("till_exploded");
    EXPECT_EQ(AuditEventDisplay::actionDescription(unknown), "Unknown action (till_exploded)");
    EXPECT_EQ(auditFilterLabel(AuditAction::unknown), "");
    EXPECT_EQ(auditTone(AuditAction::unknown), AuditTone::neutral);
    EXPECT_EQ(auditActionIcon(AuditAction::unknown), PosIcon::help);
}

TEST(AuditEventDetails, JoinsCartDiscountAmountReasonAndForms)
{
    struct Case {
        QJsonObject metadata;
        QString details;
    };
    // Parts appear in a fixed order joined by ", ", and absent or empty ones leave no stray
    // separator. A discountValue of 10 reads as 10% for the percentage type, and as money for the
    // fixed type or when no type is given. Text that is not a number is kept behind the dollar
    // sign, and keys with no wording, like other, are ignored.
    const QList<Case> cases{
        {{}, ""},
        {{{"cartId", "C1"}, {"discountType", "percentage"}, {"discountValue", 10}}, "Cart C1, 10%"},
        {{{"cartId", "C1"}, {"discountType", "fixed"}, {"discountValue", 5}}, "Cart C1, $5.00"},
        // As read back from the table: texts. Money always shows its cents.
        {{{"discountValue", "5"}, {"amount", "12.5"}}, "$5.00, $12.50"},
        {{{"amount", "not given"}}, "$not given"},
        {{{"reason", "wrong, again"}, {"forms", QJsonArray{"Fridge", "Oven"}}}, "wrong, again, Fridge, Oven"},
        {{{"forms", QJsonArray{}}, {"other", "x"}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuditEventDisplay::details(eventOf(AuditAction::discountApplied, c.metadata)), c.details)
            << c.details.toStdString();
}

TEST(AuditEventDetails, MoneyInTheOpenedRowHasTwoDecimalsAndCountsStayWhole)
{
    // Formatting goes by key, not by how a value looks: amount and cartTotal get two decimals,
    // while note keeps "5.5" as written and totalOrders stays whole despite its name. The pairs
    // come out in key order, as QJsonObject keeps its keys sorted.
    const AuditEvent event = eventOf(AuditAction::paymentCompleted,
                                     {{"amount", "12.5"}, {"cartTotal", 30}, {"totalOrders", 3}, {"note", "5.5"}});
    EXPECT_EQ(AuditEventDisplay::metadataPairs(event),
              (QList<QPair<QString, QString>>{
                  {"amount", "12.50"}, {"cartTotal", "30.00"}, {"note", "5.5"}, {"totalOrders", "3"}}));
}

TEST(AuditEventTimes, ShowTheStampsOwnWallClockOrWhatWasStored)
{
    struct Case {
        QString timestamp;
        QString row;
        QString full;
    };
    // Converting a stamp to another zone could change the day as well as the hour: 23:59:59 at
    // -05:00 on Sunday is already 04:59:59 on Monday in UTC. Text that cannot be parsed gives a
    // placeholder in the row and is shown unchanged in full.
    const QList<Case> cases{
        {"2026-03-02T21:48:18+13:00", "21:48", "Mon 02 Mar 2026, 21:48:18"},
        {"2026-03-01T23:59:59-05:00", "23:59", "Sun 01 Mar 2026, 23:59:59"},
        // Inside New York's jump forward: still the time written.
        {"2026-03-08T02:30:00-05:00", "02:30", "Sun 08 Mar 2026, 02:30:00"},
        {"garbage", "--:--", "garbage"},
    };
    for (const Case& c : cases) {
        const AuditEvent event = eventOf(AuditAction::noteAdded, {}, c.timestamp);
        EXPECT_EQ(AuditEventDisplay::rowTime(event), c.row) << c.timestamp.toStdString();
        EXPECT_EQ(AuditEventDisplay::longTime(event), c.full) << c.timestamp.toStdString();
    }
}

TEST(NotificationServiceAlert, WritesTheTwoConsoleLinesAndTheSyncRetryEntry)
{
    DebugLoggerService log;
    NotificationService service(log);
    // Has to exist before the first alert, or that alert's console lines would be missed.
    test::LogCapture console;
    service.critical("A change could not be saved after 10 tries: audit create",
                     QJsonObject{{"entityType", "audit"}, {"eventId", "ch1"}});
    service.critical("Nothing else", {});
    // The first alert gives two lines and the second one, because empty metadata prints no
    // Metadata line.
    EXPECT_EQ(console.messages(QtCriticalMsg),
              (QStringList{"NotificationService: [CRITICAL] Sync Retry Alert: A change could not be saved after 10 "
                           "tries: audit create",
                           "  Metadata: {entityType: audit, eventId: ch1}",
                           "NotificationService: [CRITICAL] Sync Retry Alert: Nothing else"}));
    // Entries come newest first, so index 1 is the first alert and index 0 the second. Empty
    // metadata is stored as no data at all, not as an empty object.
    const QList<DebugLogEntry> entries = log.logs();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].tag, "SyncRetry");
    EXPECT_EQ(entries[1].message, "Sync Retry Alert: A change could not be saved after 10 tries: audit create");
    EXPECT_EQ(entries[1].data, (QJsonObject{{"entityType", "audit"}, {"eventId", "ch1"}}));
    EXPECT_EQ(entries[0].data, std::nullopt);
}

}  // namespace
}  // namespace brelvo
