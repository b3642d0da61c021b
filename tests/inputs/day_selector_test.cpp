/*
 * Tests a selector that steps a chosen day back and forward and reports it at the current time of
 * day. A fake clock, put into the container in place of the real one, fixes the current moment, so
 * expected dates can be written out in full. The cases cover daylight-saving changes, scaling in a
 * narrow space, and the day offset that selectors in one container share for as long as one of
 * them exists.
 */
#include "common_widgets/day_selector_widget.h"
#include "fake_clock.h"

#include "base/clock_provider.h"
#include "utils/date_extensions.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace brelvo {
namespace {

const QTimeZone auckland("Pacific/Auckland");

// Builds the time in a named zone, so the expected values do not depend on the zone of the machine
// running the tests.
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

// The container is lent a pointer to the clock member, with a deleter that does nothing because
// the fixture owns it. The clock must stay declared before the container: members are destroyed in
// reverse order, so the clock outlives everything that may still use it.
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
    // Comparing two QDateTime values compares moments, and the same moment in another zone would
    // pass, so the zone gets its own check.
    EXPECT_EQ(reported.back().timeZone(), auckland);
    EXPECT_EQ(selector.findChild<QPushButton*>("day-date")->text(), c.label);
}

// Auckland clocks jump from 2:00 to 3:00 on 27 September 2026 and fall back on 5 April 2026. From
// 23:30 on 26 September, 24 hours lead to 0:30 on the 28th, as the 27th has 23 hours; the right
// answer is 23:30 on the 27th. 2:30 does not exist on the 27th, so 3:30 is expected there.
INSTANTIATE_TEST_SUITE_P(Auckland, DaySelector, ::testing::Values(
    DayCase{"EveOfSpringForward", local(2026, 9, 26, 23, 30), 1, local(2026, 9, 27, 23, 30), "Sun, 27 Sep 2026"},
    DayCase{"EveOfSpringForwardTwoDays", local(2026, 9, 26, 23, 30), 2, local(2026, 9, 28, 23, 30), "Mon, 28 Sep 2026"},
    DayCase{"BackOverTheShortDay", local(2026, 9, 28, 0, 30), -1, local(2026, 9, 27, 0, 30), "Sun, 27 Sep 2026"},
    DayCase{"EveOfFallBack", local(2026, 4, 4, 23, 30), 1, local(2026, 4, 5, 23, 30), "Sun, 05 Apr 2026"},
    DayCase{"TimeInTheJumpMovesForward", local(2026, 9, 26, 2, 30), 1, local(2026, 9, 27, 3, 30), "Sun, 27 Sep 2026"},
    DayCase{"BackTwice", local(2026, 9, 26, 23, 30), -2, local(2026, 9, 24, 23, 30), "Thu, 24 Sep 2026"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DaySelectorFit, ScalesDownAsAWholeWhereItDoesNotFit)
{
    test::FakeClock clock(local(2026, 9, 26, 23, 30));
    ProviderContainer container(
        {clockProvider.overrideWith([&](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); })});
    QWidget host;   // a child's resizes arrive at once
    host.resize(800, 100);
    // The host owns the selector through Qt's parent link, so the reference needs no delete. The
    // host is declared after the container and so is destroyed, selector included, before it.
    DaySelectorWidget& selector = *new DaySelectorWidget(container, nullptr, &host);
    const int natural = selector.sizeHint().width();
    auto* date = selector.findChild<QPushButton*>("day-date");
    auto* back = selector.findChild<QToolButton*>("day-back");
    selector.resize(natural, 48);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(selector.scale(), 1.0);
    const int fullText = QFontInfo(date->font()).pixelSize();
    EXPECT_EQ(back->width(), 48);
    selector.resize(natural / 2, 48);
    // The halving is done on integers, so an odd natural width gives slightly less than 0.5: 401
    // would give 200 / 401. The expected value repeats that division instead of assuming one half.
    EXPECT_DOUBLE_EQ(selector.scale(), double(natural / 2) / natural);
    EXPECT_LT(QFontInfo(date->font()).pixelSize(), fullText);
    EXPECT_EQ(back->width(), 24);
    EXPECT_EQ(back->iconSize(), QSize(12, 12));
    // Extra room does not enlarge anything: the scale stops at 1 and the text returns to its first
    // size.
    selector.resize(natural * 2, 48);
    EXPECT_EQ(selector.scale(), 1.0);
    EXPECT_EQ(QFontInfo(date->font()).pixelSize(), fullText);
}

TEST(DaySelectorOffset, SharedWhileShownAndTodayAgainOnceNoneIs)
{
    test::FakeClock clock(local(2026, 9, 26, 23, 30));
    ProviderContainer container(
        {clockProvider.overrideWith([&](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); })});
    std::vector<QDateTime> reported;
    auto first = std::make_unique<DaySelectorWidget>(container, [&](const QDateTime& at) { reported.push_back(at); });
    auto second = std::make_unique<DaySelectorWidget>(container, nullptr);
    // Two steps back on the first selector also move the second, which has no callback of its own:
    // the 26th becomes the 24th on both.
    QTest::mouseClick(first->findChild<QToolButton*>("day-back"), Qt::LeftButton);
    QTest::mouseClick(first->findChild<QToolButton*>("day-back"), Qt::LeftButton);
    EXPECT_EQ(second->findChild<QPushButton*>("day-date")->text(), "Thu, 24 Sep 2026");
    // Clicking the date drops the offset and reports the clock's present moment, not the day shown
    // before.
    QTest::mouseClick(first->findChild<QPushButton*>("day-date"), Qt::LeftButton);
    EXPECT_EQ(reported.back(), local(2026, 9, 26, 23, 30));
    EXPECT_EQ(first->findChild<QPushButton*>("day-date")->toolTip(), "Reset to today");

    QTest::mouseClick(first->findChild<QToolButton*>("day-forward"), Qt::LeftButton);
    first.reset();
    EXPECT_EQ(DaySelectorWidget(container, nullptr).findChild<QPushButton*>("day-date")->text(), "Sun, 27 Sep 2026")
        << "one selector is still shown, so the offset stays";
    // With the last selector gone the offset may go too. Events are processed first, so that any
    // clean-up left for the event loop has run before a new selector reads the offset.
    second.reset();
    QApplication::processEvents();
    EXPECT_EQ(DaySelectorWidget(container, nullptr).findChild<QPushButton*>("day-date")->text(), "Sat, 26 Sep 2026");
}

}  // namespace
}  // namespace brelvo
