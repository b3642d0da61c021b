/*
 * Drives the week grid, the shift card, the hatching and the day chips as live widgets. Shifts and
 * staff are built by hand, turned into a week view and handed to the grid with setWeek; what the
 * grid shows is then read back as texts and flags. Presses travel the other way, through callbacks
 * into a recorder that keeps the days and ids they carried. Grid row 0 holds the open shifts, with
 * the staff after it in the order given, and columns run from Monday.
 */
#include "features/roster/model/roster_week_view.h"
#include "features/roster/ui/roster_day_chips.h"
#include "features/roster/ui/roster_week_grid.h"
#include "features/roster/ui/shift_card.h"

#include "common_widgets/pos_chip.h"
#include "features/food_safety/model/day_key.h"
#include "common_widgets/pos_tokens_context.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QDate kGridMonday(2025, 3, 10);

Shift gridShift(const QString& date, const QString& from, const QString& to, std::optional<QString> staffId,
                const QString& id, ShiftStatus status = ShiftStatus::published, std::optional<QString> role = std::nullopt)
{
    return Shift::create(ShiftFields{.date = date, .from = from, .to = to, .id = id, .staffId = std::move(staffId),
                                     .role = std::move(role), .status = status});
}

Staff gridStaff(const QString& id, const QString& name, std::optional<int> cap = std::nullopt)
{
    Staff staff;
    staff.id = id;
    staff.username = id;
    staff.name = name;
    staff.maxHoursPerWeek = cap;
    return staff;
}

// The callbacks hold a pointer to this object, so it has to outlive the grid it is wired to and
// must not be moved.
struct GridTaps {
    QList<std::pair<QDate, std::optional<QString>>> added;
    QStringList edited;
    QStringList duplicated;

    RosterWeekGridActions actions()
    {
        return {.add = [this](QDate day, std::optional<QString> id) { added.append({day, id}); },
                .edit = [this](Shift shift) { edited.append(shift.id); },
                .duplicate = [this](Shift shift) { duplicated.append(shift.id); }};
    }
};

// Open and draft shifts count towards the day totals: Monday is Ben's 8 hours and Ana's draft 8,
// Tuesday Ben's 8 and the open 4. Cy has neither a cap nor hours, so that row is a name alone.
TEST(RosterWeekGridWidget, RowsFootersAndCellsOfTheWeek)
{
    Staff ana = gridStaff("a", "Ana", 38);
    ana.availabilityExceptions = {AvailabilityException{.date = "2025-03-12", .off = true}};
    ana.availability = {AvailabilityWindow{.days = {1, 2, 3, 4, 5}, .from = "07:00", .to = "18:00"}};
    const Staff ben = gridStaff("b", "Ben", 38);
    const Staff cy = gridStaff("c", "Cy");
    QList<Shift> shifts;
    for (int day = 0; day < 5; ++day)
        shifts.append(gridShift(dayKey(kGridMonday.addDays(day)), "08:00", "16:00", "b", QString("b%1").arg(day)));
    shifts.append(gridShift("2025-03-10", "09:00", "17:00", "a", "a1", ShiftStatus::draft, "Bar"));
    shifts.append(gridShift("2025-03-11", "10:00", "14:00", std::nullopt, "open1"));
    const RosterWeekView view(rosterWeekDays(kGridMonday), {ana, ben, cy}, shifts, QTimeZone("Pacific/Auckland"));

    GridTaps taps;
    RosterWeekGrid grid(taps.actions());
    grid.resize(1280, 600);
    // Ana's 8 hours at 25 an hour make the $200 on Monday.
    grid.setWeek(view, std::nullopt, {{"a", StaffPay{"a", 25}}}, QDate(2025, 3, 12));
    grid.show();
    EXPECT_EQ(grid.table()->width(), 1072);
    EXPECT_EQ(grid.rowTexts(), (QList<QStringList>{{"Open shifts", "1 to fill"},
                                                   {"Ana", "8 / 38 h"},
                                                   {"Ben", "40 / 38 h"},
                                                   {"Cy"}}));
    EXPECT_FALSE(grid.overCap(1));
    // 40 hours against 38. The row index is one more than the place in the staff list.
    EXPECT_TRUE(grid.overCap(2));
    EXPECT_EQ(grid.hoursTexts(), (QStringList{"16", "12", "8", "8", "8", "-", "-"}));
    // Ana is priced, Ben is not: the cost of the days Ben works is open-ended.
    EXPECT_EQ(grid.costTexts(), (QStringList{"$200+", "$0+", "$0+", "$0+", "$0+", "-", "-"}));

    // Off on Wednesday by an exception; Saturday is outside her weekly windows; the open row never.
    EXPECT_TRUE(grid.cellOf(1, 2)->hatched());
    EXPECT_TRUE(grid.cellOf(1, 5)->hatched());
    EXPECT_FALSE(grid.cellOf(1, 0)->hatched());
    EXPECT_FALSE(grid.cellOf(3, 5)->hatched());   // no weekly windows: free every day
    EXPECT_FALSE(grid.cellOf(0, 5)->hatched());

    ASSERT_EQ(grid.cellOf(1, 0)->cards().size(), 1);
    ShiftCard* card = grid.cellOf(1, 0)->cards().front();
    EXPECT_EQ(card->secondLine(), "Bar");
    QTest::mouseClick(card, Qt::LeftButton);
    // A click edits and a long press duplicates; one entry in each list shows that neither gesture
    // sets off the other.
    card->longPress();
    EXPECT_EQ(taps.edited, QStringList{"a1"});
    EXPECT_EQ(taps.duplicated, QStringList{"a1"});

    RosterDayCell* empty = grid.cellOf(0, 3);
    // Aimed three pixels above the lower edge, so an empty cell has to take a press near its
    // border too. The open row reports no person, a staff row its id.
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(60, empty->height() - 3));
    QTest::mouseClick(grid.cellOf(3, 6), Qt::LeftButton);
    ASSERT_EQ(taps.added.size(), 2);
    EXPECT_EQ(taps.added[0], std::make_pair(QDate(2025, 3, 13), std::optional<QString>()));
    EXPECT_EQ(taps.added[1], std::make_pair(QDate(2025, 3, 16), std::optional<QString>("c")));

    // Without rates there is no cost to show.
    grid.setWeek(view, std::nullopt, {}, QDate(2025, 3, 12));
    EXPECT_FALSE(grid.showsCost());
    EXPECT_TRUE(grid.costTexts().isEmpty());
}

