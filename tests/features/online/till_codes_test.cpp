/*
 * Exercises TillCodesRepository, which turns a code typed at the till into a campaign's offer and
 * can take that use back. Redeeming may raise the campaign's offerUses counter and write a use
 * record, and it returns a CartOffer that giveBack needs to undo both. The cart id ties these
 * together: it is stored in the record as idem, so a repeat by the same sale is told from another
 * sale. The tests read the table directly after each step to see what was really written, also
 * when an answer is lost or two sales race.
 */
#include "online_table.h"
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "base/di/provider_container.h"
#include "features/online/data/till_codes_repository.h"
#include "utils/dynamo_attributes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Site A's campaigns in a table of their own on DynamoDB Local, reached through a relay the test
// can cut; now is 16 December 2026, noon in Auckland.
class TillCodesTest : public testing::Test {
protected:
    // Declared before the relay, which takes its host and port from this table's endpoint while
    // being constructed.
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    test::FakeClock clock;
    // Declared last, so it is destroyed first, while the clock, relay and table its services use
    // still exist.
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override { container = test::onlineTableContainer(clock, table, relay.urlFor(table.endpoint())); }

    // Reads the container on each call, so a test that swaps the container gets the repository of
    // the new one.
    TillCodesRepository& codes() { return container->read(tillCodesRepositoryProvider); }

    // A campaign item as the campaign screens store it; `offer` in plain form, none for no offer.
    void putCampaign(const QString& tag, std::optional<QJsonObject> offer, std::optional<int> offerUses = std::nullopt)
    {
        QJsonObject item{{"pk", "SITE#A"}, {"sk", "CAMPAIGN#" + tag}, {"name", "Flyer " + tag}, {"chan", "flyer"}};
        if (offer)
            item.insert("offer", *offer);
        // Without a value the attribute is left out altogether, as for a campaign nobody has used,
        // so redeeming must be able to start a counter that is not there.
        if (offerUses)
            item.insert("offerUses", *offerUses);
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    // Gives -1 when the campaign is missing, and 0 both for a stored 0 and for no counter at all.
    int offerUses(const QString& tag)
    {
        const std::optional<QJsonObject> item = table.item("SITE#A", "CAMPAIGN#" + tag);
        return item ? ddbToJson(*item).value("offerUses").toInt() : -1;
    }

    // The default cart id makes repeated calls count as the same sale; pass another id to stand
    // for another sale.
    CartOffer redeem(const QString& typed, std::optional<Customer> customer = std::nullopt,
                     const QString& cartId = QStringLiteral("cart-1"))
    {
        return test::runTask(codes().redeem(cartId, std::move(customer), typed, QStringLiteral("A")));
    }
    // Catches refusals only, so any other exception still fails the test. A redeem that goes
    // through returns a text that matches no expected message.
    QString refusal(const QString& typed, std::optional<Customer> customer = std::nullopt,
                    const QString& cartId = QStringLiteral("cart-1"))
    {
        try {
            redeem(typed, std::move(customer), cartId);
        } catch (const CodeProblem& problem) {
            return problem.userMessage();
        }
        return QStringLiteral("(redeemed)");
    }
};

Customer ana(std::optional<QString> phone = QStringLiteral("021 555 0123"))
{
    return Customer{.id = "cust-9", .name = "Ana", .phone = std::move(phone)};
}

TEST_F(TillCodesTest, ACodeInAnyCaseWithBlanksRedeemsItsCampaignsOffer)
{
    // The offer has neither maxUses nor onePer, so redeeming it has nothing to write.
    putCampaign("friday10", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"minSpend", 20.0},
                                        {"scope", QJsonObject{{"cats", QJsonArray{"c1", "c2"}}}}});
    for (const QString& typed : {QStringLiteral("  friday10 "), QStringLiteral("FRIDAY10")}) {
        SCOPED_TRACE(typed.toStdString());
        const CartOffer offer = redeem(typed);
        EXPECT_EQ(offer.code, "friday10");
        EXPECT_EQ(offer.type, DiscountType::percent);
        EXPECT_EQ(offer.value, 10);
        EXPECT_EQ(offer.minSpend, 20);
        EXPECT_EQ(offer.cats, QStringList({"c1", "c2"}));
        EXPECT_TRUE(offer.prods.isEmpty());
        // Without a use limit nothing is counted, and without once-per-customer nothing recorded.
        EXPECT_FALSE(offer.counted);
        EXPECT_FALSE(offer.marker);
    }
    EXPECT_EQ(offerUses("friday10"), 0);
}

