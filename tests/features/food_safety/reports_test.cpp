/*
 * Checks the reports part of food safety from its wording up to the working screen. The plain
 * tests call the text, width and period functions, build single widgets, or turn a fetch request
 * into a view. The ReportsOnPeers tests run the whole path: forms are saved to a local DynamoDB
 * table, records are stored on a test device, the screen loads both, and an export is shared as a
 * zip archive and noted as a record. Their queries pass through a relay that a test can tell to
 * refuse some of them. Forms and records must be in place before the screen is opened.
 */
#include "fs_ai_screens.h"
#include "python_csv.h"
#include "python_zip.h"
#include "report_fixtures.h"
#include "right_edge.h"

#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/snack_bar.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/reports_view.h"
#include "features/food_safety/ui/reports/adherence_grid.h"
#include "features/food_safety/ui/reports/exception_card.h"
#include "features/food_safety/ui/reports/records_export_sheet.h"
#include "features/food_safety/ui/reports/report_parts.h"
#include "features/food_safety/ui/reports/reports_screen.h"
#include "utils/dynamo_attributes.h"
#include "utils/url_opener.h"
#include "base/di/settled.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace reports_test {

using namespace std::chrono_literals;
using test::at;

QDateTime aucklandDay(const QDate& day, int hour = 0)
{
    return QDateTime(day, QTime(hour, 0), test::reportZone);
}

// A failed check with no answer of any kind: no action, no related record, no amendment. Tests
// copy it and add the one thing they are about, so a default answer added here would change the
// outcome of several cases.
ReportException exceptionOf(const QString& id)
{
    ReportException exception;
    exception.entryId = id;
    exception.formName = QStringLiteral("Fridge temperatures");
    exception.day = at(2025, 3, 4, 0);
    exception.recordedAt = at(2025, 3, 4, 7, 5);
    exception.submittedByName = QStringLiteral("Ana");
    exception.failedDeclarations = {{"temp_ok", "Temperature in range"}};
    return exception;
}

TEST(ReportLooks, DayLabelsTooltipsAndMonthBand)
{
    EXPECT_EQ(dayLabel(at(2025, 3, 4)), "Tue 4 Mar");
    AdherenceRow row{"f1", "Fridge", {}, 3};
    // The cell is given its day alone, so its counts keep their defaults, and the tooltip says
    // that nothing was filed instead of showing zeros.
    AdherenceCell empty{at(2025, 3, 4, 0)};
    EXPECT_EQ(adherenceTooltip(row, empty, ReportBucket::day), "Fridge · Tue 4 Mar\nNo record filed");
    // Parts with a zero count are dropped, and exceptions come before incomplete ones. A draft is
    // also a record: one record that is a draft reads "1 record · 1 incomplete".
    const struct {
        int records, drafts, exceptions;
        ReportBucket bucket;
        QString tooltip;
    } cases[] = {
        {2, 0, 1, ReportBucket::day, "Fridge · Mon 3 Mar\n2 records · 1 exception"},
        {1, 1, 0, ReportBucket::day, "Fridge · Mon 3 Mar\n1 record · 1 incomplete"},
        {2, 1, 0, ReportBucket::day, "Fridge · Mon 3 Mar\n2 records · 1 incomplete"},
        {3, 1, 2, ReportBucket::week, "Fridge · week of Mon 3 Mar\n3 records · 2 exceptions · 1 incomplete"},
    };
    for (const auto& c : cases) {
        AdherenceCell cell{at(2025, 3, 3, 0), c.records, c.drafts, c.exceptions};
        EXPECT_EQ(adherenceTooltip(row, cell, c.bucket), c.tooltip);
    }

    QList<QDateTime> columns;
    // From 28 January to 3 March there are 35 columns: 4 in January, 28 in February and 3 in
    // March, and the spans must add up to that number.
    for (QDate day(2025, 1, 28); day <= QDate(2025, 3, 3); day = day.addDays(1))
        columns.append(aucklandDay(day));
    EXPECT_EQ(monthSpans(columns), (QList<MonthSpan>{{4, "Jan"}, {28, "Feb"}, {3, "Mar"}}));
    // A month with a single column keeps its place in the band but gets an empty label; with two
    // columns the name is shown.
    columns = {aucklandDay(QDate(2025, 1, 31)), aucklandDay(QDate(2025, 2, 1)), aucklandDay(QDate(2025, 2, 2))};
    EXPECT_EQ(monthSpans(columns), (QList<MonthSpan>{{1, ""}, {2, "Feb"}}));

    // Needed width, bounded by 0.45 of the room (at least 110, at most 420) and never under 110.
    EXPECT_EQ(adherenceLabelWidth(60, 10, 1000), 110);
    // 238 is 18 more than 200 + 20 and lies under the bound of 420. In the next three lines the
    // room decides: 0.45 × 400 = 180, 0.45 × 2000 = 900 cut to 420, and 0.45 × 100 = 45 raised to
    // 110.
    EXPECT_EQ(adherenceLabelWidth(200, 20, 1000), 238);
    EXPECT_EQ(adherenceLabelWidth(600, 20, 400), 180);
    EXPECT_EQ(adherenceLabelWidth(600, 20, 2000), 420);
    EXPECT_EQ(adherenceLabelWidth(600, 20, 100), 110);
}

