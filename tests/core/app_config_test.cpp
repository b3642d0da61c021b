#include "signed_in_session.h"

#include "core/app_config.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

struct SettingCase {
    const char* name;
    QJsonObject settings;
    std::function<QString()> read;
    QString expected;
};

class Settings : public ::testing::TestWithParam<SettingCase> {
protected:
    void SetUp() override { registerCredentialProvider(&s.provider); }
    void TearDown() override { registerCredentialProvider(nullptr); }
    void signInWith(const std::optional<QJsonObject>& settings)
    {
        s.service.setSettings(settings);
        s.signIn();
    }
    int refreshes() const { return s.service.callsTo("/auth/refresh"); }

    test::SignedInSession s;
};

QString yes(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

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
    EXPECT_EQ(GetParam().read(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Settings,
    ::testing::Values(
        SettingCase{"regionGiven", {{"region", "us-west-2"}}, [] { return AppConfig::region(); }, "us-west-2"},
        SettingCase{"regionEmpty", {{"region", ""}}, [] { return AppConfig::region(); }, "ap-southeast-2"},
        SettingCase{"regionNotText", {{"region", 3}}, [] { return AppConfig::region(); }, "ap-southeast-2"},
        SettingCase{"requiredGiven", {{"dataTable", "brelvo-data"}}, [] { return AppConfig::dataTable(); }, "brelvo-data"},
        SettingCase{"optionalAbsent", {{"dataTable", "t"}}, [] { return AppConfig::payApiUrl(); }, ""},
        SettingCase{"bedrockDefault", {}, [] { return AppConfig::bedrockModelId(); }, "au.anthropic.claude-sonnet-4-6"},
        SettingCase{"whisper", {{"sttProvider", "whisper"}}, [] { return AppConfig::sttProvider(); }, "whisper"},
        SettingCase{"whisperOtherCase", {{"sttProvider", "Whisper"}}, [] { return AppConfig::sttProvider(); }, "transcribe"},
        SettingCase{"liveTranscribe", {{"liveSttProvider", "transcribe"}}, [] { return AppConfig::liveSttProvider(); }, "transcribe"},
        SettingCase{"liveOther", {{"liveSttProvider", "on"}}, [] { return AppConfig::liveSttProvider(); }, "off"},
        SettingCase{"gateway", {{"aiRoute", "gateway"}, {"aiApiUrl", "https://ai"}}, [] { return yes(AppConfig::aiViaGateway()); }, "true"},
        SettingCase{"gatewayWithoutUrl", {{"aiRoute", "gateway"}}, [] { return yes(AppConfig::aiViaGateway()); }, "false"},
        SettingCase{"hasFacts", {{"dataTable", "t"}}, [] { return yes(AppConfig::hasFacts()); }, "true"},
        SettingCase{"hasNoFacts", {{"dataTable", ""}}, [] { return yes(AppConfig::hasFacts()); }, "false"},
        SettingCase{"modelSkipsAnthropic", kModels, [] { return AppConfig::aiModelFor("menu"); }, "au.model-x"},
        SettingCase{"modelPlainText", kModels, [] { return AppConfig::aiModelFor("help"); }, "gpt-local"},
        SettingCase{"modelEmpty", kModels, [] { return AppConfig::aiModelFor("blank"); }, "au.default"},
        SettingCase{"modelNumber", kModels, [] { return AppConfig::aiModelFor("number"); }, "au.default"},
        SettingCase{"modelUnknownSurface", kModels, [] { return AppConfig::aiModelFor("roster"); }, "au.default"},
        SettingCase{"modelsNotAMap", {{"aiModels", "bedrock:x"}}, [] { return AppConfig::aiModelFor("menu"); },
                    "au.anthropic.claude-sonnet-4-6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, WithoutASessionEveryRequiredKeyIsMissingAndNothingIsAsked)
{
    for (const auto& read : std::vector<std::function<QString()>>{
             AppConfig::dataTable, AppConfig::auditTable, AppConfig::productMediaBucket,
             AppConfig::foodSafetyMediaBucket, AppConfig::siteBackupsBucket, AppConfig::voiceSamplesBucket,
             AppConfig::mailFrom, AppConfig::partnerApiUrl}) {
        try {
            read();
            ADD_FAILURE() << "no exception";
        } catch (const AppConfigMissingException& missing) {
            EXPECT_TRUE(QString(missing.what()).startsWith(
                "AppConfigMissingException: network is unreachable, the sign-in service has not sent \""));
            EXPECT_TRUE(QString(missing.what()).endsWith("\"" + missing.key() + "\" yet"));
        }
    }
    EXPECT_EQ(AppConfig::advisorUrl(), "");
    EXPECT_EQ(s.service.requests().size(), 0);
}

TEST_F(Settings, AMissingKeyAsksForTheSettingsAtMostEvery15Seconds)
{
    signInWith(QJsonObject{{"dataTable", "t"}});
    EXPECT_EQ(AppConfig::payApiUrl(), "");   // the map is there: an absent optional key asks nothing
    EXPECT_EQ(refreshes(), 0);

    EXPECT_THROW(AppConfig::mailFrom(), AppConfigMissingException);
    ASSERT_TRUE(test::waitUntil([&] { return refreshes() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return s.provider.lastRefreshTime().has_value(); }));
    s.clock.advance(5s);
    EXPECT_THROW(AppConfig::mailFrom(), AppConfigMissingException);
    EXPECT_THROW(AppConfig::auditTable(), AppConfigMissingException);
    EXPECT_EQ(refreshes(), 1);

    s.service.setSettings(test::FakeSignInService::fullSettings());
    s.clock.advance(10s);
    EXPECT_THROW(AppConfig::mailFrom(), AppConfigMissingException);
    ASSERT_TRUE(test::waitUntil([&] { return refreshes() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return AppConfig::hasFacts() && s.provider.session()->settings->contains("mailFrom"); }));
    EXPECT_EQ(AppConfig::mailFrom(), "receipts@brelvo.invalid");
}