TEST_F(TillCodesTest, RefusesWhatCannotBeUsedWithTheCodeInCapitals)
{
    const QString ended = QStringLiteral("2026-12-15T10:59:59.999Z");   // 23:59:59.999 yesterday in Auckland
    putCampaign("plain", std::nullopt);
    // This offer is both paused and past its end, so the message expected below shows that the
    // pause is reported first.
    putCampaign("paused", QJsonObject{{"on", false}, {"kind", "amt"}, {"value", 5.0}, {"ends", ended}});
    putCampaign("ended", QJsonObject{{"on", true}, {"kind", "amt"}, {"value", 5.0}, {"ends", ended}});
    putCampaign("gone", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 5.0}, {"maxUses", 50}}, 50);
    // An offer without a value is treated as if the campaign had none.
    putCampaign("novalue", QJsonObject{{"on", true}, {"kind", "pct"}});
    struct Case {
        QString typed;
        QString message;
    };
    // The typed text is echoed in capitals, which is why an empty code leaves a message that
    // starts with a blank.
    const Case cases[] = {
        {"friday 10", "FRIDAY 10 is not a code. Check it and try again."},
        {"-dash", "-DASH is not a code. Check it and try again."},
        {"", " is not a code. Check it and try again."},
        {"nosuch", "There is no offer with the code NOSUCH."},
        {"plain", "There is no offer with the code PLAIN."},
        {"novalue", "There is no offer with the code NOVALUE."},
        {"paused", "The offer for PAUSED is paused."},
        {"ended", "The offer for ENDED has ended."},
        {"gone", "The offer for GONE has been used up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(refusal(c.typed), c.message);
    }
    // A refused try must not raise the counter past its limit.
    EXPECT_EQ(offerUses("gone"), 50);
}

TEST_F(TillCodesTest, AnInvalidCodeIsRefusedWithoutAskingTheTable)
{
    // With the connection cut, a badly formed code still gets its own message, so the form is
    // checked before any request. The well-formed code needs the table and gets the connection
    // message.
    relay.cut();
    EXPECT_EQ(refusal("friday 10"), "FRIDAY 10 is not a code. Check it and try again.");
    EXPECT_EQ(refusal("friday10"), "Codes need an internet connection. Try again when the till is back online.");
}

TEST_F(TillCodesTest, ALimitedOfferCountsEachUseUntilItIsUsedUp)
{
    putCampaign("two", QJsonObject{{"on", true}, {"kind", "amt"}, {"value", 2.5}, {"maxUses", 2}});
    const CartOffer first = redeem("two");
    EXPECT_TRUE(first.counted);
    EXPECT_EQ(first.type, DiscountType::amount);
    EXPECT_EQ(offerUses("two"), 1);
    // Another cart id is needed for a second use, since a repeat by the same sale would not be
    // counted again.
    EXPECT_TRUE(redeem("two", std::nullopt, "cart-2").counted);
    EXPECT_EQ(offerUses("two"), 2);
    EXPECT_EQ(refusal("two", std::nullopt, "cart-3"), "The offer for TWO has been used up.");

    // Giving one back frees it for the next sale.
    test::runTask(codes().giveBack("A", first));
    // The counter goes from 2 back to 1, which leaves room for the sale that was just refused.
    EXPECT_EQ(offerUses("two"), 1);
    EXPECT_TRUE(redeem("two", std::nullopt, "cart-3").counted);
}

TEST_F(TillCodesTest, OncePerCustomerHoldsAcrossSalesButNotWithinOne)
{
    putCampaign("friday10", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"onePer", true}});
    const CartOffer offer = redeem("friday10", ana());
    // The record's key holds the code and a hash made from the site, the code and the customer's
    // key. It is written out here so that a change in the hash fails the test: under another hash,
    // earlier uses would no longer be found.
    const QString marker = QStringLiteral("CAMPUSE#friday10#4255caaf70a99f7ced69ba3669529a4c");
    EXPECT_EQ(offer.marker, marker);
    const std::optional<QJsonObject> record = table.item("SITE#A", marker);
    ASSERT_TRUE(record);
    // The record remembers the sale that wrote it, and this is what lets that sale apply the code
    // again.
    EXPECT_EQ(ddbToJson(*record).value("idem").toString(), "cart-1");

    // The same sale may apply it again; another sale of the same customer may not.
    EXPECT_EQ(redeem("friday10", ana()).marker, marker);
    EXPECT_EQ(refusal("friday10", ana(), "cart-2"), "Ana has already used FRIDAY10.");
    // A sale without a customer is not checked and leaves no record.
    EXPECT_FALSE(redeem("friday10", std::nullopt, "cart-3").marker);

    test::runTask(codes().giveBack("A", offer));
    EXPECT_FALSE(table.item("SITE#A", marker));
    // The point is that this redeem is no longer refused; it is uncounted because the offer has no
    // use limit.
    EXPECT_FALSE(redeem("friday10", ana(), "cart-2").counted);
}

