/*
 * Checks the loyalty, account and activity side of the customer pages, from plain text and row
 * rules up to whole screens driven by clicks. The plain tests feed hand-made ledger entries, stamp
 * events and rule inputs to the formatting code and compare strings and tones. The screen tests
 * share a fixture that fills fake customer and loyalty stores, builds the provider container and
 * places a page in a real window. They then click, wait for the page to settle, and look at both
 * the widgets and what reached the stores. Changing a fake store does not refresh a page by
 * itself, so tests invalidate the matching provider afterwards. Flows that open dialogs run as a
 * background task while the test body answers them, and that task has to finish before the test
 * moves on.
 */
#include "features/customers/customer_scene.h"
#include "features/customers/rows_whole.h"
#include "fake_clock.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/customers/model/loyalty_rule_text.h"
#include "features/customers/services/loyalty/loyalty_programs_list_controller.h"
#include "features/customers/ui/widgets/activity_row.h"
#include "common_widgets/pos_chip.h"
#include "features/customers/ui/customers/customer_activity_screen.h"
#include "features/customers/ui/loyalty/customer_adjust_loyalty_screen.h"
#include "features/customers/ui/customers/customer_detail_screen.h"
#include "features/customers/ui/customer_print_hooks.h"
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"
#include "features/customers/ui/loyalty/loyalty_programs_screen.h"
#include "utils/currency_formatter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// A zone with daylight saving, so the tests notice a fixed offset: it is 13 hours ahead of UTC in
// March and 12 in July.
const QTimeZone kShopZone("Pacific/Auckland");

// A task left running while the test answers the dialogs it opens.
class AnsweredTask {
public:
    // Driving starts here, in the constructor, so the task has already run up to its first
    // suspension when the test reads the next line. That is why tests can ask the page for its
    // dialog straight after making one of these.
    explicit AnsweredTask(QCoro::Task<void> task)
        : m_state(std::make_shared<test::detail::TaskState<void>>()), m_driver(test::detail::drive<void>(std::move(task), m_state))
    {
    }
    bool waitForDone()
    {
        // Waits on the shared flag instead of blocking, because the dialogs and the task need the
        // event loop to keep turning while the test waits.
        const bool done = test::waitUntil([this] { return m_state->done; });
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        // An exception thrown inside the task comes out here, on the test's own stack, before this
        // return. The result is handed back so that callers can assert on it and stop.
        return done;
    }

private:
    // Declared before the driver because members are initialised in declaration order and the
    // driver's initialiser reads this pointer. Swapping the two would hand the driver an empty
    // state.
    std::shared_ptr<test::detail::TaskState<void>> m_state;
    QCoro::Task<void> m_driver;
};

// Builds an account entry for customer "c1". The amount is optional because a balance override
// carries none, only the balance it set. Entries made without a timestamp share one moment, so
// only their ids tell them apart.
CustomerTransaction ledgerEntry(QString id, TransactionType type, std::optional<double> amount, double balance,
                                 QString note = {}, QString timestamp = "2026-03-05T02:07:00.000Z")
{
    return CustomerTransaction{.id = std::move(id), .type = type, .customerId = "c1", .note = std::move(note),
                               .amount = amount, .balance = balance, .timestamp = std::move(timestamp)};
}

// Builds a stamp event for "c1" on the coffee programme. The count after the event is simply set
// equal to the delta, which fits an override (set to 7, now 7) but is not a running total for
// earned or redeemed stamps.
LoyaltyTransaction cardEntry(QString id, LoyaltyEventType type, int delta, std::optional<QString> note = {})
{
    return LoyaltyTransaction{.id = std::move(id), .customerId = "c1", .programId = "20260101000000#coffee01",
                              .type = type, .delta = delta, .stampsAfter = delta, .note = std::move(note),
                              .timestamp = "2026-03-05T02:07:00.000Z"};
}

// One table covers the three account kinds and the three loyalty kinds. "-" and "+" mark a change,
// while "=" marks a value that was set. An account override has no amount, so its figure comes
// from the balance: -5 reads "=-$5.00". Loyalty rows leave the trailing balance empty, and an
// event whose programme is not known falls back to the word "Loyalty".
TEST(ActivityRows, EachKindReadsItsSignAmountLabelAndTone)
{
    const CurrencyFormatter money;
    const LoyaltyProgram coffee = test::freeCoffeeProgram();
    struct Case {
        ActivityEvent event;
        QString amount, label, trailing;
        TextTone tone;
        PosIcon glyph;
    };
    const Case cases[] = {
        // A debit shows "-" and its size whatever sign is stored.
        {ActivityEvent::account(ledgerEntry("a1", TransactionType::debit, -12.5, -40), kShopZone), "-$12.50",
         "Account · sale", "-$40.00", TextTone::statusActionRequired, PosIcon::payments},
        {ActivityEvent::account(ledgerEntry("a2", TransactionType::credit, 20, -20, "Cash top-up"), kShopZone),
         "+$20.00", "Account · payment · Cash top-up", "-$20.00", TextTone::statusPass, PosIcon::payments},
        {ActivityEvent::account(ledgerEntry("a3", TransactionType::override, std::nullopt, -5), kShopZone), "=-$5.00",
         "Account · balance override", "-$5.00", TextTone::muted, PosIcon::tune},
        {ActivityEvent::loyalty(cardEntry("l1", LoyaltyEventType::earn, 2), coffee, kShopZone), "+2",
         "Coffee card · earned", "", TextTone::statusPass, PosIcon::addCircleOutline},
        {ActivityEvent::loyalty(cardEntry("l2", LoyaltyEventType::redeem, -10), coffee, kShopZone), "-10",
         "Coffee card · reward redeemed", "", TextTone::statusActionRequired, PosIcon::giftCard},
        {ActivityEvent::loyalty(cardEntry("l3", LoyaltyEventType::override_, 7, "Paper card"), std::nullopt, kShopZone),
         "=7", "Loyalty · stamps adjusted · Paper card", "", TextTone::muted, PosIcon::edit},
    };
    for (const Case& c : cases) {
        const ActivityRowData data = ActivityRowData::of(c.event, money);
        // The label names the failing case in the output, since the six share the same
        // expectations.
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(data.amount, c.amount);
        EXPECT_EQ(data.label, c.label);
        EXPECT_EQ(data.trailing, c.trailing);
        EXPECT_EQ(data.tone, c.tone);
        EXPECT_EQ(data.glyph, c.glyph);
        EXPECT_EQ(data.time, "05 Mar 3:07pm");   // 02:07 UTC is 15:07 in Auckland's summer
    }
    // A winter time given directly in the shop's zone, so no conversion is involved. It pins the
    // two-digit day next to an hour without a leading zero.
    EXPECT_EQ(activityTimeText(QDateTime(QDate(2026, 7, 1), QTime(9, 5), kShopZone)), "01 Jul 9:05am");
}

