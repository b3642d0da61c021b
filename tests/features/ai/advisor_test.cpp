#include "fake_lambda_service.h"
#include "run_task.h"
#include "signed_in_session.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "core/session/auth_providers.h"
#include "exceptions/format_exception.h"
#include "features/ai/data/advisor_remote_repository.h"
#include "features/ai/ui/advisor/finding_look.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The advisor fake behind a relay, named by "advisorUrl"; botocore checks every signature.
class AdvisorAgainstFake : public testing::Test {
protected:
    void SetUp() override
    {
        fake.serve("/advisor");
        signInWith(address());
    }
    void TearDown() override
    {
        EXPECT_TRUE(fake.signatureProblems().isEmpty()) << fake.signatureProblems().join('\n').toStdString();
    }

    QString address() const { return relay.urlFor(fake.baseUrl()).toString() + "/advisor"; }
    void signInWith(const QString& advisorUrl)
    {
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("advisorUrl", advisorUrl);
        s.service.setSettings(settings);
        s.signIn();
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
    }
    AdvisorException refusal()
    {
        try {
            test::runTask(repository.fetch("site-1"));
        } catch (const AdvisorException& error) {
            return error;
        }
        ADD_FAILURE() << "the briefing did not fail";
        return AdvisorException("");
    }
    bool waitForTimerIn(Clock::Duration due)
    {
        return test::waitUntil([&] { return s.clock.nextDueIn() == due; });
    }

    test::SignedInSession s;
    test::FakeLambdaService fake;
    test::TcpRelay relay{QStringLiteral("127.0.0.1"), static_cast<quint16>(fake.baseUrl().port())};
    AdvisorRemoteRepository repository{s.provider, s.clock};
};

TEST_F(AdvisorAgainstFake, TheSiteGoesSignedAndTheBriefingComesBackInOrder)
{
    fake.answerNext(200, R"({"briefing":{"siteId":"site-1","covers":"2026-12-14","generatedAt":"2026-12-14T06:00:00Z",
        "now":[{"id":"f1","type":"no_takings","horizon":"now","severity":3,"confidence":0.8,
                "values":{"pattern":"p","headline":"h","inDays":"3 days","items":["a",2],"count":4},
                "refs":[{"kind":"product","id":"a b"}],"pinned":true}],
        "ahead":[{"type":"next_big_day","horizon":"ahead","severity":2.0}]}})");
    const Briefing briefing = test::runTask(repository.fetch("site-1"));

    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests()[0].body, R"({"siteId":"site-1"})");
    EXPECT_EQ(fake.requests()[0].header("content-type"), "application/json");
    EXPECT_EQ(briefing.covers, "2026-12-14");
    EXPECT_EQ(briefing.generatedAt.toString(Qt::ISODate).toStdString(), "2026-12-14T06:00:00Z");
    ASSERT_EQ(briefing.now.size(), 1);
    const Finding& finding = briefing.now[0];
    EXPECT_EQ(finding.severity, FindingSeverity::high);
    EXPECT_EQ(finding.confidence, 0.8);
    EXPECT_EQ(finding.lines(), (QStringList{"a", "2"}));
    const std::vector<std::pair<QString, QString>> facts{{"pattern", "p"}, {"headline", "h"}, {"inDays", "3 days"}};
    EXPECT_EQ(finding.facts(), facts);
    EXPECT_EQ(finding.refs, (QList<FindingRef>{{"product", "a b"}}));
    ASSERT_EQ(briefing.ahead.size(), 1);
    EXPECT_EQ(briefing.ahead[0].horizon, FindingHorizon::ahead);
    EXPECT_EQ(briefing.ahead[0].severity, FindingSeverity::medium);
}

TEST_F(AdvisorAgainstFake, FailedRepliesGiveTheirSentencesAndCodes)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QByteArray type;
        QString error;
        std::optional<QString> code;
    };
    const Case cases[] = {
        {"ok false", 200, R"({"ok":false,"error":"No access.","code":"site_forbidden"})", "application/json", "No access.",
         QString("site_forbidden")},
        {"500 with JSON", 500, R"({"error":"Down for a bit.","code":"busy"})", "application/json", "Down for a bit.",
         QString("busy")},
        {"500 without error", 500, R"({})", "application/json", "The Briefing could not be loaded.", std::nullopt},
        {"500 HTML", 500, "<html>oops</html>", "text/html", "The Briefing could not be loaded (500).", std::nullopt},
        {"200 list", 200, "[1]", "application/json", "The Briefing could not be loaded (200).", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.answerNext(c.status, c.body, c.type);
        const AdvisorException error = refusal();
        EXPECT_EQ(error.error(), c.error);
        EXPECT_EQ(error.code(), c.code);
    }
}

