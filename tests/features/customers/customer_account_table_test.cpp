/*
 * Works the customer account page, the profile page and the till's search field as staff would,
 * over customers held in DynamoDB Local. Tests seed a customer, operate the widgets, and then read
 * the customer's row and its account ledger to see what was really saved. A provider container
 * supplies the fakes: clock, connectivity, money guard and audit log. Loading and saving are
 * asynchronous, so the helpers poll for the form, an alert or a counted close before a test goes
 * on. Some tests write to the table behind an open page to play another device.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "features/customers/money_guard.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/model/customer_items.h"
#include "features/customers/services/money_by_hand.h"
#include "features/customers/ui/customers/customer_edit_account_screen.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "features/customers/ui/customers/customer_search_field.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The customer pages and the till's customer field over site s1's customers in DynamoDB Local,
// with a staff member who may change money by hand unless a test lowers them.
class CustomerAccountTable : public ::testing::Test {
protected:
    CustomerAccountTable()
    {
        AppUser ana;
        ana.id = QStringLiteral("u1");
        ana.name = QStringLiteral("Ana");
        // The clock and the audit log are fixture members, handed over through shared pointers
        // that delete nothing. They must therefore outlive the container.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            currentUserProvider.overrideWithValue(std::optional<AppUser>(ana)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            isOnlineProvider.overrideWith([](Ref&) { return true; }),
            customersRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                // Built when the provider is first read, with the same fake clock that the pages
                // get.
                return std::shared_ptr<CustomersRemoteRepository>(std::make_shared<CustomersTableRepository>(
                    ref.container(), DynamoService(test::localDynamoClient(table.endpoint()), [this] { return table.name(); }), clock));
            }),
            guard.binding(),
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {}))});
        // Matches the SITE#s1 partition that seeding and reading use; with another site the pages
        // would not find the seeded rows.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        kept = container->listen(currentUserProvider, [](const auto&) {});
        // Constructing the layout on the window installs it and gives the window ownership, so the
        // bare new needs no delete.
        new QVBoxLayout(&window);
        window.resize(900, 700);
    }
    ~CustomerAccountTable() override
    {
        // Pages hold a reference to the container, so they are deleted before it is reset; the
        // window itself is destroyed after this body. Direct children suffice, as each deletes its
        // own, and a recursive list would go on to pointers that are already gone.
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
        container.reset();
    }
    // Takes a copy, so refreshSarch does not alter the caller's customer. The row is written past
    // the repository.
    void seed(Customer customer)
    {
        customer.refreshSarch();
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", jsonToDdb(customeritems::customerItem(customer, "s1"))}});
    }
    // The row must exist, because the optional is dereferenced unchecked. Tests that expect a row
    // to be gone ask table.item for has_value instead.
    QJsonObject stored(const QString& sk) const { return ddbToJson(*table.item("SITE#s1", sk)); }
    // The ledger rows of customer c1 at site s1. The closing '#' in the prefix matters:
    // ACCOUNT_TX#c1# does not match the rows of a customer c10.
    QList<QJsonObject> ledger() const
    {
        const QJsonObject answer = test::dynamoCall(
            "Query", {{"TableName", table.name()},
                      {"ConsistentRead", true},
                      {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                      {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":pk", "SITE#s1"}, {":sk", "ACCOUNT_TX#c1#"}})}});
        QList<QJsonObject> entries;
        for (const QJsonValue& item : answer.value("Items").toArray())
            entries.append(ddbToJson(item.toObject()));
        return entries;
    }
    int ledgerEntries() const { return int(ledger().size()); }
    // Adding to the layout makes the window the widget's parent, so the destructor clears it away
    // unless the test has deleted it first.
    template <typename W>
    W* place(W* widget)
    {
        window.layout()->addWidget(widget);
        window.show();
        return widget;
    }
    // The closer counts and does nothing else, so the page stays in the window after a save and
    // can still be inspected. A test that opens a second page deletes the first one itself.
    CustomerEditAccountScreen& open()
    {
        page = new CustomerEditAccountScreen(*container, QStringLiteral("c1"), false);
        page->setCloser([this] { ++closes; });
        window.layout()->addWidget(page);
        window.show();
        // The form replaces the loading state once the customer has been read; before that there
        // are no fields to type into.
        EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() == "form"; }));
        return *page;
    }
    void saveAndWait()
    {
        // The count runs on across pages, so the wait is for an increase: a test's second save
        // takes it from 1 to 2.
        const int before = closes;
        page->saveButton()->click();
        EXPECT_TRUE(test::waitUntil([&] { return closes > before; }, 10s));
    }
    // Confirms the balance warning with its "EDIT" button.
    void unlockBalance()
    {
        page->lockButton()->click();
        QPushButton* edit = nullptr;
        // The warning appears some time after the press, so the buttons are searched afresh on
        // each poll. Hidden ones are passed over.
        ASSERT_TRUE(test::waitUntil([&] {
            for (QPushButton* button : window.findChildren<QPushButton*>())
                if (button->isVisible() && button->text() == "EDIT")
                    edit = button;
            return edit != nullptr;
        }));
        edit->click();
        // The unlock follows the click asynchronously; typing before it would meet a locked field.
        ASSERT_TRUE(test::waitUntil([&] { return page->balanceUnlocked(); }));
    }
    // The alert shown over the window, once one is.
    AlertDialog* shownAlert()
    {
        // Stays null if no alert shows up within 20 seconds. Callers either assert on that or pass
        // it to says, which answers false for null; dismiss requires a real alert.
        AlertDialog* shown = nullptr;
        test::waitUntil(
            [&] {
                for (AlertDialog* alert : window.findChildren<AlertDialog*>())
                    if (alert->isVisible())
                        shown = alert;
                return shown != nullptr;
            },
            20s);
        return shown;
    }
    static bool says(AlertDialog* alert, const QString& text)
    {
        if (!alert)
            return false;
        // Compares the label's whole text, so a message with one more word does not count.
        for (QLabel* label : alert->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }
    // Presses the alert's own button and waits until it has gone.
    void dismiss(AlertDialog* alert)
    {
        alert->defaultButton()->click();
        // Without this wait the next shownAlert could pick up the alert that is on its way out and
        // mistake it for a new one.
        test::waitUntil([&] { return !alert->isVisible(); });
    }

    test::FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone("Pacific/Auckland"))};
    test::TestTable table;
    test::MoneyGuard guard;
    test::RecordingAudit audit;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
    QWidget window;
    CustomerEditAccountScreen* page = nullptr;
    // How often a page has asked to be closed, which the tests take as the sign that a save went
    // through. A refused save leaves it unchanged.
    int closes = 0;
};

TEST_F(CustomerAccountTable, ASaveThatLeavesTheBalanceAloneWritesNoEntryAndKeepsASaleChargedMeanwhile)
{
    seed(Customer{.id = "c1", .name = "Kiri Hona", .balance = -25.556, .accountEnabled = true, .limit = -100,
                  .timestamp = "2026-03-01T09:00:00.000+13:00"});
    open();
    // The field shows -25.56 for a stored -25.556. Saving the text back would shift the balance by
    // 0.004 and book an override nobody made, so an untouched field must not count as a change.
    EXPECT_EQ(page->balanceField()->text(), "-25.56");
    saveAndWait();
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -25.556);
    EXPECT_EQ(ledgerEntries(), 0);
    delete page;
    page = nullptr;
    EXPECT_TRUE(audit.events.empty());  // nothing set by hand

    // A sale on account lands while the page is open; a save of the limit keeps it.
    open();
    // The page was loaded with -25.556 and the row now says -60.5. A save that wrote the whole
    // customer from the page would wipe out the sale.
    test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "CUST#c1"}})},
                                    {"UpdateExpression", "SET bal = :b"},
                                    {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":b", -60.5}})}});
    page->creditLimitField()->setText("150");
    saveAndWait();
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -60.5);
    // Staff type the limit as a positive 150; it is stored negative, like the balance of a
    // customer who owes.
    EXPECT_EQ(stored("CUST#c1").value("limit").toDouble(), -150);
    EXPECT_EQ(ledgerEntries(), 0);
}

TEST_F(CustomerAccountTable, TypingANewBalanceOverTheStoredOneBooksOneOverride)
{
    seed(Customer{.id = "c1", .name = "Kiri Hona", .balance = -25.5, .accountEnabled = true,
                  .timestamp = "2026-03-01T09:00:00.000+13:00"});
    open();
    unlockBalance();
    page->balanceField()->setText("-40");
    saveAndWait();
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -40);
    // An assertion and not an expectation, because the loop below would pass without checking
    // anything if the ledger were empty.
    ASSERT_EQ(ledgerEntries(), 1);
    for (const QJsonObject& item : ledger()) {
        EXPECT_EQ(item.value("note").toString(), "Override account balance");
        // The entry records the balance that was set, -40, and carries no amt; the difference of
        // -14.5 is not booked as a payment or a charge.
        EXPECT_EQ(item.value("bal").toDouble(), -40);
        EXPECT_FALSE(item.contains("amt"));
    }
}

TEST_F(CustomerAccountTable, TypingPartOfASeededNameAtTheTillFindsThem)
{
    seed(Customer{.id = "c1", .name = "Kiri Hona", .phone = "021 555 1234", .timestamp = "t"});
    seed(Customer{.id = "c2", .name = "Bob Smith", .timestamp = "t"});
    QStringList picked;
    auto* field = new CustomerSearchField(*container, {.onSelected = [&](const Customer& c) { picked.append(c.id); }});
    window.layout()->addWidget(field);
    window.show();
    window.activateWindow();
    // Key events and focus depend on the window being active, so the test stops here if it does
    // not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "kir");
    // The container's clock is the fake one, so waiting in real time would not move it on; the
    // test has to.
    clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] {
        // Waits for the first row to be Kiri as well as for the count, since Down and Return below
        // choose that row.
        return field->suggestions() && field->suggestions()->count() == 3
               && field->suggestions()->item(0)->data(Qt::AccessibleTextRole).toString() == "Kiri Hona";
    }, 10s));
    QTest::keyClick(field->editor(), Qt::Key_Down);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{"c1"});
    // The callback holds a reference to picked, a local of this test, so the field is deleted
    // while the list still exists.
    delete field;
}

TEST_F(CustomerAccountTable, ACustomerWhoOwesIsNotDeletedAndASaveAfterADeleteElsewhereIsRefused)
{
    // Off account now, but still owing what a sale charged.
    seed(Customer{.id = "c1", .name = "Kiri Hona", .balance = -40, .accountEnabled = false, .timestamp = "t"});
    auto* profile = place(new CustomerEditProfileScreen(*container, QStringLiteral("c1")));
    ASSERT_TRUE(test::waitUntil([&] { return profile->shownBody() == "form"; }, 20s));
    // Two alerts follow in turn: the question whether to delete, then the refusal. The first must
    // be confirmed and gone before the second is looked for.
    profile->deleteButton()->click();
    AlertDialog* confirm = shownAlert();
    ASSERT_NE(confirm, nullptr);
    dismiss(confirm);  // "Delete"
    AlertDialog* refused = shownAlert();
    // Turning the account off does not lift the rule; the -40 still owed is what blocks the
    // deletion.
    EXPECT_TRUE(says(refused, "Settle the account before deleting this customer."));
    dismiss(refused);
    EXPECT_TRUE(table.item("SITE#s1", "CUST#c1").has_value());
    delete profile;

    // A page opened before another device deleted the customer: its save brings nobody back.
    seed(Customer{.id = "c2", .name = "Aroha Smith", .timestamp = "t"});
    auto* other = place(new CustomerEditProfileScreen(*container, QStringLiteral("c2")));
    ASSERT_TRUE(test::waitUntil([&] { return other->shownBody() == "form"; }, 20s));
    // Done after the form has loaded, so the page still holds a customer that the table no longer
    // has.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "CUST#c2"}})}});
    other->form()->notesField()->setPlainText("Oat milk");
    other->saveButton()->click();
    EXPECT_TRUE(says(shownAlert(), CustomerGoneException().userMessage()));
    // A plain put would have recreated the row from the page's copy, so the save has to depend on
    // the row still being there.
    EXPECT_FALSE(table.item("SITE#s1", "CUST#c2").has_value());
}

TEST_F(CustomerAccountTable, ACommaIsRefusedAsItIsTypedAndAnAmountThatIsNoNumberIsSaidNotSaved)
{
    seed(Customer{
        .id = "c1", .name = "Kiri Hona", .balance = -37.5, .accountEnabled = true, .limit = -250, .timestamp = "t"});
    open();
    page->creditLimitField()->clear();
    QTest::keyClicks(page->creditLimitField(), "1,250");  // the comma groups thousands: never a point
    EXPECT_EQ(page->creditLimitField()->text(), "1250");
    page->creditLimitField()->clear();
    // A lone point is let through while typing, as it may begin a number such as .50, so it has to
    // be caught when saving.
    QTest::keyClicks(page->creditLimitField(), ".");
    page->saveButton()->click();
    AlertDialog* refused = shownAlert();
    EXPECT_TRUE(
        says(refused, "The credit limit is not a number. Type it with a point before the cents, such as 250.00."));
    dismiss(refused);
    // The page did not close and the stored limit is still -250: the refusal came before a write.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(stored("CUST#c1").value("limit").toDouble(), -250);

    page->creditLimitField()->clear();
    // The same page accepts a corrected amount after the refusal, and 300.5 is stored as -300.5.
    QTest::keyClicks(page->creditLimitField(), "300.5");
    page->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closes == 1; }, 20s));
    EXPECT_EQ(stored("CUST#c1").value("limit").toDouble(), -300.5);
}

// Setting a balance by hand needs the settings right: a manager's own press is refused without
// an approving PIN and changes nothing; with one the override lands and is audited.
TEST_F(CustomerAccountTable, ABalanceOverrideNeedsTheSettingsRightAndIsAudited)
{
    seed(Customer{
        .id = "c1", .name = "Kiri Hona", .balance = -37.5, .accountEnabled = true, .limit = -250, .timestamp = "t"});
    // Lowered before the page opens, to a level that needs an approving PIN for this change.
    guard.staff.level = Permissions::manager;
    open();
    unlockBalance();
    page->balanceField()->clear();
    QTest::keyClicks(page->balanceField(), "-60");
    page->saveButton()->click();
    AlertDialog* refused = shownAlert();
    EXPECT_TRUE(says(refused, MoneyByHandRefusedException().userMessage()));
    dismiss(refused);
    // The PIN was asked for once and not approved, so the balance stays at -37.5 and the audit log
    // stays empty.
    EXPECT_EQ(guard.pin.asked, 1);
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -37.5);
    EXPECT_TRUE(audit.events.empty());

    guard.pin.approve = true;
    // The page kept the typed -60 through the refusal, so a second press is enough.
    page->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closes == 1; }, 20s));
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -60);
    ASSERT_EQ(audit.events.size(), 1);
    EXPECT_EQ(audit.events[0].action, AuditAction::customerAccountChanged);
    // The event carries both sides of the change, -37.5 and -60, so the override can be traced
    // from the log alone. The limit appears as well, although it stayed at -250.
    EXPECT_EQ(audit.events[0].details.value("balanceBefore").toDouble(), -37.5);
    EXPECT_EQ(audit.events[0].details.value("balanceAfter").toDouble(), -60);
    EXPECT_EQ(audit.events[0].details.value("limitAfter").toDouble(), -250);
}

}  // namespace
