// The cash-ups page over a list served by the test: the register filter, the tiles, the side
// panel's route and detail, the correction form, and the pictures of the page and the form.

#include "run_task.h"
#include "right_edge.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "fake_clock.h"
#include "features/pos/services/payments_list_provider.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/cashup_amend_form.h"
#include "features/settings/ui/registers/cashup_detail.h"
#include "features/settings/ui/registers/cashups_page.h"
#include "features/settings/ui/registers/register_badge.h"
#include "routing/area_go_from.h"
#include "utils/currency_formatter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace brelvo;

namespace cashups_page_test_cases {

// Builds the cash-up that the tests start from and then alter. `closed` is stored as text without
// parsing, so tests that don't look at the time pass an empty string, and one passes "not a time"
// on purpose.
Cashup cashup(const char* id, const char* name, const char* closed)
{
    Cashup made;
    made.id = QString::fromUtf8(id);
    made.siteId = "s1";
    made.name = QString::fromUtf8(name);
    made.username = "Sam";
    made.timestamp = QString::fromUtf8(closed);
    made.openDate = "2026-03-05T08:00:00.000+13:00";
    made.openUserName = "Kim";
    // The inputs run cards, card fees, cash drawer, float, petty cash. The totals are derived:
    // cash 230 - 200 + 0 = 30, cards 20 + 0.30 = 20.30, together 50.30. The tests below rely on
    // these sums.
    made.counts = CashupCounts::fromInputs(20, 0.3, 230, 200, 0);
    // Unlike fromInputs, this fills the struct directly, totals included, in the order drawer,
    // float, petty cash, total cash, cards, fees, total cards. Nothing is computed here, so
    // whoever changes the drawer must change total cash too: 235.50 - 200 = 35.50. Only the drawer
    // and its total differ from the counted figures, both by 5.50.
    made.expected = CashupCounts{235.5, 200, 0, 35.5, 20, 0.3, 20.3};
    // Pairs of unit value and number of pieces: 4 x 50 + 20 + 10 = 230, the counted drawer.
    made.cash = {{50, 4}, {20, 1}, {10, 1}};
    made.note = "short 5.50";
    return made;
}

TEST(CashupFilter, KeepsTheChosenRegisterOnlyWhileItIsListed)
{
    const QList<Cashup> listed{cashup("3", "Front Till", ""), cashup("2", "Back Till", ""), cashup("1", "Front Till", "")};
    // Names come once each, in the order they are first met in the list, not alphabetically.
    EXPECT_EQ(cashupRegisterNames(listed), (QStringList{"Front Till", "Back Till"}));
    EXPECT_EQ(filteredCashups(listed, QString("Back Till")).size(), 1);
    EXPECT_EQ(filteredCashups(listed, QString("Front Till")).size(), 2);
    EXPECT_EQ(filteredCashups(listed, std::nullopt).size(), 3);
    // A chosen name that no listed cash-up carries counts as no filter. filteredCashups applies
    // the same rule, so "Bar" gives all three rows and not an empty list.
    EXPECT_EQ(effectiveRegisterFilter(listed, QString("Bar")), std::nullopt);
    EXPECT_EQ(filteredCashups(listed, QString("Bar")).size(), 3);
}

// Checks the list's view as plain data, without building a page: each case gives the state of the
// read and the chosen register, and states the chips, row ids and message that must come out.
TEST(CashupsListView, EachReadAndChoiceShowsItsChipsRowsAndLine)
{
    const QList<Cashup> twoTills{cashup("3", "Front Till", ""), cashup("2", "Back Till", ""),
                                 cashup("1", "Front Till", "")};
    const auto ids = [](const QList<Cashup>& rows) {
        QStringList found;
        for (const Cashup& row : rows)
            found << row.id;
        return found;
    };
    // In the last case a register is chosen and the read has failed. No chips are expected then,
    // and the message must not carry the exception's text.
    const struct {
        const char* what;
        AsyncValue<QList<Cashup>> read;
        std::optional<QString> chosen;
        bool loading;
        QStringList chips;  // a chosen one ends in "*"
        QStringList rows;
        QString message;
    } cases[] = {
        {"nothing read yet", AsyncValue<QList<Cashup>>::loading(), std::nullopt, true, {}, {}, ""},
        {"one register has no chips",
         AsyncValue<QList<Cashup>>::data({cashup("1", "Front Till", "")}),
         std::nullopt,
         false,
         {},
         {"1"},
         ""},
        {"two registers, all",
         AsyncValue<QList<Cashup>>::data(twoTills),
         std::nullopt,
         false,
         {"All*", "Front Till", "Back Till"},
         {"3", "2", "1"},
         ""},
        {"two registers, one chosen",
         AsyncValue<QList<Cashup>>::data(twoTills),
         QString("Back Till"),
         false,
         {"All", "Front Till", "Back Till*"},
         {"2"},
         ""},
        {"a chosen register no longer listed",
         AsyncValue<QList<Cashup>>::data(twoTills),
         QString("Bar"),
         false,
         {"All*", "Front Till", "Back Till"},
         {"3", "2", "1"},
         ""},
        {"none closed yet", AsyncValue<QList<Cashup>>::data({}), std::nullopt, false, {}, {}, "No cashups found"},
        {"a failed read says the lead alone",
         AsyncValue<QList<Cashup>>::error(std::make_exception_ptr(std::runtime_error("ResourceNotFoundException"))),
         QString("Back Till"),
         false,
         {},
         {},
         "Couldn't load the cashups."},
    };
    for (const auto& item : cases) {
        // Adds the case's name to any failure inside the loop, which would otherwise point at the
        // same line for every case.
        SCOPED_TRACE(item.what);
        const CashupsListView view = CashupsListView::of(item.read, item.chosen);
        EXPECT_EQ(view.loading, item.loading);
        QStringList chips;
        // The chosen state is folded into the label, so one list comparison checks the names,
        // their order and which chip is chosen.
        for (const CashupFilterChip& chip : view.chips)
            chips << chip.label + (chip.checked ? "*" : "");
        EXPECT_EQ(chips, item.chips);
        EXPECT_EQ(ids(view.rows), item.rows);
        EXPECT_EQ(view.message, item.message);
    }
}

TEST(CashupDetailView, CountedAgainstExpectedByUnitAndFigureOnTheStoredWallClock)
{
    // In London the close would read 04:05. The expected 17:05 proves that the offset written in
    // the stored time decides and not the zone passed in.
    const QTimeZone london("Europe/London");  // the device's zone: the stored times keep their own
    const CashupDetailView view =
        CashupDetailView::of(cashup("1", "Front Till", "2026-03-05T17:05:00.000+13:00"), london);
    EXPECT_EQ(view.date, "Thu, 5 Mar 2026");
    EXPECT_EQ(view.opened, "05 Mar 2026 08:00");
    EXPECT_EQ(view.closed, "05 Mar 2026 17:05");
    EXPECT_EQ(view.units,
              (QList<CashupUnitRow>{{"50.00", "4", "200.00"}, {"20.00", "1", "20.00"}, {"10.00", "1", "10.00"}}));
    EXPECT_EQ(view.unitsTotal, "230.00");
    // Each row is flattened to label|counted|expected|difference|sign|rule, so that a failure
    // prints whole rows. An expected figure that is absent becomes "-", which keeps it apart from
    // an empty text.
    QStringList compare;
    for (const CashupCompareRow& row : view.compare)
        compare << QStringList{row.label,
                               row.counted,
                               row.expected.value_or("-"),
                               row.difference.text,
                               QString::number(row.difference.sign),
                               row.ruleAfter ? "rule" : ""}
                       .join("|");
    // Petty cash has no expected figure and no difference, although its expected value is 0. The
    // grand total adds both groups: counted 30 + 20.30 = 50.30 against 35.50 + 20.30 = 55.80,
    // hence -5.50. The two group totals are followed by a rule, the last row is not.
    EXPECT_EQ(compare, (QStringList{"Cash drawer|230.00|exp 235.50|-5.50|-1|", "Less float|200.00|exp 200.00|0.00|0|",
                                    "Plus petty cash|0.00|-||0|", "TOTAL Cash|30.00|exp 35.50|-5.50|-1|rule",
                                    "Cards|20.00|exp 20.00|0.00|0|", "Card fees|0.30|exp 0.30|0.00|0|",
                                    "TOTAL Cards|20.30|exp 20.30|0.00|0|rule", "TOTAL|50.30|exp 55.80|-5.50|-1|"}));
    EXPECT_TRUE(view.correctionsTitle.isEmpty());
}

// Covers the fallbacks: a time that can't be parsed is shown as it was stored, an empty user name
// becomes "Unknown", and missing expected figures give a caption in place of a comparison.
TEST(CashupDetailView, WhatIsMissingOrCorrectedSaysSo)
{
    Cashup bare = cashup("1", "Front Till", "not a time");
    bare.expected.reset();
    bare.username.clear();
    bare.cash.clear();
    bare.note.reset();
    const CashupDetailView plain = CashupDetailView::of(bare, QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(plain.date, "not a time");
    EXPECT_EQ(plain.user, "Unknown");
    EXPECT_EQ(plain.note, "");
    EXPECT_EQ(plain.countTitle, "Cash count (none)");
    EXPECT_EQ(plain.compareCaption, "Expected figures were not recorded for this cashup.");
    // The rows are still there with their counted figures; only the expected side has no value.
    for (const CashupCompareRow& row : plain.compare)
        EXPECT_FALSE(row.expected) << row.label.toStdString();

    Cashup corrected = cashup("1", "Front Till", "2026-03-05T17:05:00.000+13:00");
    // Stored oldest first, and the view is expected to keep that order: index 0 is the correction
    // of 6 March, index 1 that of 7 March.
    corrected.amendments = {CashupAmendment{.at = "2026-03-06T09:15:00.000+13:00",
                                            .byName = "Kim",
                                            .reason = "miscount"},
                            CashupAmendment{.at = "2026-03-07T10:00:00.000+13:00", .byName = "Sam", .reason = "again"}};
    const CashupDetailView twice = CashupDetailView::of(corrected, QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(twice.correctedChip, "Corrected 2 times");
    EXPECT_EQ(twice.correctionsTitle, "Corrections (2)");
    ASSERT_EQ(twice.corrections.size(), 2);
    EXPECT_EQ(twice.corrections[0].when, QString::fromUtf8("6 Mar 2026, 09:15 · Kim"));
    EXPECT_EQ(twice.corrections[1].reason, "Reason: again");
}

// The starting texts run drawer, float, petty cash, cards, fees, note, reason, units, which is not
// the order of fromInputs. The amounts always have two decimals, so a blank cash-up starts with
// "0.00" and not with empty fields.
TEST(CashupCorrection, StartsFromTheCountedFiguresWithAnEmptyReason)
{
    EXPECT_EQ(cashupAmendStart(Cashup{}), (CashupAmendStart{"0.00", "0.00", "0.00", "0.00", "0.00", "", "", {}}));
    const Cashup counted = cashup("1", "Front Till", "");
    const CashupAmendStart start = cashupAmendStart(counted);
    EXPECT_EQ(start, (CashupAmendStart{"230.00", "200.00", "0.00", "20.00", "0.30", "short 5.50", "", counted.cash}));
}

// Runs the real page over a provider container whose reads are answered from this fixture's own
// lists. A test calls open() first, then acts through the page's widgets. To imitate a refresh it
// changes `listed` and invalidates the provider, then waits, because the reads are coroutines and
// their results reach the page later.
class CashupsScreen : public ::testing::Test {
protected:
    void open(QList<Cashup> shown)
    {
        // Kept in the member and not captured by value: the overrides below read it anew on each
        // run, so a later change to it shows up after an invalidate.
        listed = std::move(shown);
        // The device's zone for these tests. Auckland is at +13 in early March, the same offset as
        // most of the stored times, so they keep their wall clock in the list.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The clock is a member of the fixture, so the shared pointer handed to the container gets
        // a deleter that does nothing. With the default one the container would try to delete an
        // object that was never on the heap.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            cashupsListFutureProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QList<Cashup>> { co_return QList<Cashup>(listed); }),
            cashupFutureProvider.overrideWith([this](Ref&, const CashupKey& key) -> QCoro::Task<std::optional<Cashup>> {
                // The key is a pair of id and timestamp, but this lookup compares the id alone.
                // The timestamp still matters to callers: it is part of the key that has to be
                // invalidated.
                for (const Cashup& stored : listed)
                    if (stored.id == key.first)
                        co_return std::optional<Cashup>(stored);
                // A successful read with no cash-up in it, which is not the same as a failed read.
                // The detail answers it with its "not found" text.
                co_return std::nullopt;
            }),
            paymentsListFutureProvider.overrideWith(
                [this](Ref&, const PaymentsRange& range) -> QCoro::Task<QList<CartPayment>> {
                    QList<CartPayment> inRange;
                    for (const CartPayment& paid : payments) {
                        // The stored stamp carries its offset, so the comparison below is between
                        // instants and not wall clock texts. Both ends of the range are included:
                        // a payment stamped exactly at the start or the end is returned.
                        const QDateTime at = QDateTime::fromString(paid.timestamp, Qt::ISODateWithMs);
                        if (paid.registerId == range.registerId && at >= range.start && at <= range.end)
                            inRange.append(paid);
                    }
                    co_return inRange;
                }),
            areaGoFromProvider.overrideWithValue(std::make_shared<AreaGoFrom>(
                [this](const QWidget*, const QString& name, const PathParameters&, const QueryParameters& query) {
                    // Records the route's name and its date instead of navigating, for instance
                    // "accounting?2026-03-06".
                    wentTo.append(name + "?" + query.value("date"));
                }))});
        page = std::make_unique<CashupsPage>(*container);
        page->resize(1280, 800);
        page->show();
        // Showing the page doesn't mean that its list has been read. Either rows or the text for
        // an empty list ends the wait, so a test can also open with no cash-ups.
        ASSERT_TRUE(test::waitUntil([&] { return page->rows().rowCount() > 0 || texts().contains("No cashups found"); }));
    }
    // Leaves out hidden labels. isVisibleTo asks about visibility relative to the page, so the
    // answer doesn't depend on the page's own window being shown.
    QStringList texts() const
    {
        QStringList all;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page.get()))
                all << label->text();
        return all;
    }
    // A tap on the row's card, as staff give it.
    void clickRow(int row) const
    {
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the list itself.
        QListView* list = page->list();
        const QRect card = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center() + QPoint(0, 4));
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (const Cashup& listed : page->rows().records())
            names << listed.name;
        return names;
    }
    // Marks the chosen chip with "*", in the same form as the expected lists of the
    // CashupsListView test.
    QStringList chipLabels() const
    {
        QStringList labels;
        for (PosChip* chip : page->chips())
            labels << chip->text() + (chip->isChecked() ? "*" : "");
        return labels;
    }

    // The detail's texts, once its read is in.
    QStringList detailTexts() const
    {
        // Takes hidden labels too, unlike texts(), so the texts in a closed section are found.
        QStringList all;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void. The wait is over as soon as some detail is there, whichever cash-up it shows.
        // After a click on a second row, a test should first wait for something that belongs to
        // that row.
        EXPECT_TRUE(test::waitUntil([&] { return page->detail() && page->detail()->findChild<QWidget*>("cashup-detail-scroll"); }));
        for (QLabel* label : page->detail()->findChildren<QLabel*>())
            all << label->text();
        return all;
    }
    // Rows are found by object name, "compare-" followed by the row's visible label, so a changed
    // label breaks the lookup as well. Returns null when there is no such row, which textOf and
    // toneOf accept.
    QWidget* compareRow(const char* label) const
    {
        return page->detail()->findChild<QWidget*>(QStringLiteral("compare-") + label);
    }
    static QString textOf(QWidget* root, const char* name)
    {
        QLabel* label = root ? root->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Reads the tone's name from the widget's textTone property, so the checks hold in every theme
    // whatever colour the name stands for.
    static QString toneOf(QWidget* root, const char* name)
    {
        QLabel* label = root ? root->findChild<QLabel*>(name) : nullptr;
        return label ? label->property("textTone").toString() : QStringLiteral("<none>");
    }

    // Members are destroyed in reverse order: the page goes first, then the container it reads
    // from, and last the lists and the clock that the overrides point to. Keep the clock and the
    // lists above the container, and the container above the page.
    test::FakeClock clock;
    QList<Cashup> listed;
    QList<CartPayment> payments;  // the registers' stored payments
    QStringList wentTo;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<CashupsPage> page;
};

