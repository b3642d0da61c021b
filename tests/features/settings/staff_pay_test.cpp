/*
 * Checks how a staff member's pay rate is read from and written to JSON, and how a site's rates
 * travel through the repository to a local DynamoDB table. The record test works on plain maps;
 * the fixture tests build a provider container whose repository reaches the table through a relay.
 * Seeded items go to the table directly while the repository's calls pass the relay, so an empty
 * request list shows that the code under test sent nothing. A fixture test must call open before
 * it uses the container, since open builds it and selects site s1.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "run_task.h"

#include "core/session/current_session.h"
#include "core/permissions/permission_providers.h"
#include "exceptions/app_exception.h"
#include "features/settings/data/staff_pay_repository.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

QJsonObject textAttribute(const QString& text)
{
    // DynamoDB's JSON tags each value with its type: S holds a string, and N a number that is
    // itself sent as text, which is why the rates below are quoted.
    return {{"S", text}};
}

TEST(StaffPayRecord, RatesReadFromNumbersOrTextAndEveryUnitIsHourly)
{
    struct Case {
        QJsonObject map;
        double rate;
    };
    // Unreadable or missing rates become 0 instead of throwing, and a stored "week" does not
    // survive: 25.5 a week is read as 25.5 an hour, with no conversion.
    const QList<Case> cases{
        {{{"rate", 25.0}, {"unit", "hour"}}, 25.0},
        {{{"rate", "25.5"}, {"unit", "week"}}, 25.5},
        {{{"rate", "lots"}}, 0.0},
        {{}, 0.0},
    };
    for (const Case& c : cases) {
        const StaffPay pay = StaffPay::fromMap("s1", c.map);
        EXPECT_DOUBLE_EQ(pay.rate, c.rate);
        EXPECT_EQ(pay.unit, PayUnit::hour);
        EXPECT_EQ(pay.from, std::nullopt);
    }
    // This map has no unit, yet the written form carries "hour", so reading and writing a record
    // back fills the key in.
    const StaffPay kept = StaffPay::fromMap("s1", {{"rate", 30.0}, {"from", "2026-01-01"}});
    EXPECT_EQ(kept.toMap(), (QJsonObject{{"rate", 30.0}, {"unit", "hour"}, {"from", "2026-01-01"}}));
    EXPECT_EQ((StaffPay{"s2", 22.5}).toString(), QStringLiteral("StaffPay(s2: 22.5 hour)"));
    // An absent start date leaves the key out altogether; it is not written as null or an empty
    // text.
    EXPECT_FALSE((StaffPay{"s2", 22.5}).toMap().contains("from"));
}

// Site s1's rates on DynamoDB Local behind a relay that counts the requests.
class StaffPayRates : public testing::Test {
protected:
    // The table must be declared first because the relay's initializer asks it for its endpoint.
    // The container comes last, so it is destroyed while both are still alive.
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    std::unique_ptr<ProviderContainer> container;

    void open(PermissionService permissions)
    {
        std::vector<Override> overrides{permissionServiceProvider.overrideWithValue(
                                            std::make_shared<PermissionService>(permissions)),
                                        staffPayRepositoryProvider.overrideWith([this](Ref& ref) {
                                            const QString name = table.name();
                                            ProviderContainer& owner = ref.container();
                                            // Table name and site are handed over as functions.
                                            // The site is looked up in the container when the
                                            // repository asks, not fixed when open runs.
                                            return std::make_unique<StaffPayRepository>(
                                                DecimalDocumentClient(test::localDynamoClient(relay.url())),
                                                [name] { return name; },
                                                [&owner] { return owner.read(currentSiteIdProvider); });
                                        })};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    StaffPayRepository& repository() { return container->read(staffPayRepositoryProvider); }
    QMap<QString, StaffPay> rates()
    {
        // The subscription lives until the function returns, so the provider has a listener for as
        // long as the wait below polls it.
        const auto subscription = container->listen(staffPayRatesProvider, [](const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(staffPayRatesProvider).isLoading(); }));
        return container->read(staffPayRatesProvider).value();
    }
    void seed(const QJsonObject& item) const
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}});
    }
};

TEST_F(StaffPayRates, AUserWhoMayNotViewPayGetsNoRatesAndNoRequestIsMade)
{
    // A rate that could be read is in the table, so the empty result below comes from the
    // permission and not from an empty table.
    seed({{"pk", textAttribute("SITE#s1")},
          {"sk", textAttribute("STAFF_PAY#s1")},
          {"rate", QJsonObject{{"N", "25"}}},
          {"unit", textAttribute("hour")}});
    open(PermissionService{.level = Permissions::staff, .enforced = true});
    ASSERT_FALSE(container->read(permissionServiceProvider).canViewPayRates());
    EXPECT_TRUE(rates().isEmpty());
    EXPECT_TRUE(relay.requests().isEmpty());
}

TEST_F(StaffPayRates, AnAdministratorReadsEveryRateOfTheSiteByStaffMember)
{
    open(PermissionService{.isAdmin = true});
    test::runTask(repository().upsert(StaffPay{"s1", 25}));
    test::runTask(repository().upsert(StaffPay{"s2", 31.5}));
    test::runTask(repository().upsert(StaffPay{"s2", 32.5}));  // replaces the earlier rate
    // This sort key has the prefix but no staff id behind it; the keys expected below leave it
    // out.
    seed({{"pk", textAttribute("SITE#s1")}, {"sk", textAttribute("STAFF_PAY#")}, {"rate", QJsonObject{{"N", "99"}}}});
    // An item with its rate as text and a unit the code does not know still counts: it reads as
    // 25.5 an hour.
    seed({{"pk", textAttribute("SITE#s1")},
          {"sk", textAttribute("STAFF_PAY#s3")},
          {"rate", textAttribute("25.5")},
          {"unit", textAttribute("fortnight")}});
    // Another site's rate sits under its own partition key and must not show up among those of s1.
    seed({{"pk", textAttribute("SITE#s2")}, {"sk", textAttribute("STAFF_PAY#s9")}, {"rate", QJsonObject{{"N", "40"}}}});

    const QMap<QString, StaffPay> read = rates();
    // QMap returns its keys in ascending order, so the comparison does not depend on the order in
    // which the items arrived.
    EXPECT_EQ(read.keys(), (QStringList{"s1", "s2", "s3"}));
    EXPECT_DOUBLE_EQ(read.value("s1").rate, 25.0);
    EXPECT_DOUBLE_EQ(read.value("s2").rate, 32.5);
    EXPECT_DOUBLE_EQ(read.value("s3").rate, 25.5);
    EXPECT_EQ(read.value("s3").unit, PayUnit::hour);

    test::runTask(repository().remove("s1"));
    EXPECT_EQ(test::runTask(repository().fetch("s1")), std::nullopt);
    EXPECT_DOUBLE_EQ(test::runTask(repository().fetch("s2")).value_or(StaffPay{}).rate, 32.5);
}

TEST_F(StaffPayRates, WithoutASiteReadsAreEmptyAndWritesFail)
{
    open(PermissionService{.isAdmin = true});
    // open has just selected s1, so the site is taken away again before the repository is first
    // used.
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_TRUE(rates().isEmpty());
    EXPECT_EQ(test::runTask(repository().fetch("s1")), std::nullopt);
    // Both writes are wrapped as functions of one type so that the loop can hold them, and each
    // task is created and run inside the try.
    for (auto write : {std::function<QCoro::Task<void>()>([&] {
                           return repository().upsert(StaffPay{"s1", 20});
                       }),
                       std::function<QCoro::Task<void>()>([&] { return repository().remove("s1"); })}) {
        try {
            test::runTask(write());
            ADD_FAILURE() << "a write without a site went through";
        } catch (const AppException& refusal) {
            EXPECT_EQ(refusal.userMessage(), QStringLiteral("No site selected"));
        }
    }
    // Reads and refused writes alike must be settled before a request leaves the device.
    EXPECT_TRUE(relay.requests().isEmpty());
}

}  // namespace
