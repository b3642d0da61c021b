/*
 * Reads settings through an AppConfig on top of a signed-in session whose values come from a fake
 * sign-in service. The parameterized cases sign in with one settings map and compare the result of
 * one getter. The other tests cover required keys that are missing: the getter throws at once, and
 * with a session it also starts a refresh in the background, which the session's fake clock lets a
 * test space out.
 */
#include "signed_in_session.h"

#include "core/session/app_config.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

struct SettingCase {
    const char* name;
    QJsonObject settings;
    // Returns text for every getter so that one table can hold them all; the boolean getters go
    // through yes().
    std::function<QString(const AppConfig&)> read;
    QString expected;
};

class Settings : public ::testing::TestWithParam<SettingCase> {
protected:
    void signInWith(const std::optional<QJsonObject>& settings)
    {
        // The service must have the map before signing in, because a later change reaches the
        // session only with a refresh.
        s.service.setSettings(settings);
        s.signIn();
    }
    int refreshes() const { return s.service.callsTo("/auth/refresh"); }

    test::SignedInSession s;
    // Keeps the address of the session's provider, so it is declared after the session and
    // destroyed before it.
    AppConfig config{&s.provider};
};

QString yes(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// For "menu" the anthropic entry is passed over and the next one loses its "bedrock:" prefix,
// giving "au.model-x". The empty text, the number and a surface that is not listed all fall back
// to bedrockModelId, here "au.default".
const QJsonObject kModels{
    {"aiModels", QJsonObject{{"menu", QJsonArray{"anthropic:claude", "bedrock:au.model-x"}},
                             {"help", "gpt-local"},
                             {"blank", ""},
                             {"number", 4}}},
    {"bedrockModelId", "au.default"}};

}  // namespace

TEST_P(Settings, ReadsTheSessionsMap)
{
    signInWith(GetParam().settings);
    EXPECT_EQ(GetParam().read(config), GetParam().expected);
}