// Pins the helpers that the preview and summary sentences are built from. Whole numbers lose their
// decimal point, and other values keep the digits needed to read back the same double, which is
// why 0.1 + 0.2 stays long instead of being rounded to 0.3.
TEST(LoyaltyRuleText, NumbersOrdinalsAndFirstLetters)
{
    EXPECT_EQ(trimNum(3.0), "3");
    EXPECT_EQ(trimNum(2.5), "2.5");
    EXPECT_EQ(trimNum(0.1 + 0.2), "0.30000000000000004");
    // The suffix follows the last digit except when the last two are 11, 12 or 13. So 21 gives
    // "21st" and 101 gives "101st", while 11, 111 and 112 take "th".
    const std::pair<qint64, QString> ordinals[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"},   {4, "4th"},   {11, "11th"},
                                                   {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {112, "112th"},
                                                   {111, "111th"}, {101, "101st"}};
    for (const auto& [n, text] : ordinals)
        EXPECT_EQ(ordinal(n), text);
    EXPECT_EQ(lowerFirst("Free Coffee"), "free Coffee");
    // Empty text has no first letter to change and has to come back empty.
    EXPECT_EQ(lowerFirst(""), "");
}

// The preview multiplies the amount per stamp by the stamps needed and words the result. The
// inputs are the raw texts of the form, so half-typed or impossible values must give no sentence
// at all instead of a wrong one.
TEST(LoyaltyRuleText, ThePreviewFollowsTheRule)
{
    using K = LoyaltyRewardKind;
    using B = LoyaltyBasis;
    struct Case {
        LoyaltyRuleInputs in;
        std::optional<QString> out;
    };
    // With a whole total on an item card the free unit is the next one: 2 × 5 = 10, so the 11th is
    // free and the label "Muffin" is not used. A broken total has no next unit: 1.5 × 3 = 4.5, so
    // the label is named instead, or "a free item" when it is blank. A voucher worth 0 drops its
    // amount. Zero, empty or infinite amounts per stamp and a zero or fractional threshold give
    // nothing.
    const Case cases[] = {
        {{"1", "9", B::item, K::item, ""}, "Buy 9, the 10th is free."},
        {{"2", "5", B::item, K::item, "Muffin"}, "Buy 10, the 11th is free."},
        {{"1.5", "3", B::item, K::item, "Free Coffee"}, "Buy 4.5, get free Coffee."},
        {{"1.5", "3", B::item, K::item, "  "}, "Buy 4.5, get a free item."},
        {{"10", "10", B::spend, K::voucher, "", "15"}, "Spend $100, get a $15.00 reward."},
        {{"10", "10", B::spend, K::voucher, "", "0"}, "Spend $100, get a reward."},
        {{"5", "2", B::spend, K::item, "Cake"}, "Spend $10, get cake."},
        {{"1", "0", B::item, K::item}, std::nullopt},
        {{"0", "5", B::item, K::item}, std::nullopt},
        {{"", "5", B::item, K::item}, std::nullopt},
        {{"1", "2.5", B::item, K::item}, std::nullopt},
        {{"inf", "5", B::spend, K::voucher}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loyaltyRulePreview(c.in), c.out) << c.in.per.toStdString() << " " << c.in.threshold.toStdString();
    // The free unit named by an ordinal: totals 2, 10, 12, 20, 21 and 111.
    const std::pair<QString, QString> totals[] = {{"2", "3rd"},   {"10", "11th"}, {"12", "13th"},
                                                  {"20", "21st"}, {"21", "22nd"}, {"111", "112th"}};
    // One item per stamp makes the total equal the threshold, so the table exercises the ordinal
    // alone: 20 leads to 21st and 111 to 112th.
    for (const auto& [threshold, unit] : totals)
        EXPECT_EQ(loyaltyRulePreview({"1", threshold, B::item, K::item}), "Buy " + threshold + ", the " + unit + " is free.");
}

// The summary joins its parts with a dot and leaves out the category part when the programme has
// no categories.
TEST(LoyaltyRuleText, TheSummaryLine)
{
    const QHash<QString, QString> names{{"drinks", "Drinks"}, {"food", "Food"}};
    // The first argument is the voucher's value and the second the stamps needed, hence "$15.00
    // voucher" and "reward at 10".
    LoyaltyProgram spend = test::moneyOffProgram(15, 10);
    EXPECT_EQ(loyaltyProgramSummary(spend, names), "1 stamp per $10 spent · reward at 10 · $15.00 voucher");
    LoyaltyProgram coffee = test::freeCoffeeProgram(9);
    // "gone" is missing from the name table on purpose: a category that cannot be looked up is
    // shown by its id, not dropped, so the line still tells that the programme is limited to it.
    coffee.categoryIds = {"drinks", "gone"};
    coffee.rewardLabel = "  Flat white ";
    EXPECT_EQ(loyaltyProgramSummary(coffee, names), "1 stamp per item · in Drinks, gone · reward at 9 · Flat white");
    // An amount other than one turns "item" into "2.5 items", and a label of blanks counts as no
    // label and reads "free item".
    coffee.per = 2.5;
    coffee.rewardLabel = " ";
    coffee.categoryIds = {};
    EXPECT_EQ(loyaltyProgramSummary(coffee, names), "1 stamp per 2.5 items · reward at 9 · free item");
}

// A shop with two active programmes and a retired one, customers with and without an account,
// on a fake clock in Auckland, in a shown window.
class LoyaltyScreens : public test::CustomerScene {
protected:
    LoyaltyScreens()
    {
        // The three customers cover the branches of the detail page. "c1" has an account, a debt
        // and a limit, "c2" has no account and only blank contact details, and "c3" has an account
        // with neither balance nor limit. The padding around phone and notes is there to be
        // trimmed.
        customers.cloud = {
            Customer{.id = "c1", .name = "Ann Lee", .balance = -12.5, .accountEnabled = true, .limit = -100,
                     .phone = " 021 555 1234 ", .email = "ann@harbour.nz", .notes = "  Oat milk  "},
            Customer{.id = "c2", .name = "Joanne Smith", .balance = 8, .phone = "  ", .notes = "   "},
            Customer{.id = "c3", .name = "Rua Tane", .accountEnabled = true},
        };
        coffee.icon = QStringLiteral("coffee");
        // Tests address cards and rows by position, so this order matters: coffee comes first,
        // then the voucher programme, and the retired one last. The first stamp card is likewise
        // the coffee one with 9 stamps, and one test changes it by index. The voucher card is
        // opted out yet still holds 2 stamps.
        loyalty.programs = {coffee, spend, retired};
        loyalty.cards = {LoyaltyEnrollment{"c1", coffee.id, 9, true, {}}, LoyaltyEnrollment{"c1", retired.id, 4, true, {}},
                         LoyaltyEnrollment{"c1", spend.id, 2, false, {}}};
        // Six sales on six days, newest first. The newest leaves the balance at -12.5, which
        // agrees with the customer's own balance, and each step back in time is 5 higher: -7.5,
        // then -2.5, and so on.
        for (int i = 0; i < 6; ++i)
            customers.ledger.append(ledgerEntry(QString("2026030%1000000#abcdefgh").arg(6 - i), TransactionType::debit,
                                                 5, -12.5 + i * 5, {}, QString("2026-03-0%1T02:07:00.000Z").arg(6 - i)));
        // Built after the stores are filled, so a page's first read finds the data. Only the
        // statement hook is replaced and the rest keep their defaults.
        build({customerPrintHooksProvider.overrideWith([this](Ref&) {
            CustomerPrintHooks hooks = CustomerPrintHooks::defaults();
            hooks.printStatement = [this](Customer customer) -> QCoro::Task<QString> {
                // Noted before the failure is thrown, so a refused print still counts as an
                // attempt and a test can tell "tried and failed" from "not tried".
                printed.append(customer.id);
                if (printFails)
                    throw std::runtime_error("Printer 192.0.2.1 is not answering");
                co_return QStringLiteral("Statement sent to printer");
            };
            return hooks;
        })});
    }
    // The stamp cards of the detail page's loyalty section, in order.
    static QList<LoyaltyProgressIndicator*> stampCards(QWidget* section)
    {
        // A missing section gives an empty list, which lets callers poll this while the page is
        // still loading. The cast is not checked at run time, so the object name has to stay on
        // stamp cards alone.
        QList<LoyaltyProgressIndicator*> cards;
        if (section)
            for (QWidget* card : section->findChildren<QWidget*>("customer-detail-stamps"))
                cards.append(static_cast<LoyaltyProgressIndicator*>(card));
        return cards;
    }
    static QStringList menuTexts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        return texts;
    }
    CustomerDetailScreen* detailOf(const QString& id)
    {
        // Navigation is recorded as text instead of being carried out: opening the account form
        // for "c2" with an add query becomes "customerEditAccount/c2?add=true". Tests compare the
        // collected list, which checks the order of the visits too.
        auto* page = place(new CustomerDetailScreen(
            *container, id, {}, [this](const QString& name, const auto& path, const auto& query) {
                went.append(name + "/" + path.value("id") + (query.isEmpty() ? "" : "?add=" + query.value("add")));
            }));
        // The body and its activity section have to exist before the next wait looks inside that
        // section. These are expectations, not assertions, because a fatal assertion cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() == "customer" && page->activitySection(); }));
        // The section is settled once it shows rows, its empty text or an error, so the same
        // helper serves customers with and without entries and a failing ledger. Stamp cards are
        // not waited for here, and tests that need them wait on their own.
        EXPECT_TRUE(test::waitUntil([&] {
            return !page->activitySection()->findChildren<ActivityRow*>().isEmpty() ||
                   page->activitySection()->findChild<QLabel*>("customer-detail-no-activity") ||
                   page->activitySection()->findChild<QLabel*>("customer-detail-activity-error");
        }));
        QApplication::processEvents();
        return page;
    }

    // The thresholds differ (10, 5 and 6) so that a count such as "0/5" tells which programme a
    // card belongs to.
    LoyaltyProgram coffee = test::freeCoffeeProgram(10);
    LoyaltyProgram spend = test::moneyOffProgram(10, 5);
    LoyaltyProgram retired{.id = "20250101000000#retired1", .name = "Old card", .threshold = 6, .active = false};
    // Visits asked for by the detail page, in order, written as route name, id and the optional
    // add value.
    QStringList went;
    QStringList printed;
    // Read at the moment of printing, so a test can switch it between two attempts on the same
    // page.
    bool printFails = false;
};

// Follows one customer with everything filled in. The stored figures are signed, but the page
// words them: a balance of -12.5 keeps its minus and reads "owes", while the limit of -100 is
// shown as "$100.00" with "can owe".
TEST_F(LoyaltyScreens, TheDetailPageShowsTheAccountCardsAndNewestActivity)
{
    CustomerDetailScreen* page = detailOf("c1");
    EXPECT_EQ(page->appBar()->title(), "Ann Lee");
    EXPECT_EQ(menuTexts(page->menu()), (QStringList{"Edit profile", "Edit account", "Adjust loyalty"}));
    EXPECT_EQ(text(page->header(), "customer-detail-phone-text"), "021 555 1234");
    EXPECT_EQ(text(page->header(), "customer-detail-notes"), "Oat milk");
    QWidget* account = page->accountSection();
    EXPECT_EQ(text(account, "customer-detail-balance-amount"), "-$12.50");
    EXPECT_EQ(text(account, "customer-detail-balance-note"), "owes");
    EXPECT_EQ(account->findChild<QLabel*>("customer-detail-balance-amount")->property("textTone").toString(), "statusFail");
    EXPECT_EQ(text(account, "customer-detail-limit-amount"), "$100.00");
    EXPECT_EQ(text(account, "customer-detail-limit-note"), "can owe");

    // Active programmes only, in the list's order; one the customer left reads "opted out".
    ASSERT_TRUE(test::waitUntil([&] { return stampCards(page->loyaltySection()).size() == 2; }));
    const QList<LoyaltyProgressIndicator*> cards = stampCards(page->loyaltySection());
    EXPECT_EQ(cards[0]->look().countLabel, "9/10");
    EXPECT_TRUE(cards[1]->look().optedOut);
    EXPECT_EQ(page->loyaltySection()->findChildren<QLabel*>("customer-detail-program-status")[1]->text(), "opted out");

    const QList<ActivityRow*> rows = page->activitySection()->findChildren<ActivityRow*>();
    // The page shows the newest four of the six entries, and the link below counts the whole
    // ledger, hence "(6)".
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->data().time, "06 Mar 3:07pm");   // the newest first
    auto* all = page->activitySection()->findChild<QPushButton*>("customer-detail-all-activity");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), QStringLiteral("See all activity (6) \u2192"));
    all->click();
    // The third entry is "Adjust loyalty", as the menu check above established. The position
    // depends on the customer: without an account the same index is a different action.
    page->menu()->actions()[2]->trigger();
    EXPECT_EQ(went, (QStringList{"customerActivity/c1", "customerAdjustLoyalty/c1"}));

    // Failing first and succeeding second on the same page shows that a refused print does not
    // block the next one. Both attempts are in the list at the end.
    printFails = true;
    test::runTask(page->printStatement());
    EXPECT_EQ(snack(), "Print error: Printer 192.0.2.1 is not answering");
    printFails = false;
    test::runTask(page->printStatement());
    EXPECT_EQ(snack(), "Statement sent to printer");
    EXPECT_EQ(printed, (QStringList{"c1", "c1"}));
}