TEST(ReportLooks, PeriodHeadlinesAndNotes)
{
    const QDate today(2025, 6, 30);
    // The quarter is 90 days with both ends counted: 29 in April from the 2nd, 31 in May and 30 in
    // June.
    EXPECT_EQ(reportDays(ReportRange::quarter, std::nullopt, today), (ReportDays{QDate(2025, 4, 2), today}));
    EXPECT_EQ(reportDays(ReportRange::month, std::pair{QDate(2025, 3, 1), QDate(2025, 3, 14)}, today),
              (ReportDays{QDate(2025, 6, 1), today}))
        << "a preset keeps the custom dates aside";
    // Custom dates come back as they are, even here, where they lie after `today`.
    EXPECT_EQ(reportDays(ReportRange::custom, std::pair{QDate(2026, 3, 1), QDate(2026, 3, 14)}, today),
              (ReportDays{QDate(2026, 3, 1), QDate(2026, 3, 14)}));
    EXPECT_EQ(reportPeriodText(QDate(2026, 3, 1), QDate(2026, 3, 14), 14), "1 Mar 2026 – 14 Mar 2026 · 14 days");
    EXPECT_EQ(dormantFormsText({{"f", "Cleaning schedule"}}), "1 active form had no records in this period: Cleaning schedule.");
    EXPECT_EQ(dormantFormsText({{"a", "A"}, {"b", "B"}}), "2 active forms had no records in this period: A, B.");

    FoodSafetyReport report;
    report.period.dayCount = 90;
    // The totals are filled by position: 12 records, 3 drafts, 2 forms and 9 days can be
    // recognised in the boxes below. Reordering the members of the struct would silently give
    // these numbers other meanings.
    report.totals = {12, 3, 0, 2, 9, 0};
    QList<ReportStat> stats = reportHeadlineStats(report);
    ASSERT_EQ(stats.size(), 4);
    EXPECT_EQ(stats[0], (ReportStat{"12", "Records filed", "3 incomplete", false}));
    EXPECT_EQ(stats[1], (ReportStat{"9", "Days with records", "over 90 days", false}));
    EXPECT_EQ(stats[2], (ReportStat{"2", "Forms in use", std::nullopt, false}));
    EXPECT_EQ(stats[3], (ReportStat{"0", "Exceptions", std::nullopt, false}));
    // The note under the exceptions has three states: none when there are no exceptions, "all
    // accounted for" when none is unresolved, and otherwise the unresolved number with the flag of
    // the box set to true.
    report.totals.exceptions = 2;
    EXPECT_EQ(reportHeadlineStats(report)[3], (ReportStat{"2", "Exceptions", "all accounted for", false}));
    report.totals.unresolvedExceptions = 1;
    EXPECT_EQ(reportHeadlineStats(report)[3], (ReportStat{"2", "Exceptions", "1 with no action", true}));
    report.totals.drafts = 0;
    EXPECT_EQ(reportHeadlineStats(report)[0].note, std::nullopt);

    // The day has no leading zero but the month keeps two digits, so 5 March 2026 reads 5/03/2026.
    // File names use another form of date, 2025-04-02.
    EXPECT_EQ(ExportSheet::periodLabel(QDate(2026, 3, 5), QDate(2026, 6, 2)), "5/03/2026 to 2/06/2026");
}

TEST(ReportLooks, AnExceptionsOutcomeAndWhoChecked)
{
    using Icon = ExceptionOutcome::Icon;
    ReportException nothing = exceptionOf("e1");
    ReportException answered = nothing;
    answered.correctiveAction = CorrectiveAction{"Action taken", "Moved the stock to the walk-in"};
    // Built on `answered`, so it holds both an action and a reason. The reason must win, which
    // makes the order of the checks inside outcome() matter.
    ReportException amended = answered;
    amended.resolutionReason = QStringLiteral("Probe was faulty");
    ReportException linked = nothing;
    // One record links to the exception and the other does not. The outcome must name the linked
    // one and leave out the other, though both are of the same form.
    linked.relatedRecords = {{"Corrective log", at(2025, 3, 4, 9), true}, {"Corrective log", at(2025, 3, 4, 10), false}};
    ReportException sameDay = nothing;
    sameDay.relatedRecords = {{"Corrective log", at(2025, 3, 4, 9), false}, {"Waste log", at(2025, 3, 4, 11), false}};
    const struct {
        const char* what;
        ReportException exception;
        ExceptionOutcome outcome;
    } cases[] = {
        {"amended", amended, {Icon::editNote, StatusTone::pass, "Amended — the check now passes", "Probe was faulty", false}},
        {"its own answer", answered, {Icon::wrench, StatusTone::pass, "Action taken", "Moved the stock to the walk-in", false}},
        {"a linked log", linked, {Icon::wrench, StatusTone::pass, "Answered by Corrective log", "Tue 4 Mar", false}},
        {"a log of the same day",
         sameDay,
         {Icon::link, StatusTone::actionRequired, "No action recorded on this entry",
          "Corrective log, Waste log filed the same day — check whether it covers this.", false}},
        {"nothing",
         nothing,
         {Icon::fail, StatusTone::fail, "No corrective action recorded",
          "Nothing on this entry, and no corrective action log filed the same day.", true}},
    };
    // The last value of an outcome is true in the "nothing" case and false in the other four. A
    // log of the same day is already enough to make it false, though the title still says that no
    // action is recorded.
    for (const auto& c : cases)
        EXPECT_EQ(ExceptionCard::outcome(c.exception), c.outcome) << c.what;

    EXPECT_EQ(ExceptionCard::whoLine(nothing), "Ana · Tue 4 Mar 07:05");
    // Two things change the line: the verifier's name takes the place of Ana's, and the late
    // filing date takes the place of the time 07:05.
    ReportException late = nothing;
    late.verifiedBy = QStringLiteral("Ben");
    late.filedLateAt = at(2025, 3, 5, 8);
    EXPECT_EQ(ExceptionCard::whoLine(late), "Ben · Tue 4 Mar · filed Wed 5 Mar");
}

FoodSafetyForm listedForm(const QString& id, const QString& name)
{
    FoodSafetyForm form = test::formOf(id, name);
    form.siteId = QStringLiteral("s1");
    return form;
}

TEST(ReportPieces, TheExceptionsListShowsFiveThenTheRestAndAFoldableBandHidesIt)
{
    QList<ReportException> exceptions;
    for (int i = 0; i < 7; ++i)
        exceptions.append(exceptionOf(QStringLiteral("e%1").arg(i)));
    auto* list = new ExceptionsList(exceptions, {}, {});
    ReportBand band("Exceptions", QStringLiteral("7 in this period, most recent first"), list, true);
    // In Qt a child counts as visible once its ancestors are shown too. Without this call the
    // isVisible() check after unfolding would fail, whatever the band did.
    band.show();
    EXPECT_EQ(list->cards().size(), 5);
    ASSERT_NE(list->moreButton(), nullptr);
    EXPECT_EQ(list->moreButton()->text(), "Show 2 more");
    list->moreButton()->click();
    EXPECT_EQ(list->cards().size(), 7);
    // Once all seven cards are out, moreButton() gives null, so the button has to be fetched
    // afresh after each click and checked before use.
    EXPECT_EQ(list->moreButton(), nullptr);
    EXPECT_EQ(list->cards()[0]->pillTexts(), QStringList{"Temperature in range"});

    ASSERT_TRUE(band.foldable());
    band.toggle()->click();
    EXPECT_FALSE(list->isVisible());
    band.toggle()->click();
    EXPECT_TRUE(list->isVisible());

    ReportException amended = exceptionOf("a");
    // With a reason set, the pill keeps the name of the check and adds "— amended", so the reader
    // still sees which check had failed.
    amended.resolutionReason = QStringLiteral("Probe was faulty");
    ExceptionCard card(amended, std::nullopt, {});
    EXPECT_EQ(card.pillTexts(), QStringList{"Temperature in range — amended"});
    EXPECT_EQ(card.outcomeTitle(), "Amended — the check now passes");
}