// It is the number of different register names that brings up the chips, not the number of
// cash-ups: the first list has two cash-ups of one register and shows none.
TEST_F(CashupsScreen, OneRegisterShowsNoFilterAndTwoShowAllAndEachName)
{
    open({cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00"), cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00")});
    EXPECT_TRUE(page->chips().isEmpty());
    EXPECT_EQ(page->rows().rowCount(), 2);

    open({cashup("3", "Front Till", "2026-03-05T17:05:00.000+13:00"), cashup("2", "Back Till", "2026-03-05T16:00:00.000+13:00"),
          cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00")});
    EXPECT_EQ(chipLabels(), (QStringList{"All*", "Front Till", "Back Till"}));
    // Chip 0 is "All" and the registers follow, so index 2 is Back Till, which has one of the
    // three rows.
    page->chips()[2]->click();
    EXPECT_EQ(page->registerFilter(), "Back Till");
    EXPECT_EQ(page->rows().rowCount(), 1);
    page->chips()[2]->click();   // the chosen chip again: all
    EXPECT_EQ(page->registerFilter(), std::nullopt);
    EXPECT_EQ(page->rows().rowCount(), 3);

    // Back Till's cash-ups gone after a refresh: all of them again, "All" chosen.
    page->chips()[2]->click();
    listed = {cashup("3", "Front Till", ""), cashup("1", "Front Till", ""), cashup("0", "Bar", "")};
    container->invalidate(cashupsListFutureProvider);
    // Both conditions are needed to know that the new list has arrived and the filter has been
    // dropped. With Back Till still applied there would be no rows to show.
    ASSERT_TRUE(test::waitUntil([&] { return page->rows().rowCount() == 3 && chipLabels().contains("Bar"); }));
    EXPECT_EQ(page->registerFilter(), std::nullopt);
    EXPECT_EQ(chipLabels().first(), "All*");
}

// Compares widget pointers across refreshes: a new register must add a chip, not rebuild the ones
// already there, and the chosen chip must stay chosen.
TEST_F(CashupsScreen, AChipStaysTheSameWidgetWhileARegisterComesAndGoes)
{
    open({cashup("3", "Front Till", "2026-03-05T17:05:00.000+13:00"),
          cashup("2", "Back Till", "2026-03-05T16:00:00.000+13:00")});
    ASSERT_EQ(chipLabels(), (QStringList{"All*", "Front Till", "Back Till"}));
    PosChip* all = page->chips()[0];
    PosChip* front = page->chips()[1];
    front->click();
    ASSERT_EQ(chipLabels(), (QStringList{"All", "Front Till*", "Back Till"}));

    listed.append(cashup("1", "Bar", "2026-03-04T17:05:00.000+13:00"));
    container->invalidate(cashupsListFutureProvider);
    ASSERT_TRUE(test::waitUntil([&] { return chipLabels().contains("Bar"); }));
    EXPECT_EQ(chipLabels(), (QStringList{"All", "Front Till*", "Back Till", "Bar"}));
    // The same addresses as before the refresh. Equal labels alone would also be met by chips that
    // had been deleted and made again.
    EXPECT_EQ(page->chips()[0], all);
    EXPECT_EQ(page->chips()[1], front);

    // Down to one register: no chips, its cash-up listed.
    listed = {listed[0]};
    container->invalidate(cashupsListFutureProvider);
    ASSERT_TRUE(test::waitUntil([&] { return page->chips().isEmpty(); }));
    EXPECT_EQ(page->rows().rowCount(), 1);
}

// The panel's route and the selection are separate states. The route starts at counts with nothing
// selected; closing the detail sets it to hide and clears the selection, and the next selection
// has to bring it back to counts.
TEST_F(CashupsScreen, SelectingBringsAHiddenPanelToCountsAndTheDetailHidesIt)
{
    open({cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00"), cashup("1", "Back Till", "2026-03-04T17:05:00.000+13:00")});
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::counts);
    clickRow(0);
    EXPECT_EQ(page->selected()->id, "2");
    EXPECT_EQ(page->sidePanelPage(), 0);
    clickRow(1);   // on counts already: the page stays where it is
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::counts);
    EXPECT_EQ(page->sidePanelPage(), 0);

    QToolButton* close = nullptr;
    // The lambda assigns `close` while it waits, so the button that ended the wait is the one used
    // below.
    ASSERT_TRUE(test::waitUntil([&] {
        return (close = page->masterDetail()->shownPanel()->findChild<QToolButton*>("detail-close")) != nullptr;
    }));
    EXPECT_EQ(close->toolTip(), "Close cashup");
    close->click();
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::hide);
    EXPECT_EQ(page->selected(), std::nullopt);   // closing clears the selection, which shuts the panel
    clickRow(0);
    EXPECT_EQ(page->sidePanelRoute(), CashupsPage::SidePanelRoute::counts);
    EXPECT_EQ(page->sidePanelPage(), 0);
    // The page is in place at once: this test never advances the fake clock, so no motion could
    // have carried it there.
    EXPECT_EQ(page->sidePanelOffset(), 0);

    // The selection goes with the last page that watched it: the page opens again with none.
    page.reset();
    // The old page has to be reset before this line. Assigning alone would build the new page
    // while the old one still watched the selection, and the selection would then survive.
    page = std::make_unique<CashupsPage>(*container);
    EXPECT_EQ(page->selected(), std::nullopt);
    // -1 means that no side page is shown; 0 above was the counts page.
    EXPECT_EQ(page->sidePanelPage(), -1);
}

