/*
 * Checks that account entries and loyalty stamps come out as one list of activity, and which
 * summaries a customer's cards give. The parameterised cases call mergeActivity directly with
 * fixed lists. The fixture's tests go through a ProviderContainer whose clock, loyalty table and
 * account ledger are replaced by members of the fixture. A test fills those members, calls
 * reread() if the providers were read before the change, and then takes the result through
 * settledValue.
 */
#include "fake_clock.h"
#include "fake_loyalty.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/services/customers/customer_activity.h"
#include "features/customers/services/loyalty/loyalty_summaries.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Timestamps without an offset are read in this zone. It stands at +13:00 in early March and at
// +12:00 in winter, which is why both offsets turn up in the cases.
const QTimeZone kAuckland("Pacific/Auckland");

CustomerTransaction accountEntry(QString id, QString timestamp)
{
    return CustomerTransaction{.id = std::move(id), .type = TransactionType::debit, .customerId = "c1",
                               .timestamp = std::move(timestamp)};
}

LoyaltyTransaction stampEntry(QString id, QString timestamp, QString programId = "20260101000000#coffee01")
{
    return LoyaltyTransaction{.id = std::move(id), .customerId = "c1", .programId = std::move(programId),
                              .delta = 1, .stampsAfter = 1, .timestamp = std::move(timestamp)};
}

QStringList idsOf(const QList<ActivityEvent>& events)
{
    QStringList ids;
    for (const ActivityEvent& event : events)
        ids.append(event.id());
    return ids;
}

struct ActivityOrderCase {
    const char* name;
    QList<CustomerTransaction> account;
    QList<LoyaltyTransaction> loyalty;
    QStringList expected;
};

class ActivityOrder : public testing::TestWithParam<ActivityOrderCase> {};

TEST_P(ActivityOrder, NewestInstantFirstThenAccountThenLargerId)
{
    const ActivityOrderCase& c = GetParam();
    // No programmes are passed and only ids are compared, so these cases pin the order and the
    // number of events, not their contents.
    EXPECT_EQ(idsOf(mergeActivity(c.account, c.loyalty, {}, kAuckland)), c.expected);
}

