/*
 * Tests how a help question is answered, from ranking the sections to the logged reply. The
 * ranking tests call the free functions on hand-made sections. The fixture runs the whole path:
 * the pages are fetched from a fake gateway, the best sections go numbered into the prompt, and
 * the numbers in the scripted model's tool call are turned back into sections. A test has to queue
 * the gateway's and the model's answers before it asks, and the request and call counts show when
 * neither was needed.
 */
#include "fake_lambda_service.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "scripted_llm_provider.h"
#include "signed_in_session.h"

#include "core/clients/partner_api_client.h"
#include "core/session/app_config.h"
#include "features/ai/services/help_answers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

HelpSection section(QString location, QString title, QString text, std::optional<QString> parent = std::nullopt)
{
    return {std::move(location), std::move(title), std::move(text), std::move(parent)};
}

// Reduces sections to their locations, so one comparison checks both which were picked and in what
// order.
QStringList locations(const QList<HelpSection>& sections)
{
    QStringList out;
    for (const HelpSection& s : sections)
        out << s.location;
    return out;
}

TEST(HelpRanking, WordsDropStopWordsShortWordsAndPluralS)
{
    // Words are lower-cased and lose their plural "s", while "bus" keeps its own. Repeats stay in
    // the list, as the next check shows, because ranking counts how often a word occurs.
    EXPECT_EQ(helpWords("How do I split the Tables?"), (QStringList{"split", "table"}));
    EXPECT_EQ(helpWords("bus tables table"), (QStringList{"bus", "table", "table"}));
    // No words are left of this question, so nothing is picked even though a section exists.
    EXPECT_TRUE(pickHelpSections("how do I", {section("a", "Tables", "tables")}).isEmpty());
}

TEST(HelpRanking, TitleWordsCountThreeTimesAndPluralsMatch)
{
    // "title" scores 1 x 3 = 3 from its heading and "body" 2 from its text, so the heading wins.
    // "none" shares no word with the question and is left out instead of ranked last.
    const QList<HelpSection> sections{
        section("body", "Other", "table table"),
        section("title", "Table", "nothing here"),
        section("none", "Fridges", "temperatures"),
    };
    EXPECT_EQ(locations(pickHelpSections("tables", sections)), (QStringList{"title", "body"}));
}

TEST(HelpRanking, TheTextBudgetPassesOverASectionThatDoesNotFit)
{
    // Ranked by how often "roster" stands in them; the dots are length without words.
    const auto text = [](int rosters, qsizetype length) {
        // "roster " is 7 characters, so text(10, 20000) is 70 characters of words and 19930 dots.
        // The length must be at least that of the words.
        const QString words = QString("roster ").repeated(rosters);
        return words + QString(length - words.size(), '.');
    };
    // The order by rank is big, mid, small. After the 20000 characters of "big", the 5000 of "mid"
    // are too many but the 3000 of "small" still fit, so a section that is too long does not end
    // the picking.
    const QList<HelpSection> sections{
        section("mid", "Roster", text(5, 5000)),
        section("big", "Roster", text(10, 20000)),
        section("small", "Roster", text(2, 3000)),
    };
    EXPECT_EQ(locations(pickHelpSections("roster", sections)), (QStringList{"big", "small"}));
    // The best section is taken even when it is over the budget by itself, so a match never leaves
    // the model without text. After it not even 10 characters fit.
    const QList<HelpSection> huge{section("huge", "Roster", text(3, 30000)), section("next", "Roster", text(1, 10))};
    EXPECT_EQ(locations(pickHelpSections("roster", huge)).first(), "huge");
    EXPECT_EQ(locations(pickHelpSections("roster", huge)), (QStringList{"huge"}));
}

TEST(HelpRanking, SectionsTakeTheirPagesTitleAsParent)
{
    // The page "a" comes after its own section "a#b", so the parent title must be found whatever
    // the order. "c" has no text and 7 is not an object; both are skipped, which leaves two.
    const QJsonArray docs{QJsonObject{{"location", "a#b"}, {"title", "Split"}, {"text", "split text"}},
                          QJsonObject{{"location", "a"}, {"title", "Bills"}, {"text", "page text"}},
                          QJsonObject{{"location", "c"}, {"title", "Empty"}}, 7};
    const QList<HelpSection> sections = helpSectionsFrom(docs);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].label(), "Bills \u203A Split");
    EXPECT_EQ(sections[1].label(), "Bills");
    EXPECT_EQ(sections[0].url("https://help.example/"), "https://help.example/a#b");
}

// The gateway fake serves the help pages at "aiApiUrl"; the model is scripted.
class HelpAnswersAgainstFake : public testing::Test {
protected:
    // The fake's address goes into the settings before the sign-in. The credentials are fetched
    // after it and handed to the fake, which checks the request signatures against them;
    // TearDown() fails a test that left any signature problem.
    void SetUp() override
    {
        fake.serve("/ai");
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("aiApiUrl", fake.baseUrl().toString() + "/ai");
        s.service.setSettings(settings);
        s.signIn();
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
    }
    void TearDown() override { EXPECT_TRUE(fake.signatureProblems().isEmpty()); }