// A newer entry and a changed card read again: the rows and cards that stay keep their widgets,
// the new entry gets a row of its own at the top and the oldest shown one leaves; only the card
// whose stamps moved is made again.
TEST_F(LoyaltyScreens, TheDetailPageKeepsTheRowsAndCardsThatStayWhenItsReadsChange)
{
    CustomerDetailScreen* page = detailOf("c1");
    ASSERT_TRUE(test::waitUntil([&] { return stampCards(page->loyaltySection()).size() == 2; }));
    // The rows and stamp cards top to bottom, as laid out (a widget made later is a later child).
    const auto topDown = [page](auto found) {
        // Qt puts off layout work until the event loop gets to it. Activating the layouts first
        // makes the positions current, and without that a new row could be sorted by an old place.
        page->activitySection()->layout()->activate();
        page->loyaltySection()->layout()->activate();
        std::sort(found.begin(), found.end(), [page](QWidget* a, QWidget* b) {
            // Widgets under different parents have unrelated coordinates, so both are mapped to
            // the page before they are compared.
            return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
        });
        return found;
    };
    const auto shownRows = [&] { return topDown(page->activitySection()->findChildren<ActivityRow*>()); };
    const auto shownCards = [&] { return topDown(stampCards(page->loyaltySection())); };
    // The pointers are kept to compare identity later: equal addresses mean the section was left
    // alone, not rebuilt with the same content.
    QWidget* header = page->header();
    QWidget* account = page->accountSection();
    const QList<ActivityRow*> before = shownRows();
    ASSERT_EQ(before.size(), 4);
    const QList<LoyaltyProgressIndicator*> cardsBefore = shownCards();

    customers.ledger.prepend(
        ledgerEntry("20260307000000#abcdefgh", TransactionType::credit, 20, 7.5, {}, "2026-03-07T02:07:00.000Z"));
    // Only the coffee card moves, from 9 to 10 stamps. The other card stays at 2, which makes it
    // the control for the check on kept widgets.
    loyalty.cards[0].stamps = 10;
    // Both reads are invalidated because the ledger and the stamp cards come from separate
    // providers. Leaving one out would keep the old rows or the old count, and the wait below
    // would not be met.
    container->invalidate(customerTransactionsFutureProvider(QStringLiteral("c1")));
    container->invalidate(customerLoyaltyEnrollmentsFutureProvider(QStringLiteral("c1")));
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<LoyaltyProgressIndicator*> cards = shownCards();
        const QList<ActivityRow*> rows = shownRows();
        return cards.size() == 2 && cards[0]->look().countLabel == "10/10" && rows.size() == 4
               && rows[0]->data().time == "07 Mar 3:07pm";
    }));
    const QList<ActivityRow*> after = shownRows();
    EXPECT_FALSE(before.contains(after[0])) << "the new entry has a row of its own";
    // The kept rows move down one place: the second row now is the first from before, and the
    // fourth is the former third. The former fourth row has no counterpart, since the page still
    // shows four.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(after[i], before[i - 1]) << "row " << i << " kept";
    const QList<LoyaltyProgressIndicator*> cardsAfter = shownCards();
    EXPECT_NE(cardsAfter[0], cardsBefore[0]) << "its stamps moved";
    EXPECT_EQ(cardsAfter[1], cardsBefore[1]);
    EXPECT_EQ(page->header(), header);
    EXPECT_EQ(page->accountSection(), account);
    EXPECT_EQ(page->activitySection()->findChild<QPushButton*>("customer-detail-all-activity")->text(),
              QStringLiteral("See all activity (7) \u2192"));
}