TEST(ReportsView, TheBodyFollowsTheFetchAndTheBandsReadTheReport)
{
    // A finished request without any fetching. Each case gets a request of its own, so no case can
    // see the result or the failure of another.
    const auto done = [](QList<FormEntry> entries) {
        auto request = std::make_shared<ReportsRequest>();
        request->finish(std::move(entries));
        return request;
    };
    const auto failed = [](std::exception_ptr failure) {
        auto request = std::make_shared<ReportsRequest>();
        request->fail(failure);
        return request;
    };
    FormEntry failing = test::filedRecord("e2", "f1", at(2025, 3, 6, 8));
    failing.computedStatuses = {{"temp_ok", ComputedStatusValue::fail}};
    const QList<FormEntry> twoDays = {test::filedRecord("e1", "f1", at(2025, 3, 5, 8)), failing};
    FormCategory cold;
    cold.id = QStringLiteral("c1");
    // Texts that a body does not show are given as empty. `exceptions` is optional because a
    // report without failures has no exceptions band: nullopt there means no subtitle, not a blank
    // one.
    const struct {
        const char* what;
        std::shared_ptr<ReportsRequest> request;
        QDate from, to;
        ReportsBody body;
        QString error;
        QString adherence;
        std::optional<QString> exceptions;
        QString browse;
    } cases[] = {
        {"before the first load", nullptr, {2025, 3, 1}, {2025, 3, 7}, ReportsBody::none, {}, {}, {}, {}},
        {"loading", std::make_shared<ReportsRequest>(), {2025, 3, 1}, {2025, 3, 7}, ReportsBody::loading, {}, {}, {}, {}},
        {"a refusal, its sentence after the lead", failed(std::make_exception_ptr(AppException("The records are busy."))),
         {2025, 3, 1}, {2025, 3, 7}, ReportsBody::error, "Error loading records: The records are busy.", {}, {}, {}},
        {"any other failure", failed(std::make_exception_ptr(std::runtime_error("unreadable reply"))), {2025, 3, 1},
         {2025, 3, 7}, ReportsBody::error, "Error loading records: unreadable reply", {}, {}, {}},
        {"nothing in the period", done(twoDays), {2025, 4, 1}, {2025, 4, 30}, ReportsBody::empty, {}, {}, {}, {}},
        {"days with an exception", done(twoDays), {2025, 3, 1}, {2025, 3, 7}, ReportsBody::report, {},
         "One column per day", "1 in this period, most recent first",
         "2 records across 2 days — day by day, with search and filters"},
        {"weeks, nothing failed", done({twoDays[0]}), {2024, 12, 1}, {2025, 3, 31}, ReportsBody::report, {},
         "One column per week", std::nullopt, "1 record across 1 day — day by day, with search and filters"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // get() is null in the first case, which is how the view is told that nothing has been
        // requested yet. That must give an empty view and not be taken for loading.
        const ReportsView view =
            reportsViewOf(item.request.get(), {test::formOf("f1", "Fridge")}, {cold}, item.from, item.to, test::reportZone);
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.error, item.error);
        EXPECT_EQ(view.adherenceSubtitle, item.adherence);
        EXPECT_EQ(view.exceptionsSubtitle, item.exceptions);
        EXPECT_EQ(view.browseText, item.browse);
        // "Empty" is a successful fetch too. With the two records of March and a period in April,
        // both records are still indexed by id and the category is known, although there is no
        // band to show.
        const bool read = item.body == ReportsBody::empty || item.body == ReportsBody::report;
        // The condition guards the pointer: the request is null in one case and has no entries in
        // others, and the conditional operator leaves that side unevaluated then.
        EXPECT_EQ(view.entriesById.size(), read ? item.request->entries->size() : 0);
        EXPECT_EQ(view.categoriesById.contains("c1"), read);
        if (read)
            EXPECT_EQ(view.report.period.dayCount, item.from.daysTo(item.to) + 1);
    }
}

