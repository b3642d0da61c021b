/*
 * Tests the customer search field in two steps: first the rules that need no widget, namely when a
 * text is worth searching, what the panel says and which stored customers match, and then the
 * field itself in a real window. The fixture connects it to fake customers and a fake clock, so
 * the 250 ms typing pause passes when a test advances the clock. `picked` and `committed` record
 * what the field hands back, and focus moving to `other` is what makes it commit its text.
 */
#include "features/customers/fake_loyalty.h"
#include "features/customers/search_panel_rows.h"
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "base/di/provider_container.h"
#include "features/customers/ui/customers/customer_search_field.h"

#include <QListWidget>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

TEST(CustomerSearchFieldRules, ShortTextAndShortNumbersStartNoSearch)
{
    // Digits alone need four characters, any other text two, counted after trimming: "123" is too
    // short, "12a" counts as text and is searched, and " a " is a single letter.
    const std::pair<const char*, bool> cases[] = {
        {"1", false}, {"12", false}, {"123", false}, {"1234", true}, {"a", false},
        {"an", true}, {"  an  ", true}, {" a ", false}, {"12a", true},
    };
    for (const auto& [text, searches] : cases)
        EXPECT_EQ(CustomerSearchField::shouldSearchCustomers(text), searches) << text;
}

// The note over the suggestions says where the search stands; the customers found and the line
// that adds one by the query follow it.
TEST(CustomerSearchFieldRules, TheSuggestionsSayWhereTheSearchStands)
{
    using Note = CustomerSuggestionsView::Note;
    const QList<Customer> ann{Customer{.id = "c1", .name = "Ann Lee"}};
    // One state of a search and the whole view expected from it. `name` goes into the trace, so a
    // failure says which state it was.
    struct Case {
        const char* name;
        CustomerSearchResults results;
        Note note;
        QString text;
        QList<Customer> customers;
    };
    // An unset customer list means that no answer has come yet, while an empty one means that
    // nobody was found. A failed search also has an empty list, and there the failure decides the
    // note. The offline text is just part of the sentence the field shows, so the view holds a
    // fragment.
    const Case cases[] = {
        {"first search running", {.query = "an"}, Note::searching, "Searching...", {}},
        {"found", {.query = "an", .customers = ann}, Note::none, "", ann},
        {"nobody", {.query = "zz", .customers = QList<Customer>{}}, Note::noMatch, "No customer matches \"zz\".", {}},
        {"offline, the accounts kept here",
         {.query = "an", .customers = ann, .fromCache = true},
         Note::offline,
         "search customers not on account",
         ann},
        {"failed",
         {.query = "an", .customers = QList<Customer>{}, .failed = true},
         Note::failed,
         "Couldn't search customers just now.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CustomerSuggestionsView view = CustomerSuggestionsView::of(c.results);
        EXPECT_EQ(view.note, c.note);
        EXPECT_EQ(view.noteText, c.text);
        EXPECT_EQ(view.customers, c.customers);
        // The line for a new customer is offered in all five states, even while searching or after
        // a failure, so the user is not held up by the search.
        EXPECT_EQ(view.newCustomer, QString("New customer \"%1\"").arg(c.results.query));
    }
    const QList<Customer> stored{Customer{.id = "c1", .name = "Ann Lee", .phone = "021 555 0101"},
                                 Customer{.id = "c2", .name = "Bob", .email = "BOB@Example.com"}};
    const std::pair<const char*, QStringList> finds[] = {{"ann", {"c1"}},
                                                         {"555", {"c1"}},
                                                         {"bob@ex", {"c2"}},
                                                         {"lee bob", {}}};
    for (const auto& [text, ids] : finds) {
        QStringList found;
        for (const Customer& customer : customersMatching(stored, text))
            found.append(customer.id);
        EXPECT_EQ(found, ids) << text;
    }
}

// Shows a field and a button in an active window. Tests type through `type`, move the clock by
// hand and read the panel with `rows`.
class CustomerSearchFieldTest : public ::testing::Test {
protected:
    CustomerSearchFieldTest()
    {
        // "ann Lee" is placed before "Ann Lee" so that a sorted result differs from the stored
        // order. The account copy of c1 has no balance, so an offline row shows no "Owes" note.
        customers.cloud = {Customer{.id = "c2", .name = "ann Lee"}, Customer{.id = "c1", .name = "Ann Lee", .balance = -7.5},
                           Customer{.id = "c3", .name = "Bob"}};
        customers.accounts = {Customer{.id = "c1", .name = "Ann Lee", .accountEnabled = true}};
        std::vector<Override> overrides = customers.bindings();
        // The clock is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would try to free memory that was not allocated on its own.
        overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})));
        overrides.push_back(isOnlineProvider.overrideWith([this](Ref&) { return online; }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        auto* column = new QVBoxLayout(&window);
        field = new CustomerSearchField(*container, {.onSelected = [this](const Customer& c) { picked.append(c.id); },
                                                     .onCommitText = [this](const QString& t) { committed.append(t); }});
        column->addWidget(field);
        // Gives the focus somewhere to go, which is how the tests leave the field.
        other = new QPushButton("elsewhere");
        column->addWidget(other);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        // Focus changes reach the widgets once the window is active, so this must come before the
        // field is given the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->editor()->setFocus();
        QApplication::processEvents();
    }
    ~CustomerSearchFieldTest() override
    {
        // The field was built on the container, so it has to go first. Left to `window`, it would
        // outlive the container that the next line destroys.
        delete field;
        container.reset();
    }
    void type(const QString& text) { QTest::keyClicks(field->editor(), text); }
    QStringList rows() { return test::searchPanelRows(*field); }

    test::FakeClock clock;
    test::FakeCustomers customers;
    // Read by the provider's lambda. A test that changes it after construction also has to
    // invalidate `isOnlineProvider`.
    bool online = true;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    CustomerSearchField* field = nullptr;
    QPushButton* other = nullptr;
    QStringList picked;
    QStringList committed;
};