// Goes through the opposite cases: first a customer with no account, then one whose shop has no
// active programme. Deleting is offered for "c2", who has no account, and not for "c1" or "c3",
// who have one.
TEST_F(LoyaltyScreens, WithoutAnAccountOrProgrammesTheDetailPageOffersLess)
{
    loyalty.cards.clear();
    CustomerDetailScreen* page = detailOf("c2");
    EXPECT_EQ(menuTexts(page->menu()), (QStringList{"Edit profile", "Adjust loyalty", "Delete customer"}));
    EXPECT_EQ(page->accountSection()->objectName(), "customer-detail-enable-account");
    EXPECT_EQ(page->header()->findChild<QWidget*>("customer-detail-phone"), nullptr);   // blank phone left out
    EXPECT_EQ(page->header()->findChild<QLabel*>("customer-detail-notes"), nullptr);
    // Enrolled in neither active programme: both rows read enrolled with 0 stamps.
    ASSERT_TRUE(test::waitUntil([&] { return stampCards(page->loyaltySection()).size() == 2; }));
    // The order of the programmes decides the expected text: the coffee card comes first and needs
    // 10 stamps, the voucher card needs 5.
    for (LoyaltyProgressIndicator* card : stampCards(page->loyaltySection()))
        EXPECT_EQ(card->look().countLabel, card == stampCards(page->loyaltySection())[0] ? "0/10" : "0/5");
    EXPECT_EQ(text(page->activitySection(), "customer-detail-no-activity"), "No activity yet");
    // Here the account section is only the offer to open an account, so its button leads to the
    // account form with the add flag set.
    page->accountSection()->findChild<QPushButton*>()->click();
    page->menu()->actions()[2]->trigger();   // the delete and its checks are on the profile page
    EXPECT_EQ(went, (QStringList{"customerEditAccount/c2?add=true", "customerEditProfile/c2"}));
    delete page;

    // With just the retired programme left, the loyalty section is not made at all and "Adjust
    // loyalty" leaves the menu. The provider has to be invalidated, because the earlier page
    // already made it read the old list.
    loyalty.programs = {retired};
    container->invalidate(loyaltyProgramsFutureProvider(true));
    CustomerDetailScreen* account = detailOf("c3");
    EXPECT_EQ(menuTexts(account->menu()), (QStringList{"Edit profile", "Edit account"}));
    EXPECT_EQ(account->loyaltySection(), nullptr);
    EXPECT_EQ(text(account->accountSection(), "customer-detail-balance-amount"), "$0.00");
    // The note's label exists but is hidden at a balance of zero, when the customer neither owes
    // nor is owed. An account without a limit is worded as "pay in full".
    EXPECT_FALSE(account->accountSection()->findChild<QLabel*>("customer-detail-balance-note")->isVisibleTo(account));
    EXPECT_EQ(text(account->accountSection(), "customer-detail-limit-note"), "pay in full");
    // The statement's menu shows its ampersand: the entry's shown text, shortcut marks read.
    auto* statement = account->accountSection()->findChild<QPushButton*>("customer-detail-statement");
    ASSERT_NE(statement, nullptr);
    QStringList entries;
    for (const QAction* entry : statement->findChild<QMenu*>()->actions())
        entries.append(entry->iconText());
    EXPECT_EQ(entries, (QStringList{"Preview & Email", "Print"}));
}

