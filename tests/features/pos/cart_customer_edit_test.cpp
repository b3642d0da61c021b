/*
 * Drives the customer part of the cart panel with real key presses and clicks, and checks the
 * result in the cart as well as on screen. One fixture keeps loyalty cards and customers in memory
 * and feeds cart changes back into the panel, covering rewards, docket names, locking and being
 * offline. A second puts the search field over the till's own copy of the customers, filled from a
 * fake cloud whose answers can be held back. Timed steps run on the fixture's fake clock, so a
 * test moves it by hand. A last set takes pictures of the whole cart screen.
 */
#include "features/customers/fake_loyalty.h"
#include "features/customers/search_panel_rows.h"
#include "screen_check.h"
#include "features/payments/payment_fixture.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"
#include "features/customers/ui/customers/customer_search_field.h"
#include "features/pos/ui/cart_list/cart_list_customer_edit.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The enrolments below carry this id so that their stamps count towards the coffee card.
const QString kCoffeeCard = QStringLiteral("20260101000000#coffee01");

// The cart panel places the customers' own field.
CustomerSearchField* searchField(CartListCustomerEdit* edit)
{
    // The cast gives null for any other kind of field, and the tests use the result unchecked, so
    // the panel has to go on placing a CustomerSearchField.
    return qobject_cast<CustomerSearchField*>(edit->field());
}

// The id doubles as the name, so a line made as "latte" reads "latte" in the reward texts. The
// price is worked out last because it depends on the base price and quantity set before it.
CartItem drinkLine(const QString& id, double price, const QString& category = QStringLiteral("drinks"))
{
    CartItem line{.id = id, .categoryId = category, .name = id, .basePrice = price, .quantity = 1};
    line.price = line.totalPrice();
    return line;
}

const Customer aroha{.id = QStringLiteral("c1"), .name = QStringLiteral("Aroha")};

