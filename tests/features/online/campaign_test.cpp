#include "features/online/model/campaign.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

std::optional<Campaign> read(const QJsonObject& plain) { return Campaign::fromDdb(jsonToDdb(plain)); }

TEST(CampaignTest, ReadsTheStoredItemAndFallsBackWhereAttributesAreMissing)
{
    EXPECT_FALSE(read({{"pk", "SITE#A"}, {"sk", "CAMPAIGN#"}}));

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
        if (offer && c.kind)
            EXPECT_EQ(offer->kind, *c.kind);
    }
}

TEST(CampaignTest, AnOfferIsLiveWhenOnUnendedAndNotUsedUp)
{
    const QTimeZone auckland("Pacific/Auckland");
    Campaign campaign{.tag = "t", .offer = CampaignOffer{.value = 10, .maxUses = 50}, .offerUses = 49};
    const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0), auckland);
    EXPECT_TRUE(campaign.hasLiveOffer(noon));
    campaign.offerUses = 50;
    EXPECT_FALSE(campaign.hasLiveOffer(noon));

    campaign.offerUses = 0;
    campaign.offer->ends = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999), auckland);
    EXPECT_TRUE(campaign.hasLiveOffer(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), auckland)));
    EXPECT_FALSE(campaign.hasLiveOffer(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1), auckland)));

    campaign.offer->ends.reset();
    campaign.offer->on = false;
    EXPECT_FALSE(campaign.hasLiveOffer(noon));
    campaign.offer.reset();
    EXPECT_FALSE(campaign.hasLiveOffer(noon));
}

TEST(CampaignTest, HeadlinesDropDecimalsOfWholeValues)
{
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::percent, .value = 10}.headline()), "10% off");
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::percent, .value = 12.5}.headline()), "12.5% off");
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::amount, .value = 5}.headline()), "$5 off");
    EXPECT_EQ((CampaignOffer{.kind = OfferKind::amount, .value = 2.5}.headline()), "$2.50 off");
}

}  // namespace
}  // namespace brelvo