TEST_F(LoyaltyScreens, TheDetailPageSaysWhenThereIsNoSuchCustomerOrTheLedgerFails)
{
    // Only the ledger read is refused. The error belongs in the activity section, while the
    // balance, which comes from the customer record, is still shown.
    customers.ledgerRefusal = "Throttled";
    CustomerDetailScreen* page = detailOf("c1");
    EXPECT_EQ(text(page->activitySection(), "customer-detail-activity-error"), "Error: Throttled");
    EXPECT_EQ(text(page->accountSection(), "customer-detail-balance-amount"), "-$12.50");   // the rest works
    delete page;
    // Placed directly because the shared helper waits for a customer body, which does not appear
    // for an unknown id. The title falls back to the general word "Customer".
    auto* missing = place(new CustomerDetailScreen(*container, "nobody"));
    ASSERT_TRUE(test::waitUntil([&] { return missing->shownBody() == "missing"; }));
    EXPECT_EQ(missing->appBar()->title(), "Customer");
}

// A customer without a stored stamp card counts as enrolled with 0 stamps. Switching off therefore
// has to create a card, the fourth in the store, and since no stamps changed, nothing is booked on
// the ledger.
TEST_F(LoyaltyScreens, TheLoyaltyPageSwitchesACustomerOutWithoutALedgerEntry)
{
    auto* page = place(new CustomerAdjustLoyaltyScreen(*container, "c2"));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "cards"; }));
    ASSERT_EQ(page->cards().size(), 2);   // the retired programme has no card
    ProgramAdjustCard* card = page->cards()[0];
    EXPECT_EQ(card->statusLabel()->text(), "enrolled");
    EXPECT_EQ(card->progress()->look().countLabel, "0/10");
    card->enrolledSwitch()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !card->isBusy() && page->cards()[0]->statusLabel()->text() == "opted out"; }));
    ASSERT_EQ(loyalty.cards.size(), 4);
    EXPECT_EQ(loyalty.cards.last(), (LoyaltyEnrollment{"c2", coffee.id, 0, false, {}}));
    EXPECT_TRUE(loyalty.entries.isEmpty());
    EXPECT_TRUE(page->cards()[0]->progress()->look().optedOut);

    // The second click asks to switch back in and is refused. The switch must return to the stored
    // state, off, and be usable again. Waiting for the card to stop being busy matters, as the
    // message may show before the card has settled.
    loyalty.refusal = "No site selected";
    page->cards()[0]->enrolledSwitch()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Error: No site selected"; }));
    ASSERT_TRUE(test::waitUntil([&] { return !page->cards()[0]->isBusy(); }));
    EXPECT_FALSE(page->cards()[0]->enrolledSwitch()->isChecked());
    EXPECT_TRUE(page->cards()[0]->enrolledSwitch()->isEnabled());
}

// Works on the voucher card, which starts at 2 stamps and opted out. Setting the count must not
// enrol the customer again, which is why the stored card is compared with its enrolled flag still
// false.
TEST_F(LoyaltyScreens, AnOverrideSetsTheCountAndBooksItOnTheLedger)
{
    auto* page = place(new CustomerAdjustLoyaltyScreen(*container, "c1"));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "cards"; }));
    ProgramAdjustCard* card = page->cards()[1];   // opted out, and still given an override
    EXPECT_EQ(card->statusLabel()->text(), "opted out");
    const int before = card->enrollment().stamps;
    // Walks through one override: a warning first, then the dialog with the count and the note.
    // Passing no stamps leaves the number the dialog was filled with. The lambda returns nothing
    // so that fatal assertions are allowed in it, but they leave only the lambda, not the test.
    const auto setStamps = [&](const QString& confirm, const std::optional<QString>& stamps, const QString& note) {
        AnsweredTask running(page->cards()[1]->overrideStamps());
        AlertDialog* alert = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (alert = visible<AlertDialog>()) != nullptr; }));
        (confirm == "EDIT" ? alert->defaultButton() : alert->cancelButton())->click();
        if (confirm == "EDIT") {
            SetStampsDialog* dialog = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (dialog = visible<SetStampsDialog>()) != nullptr; }));
            // The dialog starts from the count the card shows now, so repeated overrides also
            // check that the card has picked up the last one.
            EXPECT_EQ(dialog->stampsField()->text(), QString::number(page->cards()[1]->enrollment().stamps));
            if (stamps)
                dialog->stampsField()->setText(*stamps);
            dialog->noteField()->setText(note);
            dialog->saveButton()->click();
        }
        ASSERT_TRUE(running.waitForDone());
    };
    // Two ways to end without a change: cancelling the warning, and saving with the count emptied.
    // In both the task still finishes, and no entry is written.
    setStamps("Cancel", {}, {});
    setStamps("EDIT", "", "emptied");
    EXPECT_TRUE(loyalty.entries.isEmpty());

    // For an override the delta holds the new count, not the difference: going from 2 to 7 books
    // 7, not 5. A note of blanks is replaced by "Stamp override". The old count is not lost, as
    // the audit event carries both 2 and 7.
    setStamps("EDIT", "7", "   ");
    ASSERT_EQ(loyalty.entries.size(), 1);
    const LoyaltyTransaction& entry = loyalty.entries[0];
    EXPECT_EQ(entry.type, LoyaltyEventType::override_);
    EXPECT_EQ(entry.delta, 7);
    EXPECT_EQ(entry.stampsAfter, 7);
    EXPECT_EQ(entry.note, "Stamp override");
    EXPECT_EQ(entry.orderId, std::nullopt);
    EXPECT_EQ(entry.userId, std::nullopt);
    EXPECT_TRUE(QRegularExpression("^\\d{14}#\\w{8}$").match(entry.id).hasMatch()) << entry.id.toStdString();
    EXPECT_EQ(loyalty.cardOf("c1", spend.id), (LoyaltyEnrollment{"c1", spend.id, 7, false, {}}));
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0].action, AuditAction::loyaltyStampsSet);
    EXPECT_EQ(audit.events[0].details.value("stampsBefore").toInt(), before);
    EXPECT_EQ(audit.events[0].details.value("stampsAfter").toInt(), 7);

    // Zero is a real count and is booked, unlike the empty field above. The note is trimmed before
    // it is stored.
    setStamps("EDIT", "0", "  Paper card  ");
    ASSERT_EQ(loyalty.entries.size(), 2);
    EXPECT_EQ(loyalty.entries[1].delta, 0);
    EXPECT_EQ(loyalty.entries[1].note, "Paper card");

    // The card is taken from the page again after the overrides instead of relying on the earlier
    // pointer. Its history lists the newest entry first, so "=0" stands above "=7".
    card = page->cards()[1];
    card->toggleHistory();
    ASSERT_TRUE(test::waitUntil([&] { return card->history()->findChildren<ActivityRow*>().size() == 2; }));
    const QList<ActivityRow*> rows = card->history()->findChildren<ActivityRow*>();
    EXPECT_EQ(rows[0]->data().amount, "=0");
    EXPECT_EQ(rows[1]->data().amount, "=7");
    EXPECT_EQ(rows[1]->data().label, "Spend & save · stamps adjusted · Stamp override");

    // Another override while the history is open adds its row; the rows shown stay as they are.
    const QPointer<ActivityRow> older = rows[1];
    setStamps("EDIT", "4", "Recount");
    ASSERT_TRUE(test::waitUntil([&] { return card->history()->findChildren<ActivityRow*>().size() == 3; }));
    ASSERT_FALSE(older.isNull());
    EXPECT_TRUE(card->history()->findChildren<ActivityRow*>().contains(older.data()));
    EXPECT_EQ(older->data().amount, "=7");
}

