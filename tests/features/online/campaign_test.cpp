/*
 * Checks the campaign model without any screen: reading and writing the stored DynamoDB item, the
 * rules for a live offer, and the texts made from it. Reading is forgiving, so most tests feed in
 * absent or odd attributes and pin down the fallback. The round trip writes a campaign with toDdb,
 * adds the sort key by hand and reads it back with fromDdb. Times are passed in, so results don't
 * depend on the machine's clock.
 */
#include "features/online/model/campaign.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Lets tests write plain JSON; jsonToDdb wraps each value in its type, as in {"S": "spring"},
// which is the form fromDdb expects.
std::optional<Campaign> read(const QJsonObject& plain) { return Campaign::fromDdb(jsonToDdb(plain)); }

TEST(CampaignTest, ReadsTheStoredItemAndFallsBackWhereAttributesAreMissing)
{
    // The tag is the part of the sort key after CAMPAIGN#. With nothing there the item has no
    // identity, so there is no campaign at all.
    EXPECT_FALSE(read({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#"}}));

    // With only a key, the tag stands in for the name and its upper-case form is the code. A use
    // count that is no number reads as 0 and does not reject the item.
    const std::optional<Campaign> bare = read({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#spring"}, {"offerUses", "x"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->tag, "spring");
    EXPECT_EQ(bare->name, "spring");
    EXPECT_EQ(bare->code(), "SPRING");
    EXPECT_EQ(bare->offerUses, 0);
    EXPECT_FALSE(bare->offer);

    const std::optional<Campaign> full = read(
        {{"sk", "CAMPAIGN#friday10"},
         {"name", "Friday flyer"},
         {"offerUses", 3},
         {"offer", QJsonObject{{"kind", "amt"}, {"value", 2.5}, {"minSpend", 20.0}, {"maxUses", 50}, {"onePer", true},
                               {"ends", "2026-12-20T10:59:59.999Z"},
                               {"scope", QJsonObject{{"cats", QJsonArray{"c1", 7}}, {"prods", QJsonArray{"p1"}}}}}}});
    ASSERT_TRUE(full && full->offer);
    EXPECT_EQ(full->name, "Friday flyer");
    EXPECT_EQ(full->offerUses, 3);
    const CampaignOffer& offer = *full->offer;
    EXPECT_EQ(offer.kind, OfferKind::amount);
    EXPECT_TRUE(offer.on);   // on when absent
    EXPECT_EQ(offer.value, 2.5);
    EXPECT_EQ(offer.minSpend, 20);
    EXPECT_EQ(offer.maxUses, 50);
    EXPECT_TRUE(offer.onePer);
    EXPECT_EQ(offer.categoryIds, QStringList{"c1"});   // elements that are no text are skipped
    EXPECT_EQ(offer.productIds, QStringList{"p1"});
    ASSERT_TRUE(offer.ends);
    EXPECT_EQ(offer.ends->toUTC(), QDateTime(QDate(2026, 12, 20), QTime(10, 59, 59, 999), QTimeZone::utc()));
}

// Without a usable value the whole offer is dropped, even when it is switched on. A number given
// as text counts, so "10.5" passes and "ten" does not. The kind is matched exactly: "AMT" and an
// absent kind both read as percent.
TEST(CampaignTest, AnOfferNeedsANumericValueAndOnlyAmtIsAnAmount)
{
    struct Case {
        QJsonObject offer;
        std::optional<OfferKind> kind;   // none: no offer at all
    };
    const Case cases[] = {
        {{{"on", true}, {"kind", "pct"}}, std::nullopt},
        {{{"on", true}, {"kind", "pct"}, {"value", "ten"}}, std::nullopt},
        {{{"kind", "pct"}, {"value", 10}}, OfferKind::percent},
        {{{"kind", "AMT"}, {"value", 10}}, OfferKind::percent},
        {{{"value", 10}}, OfferKind::percent},
        {{{"kind", "amt"}, {"value", "10.5"}}, OfferKind::amount},
    };
    for (const Case& c : cases) {
        const std::optional<CampaignOffer> offer = CampaignOffer::fromDdb(jsonToDdb(c.offer));
        EXPECT_EQ(offer.has_value(), c.kind.has_value());
        // Both must be set before they are dereferenced; a mismatch has already been reported
        // above.
        if (offer && c.kind)
            EXPECT_EQ(offer->kind, *c.kind);
    }
}

TEST(CampaignTest, AnOfferIsLiveWhenOnUnendedAndNotUsedUp)
{
    const QTimeZone auckland("Pacific/Auckland");
    // One use below the limit is still live; at 50 of 50 the offer is used up.
    Campaign campaign{.tag = "t", .offer = CampaignOffer{.value = 10, .maxUses = 50}, .offerUses = 49};
    const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0), auckland);
    EXPECT_TRUE(campaign.hasLiveOffer(noon));
    campaign.offerUses = 50;
    EXPECT_FALSE(campaign.hasLiveOffer(noon));

    campaign.offerUses = 0;
    // The end is the last millisecond of the day in Auckland, so 23:59:59 still counts and one
    // second past midnight does not.
    campaign.offer->ends = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999), auckland);
    EXPECT_TRUE(campaign.hasLiveOffer(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), auckland)));
    EXPECT_FALSE(campaign.hasLiveOffer(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1), auckland)));

    // Clears the end and leaves the uses at 0, so the switch alone is what ends the offer in the
    // next check.
    campaign.offer->ends.reset();
    campaign.offer->on = false;
    EXPECT_FALSE(campaign.hasLiveOffer(noon));
    campaign.offer.reset();
    EXPECT_FALSE(campaign.hasLiveOffer(noon));
}