// Empty text and values of another type count as absent: a region of "" or 3 gives the default
// region. Values are matched with their case, so "Whisper" is not "whisper". The gateway needs its
// URL as well as its route. In the last case aiModels is plain text and no bedrockModelId is
// given, so the built-in model is what remains.
INSTANTIATE_TEST_SUITE_P(
    Keys, Settings,
    ::testing::Values(
        SettingCase{"regionGiven", {{"region", "us-west-2"}}, [](const AppConfig& c) { return c.region(); }, "us-west-2"},
        SettingCase{"regionEmpty", {{"region", ""}}, [](const AppConfig& c) { return c.region(); }, "ap-southeast-2"},
        SettingCase{"regionNotText", {{"region", 3}}, [](const AppConfig& c) { return c.region(); }, "ap-southeast-2"},
        SettingCase{"requiredGiven", {{"dataTable", "brelvo-data"}}, [](const AppConfig& c) { return c.dataTable(); }, "brelvo-data"},
        SettingCase{"optionalAbsent", {{"dataTable", "t"}}, [](const AppConfig& c) { return c.payApiUrl(); }, ""},
        SettingCase{"bedrockDefault", {}, [](const AppConfig& c) { return c.bedrockModelId(); }, "au.anthropic.claude-sonnet-4-6"},
        SettingCase{"whisper", {{"sttProvider", "whisper"}}, [](const AppConfig& c) { return c.sttProvider(); }, "whisper"},
        SettingCase{"whisperOtherCase", {{"sttProvider", "Whisper"}}, [](const AppConfig& c) { return c.sttProvider(); }, "transcribe"},
        SettingCase{"liveTranscribe", {{"liveSttProvider", "transcribe"}}, [](const AppConfig& c) { return c.liveSttProvider(); }, "transcribe"},
        SettingCase{"liveOther", {{"liveSttProvider", "on"}}, [](const AppConfig& c) { return c.liveSttProvider(); }, "off"},
        SettingCase{"gateway", {{"aiRoute", "gateway"}, {"aiApiUrl", "https://ai"}}, [](const AppConfig& c) { return yes(c.aiViaGateway()); }, "true"},
        SettingCase{"gatewayWithoutUrl", {{"aiRoute", "gateway"}}, [](const AppConfig& c) { return yes(c.aiViaGateway()); }, "false"},
        SettingCase{"hasFacts", {{"dataTable", "t"}}, [](const AppConfig& c) { return yes(c.hasFacts()); }, "true"},
        SettingCase{"hasNoFacts", {{"dataTable", ""}}, [](const AppConfig& c) { return yes(c.hasFacts()); }, "false"},
        SettingCase{"modelSkipsAnthropic", kModels, [](const AppConfig& c) { return c.aiModelFor("menu"); }, "au.model-x"},
        SettingCase{"modelPlainText", kModels, [](const AppConfig& c) { return c.aiModelFor("help"); }, "gpt-local"},
        SettingCase{"modelEmpty", kModels, [](const AppConfig& c) { return c.aiModelFor("blank"); }, "au.default"},
        SettingCase{"modelNumber", kModels, [](const AppConfig& c) { return c.aiModelFor("number"); }, "au.default"},
        SettingCase{"modelUnknownSurface", kModels, [](const AppConfig& c) { return c.aiModelFor("roster"); }, "au.default"},
        SettingCase{"modelsNotAMap", {{"aiModels", "bedrock:x"}}, [](const AppConfig& c) { return c.aiModelFor("menu"); },
                    "au.anthropic.claude-sonnet-4-6"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on the parameterized fixture runs once and must not call GetParam(), which has no
// value here.
TEST_F(Settings, WithoutASessionEveryRequiredKeyIsMissingAndNothingIsAsked)
{
    for (const auto& read : std::vector<std::function<QString(const AppConfig&)>>{
             &AppConfig::dataTable, &AppConfig::auditTable, &AppConfig::productMediaBucket,
             &AppConfig::foodSafetyMediaBucket, &AppConfig::siteBackupsBucket, &AppConfig::voiceSamplesBucket,
             &AppConfig::mailFrom, &AppConfig::partnerApiUrl}) {
        try {
            read(config);
            // Reached only when a getter returned; it records the failure and lets the loop go on
            // to the next getter.
            ADD_FAILURE() << "no exception";
        } catch (const AppConfigMissingException& missing) {
            EXPECT_TRUE(QString(missing.what()).startsWith(
                "AppConfigMissingException: network is unreachable, the sign-in service has not sent \""));
            EXPECT_TRUE(QString(missing.what()).endsWith("\"" + missing.key() + "\" yet"));
        }
    }
    // An optional key gives empty text where the required ones throw.
    EXPECT_EQ(config.advisorUrl(), "");
    EXPECT_EQ(s.service.requests().size(), 0);
}

TEST_F(Settings, AMissingKeyAsksForTheSettingsAtMostEvery15Seconds)
{
    signInWith(QJsonObject{{"dataTable", "t"}});
    EXPECT_EQ(config.payApiUrl(), "");   // the map is there: an absent optional key asks nothing
    EXPECT_EQ(refreshes(), 0);

    EXPECT_THROW(config.mailFrom(), AppConfigMissingException);
    ASSERT_TRUE(test::waitUntil([&] { return refreshes() == 1; }));
    // The request is counted before the session has dealt with the reply. Waiting for the recorded
    // time keeps the clock still until the first refresh is done.
    ASSERT_TRUE(test::waitUntil([&] { return s.provider.lastRefreshTime().has_value(); }));
    s.clock.advance(5s);
    EXPECT_THROW(config.mailFrom(), AppConfigMissingException);
    EXPECT_THROW(config.auditTable(), AppConfigMissingException);
    // Two different missing keys share one limit: neither asks again 5s after the refresh.
    EXPECT_EQ(refreshes(), 1);

    s.service.setSettings(test::FakeSignInService::fullSettings());
    // With the 5s above this makes exactly 15s, which is enough for the next request.
    s.clock.advance(10s);
    // Still throws although the service now has the key: the getter answers from the map it holds,
    // and the refresh it starts brings the new one.
    EXPECT_THROW(config.mailFrom(), AppConfigMissingException);
    ASSERT_TRUE(test::waitUntil([&] { return refreshes() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return config.hasFacts() && s.provider.session()->settings->contains("mailFrom"); }));
    EXPECT_EQ(config.mailFrom(), "receipts@brelvo.invalid");
}