TEST_F(CustomerSearchFieldTest, OnlyTheLastTextTypedIsSearchedAndTheFoundAreSortedByName)
{
    type("12");
    type("3");
    // The text is now "123", still one digit short, so even a full second starts no search.
    clock.advance(1s);
    EXPECT_TRUE(customers.searched.isEmpty());

    field->editor()->clear();
    type("an");
    clock.advance(100ms);
    // The new letter restarts the pause. After 249 ms more, 349 ms have passed since "an", yet
    // nothing has been sent; the last millisecond completes 250 since "ann". The panel says
    // "Searching..." all the while, before any search has gone out.
    type("n");
    EXPECT_EQ(rows(), QStringList{"Searching..."});
    clock.advance(249ms);
    EXPECT_TRUE(customers.searched.isEmpty());
    clock.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2; }));
    EXPECT_EQ(customers.searched, QStringList{"ann"});
    EXPECT_EQ(rows(), (QStringList{"Ann Lee   Owes 7.50", "ann Lee"}));   // capitals first
    EXPECT_TRUE(field->suggestionsShown());

    type(" ");   // the same text trimmed: no new search
    clock.advance(1s);
    EXPECT_EQ(customers.searched.size(), 1);
}

TEST_F(CustomerSearchFieldTest, ChoosingACustomerHandsItOverAndCommitsNothing)
{
    type("bob");
    clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] { return rows() == QStringList{"Bob"}; }));
    // Down moves from the text to the first suggestion and Return chooses it, without the focus
    // leaving the editor.
    QTest::keyClick(field->editor(), Qt::Key_Down);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{"c3"});
    EXPECT_TRUE(field->editor()->text().isEmpty());
    // Choosing emptied the field, so leaving it now must not hand over "bob" as free text as well.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(committed.isEmpty());
}

TEST_F(CustomerSearchFieldTest, OfflineTheAccountCustomersHereAreFoundUnderTheNotice)
{
    online = false;
    // The field was built while online, so the provider must be evaluated again to notice the
    // change.
    container->invalidate(isOnlineProvider);
    customers.offline = true;
    type("lee");
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2; }));
    EXPECT_EQ(rows(), (QStringList{"Can't search customers not on account while offline.", "Ann Lee"}));
}

TEST_F(CustomerSearchFieldTest, LeavingTheFieldAfterAnEditCommitsTheTrimmedTextOnce)
{
    type("  Aroha ");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(committed, QStringList{"Aroha"});
    // Entering and leaving again without typing must not commit the same text twice; an edit is
    // what makes it due.
    field->editor()->setFocus();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(committed, QStringList{"Aroha"});
}

}  // namespace