AlertDialog* openAlert(QWidget& window)
{
    // A closed alert can still be a child of the window for a while, so only a visible one counts
    // as open.
    for (AlertDialog* alert : window.findChildren<AlertDialog*>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}

// Gives the title and then the message; labels without text are skipped, and the captions of the
// buttons are not labels.
QStringList alertTexts(AlertDialog* alert)
{
    QStringList texts;
    for (QLabel* label : alert->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// A locked cart has no redeemer, so null is allowed and reads as no chips.
QStringList chipTexts(CartLoyaltyRedeemer* redeemer)
{
    QStringList texts;
    if (redeemer)
        for (QAbstractButton* chip : redeemer->chips())
            texts.append(chip->text());
    return texts;
}

// The cart panel's head over the real cart service, with the loyalty table and the shop's
// customers in memory.
class CartCustomerEditTest : public ::testing::Test {
protected:
    // overrides() runs while the fixture member is being built and binds loyalty, customers and
    // online, so those three must be declared above it.
    CartCustomerEditTest() : fixture({test::openRegister()}, std::nullopt, overrides())
    {
        // The programmes, cards and customers are in place before the panel exists, so its first
        // read already finds them. The 12 stamps are more than the 10 the coffee card asks for.
        loyalty.programs = {test::freeCoffeeProgram(), test::moneyOffProgram(10, 5)};
        loyalty.cards = {LoyaltyEnrollment{.customerId = "c1", .programId = kCoffeeCard, .stamps = 12}};
        customers.cloud = {aroha};
        window.resize(420, 300);
        auto* column = new QVBoxLayout(&window);
        edit = new CartListCustomerEdit(*fixture.container);
        column->addWidget(edit);
        other = new QPushButton("elsewhere");
        column->addWidget(other);
        column->addStretch();
        window.show();
        window.activateWindow();
        // Several tests depend on focus entering and leaving the field, which needs an active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Stands in for the panel's owner: each cart the provider reports is passed on with the
        // current lock. While there is no value, or no cart, the panel keeps the last one it was
        // given.
        subscription = fixture.container->listen(cartProvider, [this](const AsyncValue<std::optional<Cart>>& value) {
            if (const std::optional<Cart>* cart = value.latestValue(); cart && *cart)
                edit->setCart(**cart, fixture.container->read(isCartScreenLockedProvider));
        });
    }
    ~CartCustomerEditTest() override
    {
        // The listener goes first because its callback uses edit. Deleting edit also takes it out
        // of the window, which therefore does not delete it again.
        subscription = {};
        delete edit;
    }
    std::vector<Override> overrides()
    {
        std::vector<Override> all = customers.bindings();
        all.push_back(loyalty.binding());
        // The flag is read when the provider is worked out, so a test that changes it later has to
        // invalidate the provider as well.
        all.push_back(isOnlineProvider.overrideWith([this](Ref&) { return online; }));
        return all;
    }
    void start(const Cart& cart)
    {
        // The cart goes in through storage, and the wait makes sure the cart service has seen it
        // before the test goes on. The direct setCart then leaves no doubt that the panel shows
        // it, whichever way the listener ran.
        test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
        ASSERT_TRUE(fixture.cartBecomes([&](const Cart& now) { return now == cart; }));
        edit->setCart(cart, fixture.container->read(isCartScreenLockedProvider));
        QApplication::processEvents();
    }
    // By default the docket carries the customer's own name; a test passes another to tell the two
    // apart.
    Cart linkedCart(QList<CartItem> lines, const QString& docketName = aroha.name)
    {
        Cart cart = Cart::make(fixture.clock);
        cart.account = aroha;
        cart.customer = docketName;
        cart.items = std::move(lines);
        return cart;
    }
    // Returns null when no alert appears in time, so callers check the result before using it.
    AlertDialog* waitForAlert()
    {
        AlertDialog* alert = nullptr;
        test::waitUntil([&] { return (alert = openAlert(window)) != nullptr; });
        return alert;
    }
    // Replaces the whole text and then moves the focus away, since leaving the field is what puts
    // the name on the docket. Typing an empty string would send no key at all, so clearing is done
    // with Backspace over the selection.
    void leaveField(const QString& typed)
    {
        QLineEdit* editor = searchField(edit)->editor();
        editor->setFocus();
        QApplication::processEvents();
        editor->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, typed);
        other->setFocus();
        QApplication::processEvents();
    }

    // These three are bound into the fixture's container, so they come before it and are destroyed
    // after it.
    test::FakeLoyalty loyalty;
    test::FakeCustomers customers;
    bool online = true;
    test::PaymentFixture fixture;
    QWidget window;
    CartListCustomerEdit* edit = nullptr;
    QPushButton* other = nullptr;
    ProviderSubscription subscription;
};

TEST_F(CartCustomerEditTest, LinkingACustomerWithAFullCardAsksAtOnceAndNotNowLeavesAChip)
{
    Cart cart = Cart::make(fixture.clock);
    // The scone costs more but belongs to another category, so a question that names the latte
    // shows the reward kept to its own kind of item.
    cart.items = {drinkLine("latte", 5), drinkLine("scone", 6, "cakes")};
    start(cart);
    EXPECT_EQ(searchField(edit)->editor()->placeholderText(), QString("Name, or find a customer"));
    // The hint in the body role fits the panel; what staff type is in the field's own 20 px.
    EXPECT_EQ(searchField(edit)->editor()->font().pixelSize(), styleOf(TextRole::bodyLarge).pixelSize);

    searchField(edit)->editor()->setFocus();
    QTest::keyClicks(searchField(edit)->editor(), "aro");
    EXPECT_EQ(searchField(edit)->editor()->font().pixelSize(), 20);
    // The search waits for a pause in typing measured on the fake clock, so nothing is looked up
    // until the test moves it.
    fixture.clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] {
        // There is no list before the first suggestions, hence the null check inside the wait.
        QListWidget* list = searchField(edit)->suggestions();
        // Aroha, the divider, then the line that adds a new customer.
        return list && list->isVisible() && list->count() == 3
               && list->item(0)->data(Qt::AccessibleTextRole).toString() == "Aroha";
    }));
    QListWidget* list = searchField(edit)->suggestions();
    // Item rectangles are given in the viewport's coordinates, so the click goes to the viewport
    // and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());

    AlertDialog* question = waitForAlert();
    ASSERT_NE(question, nullptr);
    // One choice sets two things: the linked account, and the docket name, which takes the
    // customer's name.
    EXPECT_EQ(fixture.cart().account, aroha);
    EXPECT_EQ(fixture.cart().customer, QString("Aroha"));
    EXPECT_EQ(searchField(edit)->editor()->placeholderText(), QString("Different name for the docket"));
    EXPECT_EQ(edit->customerChip()->findChild<QLabel*>("linked-customer-name")->text(), QString("Aroha"));
    // The chip stands above the docket name, so neither squeezes the other.
    EXPECT_TRUE(test::waitUntil(
        [&] { return edit->customerChip()->geometry().bottom() < edit->field()->geometry().top(); }));
    EXPECT_EQ(alertTexts(question), (QStringList{"Reward ready: Coffee card", "Aroha has 12 stamps. Make one latte free?"}));
    EXPECT_EQ(question->defaultButton()->text(), QString("Make it free"));
    question->cancelButton()->click();   // "Not now"

    ASSERT_TRUE(test::waitUntil([&] { return !edit->redeemer()->prompting(); }));
    // That nothing opens cannot be waited for, so a few rounds of events give a repeated question
    // the chance to appear before the check.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(openAlert(window), nullptr);
    // Saying not now puts off the reward without losing it: the chip still offers it and the
    // stamps are untouched.
    EXPECT_EQ(chipTexts(edit->redeemer()), QStringList{"Redeem: free latte"});
    EXPECT_EQ(edit->stamps()->texts(), QStringList{"Coffee card: 12/10"});

    // Gone and back: it is offered afresh, so staff are asked again.
    test::runTask(fixture.carts().removeItem(fixture.cart().items[0]));
    // The chip has to be gone before the latte returns. If both changes were seen together, the
    // offer would never have lapsed and staff would not be asked again.
    ASSERT_TRUE(test::waitUntil([&] { return chipTexts(edit->redeemer()).isEmpty(); }));
    test::runTask(fixture.carts().addItem(drinkLine("latte", 5)));
    question = waitForAlert();
    ASSERT_NE(question, nullptr);
    question->defaultButton()->click();
    // The latte was taken out and added again, so it now stands after the scone, at index 1.
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.items.size() == 2 && c.items[1].loyaltyProgramId; }));
    ASSERT_TRUE(test::waitUntil([&] { return !edit->redeemer()->prompting() && chipTexts(edit->redeemer()).isEmpty(); }));
}