    // Queues the pages for one request only. A test that causes a second fetch has to queue
    // another answer.
    void servePages()
    {
        fake.answerNext(200, QJsonDocument(QJsonObject{
                                               {"ok", true},
                                               {"docs", QJsonArray{
                                                            QJsonObject{{"location", "sales/split"},
                                                                        {"title", "Split the bill"},
                                                                        {"text", "Tap Split to split a bill."}},
                                                            QJsonObject{{"location", "sales/split#equal"},
                                                                        {"title", "Equal shares"},
                                                                        {"text", "Split the bill in equal shares."}},
                                                            QJsonObject{{"location", "food/fridge"},
                                                                        {"title", "Fridges"},
                                                                        {"text", "Log a fridge temperature."}},
                                                        }},
                                           })
                                 .toJson());
    }
    // The spaces around the answer are there to be trimmed; the tests expect "Tap Split.".
    static ChatResponse answerWith(QJsonArray sources, bool covered)
    {
        return test::ScriptedLlmProvider::tools(
            {{"t1", "help.answer", {{"answer", "  Tap Split.  "}, {"sources", sources}, {"covered", covered}}}});
    }

    // The members are built before SetUp() runs, so the URL is passed as a lambda and read at the
    // time of use, when the settings are in place. "help" refers to the members above it and must
    // stay last, so that it is destroyed first.
    test::SignedInSession s;
    test::FakeLambdaService fake;
    test::ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    AppConfig config{&s.provider};
    HelpAnswers help{std::make_shared<PartnerApiClient>(
                         s.provider, [this] { return config.aiApiUrl(); }, s.clock),
                     model, sink, [] { return std::optional<QString>("s1"); }, [this] { return config.aiApiUrl(); },
                     s.clock};
};

TEST_F(HelpAnswersAgainstFake, AQuestionIsAnsweredFromThePickedSectionsWithItsSources)
{
    servePages();
    // The sources are section numbers counted from 1. The second 2 is a repeat, 0 and 9 are out of
    // range, and 1.7 is cut to 1. Rounding it would give 2 again and lose the first section.
    model.then(answerWith({2, 2, 0, 9, 1.7}, true));
    const HelpAnswer answer = test::runTask(help.ask("How do I split the bill?"));

    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests()[0].path, "/ai");
    EXPECT_EQ(fake.requests()[0].body, R"({"op":"helpPages","siteId":"s1"})");
    ASSERT_EQ(model.calls().size(), 1u);
    const auto& call = model.calls()[0];
    EXPECT_EQ(call.surface, "helpAnswer");
    EXPECT_EQ(call.system, HelpAnswers::systemPrompt());
    ASSERT_EQ(call.tools.size(), 1);
    EXPECT_EQ(call.tools[0].name, "help.answer");
    // The fridge page shares no word with the question and is not sent. A section is headed by its
    // page's title and its own, a page by its title alone.
    EXPECT_EQ(call.messages[0].text,
              QString("Help sections:\n\n[1] Split the bill\nTap Split to split a bill.\n\n"
                      "[2] Split the bill \u203A Equal shares\nSplit the bill in equal shares.\n\n"
                      "Question: How do I split the bill?"));

    EXPECT_EQ(answer.answer, "Tap Split.");
    EXPECT_TRUE(answer.covered);
    EXPECT_EQ(locations(answer.sources), (QStringList{"sales/split#equal", "sales/split"}));
    ASSERT_EQ(sink.records.size(), 1);
    EXPECT_EQ(sink.records[0].surface, "helpAnswer");
    EXPECT_EQ(sink.records[0].conversationId.size(), 14);
    // The log entry is the trimmed answer followed by one source location per line.
    EXPECT_EQ(sink.records[0].assistantText, QString("Tap Split.\nsales/split#equal\nsales/split"));
    EXPECT_FALSE(sink.records[0].systemPrompt.has_value());

    // The pages are fetched once; stop words alone ask nobody.
    model.then(answerWith({}, false));
    // An answer marked as not covered is still shown; only the log puts a mark in front of it.
    const HelpAnswer notCovered = test::runTask(help.ask("fridge?"));
    EXPECT_FALSE(notCovered.covered);
    EXPECT_EQ(notCovered.answer, "Tap Split.");
    EXPECT_TRUE(sink.records[1].assistantText->startsWith("[not covered] Tap Split."));
    // Without any picked section the answer is empty, and neither the model nor the log hears of
    // the question. That is why both counts below stop at 2.
    EXPECT_TRUE(test::runTask(help.ask("how do I do that?")).answer.isEmpty());
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(model.calls().size(), 2u);
    EXPECT_EQ(sink.records.size(), 2);
}

TEST_F(HelpAnswersAgainstFake, AReplyWithoutTheToolIsItsTextWithNoSources)
{
    servePages();
    // Plain text in place of the tool call is accepted: it is trimmed, counts as covered and cites
    // nothing.
    model.then(test::ScriptedLlmProvider::text(" Use Split. "));
    const HelpAnswer answer = test::runTask(help.ask("split"));
    EXPECT_EQ(answer.answer, "Use Split.");
    EXPECT_TRUE(answer.covered);
    EXPECT_TRUE(answer.sources.isEmpty());
}

TEST_F(HelpAnswersAgainstFake, ARefusedLoadKeepsNothingAndTheNextQuestionTriesAgain)
{
    fake.answerNext(403, R"({"ok":false,"code":"no_session"})");
    try {
        test::runTask(help.ask("split"));
        // ADD_FAILURE() records the failure and goes on, unlike FAIL(), so the second half of the
        // test still runs.
        ADD_FAILURE() << "the refused pages did not fail the question";
    } catch (const HelpPagesException& error) {
        EXPECT_EQ(error.userMessage(), "help pages 403 no_session");
    }
    servePages();
    model.then(answerWith({1}, true));
    EXPECT_EQ(test::runTask(help.ask("split")).sources.size(), 1);
    // Two requests prove that the refused load was not remembered as the pages.
    EXPECT_EQ(fake.requests().size(), 2);
}

}  // namespace
}  // namespace brelvo