TEST(ReportPieces, TheExportSheetTicksTheFormsWithRecordsAndCountsWhatIsChosen)
{
    // The sheet's callback writes to this set by reference, so it is declared before the sheet and
    // outlives it.
    QSet<QString> sent;
    ExportSheet sheet({QList<FoodSafetyForm>{listedForm("a", "Opening"), listedForm("b", "Closing"), listedForm("c", "Cooling")},
                       {{"a", 1}, {"c", 5}, {"gone", 3}, {ExportSheet::kAlertsKey, 0}},
                       QDate(2025, 1, 1),
                       QDate(2025, 1, 31),
                       AlertsLookup::known},
                      [&](QSet<QString> keys) { sent = keys; });
    sheet.show();
    EXPECT_EQ(sheet.headerText(), "1/01/2025 to 31/01/2025 · 9 records — for your council or verifier")
        << "a form no longer listed counts in the total";
    // Forms with records come first, then the fridge alerts, then the forms without records, so
    // Closing moves below Cooling although it was given before it.
    EXPECT_EQ(sheet.rowTexts(), (QStringList{"Opening · 1 record", "Cooling · 5 records",
                                             "Fridge alerts · No alerts in this period",
                                             "Closing · No records in this period"}));
    EXPECT_EQ(sheet.disabledRowTexts().size(), 2);
    // A disabled row has no tick box, so tick() gives null. A test that clicks a row must pick one
    // that has something to send.
    EXPECT_EQ(sheet.tick(ExportSheet::kAlertsKey), nullptr);
    // 6 is 1 + 5, the ticked forms. The 3 records of "gone" are in the header's 9 but have no row,
    // so they cannot be chosen.
    EXPECT_EQ(sheet.sendText(), "Prepare & send · 6 records");
    EXPECT_EQ(sheet.allNoneButton()->text(), "None");

    // The button offers "None" while all rows that can be ticked are ticked, and "All" as soon as
    // one is not. The clicks go through both: a is unticked, all are ticked, all are cleared, then
    // all are ticked again for sending.
    sheet.tick("a")->click();
    EXPECT_EQ(sheet.sendText(), "Prepare & send · 5 records");
    EXPECT_EQ(sheet.allNoneButton()->text(), "All");
    sheet.allNoneButton()->click();
    EXPECT_TRUE(sheet.tick("a")->isChecked());
    sheet.allNoneButton()->click();
    EXPECT_FALSE(sheet.tick("c")->isChecked());
    EXPECT_EQ(sheet.sendText(), "Nothing selected");
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    sheet.allNoneButton()->click();
    sheet.sendButton()->click();
    // The callback gets keys, not names, and neither "gone" nor the key of the alerts is among
    // them.
    EXPECT_EQ(sent, (QSet<QString>{"a", "c"}));

    // Only two fridge alerts: they are chosen, and no record goes with them.
    ExportSheet alertsOnly({QList<FoodSafetyForm>{listedForm("a", "Opening")}, {{ExportSheet::kAlertsKey, 2}},
                            QDate(2025, 1, 1), QDate(2025, 1, 31), AlertsLookup::known},
                           {});
    EXPECT_TRUE(alertsOnly.tick(ExportSheet::kAlertsKey)->isChecked());
    EXPECT_EQ(alertsOnly.rowTexts().first(), "Fridge alerts · 2 alerts from your temperature sensors");
    EXPECT_TRUE(alertsOnly.headerText().contains(" · 0 records — "));
    // Alerts are not counted as records, so a choice of alerts alone reads "0 records". That
    // differs from "Nothing selected", the text of an empty choice, as in the sheet below.
    EXPECT_EQ(alertsOnly.sendText(), "Prepare & send · 0 records");

    // Only records of a form no longer listed: nothing to choose.
    ExportSheet unlisted({QList<FoodSafetyForm>{listedForm("a", "Opening")}, {{"gone", 1}}, QDate(2025, 1, 1),
                          QDate(2025, 1, 31), AlertsLookup::failed},
                         {});
    EXPECT_TRUE(unlisted.headerText().contains(" · 1 record — ")) << unlisted.headerText().toStdString();
    EXPECT_EQ(unlisted.sendText(), "Nothing selected");
    EXPECT_EQ(unlisted.disabledRowTexts(),
              (QStringList{"Fridge alerts · Could not be loaded", "Opening · No records in this period"}));
}

// What the desktop's share sheet asks: where to save (none: the dialog was cancelled).
class OpenerThatAgrees : public UrlOpener {
public:
    // Keeps the address and opens nothing. The answer true tells the share sheet that opening
    // worked, so a test can count the openings without a window appearing on the desktop.
    QCoro::Task<bool> openExternal(QUrl address) override
    {
        opened.append(address);
        co_return true;
    }
    void copyToClipboard(const QString&) override {}
    QList<QUrl> opened;
};

// The reports screen of site s1 over DynamoDB Local (behind a relay that can refuse a query) on
// 30 June 2025 at 10:00 in Auckland; its records are on this device, its forms in the cloud.
class ReportsOnPeers : public testing::Test {
protected:
    ReportsOnPeers()
    {
        // The device already exists here, since members are built before this body runs. The clock
        // and `today` are set separately and must name the same Auckland day, because record()
        // counts back from `today` while the screen goes by the device.
        device.clock.setNow(at(2025, 6, 30, 10));
        today = QDate(2025, 6, 30);
        // Sheets are pictured in place, not on their way up.
        ReducedMotion::setOverride(true);
    }
    // The override is static and outlives the fixture. If it were not taken back, the tests that
    // run later in the same process would keep reduced motion.
    ~ReportsOnPeers() override { ReducedMotion::setOverride(std::nullopt); }