TEST_F(CartCustomerEditTest, ARefusedRewardShowsItsSentenceAndAnAcceptedOneGoesOnTheSale)
{
    // This replaces the coffee card before the cart starts, so the money-off reward is the one
    // offer. The $6.50 in the question is the full price of the tea.
    loyalty.cards = {LoyaltyEnrollment{.customerId = "c1", .programId = test::moneyOffProgram().id, .stamps = 5}};
    Cart cart = linkedCart({drinkLine("tea", 6.5)});
    // A code on the cart is what makes the service refuse the reward. It is stored in lower case
    // and shown in capitals in the refusal.
    cart.offer = CartOffer{.code = QStringLiteral("spring10"), .value = 10};
    start(cart);
    AlertDialog* question = waitForAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(alertTexts(question), (QStringList{"Reward ready: Spend & save", "Aroha has 5 stamps. Apply $6.50 off this order?"}));
    question->defaultButton()->click();

    // The first question may still be visible for a moment after its click, so the wait asks for
    // an alert that is a different one.
    ASSERT_TRUE(test::waitUntil([&] { return openAlert(window) && openAlert(window) != question; }));
    AlertDialog* refusal = openAlert(window);
    EXPECT_EQ(alertTexts(refusal), (QStringList{"Could not redeem reward",
                                                "A loyalty reward cannot be used with the code SPRING10. Remove the code first."}));
    refusal->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !edit->redeemer()->prompting(); }));
    // After a refusal the cart holds no reward and the chip remains, so the reward can be tried
    // again once the code is gone.
    EXPECT_EQ(chipTexts(edit->redeemer()), QStringList{"Redeem: $6.50 off"});
    EXPECT_TRUE(fixture.cart().loyaltyRewards.isEmpty());

    test::runTask(fixture.carts().removeCode());
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.offer; }));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(openAlert(window), nullptr);   // declined by the refusal: not asked again by itself
    ASSERT_EQ(chipTexts(edit->redeemer()), QStringList{"Redeem: $6.50 off"});
    // Clicking the chip asks the same question again, and it has to be answered before the reward
    // goes on the sale.
    edit->redeemer()->chips().first()->click();
    question = waitForAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->defaultButton()->text(), QString("Apply $6.50"));
    question->defaultButton()->click();
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.loyaltyRewards.isEmpty(); }));
    EXPECT_EQ(fixture.cart().loyaltyRewards.first().amount, 6.5);
    ASSERT_TRUE(test::waitUntil([&] { return chipTexts(edit->redeemer()).isEmpty(); }));
}