// Saving needs both a changed figure and a reason. The test adds them one at a time and then takes
// the reason away again.
TEST_F(CashupsScreen, TheCorrectionStartsFromTheCashUpAndNeedsAChangeAndAReason)
{
    const Cashup first = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
    open(QList<Cashup>() << first);
    // The page is the dialog's Qt parent, but the dialog lives on the stack. It is destroyed at
    // the end of the test body, before the fixture destroys the page, so it is not deleted twice.
    CashupAmendDialog dialog(*container, first, page.get());
    EXPECT_EQ(dialog.field("cash")->text(), "230.00");
    EXPECT_EQ(dialog.field("fees")->text(), "0.30");
    EXPECT_EQ(dialog.noteField()->text(), "short 5.50");
    EXPECT_EQ(dialog.reasonField()->text(), "");
    EXPECT_FALSE(dialog.canSave());
    dialog.reasonField()->setText("recounted");
    EXPECT_FALSE(dialog.canSave());   // nothing changed yet
    dialog.field("cash")->setText("240");
    EXPECT_TRUE(dialog.canSave());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    // A reason made of blanks counts as none, although the changed drawer amount is still there.
    dialog.reasonField()->setText("   ");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    // Typing a new drawer total leaves the counted units as they were recorded; they are not
    // recalculated to fit 240.
    EXPECT_EQ(dialog.cashUnits(), first.cash);
}

