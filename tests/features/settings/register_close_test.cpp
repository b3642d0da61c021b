// The register close's rules without a peer: the gate's sentences, the form's figures, the
// count field's filter and the cash count form, and the open dialog's checks and answers.

#include "fake_clock.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/session/current_site.h"
#include "features/payments/ui/open_register_dialog.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/close_register_look.h"
#include "features/settings/ui/registers/register_close_gate.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;

namespace register_close_test_cases {

// --- the gate ---------------------------------------------------------------------------------

struct GateCase {
    const char* name;
    bool online;
    AsyncValue<int> waiting;
    CloseGateKind kind;
    // Null skips the sentence check, while "" still requires the gate's sentence to be empty, as
    // the two open cases do.
    const char* sentence;
};

class CloseGateSentences : public ::testing::TestWithParam<GateCase> {};

TEST_P(CloseGateSentences, BlockUntilOnlineAndCountedToNoSale)
{
    const CloseGate gate = closeRegisterGate(GetParam().online, GetParam().waiting);
    EXPECT_EQ(gate.kind, GetParam().kind);
    if (GetParam().sentence)   // the counted sentences have their own test below
        EXPECT_EQ(gate.sentence, QString::fromUtf8(GetParam().sentence));
    // Checking and failed must block as well: a count that is not known does not let the register
    // close.
    EXPECT_EQ(gate.allowsClose(), GetParam().kind == CloseGateKind::open);
}

// Begins with a space because it is appended directly to "1 sale is" or "4 sales are".
const char* const kEnding = " still waiting to send. The totals will be right, and the register can be closed, once they have.";

// Offline is decided before the count matters: 3 waiting sales and a count still loading both give
// the offline sentence. Online, zero and -1 both open the gate, so the rule is "no more than
// zero", not "equal to zero".
INSTANTIATE_TEST_SUITE_P(
    Register, CloseGateSentences,
    ::testing::Values(
        GateCase{"offlineWins", false, AsyncValue<int>::data(3), CloseGateKind::offline,
                 "The register can't be closed until you're back online."},
        GateCase{"offlineBeforeCount", false, AsyncValue<int>::loading(), CloseGateKind::offline,
                 "The register can't be closed until you're back online."},
        GateCase{"none", true, AsyncValue<int>::data(0), CloseGateKind::open, ""},
        GateCase{"negative", true, AsyncValue<int>::data(-1), CloseGateKind::open, ""},
        GateCase{"one", true, AsyncValue<int>::data(1), CloseGateKind::waiting, nullptr},
        GateCase{"four", true, AsyncValue<int>::data(4), CloseGateKind::waiting, nullptr},
        GateCase{"notCountedYet", true, AsyncValue<int>::loading(), CloseGateKind::checking,
                 "Checking for sales still waiting to send…"},
        GateCase{"countFailed", true,
                 AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("database is locked"))),
                 CloseGateKind::failed, "Could not check for sales still waiting to send. Trying again."}),
    [](const auto& info) { return info.param.name; });

TEST(CloseGateSentence, CountsSalesInDigitsWithTheSharedEnding)
{
    EXPECT_EQ(closeRegisterBlockedReason(true, 1), QStringLiteral("1 sale is") + kEnding);
    EXPECT_EQ(closeRegisterBlockedReason(true, 4), QStringLiteral("4 sales are") + kEnding);
    // Nothing waiting is nullopt here, whereas the gate expresses the same case as an open kind
    // with an empty sentence.
    EXPECT_EQ(closeRegisterBlockedReason(true, 0), std::nullopt);
    EXPECT_EQ(closeRegisterGate(true, AsyncValue<int>::data(4)).sentence, QStringLiteral("4 sales are") + kEnding);
}

// --- the form's figures -----------------------------------------------------------------------

PaymentsSummary session()
{
    // Float 200; cash 35.50, card 20 with 0.30 fees, 15 on account, 12.50 from a voucher.
    PaymentsSummary summary;
    summary.cashIn = 35.5;
    summary.cardIn = 20;
    summary.cardFee = 0.3;
    summary.accountDr = 15;
    summary.vouchersIn = 12.5;
    summary.floatAmount = 200;
    // The float of 200 plus 35.50 cash. The account and voucher amounts stay out of the drawer, so
    // change this figure together with cashIn or floatAmount.
    summary.drawer = 235.5;
    return summary;
}

