/*
 * Feeds ReportBuilder::build lists of records and forms with a start and an end time, then reads
 * the finished report. The tests go from the columns a period yields, through the rows, cells,
 * totals and day groups made from the records, to the failed checks and what answers each one.
 * build is called statically and the tests share no changing state, so they can run in any order.
 * Times come from at(), in Auckland time with 09:00 as the default hour, so a date without an hour
 * is not midnight.
 */
#include "features/food_safety/services/record_form.h"

#include "report_fixtures.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace report_builder_test {

const QTimeZone& auckland = test::reportZone;
using test::at;
using test::field;

FoodSafetyForm form(const QString& id, const QString& name, QList<FormElement> elements = {})
{
    return test::formOf(id, name, elements);
}

// `complete` and `failed` are independent: the first decides whether the record counts as a draft,
// the second whether its single check, temp_ok, fails. The status is stored as given, so no field
// value is needed to make a record fail.
FormEntry record(const QString& id, const QString& formId, const QDateTime& when, bool complete = true,
                 bool failed = false)
{
    FormEntry entry = test::filedRecord(id, formId, when);
    entry.isComplete = complete;
    entry.computedStatuses = {{"temp_ok", failed ? ComputedStatusValue::fail : ComputedStatusValue::pass}};
    return entry;
}

TEST(ReportBuilderTest, ColumnsFollowTheLengthOfThePeriod)
{
    struct Case {
        QDateTime from, to;
        ReportBucket bucket;
        int columns;
        QDate first, last;
    };
    const QList<Case> cases = {
        // 92 days (1 Jan to 2 Apr 2025, Auckland's April clock change inside).
        {at(2025, 1, 1), at(2025, 4, 2, 23, 59), ReportBucket::day, 92, {2025, 1, 1}, {2025, 4, 2}},
        // 93 days: Wednesday 1 Jan goes back to Monday 30 Dec 2024; 3 Apr is in the week of 31 Mar.
        {at(2025, 1, 1), at(2025, 4, 3), ReportBucket::week, 14, {2024, 12, 30}, {2025, 3, 31}},
        {at(2025, 3, 5), at(2025, 3, 5), ReportBucket::day, 1, {2025, 3, 5}, {2025, 3, 5}},
    };
    for (const Case& c : cases) {
        // No records and no forms are passed, so the columns can come from the two dates alone.
        const FoodSafetyReport report = ReportBuilder::build({}, {}, c.from, c.to);
        EXPECT_EQ(report.bucket, c.bucket) << c.from.toString().toStdString();
        ASSERT_EQ(report.columns.size(), c.columns) << c.to.toString().toStdString();
        EXPECT_EQ(report.columns.first(), QDateTime(c.first, QTime(0, 0), auckland));
        EXPECT_EQ(report.columns.last(), QDateTime(c.last, QTime(0, 0), auckland));
        // Both end dates count: 1 January to 2 April is 91 days apart and so 92 days long. The
        // hours play no part, since date() drops them.
        EXPECT_EQ(report.period.dayCount, c.from.date().daysTo(c.to.date()) + 1);
    }
    // Each column is a local midnight, also across the daylight-saving change of 6 April.
    const FoodSafetyReport april = ReportBuilder::build({}, {}, at(2025, 4, 5), at(2025, 4, 7));
    // The day of 6 April has 25 hours in Auckland. Steps of 24 hours from its midnight would land
    // on 23:00 the same evening, so the column of 7 April shows whether the builder steps by
    // calendar day.
    for (const QDateTime& column : april.columns)
        EXPECT_EQ(column.time(), QTime(0, 0));

    const FoodSafetyForm active = form("f1", "Fridge");
    FoodSafetyForm hidden = form("f2", "Old");
    hidden.isActive = false;
    // The end lies one day before the start. The record of 5 March falls on one of the two dates
    // and still must not count, so its form f1 is listed as dormant, while the inactive f2 is left
    // out.
    const FoodSafetyReport backwards =
        ReportBuilder::build({record("e1", "f1", at(2025, 3, 5))}, {active, hidden}, at(2025, 3, 6), at(2025, 3, 5));
    EXPECT_TRUE(backwards.columns.isEmpty());
    EXPECT_TRUE(backwards.isEmpty());
    EXPECT_EQ(backwards.totals.formsWithRecords, 0);
    ASSERT_EQ(backwards.dormantForms.size(), 1);
    EXPECT_EQ(backwards.dormantForms[0].formId, QStringLiteral("f1"));
}