// Another till's queue sent a 30.00 cash sale of 16:00 after the 17:05 close: the detail lists
// it and offers the correction, its reason filled.
TEST_F(CashupsScreen, ASaleThatArrivedAfterTheCloseIsListedAndOfferedToTheCorrection)
{
    // Payments that differ only in id, amount and time: all are cash and belong to register R1,
    // the one the closed cash-up is given below.
    const auto paidAt = [](const char* id, double amount, const char* stamp) {
        return CartPayment{.id = QString::fromUtf8(id),
                           .timestamp = QString::fromUtf8(stamp),
                           .type = PaymentType::cash,
                           .amount = amount,
                           .orderId = QStringLiteral("o-") + QString::fromUtf8(id),
                           .registerId = QStringLiteral("R1")};
    };
    // Three values decide what is late: the register, the session's start at 08:00 and the ids
    // already counted. p1 lies in the session but is counted, p9 lies in it and is not, p10 at
    // 17:30 is past the close at 17:05. That leaves one sale, 30.00 in cash.
    Cashup closed = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
    closed.regId = QStringLiteral("R1");
    closed.counted = QStringList{"p1"};
    closed.from = QStringLiteral("2026-03-05T08:00:00.000+13:00");
    payments = {paidAt("p1", 35.5, "2026-03-05T09:00:00.000+13:00"), paidAt("p9", 30, "2026-03-05T16:00:00.000+13:00"),
                paidAt("p10", 12, "2026-03-05T17:30:00.000+13:00")};            // the next session's
    Cashup older = cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00");  // recorded no payments
    open({closed, older});
    clickRow(0);
    QWidget* notice = nullptr;
    // The notice may exist but be hidden while the payments are still being read, so finding it is
    // not enough.
    ASSERT_TRUE(test::waitUntil([&] {
        return page->detail() && (notice = page->detail()->findChild<QWidget*>("late-payments")) && !notice->isHidden();
    }));
    EXPECT_TRUE(detailTexts().contains("1 sale arrived after this register was closed: 30.00 cash"));
    auto* correct = notice->findChild<QPushButton*>("late-payments-correct");
    ASSERT_NE(correct, nullptr);
    correct->click();
    CashupAmendDialog* dialog = nullptr;
    // Looks for the dialog first among the top-level windows and then among the children of the
    // page's window, so the test works whichever way it is shown.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<CashupAmendDialog*>(top); shown && shown->isVisible())
                dialog = shown;
        if (!dialog)
            dialog = page->window()->findChild<CashupAmendDialog*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->reasonField()->text(), "1 sale arrived after this register was closed: 30.00 cash");
    // Closes the dialog without saving, so the list can be clicked again.
    dialog->reject();

    clickRow(1);
    // The detail of the first row could still be there, and detailTexts() would accept it, so the
    // selection is checked first.
    ASSERT_TRUE(test::waitUntil([&] { return page->selected() && page->selected()->id == "1"; }));
    detailTexts();
    QWidget* none = page->detail()->findChild<QWidget*>("late-payments");
    // Passes whether the notice was not built at all or was built and kept hidden.
    EXPECT_TRUE(!none || none->isHidden());
}