TEST_F(CartCustomerEditTest, TheDocketNameFollowsWhatStaffTypeAndSurvivesTheCustomerWhenItDiffers)
{
    // Without cards there is no reward question to take the focus away while names are typed.
    loyalty.cards.clear();
    start(linkedCart({}));
    // The cart does hold the docket name "Aroha", but a name equal to the customer's is left out
    // of the field, whose hint invites a different one.
    EXPECT_TRUE(searchField(edit)->editor()->text().isEmpty());

    leaveField("Table 4");
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.customer == QString("Table 4"); }));
    // Typing over a linked customer changes the name on the docket alone; the account stays
    // linked.
    EXPECT_EQ(fixture.cart().account, aroha);
    // The panel puts the text back from the cart, so the wait ends when the saved name has made
    // the round trip.
    ASSERT_TRUE(test::waitUntil([&] { return searchField(edit)->editor()->text() == "Table 4"; }));

    leaveField("");   // cleared: the customer's own name goes back on the docket
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.customer == QString("Aroha"); }));
    EXPECT_EQ(fixture.cart().account, aroha);

    edit->removeCustomerButton()->click();   // the docket name was the customer's: nothing stays
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.account; }));
    EXPECT_EQ(fixture.cart().customer, QString());
    EXPECT_EQ(edit->customerChip(), nullptr);

    // The same removal with a docket name that is not the customer's: the account goes and "Table
    // 4" stays.
    test::runTask(fixture.carts().setCustomer(aroha, QStringLiteral("Table 4")));
    ASSERT_TRUE(test::waitUntil([&] { return searchField(edit)->editor()->text() == "Table 4"; }));
    edit->removeCustomerButton()->click();
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.account; }));
    EXPECT_EQ(fixture.cart().customer, QString("Table 4"));
}