TEST(CloseFormFigures, NothingTypedShowsTheExpectedFiguresAndNoDifference)
{
    const CloseFormLook look = closeFormLook(session(), CloseFormTexts{.floatAmount = "200.00"});
    // A row reads expected, actual, difference. Typing the float does not fill its actual column,
    // and its difference is blank because 200.00 matches what is expected.
    EXPECT_EQ(look.drawer, (FigureRowLook{"235.50", "", {}}));
    EXPECT_EQ(look.floatAmount, (FigureRowLook{"200.00", "", {}}));
    EXPECT_EQ(look.petty, (FigureRowLook{"", "", {}}));
    EXPECT_EQ(look.card.expected, "20.00");
    EXPECT_EQ(look.fees.expected, "0.30");
    EXPECT_EQ(look.cashTotal, (FigureRowLook{"35.50", "", {}}));
    // Card 20.00 plus fees 0.30. Received below adds the cash total, 35.50 + 20.30 = 55.80,
    // without the 15.00 on account or the 12.50 in vouchers.
    EXPECT_EQ(look.cardTotal, (FigureRowLook{"20.30", "", {}}));
    EXPECT_EQ(look.received, (FigureRowLook{"55.80", "", {}}));
    EXPECT_EQ(look.onAccount, "15.00");
    EXPECT_EQ(look.vouchers, "12.50");
}

TEST(CloseFormFigures, FloatAndPettyShowTheirsBeforeTheDrawerOrCardsAreTyped)
{
    const CloseFormLook look = closeFormLook(session(), CloseFormTexts{.floatAmount = "150", .petty = "12,5", .fees = "1"});
    EXPECT_EQ(look.floatAmount.difference, (DifferenceLook{"50.00", 1}));   // expected less typed
    // Petty has no expected figure, so the row shows the typed 12.50 itself with sign 1; expected
    // less typed would have made it negative.
    EXPECT_EQ(look.petty.difference, (DifferenceLook{"12.50", 1}));
    EXPECT_EQ(look.fees.difference, DifferenceLook{});   // follows the drawer and card fields
    // Stays blank although float and petty are typed, because the drawer is not.
    EXPECT_EQ(look.cashTotal.difference, DifferenceLook{});
}

TEST(CloseFormFigures, TypedDrawerAndCardsGiveSignedDifferencesAndBlankZeroes)
{
    const CloseFormLook look = closeFormLook(
        session(), CloseFormTexts{.cash = "230", .floatAmount = "200", .petty = "", .card = "20", .fees = "0,30"});
    // Typed less expected, 230 - 235.50 = -5.50, so a shortage is negative. The float row runs the
    // other way round, and the two must not be unified.
    EXPECT_EQ(look.drawer.difference, (DifferenceLook{"-5.50", -1}));
    EXPECT_EQ(look.card.difference, DifferenceLook{});
    EXPECT_EQ(look.fees.difference, DifferenceLook{});   // 0.30 typed with a comma reads as 0.30
    // The actual cash is the typed drawer less the typed float, 230 - 200 = 30.00, with the empty
    // petty adding nothing; against 35.50 that is 5.50 short.
    EXPECT_EQ(look.cashTotal, (FigureRowLook{"35.50", "30.00", {"-5.50", -1}}));
    EXPECT_EQ(look.cardTotal, (FigureRowLook{"20.30", "20.30", {}}));
    // Actual cash 30.00 plus actual cards 20.30 gives 50.30. The cards match, so the whole
    // difference of -5.50 comes from the cash.
    EXPECT_EQ(look.received, (FigureRowLook{"55.80", "50.30", {"-5.50", -1}}));

    const CloseFormLook over = closeFormLook(session(), CloseFormTexts{.cash = "235.504", .floatAmount = "200"});
    EXPECT_EQ(over.drawer.difference, DifferenceLook{});   // 0.004 rounds to 0.00: blank
    EXPECT_EQ(over.received.actual, "");                    // cards not typed
}

