/*
 * Drives the discount, cashout and code dialogs through their entry points, then checks both what
 * they show and what their tasks answer. A test starts a dialog over a shown window and keeps the
 * returned task, finds the open widget with shown(), types or clicks, and reads the answer by
 * running the task to its end. QCoro tasks start at once, so the dialog is already up when the
 * entry point returns. The code dialog tests add a cart service and a DynamoDB table, so they also
 * follow the effect of a click to the cart and to the stored use count. The last test renders two
 * dialogs as pictures.
 */
#include "features/payments/payment_fixture.h"
#include "screen_check.h"

#include "dynamo_table.h"
#include "local_cloud.h"
#include "tcp_relay.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/data/campaign_providers.h"
#include "features/pos/ui/cart/code_dialog.h"
#include "features/pos/ui/cart/discount_dialog.h"
#include "features/pos/ui/cart/number_dialog.h"
#include "utils/dynamo_attributes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The dialogs write a reduction with U+2212, the true minus sign, so an expected text built with
// an ASCII hyphen would not match.
const QString kMinus = QStringLiteral("\u2212");

// Gives the texts in the order of the buttons, so one comparison checks wording, order and count
// together.
QStringList labels(const QList<QPushButton*>& buttons)
{
    QStringList texts;
    for (const QPushButton* button : buttons)
        texts.append(button->text());
    return texts;
}