// The customer still holds 4 stamps on the retired programme, yet the page offers no card for it.
// A later read that fails replaces that message with the error.
TEST_F(LoyaltyScreens, WithEveryProgrammeRetiredTheLoyaltyPageSaysSo)
{
    loyalty.programs = {retired};
    auto* page = place(new CustomerAdjustLoyaltyScreen(*container, "c1"));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "none"; }));
    EXPECT_EQ(page->message()->text(), "No active loyalty programs");
    loyalty.refusal = "Throttled";
    container->invalidate(loyaltyProgramsFutureProvider(true));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "error"; }));
    EXPECT_EQ(page->message()->text(), "Error: Throttled");
}

TEST_F(LoyaltyScreens, TheProgrammesListSortsSummarisesAndFadesTheRetired)
{
    // The lower-case name shows that sorting ignores case, since a plain comparison would put
    // capitals first. The retired "Old card" would come before "Spend & save" by name, but it is
    // last because active programmes go first.
    LoyaltyProgram bakery{.id = "p4", .name = "bakery club", .basis = LoyaltyBasis::item, .per = 1,
                          .categoryIds = {"gone"}, .threshold = 6, .rewardKind = LoyaltyRewardKind::item};
    loyalty.programs.append(bakery);
    auto* page = place(new LoyaltyProgramsScreen(*container));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));
    QStringList names, summaries, badges;
    for (QWidget* row : page->rows()) {
        names.append(text(row, "loyalty-program-name"));
        summaries.append(text(row, "loyalty-program-summary"));
        badges.append(text(row, "loyalty-program-status"));
    }
    EXPECT_EQ(names, (QStringList{"bakery club", "Coffee card", "Spend & save", "Old card"}));
    EXPECT_EQ(summaries[0], "1 stamp per item · in gone · reward at 6 · free item");
    EXPECT_EQ(badges, (QStringList{"active", "active", "active", "inactive"}));
    EXPECT_TRUE(page->rows()[3]->property("inactive").toBool());
    EXPECT_FALSE(page->rows()[0]->property("inactive").toBool());
    EXPECT_EQ(page->rows()[3]->findChild<QLabel*>("loyalty-program-name")->property("textTone").toString(), "muted");

    // A retired programme opens without "Delete".
    QTest::mouseClick(page->rows()[3], Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->dialog() && page->dialog()->isVisible(); }));
    EXPECT_FALSE(page->dialog()->deleteButton()->isVisibleTo(page->dialog()));
    EXPECT_EQ(page->dialog()->thresholdField()->text(), "6");
    page->dialog()->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->dialog(); }));

    // This page reads from its own list provider, so that is the one to invalidate here, not the
    // one the customer pages use.
    loyalty.programs.clear();
    container->invalidate(loyaltyProgramsListProvider);
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "empty"; }));
}

TEST_F(LoyaltyScreens, TheEditDialogChecksSavesAndClearsWhatWasSwitchedOff)
{
    // Takes one dialog through its refusals in turn, then saves, then edits a second programme.
    // The dialog stays open after a refusal, so the typed values carry over from step to step.
    auto* page = place(new LoyaltyProgramsScreen(*container));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));

    // Adding: an item card needs a category.
    AnsweredTask adding(page->openEditor(std::nullopt));
    LoyaltyProgramEditDialog* dialog = page->dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText("Muffin club");
    dialog->perField()->setText("1");
    // A threshold of 0 makes the rule meaningless, so the preview is hidden and the message
    // appears at the field. The missing category is only reported once the fields themselves pass.
    dialog->thresholdField()->setText("0");
    dialog->rewardLabelField()->setText("Free muffin");
    EXPECT_FALSE(dialog->preview()->isVisibleTo(dialog));
    test::runTask(dialog->submit());
    EXPECT_EQ(dialog->messageOf("threshold")->text(), "Must be greater than 0");
    dialog->thresholdField()->setText("9");
    EXPECT_EQ(dialog->preview()->text(), "Buy 9, the 10th is free.");
    test::runTask(dialog->submit());
    EXPECT_EQ(snack(), "Choose at least one category for item-based earning");
    EXPECT_EQ(loyalty.programs.size(), 3);
    // Earning by money spent needs no category, so the same form can now be saved. The preview
    // changes from a free unit to the label, with its first letter lowered.
    dialog->spendBasis()->click();
    EXPECT_EQ(dialog->preview()->text(), "Spend $9, get free muffin.");
    // A refusal by the store must leave the save button enabled, because the same dialog is
    // submitted again just below.
    loyalty.refusal = "No site selected";
    test::runTask(dialog->submit());
    EXPECT_EQ(snack(), "Failed to save program: No site selected");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    loyalty.refusal.reset();
    test::runTask(dialog->submit());
    ASSERT_TRUE(adding.waitForDone());
    // Exactly one programme was added to the three, so the submits that were turned down wrote
    // nothing.
    ASSERT_EQ(loyalty.programs.size(), 4);
    const LoyaltyProgram added = loyalty.programs.last();
    EXPECT_EQ(added.name, "Muffin club");
    EXPECT_EQ(added.basis, LoyaltyBasis::spend);
    EXPECT_TRUE(added.categoryIds.isEmpty());
    EXPECT_TRUE(added.active);
    EXPECT_EQ(added.rewardLabel, "Free muffin");
    // The stamp comes from the fake clock and is written in UTC, not in the shop's local time.
    EXPECT_EQ(added.createdAt, "2026-12-16T21:00:00.000Z");
    ASSERT_TRUE(test::waitUntil([&] { return page->rows().size() == 4; }));

    // Editing a voucher card with an icon and an expiry: each switched off is cleared.
    LoyaltyProgram voucherCard = spend;
    // These values are set on the copy handed to the editor, not in the store, so the dialog has
    // something to clear.
    voucherCard.icon = "cake";
    voucherCard.expiryDays = 30;
    voucherCard.voucherEnabled = true;
    AnsweredTask editing(page->openEditor(voucherCard));
    dialog = page->dialog();
    EXPECT_EQ(dialog->rewardField()->text(), "10.00");
    EXPECT_EQ(dialog->perField()->text(), "10");
    EXPECT_EQ(dialog->expiryField()->text(), "30");
    EXPECT_TRUE(dialog->deleteButton()->isVisibleTo(dialog));
    // Choosing a free item makes the voucher settings pointless, so the saved programme must have
    // a value of 0 and vouchers off instead of keeping the hidden 10.
    dialog->freeItemReward()->click();
    dialog->rewardLabelField()->setText("  Free cake ");
    dialog->expirySwitch()->click();
    // The tile clicked is the one already chosen, and clicking it again takes the icon away.
    for (QToolButton* tile : dialog->iconTiles())
        if (tile->property("iconKey") == "cake")
            tile->click();
    test::runTask(dialog->submit());
    ASSERT_TRUE(editing.waitForDone());
    // The fake store has a saved programme at the end of its list, even an edited one that used to
    // stand elsewhere. The id check right after confirms that this is the voucher programme and
    // not the one added before.
    const LoyaltyProgram edited = loyalty.programs.last();
    EXPECT_EQ(edited.id, spend.id);
    EXPECT_EQ(edited.rewardKind, LoyaltyRewardKind::item);
    EXPECT_EQ(edited.rewardValue, 0);
    EXPECT_FALSE(edited.voucherEnabled);
    EXPECT_EQ(edited.rewardLabel, "Free cake");
    EXPECT_EQ(edited.expiryDays, std::nullopt);
    EXPECT_EQ(edited.icon, std::nullopt);
    EXPECT_EQ(edited.lastUpdatedAt, "2026-12-16T21:00:00.000Z");
}

