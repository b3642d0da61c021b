/*
 * Checks the week roster in two forms, the computed view and the printed PDF, using shifts and
 * staff built in memory. weekShift and weekStaff make the input, and every test counts from the
 * same Monday. The view tests hand that input to RosterWeekView and compare its hours, counts,
 * order and cost texts. The PDF tests call RosterPdfService, either for its short texts or for a
 * whole document, which the pdf_tools helpers turn back into text, page size and page count. The
 * tests share nothing but constants, so they can run in any order.
 */
#include "artifacts.h"
#include "pdf_tools.h"

#include "features/roster/model/roster_week_view.h"
#include "features/roster/services/roster_pdf_service.h"

#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A staffId of nullopt makes an open shift. Status defaults to published, so a test that needs a
// draft has to ask for it. Date and times stay text, which lets a test pass an unreadable day.
Shift weekShift(const QString& date, const QString& from, const QString& to, std::optional<QString> staffId,
                const QString& id, std::optional<int> breakMinutes = std::nullopt,
                ShiftStatus status = ShiftStatus::published)
{
    return Shift::create(ShiftFields{.date = date, .from = from, .to = to, .id = id, .staffId = std::move(staffId),
                                     .breakMinutes = breakMinutes, .status = status});
}

Staff weekStaff(const QString& id, const QString& name, std::optional<int> cap = std::nullopt)
{
    Staff staff;
    staff.id = id;
    staff.username = id;
    staff.name = name;
    staff.maxHoursPerWeek = cap;
    return staff;
}

const QDate kMonday(2025, 3, 10);
// Auckland's clocks do not change in the week of 10 March 2025, so shift lengths here equal the
// plain difference between the clock times.
const QTimeZone kWeekZone("Pacific/Auckland");

// The list is out of order on purpose, so the order checks below can't pass by keeping the input
// order. "bad" starts and ends at 07:00 and adds no hours, and "lost" has no readable date.
TEST(RosterWeekView, HoursCellsAndCountsOfTheWeek)
{
    const QList<Shift> shifts{
        weekShift("2025-03-10", "14:00", "18:00", std::nullopt, "open-mon-late", std::nullopt, ShiftStatus::draft),
        weekShift("2025-03-11", "08:00", "12:00", std::nullopt, "open-tue"),
        weekShift("2025-03-10", "09:00", "17:30", "a", "a1", 30),
        weekShift("2025-03-10", "09:00", "13:15", "b", "b1"),
        weekShift("2025-03-10", "07:00", "07:00", "b", "bad", std::nullopt, ShiftStatus::draft),
        weekShift("2025-03-10", "09:00", "12:00", std::nullopt, "open-mon-early"),
        weekShift("not a day", "09:00", "12:00", "a", "lost"),
    };
    const RosterWeekView view(rosterWeekDays(kMonday), {weekStaff("a", "Ana"), weekStaff("b", "Ben")}, shifts,
                              kWeekZone);
    EXPECT_EQ(RosterWeekView::gridWidth, 1072);
    // 09:00 to 17:30 is 8.5 hours, less the 30 minute break gives 8. Counting "lost" would make it
    // 11.
    EXPECT_EQ(formatRosterHours(view.hoursFor(QStringLiteral("a"))), "8");
    EXPECT_EQ(formatRosterHours(view.hoursFor(QStringLiteral("b"))), "4.3");
    EXPECT_EQ(formatRosterHours(0), "-");
    // Only exactly zero hours become a dash; one minute rounds down to "0". Halves round up, so
    // 7.25 gives 7.3.
    EXPECT_EQ(formatRosterHours(1 / 60.0), "0");
    EXPECT_EQ(formatRosterHours(7.25), "7.3");
    EXPECT_EQ(view.draftCount(), 2);   // the invalid one too
    EXPECT_EQ(view.openCount(), 3);
    // Earliest by time, although this shift stands after the other open ones in the list.
    EXPECT_EQ(view.firstOpenShift()->id, "open-mon-early");
    EXPECT_EQ(view.cell(kMonday, QStringLiteral("b")).front().id, "bad");   // 07:00 first
    EXPECT_EQ(view.cell(kMonday, std::nullopt).size(), 2);
    EXPECT_EQ(formatRosterHours(view.hoursOn(kMonday)), "19.3");   // 8 + 4.25 + 4 + 3
    EXPECT_EQ(view.draftIds(), (QSet<QString>{"open-mon-late", "bad"}));
}

TEST(RosterWeekView, LabourCostPricesEachPersonsHours)
{
    const QList<Shift> shifts{weekShift("2025-03-10", "09:00", "17:00", "a", "a1"),
                              weekShift("2025-03-10", "09:00", "12:00", "b", "b1"),
                              weekShift("2025-03-11", "09:00", "12:00", "b", "b2"),
                              weekShift("2025-03-12", "09:00", "17:00", std::nullopt, "open")};
    const RosterWeekView view(rosterWeekDays(kMonday), {weekStaff("a", "Ana"), weekStaff("b", "Ben")}, shifts,
                              kWeekZone);
    const QMap<QString, StaffPay> rates{{"a", StaffPay{"a", 25}}, {"b", StaffPay{"b", 0}}};
    // Ana's 8 hours at 25 make $200. Ben has hours but a rate of 0, and the plus marks that his
    // share is not in the sum.
    EXPECT_EQ(view.costOn(kMonday, rates), "$200+");
    EXPECT_EQ(view.costOn(kMonday.addDays(1), rates), "$0+");
    // Wednesday holds just an open shift, so there is nobody to price and a dash stands instead of
    // $0+.
    EXPECT_EQ(view.costOn(kMonday.addDays(2), rates), "-");
    EXPECT_TRUE(view.showsCost(rates));
    EXPECT_FALSE(view.showsCost({}));
    EXPECT_FALSE(view.showsCost({{"b", StaffPay{"b", 0}}}));
}