// Percentages keep just the decimals they need, as in 12.5%, while an amount with a fraction gets
// two, as in $2.50. The extra parentheses keep the macro from splitting its arguments at the
// commas inside the braces.
TEST(CampaignTest, HeadlinesDropDecimalsOfWholeValues)
{
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::percent, .value = 10}.headline()), "10% off");
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::percent, .value = 12.5}.headline()), "12.5% off");
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::amount, .value = 5}.headline()), "$5 off");
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::amount, .value = 2.5}.headline()), "$2.50 off");
}


// The campaign mixes defaults with changed values, to show which attributes are written and which
// are left out.
TEST(CampaignTest, WritesTheStoredFormAndReadsItBack)
{
    const QTimeZone auckland("Pacific/Auckland");
    Campaign campaign{.tag = "friday10",
                      .name = "  Friday flyer ",
                      .channel = CampaignChannel::flyer,
                      .to = CampaignDestination{.type = CampaignDestinationType::category, .id = "c1"},
                      .start = QDate(2026, 12, 1),
                      .cost = 10,
                      .hasLink = false,
                      .offer = CampaignOffer{.kind = OfferKind::percent,
                                             .value = 12.5,
                                             .minSpend = 20,
                                             .categoryIds = {"c1"},
                                             .ends = CampaignOffer::endOfDay(QDate(2026, 12, 20), auckland),
                                             .maxUses = 50,
                                             .onePer = true},
                      .offerUses = 7};
    // toDdb leaves out the sort key, but fromDdb takes the tag from it, so it is put in first.
    QJsonObject stored{{"sk", QJsonObject{{"S", "CAMPAIGN#friday10"}}}};
    QStringList keys;
    for (const auto& [key, value] : campaign.toDdb()) {
        keys.append(key);
        stored.insert(key, value);
    }
    // Compares the order as well as the names. The link flag is there because it is off, and
    // offerUses is absent although the campaign has 7.
    EXPECT_EQ(keys, QStringList({"name", "chan", "to", "start", "cost", "link", "offer"}));
    EXPECT_EQ(stored.value("name"), QJsonObject({{"S", "Friday flyer"}}));
    EXPECT_EQ(stored.value("start"), QJsonObject({{"S", "2026-12-01"}}));
    EXPECT_EQ(stored.value("cost"), QJsonObject({{"N", "10.0"}}));   // reals keep a fraction
    const QJsonObject offer = stored.value("offer").toObject().value("M").toObject();
    EXPECT_EQ(offer.value("kind"), QJsonObject({{"S", "pct"}}));
    EXPECT_EQ(offer.value("value"), QJsonObject({{"N", "12.5"}}));
    EXPECT_EQ(offer.value("minSpend"), QJsonObject({{"N", "20.0"}}));
    // A count is a whole number and has no fraction, unlike the money values.
    EXPECT_EQ(offer.value("maxUses"), QJsonObject({{"N", "50"}}));
    // Auckland is 13 hours ahead in December, so 23:59:59.999 there is stored as 10:59:59.999 UTC.
    EXPECT_EQ(offer.value("ends"), QJsonObject({{"S", "2026-12-20T10:59:59.999Z"}}));
    // An empty list is left out of the scope altogether.
    EXPECT_FALSE(offer.value("scope").toObject().value("M").toObject().contains("prods"));
    EXPECT_FALSE(stored.contains("arch"));   // flags only when they differ from their default
    EXPECT_FALSE(stored.contains("code"));

    // The counter is never written; the label of a category comes back as empty text.
    Campaign expected = campaign;
    // Writing trims the spaces around the name, so they don't come back.
    expected.name = "Friday flyer";
    expected.to.label = QString();
    expected.offerUses = 0;
    const std::optional<Campaign> back = Campaign::fromDdb(stored);
    ASSERT_TRUE(back);
    // The end is compared as a moment in time and then copied over, so the full comparison below
    // covers the remaining fields.
    EXPECT_EQ(back->offer->ends->toMSecsSinceEpoch(), expected.offer->ends->toMSecsSinceEpoch());
    Campaign copy = *back;
    copy.offer->ends = expected.offer->ends;
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(back->offer->lastDay(auckland), QDate(2026, 12, 20));
}