// The dialog remembers the programme as it was opened. The first save finds a stored copy with a
// newer update time and stops, and the second one goes through as a deliberate overwrite.
TEST_F(LoyaltyScreens, ASaveOverAProgrammeChangedElsewhereIsRefusedAndLandsWhenPressedAgain)
{
    auto* page = place(new LoyaltyProgramsScreen(*container));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));
    AnsweredTask editing(page->openEditor(coffee));
    LoyaltyProgramEditDialog* dialog = page->dialog();
    // Another device renames the programme while this dialog is open.
    const auto stored = std::find_if(loyalty.programs.begin(), loyalty.programs.end(),
                                     [&](const LoyaltyProgram& program) { return program.id == coffee.id; });
    ASSERT_NE(stored, loyalty.programs.end());
    stored->name = QStringLiteral("Coffee club");
    stored->lastUpdatedAt = QStringLiteral("2026-12-16T20:59:00.000Z");

    dialog->thresholdField()->setText("8");
    dialog->rewardLabelField()->setText("Free coffee");
    test::runTask(dialog->submit());
    // The message uses the name the dialog was opened with, "Coffee card", not the new name given
    // on the other device.
    EXPECT_EQ(snack(), "\"" + coffee.name
                           + "\" was changed on another device since it was opened, so nothing was saved. Save again "
                             "to put your edits over it.");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(loyalty.programs.size(), 3);
    // Looked up again and copied, so the check reads what the store holds after the refused save
    // and does not lean on the earlier iterator.
    const LoyaltyProgram untouched =
        *std::find_if(loyalty.programs.begin(), loyalty.programs.end(),
                      [&](const LoyaltyProgram& program) { return program.id == coffee.id; });
    EXPECT_EQ(untouched.name, "Coffee club");
    EXPECT_EQ(untouched.threshold, coffee.threshold);

    test::runTask(dialog->submit());
    ASSERT_TRUE(editing.waitForDone());
    const LoyaltyProgram saved = loyalty.programs.last();
    EXPECT_EQ(saved.id, coffee.id);
    EXPECT_EQ(saved.threshold, 8);
    EXPECT_EQ(saved.lastUpdatedAt, "2026-12-16T21:00:00.000Z");
}

// Deactivating asks for confirmation, and a refusal leaves the dialog open with the programme
// still active. The typed name is there to prove that this button does not save the form along the
// way.
TEST_F(LoyaltyScreens, ARefusedDeactivateSaysWhyAndTheNextKeepsTheProgrammeAsOpened)
{
    auto* page = place(new LoyaltyProgramsScreen(*container));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "list"; }));
    AnsweredTask editing(page->openEditor(coffee));
    LoyaltyProgramEditDialog* dialog = page->dialog();
    dialog->nameField()->setText("Renamed");
    const auto deactivate = [&] {
        AnsweredTask asking(dialog->deactivate());
        AlertDialog* alert = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (alert = visible<AlertDialog>()) != nullptr; }));
        // Guarded instead of asserted, so a warning that does not appear is reported without
        // clicking through a null pointer.
        if (alert)
            alert->defaultButton()->click();
        EXPECT_TRUE(asking.waitForDone());
    };
    loyalty.refusal = QStringLiteral("Throughput exceeded");
    deactivate();
    EXPECT_EQ(snack(), "Failed to deactivate program: Throughput exceeded");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(std::find_if(loyalty.programs.begin(), loyalty.programs.end(), [&](const LoyaltyProgram& program) {
                    return program.id == coffee.id;
                })->active);

    loyalty.refusal.reset();
    deactivate();
    ASSERT_TRUE(editing.waitForDone());
    // Only the switch is written: the name typed in the dialog is not saved.
    LoyaltyProgram expected = coffee;
    // The expected programme is the one opened with a single field changed. Comparing it as a
    // whole also catches a deactivation that alters something else, such as the icon.
    expected.active = false;
    const auto stored = std::find_if(loyalty.programs.begin(), loyalty.programs.end(),
                                     [&](const LoyaltyProgram& program) { return program.id == coffee.id; });
    ASSERT_NE(stored, loyalty.programs.end());
    EXPECT_EQ(*stored, expected);
}

TEST(ActivityList, PagesOfFortyAndChipsOnlyWithBothLedgers)
{
    QList<ActivityEvent> events;
    for (int i = 0; i < 100; ++i) {
        const QString id = QStringLiteral("202603%1000000#abcdefgh").arg(i, 4, 10, QLatin1Char('0'));
        // Each fourth event is a stamp event, which gives 25 of them among the 100 and leaves 75
        // account entries.
        events.append(i % 4 == 0 ? ActivityEvent::loyalty(cardEntry(id, LoyaltyEventType::earn, 1), std::nullopt, kShopZone)
                                 : ActivityEvent::account(ledgerEntry(id, TransactionType::debit, 5, -5), kShopZone));
    }
    // The limit counts rows after filtering. Unfiltered, 40 of 100 are shown and 60 remain; for
    // loyalty alone, all 25 fit in one page and nothing remains.
    ActivityListLook look = ActivityListLook::of(events, std::nullopt, 40);
    EXPECT_EQ(look.rows.size(), 40);
    EXPECT_EQ(look.remaining, 60);
    EXPECT_TRUE(look.chips);
    look = ActivityListLook::of(events, ActivitySource::loyalty, 40);
    EXPECT_EQ(look.rows.size(), 25);
    EXPECT_EQ(look.remaining, 0);
    EXPECT_FALSE(ActivityListLook::of(events.mid(1, 3), std::nullopt, 40).chips);   // account entries only

    // The order of an entry: none for an account override.
    CustomerTransaction sale = ledgerEntry("a", TransactionType::debit, 5, -5);
    sale.orderId = "20260305020700#ORDER001";
    EXPECT_EQ(activityOrderId(ActivityEvent::account(sale, kShopZone)), sale.orderId);
    // The order id is still set on this entry; changing its type alone makes the answer empty. The
    // type decides, not whether an id happens to be stored.
    sale.type = TransactionType::override;
    EXPECT_EQ(activityOrderId(ActivityEvent::account(sale, kShopZone)), std::nullopt);
    LoyaltyTransaction earned = cardEntry("l", LoyaltyEventType::earn, 1);
    earned.orderId = "20260305020700#ORDER002";
    EXPECT_EQ(activityOrderId(ActivityEvent::loyalty(earned, std::nullopt, kShopZone)), earned.orderId);
}

