/*
 * Tests the reporting assistant in three layers: the prompt, the query tool with the chat on top
 * of it, and the tool against PostgreSQL. ReportingAgainstFake scripts both the service and the
 * model, so it checks what is sent and how replies become chat entries. ReportingToolOnPostgres
 * runs real SQL, once through the tool and once straight against the service, because the client
 * and the database refuse different things at different points. Both fixtures put their fakes into
 * a provider container through overrides, and the container only borrows them.
 */
#include "fake_lambda_service.h"
#include "print_transcript.h"
#include "recording_ai_log_sink.h"
#include "reporting_on_postgres.h"
#include "run_task.h"
#include "scripted_llm_provider.h"
#include "signed_in_session.h"

#include "base/clock_provider.h"
#include "core/permissions/permission_providers.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/reporting_chat_controller.h"
#include "features/ai/services/reporting_tools.h"
#include "features/ai/services/tool_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Auckland is 13 hours ahead of UTC in December, so this moment is still 20:30 on Sunday the 13th
// in UTC. A date taken in the wrong zone would therefore show up as 2026-12-13. The golden file
// below carries the date in its name and has to change with this value.
const QDateTime kMondayMorning(QDate(2026, 12, 14), QTime(9, 30), QTimeZone("Pacific/Auckland"));

TEST(ReportingPrompt, MatchesTheGoldenPromptForAFixedMorning)
{
    const QString prompt = buildReportingSystemPrompt(kMondayMorning);
    test::expectGolden("features/ai/golden/reporting_prompt_2026-12-14.txt", prompt);
    EXPECT_EQ(reportingPromptDate(kMondayMorning), "2026-12-14");
    EXPECT_TRUE(prompt.endsWith("ORDER BY hour\n"));
    // The template's placeholder must be gone from the finished prompt.
    EXPECT_FALSE(prompt.contains("{date}"));
    // A heading is followed by its text at once.
    const QStringList lines = prompt.split('\n');
    // The prompt ends in a newline, so the last part of the split is empty. Stopping one short
    // keeps lines[i + 1] in range.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith("## "))
            EXPECT_FALSE(lines[i + 1].isEmpty()) << lines[i].toStdString();
    }
}

// The reporting fake at "dsqlProxyUrl", the scripted model and the shared registry in one
// container, with the shop "site-1" open and a manager at the till.
class ReportingAgainstFake : public testing::Test {
protected:
    void SetUp() override
    {
        // The clock gets its zone and its time before the container exists, so whatever reads it
        // there finds the fixed morning.
        s.clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        s.clock.setNow(kMondayMorning);
        fake.serve("/query");
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("dsqlProxyUrl", fake.baseUrl().toString() + "/query");
        s.service.setSettings(settings);
        s.signIn();
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
        // The overrides wrap members of this fixture in shared pointers whose deleters do nothing.
        // The fixture keeps ownership; an ordinary deleter would free objects that were never
        // allocated on their own.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
            currentSiteIdProvider.overrideWithValue(std::optional<QString>("site-1")),
            permissionServiceProvider.overrideWith([this](Ref&) { return permissions; }),
            llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
            aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
        });
        held = container->listen(reportingChatControllerProvider, [](const auto&) {});
    }
    void TearDown() override { EXPECT_TRUE(fake.signatureProblems().isEmpty()) << fake.signatureProblems().join(";").toStdString(); }

    // The registrar is read for its effect alone: its value is dropped, but the tool has to be in
    // the registry before it can be called by name.
    QJsonObject query(const QJsonObject& input)
    {
        container->read(reportingToolsRegistrarProvider);
        return test::runTask(container->read(toolRegistryProvider).call(kReportingQueryTool, input)).toObject();
    }
    ReportingChatController& controller() { return container->read(reportingChatControllerProvider.notifier()); }
    const ReportingChatState& state() { return container->read(reportingChatControllerProvider); }
    // All calls made here share the id "c"; the tests tell them apart by their SQL.
    static ToolCall sql(const QString& text) { return {"c", kReportingQueryTool, {{"sql", text}}}; }

    test::SignedInSession s;
    test::FakeLambdaService fake;
    test::ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    // The override reads this member when the provider is built, so a test that changes it must
    // also invalidate permissionServiceProvider.
    PermissionService permissions{.level = Permissions::manager, .enforced = true};
    // The order of these last members matters. They are destroyed from the bottom up: the
    // subscription first, then the container, and only then the objects that the container
    // borrows.
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription held;
};

