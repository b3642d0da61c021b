/*
 * Runs mergeVoiceAnswers over a form's current answers and a set of spoken ones, and checks which
 * spoken answers are applied and which come back as conflicts. Both tests use the form built by
 * form(), whose element ids are the keys of the JSON objects. The first takes single fields
 * through a table of cases; the second covers repeatable rows, which are joined to the kept rows.
 */
#include "report_fixtures.h"

#include "features/food_safety/services/voice_merge.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace voice_merge_test {

using test::at;
using test::field;

// The id temp is used twice, for a field of the form and for a column inside readings, so the
// tests cover both levels under one key.
FoodSafetyForm form()
{
    FormElement readings = field("readings", "Readings", FieldType::repeatableRow);
    readings.rowElements = QList<FormElement>{field("time", "Time", FieldType::datetime), field("temp", "Temperature", FieldType::temperature)};
    return test::formOf("f1", "Cooling", {field("product", "Product"), field("temp", "Temperature", FieldType::temperature),
                                          field("covered", "Covered", FieldType::yesNo),
                                          field("clean", "Clean", FieldType::checkbox),
                                          field("tags", "Tags", FieldType::multiSelect), readings});
}

TEST(VoiceMerge, EmptyAnswersAreFilledDifferentOnesConflictAndEqualOnesStay)
{
    // A spoken key found in neither applied nor conflicts was dropped, which is what the unknown,
    // blank and equal cases expect.
    const struct {
        const char* what;
        QJsonObject current;
        QJsonObject spoken;
        QJsonObject applied;
        QJsonObject conflicts;
    } cases[] = {
        {"no such field", {}, {{"nope", "x"}}, {}, {}},
        {"spoken blanks add nothing", {}, {{"product", "  "}, {"tags", QJsonArray{}}, {"clean", false}}, {}, {}},
        {"false is a yes/no answer", {}, {{"covered", false}}, {{"covered", false}}, {}},
        {"a blank answer takes the spoken one", {{"product", " "}}, {{"product", "Soup"}}, {{"product", "Soup"}}, {}},
        {"another answer is kept", {{"product", "Stew"}}, {{"product", "Soup"}}, {}, {{"product", "Soup"}}},
        {"blanks at the ends are the same answer", {{"product", "Soup "}}, {{"product", " Soup"}}, {}, {}},
        {"4 and 4.0 are the same", {{"temp", 4.0}}, {{"temp", 4}}, {}, {}},
        {"a number and its text are the same", {{"temp", 4.5}}, {{"temp", "4.5"}}, {}, {}},
        {"lists compare item by item", {{"tags", QJsonArray{"a", "b"}}}, {{"tags", QJsonArray{"b", "a"}}}, {},
         {{"tags", QJsonArray{"b", "a"}}}},
    };
    for (const auto& c : cases) {
        const VoiceMerge merge = mergeVoiceAnswers(c.current, form(), at(2025, 3, 5, 14, 30), c.spoken);
        EXPECT_EQ(merge.applied, c.applied) << c.what;
        EXPECT_EQ(merge.conflicts, c.conflicts) << c.what;
        // A conflict alone makes the merge non-empty: Soup spoken over Stew applies nothing, yet
        // isEmpty() is false.
        EXPECT_EQ(merge.isEmpty(), c.applied.isEmpty() && c.conflicts.isEmpty()) << c.what;
    }
}

TEST(VoiceMerge, SpokenRowsAreAddedAfterTheKeptOnesWithTheMinutesTime)
{
    // The 42 seconds show the cut to the minute: a row without a time gets 14:30:00.000.
    const QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 42), test::reportZone);
    const QJsonObject kept{{"time", "2025-03-05T12:00:00.000"}, {"temp", 62}};
    const QJsonObject timeOnly{{"time", "2025-03-05T14:00:00.000"}};
    const QJsonObject current{{"readings", QJsonArray{kept, timeOnly}}};

    // The trailing row holding only a time goes; a spoken row already there is not added again.
    const VoiceMerge merge = mergeVoiceAnswers(
        current, form(), now,
        {{"readings", QJsonArray{QJsonObject{{"temp", 19.5}}, QJsonObject{{"time", "2025-03-05T12:00:00.000"}, {"temp", 62.0}},
                                 QJsonObject{{"time", "x"}}, 7}}});
    // Of the four spoken entries one is added. The 12:00 row equals kept because 62.0 equals 62,
    // and a row with just a time and the bare 7 hold no reading.
    EXPECT_EQ(merge.applied.value("readings"),
              (QJsonArray{kept, QJsonObject{{"time", "2025-03-05T14:30:00.000"}, {"temp", 19.5}}}));
    EXPECT_TRUE(merge.conflicts.isEmpty());

    // Nothing new: the table stays as it is.
    EXPECT_TRUE(mergeVoiceAnswers(current, form(), now, {{"readings", QJsonArray{kept}}}).isEmpty());
    // Text in place of rows is no conflict either. Current still ends in its time-only row here,
    // and dropping that row does not count as a change.
    EXPECT_TRUE(mergeVoiceAnswers(current, form(), now, {{"readings", "not rows"}}).isEmpty());
    // Rows into an empty table.
    EXPECT_EQ(mergeVoiceAnswers({}, form(), now, {{"readings", QJsonArray{QJsonObject{{"temp", 3}}}}}).applied.value("readings"),
              (QJsonArray{QJsonObject{{"time", "2025-03-05T14:30:00.000"}, {"temp", 3}}}));
}

}  // namespace voice_merge_test
}  // namespace brelvo