TEST_F(CashupsScreen, PicturesOfTheListWithItsSidePanel)
{
    // Creates the folder with any missing parents; an existing folder is fine.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two themes at two widths make four pictures, each named after its preset and width.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            Cashup corrected = cashup("3", "Front Till", "2026-03-05T17:05:00.000+13:00");
            // open() sets this zone too, but only later, and amend() below is already given the
            // clock.
            clock.setTimeZone(QTimeZone("Pacific/Auckland"));
            // Only the cards amount differs from what was counted, 20.00 to 20.30; the drawer,
            // fees and note are passed on unchanged. So the detail lists "Cards 20.00 -> 20.30"
            // and the drawer still differs by -5.50.
            corrected = corrected.amend("u2", "Kim", corrected.cash, CashupCounts::fromInputs(20.3, 0.3, 230, 200, 0),
                                        "short 5.50", "card slip re-read", std::nullopt, clock);
            open({corrected, cashup("2", "Back Till", "2026-03-05T16:00:00.000+13:00"),
                  cashup("1", "Front Till", "2026-03-04T17:05:00.000+13:00")});
            page->resize(width, 800);
            clickRow(0);
            detailTexts();
            // Opens the collapsible sections so that the picture shows their content as well.
            for (auto* section : page->detail()->findChildren<CollapsibleSection*>())
                section->setOpen(true);
            // 30 frames of 16 ms take the fake clock 480 ms forward. The short wait after each
            // step lets Qt handle the events it caused. Without the loop the picture could catch
            // the panel halfway.
            for (int frame = 0; frame < 30; ++frame) {   // the panel's motion runs on the clock's frames
                clock.advance(std::chrono::milliseconds(16));
                QTest::qWait(1);
            }
            test::paintCanvas(*page, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*page, QStringLiteral("cashups_%1_%2").arg(preset).arg(width));
            const QStringList shown = texts();
            EXPECT_EQ(listedNames(), (QStringList{"Front Till", "Back Till", "Front Till"}));
            EXPECT_EQ(chipLabels(), (QStringList{"All*", "Front Till", "Back Till"}));
            const QStringList detail = detailTexts();
            EXPECT_EQ(page->detail()->findChild<PosChip*>("corrected-chip")->text(), "Corrected");
            EXPECT_TRUE(detail.contains("Cards 20.00 -> 20.30")) << detail.join("|").toStdString();
            EXPECT_EQ(textOf(compareRow("Cash drawer"), "difference"), "-5.50");
            EXPECT_EQ(toneOf(compareRow("Cash drawer"), "difference"), "statusFail");
            // An empty list means that the check found nothing cut off at the right edge, which
            // matters most at a width of 480.
            EXPECT_EQ(test::cutAtTheRight(*page), QStringList());
        }
    }
}