TEST_F(ReportingAgainstFake, TheModelsSqlGoesTrimmedAndUnchangedForTheOpenShopOnly)
{
    fake.setRows(QJsonArray{QJsonObject{{"product_name", "Flat White"}, {"net_revenue", 2029.5}}});
    // The query asks for another shop and its text is not rewritten. What limits it is
    // "authorizedSites", which is filled from the open shop and not from anything the model wrote.
    const QJsonObject result = query({{"sql", "\n  SELECT * FROM v_sale_item WHERE site_id = 'other'  \n"}});
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests()[0].body,
              R"({"sql":"SELECT * FROM v_sale_item WHERE site_id = 'other'","authorizedSites":["site-1"]})");
    EXPECT_EQ(result.value("rowCount").toInt(), 1) << QJsonDocument(result).toJson().toStdString();
    EXPECT_EQ(result.value("rows").toArray().at(0).toObject().value("product_name").toString(), "Flat White");

    fake.answerNext(200, R"({"ok":true,"rows":[]})");
    const QJsonObject none = query({{"sql", "SELECT 1"}});
    EXPECT_EQ(none.value("rowCount").toInt(), 0);
    EXPECT_EQ(none.value("rows").toArray().size(), 0);
}

TEST_F(ReportingAgainstFake, RefusalsComeBackAsErrorsAndOnlyTheServiceIsAsked)
{
    // The service refuses with HTTP 200 and "ok" false, so the status alone does not tell. The
    // tool gives back its message as an "error" field, which the model can read, and leaves out
    // the code.
    fake.answerNext(200, R"({"ok":false,"error":"syntax error at FROM","code":"42601"})");
    EXPECT_EQ(query({{"sql", "SELECT FROM FROM"}}),
              QJsonObject({{"error", "Reporting query failed: syntax error at FROM"}}));
    EXPECT_EQ(fake.requests().size(), 1);

    // From here on nothing may reach the service: blank SQL, no SQL, an empty site id and no site
    // id are each answered by the tool itself. The request count at the end is still the 1 from
    // the refusal above.
    EXPECT_EQ(query({{"sql", " \n "}}), QJsonObject({{"error", "sql is required"}}));
    EXPECT_EQ(query({}), QJsonObject({{"error", "sql is required"}}));
    container->read(currentSiteIdProvider.notifier()).set(QString());
    EXPECT_EQ(query({{"sql", "SELECT 1"}}), QJsonObject({{"error", "No active site selected to report on."}}));
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(query({{"sql", "SELECT 1"}}), QJsonObject({{"error", "No active site selected to report on."}}));
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(ReportingAgainstFake, StaffWhoMayNotSeeReportsGetNoRows)
{
    permissions = PermissionService{.level = Permissions::staff,
                                    .enforced = true,
                                    .requirements = {{Capability::viewReports, Permissions::manager}}};
    // The provider has to be rebuilt to see the new permissions. Staff rank below the manager
    // level that viewing reports requires here, so the tool answers with an error and sends no
    // request.
    container->invalidate(permissionServiceProvider);
    EXPECT_EQ(query({{"sql", "SELECT 1"}}),
              QJsonObject({{"error", "The staff member signed in may not view sales reports."}}));
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(ReportingAgainstFake, AnAnswerCarriesTheRowsOfTheTurnsLastSuccessfulQuery)
{
    fake.setRows(QJsonArray{QJsonObject{{"day", "Mon"}, {"total", 10}}, QJsonObject{{"day", "Tue"}, {"total", 12}}});
    // The column order is part of this check. QJsonObject keeps its keys sorted, which would give
    // "day" before "total", while the expected columns follow the raw text of the reply, "total"
    // before "day".
    fake.answerNext(200, R"({"ok":true,"rows":[{"total":10,"day":"Mon"},{"total":12,"day":"Tue"}]})");
    // The second query of the same turn fails. Its error must not displace the rows of the first,
    // which the answer still carries.
    fake.answerNext(200, R"({"ok":false,"error":"no such column"})");
    model.then(test::ScriptedLlmProvider::tools({sql("SELECT day, total"), sql("SELECT bad")}));
    model.then(test::ScriptedLlmProvider::text("Tuesday was better."));
    // The question is stored without the spaces around it. The first model call yields the two
    // queries and the second the closing text, so one turn makes two calls but one log record.
    test::runTask(controller().send("  Which day?  "));

    ASSERT_EQ(state().entries.size(), 2);
    EXPECT_EQ(state().entries[0], ReportingChatEntry::user("Which day?"));
    const ReportingChatEntry& answer = state().entries[1];
    EXPECT_EQ(answer.text, "Tuesday was better.");
    ASSERT_TRUE(answer.rows.has_value());
    EXPECT_EQ(answer.rows->rows.size(), 2);
    EXPECT_EQ(answer.rows->columns, (QStringList{"total", "day"}));
    EXPECT_FALSE(answer.truncated);
    EXPECT_FALSE(state().isSending);

    ASSERT_EQ(model.calls().size(), 2u);
    EXPECT_EQ(model.calls()[0].surface, "reportingChat");
    EXPECT_EQ(model.calls()[0].system, buildReportingSystemPrompt(kMondayMorning));
    ASSERT_EQ(model.calls()[0].tools.size(), 1);
    EXPECT_EQ(model.calls()[0].tools[0].name, "reporting.query");
    EXPECT_EQ(sink.records.size(), 1);
}

TEST_F(ReportingAgainstFake, AModelStoppedAtTheCapIsATruncatedAnswer)
{
    fake.setRows(QJsonArray{});
    // This one reply asks for a query and also carries text, and no closing reply is scripted
    // after it. The turn ends as an entry marked truncated, which is kept apart from an error.
    model.then(test::ScriptedLlmProvider::tools({sql("SELECT 1")}, "Still looking"));
    test::runTask(controller().send("Everything?"));
    ASSERT_EQ(state().entries.size(), 2);
    EXPECT_TRUE(state().entries[1].truncated);
    EXPECT_FALSE(state().entries[1].isError);
}

TEST_F(ReportingAgainstFake, AnOfflineFailureIsRetriedAsOneQuestion)
{
    // The script holds a failure for the first call and an answer for the second, so send() uses
    // up one and retry() the other.
    model.then(test::ScriptedLlmProvider::failure(
        HttpTransportException("ClientException: Connection refused", QNetworkReply::ConnectionRefusedError)));
    model.then(test::ScriptedLlmProvider::text("Sales were $120."));
    test::runTask(controller().send("How were sales?"));
    ASSERT_EQ(state().entries.size(), 2);
    // The failed entry carries the question with it, and that is what retry() sends again.
    EXPECT_EQ(state().entries[1],
              ReportingChatEntry::assistant("Can't ask questions while offline.", std::nullopt, false, true,
                                            QString("How were sales?")));

    test::runTask(controller().retry());
    // Still two entries: the retry takes the place of the failed question and its error, where
    // adding to them would give four.
    ASSERT_EQ(state().entries.size(), 2);
    EXPECT_EQ(state().entries[0], ReportingChatEntry::user("How were sales?"));
    EXPECT_EQ(state().entries[1].text, "Sales were $120.");
    EXPECT_FALSE(state().entries[1].isError);

    // Nothing to retry after an ordinary answer, and nothing to send in spaces.
    test::runTask(controller().retry());
    // Spaces trim to nothing, so no entry is added. The model's call count stays at 2 after both
    // of these calls.
    test::runTask(controller().send("   "));
    EXPECT_EQ(state().entries.size(), 2);
    EXPECT_EQ(model.calls().size(), 2u);
}

TEST_F(ReportingAgainstFake, AnyOtherFailureNamesItsDetails)
{
    model.then(test::ScriptedLlmProvider::failure(std::runtime_error("model refused")));
    test::runTask(controller().send("Why?"));
    ASSERT_EQ(state().entries.size(), 2);
    // Failures that are not recognised show a general text followed by the exception's own words,
    // and keep the question for a retry.
    EXPECT_EQ(state().entries[1].text, "Something went wrong answering that. Try again, or ask it a different way.\n\n"
                                       "Details: model refused");
    EXPECT_EQ(state().entries[1].retryText, QString("Why?"));

    // A shop whose settings name no model is told so, and what to set, not given a failure.
    model.then(test::ScriptedLlmProvider::failure(AiNotSetUpException()));
    test::runTask(controller().send("Why not?"));
    // A new question leaves the failed one standing, unlike a retry, so the count goes from 2 to 4
    // and the new answer is at index 3.
    ASSERT_EQ(state().entries.size(), 4);
    EXPECT_EQ(state().entries[3].text, AiNotSetUpException().userMessage());
    EXPECT_TRUE(state().entries[3].text.startsWith("The AI assistant is not set up for this shop"));
}

// The tool against the reporting service as it must run a model's SQL, on PostgreSQL: this shop
// "site-1" has two sold lines, another shop one.
class ReportingToolOnPostgres : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the SQL below: PostgreSQL looks up reporting.authorized_sites() when
        // it creates the view, so the function must exist by then.
        reporting.start(QTimeZone("Pacific/Auckland"), kMondayMorning);
        reporting.pg.exec(R"(
            CREATE TABLE sale_item (site_id text, product_name text, net_amount numeric);
            CREATE VIEW v_sale_item AS SELECT product_name, net_amount FROM sale_item
                WHERE site_id = ANY (reporting.authorized_sites());
            INSERT INTO sale_item VALUES ('site-1', 'Flat white', 5.5), ('site-1', 'Scone', 4),
                                         ('site-2', 'Elsewhere', 99);
        )");
        // The model and the log are not overridden, because these tests call the tool directly and
        // never go through the chat.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&reporting.s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&reporting.s.clock, [](Clock*) {})),
            currentSiteIdProvider.overrideWithValue(std::optional<QString>("site-1")),
            permissionServiceProvider.overrideWithValue(
                PermissionService{.level = Permissions::manager, .enforced = true}),
        });
        container->read(reportingToolsRegistrarProvider);
    }
    QJsonObject query(const QString& sql)
    {
        return test::runTask(container->read(toolRegistryProvider).call(kReportingQueryTool, {{"sql", sql}}))
            .toObject();
    }
    // What the service itself answers, past the client's own check.
    QString refusalOf(const QString& sql)
    {
        try {
            reporting.service.query(sql, {"site-1"});
        } catch (const std::exception& refusal) {
            return QString::fromUtf8(refusal.what());
        }
        return {};
    }

    test::ReportingOnPostgres reporting;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(ReportingToolOnPostgres, APlainSelectReadsThisShopsRowsOnly)
{
    // The table holds three rows and the view lets through the two of "site-1". The 99 of "site-2"
    // would show up here as a third row.
    const QJsonObject result = query("SELECT product_name, net_amount FROM v_sale_item ORDER BY product_name");
    EXPECT_EQ(result.value("rowCount").toInt(), 2) << QJsonDocument(result).toJson().toStdString();
    EXPECT_EQ(result.value("rows").toArray(),
              (QJsonArray{QJsonObject{{"product_name", "Flat white"}, {"net_amount", 5.5}},
                          QJsonObject{{"product_name", "Scone"}, {"net_amount", 4}}}));
    // Asking for every site reads no more: the service keeps to the signed-in site.
    EXPECT_EQ(query("SELECT count(*) AS n FROM v_sale_item WHERE product_name <> 'x'").value("rows"),
              (QJsonArray{QJsonObject{{"n", 2}}}));
}