// Each tie-break counts only when the one before it is level. In the third case 09:00+13:00 and
// 20:00Z are the same instant, so A1 leads although L9 is the larger id. In the fourth both
// entries come from the account, and #bbb goes before #aaa.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityOrder,
    testing::Values(
        ActivityOrderCase{"nothing", {}, {}, {}},
        // 09:30+12:00 is 21:30 UTC, half an hour after 10:00+13:00.
        ActivityOrderCase{"offsets compared as instants",
                          {accountEntry("A1", "2026-04-05T10:00:00.000+13:00")},
                          {stampEntry("L1", "2026-04-05T09:30:00.000+12:00")},
                          {"L1", "A1"}},
        ActivityOrderCase{"same instant: account first",
                          {accountEntry("A1", "2026-03-02T09:00:00.000+13:00")},
                          {stampEntry("L9", "2026-03-01T20:00:00.000Z")},
                          {"A1", "L9"}},
        ActivityOrderCase{"same instant and source: larger id first",
                          {accountEntry("20260302090000#aaa", "2026-03-02T09:00:00.000+13:00"),
                           accountEntry("20260302090000#bbb", "2026-03-02T09:00:00.000+13:00")},
                          {},
                          {"20260302090000#bbb", "20260302090000#aaa"}},
        // 08:00 in Auckland is 19:00 UTC the day before.
        ActivityOrderCase{"local times without an offset",
                          {accountEntry("A1", "2026-03-02T08:00:00.000")},
                          {stampEntry("L1", "2026-03-01T19:30:00.000Z")},
                          {"L1", "A1"}}),
    [](const testing::TestParamInfo<ActivityOrderCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a case name, so "same instant:
        // account first" becomes "same_instant__account_first". Two names must still differ after
        // this.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The feed and the summaries over the loyalty table held in memory and a given account ledger.
class CustomerActivityFeed : public testing::Test {
protected:
    // The overrides capture this and read the members when a provider runs, so a test can change
    // them after the container is built. The clock is a member, hence the shared_ptr whose deleter
    // does nothing.
    std::vector<Override> overrides()
    {
        return {loyalty.binding(),
                clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
                customerTransactionsFutureProvider.overrideWith(
                    [this](Ref&, const QString& customerId) -> QCoro::Task<QList<CustomerTransaction>> {
                        // Thrown inside the coroutine, so the failure travels in the task and
                        // reaches whoever awaits it.
                        if (accountFails)
                            throw std::runtime_error("account ledger unreachable");
                        QList<CustomerTransaction> found;
                        for (const CustomerTransaction& entry : account)
                            if (entry.customerId == customerId)
                                found.append(entry);
                        co_return found;
                    })};
    }
    // The reads below the feed and the summaries as they stand now.
    void reread()
    {
        // The container keeps values it has already read. Without these calls a second feed("c1")
        // could still answer from the tables as they were; only the reads of customer c1 are
        // dropped.
        container.invalidate(loyaltyProgramsFutureProvider(true));
        container.invalidate(customerLoyaltyEnrollmentsFutureProvider("c1"));
        container.invalidate(customerTransactionsFutureProvider("c1"));
        container.invalidate(siteLoyaltyEnrollmentsFutureProvider);
    }
    QList<ActivityEvent> feed(const QString& customerId)
    {
        return test::runTask(settledValue(container, customerActivityProvider(customerId)));
    }

    test::FakeClock clock;
    test::FakeLoyalty loyalty;
    QList<CustomerTransaction> account;
    bool accountFails = false;
    // Has to stay the last member: its initialiser calls overrides(), which needs loyalty already
    // built, and it is destroyed first, while the clock and tables its providers use still exist.
    ProviderContainer container{overrides()};
};

TEST_F(CustomerActivityFeed, MergesTheAccountAndEveryCardsLedger)
{
    // Empty tables give an empty feed, not an error. This read also fills the providers, which is
    // why reread() is needed below.
    EXPECT_TRUE(feed("c1").isEmpty());

    const LoyaltyProgram coffee = test::freeCoffeeProgram();
    LoyaltyProgram retired = test::moneyOffProgram();
    retired.active = false;
    loyalty.programs = {coffee, retired};
    // The second card is no longer enrolled and its programme is off, yet its ledger entry must
    // still appear in the feed.
    loyalty.cards = {LoyaltyEnrollment{"c1", coffee.id, 2, true, ""}, LoyaltyEnrollment{"c1", retired.id, 1, false, ""}};
    loyalty.entries = {stampEntry("20260301000000#aaaaaaaa", "2026-03-01T00:00:00.000Z", coffee.id),
                       stampEntry("20260302000000#bbbbbbbb", "2026-03-02T00:00:00.000Z", retired.id)};
    account = {accountEntry("20260301120000#cccccccc", "2026-03-02T01:00:00.000+13:00")};
    reread();
    const QList<ActivityEvent> events = feed("c1");
    // In UTC the three fall at midnight on the second day, noon on the first (01:00+13:00) and
    // midnight on the first. The assertion stops the test here if the count is wrong, because the
    // lines below index the list.
    ASSERT_EQ(idsOf(events), (QStringList{"20260302000000#bbbbbbbb", "20260301120000#cccccccc", "20260301000000#aaaaaaaa"}));
    EXPECT_FALSE(events[0].program.has_value());   // its programme is no longer active
    EXPECT_EQ(events[1].source, ActivitySource::account);
    ASSERT_TRUE(events[2].program.has_value());
    EXPECT_EQ(events[2].program->name, "Coffee card");
    // Midnight UTC is 13:00 in Auckland, so the event carries the instant of the stored text.
    EXPECT_EQ(events[2].at, QDateTime(QDate(2026, 3, 1), QTime(13, 0), kAuckland));
}

TEST_F(CustomerActivityFeed, AnUnreadableLedgerOrTimeFailsTheFeed)
{
    accountFails = true;
    EXPECT_THROW(feed("c1"), std::runtime_error);
    accountFails = false;
    // An entry with an empty time fails the whole feed instead of being dropped or sorted to one
    // end. The kind of exception is left open.
    account = {accountEntry("A1", "")};
    reread();
    EXPECT_ANY_THROW(feed("c1"));
}

TEST_F(CustomerActivityFeed, OneProgrammeIsReadByItsIdActiveOrNot)
{
    LoyaltyProgram retired = test::freeCoffeeProgram();
    retired.active = false;
    loyalty.programs = {test::moneyOffProgram(), retired};
    const auto one = [&](const QString& id) { return test::runTask(settledValue(container, loyaltyProgramFutureProvider(id))); };
    ASSERT_TRUE(one(retired.id).has_value());
    EXPECT_FALSE(one(retired.id)->active);
    // An unknown id is an empty optional, not a failed read.
    EXPECT_FALSE(one("no-such-programme").has_value());
}

TEST_F(CustomerActivityFeed, SummariesReadNoCardWithoutAnActiveProgramme)
{
    LoyaltyProgram retired = test::freeCoffeeProgram();
    retired.active = false;
    loyalty.programs = {retired};
    loyalty.cards = {LoyaltyEnrollment{"c1", retired.id, 5, true, ""}};
    EXPECT_TRUE(test::runTask(settledValue(container, customerLoyaltySummariesProvider)).isEmpty());
    // The card table must not be touched at all when no programme is active, even though a card
    // with stamps is there.
    EXPECT_EQ(loyalty.cardReads, 0);

    const LoyaltyProgram coffee = test::freeCoffeeProgram(10);
    loyalty.programs = {coffee, test::moneyOffProgram(10, 5)};
    // Coffee is ready at 10 of 10 and the money card lacks 2 of its 5, so coffee is the nearest
    // and one other remains. The customer with 0 stamps gets no summary, which leaves a single
    // entry.
    loyalty.cards = {LoyaltyEnrollment{"c1", coffee.id, 10, true, ""},
                     LoyaltyEnrollment{"c1", test::moneyOffProgram().id, 3, true, ""},
                     LoyaltyEnrollment{"c2", coffee.id, 0, true, ""}};
    reread();
    const QHash<QString, CustomerLoyaltySummary> summaries =
        test::runTask(settledValue(container, customerLoyaltySummariesProvider));
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries["c1"].nearest()->program.id, coffee.id);
    EXPECT_EQ(summaries["c1"].otherCount(), 1);
}

}  // namespace