// The dialog open over the window; closed ones wait there for their deferred delete.
template <typename Dialog>
Dialog* shown(QWidget& window)
{
    // isVisible() is true only while every parent is shown too, so the window must be shown before
    // a dialog can be found here. The visibility check matters when one test opens several dialogs
    // in turn: a closed one can still be among the children.
    for (Dialog* dialog : window.findChildren<Dialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Owns the parent window for the discount and cashout dialogs. A test that opens several dialogs
// closes each before the next, because discount() and number() take the first visible one of their
// type.
class CartDialogsTest : public ::testing::Test {
protected:
    CartDialogsTest()
    {
        window.resize(480, 720);
        window.show();
    }

    // A test names just the arguments that matter to it. C++20 designated initializers must follow
    // the order of these fields, so moving a field can stop existing calls from compiling.
    struct DiscountArgs {
        DiscountType type = DiscountType::percent;
        std::optional<double> discount{};
        double total = 50;
        bool showRounding = false;
        QList<double> amountPresets{};
        QList<double> percentPresets{};
    };
    // Opens the dialog through its entry point, as the cart panel and the line drawer do.
    QCoro::Task<std::optional<DiscountResult>> openDiscount(DiscountArgs args)
    {
        return discountDialog(&window, args.amountPresets, CurrencyFormatter(), args.type, args.discount,
                              args.percentPresets, args.total, args.showRounding);
    }
    // Looks the dialog up again on each call, so after a reopen it gives the new dialog. A
    // reference kept from an earlier call belongs to the dialog that was open then.
    DiscountDialog& discount()
    {
        auto* dialog = shown<DiscountDialog>(window);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    NumberDialog& number()
    {
        auto* dialog = shown<NumberDialog>(window);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // Sends real key presses after clearing the opening text, so the field judges each character
    // as it arrives: of "1.2.3" it keeps "1.23", dropping just the second point. setText() would
    // not test that.
    void type(QLineEdit* field, const QString& keys)
    {
        field->clear();
        QTest::keyClicks(field, keys);
    }

    QWidget window;
};

TEST_F(CartDialogsTest, ADiscountOpensInItsKindWithTheSummaryOfWhatItTakesOff)
{
    // 10% of 13.60 is 1.36, which leaves 12.24.
    auto answer = openDiscount({.type = DiscountType::percent, .discount = 10, .total = 13.6});
    DiscountDialog& dialog = discount();
    EXPECT_TRUE(dialog.percentButton()->isChecked());
    EXPECT_EQ(dialog.valueField()->text(), "10.0");
    EXPECT_EQ(dialog.discountLabel()->text(), "Discount: " + kMinus + "$1.36");
    EXPECT_EQ(dialog.newTotalLabel()->text(), "New total: $12.24");

    // Each kind keeps its own text while the dialog is open.
    dialog.amountButton()->click();
    // The opening 10 belongs to the percent kind and is not carried over as $10, so the amount
    // side starts empty.
    EXPECT_EQ(dialog.valueField()->text(), "");
    type(dialog.valueField(), "2");
    EXPECT_EQ(dialog.discountLabel()->text(), "Discount: " + kMinus + "$2.00");
    dialog.percentButton()->click();
    EXPECT_EQ(dialog.valueField()->text(), "10.0");
    // Position 4 is the end of "10.0": after a switch of kind, typing goes on behind the restored
    // text.
    EXPECT_EQ(dialog.valueField()->cursorPosition(), 4);
    dialog.amountButton()->click();
    EXPECT_EQ(dialog.valueField()->text(), "2");

    // More than the total shows the whole total off and nothing left.
    dialog.percentButton()->click();
    // 150% of 13.60 would be 20.40, but the summary stops at 13.60 so that the new total does not
    // go below zero.
    type(dialog.valueField(), "150");
    EXPECT_EQ(dialog.discountLabel()->text(), "Discount: " + kMinus + "$13.60");
    EXPECT_EQ(dialog.newTotalLabel()->text(), "New total: $0.00");
    dialog.cancelButton()->click();
    // An empty optional means the dialog was cancelled. It differs from a DiscountResult whose
    // discount is empty, which tells the caller to clear the discount.
    EXPECT_EQ(test::runTask(std::move(answer)), std::nullopt);
}

TEST_F(CartDialogsTest, AnAmountOpensWithTwoDecimalsAndNoneOrZeroOpensEmpty)
{
    auto first = openDiscount({.type = DiscountType::amount, .discount = 5});
    EXPECT_TRUE(discount().amountButton()->isChecked());
    // An amount opens with two decimals, while a percent opens with one, as in "10.0".
    EXPECT_EQ(discount().valueField()->text(), "5.00");
    discount().reject();
    test::runTask(std::move(first));
    // No discount and a discount of zero must look alike on opening: an empty field, not "0.0",
    // and a summary of $0.00.
    for (std::optional<double> none : {std::optional<double>(), std::optional<double>(0)}) {
        auto answer = openDiscount({.type = DiscountType::percent, .discount = none});
        EXPECT_EQ(discount().valueField()->text(), "");
        EXPECT_EQ(discount().discountLabel()->text(), "Discount: " + kMinus + "$0.00");
        discount().reject();
        test::runTask(std::move(answer));
    }
}

TEST_F(CartDialogsTest, TheValueFieldTakesTwoDecimalsAndACommaButNoSign)
{
    auto answer = openDiscount({.type = DiscountType::percent, .total = 100});
    QLineEdit* field = discount().valueField();
    // The third decimal is refused as it is typed, so the text becomes "1.23" by dropping the 4
    // and not by rounding.
    type(field, "1.234");
    EXPECT_EQ(field->text(), "1.23");
    type(field, "-5");
    EXPECT_EQ(field->text(), "5");
    type(field, "1.2.3");
    EXPECT_EQ(field->text(), "1.23");
    // The comma stays in the text as typed but is read as a decimal point: "12,5" is 12.5, which
    // is $12.50 off a total of 100.
    type(field, "12,5");
    EXPECT_EQ(field->text(), "12,5");
    EXPECT_EQ(discount().discountLabel()->text(), "Discount: " + kMinus + "$12.50");
    discount().saveButton()->click();
    EXPECT_EQ(test::runTask(std::move(answer)), (DiscountResult{12.5, DiscountType::percent}));
}

// Covers the limits of Save. A percent above 100 comes back as 100, and text that amounts to
// nothing, such as "", "0" or ".", comes back as a result with an empty discount that still
// carries the kind.
TEST_F(CartDialogsTest, SaveAnswersTheTypedNumberWithAPercentHeldToAHundred)
{
    struct Case {
        DiscountType type;
        QString typed;
        std::optional<double> answer;
    };
    const Case cases[] = {
        {DiscountType::percent, "150", 100},
        {DiscountType::percent, "100", 100},
        {DiscountType::percent, "7.5", 7.5},
        {DiscountType::percent, "", std::nullopt},
        {DiscountType::percent, "0", std::nullopt},
        {DiscountType::percent, "0.00", std::nullopt},
        {DiscountType::percent, ".", std::nullopt},
        // An amount is money: the caller and the totals keep it within the price.
        {DiscountType::amount, "150", 150},
        {DiscountType::amount, "0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto answer = openDiscount({.type = c.type, .discount = 10, .total = 50});
        // Each case replaces an opening discount of 10, so the empty and zero cases show that Save
        // clears an existing discount and does not fall back to it.
        type(discount().valueField(), c.typed);
        discount().saveButton()->click();
        EXPECT_EQ(test::runTask(std::move(answer)), (DiscountResult{c.answer, c.type}));
    }
}

TEST_F(CartDialogsTest, PresetsAnswerAtOnceInTheCurrentKind)
{
    auto answer = openDiscount({.type = DiscountType::percent, .total = 40, .amountPresets = {2, 5.5},
                                .percentPresets = {10, 12.5, 150}});
    // The preset row follows the chosen kind: percents are written without needless decimals,
    // amounts as money. Switching kind swaps the whole row.
    EXPECT_EQ(labels(discount().presetButtons()), QStringList({"10%", "12.5%", "150%"}));
    discount().amountButton()->click();
    EXPECT_EQ(labels(discount().presetButtons()), QStringList({"$2.00", "$5.50"}));
    // Index 1 is now $5.50, not 12.5%, since the kind was switched. The click closes the dialog
    // with that answer and needs no Save.
    discount().presetButtons()[1]->click();
    EXPECT_EQ(test::runTask(std::move(answer)), (DiscountResult{5.5, DiscountType::amount}));

    // Presets go through the same limit as typed percents: the button reads 150% but answers 100.
    auto held = openDiscount({.type = DiscountType::percent, .total = 40, .percentPresets = {10, 150}});
    discount().presetButtons()[1]->click();
    EXPECT_EQ(test::runTask(std::move(held)), (DiscountResult{100, DiscountType::percent}));
}

TEST_F(CartDialogsTest, RemoveAndCloseAnswersNoDiscountAndCancellingAnswersNothing)
{
    auto removed = openDiscount({.type = DiscountType::amount, .discount = 3});
    discount().removeButton()->click();
    // Removing answers a result with no discount in it, and keeps the kind. Escape below answers
    // no result at all, so the caller can leave the 3 in place.
    EXPECT_EQ(test::runTask(std::move(removed)), (DiscountResult{std::nullopt, DiscountType::amount}));

    auto escaped = openDiscount({.discount = 3});
    QTest::keyClick(discount().valueField(), Qt::Key_Escape);
    EXPECT_EQ(test::runTask(std::move(escaped)), std::nullopt);
}

// Each button rounds down to a multiple of its unit and answers the difference as an amount. For
// 23.45 the units 1, 5 and 10 give 23, 20 and 20, so 0.45, 3.45 and 3.45 come off. A unit above
// the total gets no button, as $10 for 7.20, and neither does one that would take nothing off, as
// $1 for 1.00.
TEST_F(CartDialogsTest, RoundingButtonsBringTheTotalDownToAWholeUnit)
{
    struct Case {
        double total;
        QStringList labels;
        QList<double> discounts;
    };
    const Case cases[] = {
        {23.45, {"$1.00", "$5.00", "$10.00"}, {0.45, 3.45, 3.45}},
        {7.20, {"$1.00", "$5.00"}, {0.20, 2.20}},
        {10.01, {"$1.00", "$5.00", "$10.00"}, {0.01, 0.01, 0.01}},
        {1.00, {}, {}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // A click closes the dialog, so each button gets a freshly opened one. The cases without
        // buttons skip this loop and are checked by the opening after it.
        for (int i = 0; i < c.discounts.size(); ++i) {
            auto answer = openDiscount({.type = DiscountType::amount, .total = c.total, .showRounding = true});
            EXPECT_EQ(labels(discount().roundingButtons()), c.labels);
            discount().roundingButtons()[i]->click();
            const std::optional<DiscountResult> result = test::runTask(std::move(answer));
            // Stops the test before the two dereferences below if the result or its discount is
            // empty.
            ASSERT_TRUE(result && result->discount);
            // EXPECT_DOUBLE_EQ allows four units in the last place. A bare 23.45 - 23 gives about
            // 0.4499999999999993, which is further off than that, so the dialog has to answer an
            // amount rounded to cents.
            EXPECT_DOUBLE_EQ(*result->discount, c.discounts[i]);
            EXPECT_EQ(result->discType, DiscountType::amount);
        }
        auto shown = openDiscount({.type = DiscountType::amount, .total = c.total, .showRounding = true});
        const QList<QLabel*> texts = discount().findChildren<QLabel*>();
        // findChildren() returns hidden labels too, so with no rounding buttons the heading must
        // not exist at all; hiding it would not be enough.
        const bool headed = std::ranges::any_of(texts, [](const QLabel* label) { return label->text() == "Round total to nearest:"; });
        EXPECT_EQ(headed, !c.labels.isEmpty());
        EXPECT_EQ(labels(discount().roundingButtons()), c.labels);
        discount().reject();
        test::runTask(std::move(shown));
    }

    // Only for an amount, and only where the caller asks for it.
    auto percent = openDiscount({.type = DiscountType::percent, .total = 23.45, .showRounding = true});
    EXPECT_TRUE(discount().roundingButtons().isEmpty());
    discount().amountButton()->click();
    EXPECT_EQ(discount().roundingButtons().size(), 3);
    discount().reject();
    test::runTask(std::move(percent));
    auto line = openDiscount({.type = DiscountType::amount, .total = 23.45, .showRounding = false});
    EXPECT_TRUE(discount().roundingButtons().isEmpty());
    discount().reject();
    test::runTask(std::move(line));
}

// Here cancelling gives back the value the dialog was opened with, 20, where the discount dialog
// gives an empty optional. An empty answer from this dialog therefore stands for no cashout, by
// Remove or by saving an empty field, and cannot by itself mean that the user cancelled.
TEST_F(CartDialogsTest, TheCashoutDialogAnswersTheAmountNoneOrWhatItWasGiven)
{
    struct Case {
        const char* what;
        // One way of closing the dialog. Every action has to end with it closed, because the loop
        // then waits for the answer.
        std::function<void(NumberDialog&)> act;
        std::optional<double> answer;
    };
    const Case cases[] = {
        {"cancel", [](NumberDialog& d) { d.cancelButton()->click(); }, 20},
        {"escape", [](NumberDialog& d) { QTest::keyClick(d.valueField(), Qt::Key_Escape); }, 20},
        {"remove", [](NumberDialog& d) { d.removeButton()->click(); }, std::nullopt},
        {"preset", [](NumberDialog& d) { d.presetButtons()[1]->click(); }, 50},
        {"save comma",
         [](NumberDialog& d) {
             d.valueField()->clear();
             // The last 5 is refused by the field, so "12,55" is what gets saved, read as 12.55.
             QTest::keyClicks(d.valueField(), "12,555");
             d.saveButton()->click();
         },
         12.55},
        {"save empty",
         [](NumberDialog& d) {
             d.valueField()->clear();
             d.saveButton()->click();
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = getDoubleValDialog(&window, 20, {20, 50});
        NumberDialog& dialog = number();
        EXPECT_EQ(dialog.windowTitle(), "Add cashout");
        EXPECT_EQ(dialog.valueField()->text(), "20.00");
        EXPECT_EQ(labels(dialog.presetButtons()), QStringList({"$ 20", "$ 50"}));
        c.act(dialog);
        EXPECT_EQ(test::runTask(std::move(answer)), c.answer);
    }

    // Opened without a value, so cancelling gives back that same empty value, which matches the
    // rule of the cases above.
    auto fresh = getDoubleValDialog(&window, std::nullopt);
    EXPECT_EQ(number().valueField()->text(), "");
    EXPECT_EQ(number().valueField()->placeholderText(), "Enter amount");
    number().reject();
    EXPECT_EQ(test::runTask(std::move(fresh)), std::nullopt);
}

// The cart panel's discount: what the dialog answers is what the cart service stores.
TEST(CartDiscountDialog, OneHundredAndFiftyPercentTypedSavesAsOneHundred)
{
    test::PaymentFixture fixture;
    fixture.addLine("soup", 12);
    QWidget window;
    window.resize(480, 720);
    window.show();
    const Cart cart = fixture.cart();
    auto answer = discountDialog(&window, {}, CurrencyFormatter(), cart.discountType, cart.discount, {5, 10},
                                 cart.totalDue(), true);
    auto* dialog = window.findChild<DiscountDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Picks the percent kind explicitly, so the test does not depend on the kind a new cart starts
    // with.
    dialog->percentButton()->click();
    QTest::keyClicks(dialog->valueField(), "150");
    dialog->saveButton()->click();
    const std::optional<DiscountResult> result = test::runTask(std::move(answer));
    ASSERT_TRUE(result);
    test::runTask(fixture.carts().setDiscount(result->discount, result->discType));
    // Waits for the stored cart to show the discount before the total is read from it.
    EXPECT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.discount == 100; }));
    EXPECT_EQ(fixture.cart().totalDue(), 0);
}

// The dialog over a real cart service and the till codes on DynamoDB Local, through a relay the
// test can cut.
class CodeDialogTest : public ::testing::Test {
protected:
    // The order of these members matters. The relay reads the table's endpoint while being built,
    // and the fixture's overrides use the table, the relay and the campaigns through this.
    // Destruction runs in reverse, so window and fixture go before what they rely on.
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QList<Campaign> campaigns;   // what the site's campaign list gives
    test::PaymentFixture fixture{
        {test::openRegister()},
        std::nullopt,
        {dynamoServiceProvider.overrideWith([this](Ref&) {
             // The service reaches the table through the relay's address, so relay.cut() takes the
             // dialog offline. putCampaign() and offerUses() are not given the relay.
             const QString name = table.name();
             return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
         }),
         campaignsProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Campaign>> {
             QList<Campaign> listed = campaigns;   // a copy: GCC 12 moves a member named in co_return
             co_return listed;
         })}};
    QWidget window;

    CodeDialogTest()
    {
        window.resize(480, 720);
        window.show();
        fixture.addLine("soup", 12);
    }

    // Stores a campaign under the site's partition. The use count sits beside the offer, not
    // inside it, and without a given count the attribute is left out.
    void putCampaign(const QString& tag, const QJsonObject& offer, std::optional<int> uses = std::nullopt)
    {
        QJsonObject item{{"pk", "SITE#A"}, {"sk", "CAMPAIGN#" + tag}, {"name", "Flyer " + tag}, {"offer", offer}};
        if (uses)
            item.insert("offerUses", *uses);
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    // Reads the count from the table itself, not from the cart or the dialog. A missing attribute
    // reads as 0, so a campaign that was stored without a count starts at 0.
    int offerUses(const QString& tag)
    {
        return ddbToJson(table.item("SITE#A", "CAMPAIGN#" + tag).value_or(QJsonObject())).value("offerUses").toInt();
    }

    // Opens the dialog on the current cart; the returned task ends when it closes.
    QCoro::Task<void> open() { return showCodeDialog(*fixture.container, &window, fixture.cart()); }
    // Gives null once the dialog has closed. Tests use that to tell an accepted code, which closes
    // the dialog, from a refused one, which leaves it open.
    CodeDialog* dialog() { return shown<CodeDialog>(window); }
    void applyTyped(const QString& typed)
    {
        dialog()->codeField()->setText(typed);
        dialog()->applyButton()->click();
        // Checked straight after the click, before the event loop runs again: redeeming has begun
        // but cannot have finished, so the button must already be disabled against a second click.
        EXPECT_TRUE(dialog()->busy());
        EXPECT_FALSE(dialog()->applyButton()->isEnabled());
    }
    // Ends on either outcome, closed or no longer busy. A test that expects a refusal still has to
    // check that the dialog is there.
    bool settled() { return test::waitUntil([&] { return !dialog() || !dialog()->busy(); }); }
};

TEST_F(CodeDialogTest, ATypedCodeIsRedeemedPutOnTheSaleAndShownNextTime)
{
    putCampaign("friday10", {{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"maxUses", 5}});
    auto first = open();
    EXPECT_EQ(dialog()->fieldLabel()->text(), "Code the customer gives you");
    // With no code on the sale these two widgets are not created, so the getters return null and
    // the second opening checks them before use.
    EXPECT_EQ(dialog()->onThisSaleLabel(), nullptr);
    EXPECT_EQ(dialog()->removeButton(), nullptr);
    // The surrounding spaces are dropped: the cart and the campaign key both use "friday10".
    // Labels show codes in capitals.
    applyTyped("  friday10 ");
    test::runTask(std::move(first));
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.offer.has_value(); }));
    EXPECT_EQ(fixture.cart().offer->code, "friday10");
    EXPECT_TRUE(fixture.cart().offer->counted);
    EXPECT_EQ(offerUses("friday10"), 1);

    auto second = open();
    ASSERT_NE(dialog()->onThisSaleLabel(), nullptr);
    EXPECT_EQ(dialog()->onThisSaleLabel()->text(), "On this sale: FRIDAY10, 10% off.");
    EXPECT_EQ(dialog()->fieldLabel()->text(), "A different code");
    ASSERT_NE(dialog()->removeButton(), nullptr);
    dialog()->removeButton()->click();
    test::runTask(std::move(second));
    EXPECT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.offer.has_value(); }));
    // Removing the code also gives its use back, from 1 to 0. This is polled because the count may
    // change after the dialog has closed.
    EXPECT_TRUE(test::waitUntil([&] { return offerUses("friday10") == 0; }));
}