TEST_F(ReportingToolOnPostgres, SetConfigASecondStatementAndABreakOutNeverLeaveTheDevice)
{
    // Three shapes of SQL that must stop at the client: a call that changes a setting, a second
    // statement, and a closing parenthesis that would end a subquery placed around the text.
    for (const char* sql :
         {"SELECT set_config('brelvo.sites', 'site-2', false), count(*) FROM v_sale_item",
          "SELECT 1; DELETE FROM v_sale_item", "SELECT count(*) FROM v_sale_item) q; SELECT * FROM sale_item --"}) {
        const QString error = query(QString::fromUtf8(sql)).value("error").toString();
        // The wording tells the two sides apart. "Reporting query refused: " is the client's own
        // check, while an error from the service reads "Reporting query failed: ". The empty query
        // list below confirms that nothing was sent.
        EXPECT_TRUE(error.startsWith("Reporting query refused: ")) << sql << " gave " << error.toStdString();
    }
    EXPECT_TRUE(reporting.fake.queries().isEmpty());
}

TEST_F(ReportingToolOnPostgres, TheServiceItselfRunsOneReadOnlyStatementForTheSiteOnly)
{
    // The texts expected in this test are PostgreSQL's own messages. They depend on the server's
    // wording and on its messages being in English.
    EXPECT_EQ(refusalOf("SELECT 1; SELECT 2"), "cannot insert multiple commands into a prepared statement");
    EXPECT_TRUE(refusalOf("SELECT count(*) FROM v_sale_item) q; DROP TABLE sale_item; --").contains("syntax error"));
    EXPECT_EQ(refusalOf("SELECT set_config('role', 'postgres', false)"), "permission denied to set role \"postgres\"");
    // The table itself is closed to the role, so the view with its site filter is the only way to
    // the rows.
    EXPECT_EQ(refusalOf("SELECT * FROM sale_item"), "permission denied for table sale_item");
    // The role may only read the views; the read-only transaction would refuse the delete after it.
    EXPECT_EQ(refusalOf("WITH gone AS (DELETE FROM v_sale_item RETURNING 1) SELECT count(*) FROM gone"),
              "permission denied for view v_sale_item");
    // The third argument, true, limits a setting to the current transaction, and read-only mode
    // still cannot be switched off from inside the query.
    EXPECT_EQ(refusalOf("SELECT set_config('transaction_read_only', 'off', true)"),
              "transaction read-write mode must be set before any query");
    // A setting changed by the query binds no site: the site comes from the role it runs as.
    EXPECT_EQ(reporting.service
                  .query("SELECT set_config('brelvo.sites', 'site-2', true) AS s, "
                         "(SELECT count(*) FROM v_sale_item) AS n",
                         {"site-1"})
                  .at(0)
                  .toObject()
                  .value("n"),
              2);
    // Counts the table directly, not through the view. All three rows are still there after the
    // attempts to delete and to drop.
    EXPECT_EQ(reporting.pg.rows("SELECT count(*) AS n FROM sale_item").at(0).toObject().value("n"), 3);
}