TEST(CloseFormFigures, TheStoredFiguresAndWhatCountsAsData)
{
    // Two of the figures are derived: 35.5 is the drawer's 235.5 less the float of 200, and 20.3
    // is card 20 plus fees 0.3.
    EXPECT_EQ(expectedCounts(session()), (CashupCounts{235.5, 200, 0, 35.5, 20, 0.3, 20.3}));
    // The unreadable "x" counts as 0 instead of failing, "12,50" reads as 12.5, and the note does
    // not enter the counts.
    EXPECT_EQ(typedCounts(CloseFormTexts{.cash = "x", .floatAmount = "12,50", .note = "late"}),
              CashupCounts::fromInputs(0, 0, 0, 12.5, 0));
    // Float, petty and a note of blanks do not make a close worth keeping as data. Typed fees of
    // "0" do, since there the presence of text decides and not its value.
    EXPECT_TRUE(isEmptyClose(CloseFormTexts{.floatAmount = "200", .petty = "4", .note = "   "}));
    EXPECT_FALSE(isEmptyClose(CloseFormTexts{.note = "short"}));
    EXPECT_FALSE(isEmptyClose(CloseFormTexts{.fees = "0"}));
}

// --- the count field and form -----------------------------------------------------------------

struct FilterCase {
    const char* typed;
    CountInputMode mode;
    const char* kept;
};

class CountFieldFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CountFieldFilter, KeepsOnlyWhatTheModeAdmits)
{
    EXPECT_EQ(filteredCountText(QString::fromUtf8(GetParam().typed), GetParam().mode), QString::fromUtf8(GetParam().kept));
}

// The two modes treat a bad character differently. Money keeps what stands before it, so "1a2"
// gives "1" and "-5" gives nothing. Whole numbers drop it and go on, so "4.5x" gives "45". A comma
// is kept as typed, and leading zeros stay.
INSTANTIATE_TEST_SUITE_P(Register, CountFieldFilter,
                         ::testing::Values(FilterCase{"12.345", CountInputMode::money, "12.34"},
                                           FilterCase{"12,5", CountInputMode::money, "12,5"},
                                           FilterCase{"1a2", CountInputMode::money, "1"},
                                           FilterCase{"-5", CountInputMode::money, ""},
                                           FilterCase{"1.2.3", CountInputMode::money, "1.2"},
                                           FilterCase{"-3", CountInputMode::wholeNumber, "3"},
                                           FilterCase{"4.5x", CountInputMode::wholeNumber, "45"},
                                           FilterCase{"07", CountInputMode::wholeNumber, "07"}));

TEST(CountInput, TypedKeysThatTheFilterRefusesAreNotKept)
{
    CountInputField money(100, CountInputMode::money);
    QTest::keyClicks(&money, "12.345");
    EXPECT_EQ(money.text(), "12.34");
    CountInputField whole(60, CountInputMode::wholeNumber);
    // The keys arrive one at a time: the minus, the point and the letter are each refused, and the
    // digits around them still land.
    QTest::keyClicks(&whole, "-1.a2");
    EXPECT_EQ(whole.text(), "12");
    EXPECT_EQ(readMoneyText("12,50"), 12.5);
    // A lone separator is text the money field can pass through while typing, so it has to read as
    // 0.
    EXPECT_EQ(readMoneyText("."), 0);
}

const QList<double> kUnits{100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1};

TEST(CashCount, StartsFromTheCountsAndFollowsTheTyping)
{
    CashCountForm form(kUnits, {{20, 2}, {0.5, 5}, {7, 9}});
    EXPECT_EQ(form.field(20)->text(), "2");
    EXPECT_EQ(form.field(0.5)->text(), "5");
    // 2 x 20 + 5 x 0.50 = 42.50; counting the nine 7s would add 63.
    EXPECT_EQ(form.totalLabel()->text(), "42.50");   // 7 is no unit of the site: neither shown nor counted
    EXPECT_EQ(form.cashCounts(), (CashCounts{{20, 2}, {0.5, 5}}));

    form.field(50)->setText("3");
    form.field(0.2)->setText("4");
    form.field(20)->setText("0");
    form.field(0.5)->clear();
    // 3 x 50 + 0 x 20 + 4 x 0.20 = 150.80, the emptied 0.5 field adding nothing.
    EXPECT_EQ(form.totalLabel()->text(), "150.80");
    // A typed 0 stays in the counts as an entry, while a cleared field loses its entry. Code that
    // compares or stores counts has to keep the two apart.
    EXPECT_EQ(form.cashCounts(), (CashCounts{{50, 3}, {20, 0}, {0.2, 4}}));

    // Looked up by object name: if the button is renamed, findChild gives null and this line
    // dereferences it.
    form.findChild<QPushButton*>("clear-all")->click();
    EXPECT_TRUE(form.cashCounts().isEmpty());
    EXPECT_EQ(form.totalLabel()->text(), "0.00");
}