// Three cash-ups cover a drawer that is short, one that is over and one without expected figures.
// They are clicked in turn in the same page, so each detail must also replace the one before it.
TEST_F(CashupsScreen, TheDetailSetsCountedAgainstExpectedWithSignedDifferences)
{
    Cashup shortDrawer = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
    // Cash comes to 512.30 - 200 = 312.30 and the total to 712.30. Against the expected 515 and
    // 715 both are short by 2.70.
    shortDrawer.counts = CashupCounts::fromInputs(400, 0, 512.3, 200, 0);
    shortDrawer.expected = CashupCounts{515, 200, 0, 315, 400, 0, 400};
    Cashup overDrawer = shortDrawer;
    overDrawer.id = "1";
    overDrawer.counts = CashupCounts::fromInputs(400, 0, 520.1, 200, 0);
    Cashup unexpected = cashup("0", "Front Till", "2026-03-03T17:05:00.000+13:00");
    unexpected.expected = std::nullopt;
    unexpected.cash = {};
    open({shortDrawer, overDrawer, unexpected});

    clickRow(0);
    QStringList shown = detailTexts();
    EXPECT_TRUE(shown.contains("Counted amount, with expected / difference below"));
    EXPECT_EQ(textOf(compareRow("Cash drawer"), "counted"), "512.30");
    // The three trailing spaces belong to the label's text, and the comparison is exact.
    EXPECT_EQ(textOf(compareRow("Cash drawer"), "expected"), "exp 515.00   ");
    EXPECT_EQ(textOf(compareRow("Cash drawer"), "difference"), "-2.70");
    EXPECT_EQ(toneOf(compareRow("Cash drawer"), "difference"), "statusFail");
    EXPECT_EQ(textOf(compareRow("Cards"), "difference"), "0.00");
    EXPECT_EQ(toneOf(compareRow("Cards"), "difference"), "muted");
    EXPECT_EQ(textOf(compareRow("Plus petty cash"), "expected"), "<none>");
    EXPECT_EQ(textOf(compareRow("TOTAL"), "counted"), "712.30");
    EXPECT_EQ(textOf(compareRow("TOTAL"), "difference"), "-2.70");
    EXPECT_EQ(page->detail()->findChild<CollapsibleSection*>("cash-count")->header()->text(), "Cash count ");
    // The sum of the units, 230.00, and not the drawer's 512.30. The detail adds up the units by
    // themselves.
    EXPECT_EQ(textOf(page->detail(), "cash-units-total"), "230.00");
    EXPECT_TRUE(shown.contains("50.00") && shown.contains("200.00"));

    clickRow(1);
    // Waits for a figure that only the second cash-up has, since the first one's detail satisfies
    // detailTexts() until it is replaced.
    ASSERT_TRUE(test::waitUntil([&] { return textOf(compareRow("Cash drawer"), "counted") == "520.10"; }));
    // A surplus gets a plus sign and the pass tone: 520.10 - 515 = 5.10.
    EXPECT_EQ(textOf(compareRow("Cash drawer"), "difference"), "+5.10");
    EXPECT_EQ(toneOf(compareRow("Cash drawer"), "difference"), "statusPass");
    EXPECT_EQ(toneOf(compareRow("Less float"), "difference"), "muted");

    clickRow(2);
    ASSERT_TRUE(test::waitUntil([&] { return detailTexts().contains("Expected figures were not recorded for this cashup."); }));
    EXPECT_EQ(textOf(compareRow("Cash drawer"), "expected"), "<none>");
    EXPECT_EQ(textOf(compareRow("TOTAL"), "difference"), "<none>");
    EXPECT_EQ(page->detail()->findChild<CollapsibleSection*>("cash-count")->header()->text(), "Cash count (none)");
    EXPECT_EQ(textOf(page->detail(), "cash-units-total"), "0.00");
    EXPECT_EQ(page->detail()->findChild<QWidget*>("corrected-chip"), nullptr);
    EXPECT_EQ(page->detail()->findChild<QWidget*>("corrections"), nullptr);

    // A selection no longer stored says so with its id.
    listed.removeLast();
    container->read(selectedCashupProvider.notifier()).select(unexpected);
    // The detail's read was kept under this key of id and timestamp. Invalidating it makes the
    // lookup run again, and the cash-up is no longer in `listed`.
    container->invalidate(cashupFutureProvider(CashupKey{unexpected.id, unexpected.timestamp}));
    ASSERT_TRUE(test::waitUntil([&] { return textOf(page->detail(), "cashup-not-found") == "Cashup not found 0"; }));
}