TEST(ReportingRows, OnlyReportingQueriesWithRowsCount)
{
    const auto outcome = [](QString name, QJsonValue result) {
        return ToolOutcome{.executed = true, .call = {"c", std::move(name), {}}, .result = std::move(result)};
    };
    const QList<ToolOutcome> outcomes{
        outcome("reporting.query", QJsonObject{{"rows", QJsonArray{QJsonObject{{"a", 1}, {"b", 2}}, 5}}}),
        outcome("reporting.query", QJsonObject{{"error", "x"}}),
        outcome("forms.list", QJsonObject{{"rows", QJsonArray{QJsonObject{{"b", 2}}}}}),
    };
    const auto rows = ReportingChatController::rowsFrom(outcomes);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (ReportingRows{{"a", "b"}, {QJsonObject{{"a", 1}, {"b", 2}}}}));
    // Column names given with the result win over the order of the row's keys. The row alone would
    // give "a" before "b", since QJsonObject sorts them.
    const auto ordered = ReportingChatController::rowsFrom(
        {outcome("reporting.query", QJsonObject{{"columns", QJsonArray{"b", "a"}}, {"rows", QJsonArray{QJsonObject{{"a", 1}, {"b", 2}}}}})});
    EXPECT_EQ(ordered->columns, (QStringList{"b", "a"}));
    // With just an error and another tool's rows there is no table at all, which is not the same
    // as an empty one.
    EXPECT_FALSE(ReportingChatController::rowsFrom({outcomes[1], outcomes[2]}).has_value());
}

}  // namespace
}  // namespace brelvo