TEST_F(AdvisorAgainstFake, AnEmptyAdvisorUrlIsUnconfiguredWithoutTraffic)
{
    signInWith("");
    const AdvisorException error = refusal();
    EXPECT_EQ(error.code(), QString("unconfigured"));
    EXPECT_EQ(error.toString(), "AdvisorException(unconfigured): The Briefing is not configured on this build.");
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(AdvisorAgainstFake, AReplyOfTheWrongShapeIsAFormatFailure)
{
    for (const QByteArray& body : {QByteArray(R"({"briefing":{"now":"x"}})"),
                                  QByteArray(R"({"briefing":{"now":[{"values":{"a":null}}]}})"),
                                  QByteArray(R"({"briefing":{"now":[3]}})"), QByteArray(R"({"ok":true})")}) {
        SCOPED_TRACE(body.toStdString());
        fake.answerNext(200, body);
        EXPECT_THROW(test::runTask(repository.fetch("site-1")), FormatException);
    }
}

TEST_F(AdvisorAgainstFake, TwoConnectionFailuresThenTheBriefingAfter250And750Ms)
{
    relay.cut();
    fake.answerNext(200, R"({"briefing":{}})");
    const qint64 start = s.clock.nowMicros();
    auto task = repository.fetch("site-1");
    ASSERT_TRUE(waitForTimerIn(250ms));
    s.clock.advance(250ms);
    ASSERT_TRUE(waitForTimerIn(750ms));
    relay.restore();
    s.clock.advance(750ms);
    EXPECT_TRUE(test::runTask(std::move(task)).isQuiet());
    EXPECT_EQ(s.clock.nowMicros() - start, 1'000'000);
}

TEST_F(AdvisorAgainstFake, AnAdvisorThatNeverAnswersEndsEachOfThreeAttemptsAt35Seconds)
{
    for (int i = 0; i < 3; ++i)
        fake.stallNext();
    auto task = repository.fetch("site-1");
    for (const auto pause : {250ms, 750ms}) {
        ASSERT_TRUE(waitForTimerIn(35s));
        s.clock.advance(35s);
        ASSERT_TRUE(waitForTimerIn(pause));
        s.clock.advance(pause);
    }
    ASSERT_TRUE(waitForTimerIn(35s));
    s.clock.advance(35s);
    EXPECT_THROW(test::runTask(std::move(task)), TimeoutException);
    EXPECT_FALSE(s.clock.nextDueIn().has_value());
}

TEST(BriefingProvider, WithoutASiteItFailsWithoutAsking)
{
    test::SignedInSession s;
    ProviderContainer container({
        awsCredentialProviderProvider.overrideWithValue(std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
    });
    const ProviderSubscription held = container.listen(briefingProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(briefingProvider).isLoading(); }));
    try {
        std::rethrow_exception(container.read(briefingProvider).error());
    } catch (const AdvisorException& error) {
        EXPECT_EQ(error.code(), QString("no_site_selected"));
        EXPECT_EQ(error.error(), "No shop is selected.");
    }
}

Finding decoded(const QByteArray& json)
{
    const QByteArray briefing = R"({"now":[)" + json + "]}";
    const QJsonObject object = QJsonDocument::fromJson(briefing).object();
    return briefingFromJson(object, jsonKeyOrder(briefing), QDateTime()).now.front();
}