TEST(ReportBuilderTest, RowsCellsTotalsAndDays)
{
    // The first two names differ in letter case and outer spaces alone. Their records must share
    // one row, although the forms have different ids.
    const QList<FoodSafetyForm> forms = {form("fa", " Fridge Temps "), form("fb", "fridge temps"),
                                         form("fc", "Cleaning"), form("fd", "Delivery")};
    // 23:30 UTC on 4 March is 12:30 on 5 March in Auckland.
    FormEntry lateUtc = record("e1", "fb", QDateTime(QDate(2025, 3, 4), QTime(23, 30), QTimeZone::utc()));
    // The order matters: e1 of form fb comes before e2 of form fa, and the row they share takes
    // its id and name from the first one met.
    const QList<FormEntry> entries = {
        lateUtc,
        record("e2", "fa", at(2025, 3, 5, 13)),
        record("e3", "fc", at(2025, 3, 6), false),
        record("e4", "fc", at(2025, 3, 6, 10), false),
        record("e5", "gone", at(2025, 3, 6), true, true),
        record("e6", "fa", at(2025, 3, 8)),   // after the period
        record("e7", "fa", at(2025, 3, 4, 23, 59)),   // before the period
    };
    // The start is 15:00 and the end 02:00, yet e1 at 12:30 and e2 at 13:00 on 5 March count. The
    // bounds are widened to whole days, giving the columns 5, 6 and 7 March.
    const FoodSafetyReport report = ReportBuilder::build(entries, forms, at(2025, 3, 5, 15), at(2025, 3, 7, 2));

    ASSERT_EQ(report.columns.size(), 3);
    // e1 to e5 count, with the drafts e3 and e4 among the five. Forms are counted by id, so fa,
    // fb, fc and "gone" make 4 here but 3 rows below, where fa and fb are merged.
    EXPECT_EQ(report.totals.records, 5);
    EXPECT_EQ(report.totals.drafts, 2);
    EXPECT_EQ(report.totals.exceptions, 1);
    EXPECT_EQ(report.totals.formsWithRecords, 4);
    EXPECT_EQ(report.totals.daysWithRecords, 2);
    EXPECT_EQ(report.totals.unresolvedExceptions, 1);

    ASSERT_EQ(report.rows.size(), 3);
    // "cleaning" < "fridge temps" < "stored gone".
    EXPECT_EQ(report.rows[0].name, QStringLiteral("Cleaning"));
    // Column 1 is 6 March. Both records there are drafts, so the cell is a draft; the cell of 5
    // March has no records and so no coverage value at all.
    EXPECT_EQ(report.rows[0].cells[1].coverage, CellCoverage::draft);
    EXPECT_EQ(report.rows[0].cells[1].drafts, 2);
    EXPECT_FALSE(report.rows[0].cells[0].coverage.has_value());
    const AdherenceRow& fridge = report.rows[1];
    EXPECT_EQ(fridge.formId, QStringLiteral("fb")) << "first seen of the known forms";
    EXPECT_EQ(fridge.name, QStringLiteral("fridge temps"));
    EXPECT_EQ(fridge.records, 2);
    EXPECT_EQ(fridge.cells[0].records, 2);
    EXPECT_EQ(fridge.cells[0].entryIds, (QStringList{"e1", "e2"}));
    EXPECT_EQ(fridge.cells[0].coverage, CellCoverage::filed);
    // No form in the list has the id "gone", so the row falls back on the form name stored in the
    // record itself.
    EXPECT_EQ(report.rows[2].name, QStringLiteral("Stored gone"));
    EXPECT_EQ(report.rows[2].cells[1].exceptions, 1);

    ASSERT_EQ(report.dormantForms.size(), 1);
    EXPECT_EQ(report.dormantForms[0].name, QStringLiteral("Delivery"));
    ASSERT_EQ(report.days.size(), 2);
    // Days run newest first and a day without records, here 7 March, has no group. e1 belongs to 5
    // March although its UTC date is the 4th.
    EXPECT_EQ(report.days[0].day, at(2025, 3, 6, 0));
    EXPECT_EQ(report.days[1].entries[0].id, QStringLiteral("e1"));
    EXPECT_EQ(report.forms.size(), 4);

    // A draft and a filed record in one cell: filed.
    const FoodSafetyReport mixed = ReportBuilder::build(
        {record("d", "fc", at(2025, 3, 6)), record("f", "fc", at(2025, 3, 6, 11), false)}, forms, at(2025, 3, 6),
        at(2025, 3, 6));
    EXPECT_EQ(mixed.rows[0].cells[0].coverage, CellCoverage::filed);
}

