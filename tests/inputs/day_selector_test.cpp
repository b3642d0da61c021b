#include "common_widgets/day_selector_widget.h"
#include "fake_clock.h"

#include "core/clock_provider.h"
#include "utils/date_extensions.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace brelvo {
namespace {

const QTimeZone auckland("Pacific/Auckland");

QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), auckland);
}

struct DayCase {
    const char* name;
    QDateTime now;
    int forward;   // clicks; negative: back
    QDateTime reported;
    const char* label;
};

class DaySelector : public ::testing::TestWithParam<DayCase> {
protected:
    DaySelector() : clock(GetParam().now), container({clockProvider.overrideWith([this](Ref&) {
                                                 return std::shared_ptr<Clock>(&clock, [](Clock*) {});
                                             })})
    {
    }
    test::FakeClock clock;
    ProviderContainer container;
};

// Near midnight on the eve of a daylight-saving change, a day of 24 hours lands on the wrong
// date; the chosen day is always the calendar day, at the current time of day.
TEST_P(DaySelector, ReportsTheCalendarDayAtTheCurrentTimeAndLabelsIt)
{
    const DayCase& c = GetParam();
    std::vector<QDateTime> reported;
    DaySelectorWidget selector(container, [&](const QDateTime& at) { reported.push_back(at); });
    selector.show();
    auto* button = selector.findChild<QToolButton*>(c.forward > 0 ? "day-forward" : "day-back");
    for (int i = 0; i < std::abs(c.forward); ++i)
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(reported.size(), static_cast<size_t>(std::abs(c.forward)));
    EXPECT_EQ(reported.back(), c.reported) << reported.back().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(reported.back().timeZone(), auckland);
    EXPECT_EQ(selector.findChild<QPushButton*>("day-date")->text(), c.label);
}

INSTANTIATE_TEST_SUITE_P(Auckland, DaySelector, ::testing::Values(
    DayCase{"EveOfSpringForward", local(2026, 9, 26, 23, 30), 1, local(2026, 9, 27, 23, 30), "Sun, 27 Sep 2026"},
    DayCase{"EveOfSpringForwardTwoDays", local(2026, 9, 26, 23, 30), 2, local(2026, 9, 28, 23, 30), "Mon, 28 Sep 2026"},
    DayCase{"BackOverTheShortDay", local(2026, 9, 28, 0, 30), -1, local(2026, 9, 27, 0, 30), "Sun, 27 Sep 2026"},
    DayCase{"EveOfFallBack", local(2026, 4, 4, 23, 30), 1, local(2026, 4, 5, 23, 30), "Sun, 05 Apr 2026"},
    DayCase{"TimeInTheJumpMovesForward", local(2026, 9, 26, 2, 30), 1, local(2026, 9, 27, 3, 30), "Sun, 27 Sep 2026"},
    DayCase{"BackTwice", local(2026, 9, 26, 23, 30), -2, local(2026, 9, 24, 23, 30), "Thu, 24 Sep 2026"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaySelectorOffset, SharedWhileShownAndTodayAgainOnceNoneIs)
{
    test::FakeClock clock(local(2026, 9, 26, 23, 30));
    ProviderContainer container(
        {clockProvider.overrideWith([&](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); })});
    std::vector<QDateTime> reported;
    auto first = std::make_unique<DaySelectorWidget>(container, [&](const QDateTime& at) { reported.push_back(at); });
    auto second = std::make_unique<DaySelectorWidget>(container, nullptr);
    QTest::mouseClick(first->findChild<QToolButton*>("day-back"), Qt::LeftButton);
    QTest::mouseClick(first->findChild<QToolButton*>("day-back"), Qt::LeftButton);
    EXPECT_EQ(second->findChild<QPushButton*>("day-date")->text(), "Thu, 24 Sep 2026");
    QTest::mouseClick(first->findChild<QPushButton*>("day-date"), Qt::LeftButton);
    EXPECT_EQ(reported.back(), local(2026, 9, 26, 23, 30));
    EXPECT_EQ(first->findChild<QPushButton*>("day-date")->toolTip(), "Reset to today");

    QTest::mouseClick(first->findChild<QToolButton*>("day-forward"), Qt::LeftButton);
    first.reset();
    EXPECT_EQ(DaySelectorWidget(container, nullptr).findChild<QPushButton*>("day-date")->text(), "Sun, 27 Sep 2026")
        << "one selector is still shown, so the offset stays";
    second.reset();
    QApplication::processEvents();
    EXPECT_EQ(DaySelectorWidget(container, nullptr).findChild<QPushButton*>("day-date")->text(), "Sat, 26 Sep 2026");
}

}  // namespace
}  // namespace brelvo