TEST(FindingDecoding, SeverityAndHorizonReadOnlyTheirExactValues)
{
    struct Case {
        QByteArray json;
        FindingSeverity severity;
        FindingHorizon horizon;
    };
    const Case cases[] = {
        {R"({"severity":3})", FindingSeverity::high, FindingHorizon::now},
        {R"({"severity":3.0})", FindingSeverity::high, FindingHorizon::now},
        {R"({"severity":2,"horizon":"ahead"})", FindingSeverity::medium, FindingHorizon::ahead},
        {R"({"severity":1,"horizon":"AHEAD"})", FindingSeverity::low, FindingHorizon::now},
        {R"({"severity":"3"})", FindingSeverity::low, FindingHorizon::now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const Finding finding = decoded(c.json);
        EXPECT_EQ(finding.severity, c.severity);
        EXPECT_EQ(finding.horizon, c.horizon);
    }
}

TEST(FindingDecoding, AnUnreadableGeneratedAtIsTheTimeOfDecoding)
{
    const QDateTime decodedAt(QDate(2026, 12, 14), QTime(9, 30), QTimeZone(Qt::UTC));
    const QByteArray text = R"({"generatedAt":"soon"})";
    const Briefing briefing = briefingFromJson(QJsonDocument::fromJson(text).object(), jsonKeyOrder(text), decodedAt);
    EXPECT_EQ(briefing.generatedAt, decodedAt);
    EXPECT_EQ(briefing.covers, "");
    EXPECT_TRUE(briefing.isQuiet());
}

TEST(FindingLook, HeadingTitlesAndPills)
{
    EXPECT_EQ(briefingHeading("2026-12-14"), "For Monday 14 December");
    EXPECT_EQ(briefingHeading("next week"), "");
    EXPECT_EQ(findingKindLook("no_takings").title, "Nothing rang up yesterday");
    EXPECT_EQ(findingKindLook("price_creep").title, "Price creep");
    EXPECT_EQ(findingKindLook("__").title, "Finding");
    EXPECT_EQ(humanise("lastSoldAt"), "last sold at");
    EXPECT_EQ(humanise("on_hand"), "on hand");
    EXPECT_EQ(humanise("aBC"), "a bC");

    const Finding high = decoded(R"({"type":"no_takings","severity":3})");
    ASSERT_TRUE(findingPill(high).has_value());
    EXPECT_EQ(findingPill(high)->text, "Needs attention");
    EXPECT_EQ(findingPill(high)->tone, StatusTone::fail);
    EXPECT_EQ(findingPill(decoded(R"({"severity":2})"))->text, "Worth a look");
    EXPECT_FALSE(findingPill(decoded(R"({"severity":3,"horizon":"ahead"})")).has_value());
    EXPECT_FALSE(findingPill(decoded(R"({"severity":1})")).has_value());
}

TEST(FindingLook, TheHeadlineWinsAndFactsKeepTheirOrderAndLabels)
{
    const FindingCardLook look = findingCardLook(
        decoded(R"({"values":{"pattern":"p","headline":"h","inDays":"3 days","lastSoldAt":"Monday","effect":"e"}})"));
    EXPECT_EQ(look.headline, QString("h"));
    ASSERT_EQ(look.facts.size(), 3u);
    EXPECT_EQ(look.facts[0].label + " " + look.facts[0].value, "in 3 days");
    EXPECT_EQ(look.facts[1].label + " " + look.facts[1].value, "last sold at Monday");
    EXPECT_EQ(look.facts[2].label, "");
    EXPECT_EQ(look.facts[2].value, "e");
}

TEST(FindingLook, LinesAndCardsOpenTheirRecords)
{
    const FindingCardLook lines = findingCardLook(decoded(
        R"({"values":{"items":["one","two"]},"refs":[{"kind":"product","id":"a b"},{"kind":"product","id":""}]})"));
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0].destination, QString("/products/a%20b/edit"));
    EXPECT_FALSE(lines.lines[1].destination.has_value());
    EXPECT_FALSE(lines.destination.has_value());

    EXPECT_EQ(findingCardLook(decoded(R"({"refs":[{"kind":"cashup","id":"c1"}]})")).destination, QString("/cashups"));
    EXPECT_FALSE(findingCardLook(decoded(R"({"refs":[{"kind":"cashup","id":"c1"},{"kind":"cashup","id":"c2"}]})"))
                     .destination.has_value());
    const FindingCardLook uneven =
        findingCardLook(decoded(R"({"values":{"items":["a","b","c"]},"refs":[{"kind":"layby","id":"1"},{"kind":"layby","id":"2"}]})"));
    for (const FindingLineLook& line : uneven.lines)
        EXPECT_FALSE(line.destination.has_value());

    EXPECT_EQ(destinationFor({"customer", "c/1"}), QString("/customers/customers/c%2F1"));
    EXPECT_EQ(destinationFor({"voucher", "v(1)"}), QString("/vouchers/v(1)"));
    EXPECT_EQ(destinationFor({"staff", "s1"}), QString("/settings/users"));
    EXPECT_FALSE(destinationFor({"item", ""}).has_value());
    EXPECT_FALSE(destinationFor({"supplier", "x"}).has_value());
}

}  // namespace
}  // namespace brelvo