TEST(ReportBuilderTest, ExceptionsAndWhatWasDoneAboutThem)
{
    FoodSafetyForm fridge = form("fridge", "Fridge", {field("temp", "Temperature", FieldType::number),
                                                      field("act", "Corrective action")});
    fridge.computedStatusDeclarations = {{"temp_ok", "Temperature in range", "r1"}};
    FoodSafetyForm flagged = form("flagged", "Freezer", {field("act", "Corrective action"), field("fix", "Fix")});
    // Element 1 is "fix". Once a form flags a field this way, the flag decides which field holds
    // the action, and the label "Corrective action" on "act" no longer does.
    flagged.sections[0].elements[1].isCorrectiveAction = true;
    const FoodSafetyForm plainCorrective = form("corr", "Corrective Action Log", {field("what", "What")});
    const FoodSafetyForm pickerCorrective =
        form("corr2", "Corrective with link", {field("ref", "Failed record", FieldType::entryRef)});
    const QList<FoodSafetyForm> forms = {fridge, flagged, plainCorrective, pickerCorrective};
    const QDateTime from = at(2025, 3, 1), to = at(2025, 3, 31);

    struct Case {
        const char* name;
        QList<FormEntry> entries;
        bool unresolved;
        std::optional<QString> action;
        QList<bool> related;   // `linked` of each related record
    };
    // The id "x" is what the linking record further down names in its "ref" field, so the two must
    // stay equal.
    FormEntry failing = record("x", "fridge", at(2025, 3, 10, 8), true, true);
    FormEntry withAction = failing;
    withAction.fieldValues = {{"act", "  moved food  "}};
    FormEntry flaggedFailing = record("x", "flagged", at(2025, 3, 10, 8), true, true);
    flaggedFailing.fieldValues = {{"act", "ignored label"}};
    FormEntry flaggedFilled = flaggedFailing;
    flaggedFilled.fieldValues = {{"fix", "called service"}};
    FormEntry sameDayPlain = record("c1", "corr", at(2025, 3, 10, 12));
    FormEntry sameDayPicker = record("c2", "corr2", at(2025, 3, 10, 12));
    // The entryRef field is present both in this snapshot and in the form list. A record with such
    // a field could have named the failure, so being filed on the same day does not settle it.
    sameDayPicker.formSnapshot = pickerCorrective.toJson();
    FormEntry linking = record("c3", "corr2", at(2025, 3, 20));
    linking.fieldValues = {{"ref", "x"}};
    FormEntry linkingOutside = linking;
    linkingOutside.submittedAt = at(2025, 4, 2);
    FormEntry otherDayPlain = record("c4", "corr", at(2025, 3, 11));

    const QList<Case> cases = {
        {"nothing done", {failing}, true, std::nullopt, {}},
        {"labelled corrective field", {withAction, sameDayPlain}, false, QStringLiteral("moved food"), {}},
        {"flagged field ignores labels", {flaggedFailing}, true, std::nullopt, {}},
        {"flagged field filled", {flaggedFilled}, false, QStringLiteral("called service"), {}},
        {"same-day corrective record", {failing, sameDayPlain}, false, std::nullopt, {false}},
        {"same-day record that could have linked", {failing, sameDayPicker}, true, std::nullopt, {false}},
        {"linking record later in the period", {failing, linking, sameDayPlain}, false, std::nullopt, {true}},
        {"linking record outside the period", {failing, linkingOutside}, true, std::nullopt, {}},
        {"corrective record of another day", {failing, otherDayPlain}, true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const FoodSafetyReport report = ReportBuilder::build(c.entries, forms, from, to);
        // The corrective records carry a passing temp_ok, so each case lists one exception however
        // many records it holds.
        ASSERT_EQ(report.exceptions.size(), 1) << c.name;
        const ReportException& exception = report.exceptions[0];
        EXPECT_EQ(exception.unresolved, c.unresolved) << c.name;
        EXPECT_EQ(exception.correctiveAction ? std::optional(exception.correctiveAction->value) : std::nullopt,
                  c.action)
            << c.name;
        // The list also shows which answer wins: an action on the entry itself leaves it empty,
        // and a linking record pushes out the plain one of the same day, giving {true} and not
        // {true, false}.
        QList<bool> related;
        for (const RelatedRecord& r : exception.relatedRecords)
            related.append(r.linked);
        EXPECT_EQ(related, c.related) << c.name;
    }

    // Cleared by an amendment: the checks failed before it, its reason, resolved.
    FormEntry amended = record("y", "fridge", at(2025, 3, 12));
    EntryAmendment amendment;
    amendment.at = at(2025, 3, 12, 11);
    amendment.reason = QStringLiteral("Misread the probe");
    amendment.statusesBefore = {{"temp_ok", ComputedStatusValue::fail}, {"other", ComputedStatusValue::fail}};
    amended.amendments = {amendment};
    FormEntry late = record("z", "fridge", at(2025, 3, 14, 20), true, true);
    late.submittedAt = at(2025, 3, 15, 7);
    late.recordedFor = at(2025, 3, 14, 20);
    late.verifiedBy = QStringLiteral("Ben");
    // The input order differs from the expected one: z of 14 March, then x of 10 March, then y.
    // The resolved y comes last although it is newer than x.
    const FoodSafetyReport report = ReportBuilder::build({amended, failing, late}, forms, from, to);
    ASSERT_EQ(report.exceptions.size(), 3);
    EXPECT_EQ(report.exceptions[0].entryId, QStringLiteral("z")) << "unresolved, newest first";
    EXPECT_EQ(report.exceptions[0].filedLateAt, at(2025, 3, 15, 7));
    EXPECT_EQ(report.exceptions[0].verifiedBy, QStringLiteral("Ben"));
    EXPECT_EQ(report.exceptions[0].day, at(2025, 3, 14, 0));
    EXPECT_EQ(report.exceptions[1].entryId, QStringLiteral("x"));
    EXPECT_FALSE(report.exceptions[1].filedLateAt.has_value());
    const ReportException& cleared = report.exceptions[2];
    EXPECT_FALSE(cleared.unresolved);
    EXPECT_EQ(cleared.resolutionReason, QStringLiteral("Misread the probe"));
    ASSERT_EQ(cleared.failedDeclarations.size(), 2);
    EXPECT_EQ(cleared.failedDeclarations[0].label, QStringLiteral("other")) << "no label: the key";
    EXPECT_EQ(cleared.failedDeclarations[1].label, QStringLiteral("Temperature in range"));
    // Three exceptions are listed but two counted: the total leaves out the one cleared by an
    // amendment.
    EXPECT_EQ(report.totals.exceptions, 2);
    EXPECT_EQ(report.totals.unresolvedExceptions, 2);
}

}  // namespace report_builder_test
}  // namespace brelvo