TEST(CashCount, ASiteWithoutUnitsHasOnlyTheTotal)
{
    // The two twenties handed in are dropped, since no unit of the site matches them.
    CashCountForm form({}, {{20, 2}});
    EXPECT_TRUE(form.cashCounts().isEmpty());
    EXPECT_EQ(form.totalLabel()->text(), "0.00");
    EXPECT_TRUE(form.findChildren<CountInputField*>().isEmpty());
}

// --- the open dialog --------------------------------------------------------------------------

Register till(const char* id, bool switchedOff = false)
{
    Register reg;
    reg.id = QString::fromUtf8(id);
    reg.name = QStringLiteral("Till ") + reg.id;
    reg.switchedOff = switchedOff;
    // The picture test looks for these values as shown in the dialog: "17:05, 05 Mar", "Kim (u2)"
    // and "612.40". Change them together.
    reg.state = RegisterState{.name = "CLOSED",
                              .date = "2026-03-05T17:05:00.000+13:00",
                              .userId = "u2",
                              .userName = "Kim",
                              .cashupId = "c1",
                              .note = "counted twice",
                              .amount = 612.4};
    return reg;
}

// Runs openRegisterDialog as a coroutine beside the test. Call open() first, since start()
// dereferences the container it builds; then act on the dialog or alert and wait for answered
// before reading answer.
class OpenDialog : public ::testing::Test {
protected:
    void open(std::optional<Site> site)
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The clock is a member of the fixture, so its shared pointer gets a deleter that does
        // nothing; the default one would delete memory that was never allocated on its own.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteProvider.overrideWith([site](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); })});
        kept = container->listen(currentSiteProvider, [](const auto&) {});
        // The site loads through a coroutine, so wait for it. A loaded nullopt counts as a value
        // too. If the assertion fails it leaves only open(), and the calling test carries on.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        window.resize(800, 600);
        window.show();
    }
    Site siteWith(QList<Register> registers) const
    {
        Site site;
        site.id = "s1";
        site.registers = std::move(registers);
        return site;
    }
    // Starts the dialog; gives it once shown, or none when the answer came without one.
    OpenRegisterDialog* start(const Register& reg, double defaultFloat)
    {
        // The dialog before this one goes later: it must not be taken for the new one.
        test::waitUntil([&] { return window.findChild<OpenRegisterDialog*>() == nullptr; });
        // Reset before the launch: the task starts running at once and may finish inside emplace,
        // so a later reset would wipe out its answer.
        answered = false;
        // Everything is passed as a parameter instead of being captured. Parameters are copied
        // into the coroutine's frame, whereas captures would die with this temporary lambda while
        // the coroutine is still suspended.
        running.emplace([](OpenDialog* self, Register reg, double defaultFloat) -> QCoro::Task<void> {
            self->answer = co_await openRegisterDialog(&self->window, *self->container, reg, defaultFloat);
            self->answered = true;
        }(this, reg, defaultFloat));
        OpenRegisterDialog* dialog = nullptr;
        // Stops at whichever comes first: an answer, an alert or the dialog. The assignment in the
        // last operand is intended, and it is skipped when an earlier one holds, so dialog stays
        // null in those cases.
        test::waitUntil([&] {
            return answered || window.findChild<AlertDialog*>() || (dialog = window.findChild<OpenRegisterDialog*>());
        });
        return dialog;
    }

    // Declared before container, which points to it without owning it, so that the clock is
    // destroyed after its user.
    test::FakeClock clock;
    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    // A member, so that the subscription lasts beyond open(); placed after container so that it is
    // released first.
    ProviderSubscription kept;
    std::optional<QCoro::Task<void>> running;
    // The float and the note, or nullopt when the dialog was cancelled or the register refused.
    std::optional<std::pair<double, QString>> answer;
    bool answered = false;
};