TEST(RosterPdf, FileNamesKeepLettersDigitsSpacesAmpersandsAndDashes)
{
    // The apostrophe and the accented letter are dropped, not replaced.
    EXPECT_EQ(RosterPdfService::fileName(kMonday, "Joe's Café & Bar"), "Joes Caf & Bar roster 10-16 Mar 2025.pdf");
    // 30 April is a Wednesday, so the name goes back to Monday 28 April and takes its month from
    // the Sunday, 4 May. A blank business name falls back to "Roster".
    EXPECT_EQ(RosterPdfService::fileName(QDate(2025, 4, 30), "  "), "Roster roster 28-4 May 2025.pdf");
    EXPECT_EQ(RosterPdfService::fileName(kMonday, "Two  Spaces"), "Two Spaces roster 10-16 Mar 2025.pdf");
}

TEST(RosterPdf, OneLandscapePageOfPeopleByDays)
{
    const QList<Shift> shifts{weekShift("2025-03-10", "16:00", "21:00", "a", "a2"),
                              weekShift("2025-03-10", "06:30", "10:00", "a", "a1"),
                              weekShift("2025-03-11", "09:00", "17:00", std::nullopt, "open")};
    const QList<Staff> staff{weekStaff("a", "Ana"), weekStaff("b", "Ben", 20), weekStaff("c", "Cat")};
    const QDateTime printed(QDate(2025, 3, 5), QTime(9, 7), QTimeZone("Pacific/Auckland"));
    const QByteArray pdf = RosterPdfService().build(false, kMonday, shifts, "Harbour Cafe", staff, printed);

    // The folder must exist before the page picture is saved into it.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    test::pdfPage(pdf, 1, 110).save(BRELVO_ARTIFACTS_DIR + "/roster_pdf.png");
    const QString info = test::pdfInfo(pdf);
    // The word boundary keeps a count such as 10 or 12 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
    EXPECT_EQ(test::pdfPageSize(pdf), "841.89 x 595.28");
    const QString text = test::pdfText(pdf);
    // Ana has no cap, so her 5 + 3.5 hours print as "8.5 h"; Ben has a cap and no shifts, which
    // prints as "0 / 20 h".
    for (const char* expected : {"Harbour Cafe", "Roster Mon 10 Mar - Sun 16 Mar", "Mon 10 Mar", "Sun 16 Mar",
                                 "Open shifts", "Rostered hours", "0 / 20 h", "8.5 h", "Printed 05 Mar 2025, 09:07"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("DRAFT"));
    // Earlier start first within the cell.
    EXPECT_LT(text.indexOf("06:30-10:00"), text.indexOf("16:00-21:00"));

    QList<Shift> withDraft = shifts;
    withDraft.front().status = ShiftStatus::draft;
    EXPECT_TRUE(test::pdfText(RosterPdfService().build(true, kMonday, withDraft, "Harbour Cafe", staff, printed))
                    .contains("DRAFT"));
    const QString noOpen = test::pdfText(
        RosterPdfService().build(false, kMonday, shifts.mid(0, 2), "Harbour Cafe", staff, printed));
    EXPECT_FALSE(noOpen.contains("Open shifts"));
}

TEST(RosterPdf, HourTexts)
{
    const Staff capped = weekStaff("a", "Ana", 38);
    const Staff free = weekStaff("b", "Ben");
    const QList<Shift> shifts{weekShift("2025-03-10", "09:00", "17:00", "a", "a1", 30),
                              weekShift("2025-03-11", "09:00", "17:00", "a", "a2", 30),
                              weekShift("2025-03-12", "09:00", "09:00", "a", "bad")};
    EXPECT_EQ(RosterPdfService::weekHours(shifts, capped, kWeekZone), "15 / 38 h");
    // Neither a cap nor any hours leaves nothing to print, hence nullopt. For Ana, two shifts of
    // 7.5 hours make 15 and "bad" adds none.
    EXPECT_EQ(RosterPdfService::weekHours(shifts, free, kWeekZone), std::nullopt);
    EXPECT_EQ(RosterPdfService::hoursLabel({shifts[2]}, kWeekZone), "-");
    // Open shifts count in this label: 7.5 + 2 hours.
    EXPECT_EQ(RosterPdfService::hoursLabel({shifts[0], weekShift("2025-03-10", "09:00", "11:00", std::nullopt, "o")},
                                           kWeekZone),
              "9.5");
}

}  // namespace
}  // namespace brelvo