    // The table through the relay, and the desktop's share sheet saving where the test says.
    std::vector<Override> bindings()
    {
        const QString name = table.name();
        return {dynamoServiceProvider.overrideWith([this, name](Ref&) {
                    // The client gets the relay's address and not that of the table, so that
                    // answers set with wire.answerWith() reach the screen's queries.
                    return DynamoService(test::localDynamoClient(wire.url()), [name] { return name; });
                }),
                shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(std::make_shared<DesktopShareSheet>(
                    [this](QString fileName, QString) -> QCoro::Task<std::optional<QString>> {
                        // Counted before the cancel check, so a test can wait for the save
                        // question even when the answer is a cancellation that leaves no file
                        // behind.
                        ++asked;
                        if (cancelSave)
                            co_return std::nullopt;
                        // The full path is kept for the test, which opens the archive from there.
                        // saveDir is removed with the fixture, so the file has to be read within
                        // the test.
                        savedAs = saveDir.filePath(fileName);
                        // A copy: the task takes what it returns.
                        co_return std::optional<QString>(savedAs);
                    },
                    opener)))};
    }

    void saveForm(const QString& id, const QString& name)
    {
        FoodSafetyForm form = listedForm(id, name);
        form.isActive = true;
        // The label "Action taken" is what makes the second field hold the corrective action, and
        // the text of the declaration is what the pills show. Changing either changes the texts
        // expected by the tests below.
        form.sections = {FormSection{"main", "Main", std::nullopt, false,
                                     {test::field("temp", "Temperature", FieldType::number),
                                      test::field("action", "Action taken")}}};
        form.computedStatusDeclarations = {{"temp_ok", "Temperature in range", "in_range"}};
        // The form goes through the service to the table, and the call blocks until that is done,
        // so the form exists before the next line of a test runs.
        test::runTask(device.container->read(formServiceProvider).saveForm(form), 20s);
    }
    // A record of this device for `daysAgo` at 08:00.
    void record(const QString& formId, const QString& formName, int daysAgo, bool failed = false,
                bool complete = true, const QString& action = {})
    {
        // The id is the form id and the number of days, such as a_fridge_5. A second record of the
        // same form on the same day would get the same id, so tests must choose another day for
        // each.
        FormEntry entry = test::filedRecord(QStringLiteral("%1_%2").arg(formId).arg(daysAgo), formId,
                                            aucklandDay(today.addDays(-daysAgo), 8));
        entry.formName = formName;
        entry.isComplete = complete;
        entry.fieldValues = QJsonObject{{"temp", failed ? 9 : 3}};
        // The field is left out when there is no action, and the failed check then has nothing on
        // the entry that answers it.
        if (!action.isEmpty())
            entry.fieldValues.insert("action", action);
        // `failed` sets the status directly; the temperatures 9 and 3 merely agree with it.
        // Changing the temperature alone would not turn a record into an exception.
        entry.computedStatuses = {{"temp_ok", failed ? ComputedStatusValue::fail : ComputedStatusValue::pass}};
        // Saved on the device alone. The record is not in the table until something sends it, so
        // the screen has to join local and cloud records to show it.
        device.local().saveEntry(entry);
    }
    ReportsScreen* open(test::ScreenWindow& window)
    {
        // Loads the forms before the screen is made, so that its first report can already use
        // their names.
        test::runTask(settledValue(*device.container, formsProvider), 20s);
        auto* screen = window.hold(new ReportsScreen(*device.container, {}, nav));
        // The page draws again as the forms and categories come; its pieces are read once it is still.
        EXPECT_TRUE(test::waitUntil(
            [&] {
                // A report body alone is not enough: it can be up while forms or categories are
                // still coming, and their arrival draws the page again and would replace widgets
                // that a test already holds.
                return screen->shownBody() == "report" && device.container->read(formsProvider).hasValue()
                       && device.container->read(formCategoriesProvider).hasValue();
            },
            30s))
            << screen->shownBody().toStdString() << " " << screen->errorText().toStdString();
        test::settleScreen();
        return screen;
    }
    QString snackText(QWidget& window) const
    {
        // A missing bar and a hidden one both give an empty text, so a message that has gone
        // cannot be mistaken for a new one.
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // On the device until the send delivers it, then in the cloud.
    QList<FormEntry> sentRecords()
    {
        // Keyed by id, so a record that is both on the device and in the cloud counts once.
        // Without this, a send that was delivered in the meantime would look like two notes.
        QHash<QString, FormEntry> found;
        for (const QJsonObject& item : test::siteItemsUnder(table, "FORM_ENTRY#"))
            if (item.value("formName") == "Sent records")
                found.insert(item.value("id").toString(), FormEntry::fromJson(item, test::reportZone));
        for (const FormEntry& entry : device.local().getEntriesForSite("s1"))
            if (entry.formName == "Sent records")
                found.insert(entry.id, entry);
        return found.values();
    }
    void sensorWithAlerts(int alerts)
    {
        SensorConfig config;
        config.sensorId = QStringLiteral("t1");
        config.name = QStringLiteral("Walk-in");
        config.type = QStringLiteral("temperature");
        config.thresholds = {0, 5, "celsius"};
        config.updatedAt = at(2025, 1, 1).toUTC();
        test::runTask(device.container->read(foodSafetyRemoteRepositoryProvider).saveSensorConfig("s1", config), 20s);
        // Writes an event straight into the table, past the app's own code. The same UTC time with
        // milliseconds goes into the event and into its sort key, so the keys of one sensor sort
        // by time and two events at different times do not overwrite each other.
        const auto put = [this](const QDateTime& when, QJsonObject event) {
            event.insert("timestamp", when.toUTC().toString(Qt::ISODateWithMs));
            QJsonObject item = jsonToDdb(event);
            item.insert("pk", QJsonObject{{"S", "SITE#s1"}});
            item.insert("sk", QJsonObject{{"S", "FS_ALERT_EVENT#t1#" + when.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ")}});
            test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()}, {"Item", item}});
        };
        // One alert is two events: a breach at 14:00 and its end 1800 seconds later, at 14:30.
        // With two alerts that is four items on 27 and 26 June, and the sheet must show 2 and not
        // 4.
        for (int i = 0; i < alerts; ++i) {
            const QDateTime when = aucklandDay(today.addDays(-3 - i), 14);
            put(when, {{"event_type", "active"}, {"temperature", 8.5}, {"breach_direction", "high"}});
            put(when.addSecs(1800), {{"event_type", "resolved"}, {"temperature", 4.5}});
        }
    }
    // Two forms with 12 records in the last 90 days between them, a form without any, a draft.
    void twelveRecords()
    {
        saveForm("a_fridge", "Fridge temperatures");
        saveForm("b_clean", "Cleaning log");
        saveForm("c_deliv", "Delivery check");
        // The fridge records lie 0, 5, … 35 days back, with the one of 10 days ago failing, and
        // the cleaning records 1, 8, 15 and 22 days back. With the draft that makes 13 records on
        // the report, but 12 in the export, which leaves drafts out.
        for (int day = 0; day < 8; ++day)
            record("a_fridge", "Fridge temperatures", day * 5, day == 2);
        for (int day = 0; day < 4; ++day)
            record("b_clean", "Cleaning log", day * 7 + 1);
        record("b_clean", "Cleaning log", 2, false, false);
        record("b_clean", "Cleaning log", 120);   // before the period
    }
    ExportSheet* openSheet(ReportsScreen* screen)
    {
        screen->sendButton()->click();
        // The sheet appears some time after the click. On a timeout this returns null, because
        // EXPECT does not stop the test, so callers check the pointer before using it.
        EXPECT_TRUE(test::waitUntil([&] { return screen->exportSheet() != nullptr; }, 30s));
        test::settleScreen();
        return screen->exportSheet();
    }

    QDate today;
    QTemporaryDir saveDir;
    QString savedAs;
    bool cancelSave = false;
    int asked = 0;
    std::shared_ptr<OpenerThatAgrees> opener = std::make_shared<OpenerThatAgrees>();
    test::TestTable table;
    test::TcpRelay cable{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    // Requests go from the device to this relay, on to `cable` and then to the table. Each takes
    // its address from the one declared before it, so the three must stay in this order.
    test::HttpRelay wire{cable.urlFor(table.endpoint())};
    // bindings() runs while this member is being built and reads the table's name and the opener.
    // Members are built in the order of declaration, so both must be declared above. On the way
    // down the device goes first, while the relays and the table still exist.
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
    QList<std::pair<QString, PathParameters>> pushed;
    // Going to another page is noted in `pushed` and nothing else happens, so the reports screen
    // stays in place and the test can check the name of the page asked for.
    FsNav nav{.push = [this](const QString& name, const PathParameters& path, const QueryParameters&, std::any) {
        pushed.append({name, path});
    }};
};

TEST_F(ReportsOnPeers, HalfAYearOfRecordsGivesDayColumnsToNinetyDaysAndWeekColumnsBeyond)
{
    saveForm("a_fridge", "Fridge temperatures");
    saveForm("b_clean", "Cleaning log");
    saveForm("c_deliv", "Delivery check");
    // Seven failures within the last 90 days. The one 3 days ago is the newest and gets an action
    // in the loop below, which leaves 6 without.
    const QList<int> failedDays{3, 10, 17, 24, 31, 38, 45};
    for (int day = 0; day < 180; ++day)
        record("a_fridge", "Fridge temperatures", day, failedDays.contains(day), true,
               day == 3 ? QStringLiteral("Moved the stock to the walk-in") : QString());
    // Every third day gives 60 records in 180 days and 30 in the last 90. With the 90 fridge
    // records that is the 120 expected below. Today's is a draft, the one incomplete record.
    for (int day = 0; day < 180; day += 3)
        record("b_clean", "Cleaning log", day, false, day != 0);

    for (const auto& [preset, dark] : test::kScreenThemes) {
        // Declared before the windows of the inner loop, so the theme outlives each screen drawn
        // with it.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width, 1700);
            ReportsScreen* screen = open(window);
            ASSERT_EQ(screen->shownBody(), "report");
            EXPECT_EQ(screen->range(), ReportRange::quarter);
            EXPECT_TRUE(screen->periodSelector()->chip(ReportRange::quarter)->isChecked());
            EXPECT_EQ(screen->periodSelector()->summaryText(), "2 Apr 2025 – 30 Jun 2025 · 90 days");
            EXPECT_EQ(screen->headlines()->boxTexts(),
                      (QStringList{"120 | Records filed | 1 incomplete", "90 | Days with records | over 90 days",
                                   "2 | Forms in use | ", "7 | Exceptions | 6 with no action"}));
            ASSERT_NE(screen->band("Adherence"), nullptr);
            EXPECT_EQ(screen->band("Adherence")->subtitle(), "One column per day");
            ASSERT_EQ(screen->grid()->columnCount(), 90);
            const FoodSafetyReport& report = screen->grid()->report();
            ASSERT_EQ(report.rows.size(), 2);
            EXPECT_EQ(report.rows[0].name, "Cleaning log");
            EXPECT_EQ(report.rows[1].records, 90);
            // Column 0 is 2 April and column 89 is 30 June, so column 86 is 27 June, the failure
            // of 3 days ago. Row 0 is the cleaning log, which has no record in column 88, one day
            // ago, and a draft in column 89.
            EXPECT_EQ(screen->grid()->tooltipAt(1, 86), "Fridge temperatures · Fri 27 Jun\n1 record · 1 exception");
            EXPECT_EQ(screen->grid()->tooltipAt(0, 88), "Cleaning log · Sun 29 Jun\nNo record filed");
            EXPECT_EQ(screen->grid()->tooltipAt(0, 89), "Cleaning log · Mon 30 Jun\n1 record · 1 incomplete");
            EXPECT_TRUE(test::shownTexts(screen).contains(
                "1 active form had no records in this period: Delivery check."));
            EXPECT_EQ(screen->band("Exceptions")->subtitle(), "7 in this period, most recent first");
            EXPECT_TRUE(screen->band("Exceptions")->foldable());
            ExceptionsList* exceptions = screen->exceptionsList();
            ASSERT_EQ(exceptions->cards().size(), 5);
            EXPECT_EQ(exceptions->moreButton()->text(), "Show 2 more");
            EXPECT_EQ(exceptions->cards()[0]->outcomeTitle(), "No corrective action recorded")
                << "the unanswered ones first";
            EXPECT_EQ(exceptions->cards()[0]->pillTexts(), QStringList{"Temperature in range"});
            EXPECT_EQ(screen->browseText(), "120 records across 90 days — day by day, with search and filters");
            test::settleScreen();
            EXPECT_EQ(test::cutAtTheRight(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_reports_%1_%2").arg(preset).arg(width));

            // The list is unfolded after the screenshot, so the picture keeps the five cards. The
            // answered exception is the newest of all, yet it comes last, because the unanswered
            // ones go first.
            screen->exceptionsList()->moreButton()->click();
            ASSERT_EQ(screen->exceptionsList()->cards().size(), 7);
            EXPECT_EQ(screen->exceptionsList()->cards()[6]->outcomeTitle(), "Action taken");
            EXPECT_EQ(screen->exceptionsList()->cards()[6]->outcomeDetail(), "Moved the stock to the walk-in");
        }
    }

    test::ScreenWindow window(1280, 1200);
    ReportsScreen* screen = open(window);
    // A square of the grid lists its records.
    screen->grid()->tapCell(1, 89);
    ASSERT_TRUE(test::waitUntil([&] { return screen->cellSheet() != nullptr; }));
    EXPECT_EQ(screen->cellSheetTexts(), (QStringList{"Fridge temperatures", "30 Jun 2025"}));
    ASSERT_EQ(screen->cellSheetTiles().size(), 1);
    EXPECT_EQ(screen->cellSheetTiles()[0]->timeText(), "08:00");
    screen->grid()->tapCell(0, 88);   // empty: nothing opens over the first

    screen->setRange(ReportRange::halfYear);
    // Both conditions are needed: right after the change the old report could still be up, and its
    // body is "report" as well.
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "report" && screen->range() == ReportRange::halfYear; }, 30s));
    EXPECT_EQ(screen->band("Adherence")->subtitle(), "One column per week");
    const QDate from = today.addDays(-179);
    // 180 days back with today counted is Thursday 2 January, whose week began on Monday 30
    // December. 30 June is a Monday itself, so the distance is 182 days and there are 182 / 7 + 1
    // = 27 columns.
    const QDate firstMonday = from.addDays(1 - from.dayOfWeek());
    const QDate lastMonday = today.addDays(1 - today.dayOfWeek());
    EXPECT_EQ(screen->grid()->columnCount(), firstMonday.daysTo(lastMonday) / 7 + 1);
    // Column 1 is the week from 6 January. Column 0 would not do for this check, as the period
    // starts on its Thursday and it holds 4 records.
    EXPECT_EQ(screen->grid()->report().rows[1].cells[1].records, 7) << "a whole week of daily records";
    EXPECT_EQ(screen->grid()->report().rows[1].records, 180);
    EXPECT_EQ(screen->grid()->tooltipAt(1, 1).section('\n', 0, 0),
              "Fridge temperatures · week of " + dayLabel(aucklandDay(firstMonday.addDays(7))));

    screen->setRange(ReportRange::month);
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "report" && screen->range() == ReportRange::month; }, 30s));
    EXPECT_EQ(screen->grid()->columnCount(), 30);
    EXPECT_EQ(screen->band("Adherence")->subtitle(), "One column per day");

    // A cancelled custom pick keeps the period; a picked one reloads it.
    std::optional<std::pair<QDate, QDate>> answer;
    // The picker reads `answer` by reference each time it is called. The same function therefore
    // cancels at the first click, while `answer` is empty, and gives 1 to 14 June at the second.
    screen->setRangePicker([&](QWidget*, std::pair<QDate, QDate> shown, QDate first, QDate last)
                               -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        EXPECT_EQ(shown, std::pair(today.addDays(-29), today));
        EXPECT_EQ(first, QDate(2021, 1, 1));
        EXPECT_EQ(last, today);
        co_return answer;
    });
    screen->periodSelector()->chip(ReportRange::custom)->click();
    test::settleScreen();
    EXPECT_EQ(screen->range(), ReportRange::month);
    // The click on "custom" may move the check mark before the answer is known, so the chip of the
    // period that stays has to be checked again after a cancellation.
    EXPECT_TRUE(screen->periodSelector()->chip(ReportRange::month)->isChecked());
    answer = std::pair(QDate(2025, 6, 1), QDate(2025, 6, 14));
    screen->periodSelector()->chip(ReportRange::custom)->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "report" && screen->range() == ReportRange::custom; }, 30s));
    EXPECT_EQ(screen->periodSelector()->summaryText(), "1 Jun 2025 – 14 Jun 2025 · 14 days");
}