TEST_F(CodeDialogTest, ARefusalStaysUnderTheFieldWithTheCodeKept)
{
    putCampaign("paused", {{"on", false}, {"kind", "amt"}, {"value", 5.0}});
    auto shown = open();
    applyTyped("paused");
    ASSERT_TRUE(settled());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->errorLabel()->text(), "The offer for PAUSED is paused.");
    EXPECT_EQ(dialog()->codeField()->text(), "paused");
    EXPECT_TRUE(dialog()->applyButton()->isEnabled());

    // The same code is tried again with the connection cut, so the new message must replace the
    // one about the pause, and the cart must still be without an offer.
    relay.cut();
    applyTyped("paused");
    ASSERT_TRUE(settled());
    EXPECT_EQ(dialog()->errorLabel()->text(),
              "Codes need an internet connection. Try again when the till is back online.");
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(fixture.cart().offer);
    dialog()->cancelButton()->click();
    test::runTask(std::move(shown));
}

TEST_F(CodeDialogTest, ACodeTheCartRefusesGivesItsUseBack)
{
    putCampaign("friday10", {{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"maxUses", 5}});
    // The layby id is set and seen in the cart before the dialog opens, because open() passes on
    // the cart as it is at that moment.
    test::runTask(fixture.carts().setLaybyId(QStringLiteral("L1")));
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.laybyId.has_value(); }));
    auto shown = open();
    applyTyped("friday10");
    ASSERT_TRUE(settled());
    EXPECT_EQ(dialog()->errorLabel()->text(), "Cannot add a code to a layby order");
    // The campaign itself is valid and the refusal comes from the cart, so the use count must
    // stand at 0 once the dialog has settled.
    EXPECT_EQ(offerUses("friday10"), 0);
    dialog()->reject();
    test::runTask(std::move(shown));
}