TEST_F(OpenDialog, ARegisterTheSiteDoesNotOfferIsNeverOpened)
{
    open(siteWith({till("A"), till("B", true)}));
    // Null means only that no dialog came. The call is still suspended on the alert, so answered
    // turns true after the click below.
    ASSERT_EQ(start(till("B", true), 0), nullptr);
    AlertDialog* alert = window.findChild<AlertDialog*>();
    ASSERT_NE(alert, nullptr);
    QStringList texts;
    for (QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Till B is switched off")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Switch it on in Sales setup to open it."));
    alert->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_EQ(answer, std::nullopt);
    // The alert can outlive the answer. Left in place, it would end the wait in the next start()
    // and fail the check that no alert is shown.
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<AlertDialog*>() == nullptr; }));

    // Not on the site at all, while others are on: no dialog, no alert.
    EXPECT_EQ(start(till("Z"), 0), nullptr);
    // Shows that start() returned null because an answer came, not because its wait ran out.
    EXPECT_TRUE(answered);
    EXPECT_EQ(window.findChild<AlertDialog*>(), nullptr);
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(OpenDialog, TheFloatFieldDecidesOpenAndIsReadWithACommaOrEmptyAsZero)
{
    open(siteWith({till("A")}));
    OpenRegisterDialog* dialog = start(till("A"), 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->amountField()->text(), "0.00");
    EXPECT_TRUE(dialog->openButton()->isEnabled());
    EXPECT_FALSE(dialog->statusSection()->isOpen());
    EXPECT_EQ(dialog->statusSection()->header()->text(), "Register current status");
    dialog->amountField()->clear();
    EXPECT_FALSE(dialog->openButton()->isEnabled());
    // The final 5 would be a third decimal and is refused; the "12,50" that remains is answered as
    // 12.5.
    QTest::keyClicks(dialog->amountField(), "12,505");
    EXPECT_EQ(dialog->amountField()->text(), "12,50");
    EXPECT_TRUE(dialog->openButton()->isEnabled());
    dialog->openButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_EQ(answer, (std::pair<double, QString>{12.5, QString()}));

    dialog = start(till("A"), 250);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->amountField()->text(), "250.00");
    dialog->amountField()->clear();
    QTest::keyClicks(dialog->noteField(), "float in the safe");
    // Clicking a disabled button does nothing, so the answer also shows that Open is enabled here
    // with the float empty and a note typed.
    dialog->openButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_EQ(answer, (std::pair<double, QString>{0, QStringLiteral("float in the safe")}));

    dialog = start(till("A"), 10);
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    // Cancelling must differ from opening with nothing in the drawer, which answers with a float
    // of 0.
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(OpenDialog, OpensWhileTheSiteIsNotLoadedYet)
{
    open(std::nullopt);
    // Even a switched-off register gets the dialog, because there is no site in which to look it
    // up.
    OpenRegisterDialog* dialog = start(till("A", true), 5);
    ASSERT_NE(dialog, nullptr);
    // Ends the coroutine before the fixture is torn down, as it works on the fixture's window and
    // container.
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
}

TEST_F(OpenDialog, PicturesOfTheDialogWithItsStatus)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    open(siteWith({till("A")}));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            window.resize(width, 800);
            OpenRegisterDialog* dialog = start(till("A"), 200);
            ASSERT_NE(dialog, nullptr);
            dialog->statusSection()->setOpen(true);
            // Lets the event loop lay out and paint the opened section before the picture is
            // taken.
            QTest::qWait(50);
            // Names come out like open_register_paper_1280. The dark flag is not part of them, so
            // listing one preset both light and dark would make two pictures share a name.
            test::expectScreenshot(window, QStringLiteral("open_register_%1_%2").arg(preset).arg(width));
            QStringList texts;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            EXPECT_TRUE(texts.contains("Open Register: Till A"));
            EXPECT_TRUE(texts.contains("17:05, 05 Mar")) << texts.join("|").toStdString();
            EXPECT_TRUE(texts.contains("Kim (u2)"));
            EXPECT_TRUE(texts.contains("612.40"));
            // Each pass has to close its dialog: the window is reused, and the next start() waits
            // for the old one to go.
            dialog->cancelButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return answered; }));
        }
    }
}

}  // namespace register_close_test_cases
