/*
 * Checks the values that the lock header, the code page, the PIN pad and the staff picker are
 * drawn from, without building a widget. The header is read through a ProviderContainer with the
 * site and profile overridden. The others are made by direct calls from plain inputs. Expected
 * results sit in tables beside their inputs, so a new case is normally one more row.
 */
#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/auth/services/lock_header_view.h"
#include "features/auth/services/otp_controller.h"
#include "features/auth/services/pin_pad_controller.h"
#include "features/settings/services/pub_profile_provider.h"

#include <stdexcept>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct LockHeaderCase {
    const char* name;
    std::optional<Site> site;
    std::optional<QString> siteId;
    // Holds nullopt before a profile is known; a default PubProfile is a known profile without a
    // logo.
    std::optional<PubProfile> profile;
    LockHeaderView view;
};

class LockHeaderViews : public ::testing::TestWithParam<LockHeaderCase> {};

TEST_P(LockHeaderViews, NameTheShopAndItsLogoOnceKnown)
{
    const LockHeaderCase& row = GetParam();
    ProviderContainer container{{currentSiteProvider.overrideWithValue(row.site),
                                 pubProfileFutureProvider.overrideWithValue(row.profile)}};
    // The site's id is set separately from the site record, so a row can leave either of them out.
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

// A name left out of a row's expected view keeps the view's default, so the first row expects an
// entirely default view.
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
    // The code is only partly typed, to show that the state passes into the view unchanged and
    // does not affect the explanation.
    const OtpState state{.identifier = "ana@example.com", .code = "12"};
    const OtpView view = otpViewOf(state, GetParam().signup, GetParam().offerPassword);
    EXPECT_EQ(view.state, state);
    EXPECT_EQ(view.signup, GetParam().signup);
    EXPECT_EQ(view.explanation, GetParam().explanation);
}

// The last row sets both flags: signup wins, so the text is the same as for an ordinary sign-in
// code.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtpViews,
    ::testing::Values(
        OtpViewCase{"ASignInCode", false, false, "We sent a 6-digit code to\nana@example.com"},
        OtpViewCase{"InPlaceOfAMissingPassword", false, true,
                    "You don't have a password yet, so we sent a 6-digit code to\nana@example.com"},
        OtpViewCase{"ASignUpNeverMentionsAPassword", true, true, "We sent a 6-digit code to\nana@example.com"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pad's dots, keys and lock line: a shut pad takes no keys and says for how long, in seconds
// up to a minute and in whole minutes after, but not while a check is still running.
TEST(PinPadViews, TheLockShutsTheKeysAndSaysHowLong)
{
    struct Case {
        const char* name;
        QString digits;
        bool checking;
        std::optional<qint64> lockedMicros;
        int filled;
        bool keysEnabled;
        std::optional<QString> lockLine;
    };
    // Times are in microseconds and are rounded up. 200'000 is 0.2 seconds and reads as 1 second;
    // 60'000'000 is exactly a minute and still reads as 60 seconds; one microsecond more switches
    // to minutes and rounds up to 2. A check alone leaves the keys enabled, while a lock disables
    // them even during a check.
    const Case cases[] = {
        {"open and empty", "", false, std::nullopt, 0, true, std::nullopt},
        {"three typed", "482", false, std::nullopt, 3, true, std::nullopt},
        {"checking the whole PIN", "4821", true, std::nullopt, 4, true, std::nullopt},
        {"shut for part of a second", "", false, 200'000, 0, false,
         "Too many incorrect PINs. Try again in 1 second(s)."},
        {"shut for a minute", "", false, 60'000'000, 0, false, "Too many incorrect PINs. Try again in 60 second(s)."},
        {"shut for just over a minute", "", false, 60'000'001, 0, false,
         "Too many incorrect PINs. Try again in 2 minute(s)."},
        {"shut by the check still running", "4821", true, 30'000'000, 4, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure in the loop, since the rows share the same lines.
        SCOPED_TRACE(c.name);
        const PinPadView view = PinPadView::of(c.digits, c.checking, c.lockedMicros);
        EXPECT_EQ(view.filled, c.filled);
        EXPECT_EQ(view.keysEnabled, c.keysEnabled);
        EXPECT_EQ(view.checking, c.checking);
        EXPECT_EQ(view.lockLine, c.lockLine);
        EXPECT_EQ(view.lockedMicros, c.lockedMicros);
    }
}

// The picker's tiles are the enabled staff of the list as last read; "No staff" only once a read
// has answered.
TEST(PinPadViews, ThePickerOffersTheEnabledStaffOfTheLastRead)
{
    using Read = AsyncValue<QList<Staff>>;
    // Relies on enabled being true by default; only the second member is switched off.
    const Staff ana{.id = "u1", .username = "ana"};
    const Staff gone{.id = "u2", .username = "ben", .enabled = false};
    const auto failure = std::make_exception_ptr(std::runtime_error("table down"));
    struct Case {
        const char* name;
        Read read;
        bool loading;
        QStringList ids;
        bool noStaff;
    };
    // Reading again carries the previous list along, so the tiles stay and the view is not
    // loading. A first read that fails has no list but has answered, so it counts as no staff.
    const Case cases[] = {
        {"first read", Read::loading(), true, {}, false},
        {"read", Read::data({ana, gone}), false, {"u1"}, false},
        {"none enabled", Read::data({gone}), false, {}, true},
        {"read again", Read::loadingAgain(Read::data({ana}), Read::Rerun::refresh), false, {"u1"}, false},
        {"failed first read", Read::error(failure), false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinPickerView view = PinPickerView::of(c.read);
        EXPECT_EQ(view.loading, c.loading);
        QStringList ids;
        for (const Staff& member : view.staff)
            ids.append(member.id);
        // Compares ids in order, so the picker must keep the list's order as well as its members.
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(view.noStaff, c.noStaff);
    }
}

}  // namespace