TEST_F(CashupsScreen, CorrectionsShowAsAChipAMarkOnTheTileAndAnOldestFirstSection)
{
    Cashup once = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    // amend() stamps the correction with the clock's time. Set to 09:15 in Auckland, it gives the
    // "6 Mar 2026, 09:15" expected below.
    clock.setNow(QDateTime(QDate(2026, 3, 6), QTime(9, 15), QTimeZone("Pacific/Auckland")));
    once = once.amend("u2", "Kim", once.cash, CashupCounts::fromInputs(20.3, 0.3, 230, 200, 0), "short 5.50", "slip re-read",
                      std::nullopt, clock);
    Cashup thrice = once;
    thrice.id = "1";
    // Two corrections of the note alone, "short 5.50" to "a" and "a" to "b". With the copied first
    // one that makes three.
    for (const char* note : {"a", "b"})
        thrice = thrice.amend("u1", "Sam", thrice.cash, thrice.counts, QString::fromUtf8(note), "note", std::nullopt, clock);
    open({once, thrice, cashup("0", "Back Till", "2026-03-04T17:05:00.000+13:00")});

    EXPECT_TRUE(cashupTileLook(once, clock, CurrencyFormatter()).corrected);
    // The tile's marks are found by their rectangles and not as widgets, so the tooltips are asked
    // for by position. An empty rectangle, as in row 2, means that the mark is not drawn.
    const CashupTileParts parts = page->tileParts(0);
    EXPECT_EQ(page->tooltipAt(parts.corrected.center()), "Corrected after close");
    EXPECT_EQ(page->tooltipAt(parts.journal.center()), "Day journal (Accounting)");
    EXPECT_TRUE(page->tileParts(2).corrected.isEmpty());

    clickRow(0);
    QStringList shown = detailTexts();
    EXPECT_TRUE(shown.contains("6 Mar 2026, 09:15 \u00b7 Kim")) << shown.join("|").toStdString();
    EXPECT_TRUE(shown.contains("Cards 20.00 -> 20.30"));
    EXPECT_TRUE(shown.contains("Reason: slip re-read"));
    EXPECT_EQ(page->detail()->findChild<PosChip*>("corrected-chip")->text(), "Corrected");
    EXPECT_EQ(page->detail()->findChild<CollapsibleSection*>("corrections")->header()->text(), "Corrections (1)");

    clickRow(1);
    // The chip exists for the first row too, so its text and not its presence shows that the
    // second row's detail has arrived.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* chip = page->detail()->findChild<PosChip*>("corrected-chip");
        return chip && chip->text() == "Corrected 3 times";
    }));
    EXPECT_EQ(page->detail()->findChild<CollapsibleSection*>("corrections")->header()->text(), "Corrections (3)");
    shown = detailTexts();
    // The texts follow the order of the labels in the detail: the cards correction was made first
    // and must come before the later change of the note.
    EXPECT_LT(shown.indexOf("Cards 20.00 -> 20.30"), shown.indexOf("Note short 5.50 -> a"));
}

// Closed at 23:30 in Sydney (+11): 01:30 the next day in Auckland.
TEST_F(CashupsScreen, TheListShowsTheDevicesDayAndTheDetailTheStoredWallClock)
{
    Cashup late = cashup("2", "Front Till", "2026-03-05T23:30:00.000+11:00");
    late.openDate = "2026-03-05T15:00:00.000+11:00";
    late.userId = "u1";
    open({late});
    // The list converts the close to the clock's zone, which is why day, time and journal date all
    // fall on 6 March. The detail of the same cash-up, further down, stays on 5 March.
    const CashupTileLook look = cashupTileLook(late, clock, container->read(currencyFormatterProvider));
    EXPECT_EQ(look.date, "Fri, 6 Mar 2026");
    EXPECT_EQ(look.subtitle, "1:30 AM, by: Sam");
    EXPECT_EQ(look.journalDate, "2026-03-06");
    // 230 - 200 in cash plus 20.30 in cards is 50.30, counted and not expected.
    EXPECT_EQ(look.total, CurrencyFormatter().format(50.3));

    // The journal button goes to that day's journal and selects nothing.
    const QRect journal = page->tileParts(0).journal;
    // Clicks the journal button's own rectangle. clickRow() aims near the middle of the card and
    // would select the row instead.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, journal.center());
    EXPECT_EQ(wentTo, QStringList{"accounting?2026-03-06"});
    EXPECT_EQ(page->selected(), std::nullopt);

    clickRow(0);
    detailTexts();
    EXPECT_EQ(textOf(page->detail(), "detail-date"), "Thu, 5 Mar 2026");
    EXPECT_EQ(textOf(page->detail(), "detail-closed"), "05 Mar 2026 23:30");
    EXPECT_EQ(textOf(page->detail(), "detail-opened"), "05 Mar 2026 15:00");
    EXPECT_EQ(textOf(page->detail(), "detail-user"), "Sam");  // the name, not the account's raw id
    EXPECT_EQ(page->detail()->findChild<RegisterBadge*>()->name(), "Front Till");
}

TEST(RegisterBadges, ALongNameIsCutToOneLineAndTheLargeBadgeIsTaller)
{
    RegisterBadge small("The front counter register by the window", RegisterBadge::Size::small);
    RegisterBadge large("Bar", RegisterBadge::Size::large);
    // 90 pixels are too narrow for the long name, so the badge has to shorten it; U+2026 is the
    // ellipsis character.
    small.resize(90, small.sizeHint().height());
    EXPECT_TRUE(small.shownName().endsWith(QChar(0x2026))) << small.shownName().toStdString();
    EXPECT_LT(small.sizeHint().height(), large.sizeHint().height());
    EXPECT_EQ(RegisterBadge::font(RegisterBadge::Size::small, QFont()).pixelSize(), 12);
    EXPECT_EQ(RegisterBadge::font(RegisterBadge::Size::large, QFont()).pixelSize(), 14);
}