// Each odd attribute falls back by itself: an unknown channel becomes other, a category without an
// id becomes the default destination, and a cost in words becomes no cost. The remaining
// attributes still count.
TEST(CampaignTest, ReadsTheRestOfTheItemWithItsFallbacks)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone("Pacific/Auckland"));
    const std::optional<Campaign> odd =
        Campaign::fromDdb(jsonToDdb({{"sk", "CAMPAIGN#odd"},
                                     {"chan", "radio"},
                                     {"to", QJsonObject{{"type", "category"}}},
                                     {"start", "2026-11-02T09:30:00+13:00"},
                                     {"cost", "twelve"},
                                     {"arch", true},
                                     {"code", false}}),
                          now);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->channel, CampaignChannel::other);
    EXPECT_EQ(odd->to, CampaignDestination{});
    // The date is taken as written with its offset. In UTC this moment is 20:30 on 1 November,
    // which would give the wrong day.
    EXPECT_EQ(odd->start, QDate(2026, 11, 2));
    EXPECT_FALSE(odd->cost);
    EXPECT_TRUE(odd->archived);
    EXPECT_FALSE(odd->hasCode);
    EXPECT_TRUE(odd->hasLink);
    // Without a stored start, the day of the passed time is used.
    EXPECT_EQ(Campaign::fromDdb(jsonToDdb({{"sk", "CAMPAIGN#x"}}), now)->start, QDate(2026, 12, 16));
    const std::optional<Campaign> product =
        Campaign::fromDdb(jsonToDdb({{"sk", "CAMPAIGN#p"}, {"to", QJsonObject{{"type", "product"}, {"id", "p1"}}}}), now);
    EXPECT_EQ(product->to, (CampaignDestination{CampaignDestinationType::product, "p1", QString()}));
    // An empty label is treated like none, so the text falls back to general words instead of
    // leaving a gap.
    EXPECT_EQ(product->to.describe(), "The chosen product");
    EXPECT_EQ((CampaignDestination{CampaignDestinationType::category, "c1", "Coffee"}.describe()), "The Coffee category");
    EXPECT_EQ((CampaignDestination{CampaignDestinationType::category, "c1", std::nullopt}.describe()),
              "The chosen category");
    EXPECT_EQ(CampaignDestination{}.describe(), "Your store's front page");
    EXPECT_EQ(toString(CampaignChannel::flyer), "CampaignChannel.flyer");
    EXPECT_EQ(toString(OfferKind::amount), "OfferKind.amount");
}

// A field left out of the patch keeps its value, while a field given as an empty optional is
// cleared. The use count survives even when the offer is removed.
TEST(CampaignTest, CopyWithTellsClearingFromKeeping)
{
    const Campaign campaign{.tag = "t", .name = "T", .cost = 5, .offer = CampaignOffer{.value = 10}, .offerUses = 3};
    const Campaign kept = campaign.copyWith({.name = "New"});
    EXPECT_EQ(kept.name, "New");
    EXPECT_EQ(kept.cost, 5);
    EXPECT_TRUE(kept.offer);
    const Campaign cleared = campaign.copyWith({.cost = std::optional<double>(), .offer = std::optional<CampaignOffer>()});
    EXPECT_FALSE(cleared.cost);
    EXPECT_FALSE(cleared.offer);
    EXPECT_EQ(cleared.offerUses, 3);
}

// Each run of other characters becomes one dash, with none at the ends, and the result is cut to
// 24 characters. The second name stops inside "offer" at exactly 24; the third would end in a dash
// there, which is dropped to leave 23. The é is not kept and merges with the space after it. A
// name with no usable character gives an empty tag.
TEST(CampaignTest, SuggestsATagFromTheName)
{
    const std::pair<QString, QString> cases[] = {
        {"Summer Flyer 2024!", "summer-flyer-2024"},
        {"Friday night special offer", "friday-night-special-off"},
        {"Spring menu launch week 2 sale", "spring-menu-launch-week"},
        {"Café Latte Week", "caf-latte-week"},
        {"!!!", ""},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(campaignTagFrom(name), tag) << name.toStdString();
    EXPECT_EQ(CampaignOffer::money(30), "$30");
    EXPECT_EQ(CampaignOffer::money(2.5), "$2.50");
}

}  // namespace
}  // namespace brelvo