TEST_F(TillCodesTest, ARedeemWhoseAnswerWasLostIsFoundOnTheNextTryAndGivenBackOnce)
{
    putCampaign("two", QJsonObject{{"on", true}, {"kind", "amt"}, {"value", 2.5}, {"maxUses", 2}});
    // The request reaches the table and takes effect, but the till sees a failed connection and
    // cannot tell whether the use was counted.
    relay.loseFirstAnswerTo("TransactWriteItems");
    EXPECT_EQ(refusal("two"), "Codes need an internet connection. Try again when the till is back online.");
    ASSERT_EQ(relay.answersLost(), 1);
    relay.restore();
    EXPECT_EQ(offerUses("two"), 1);   // the use landed, its answer did not

    // The same cart id finds the use that already landed, so the counter stays at 1. The offer
    // still says counted, as giveBack has to lower the counter later.
    const CartOffer offer = redeem("two");
    EXPECT_TRUE(offer.counted);
    EXPECT_EQ(offer.idem, "cart-1");
    EXPECT_EQ(offerUses("two"), 1);
    // A limited offer leaves a record even without a customer; without one, a retry could not
    // recognise its own use.
    ASSERT_TRUE(offer.marker);
    EXPECT_TRUE(table.item("SITE#A", *offer.marker));

    test::runTask(codes().giveBack("A", offer));
    EXPECT_EQ(offerUses("two"), 0);
    EXPECT_FALSE(table.item("SITE#A", *offer.marker));
    // The record is gone by now, so a second give-back must change nothing; lowering the counter
    // again would take it below zero.
    test::runTask(codes().giveBack("A", offer));
    EXPECT_EQ(offerUses("two"), 0);
}

TEST_F(TillCodesTest, AStaleGiveBackLeavesAnotherSalesUseInPlace)
{
    putCampaign("once", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"onePer", true}, {"maxUses", 5}});
    const CartOffer first = redeem("once", ana());
    EXPECT_EQ(refusal("once", ana(), "cart-2"), "Ana has already used ONCE.");
    EXPECT_EQ(offerUses("once"), 1);
    // Frees Ana's use while the test keeps the old offer, which is now out of date.
    test::runTask(codes().giveBack("A", first));
    const CartOffer second = redeem("once", ana(), "cart-2");
    // The key depends on the customer and not on the sale, so both offers point at the same
    // record.
    ASSERT_EQ(second.marker, first.marker);
    EXPECT_EQ(offerUses("once"), 1);

    // The old offer carries cart-1 while the record now says cart-2. Going by the key alone would
    // delete the second sale's record and lower the counter to 0.
    test::runTask(codes().giveBack("A", first));
    EXPECT_EQ(offerUses("once"), 1);
    const std::optional<QJsonObject> record = table.item("SITE#A", *second.marker);
    ASSERT_TRUE(record);
    EXPECT_EQ(ddbToJson(*record).value("idem").toString(), "cart-2");
}

TEST_F(TillCodesTest, OfTwoSalesRacingForTheLastUseOneGetsTheOffer)
{
    putCampaign("fifty", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"maxUses", 50}}, 49);
    // Both redeems are started before either is awaited, so both may see 49 uses. The limit
    // therefore has to hold at the moment of writing, not just when the campaign is read.
    QCoro::Task<CartOffer> first = codes().redeem("cart-1", std::nullopt, "fifty", "A");
    QCoro::Task<CartOffer> second = codes().redeem("cart-2", std::nullopt, "fifty", "A");
    QStringList outcomes;
    // Each task has its own try, so the loser's refusal does not keep the other result from being
    // collected.
    for (QCoro::Task<CartOffer>* redeeming : {&first, &second}) {
        try {
            outcomes.append(test::runTask(std::move(*redeeming)).counted ? "offer" : "uncounted");
        } catch (const CodeProblem& problem) {
            outcomes.append(problem.userMessage());
        }
    }
    // Either sale may win. Sorting puts the capital T before the small o, so the comparison does
    // not depend on who did.
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{"The offer for FIFTY has been used up.", "offer"}));
    EXPECT_EQ(offerUses("fifty"), 50);
}