TEST_F(CartCustomerEditTest, ALockedCartIsReadOnlyWithoutRewardsButKeepsItsStamps)
{
    // The lock is set before start(), which reads it and hands it to the panel together with the
    // cart.
    fixture.container->read(isCartScreenLockedProvider.notifier()).set(true);
    start(linkedCart({drinkLine("latte", 5)}));
    // Stamps arrive later than the cart. Waiting for them means the loyalty cards have been read,
    // so the missing question at the end is due to the lock and not to data still on its way.
    ASSERT_TRUE(test::waitUntil([&] { return edit->stamps()->texts() == QStringList{"Coffee card: 12/10"}; }));
    EXPECT_TRUE(searchField(edit)->editor()->isReadOnly());
    EXPECT_TRUE(searchField(edit)->editor()->placeholderText().isEmpty());
    EXPECT_NE(edit->customerChip(), nullptr);
    // The button and the redeemer are not built at all for a locked cart, so both come back null
    // and not merely hidden.
    EXPECT_EQ(edit->removeCustomerButton(), nullptr);
    EXPECT_EQ(edit->redeemer(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(openAlert(window), nullptr);
}

TEST_F(CartCustomerEditTest, OfflineNothingIsOfferedAndTheNoticeStandsInForStampsNeverRead)
{
    online = false;
    // The provider may hold the answer it worked out while the flag was still true; invalidating
    // it makes the next read see false.
    fixture.container->invalidate(isOnlineProvider);
    loyalty.programs = {test::freeCoffeeProgram()};
    // The programmes were read before the outage; the cards were not.
    ProviderSubscription keep = fixture.container->listen(loyaltyProgramsFutureProvider(true), [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return fixture.container->read(loyaltyProgramsFutureProvider(true)).hasValue(); }));
    // Set only after the programmes have arrived, so that they are known and just the cards fail
    // to load.
    loyalty.offline = true;

    start(linkedCart({drinkLine("latte", 5)}));
    ASSERT_TRUE(test::waitUntil([&] { return edit->stamps()->texts() == QStringList{"Can't show loyalty stamps while offline."}; }));
    // Unlike on a locked cart the redeemer does exist here; it simply has nothing to offer.
    EXPECT_TRUE(edit->redeemer()->offers().isEmpty());
    EXPECT_TRUE(chipTexts(edit->redeemer()).isEmpty());
    EXPECT_EQ(openAlert(window), nullptr);
}

// The cart panel's customer field over the device's real copy of the shop's customers, which a
// cloud in memory fills.
class TillCustomerSearchTest : public ::testing::Test {
protected:
    // The cart is given to the panel once and no listener follows it, so later changes are checked
    // in the cart and not in the panel.
    TillCustomerSearchTest()
        : fixture({test::openRegister()}, std::nullopt,
                  {customersRemoteRepositoryProvider.overrideWithValue(
                       std::shared_ptr<CustomersRemoteRepository>(&cloud, [](CustomersRemoteRepository*) {})),
                   customersLocalRepositoryProvider.overrideWith([this](Ref&) {
                       // This lambda is made while fixture is still being built but uses fixture's
                       // database, so it must not run until construction is over, when the
                       // provider is first read.
                       return std::make_unique<CustomersLocalRepository>(*fixture.database, fixture.clock);
                   }),
                   isOnlineProvider.overrideWithValue(true)})
    {
        // The four differ so that each search rule shows: two names that are equal but for a
        // capital, a match in the middle of a name, a debt, and phone numbers or e-mail addresses
        // that only some of them have.
        for (Customer customer : {Customer{.id = "c1", .name = "Ann Lee", .balance = -7.5, .phone = "021 555 0101"},
                                  Customer{.id = "c2", .name = "ann Lee", .email = "ann@harbour.nz"},
                                  Customer{.id = "c3", .name = "Joanne Smith", .phone = "027 555 0199"},
                                  Customer{.id = "c4", .name = "Bob Annand", .email = "bob@annand.nz"}}) {
            // Run on each customer before it is stored, as the search text has to be made from the
            // finished name, phone and e-mail.
            customer.refreshSarch();
            cloud.cloud.append(customer);
        }
        // Fills the till's copy before the field exists, so the tests start with a fresh copy that
        // can answer by itself.
        test::runTask(copy().refresh());
        auto* column = new QVBoxLayout(&window);
        edit = new CartListCustomerEdit(*fixture.container);
        column->addWidget(edit);
        column->addStretch();
        window.resize(420, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        Cart cart = Cart::make(fixture.clock);
        cart.items = {drinkLine("latte", 5)};
        test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
        EXPECT_TRUE(fixture.cartBecomes([&](const Cart& now) { return now == cart; }));
        edit->setCart(cart, false);
        searchField(edit)->editor()->setFocus();
        QApplication::processEvents();
    }
    ~TillCustomerSearchTest() override { delete edit; }
    CustomersCachedRepository& copy() { return fixture.container->read(customersCachedRepositoryProvider); }
    // Adds to what is already in the field: "an" followed by "n l" searches for "ann l".
    void type(const QString& text) { QTest::keyClicks(searchField(edit)->editor(), text); }
    QStringList listed() { return test::searchPanelRows(*searchField(edit)); }
    // Queries without text are taken off, which leaves the searches made for something staff
    // typed.
    qsizetype cloudSearches() const { return cloud.searched.size() - cloud.searched.count(QString()); }

    test::FakeCustomers cloud;
    test::PaymentFixture fixture;
    QWidget window;
    CartListCustomerEdit* edit = nullptr;
};

TEST_F(TillCustomerSearchTest, TheCopyListsTheMatchesAsStaffTypeWithoutAskingTheCloud)
{
    ASSERT_EQ(copy().copyState(), CustomersCopyState::fresh);
    type("an");
    // Matching ignores case but the order does not: capitals sort before small letters, so "ann
    // Lee" comes after "Joanne Smith". The balance of -7.5 is shown as "Owes 7.50".
    EXPECT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "Bob Annand", "Joanne Smith", "ann Lee"}));
    type("n l");  // "ann l": both terms in the name, the e-mail or the phone
    // Joanne and Annand both contain "ann", but neither customer has an "l" in any searched field,
    // so the second term drops them.
    EXPECT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "ann Lee"}));
    searchField(edit)->editor()->clear();
    // The terms may match anywhere in the number: "01" is found in 0101 and in 0199. Adding "99"
    // turns it into "0199", which leaves Joanne.
    type("555 01");
    EXPECT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "Joanne Smith"}));
    type("99");
    EXPECT_EQ(listed(), QStringList{"Joanne Smith"});
    EXPECT_EQ(cloudSearches(), 0);

    // Saved on this till: found at once.
    copy().remember(Customer{.id = "c5", .name = "Annie Moana"}, false);
    searchField(edit)->editor()->clear();
    type("moana");
    EXPECT_EQ(listed(), QStringList{"Annie Moana"});
    EXPECT_EQ(cloudSearches(), 0);
}

