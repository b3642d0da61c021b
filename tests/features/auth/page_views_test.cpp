#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/auth/services/lock_header_view.h"
#include "features/auth/services/otp_controller.h"
#include "features/settings/services/pub_profile_provider.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct LockHeaderCase {
    const char* name;
    std::optional<Site> site;
    std::optional<QString> siteId;
    std::optional<PubProfile> profile;
    LockHeaderView view;
};

class LockHeaderViews : public ::testing::TestWithParam<LockHeaderCase> {};

TEST_P(LockHeaderViews, NameTheShopAndItsLogoOnceKnown)
{
    const LockHeaderCase& row = GetParam();
    ProviderContainer container{{currentSiteProvider.overrideWithValue(row.site),
                                 pubProfileFutureProvider.overrideWithValue(row.profile)}};
    container.read(currentSiteIdProvider.notifier()).set(row.siteId);
    EXPECT_EQ(container.read(lockHeaderViewProvider), row.view);
}

Site lockedShop()
{
    Site site;
    site.id = "s1";
    site.name = "Harbour Cafe";
    return site;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockHeaderViews,
    ::testing::Values(LockHeaderCase{"NothingBeforeASite", std::nullopt, std::nullopt, std::nullopt, {}},
                      LockHeaderCase{"TheShopWithoutALogo", lockedShop(), "s1", PubProfile{}, {.siteName = "Harbour Cafe"}},
                      LockHeaderCase{"TheShopAndItsLogo", lockedShop(), "s1", PubProfile{.logoKey = "logos/harbour.png"},
                                     {.siteName = "Harbour Cafe", .logoKey = "logos/harbour.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct OtpViewCase {
    const char* name;
    bool signup;
    bool offerPassword;
    const char* explanation;
};

class OtpViews : public ::testing::TestWithParam<OtpViewCase> {};

TEST_P(OtpViews, SayWhyTheCodeWasSent)
{
    const OtpState state{.identifier = "ana@example.com", .code = "12"};
    const OtpView view = otpViewOf(state, GetParam().signup, GetParam().offerPassword);
    EXPECT_EQ(view.state, state);
    EXPECT_EQ(view.signup, GetParam().signup);
    EXPECT_EQ(view.explanation, GetParam().explanation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtpViews,
    ::testing::Values(
        OtpViewCase{"ASignInCode", false, false, "We sent a 6-digit code to\nana@example.com"},
        OtpViewCase{"InPlaceOfAMissingPassword", false, true,
                    "You don't have a password yet, so we sent a 6-digit code to\nana@example.com"},
        OtpViewCase{"ASignUpNeverMentionsAPassword", true, true, "We sent a 6-digit code to\nana@example.com"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