TEST_F(ReportsOnPeers, AReloadOfTheSameRecordsKeepsTheBandsAndANewRecordDrawsThemAgainWithTheirFolds)
{
    twelveRecords();
    test::ScreenWindow window(1280, 1200);
    ReportsScreen* screen = open(window);
    ReportBand* exceptions = screen->band("Exceptions");
    AdherenceGrid* grid = screen->grid();
    ASSERT_NE(exceptions, nullptr);
    exceptions->toggle()->click();
    ASSERT_FALSE(exceptions->isOpen());

    // Clicking the period that is already chosen fetches again. The loading state must be there at
    // once, without waiting. The ASSERT ends this lambda and not the test, so the checks after
    // each call still run.
    const auto reload = [&] {
        screen->periodSelector()->chip(ReportRange::quarter)->click();
        EXPECT_EQ(screen->shownBody(), "loading");
        EXPECT_EQ(screen->periodSelector(), nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "report"; }, 30s));
    };
    reload();
    // Pointers are compared, not texts: the very same widgets must come back after loading, which
    // is why the fold is still there.
    EXPECT_EQ(screen->band("Exceptions"), exceptions) << "the same records keep the bands";
    EXPECT_EQ(screen->grid(), grid);
    EXPECT_FALSE(exceptions->isOpen());

    record("b_clean", "Cleaning log", 3);
    reload();
    ASSERT_NE(screen->band("Exceptions"), nullptr);
    EXPECT_NE(screen->grid(), grid) << "a new record draws the report again";
    // 13 records with the draft and one more make 14. The fridge and the cleaning log both have a
    // record 15 days ago, so these lie on 13 days.
    EXPECT_EQ(screen->browseText(), "14 records across 13 days — day by day, with search and filters");
    // This is a new band, not the one folded above, so the fold has to be remembered outside the
    // widget.
    EXPECT_FALSE(screen->band("Exceptions")->isOpen()) << "a folded band stays folded";
    EXPECT_TRUE(screen->periodSelector()->chip(ReportRange::quarter)->isChecked());
}