TEST_F(CodeDialogTest, RunningCampaignsOtherThanTheSalesCodeAreChips)
{
    const QJsonObject live{{"on", true}, {"kind", "pct"}, {"value", 12.5}};
    putCampaign("spring", live);
    // Put on the cart directly, with no campaign item in the table: this test needs it just as the
    // code already on the sale.
    test::runTask(fixture.carts().applyCode(CartOffer{.code = "winter", .type = DiscountType::amount, .value = 5}));
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.offer.has_value(); }));
    auto none = open();
    // isVisibleTo() asks whether the heading itself is hidden within the dialog. The campaign list
    // is still empty, so it must be.
    EXPECT_FALSE(dialog()->runningHeading()->isVisibleTo(dialog()));
    dialog()->reject();
    test::runTask(std::move(none));

    const Campaign spring{.tag = "spring", .name = "Spring flyer", .offer = CampaignOffer::fromDdb(jsonToDdb(live))};
    const Campaign winter{.tag = "winter", .name = "Winter post", .offer = CampaignOffer{.kind = OfferKind::amount, .value = 5}};
    const Campaign paused{.tag = "paused", .offer = CampaignOffer{.value = 5, .on = false}};
    const Campaign usedUp{.tag = "gone", .offer = CampaignOffer{.value = 5, .maxUses = 3}, .offerUses = 3};
    const Campaign dollars{.tag = "lunch", .name = "Lunch ad", .offer = CampaignOffer{.kind = OfferKind::amount, .value = 2.5}};
    // Two of the five remain as chips. Winter is already on the sale, paused is switched off, and
    // gone has used 3 of its 3 uses.
    campaigns = {spring, winter, paused, usedUp, dollars};
    // Changing the member alone notifies nobody; invalidating the provider makes it read the list
    // again.
    fixture.container->invalidate(campaignsProvider);
    auto shown = open();
    CodeDialog& codes = *dialog();
    ASSERT_TRUE(test::waitUntil([&] { return !codes.campaignChips().isEmpty(); }));
    EXPECT_TRUE(codes.runningHeading()->isVisibleTo(&codes));
    QStringList chips;
    for (const QAbstractButton* chip : codes.campaignChips())
        chips.append(chip->text() + " / " + chip->toolTip());
    EXPECT_EQ(chips, QStringList({"SPRING  12.5% off / Spring flyer", "LUNCH  $2.50 off / Lunch ad"}));

    // A campaign that starts running while the dialog is up adds its chip; the others stay put.
    const QPointer<QAbstractButton> first = codes.campaignChips().first();
    campaigns.append(Campaign{.tag = "brunch", .name = "Brunch ad", .offer = CampaignOffer{.value = 10}});
    fixture.container->invalidate(campaignsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return codes.campaignChips().size() == 3; }));
    EXPECT_EQ(codes.campaignChips().first(), first.data());
    EXPECT_EQ(codes.campaignChips().last()->text(), "BRUNCH  10% off");

    // A chip applies its code at once, in place of the one on the sale.
    codes.campaignChips().first()->click();
    EXPECT_EQ(codes.codeField()->text(), "SPRING");
    test::runTask(std::move(shown));
    EXPECT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.offer && c.offer->code == "spring"; }));
}

