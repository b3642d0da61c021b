/*
 * Checks when a site counts as having a live offer, and which payment references give a dashboard
 * address. The offer tests read a provider derived from the campaign list and the clock, and
 * change one or both between reads. The address test is a table of cases run through one
 * parameterised body.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/model/campaign.h"
#include "features/online/model/pay_config.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Pacific/Auckland"));

// The callback can change both the offer and the campaign. The offer is attached after it returns,
// so anything the callback puts in campaign.offer is overwritten.
Campaign withOffer(std::function<void(CampaignOffer&, Campaign&)> change)
{
    Campaign campaign{.tag = QStringLiteral("flyer"), .name = QStringLiteral("Flyer")};
    CampaignOffer offer{.value = 10};
    change(offer, campaign);
    campaign.offer = offer;
    return campaign;
}

TEST(CampaignOffers, TheSiteHasALiveOfferOnlyOnceTheListHasOneLiveNow)
{
    test::FakeClock clock(kNow);
    // The first offer ends 24 hours after kNow and the second is switched off, so only the first
    // can make the site live. The list is declared before the container, whose override refers to
    // it.
    QList<Campaign> campaigns{withOffer([](CampaignOffer& o, Campaign&) { o.ends = kNow.addDays(1); }),
                              withOffer([](CampaignOffer& o, Campaign&) { o.on = false; })};
    ProviderContainer container({
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        campaignsProvider.overrideWith([&campaigns](Ref&) -> QCoro::Task<QList<Campaign>> { co_return campaigns; }),
    });
    ProviderSubscription watching = container.listen(siteHasLiveOfferProvider, [](bool) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(siteHasLiveOfferProvider); }));

    // 48 hours is past the end at 24 hours.
    clock.advance(std::chrono::hours(48));
    container.invalidate(campaignsProvider);
    EXPECT_FALSE(container.read(siteHasLiveOfferProvider));   // loading again
    // Waiting for the list makes the next check about the ended offer and not about a list that is
    // still loading.
    ASSERT_TRUE(test::waitUntil([&] { return container.read(campaignsProvider).hasValue(); }));
    EXPECT_FALSE(container.read(siteHasLiveOfferProvider));   // the first offer has ended
}

TEST(CampaignOffers, NoCampaignsAreReadYet)
{
    // No overrides here, so this is the provider's own answer: it finishes with an empty list, and
    // an empty list means no live offer.
    ProviderContainer container;
    ProviderSubscription watching = container.listen(campaignsProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(campaignsProvider).hasValue(); }));
    EXPECT_TRUE(container.read(campaignsProvider).value().isEmpty());
    EXPECT_FALSE(container.read(siteHasLiveOfferProvider));
}

// An empty address means that no link may be offered for the reference.
struct DashboardCase {
    std::optional<QString> reference;
    PayMode mode;
    std::optional<QString> address;
};

class PaymentDashboard : public ::testing::TestWithParam<DashboardCase> {};

TEST_P(PaymentDashboard, LinksOnlyAPaymentIntent)
{
    const PayConfig config{.acct = QStringLiteral("acct_1"), .mode = GetParam().mode};
    EXPECT_EQ(config.dashboardUrlFor(GetParam().reference), GetParam().address);
}

// The mode changes only the path: test payments get an extra "test" segment. The case ending in a
// line break matters because the end anchor of many regular expressions also matches just before a
// final line break.
INSTANTIATE_TEST_SUITE_P(
    References, PaymentDashboard,
    ::testing::Values(
        DashboardCase{"pi_3Abc9", PayMode::live, "https://dashboard.stripe.com/payments/pi_3Abc9"},
        DashboardCase{"pi_3Abc9", PayMode::test, "https://dashboard.stripe.com/test/payments/pi_3Abc9"},
        // Anything but letters and digits after "pi_" could reach another page of the dashboard.
        DashboardCase{"pi_x/../y", PayMode::live, std::nullopt},
        DashboardCase{"pi_abc?next=x", PayMode::live, std::nullopt},
        DashboardCase{"pi_abc\n", PayMode::live, std::nullopt},
        DashboardCase{"pi_", PayMode::live, std::nullopt},
        DashboardCase{"ch_3Abc9", PayMode::live, std::nullopt},
        DashboardCase{std::nullopt, PayMode::live, std::nullopt}));

}  // namespace