TEST_F(ReportsOnPeers, AnEmptyPeriodShowsTheGuideAndAFailedFetchItsError)
{
    saveForm("a_fridge", "Fridge temperatures");
    // 100 days back is outside the 90 days that the screen starts with, so there is a record but
    // none to show.
    record("a_fridge", "Fridge temperatures", 100);
    test::ScreenWindow window(800);
    // Made directly and not through open(), which waits for a report body and would run into its
    // timeout here.
    auto* screen = window.hold(new ReportsScreen(*device.container, {}, nav));
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "empty"; }, 30s)) << screen->shownBody().toStdString();
    EXPECT_EQ(screen->emptyGuide()->titleLabel()->text(), "No records in these 90 days");
    // The button stays usable with nothing to send. The refusal comes after the click, as a
    // message in place of the sheet.
    EXPECT_TRUE(screen->sendButton()->isEnabled());
    EXPECT_TRUE(screen->bands().isEmpty());
    screen->emptyGuide()->findChild<QPushButton*>("fs-report-fill-form")->click();
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(pushed.last().first, "foodSafetyForms");

    // Nothing in the period to send.
    screen->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snackText(window.window).isEmpty(); }, 30s));
    EXPECT_EQ(snackText(window.window), "No records in this period to send.");
    EXPECT_EQ(screen->exportSheet(), nullptr);

    // Refuses each request that names the key prefix of records and lets the others through with
    // nullopt. With forwardFirst false the request does not reach the table. It is set after the
    // first load, so the empty period above is a real answer.
    wire.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.body.contains("FORM_ENTRY#"))
            return test::HttpRelay::Answer{.status = 400,
                                           .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"down"})",
                                           .forwardFirst = false};
        return std::nullopt;
    });
    // Another period forces a new fetch, which is the one that meets the refusal.
    screen->setRange(ReportRange::month);
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "error"; }, 60s)) << screen->shownBody().toStdString();
    EXPECT_TRUE(screen->errorText().startsWith("Error loading records: ")) << screen->errorText().toStdString();
    EXPECT_EQ(screen->periodSelector(), nullptr);
}

