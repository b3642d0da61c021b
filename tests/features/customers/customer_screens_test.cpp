/*
 * Places the customer screens in a test window over in-memory customers, stamp cards and a fake
 * clock, then types, clicks and reads back what the widgets show and what reached the fake store.
 * Tests of pure rules run without a fixture; the others take `CustomerScreens`, which fills
 * `customers` and `loyalty` and then calls `build`. Screens load asynchronously, so the widget
 * tests wait with `waitUntil` before reading results that arrive later, and time passes when a
 * test advances `clock`. Saved customers land in `customers.saved` as a pair of the customer and
 * an optional balance movement.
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
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/customers/services/customers/customer_edit_controller.h"
#include "features/customers/services/customers/customers_list_providers.h"
#include "features/customers/ui/customers/customer_card.h"
#include "features/customers/ui/customers/customer_edit_account_screen.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "features/customers/ui/customers/customer_search_field.h"
#include "features/customers/ui/customers/customers_list_screen.h"
#include "features/customers/ui/loyalty/loyalty_icons.h"
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The shop's customers and stamp cards, and a switch for the connection.
class CustomerScreens : public test::CustomerScene {
protected:
    // The member initialisers run before this body, so `online` is already true when `build`
    // receives the lambda that reads it.
    CustomerScreens()
    {
        // Each customer carries one edge case: c1 owes money and has a limit, c2 has a balance but
        // no account and a phone of spaces, c3 has a name alone, and c4 has a name that looks like
        // markup. The tests refer to them by position, so a new one belongs at the end, and the
        // counts of four would have to follow.
        customers.cloud = {
            Customer{.id = "c1", .name = "Ann Lee", .balance = -37.5, .accountEnabled = true, .limit = -250,
                     .phone = "021 555 1234", .email = "ann@harbour.nz"},
            Customer{.id = "c2", .name = "Mary-Ann Hona", .balance = 20, .phone = "   "},
            Customer{.id = "c3", .name = "Joanne Smith"},
            Customer{.id = "c4", .name = "<i>Ann</i>", .accountEnabled = true, .phone = "09 77"},
        };
        // The device's own copy holds just the two customers with an account. An offline or
        // timed-out search can find these and no others.
        customers.accounts = {customers.cloud[0], customers.cloud[3]};
        LoyaltyProgram coffee = test::freeCoffeeProgram(10);
        coffee.icon = QStringLiteral("coffee");
        LoyaltyProgram spend = test::moneyOffProgram(10, 5);
        LoyaltyProgram cake{.id = "p3", .name = "Cake club", .threshold = 6};
        loyalty.programs = {coffee, spend, cake};
        // Ann holds 9 of 10 coffee stamps and 2 of 6 for cake, so coffee is her nearest reward and
        // the other two programmes are counted as "+2" on her card.
        loyalty.cards = {LoyaltyEnrollment{"c1", coffee.id, 9, true, {}}, LoyaltyEnrollment{"c1", spend.id, 1, true, {}},
                         LoyaltyEnrollment{"c1", "p3", 2, true, {}},
                         // Mary-Ann left every programme; Joanne has never had a card.
                         LoyaltyEnrollment{"c2", coffee.id, 0, false, {}}, LoyaltyEnrollment{"c2", spend.id, 0, false, {}},
                         LoyaltyEnrollment{"c2", "p3", 0, false, {}}};
        // The lambda captures the fixture and reads `online` when the provider is evaluated, so a
        // test can change the flag after construction, provided it does so before the value is
        // wanted.
        build({isOnlineProvider.overrideWith([this](Ref&) { return online; })});
    }
    // Compares whole label texts, at any depth inside the alert, so a message that merely contains
    // the text does not count. The alert must not be null.
    static bool alertSays(AlertDialog* alert, const QString& text)
    {
        for (QLabel* label : alert->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

    // Feeds `isOnlineProvider`. It is separate from `customers.offline`, which makes the fake
    // customer service itself behave as unreachable; a test may need one or both.
    bool online = true;
};

TEST(CustomerValidation, TheContactRulesAsTheFormAppliesThem)
{
    const CustomerValidator validator;
    // A missing name and an empty one get different messages. The length is counted after
    // trimming: " a " comes down to one character and fails, while "Jo" has the two it needs.
    const std::pair<std::optional<QString>, std::optional<QString>> names[] = {
        {std::nullopt, "Can't be empty"}, {"", "Minimum length: 2 characters"},
        {" a ", "Minimum length: 2 characters"}, {"Jo", std::nullopt}};
    for (const auto& [text, message] : names)
        EXPECT_EQ(validator.nameValidator(text), message) << text.value_or("none").toStdString();
    // An empty address passes because the field is optional. The text is not trimmed first, so a
    // leading space fails; a domain needs no dot; and the curly apostrophe is accepted where the
    // straight one is not.
    const std::pair<QString, bool> emails[] = {
        {"", true}, {"ann@harbour.nz", true}, {" ann@harbour.nz", false}, {"ann@localhost", true},
        {"o'neil@harbour.nz", false}, {QStringLiteral("o\u2019neil@harbour.nz"), true}, {"ann@", false}};
    for (const auto& [text, passes] : emails)
        EXPECT_EQ(validator.emailValidator(text).has_value(), !passes) << text.toStdString();
    // Empty passes here too. Spaces, brackets, dashes, dots and a leading plus are accepted around
    // the digits, but five digits are too few.
    const std::pair<QString, bool> phones[] = {
        {"", true}, {"021 555 1234", true}, {"(021)555-1234", true}, {"+64 21 555 1234", true},
        {"12345", false}, {"021.555.1234", true}, {"phone me", false}};
    for (const auto& [text, passes] : phones)
        EXPECT_EQ(validator.phoneValidator(text).has_value(), !passes) << text.toStdString();
    EXPECT_EQ(validator.phoneValidator("12345"), "Invalid phone number format");
    EXPECT_EQ(validator.emailValidator("x y@z"), "Invalid email format");
}

TEST(LoyaltyIcons, KeysNameTheirGlyphsAndAnUnknownOneFallsBackToLoyalty)
{
    // The order of the set is part of the contract: "loyalty" comes first and "star" last. The
    // assertion stops the test here if the first key is another one.
    ASSERT_EQ(loyaltyIconSet().first().first, "loyalty");
    EXPECT_EQ(loyaltyIconSet().last().first, "star");
    // Looks every key up again to show that list and lookup agree, and checks that the icon has a
    // real glyph, since a null character would draw nothing.
    for (const auto& [key, icon] : loyaltyIconSet()) {
        EXPECT_EQ(loyaltyIconData(key), icon) << key.toStdString();
        EXPECT_NE(glyphOf(icon), QChar(0)) << key.toStdString();
    }
    EXPECT_EQ(loyaltyIconData(QStringLiteral("card_giftcard")), PosIcon::giftCard);
    // The two lookups differ on a missing or unknown key: `loyaltyIconData` gives no value, so a
    // caller can tell, while `loyaltyIconOrDefault` gives the loyalty icon, so a caller can draw
    // it directly.
    EXPECT_EQ(loyaltyIconData(std::nullopt), std::nullopt);
    EXPECT_EQ(loyaltyIconData(QStringLiteral("pizza")), std::nullopt);
    EXPECT_EQ(loyaltyIconOrDefault(QStringLiteral("pizza")), PosIcon::loyalty);
    EXPECT_EQ(loyaltyIconOrDefault(std::nullopt), PosIcon::loyalty);
}

TEST(CustomerSearchRows, TheQueryMarksWholeWordStartsAndTheNotesReadTheBalance)
{
    // Keeps just the bold runs, in the order they stand in the name, so each expectation below
    // lists the marked pieces and ignores the plain text between them.
    const auto bold = [](const QString& name, const QString& query) {
        QStringList marked;
        for (const CustomerNameRun& run : CustomerSearchRow::highlight(name, query))
            if (run.bold)
                marked.append(run.text);
        return marked;
    };
    EXPECT_EQ(bold("Ann Lee", "ann"), QStringList{"Ann"});
    // A hyphen starts a new word, so "Ann" is marked in "Mary-Ann"; in "Joanne" the same letters
    // sit inside a word and stay plain.
    EXPECT_EQ(bold("Mary-Ann", "ann"), QStringList{"Ann"});
    EXPECT_TRUE(bold("Joanne", "ann").isEmpty());
    // The marks follow the order of the name, not of the query, and the extra spaces in the query
    // produce no empty words.
    EXPECT_EQ(bold("Ann Lee", "  lee   ann "), (QStringList{"Ann", "Lee"}));
    // A blank query still returns the whole name as one plain run, so the row has something to
    // draw.
    EXPECT_EQ(CustomerSearchRow::highlight("Ann", "  "), (QList<CustomerNameRun>{{"Ann", false}}));
    // The name's own brackets are escaped and the bold tags are added around the matched run.
    // Without the escaping, a customer's name could change how the label is drawn.
    EXPECT_EQ(CustomerSearchRow::highlightMarkup(CustomerSearchRow::highlight("<i>Ann</i>", "ann")),
              "&lt;i&gt;<b>Ann</b>&lt;/i&gt;");
    // Punctuation is dropped before the ending is taken: "(021) 555-1234" becomes 0215551234 and
    // ends in 234. Two digits are too few for an ending, so the note is empty.
    EXPECT_EQ(CustomerSearchRow::phoneEnding("(021) 555-1234"), "Phone ends 234");
    EXPECT_EQ(CustomerSearchRow::phoneEnding("12"), "");
    // The sign picks the wording and is then left out: -7.5 reads "Owes 7.50" and 20 reads "20.00
    // credit". Zero and a missing balance both give no note.
    EXPECT_EQ(CustomerSearchRow::balanceNote(Customer{.balance = -7.5}), "Owes 7.50");
    EXPECT_EQ(CustomerSearchRow::balanceNote(Customer{.balance = 20}), "20.00 credit");
    EXPECT_EQ(CustomerSearchRow::balanceNote(Customer{.balance = 0}), "");
    EXPECT_EQ(CustomerSearchRow::balanceNote(Customer{}), "");
}

TEST(CustomersGrid, ColumnsFollowTheWidth)
{
    // A width of 100 still gives one column, not none, and 240 and 250 stay at one. Two columns
    // are reached by 500, three by 868 and four by 1000.
    const std::pair<int, int> widths[] = {{100, 1}, {240, 1}, {250, 1}, {500, 2}, {1000, 4}, {868, 3}};
    for (const auto& [width, columns] : widths)
        EXPECT_EQ(CustomersLayoutGrid::columnsFor(width), columns) << width;
}

TEST(CustomersLoyaltyFilter, OnlyACustomerWhoLeftEveryActiveProgrammeIsDropped)
{
    const LoyaltyProgram a{.id = "a", .name = "A"};
    const LoyaltyProgram b{.id = "b", .name = "B"};
    const QList<Customer> all{Customer{.id = "never"}, Customer{.id = "left"}, Customer{.id = "half"},
                              Customer{.id = "one"}};
    // "left" has an inactive card in both programmes and is dropped, even with 3 stamps on one.
    // "half" left A but has no card for B, "one" is still active in B, and "never" has no cards,
    // so all three stay.
    const QList<LoyaltyEnrollment> cards{{"left", "a", 3, false, {}}, {"left", "b", 0, false, {}},
                                         {"half", "a", 0, false, {}}, {"one", "a", 0, false, {}},
                                         {"one", "b", 2, true, {}}};
    QStringList kept;
    for (const Customer& customer : customersInLoyalty(all, {a, b}, cards))
        kept.append(customer.id);
    EXPECT_EQ(kept, (QStringList{"never", "half", "one"}));
    // With no active programme there is no loyalty to belong to, so the result is empty, even for
    // customers who never left one.
    EXPECT_TRUE(customersInLoyalty(all, {}, cards).isEmpty());
}

TEST_F(CustomerScreens, TheCardShowsTheAccountPhoneAndNearestStampCard)
{
    // The cards share one column so that a single `place` call shows them together; the layout
    // makes them children of `column`, which then owns them.
    auto* column = new QWidget;
    auto* cards = new QVBoxLayout(column);
    QList<CustomerCard*> shown;
    for (const Customer& customer : customers.cloud) {
        shown.append(new CustomerCard(*container, customer));
        cards->addWidget(shown.last());
    }
    // An account whose balance was never set. It must read as zero in the muted tone, unlike
    // Mary-Ann's card, where the balance label is absent altogether.
    auto* noBalance = new CustomerCard(*container, Customer{.id = "c5", .name = "Tui", .accountEnabled = true});
    cards->addWidget(noBalance);
    place(column);

    // The minus goes before the currency sign and the debt takes the failure tone: -37.5 becomes
    // "-$37.50".
    EXPECT_EQ(shown[0]->balanceLabel()->text(), "-$37.50");
    EXPECT_EQ(shown[0]->balanceLabel()->property("textTone").toString(), "statusFail");
    EXPECT_EQ(text(shown[0], "customer-card-phone"), "Ph: 021 555 1234");
    EXPECT_NE(shown[0]->findChild<QWidget*>("customer-account-flag"), nullptr);
    EXPECT_EQ(shown[1]->balanceLabel(), nullptr);   // no account: no balance, whatever is stored
    EXPECT_EQ(shown[1]->findChild<QWidget*>("customer-account-flag"), nullptr);
    EXPECT_EQ(shown[1]->findChild<QLabel*>("customer-card-phone"), nullptr);   // spaces only
    EXPECT_EQ(noBalance->balanceLabel()->text(), "$0.00");
    EXPECT_EQ(noBalance->balanceLabel()->property("textTone").toString(), "muted");
    // The name is shown as written, never read as markup.
    auto* odd = shown[3]->findChild<QLabel*>("customer-card-name");
    EXPECT_EQ(odd->textFormat(), Qt::PlainText);
    EXPECT_EQ(odd->text(), "<i>Ann</i>");

    // The loyalty lines are null until the stamp cards have loaded, so the checks below must wait
    // for them.
    ASSERT_TRUE(test::waitUntil([&] { return shown[0]->loyaltyLines() != nullptr; }));
    EXPECT_EQ(text(shown[0]->loyaltyLines(), "customer-card-more"), "+2");
    // The lookup goes by object name and the static cast checks nothing at run time, so the widget
    // named "loyaltyProgress" has to remain a `LoyaltyProgressIndicator`.
    auto* stamps = static_cast<LoyaltyProgressIndicator*>(shown[0]->loyaltyLines()->findChild<QWidget*>("loyaltyProgress"));
    ASSERT_NE(stamps, nullptr);
    EXPECT_EQ(stamps->look().countLabel, "9/10");   // one stamp from a free coffee
    // Joanne has no card, so she gets no loyalty lines. This is read after Ann's have appeared,
    // when the loyalty data has already reached a card.
    EXPECT_EQ(shown[2]->loyaltyLines(), nullptr);
}

TEST_F(CustomerScreens, OfflineAnAccountCustomersEmailOrPhoneFindsThemUnderTheNotice)
{
    // Both switches are set before the field is built: the first is what the app believes about
    // the connection, the second is how the fake service behaves.
    online = false;
    customers.offline = true;
    CustomerSearchField* field = place(new CustomerSearchField(*container, {.onSelected = [](const Customer&) {}}));
    field->editor()->setFocus();
    // Reads the visible panel as text. Customer rows are drawn by their own widgets and give their
    // text through the accessible role; plain rows fall back to the item's text. A missing or
    // hidden panel gives an empty list, so the lambda can be polled at any moment.
    const auto rows = [&] {
        QStringList texts;
        QListWidget* list = field->suggestions();
        for (int row = 0; list && list->isVisible() && row < list->count(); ++row)
            texts.append(list->item(row)->data(Qt::AccessibleTextRole).toString().isEmpty()
                             ? list->item(row)->text()
                             : list->item(row)->data(Qt::AccessibleTextRole).toString());
        return texts;
    };
    const QString notice = "Can't search customers not on account while offline.";
    QTest::keyClicks(field->editor(), "harbour");
    // "harbour" matches Ann's email. The four rows are the notice, the customer, an empty row
    // between the groups and the line that adds a customer. The clock is not advanced, so the
    // offline answer does not depend on the typing pause.
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 4; }));
    EXPECT_EQ(rows(), (QStringList{notice, "Ann Lee   Owes 37.50", "", "New customer \"harbour\""}));
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "555 12");
    // "555 12" is found inside "021 555 1234". `value(1)` returns an empty string while the list
    // is still short, where indexing would go out of range.
    ASSERT_TRUE(test::waitUntil([&] { return rows().value(1) == "Ann Lee   Owes 37.50"; }));
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "joanne");   // not on account: not in the device's copy
    // Three rows mean that no customer was found: the notice, the empty row and the line for a new
    // customer.
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 3; }));
    EXPECT_EQ(rows().first(), notice);
}

TEST_F(CustomerScreens, ASearchWithNoAnswerIn15SecondsFallsBackToTheDevicesCopy)
{
    // The fake records the search but leaves it unanswered, so the time limit is what ends it.
    customers.searchesHang = true;
    CustomerSearchField* field = place(new CustomerSearchField(*container, {.onSelected = [](const Customer&) {}}));
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "ann");
    // The search starts after a typing pause of 250 ms. The wait that follows makes sure it has
    // really begun, so the 15 seconds are counted from there.
    clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] { return customers.searched == QStringList{"ann"}; }));
    // At 14 seconds the search must still be running. Pending events are processed first, so a
    // fallback that came too early would be seen; one more second reaches the limit of 15.
    clock.advance(14s);
    QApplication::processEvents();
    EXPECT_EQ(field->suggestions()->item(0)->text(), "Searching...");
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] {
        return field->suggestions()->item(0)->text() == "Can't search customers not on account while offline.";
    }));
    // The device's copy: both account customers named Ann, the brackets of "<i>Ann</i>" kept.
    auto* first = qobject_cast<CustomerSearchRow*>(field->suggestions()->itemWidget(field->suggestions()->item(1)));
    ASSERT_NE(first, nullptr);
    // The row keeps the name in two forms: the plain text as stored, and the label's markup with
    // the brackets escaped and the match in bold.
    EXPECT_EQ(first->plainText(), "<i>Ann</i>");
    EXPECT_EQ(first->findChild<QLabel*>("customer-search-name")->text(), "&lt;i&gt;<b>Ann</b>&lt;/i&gt;");
    auto* second = qobject_cast<CustomerSearchRow*>(field->suggestions()->itemWidget(field->suggestions()->item(2)));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(text(second, "customer-search-phone"), "Phone ends 234");
    EXPECT_EQ(text(second, "customer-search-balance"), "Owes 37.50");
}

TEST_F(CustomerScreens, TheNewCustomerLineAddsOneAndCancellingKeepsTheTypedName)
{
    // The two lists tell the outcomes apart: `picked` grows when a customer is handed over,
    // `committed` when the typed text is kept instead.
    QStringList picked;
    QStringList committed;
    CustomerSearchField* field = place(new CustomerSearchField(
        *container, {.onSelected = [&](const Customer& c) { picked.append(c.name); },
                     .onCommitText = [&](const QString& t) { committed.append(t); },
                     .phoneRequiredMessage = QStringLiteral("Required for a layby")}));
    field->editor()->setFocus();
    // Types a name that nobody has and opens the dialog from the last of the three rows. It uses
    // EXPECT because the fatal ASSERT macros cannot stand in a lambda that returns a value; the
    // caller must therefore check the result for null.
    const auto openDialog = [&] {
        QTest::keyClicks(field->editor(), "Aroha");
        clock.advance(250ms);
        EXPECT_TRUE(test::waitUntil([&] { return field->suggestions()->count() == 3; }));
        field->suggestions()->setCurrentRow(2);
        QTest::keyClick(field->editor(), Qt::Key_Return);
        CustomerQuickEditDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<CustomerQuickEditDialog*>()) != nullptr; }));
        return dialog;
    };
    CustomerQuickEditDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->form()->nameField()->text(), "Aroha");
    // The name is already filled in from the search text, so the focus goes to the phone, the next
    // thing to enter.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->form()->phoneField()->hasFocus(); }));
    dialog->saveButton()->click();   // the phone is required
    EXPECT_EQ(dialog->form()->messageOf(CustomerProfileField::phone)->text(), "Required for a layby");
    dialog->cancelButton()->click();
    // Cancelling saves nothing and hands the typed text to `onCommitText`, so the name can still
    // be used without a customer record.
    ASSERT_TRUE(test::waitUntil([&] { return committed == QStringList{"Aroha"}; }));
    EXPECT_EQ(field->editor()->text(), "Aroha");
    EXPECT_TRUE(customers.saved.isEmpty());

    // The field still holds "Aroha" from the cancelled round; without clearing it, the next typing
    // would be added to that text.
    field->editor()->clear();
    field->editor()->setFocus();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->form()->phoneField()->setText("021 444 5555");
    dialog->saveButton()->click();
    // A saved customer arrives through `onSelected`, as if it had been picked from the list, and
    // the field is emptied. The save carries no balance movement.
    ASSERT_TRUE(test::waitUntil([&] { return picked == QStringList{"Aroha"}; }));
    ASSERT_EQ(customers.saved.size(), 1);
    EXPECT_EQ(customers.saved[0].first.phone, "021 444 5555");
    EXPECT_FALSE(customers.saved[0].second.has_value());
    EXPECT_TRUE(field->editor()->text().isEmpty());
}

TEST_F(CustomerScreens, TheProfileEditorChecksAddsAndRefusesToDeleteAnAccount)
{
    QStringList closed;
    // Without an id the screen adds a customer, so it has a form at once and no delete button.
    auto* adding = place(new CustomerEditProfileScreen(*container, std::nullopt));
    // The closer is called when the page wants to close, so an entry in `closed` shows that a save
    // went through to the end.
    adding->setCloser([&] { closed.append("added"); });
    EXPECT_EQ(adding->appBar()->title(), "New customer");
    EXPECT_EQ(adding->deleteButton(), nullptr);
    // Both fields are wrong at once, and both must show their message after one click: " K " trims
    // to a single character, and "kiri@" has no domain.
    adding->form()->nameField()->setText(" K ");
    adding->form()->emailField()->setText("kiri@");
    adding->saveButton()->click();
    EXPECT_EQ(adding->form()->messageOf(CustomerProfileField::name)->text(), "Minimum length: 2 characters");
    EXPECT_EQ(adding->form()->messageOf(CustomerProfileField::email)->text(), "Invalid email format");
    EXPECT_TRUE(customers.saved.isEmpty());
    adding->form()->nameField()->setText("Kiri");
    // An empty email is allowed, so clearing it is enough to let the save through.
    adding->form()->emailField()->clear();
    adding->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed == QStringList{"added"}; }));
    ASSERT_EQ(customers.saved.size(), 1);
    EXPECT_EQ(customers.saved[0].first.name, "Kiri");
    delete adding;

    auto* editing = place(new CustomerEditProfileScreen(*container, QStringLiteral("c1")));
    // With an id the customer has to be loaded first; the fields can be read once the body has
    // changed to "form".
    ASSERT_TRUE(test::waitUntil([&] { return editing->shownBody() == "form"; }));
    EXPECT_EQ(editing->form()->phoneField()->text(), "021 555 1234");
    QStringList labels;
    for (const QLabel* label : editing->findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains("Notes")) << "a plain label, with no word about lines";
    EXPECT_FALSE(labels.contains("Notes (multi-line)"));
    editing->form()->notesField()->setPlainText("Oat milk");
    editing->setCloser([&] { closed.append("updated"); });
    editing->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 2; }));
    EXPECT_EQ(customers.saved[1].first.notes, "Oat milk");
    // The balance is not edited on this form, yet it must come back unchanged in the saved
    // customer, or a change of notes would wipe the debt.
    EXPECT_EQ(customers.saved[1].first.balance, -37.5);
    EXPECT_FALSE(customers.saved[1].second.has_value());   // a profile save never moves a balance

    delete editing;

    // Offline the save says so, and the page keeps what was typed.
    editing = place(new CustomerEditProfileScreen(*container, QStringLiteral("c1")));
    editing->setCloser([&] { closed.append("updated"); });
    ASSERT_TRUE(test::waitUntil([&] { return editing->shownBody() == "form"; }));
    // The service goes offline after the form has loaded, so it is the save that fails. `online`
    // stays true, which makes the failed call, not the connection flag, the source of the message.
    customers.offline = true;
    editing->form()->notesField()->setPlainText("Soy");
    editing->saveButton()->click();
    AlertDialog* alert = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (alert = visible<AlertDialog>()) != nullptr; }));
    EXPECT_TRUE(alertSays(alert, CustomerEditController::offlineMessage));
    alert->defaultButton()->click();
    // The first alert must be gone before the next step, since `visible<AlertDialog>()` would
    // otherwise find it again and mistake it for the refusal to delete.
    ASSERT_TRUE(test::waitUntil([&] { return visible<AlertDialog>() == nullptr; }));
    EXPECT_EQ(editing->form()->notesField()->toPlainText(), "Soy");
    EXPECT_EQ(closed.size(), 2);

    // Back online, so the refusal below can come just from Ann's account and not from the
    // connection.
    customers.offline = false;
    editing->deleteButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return (alert = visible<AlertDialog>()) != nullptr; }));
    EXPECT_TRUE(alertSays(alert, "Cannot delete customer with account"));
    alert->defaultButton()->click();
    EXPECT_TRUE(customers.deleted.isEmpty());
}

TEST_F(CustomerScreens, AnAccountLimitOf250IsHeldNegativeAndAnUntouchedBalanceIsNotSent)
{
    QStringList closed;
    // The last argument is false here and the switch is still on, because Ann's stored record has
    // an account.
    auto* page = place(new CustomerEditAccountScreen(*container, QStringLiteral("c1"), false));
    page->setCloser([&] { closed.append("closed"); });
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "form"; }));
    EXPECT_TRUE(page->accountSwitch()->isChecked());
    EXPECT_EQ(page->balanceField()->text(), "-37.50");
    EXPECT_TRUE(page->balanceField()->isReadOnly());
    // The limit is stored as the lowest balance allowed, -250, but shown and typed as a positive
    // amount. The sign is turned on loading and again on saving.
    EXPECT_EQ(page->creditLimitField()->text(), "250.00");
    EXPECT_EQ(page->creditHelp()->text(), "Can owe up to $250.00 before paying.");
    page->creditLimitField()->setText("0");
    EXPECT_EQ(page->creditHelp()->text(), "Must pay in full - the account cannot go into debt.");
    // A comma makes the amount unreadable. The help line then reads as for zero, but
    // `creditLimitInput` keeps the two apart: no value for "12,50", and 0.0 for "0".
    page->creditLimitField()->setText("12,50");
    EXPECT_EQ(page->creditHelp()->text(), "Must pay in full - the account cannot go into debt.");
    EXPECT_EQ(CustomerEditAccountScreen::creditLimitInput("12,50"), std::nullopt);
    EXPECT_EQ(CustomerEditAccountScreen::creditLimitInput("0"), 0.0);
    page->creditLimitField()->setText("300");
    page->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 1; }));
    ASSERT_EQ(customers.saved.size(), 1);
    // 300 typed is saved as -300. The balance goes along unchanged and without a movement, since
    // this page did not alter it.
    EXPECT_EQ(customers.saved[0].first.limit, -300);
    EXPECT_EQ(customers.saved[0].first.balance, -37.5);
    EXPECT_FALSE(customers.saved[0].second.has_value());
    delete page;

    // Switched on for a customer without an account: both fields start at 0.00.
    page = place(new CustomerEditAccountScreen(*container, QStringLiteral("c3"), true));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "form"; }));
    EXPECT_TRUE(page->accountSwitch()->isChecked());
    EXPECT_EQ(page->balanceField()->text(), "0.00");
    EXPECT_EQ(page->creditLimitField()->text(), "0.00");
    page->creditLimitField()->setText("250");
    EXPECT_EQ(page->creditHelp()->text(), "Can owe up to $250.00 before paying.");
    page->setCloser([&] { closed.append("closed"); });
    page->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 2; }));
    ASSERT_EQ(customers.saved.size(), 2);
    EXPECT_EQ(customers.saved[1].first.limit, -250);
    EXPECT_TRUE(customers.saved[1].first.accountEnabled);
    // Opening an account records a movement even at zero, so its history starts with an entry,
    // whereas Ann's save above had none.
    ASSERT_TRUE(customers.saved[1].second.has_value());   // its first balance
    EXPECT_EQ(customers.saved[1].second->entry.note, "Initial account balance");
    EXPECT_EQ(customers.saved[1].second->entry.balance, 0);
}

TEST_F(CustomerScreens, PayAccountRefusesAnAccountNotYetSaved)
{
    // The switch is on in the page, but Joanne's stored record still has no account. Payment goes
    // by the stored record, so it is refused until the page has been saved.
    auto* page = place(new CustomerEditAccountScreen(*container, QStringLiteral("c3"), true));
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "form"; }));
    test::runTask(page->payAccount());
    ASSERT_NE(window.findChild<SnackBar*>(), nullptr);
    EXPECT_EQ(window.findChild<SnackBar*>()->text(), "Error: Customer account is not enabled");
}

TEST_F(CustomerScreens, TheListSearchesFiltersAndOpensACustomer)
{
    QStringList went;
    // Stands in for navigation and writes down the route name followed by the id. A route without
    // an id adds an empty string, so adding gives "customerAdd" and opening Ann gives
    // "customerc1".
    auto* list = place(new CustomersListScreen(*container, {}, [&](const QString& name, const QMap<QString, QString>& path) {
        went.append(name + path.value("id"));
    }));
    // The list is null while the customers load; the lambda then returns no names, which lets the
    // waits below poll it safely.
    const auto names = [&] {
        QStringList shown;
        if (CustomersList* l = list->list())
            for (CustomerCard* card : l->grid()->cards())
                shown.append(card->customer().name);
        return shown;
    };
    ASSERT_TRUE(test::waitUntil([&] { return names().size() == 4; }));
    EXPECT_TRUE(list->chips()[0]->isChecked());
    // The chips are, in order, all customers, those with an account and those in loyalty. The
    // account list keeps the order of the data, unlike the search panel, which sorts by name.
    list->chips()[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return names() == QStringList{"Ann Lee", "<i>Ann</i>"}; }));
    list->chips()[2]->click();   // Mary-Ann left every programme
    // Joanne has no cards and is kept, because the filter drops those who left, not those who
    // never joined. That leaves three of the four.
    ASSERT_TRUE(test::waitUntil([&] { return names().size() == 3; }));
    EXPECT_FALSE(names().contains("Mary-Ann Hona"));
    QTest::keyClicks(list->searchField(), "zzz");
    ASSERT_TRUE(test::waitUntil([&] { return list->list() && list->list()->emptyNote()->isVisible(); }));
    EXPECT_EQ(list->list()->emptyNote()->text(), "No customers found");
    // The text and the chip narrow the list together, so both have to be reset before all four
    // customers return.
    list->searchField()->clearAction()->trigger();
    list->chips()[0]->click();
    ASSERT_TRUE(test::waitUntil([&] { return names().size() == 4; }));
    list->addButton()->click();
    CustomerCard* first = list->list()->grid()->cards().first();
    // A click is aimed at the middle of the widget, so the card must be visible and have a width
    // from the layout before it is clicked.
    ASSERT_TRUE(test::waitUntil([&] { return first->isVisible() && first->width() > 0; }));
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(went, (QStringList{"customerAdd", "customerc1"}));
    // The chosen filter lives in the container, not just in the chips, so it is read from there to
    // show that both were reset.
    EXPECT_EQ(container->read(customersFilterProvider), CustomersFilter::all);
}

TEST_F(CustomerScreens, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    // Creates the folder with any missing parents, and does no harm if it already exists.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Each preset gets its own controller, and the theme is installed before any screen is
        // built, so the widgets take their colours from it. The canvas is painted from the same
        // tokens further down.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 800);
            const QString suffix = QStringLiteral("%1_%2").arg(preset).arg(width);

            auto* list = place(new CustomersListScreen(*container));
            ASSERT_TRUE(test::waitUntil([&] { return list->list() && list->list()->grid()->cards().size() == 4; }));
            // The stamp cards load after the customers. Without this wait the picture could be
            // taken before the loyalty lines are drawn.
            ASSERT_TRUE(test::waitUntil([&] { return list->list()->grid()->cards().first()->loyaltyLines(); }));
            QApplication::processEvents();
            EXPECT_EQ(list->list()->grid()->columns(), width == 480 ? 1 : 3);
            CustomerCard* ann = list->list()->grid()->cards().first();
            EXPECT_EQ(ann->customer().name, "Ann Lee");
            EXPECT_EQ(ann->balanceLabel()->text(), "-$37.50");
            EXPECT_EQ(ann->balanceLabel()->property("textTone").toString(), "statusFail");
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "customers_list_" + suffix);
            // Each screen is deleted before the next one is placed, so a picture shows one screen
            // and the window-wide row check covers no other.
            delete list;

            auto* profile = place(new CustomerEditProfileScreen(*container, QStringLiteral("c1")));
            ASSERT_TRUE(test::waitUntil([&] { return profile->shownBody() == "form"; }));
            QApplication::processEvents();
            EXPECT_EQ(profile->form()->nameField()->text(), "Ann Lee");
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "customer_profile_" + suffix);
            delete profile;

            auto* account = place(new CustomerEditAccountScreen(*container, QStringLiteral("c1"), false));
            ASSERT_TRUE(test::waitUntil([&] { return account->shownBody() == "form"; }));
            QApplication::processEvents();
            EXPECT_EQ(account->balanceField()->text(), "-37.50");
            EXPECT_EQ(account->creditHelp()->text(), "Can owe up to $250.00 before paying.");
            test::expectRowsWhole(window);
            test::expectScreenshot(window, "customer_account_" + suffix);
            delete account;

            auto* field = place(new CustomerSearchField(*container, {.onSelected = [](const Customer&) {},
                                                                      .hintText = QStringLiteral("Find a customer")}));
            // Keeps the field at the top of the window, so there is room below it for the
            // suggestions.
            window.layout()->setAlignment(field, Qt::AlignTop);
            QApplication::processEvents();
            field->editor()->setFocus();
            QTest::keyClicks(field->editor(), "ann");
            clock.advance(250ms);
            // Online, "ann" finds all four customers, Joanne included; with the empty row and the
            // new-customer line that makes six. No note comes first, so the customers start at
            // item 0.
            ASSERT_TRUE(test::waitUntil([&] { return field->suggestions() && field->suggestions()->count() == 6; }));
            QApplication::processEvents();
            EXPECT_EQ(field->suggestions()->item(0)->data(Qt::AccessibleTextRole).toString(), "<i>Ann</i>");
            EXPECT_EQ(field->suggestions()->item(1)->data(Qt::AccessibleTextRole).toString(), "Ann Lee   Owes 37.50");
            // The panel must not run past the right edge of the window, which matters most at a
            // width of 480.
            EXPECT_LE(field->suggestions()->geometry().right(), window.width());
            test::expectScreenshot(window, "customer_search_" + suffix);
            delete field;
        }
    }
}

}  // namespace