// Pictures for a person to look at, not a pass or fail.
TEST(CartDialogsLook, TheDiscountAndCodeDialogsOnThePaperPreset)
{
    // A static setting that outlives this test, so the last line clears it again for whatever runs
    // later in the same process.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    test::PaymentFixture fixture;
    QWidget window;
    window.resize(480, 640);
    window.show();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);

    auto discountShown = discountDialog(&window, {2, 5}, CurrencyFormatter(), DiscountType::amount, 3, {5, 10, 15},
                                        23.45, true);
    // Lets pending layout and paint events run, so the picture shows the finished dialog.
    QApplication::processEvents();
    brelvo::test::expectScreenshot(window, QStringLiteral("discount_dialog"));
    shown<DiscountDialog>(window)->reject();
    test::runTask(std::move(discountShown));

    // Built by hand and handed straight to the dialog; the cart service does not hold this offer.
    Cart cart = Cart::make(fixture.clock);
    cart.offer = CartOffer{.code = "winter", .type = DiscountType::amount, .value = 5};
    auto codeShown = showCodeDialog(*fixture.container, &window, cart);
    auto* codes = shown<CodeDialog>(window);
    // Chips and error text are set directly on the dialog, so the picture needs no campaign list
    // and no attempt to redeem a code.
    codes->setCampaigns({Campaign{.tag = "spring", .name = "Spring flyer", .offer = CampaignOffer{.value = 12.5}},
                         Campaign{.tag = "lunch", .name = "Lunch ad", .offer = CampaignOffer{.kind = OfferKind::amount, .value = 2.5}}});
    codes->codeField()->setText("FRIDAY 10");
    codes->errorLabel()->setText("FRIDAY 10 is not a code. Check it and try again.");
    codes->errorLabel()->show();
    QApplication::processEvents();
    brelvo::test::expectScreenshot(window, QStringLiteral("code_dialog"));
    codes->reject();
    test::runTask(std::move(codeShown));
    ReducedMotion::setOverride(std::nullopt);
}

}  // namespace