TEST(RosterWeekGridWidget, AnEmptyWeekHasAnOpenRowWithoutASecondLine)
{
    GridTaps taps;
    RosterWeekGrid grid(taps.actions());
    grid.setWeek(RosterWeekView(rosterWeekDays(kGridMonday), {}, {}, QTimeZone("Pacific/Auckland")), std::nullopt, {},
                 kGridMonday);
    EXPECT_EQ(grid.rowTexts(), (QList<QStringList>{{"Open shifts"}}));
    EXPECT_NE(grid.findChild<QWidget*>("roster-no-staff"), nullptr);
    EXPECT_GE(grid.cellOf(0, 0)->sizeHint().height(), 4 + 32 + 4);
}

// An open card is see-through, a published one has the accent wash and a draft the plain surface.
// The last argument replaces the card's own second line, so the draft shows Ana - Bar and not Bar,
// and having a second line makes the card taller.
TEST(RosterShiftCard, SurfaceTellsOpenPublishedAndDraftApart)
{
    const PosTokens& t = PosTokensContext::of(nullptr);
    const ShiftCard open(gridShift("2025-03-10", "09:00", "12:00", std::nullopt, "o"), {}, {});
    const ShiftCard published(gridShift("2025-03-10", "09:00", "12:00", "a", "p"), {}, {});
    const ShiftCard draft(gridShift("2025-03-10", "09:00", "12:00", "a", "d", ShiftStatus::draft, "Bar"), {}, {},
                          QStringLiteral("Ana - Bar"));
    EXPECT_EQ(open.surface().alpha(), 0);
    EXPECT_EQ(published.surface(), t.accentWash);
    EXPECT_EQ(draft.surface(), t.surface);
    EXPECT_EQ(draft.secondLine(), "Ana - Bar");
    EXPECT_EQ(published.secondLine(), "");
    EXPECT_GT(draft.sizeHint().height(), published.sizeHint().height());
}

TEST(RosterHatch, LinesRiseAtFortyFiveDegreesSevenApart)
{
    QImage image(21, 7, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    HatchPainter{Qt::black}.paint(painter, image.size());
    painter.end();
    // A line from (x, 7) to (x + 7, 0) for x = -7, 0, 7, 14: the bottom row is dark at 0, 7 and 14.
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    EXPECT_TRUE(dark(0, 6) || dark(1, 6));
    EXPECT_TRUE(dark(7, 6) || dark(8, 6));
    EXPECT_FALSE(dark(4, 6));
    EXPECT_TRUE(dark(3, 3) || dark(4, 3));
}

// Chips are kept by day and reused: moving to the next week hides Thursday's, and coming back
// gives the same object, which the pointer comparison at the end checks.
TEST(RosterDayChipsWidget, PicksADayAndKeepsItsChipAcrossWeeks)
{
    QList<QDate> picked;
    RosterDayChips chips([&](QDate day) { picked.append(day); });
    chips.resize(300, 60);
    chips.setDays(rosterWeekDays(kGridMonday), QDate(2025, 3, 13));
    chips.show();
    PosChip* thursday = chips.chipFor("2025-03-13");
    ASSERT_NE(thursday, nullptr);
    EXPECT_EQ(thursday->text(), "Thu 13");
    EXPECT_TRUE(thursday->isChecked());
    EXPECT_FALSE(chips.chipFor("2025-03-10")->isChecked());
    chips.chipFor("2025-03-15")->click();
    // One entry, so the day preselected by setDays was not reported as a pick.
    EXPECT_EQ(picked, QList<QDate>{QDate(2025, 3, 15)});

    chips.setDays(rosterWeekDays(kGridMonday.addDays(7)), QDate(2025, 3, 20));
    EXPECT_TRUE(chips.chipFor("2025-03-20")->isChecked());
    EXPECT_FALSE(thursday->isVisible());
    chips.setDays(rosterWeekDays(kGridMonday), QDate(2025, 3, 13));
    EXPECT_EQ(chips.chipFor("2025-03-13"), thursday);
}

}  // namespace
}  // namespace brelvo