TEST_F(TillCodesTest, ACustomersUseRefusedByTheCounterLeavesNoRecordSoSheCanUseItLater)
{
    putCampaign("once", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"onePer", true}, {"maxUses", 1}}, 0);
    // A sale without a customer takes the single use there is.
    const CartOffer other = redeem("once", std::nullopt, "cart-0");
    ASSERT_TRUE(other.counted);
    // The counter has no room: Ana's use is refused whole, so she keeps her one use.
    EXPECT_EQ(refusal("once", ana(), "cart-1"), "The offer for ONCE has been used up.");
    // Refused, the redeem returns no offer, so the test works out the key of Ana's record itself,
    // using the digits of her phone number.
    const QString marker = "CAMPUSE#once#" + TillCodesRepository::useHash("A", "once", "p:0215550123");
    // The record and the counter must change together. A record left behind here would refuse Ana
    // later for a use she never got.
    EXPECT_FALSE(table.item("SITE#A", marker));
    EXPECT_EQ(offerUses("once"), 1);

    test::runTask(codes().giveBack("A", other));
    EXPECT_EQ(offerUses("once"), 0);
    const CartOffer hers = redeem("once", ana(), "cart-1");
    EXPECT_TRUE(hers.counted);
    EXPECT_EQ(hers.marker, marker);
    EXPECT_EQ(offerUses("once"), 1);

    // The same sale again counts nothing more.
    EXPECT_TRUE(redeem("once", ana(), "cart-1").counted);
    EXPECT_EQ(offerUses("once"), 1);
    test::runTask(codes().giveBack("A", hers));
    EXPECT_EQ(offerUses("once"), 0);
    EXPECT_FALSE(table.item("SITE#A", marker));
}

TEST_F(TillCodesTest, TheCustomerKeyPrefersThePhoneThenTheEmailThenTheId)
{
    struct Case {
        Customer customer;
        QString key;
    };
    // A phone number is reduced to its digits, and five of them are too few to identify someone,
    // so the email comes next, trimmed and in small letters. A blank email falls through to the
    // id.
    const Case cases[] = {
        {ana(), "p:0215550123"},
        {Customer{.id = "cust-9", .phone = "12345", .email = " Ana@Example.COM "}, "e:ana@example.com"},
        {Customer{.id = "cust-9", .phone = "(12) 345", .email = "  "}, "c:cust-9"},
        {Customer{.id = "cust-9"}, "c:cust-9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TillCodesRepository::customerKey(c.customer), c.key);
    // Fixes the hash for known input, since stored records are found by it.
    EXPECT_EQ(TillCodesRepository::useHash("A", "friday10", "c:cust-9"), "e75560cf09bc8d3a40bae924e9900d7f");
}

TEST_F(TillCodesTest, GivingBackWithoutTheCampaignKeepsTheUseRecord)
{
    putCampaign("once", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}, {"onePer", true}, {"maxUses", 5}});
    const CartOffer offer = redeem("once", ana());
    ASSERT_TRUE(offer.counted);
    ASSERT_TRUE(offer.marker);
    // Takes the campaign away while its use record stays, as when a campaign is deleted during a
    // sale.
    test::dynamoCall("DeleteItem", {{"TableName", table.name()}, {"Key", jsonToDdb({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#once"}})}});

    test::runTask(codes().giveBack("A", offer));
    // DynamoDB's UpdateItem creates an item that does not exist, so giving back must not bring the
    // campaign back as a bare counter. As the counter cannot be lowered, the record stays too.
    EXPECT_FALSE(table.item("SITE#A", "CAMPAIGN#once"));
    EXPECT_TRUE(table.item("SITE#A", *offer.marker));
}

TEST_F(TillCodesTest, OtherTableFailuresPassThroughUnchanged)
{
    putCampaign("friday10", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10.0}});
    // Replaces the fixture's container with one whose service names a table that does not exist.
    // The campaign is present in the real table, so the table name is what makes the redeem fail.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        dynamoServiceProvider.overrideWith([this](Ref&) {
            return DynamoService(test::localDynamoClient(table.endpoint()), [] { return QStringLiteral("no_such_table"); });
        })});
    try {
        redeem("friday10");
        ADD_FAILURE() << "redeemed from a missing table";
    } catch (const CodeProblem& problem) {
        // Caught ahead of the general handler, so a table failure turned into a refusal for the
        // cashier fails the test.
        ADD_FAILURE() << problem.userMessage().toStdString();
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("ResourceNotFoundException"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace brelvo