TEST_F(TillCustomerSearchTest, ASuggestionStillFoundKeepsItsRowAndItsChoiceAsTheListNarrows)
{
    // Finds the row widget by the text it is listed under, and gives null when there is no list or
    // no such row.
    const auto rowOf = [&](const QString& shown) -> CustomerSearchRow* {
        QListWidget* list = searchField(edit)->suggestions();
        for (int row = 0; list && row < list->count(); ++row)
            if (list->item(row)->data(Qt::AccessibleTextRole).toString() == shown)
                return qobject_cast<CustomerSearchRow*>(list->itemWidget(list->item(row)));
        return nullptr;
    };
    const auto nameOf = [](CustomerSearchRow* row) { return row->findChild<QLabel*>("customer-search-name")->text(); };
    type("an");
    ASSERT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "Bob Annand", "Joanne Smith", "ann Lee"}));
    // A QPointer turns null when its widget is destroyed, so the comparison after narrowing cannot
    // be met by a new row that happens to have the same address.
    QPointer<CustomerSearchRow> ann = rowOf("Ann Lee   Owes 7.50");
    QPointer<CustomerSearchRow> other = rowOf("ann Lee");
    ASSERT_TRUE(ann && other);
    EXPECT_EQ(nameOf(ann), "<b>An</b>n Lee");
    QTest::keyClick(searchField(edit)->editor(), Qt::Key_Down);  // the arrow keys choose Ann Lee
    QListWidget* list = searchField(edit)->suggestions();
    ASSERT_EQ(list->currentItem()->data(Qt::AccessibleTextRole).toString(), "Ann Lee   Owes 7.50");

    type("n l");
    ASSERT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "ann Lee"}));
    EXPECT_EQ(rowOf("Ann Lee   Owes 7.50"), ann.data());
    EXPECT_EQ(rowOf("ann Lee"), other.data());
    EXPECT_EQ(nameOf(ann), "<b>Ann</b> <b>L</b>ee");  // the kept row marks the words now typed
    // The arrow key's choice outlives the narrowing as well, so Return takes Ann Lee without
    // choosing again.
    EXPECT_EQ(list->currentItem()->data(Qt::AccessibleTextRole).toString(), "Ann Lee   Owes 7.50");
    QTest::keyClick(searchField(edit)->editor(), Qt::Key_Return);
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& cart) { return cart.account && cart.account->id == "c1"; }));
}

TEST_F(TillCustomerSearchTest, AShortQueryOverManyCustomersMakesItsRowsAPageAtATime)
{
    // Padding the number to three digits makes text order equal number order, "Mana 007" before
    // "Mana 010", so the last row is sure to be "Mana 119".
    for (int i = 0; i < 120; ++i)
        copy().remember(Customer{.id = QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')),
                                 .name = QStringLiteral("Mana %1").arg(i, 3, 10, QLatin1Char('0'))},
                        false);
    type("mana");
    ASSERT_EQ(listed().size(), CustomerSearchField::rowsPerPage);
    QScrollBar* bar = searchField(edit)->suggestions()->verticalScrollBar();
    // Reaching the end of the scroll bar is what adds the next page of rows.
    bar->setValue(bar->maximum());
    EXPECT_EQ(listed().size(), 2 * CustomerSearchField::rowsPerPage);
    bar->setValue(bar->maximum());
    // Two full pages must fit in 120 rows and a third must finish them, so the page size has to
    // lie between 40 and 60 for this count to work.
    ASSERT_EQ(listed().size(), 120);
    EXPECT_EQ(listed().last(), "Mana 119");

    QListWidget* list = searchField(edit)->suggestions();
    // A click lands only on what is in view, so the last row is scrolled into sight first.
    list->scrollToItem(list->item(119));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(119)).center());
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& cart) { return cart.account && cart.account->id == "m119"; }));
}

