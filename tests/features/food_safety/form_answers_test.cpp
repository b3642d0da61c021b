/*
 * Checks the form-answer conversions both ways: typed number text and picked dates into stored
 * values, and stored date strings back into the text shown. The functions are called directly on
 * plain values, without a device or container.
 */
#include "report_fixtures.h"

#include "features/food_safety/services/form_answers.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace form_answers_test {

TEST(FormAnswers, TypedNumbersAndPickedDatesAreStoredAsTheRecordKeepsThem)
{
    // Text that is not a number yet, such as "-" or ".", is kept as typed, while empty text
    // becomes JSON null. "12." and ".5" already count as numbers.
    const struct {
        QString typed;
        QJsonValue stored;
    } numbers[] = {{"4.50", 4.5}, {"12.", 12.0}, {".5", 0.5}, {"-3", -3.0}, {"-", "-"}, {".", "."}, {"-.", "-."}, {"", QJsonValue::Null}};
    for (const auto& c : numbers)
        EXPECT_EQ(FormAnswers::numberAnswer(c.typed), c.stored) << c.typed.toStdString();

    // Seconds are dropped: 14:30:42 is stored as 14:30:00.000, with no zone offset in the string.
    EXPECT_EQ(FormAnswers::dateAnswer(QDateTime(QDate(2025, 3, 5), QTime(14, 30, 42), test::reportZone)),
              QStringLiteral("2025-03-05T14:30:00.000"));
    EXPECT_EQ(FormAnswers::dateAnswer(QDate(2025, 3, 5)), QStringLiteral("2025-03-05T00:00:00.000"));
    // Text that is not a date, such as "soon", comes back unchanged.
    const struct {
        QString stored;
        bool withTime;
        QString shown;
    } dates[] = {{"2025-03-05T14:30:00.000", true, "05/03/2025 14:30"},
                 {"2025-03-05T00:00:00.000", true, "05/03/2025 00:00"},
                 {"2025-03-05T14:30:00.000", false, "05/03/2025"},
                 {"2025-03-05", false, "05/03/2025"},
                 {"soon", false, "soon"}};
    for (const auto& c : dates)
        EXPECT_EQ(FormAnswers::shownDate(c.stored, c.withTime), c.shown) << c.stored.toStdString();
}

}  // namespace form_answers_test
}  // namespace brelvo