TEST_F(ReportsOnPeers, PrepareAndSendSharesOneArchiveAndNotesTheSendOnce)
{
    twelveRecords();
    sensorWithAlerts(2);
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width, 900);
            ReportsScreen* screen = open(window);
            ExportSheet* sheet = openSheet(screen);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->headerText(), "2/04/2025 to 30/06/2025 · 12 records — for your council or verifier");
            EXPECT_EQ(sheet->rowTexts(), (QStringList{"Fridge temperatures · 8 records", "Cleaning log · 4 records",
                                                      "Fridge alerts · 2 alerts from your temperature sensors",
                                                      "Delivery check · No records in this period"}));
            for (const QString& key : {QStringLiteral("a_fridge"), QStringLiteral("b_clean"), ExportSheet::kAlertsKey})
                EXPECT_TRUE(sheet->tick(key)->isChecked()) << key.toStdString();
            // The four completed cleaning records and the eight of the fridge. The alerts are
            // ticked too but add nothing to the number, and the draft of 2 days ago is not in it.
            EXPECT_EQ(sheet->sendText(), "Prepare & send · 12 records");
            EXPECT_EQ(test::cutAtTheRight(window.window), QStringList{});
            test::expectScreenshot(window.window, QString("fs_export_sheet_%1_%2").arg(preset).arg(width));
            cancelSave = true;
            sheet->sendButton()->click();
            // The window is destroyed at the end of this pass, so the test waits until the save
            // question has been asked. The counter is then set back, or the next pass would not
            // wait at all.
            ASSERT_TRUE(test::waitUntil([&] { return asked > 0; }, 30s));
            asked = 0;
        }
    }
    test::settleScreen();
    // Checked after the cancelled sends of all themes and widths, so a note left by one of them
    // would show up here.
    EXPECT_TRUE(sentRecords().isEmpty()) << "a cancelled save notes nothing";

    cancelSave = false;
    test::ScreenWindow window(1280, 900);
    ReportsScreen* screen = open(window);
    ExportSheet* sheet = openSheet(screen);
    ASSERT_NE(sheet, nullptr);
    sheet->sendButton()->click();
    const QString noted = QStringLiteral(
        "Saved food safety records 2025-04-02 to 2025-06-30.zip — noted in Records as \"Sent records\".");
    // The text names the note, so the test waits for the whole sentence before it looks for the
    // record.
    ASSERT_TRUE(test::waitUntil([&] { return snackText(window.window) == noted; }, 30s)) << snackText(window.window).toStdString();
    EXPECT_EQ(QFileInfo(savedAs).fileName(), "food safety records 2025-04-02 to 2025-06-30.zip");
    // The count covers the entire test: the cancelled sends must not have opened anything either.
    EXPECT_EQ(opener->opened.size(), 1);

    QFile saved(savedAs);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The archive and its CSV files are read back by Python, so a mistake shared by the app's own
    // writer and reader could not hide.
    const QList<test::ZipRead> members = test::readZipByPython(saved.readAll());
    QStringList names;
    for (const test::ZipRead& member : members) {
        names.append(member.name);
        const QList<QStringList> rows = test::readCsvByPython(member.bytes);
        // At least a heading and one line in each file. The loop below then requires each line to
        // have as many cells as the heading, which a badly quoted comma or line break would upset.
        EXPECT_GE(rows.size(), 2) << member.name.toStdString();
        for (const QStringList& row : rows.mid(1))
            EXPECT_EQ(row.size(), rows[0].size()) << member.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"Fridge temperatures 2025-04-02 to 2025-06-30.csv",
                                  "Cleaning log 2025-04-02 to 2025-06-30.csv",
                                  "Fridge alerts 2025-04-02 to 2025-06-30.csv"}));
    EXPECT_EQ(test::readCsvByPython(members[2].bytes).size(), 3) << "a header and the two alerts";

    const QList<FormEntry> sent = sentRecords();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].fieldValues.value("forms_included"), "Fridge temperatures, Cleaning log, Fridge alerts");
    EXPECT_EQ(sent[0].fieldValues.value("record_count").toInt(), 12);
    EXPECT_EQ(sent[0].fieldValues.value("period"), "2/04/2025 to 30/06/2025");
    EXPECT_EQ(sent[0].fieldValues.value("sent_via"), "Shared from this device");
    // sentRecords() also reads the device, so it cannot tell whether the note was delivered. After
    // this send the table alone is searched, and it must hold one note with the same id.
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    QStringList inCloud;
    for (const QJsonObject& item : test::siteItemsUnder(table, "FORM_ENTRY#"))
        if (item.value("formName") == "Sent records")
            inCloud.append(item.value("id").toString());
    EXPECT_EQ(inCloud, QStringList{sent[0].id});
}

TEST_F(ReportsOnPeers, WhenTheAlertsCannotBeLoadedTheSheetSaysSoAndTheFormsStillGo)
{
    twelveRecords();
    sensorWithAlerts(2);
    // Set after sensorWithAlerts(), since the sensor's settings are saved through this same relay
    // and would be refused. Requests for records do not match either prefix and pass through.
    wire.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.body.contains("FS_SENSOR#") || request.body.contains("FS_ALERT_EVENT#"))
            return test::HttpRelay::Answer{.status = 400,
                                           .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"down"})",
                                           .forwardFirst = false};
        return std::nullopt;
    });
    test::ScreenWindow window(1280, 900);
    ReportsScreen* screen = open(window);
    ExportSheet* sheet = openSheet(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->tick(ExportSheet::kAlertsKey), nullptr);
    // A failed lookup has its own wording, so it cannot be read as "No alerts in this period".
    EXPECT_EQ(sheet->disabledRowTexts(),
              (QStringList{"Fridge alerts · Could not be loaded", "Delivery check · No records in this period"}));
    EXPECT_EQ(sheet->sendText(), "Prepare & send · 12 records");
    sheet->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText(window.window).startsWith("Saved "); }, 30s))
        << snackText(window.window).toStdString();
    QFile saved(savedAs);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QStringList names;
    for (const test::ZipRead& member : test::readZipByPython(saved.readAll()))
        names.append(member.name);
    EXPECT_EQ(names, (QStringList{"Fridge temperatures 2025-04-02 to 2025-06-30.csv",
                                  "Cleaning log 2025-04-02 to 2025-06-30.csv"}));
    const QList<FormEntry> sent = sentRecords();
    ASSERT_EQ(sent.size(), 1);
    // The note must list what was really in the archive, so the alerts are missing from both the
    // file names and this text.
    EXPECT_EQ(sent[0].fieldValues.value("forms_included"), "Fridge temperatures, Cleaning log");
}

}  // namespace reports_test
}  // namespace brelvo