TEST_F(TillCustomerSearchTest, AStaleCopyAsksTheCloudAndAnOlderAnswerNeverReplacesANewerOne)
{
    // Searches are held back before anything is typed, so that the test decides in which order the
    // answers arrive.
    cloud.searchesHang = true;
    // One second past the limit is enough for the copy to count as stale, and a stale copy no
    // longer answers alone.
    fixture.clock.advance(CustomersCopyRepository::staleAfter + 1s);
    type("ann");
    ASSERT_EQ(cloud.hanging.size(), 1);  // the refresh the stale copy asked for
    // The refresh starts with the typing itself, but the search waits out its delay; that fixes
    // the order in the queue, refresh at 0 and search at 1.
    fixture.clock.advance(CustomerSearchField::searchDelay);
    ASSERT_EQ(cloud.hanging.size(), 2);  // and the cloud's search for "ann"
    EXPECT_EQ(cloud.searched.last(), "ann");
    EXPECT_EQ(listed(), QStringList{"Searching..."});

    cloud.searchesHang = false;
    // Added before the refresh is let go, so finding this customer afterwards proves that the list
    // came from the refreshed copy.
    cloud.cloud.append(Customer{.id = "c6", .name = "Ann Leeward", .search = "annleeward"});
    cloud.hanging[0]->setValue(true);  // the refresh lands: the copy answers again
    ASSERT_EQ(copy().copyState(), CustomersCopyState::fresh);
    type(" lee");
    EXPECT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "Ann Leeward", "ann Lee"}));
    cloud.hanging[1]->setValue(true);  // the answer for "ann" comes last
    QApplication::processEvents();
    // The late answer belongs to "ann", which is no longer what the field holds, so the list for
    // "ann lee" must stay as it was.
    EXPECT_EQ(listed(), (QStringList{"Ann Lee   Owes 7.50", "Ann Leeward", "ann Lee"}));
    // The last search is still "ann": with the copy fresh again, "ann lee" was answered on the
    // till without another question to the cloud.
    EXPECT_EQ(cloud.searched.last(), "ann");
}

// Pictures for a person to look at, in a light and a dark preset.
class CartCustomerEditLooks : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(CartCustomerEditLooks, TheHeadOfThePanelWithALinkedCustomerAndARewardOffered)
{
    // Without motion the picture does not depend on how far an animation has got.
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
    test::FakeLoyalty loyalty;
    loyalty.programs = {test::freeCoffeeProgram(), test::moneyOffProgram(10, 5)};
    // The coffee card is full, while the other card has 3 stamps, fewer than the 5 that earned its
    // reward earlier. The picture therefore shows two cards but a single offer.
    loyalty.cards = {LoyaltyEnrollment{.customerId = "c1", .programId = kCoffeeCard, .stamps = 12},
                     LoyaltyEnrollment{.customerId = "c1", .programId = test::moneyOffProgram().id, .stamps = 3}};
    test::PaymentFixture fixture({test::openRegister()}, std::nullopt,
                                 {loyalty.binding(), isOnlineProvider.overrideWithValue(true)});
    Cart cart = Cart::make(fixture.clock);
    cart.account = aroha;
    cart.customer = QStringLiteral("Table 4 - Aroha");
    cart.items = {drinkLine("Flat white", 5.5), drinkLine("Bacon roll", 12, "food")};
    test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
    fixture.cartBecomes([&](const Cart& now) { return now == cart; });
    // Declared after the fixture, so the window and the screen inside it are gone before the
    // container they use.
    QWidget window;
    window.resize(400, 520);
    auto* screen = new CartListScreen(*fixture.container, {.onItemTap = [](const CartItem&) {}}, &window);
    // The window has no layout, so the screen is given its size by hand.
    screen->resize(window.size());
    window.show();
    AlertDialog* question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (question = openAlert(window)) != nullptr; }));
    // Turning the question down leaves the chip, which is what the picture is meant to show.
    question->cancelButton()->click();
    // The prompt ending, the chip appearing and the alert closing need not happen together, so the
    // picture waits for all of them.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* redeemer = window.findChild<CartLoyaltyRedeemer*>();
        return redeemer && !redeemer->prompting() && !redeemer->chips().isEmpty() && !openAlert(window);
    }));
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(window, QStringLiteral("cart_customer_field_%1").arg(preset));
}

// The preset's name becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores, so a new preset needs a plain name.
INSTANTIATE_TEST_SUITE_P(Presets, CartCustomerEditLooks,
                         testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