TEST_F(CashupsScreen, TheCorrectionShowsItsDifferencesAndWhatItWillRecord)
{
    Cashup cards = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
    // Each counted figure equals its expected one, so any difference that appears later comes from
    // the fields edited in this test.
    cards.counts = CashupCounts::fromInputs(400, 0, 515, 200, 0);
    cards.expected = CashupCounts{515, 200, 0, 315, 400, 0, 400};
    open({cards});
    CashupAmendDialog dialog(*container, cards, page.get());
    dialog.reasonField()->setText("slip re-read");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());   // a reason alone corrects nothing
    EXPECT_EQ(dialog.pendingSummary(), "");
    EXPECT_EQ(dialog.findChild<QWidget*>("amend-pending")->isVisibleTo(&dialog), false);

    dialog.field("card")->setText("410.00");
    // Written without a plus sign, unlike in the detail, and a row with no difference stays empty
    // where the detail shows "0.00". The change carries through to both totals: cards 410 against
    // 400, grand total 725 against 715.
    EXPECT_EQ(dialog.difference("Cards")->text(), "10.00");
    EXPECT_EQ(dialog.difference("Cards")->property("textTone").toString(), "statusPass");
    EXPECT_EQ(dialog.difference("TOTAL Cards")->text(), "10.00");
    EXPECT_EQ(dialog.difference("TOTAL")->text(), "10.00");
    EXPECT_EQ(dialog.difference("Cash drawer")->text(), "");
    EXPECT_EQ(dialog.pendingSummary(), "Cards 400.00 -> 410.00");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    dialog.field("float")->setText("210.00");
    // The float is taken off the drawer, so 10 more of it leaves 10 less cash: the difference
    // counts as negative although the amount went up.
    EXPECT_EQ(dialog.difference("Less float")->text(), "-10.00");
    EXPECT_EQ(dialog.difference("Less float")->property("textTone").toString(), "statusFail");
    dialog.field("float")->setText("200.00");

    // Typed as staff type it: the comma is the decimal point.
    dialog.field("card")->clear();
    // Sends key events, so that the field's limits on typing apply; setText would get round them.
    // The typed keys add to what the field holds, which is why it is cleared first.
    QTest::keyClicks(dialog.field("card"), "12,5");
    EXPECT_EQ(dialog.field("card")->text(), "12,5");
    EXPECT_EQ(dialog.pendingSummary(), "Cards 400.00 -> 12.50");
    // Only the 5 is taken. The 7 would be a third decimal and is dropped, leaving "12,55".
    QTest::keyClicks(dialog.field("card"), "57");   // a third decimal is not taken
    EXPECT_EQ(dialog.field("card")->text(), "12,55");

    // Back to the recorded figures: nothing pending.
    dialog.field("card")->setText("400");
    // Amounts are compared by value: "400" equals the recorded 400.00, so nothing is pending and
    // saving is off again, although the reason is still filled in.
    EXPECT_EQ(dialog.pendingSummary(), "");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());

    Cashup unexpected = cards;
    unexpected.expected = std::nullopt;
    CashupAmendDialog plain(*container, unexpected, page.get());
    // Without expected figures there is nothing to show a difference against. Saving still works,
    // because a change is measured against the recorded amounts.
    plain.field("card")->setText("410");
    EXPECT_EQ(plain.difference("Cards")->text(), "");
    plain.reasonField()->setText("slip");
    EXPECT_TRUE(plain.saveButton()->isEnabled());
}

TEST_F(CashupsScreen, PicturesOfTheCorrectionWithAPendingSummary)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            Cashup cards = cashup("2", "Front Till", "2026-03-05T17:05:00.000+13:00");
            cards.counts = CashupCounts::fromInputs(400, 0, 512.3, 200, 0);
            cards.expected = CashupCounts{515, 200, 0, 315, 400, 0, 400};
            open({cards});
            page->resize(width, 800);
            // On the heap with the page as its parent, so an assertion that leaves the test early
            // still gets the dialog deleted along with the page.
            auto* dialog = new CashupAmendDialog(*container, cards, page.get());
            dialog->show();
            dialog->field("card")->setText("410.00");
            dialog->reasonField()->setText("card total transposed from the slip");
            QTest::qWait(20);
            // Paints and captures the page's whole window, not the dialog alone.
            test::paintCanvas(*page->window(), presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*page->window(), QStringLiteral("cashup_correction_%1_%2").arg(preset).arg(width));
            EXPECT_EQ(dialog->pendingSummary(), "Cards 400.00 -> 410.00");
            // This difference was there before any edit: the recorded drawer of 512.30 against the
            // expected 515.00.
            EXPECT_EQ(dialog->difference("Cash drawer")->text(), "-2.70");
            EXPECT_EQ(dialog->difference("Cards")->property("textTone").toString(), "statusPass");
            EXPECT_EQ(test::cutAtTheRight(*dialog), QStringList());
            // The scroll area clips sideways without a bar: the differences must lie inside it.
            const auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("amend-scroll"));
            ASSERT_NE(scroll, nullptr);
            const QLabel* cardsDifference = dialog->difference("Cards");
            // Maps the label's right edge, at x equal to its width, into the viewport's
            // coordinates. A value beyond the viewport's width would mean that the figure is cut
            // off where no scroll bar can reach it.
            EXPECT_LE(cardsDifference->mapTo(scroll->viewport(), QPoint(cardsDifference->width(), 0)).x(), scroll->viewport()->width())
                << width;
            // Deleted before the next round, since open() replaces the page that is its parent.
            delete dialog;
        }
    }
}

}  // namespace cashups_page_test_cases
