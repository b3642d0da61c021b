#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/model/customer_items.h"
#include "features/customers/ui/customer_edit_account_screen.h"
#include "features/customers/ui/customer_search_field.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The account page and the till's customer field over site s1's customers in DynamoDB Local.
class CustomerAccountTable : public ::testing::Test {
protected:
    CustomerAccountTable()
    {
        AppUser ana;
        ana.id = QStringLiteral("u1");
        ana.name = QStringLiteral("Ana");
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            currentUserProvider.overrideWithValue(std::optional<AppUser>(ana)),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            isOnlineProvider.overrideWith([](Ref&) { return true; }),
            customersRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                return std::shared_ptr<CustomersRemoteRepository>(std::make_shared<CustomersTableRepository>(
                    ref.container(), DynamoService(test::localDynamoClient(table.endpoint()), [this] { return table.name(); }), clock));
            })});
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        kept = container->listen(currentUserProvider, [](const auto&) {});
        new QVBoxLayout(&window);
        window.resize(900, 700);
    }
    ~CustomerAccountTable() override
    {
        delete page;
        container.reset();
    }
    void seed(Customer customer)
    {
        customer.refreshSarch();
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", jsonToDdb(customeritems::customerItem(customer, "s1"))}});
    }
    QJsonObject stored(const QString& sk) const { return ddbToJson(*table.item("SITE#s1", sk)); }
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
    CustomerEditAccountScreen& open()
    {
        page = new CustomerEditAccountScreen(*container, QStringLiteral("c1"), false);
        page->setCloser([this] { ++closes; });
        window.layout()->addWidget(page);
        window.show();
        EXPECT_TRUE(test::waitUntil([&] { return page->shownBody() == "form"; }));
        return *page;
    }
    void saveAndWait()
    {
        const int before = closes;
        page->saveButton()->click();
        EXPECT_TRUE(test::waitUntil([&] { return closes > before; }, 10s));
    }
    // Confirms the balance warning with its "EDIT" button.
    void unlockBalance()
    {
        page->lockButton()->click();
        QPushButton* edit = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (QPushButton* button : window.findChildren<QPushButton*>())
                if (button->isVisible() && button->text() == "EDIT")
                    edit = button;
            return edit != nullptr;
        }));
        edit->click();
        ASSERT_TRUE(test::waitUntil([&] { return page->balanceUnlocked(); }));
    }

    test::FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone("Pacific/Auckland"))};
    test::TestTable table;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
    QWidget window;
    CustomerEditAccountScreen* page = nullptr;
    int closes = 0;
};

TEST_F(CustomerAccountTable, ASaveThatLeavesTheBalanceAloneWritesNoEntryAndKeepsASaleChargedMeanwhile)
{
    seed(Customer{.id = "c1", .name = "Kiri Hona", .balance = -25.556, .accountEnabled = true, .limit = -100,
                  .timestamp = "2026-03-01T09:00:00.000+13:00"});
    open();
    EXPECT_EQ(page->balanceField()->text(), "-25.56");
    saveAndWait();
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -25.556);
    EXPECT_EQ(ledgerEntries(), 0);
    delete page;
    page = nullptr;

    // A sale on account lands while the page is open; a save of the limit keeps it.
    open();
    test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                    {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "CUST#c1"}})},
                                    {"UpdateExpression", "SET bal = :b"},
                                    {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":b", -60.5}})}});
    page->creditLimitField()->setText("150");
    saveAndWait();
    EXPECT_EQ(stored("CUST#c1").value("bal").toDouble(), -60.5);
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
    ASSERT_EQ(ledgerEntries(), 1);
    for (const QJsonObject& item : ledger()) {
        EXPECT_EQ(item.value("note").toString(), "Override account balance");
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "kir");
    clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] {
        return field->suggestions() && field->suggestions()->count() == 3
               && field->suggestions()->item(0)->data(Qt::AccessibleTextRole).toString() == "Kiri Hona";
    }, 10s));
    QTest::keyClick(field->editor(), Qt::Key_Down);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{"c1"});
    delete field;
}

}  // namespace