TEST_F(LoyaltyScreens, TheActivityPageLoadsMoreFiltersAndSaysWhenAnEntryHasNoOrder)
{
    customers.ledger.clear();
    // 90 account entries and 10 stamp events make 100. The override gets the highest number of the
    // account entries, because the test later looks for it among the first 40 rows.
    for (int i = 0; i < 90; ++i)
        customers.ledger.append(ledgerEntry(QStringLiteral("202603%1000000#abcdefgh").arg(i + 10, 4, 10, QLatin1Char('0')),
                                             i == 89 ? TransactionType::override : TransactionType::debit, 5, -5));
    for (int i = 0; i < 10; ++i)
        loyalty.entries.append(cardEntry(QStringLiteral("202602%1000000#abcdefgh").arg(i + 10, 4, 10, QLatin1Char('0')),
                                          LoyaltyEventType::earn, 1));
    auto* page = place(new CustomerActivityScreen(*container, "c1"));
    ASSERT_TRUE(test::waitUntil([&] { return page->rows().size() == 40; }));
    EXPECT_EQ(page->appBar()->title(), "Activity · Ann Lee");
    EXPECT_TRUE(page->loadMoreButton()->isVisibleTo(page));
    EXPECT_EQ(page->loadMoreButton()->text(), "Load more (60)");
    // Each click adds up to 40 rows: 40 becomes 80, then the remaining 20 bring it to 100 and the
    // button goes away.
    page->loadMoreButton()->click();
    page->loadMoreButton()->click();
    EXPECT_EQ(page->rows().size(), 100);
    EXPECT_FALSE(page->loadMoreButton()->isVisibleTo(page));
    ASSERT_EQ(page->chips().size(), 3);
    // The third chip leaves the 10 stamp events. Going back to the first chip shows the full list
    // again but starts from one page, not from the 100 rows loaded before.
    page->chips()[2]->click();
    EXPECT_EQ(page->rows().size(), 10);
    EXPECT_TRUE(page->chips()[2]->isChecked());
    page->chips()[0]->click();
    EXPECT_EQ(page->rows().size(), 40);   // back to one page

    // The override has no order: the panel says so, and nothing is read.
    ActivityRow* override = nullptr;
    // Found by its label, after the chips have been used, because the row widgets may have been
    // replaced by the filtering.
    for (ActivityRow* row : page->rows())
        if (row->data().label == "Account · balance override")
            override = row;
    ASSERT_NE(override, nullptr);
    QTest::mouseClick(override, Qt::LeftButton);
    EXPECT_EQ(page->panelShows(), CustomerActivityScreen::PanelShows::noOrder);
    ASSERT_TRUE(test::waitUntil([&] { return page->page()->shownPanel() != nullptr; }));
    EXPECT_EQ(text(page->page()->shownPanel(), "activity-no-order-heading"), "No associated order");
}

// Takes four pictures, the detail page, the loyalty page, the programme list and its dialog, in
// two themes at two widths, sixteen in total. The checks before a picture make sure the page has
// finished loading, so it does not capture a half-filled screen.
TEST_F(LoyaltyScreens, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // This entry ends at a balance of 7.5, yet the page must still read "-$12.50": the shown
    // balance is the customer's own, not the newest ledger figure.
    customers.ledger.append(ledgerEntry("20260307000000#abcdefgh", TransactionType::credit, 20, 7.5, "Paid at the counter",
                                         "2026-03-07T02:07:00.000Z"));
    // Both events belong to the coffee programme and have the same timestamp. The override has the
    // later id and has to come first, as "=9".
    loyalty.entries = {cardEntry("20260304000000#abcdefgh", LoyaltyEventType::earn, 3),
                       cardEntry("20260305000000#abcdefgh", LoyaltyEventType::override_, 9, "Paper card")};
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // Installed before the pages of this round are made, so they are built with its colours.
        // The canvas behind them is painted from the same tokens in each width.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // The window gets its size before a page is placed, so the page is laid out for that
            // width from the start.
            window.resize(width, 900);
            const QString suffix = QStringLiteral("%1_%2").arg(preset).arg(width);

            CustomerDetailScreen* detail = detailOf("c1");
            ASSERT_TRUE(test::waitUntil([&] { return !stampCards(detail->loyaltySection()).isEmpty(); }));
            QApplication::processEvents();
            EXPECT_EQ(text(detail->header(), "customer-detail-name"), "Ann Lee");
            EXPECT_EQ(text(detail->accountSection(), "customer-detail-balance-amount"), "-$12.50");
            EXPECT_EQ(stampCards(detail->loyaltySection())[0]->look().countLabel, "9/10");
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "customer_detail_" + suffix);
            // Removed before the next page is placed, so the row check and the picture that follow
            // see only one page in the window.
            delete detail;

            auto* adjust = place(new CustomerAdjustLoyaltyScreen(*container, "c1"));
            ASSERT_TRUE(test::waitUntil([&] { return adjust->shownBody() == "cards"; }));
            adjust->cards()[0]->toggleHistory();
            ASSERT_TRUE(test::waitUntil([&] { return adjust->cards()[0]->history()->findChildren<ActivityRow*>().size() == 2; }));
            QApplication::processEvents();
            EXPECT_EQ(adjust->cards()[0]->progress()->look().countLabel, "9/10");
            EXPECT_EQ(adjust->cards()[0]->history()->findChildren<ActivityRow*>()[0]->data().amount, "=9");
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "customer_adjust_loyalty_" + suffix);
            delete adjust;

            auto* programs = place(new LoyaltyProgramsScreen(*container));
            ASSERT_TRUE(test::waitUntil([&] { return programs->shownBody() == "list"; }));
            QApplication::processEvents();
            EXPECT_EQ(programs->rows().size(), 3);
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "loyalty_programs_" + suffix);
            AnsweredTask editing(programs->openEditor(coffee));
            ASSERT_TRUE(test::waitUntil([&] { return programs->dialog() && programs->dialog()->isVisible(); }));
            QApplication::processEvents();
            EXPECT_EQ(programs->dialog()->preview()->text(), "Buy 10, the 11th is free.");
            EXPECT_TRUE(programs->dialog()->preview()->isVisible());
            test::expectScreenshot(window, "loyalty_program_dialog_" + suffix);
            // Cancelling lets the editor task run to its end. It has to finish before the page is
            // deleted below, as it was started on that page.
            programs->dialog()->cancelButton()->click();
            ASSERT_TRUE(editing.waitForDone());
            delete programs;
        }
    }
}

}  // namespace
