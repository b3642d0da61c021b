// The form builder chat's controller: turns played by a scripted model over the real tools, on a
// device of site s1 whose table is DynamoDB Local behind a relay; and its system prompt.

#include "fake_converse_service.h"
#include "food_safety_device.h"
#include "http_relay.h"
#include "recording_ai_log_sink.h"
#include "scripted_llm_provider.h"
#include "signed_in_session.h"

#include "core/session/app_config.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/ai/services/llm_provider.h"
#include "features/food_safety/ui/forms/form_builder_chat_controller.h"
#include "features/food_safety/ui/forms/tool_review_card.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using test::ScriptedLlmProvider;

// Takes the input by value and moves it into the call. Fields that are not named keep their
// defaults.
ToolCall call(const QString& id, const QString& name, QJsonObject input)
{
    return ToolCall{.id = id, .name = name, .input = std::move(input)};
}

// Sets only the four fields passed in. The defaults give an active form without a category, the
// plainest kind the prompt lists.
FoodSafetyForm form(const QString& id, const QString& name, bool active = true, std::optional<QString> category = {})
{
    FoodSafetyForm made;
    made.id = id;
    made.name = name;
    made.isActive = active;
    made.categoryId = std::move(category);
    return made;
}

// The prompt's tail and key lines are compared exactly, newlines included, because the model reads
// this text as it stands. The inactive form must be missing, the category appears only where one
// is set, and the rules are trimmed before they are put in.
TEST(AuthoringPrompt, NamesTheSiteItsRulesAndItsActiveForms)
{
    const QString prompt = buildAuthoringSystemPrompt(
        {form("f1", "Cooling", true, "c1"), form("f2", "Old", false), form("f3", "Pest")}, "s1", QStringLiteral("  No nuts.\n"));
    EXPECT_TRUE(prompt.endsWith("\n- Pest (id: f3)\n"));
    EXPECT_TRUE(prompt.contains("\n- Cooling (id: f1, category: c1)\n"));
    EXPECT_FALSE(prompt.contains("Old"));
    EXPECT_TRUE(prompt.contains("\nThe active site id is \"s1\". Always pass siteId=\"s1\" to any tool that takes a siteId.\n"));
    EXPECT_TRUE(prompt.contains("\n## Site rules\nNo nuts.\n\nWhen the user wants"));
    const QStringList lines = prompt.split('\n');
    // This finds a line that is exactly "[", not one that merely contains it. The example then
    // runs for 14 lines, from that index to index + 13, and must parse as a JSON array, so a
    // change to its length has to be made here too.
    const qsizetype example = lines.indexOf("[");
    // indexOf gives -1 when there is no such line, and the lookup at example + 13 would then read
    // an unrelated line.
    ASSERT_GT(example, 0);
    EXPECT_EQ(lines[example + 13], "]");
    EXPECT_TRUE(QJsonDocument::fromJson(lines.mid(example, 14).join('\n').toUtf8()).isArray());

    // Missing rules and rules of blanks alone read the same in the prompt, and so do no forms and
    // only inactive ones.
    const struct {
        std::optional<QString> rules;
        QList<FoodSafetyForm> forms;
    } empty[] = {{std::nullopt, {}}, {QStringLiteral(" \n\t"), {form("f2", "Old", false)}}};
    for (const auto& c : empty) {
        const QString bare = buildAuthoringSystemPrompt(c.forms, "s1", c.rules);
        EXPECT_TRUE(bare.contains("\n## Site rules\n(none set yet)\n"));
        EXPECT_TRUE(bare.endsWith("\n## Existing forms\n(none yet \u2014 this site has no forms)\n"));
    }
}

// The chip's words and the running words are both made from the call alone, so neither needs the
// tool's result.
TEST(ToolChangeWords, SummariesAndRunningWordsFollowTheCall)
{
    // A name that is not a string is treated as missing. When a patch has several keys, the
    // summary names them all, but the running words pick one: sections win over the name, and the
    // first section's trimmed title is used if it has one. Tools without a summary show their own
    // name.
    const struct {
        const char* name;
        const char* input;
        QString summary;
        QString running;
    } cases[] = {
        {"forms.create", R"({"name": "Fridge"})", "Created form \"Fridge\"", "Making the form\u2026"},
        {"forms.create", R"({"name": 3})", "Created a form", "Making the form\u2026"},
        {"forms.update", R"({"patch": {"sections": [], "name": "x"}})", "Updated name, fields", "Setting up the fields\u2026"},
        {"forms.update", R"({"patch": {"sections": [{"title": " Readings "}]}})", "Updated fields",
         "Setting up \"Readings\"\u2026"},
        {"forms.update", R"({"patch": {"name": "x"}})", "Updated name", "Renaming the form\u2026"},
        {"forms.update", R"({"patch": {"isActive": false, "triggerPhrases": [], "categoryId": "c"}})",
         "Updated category, active state, trigger phrases", "Changing the form\u2026"},
        {"forms.update", R"({"patch": {}})", "Updated the form", "Changing the form\u2026"},
        {"forms.set_category", R"({"categoryId": ""})", "Removed the form category", "Filing it under a category\u2026"},
        {"forms.set_category", R"({"categoryId": "c"})", "Filed the form under a category", "Filing it under a category\u2026"},
        {"forms.set_trigger_phrases", "{}", "Set trigger phrases", "Choosing the words that open it\u2026"},
        {"siteRules.propose_update", "{}", "Proposed a site-rules change", "Drafting a change to your site rules\u2026"},
        {"siteRules.commit_update", "{}", "Saved site rules", "Saving your site rules\u2026"},
        {"forms.get_schema", "{}", "forms.get_schema", "Looking at your forms\u2026"},
        {"siteRules.get", "{}", "siteRules.get", "Reading your site rules\u2026"},
        {"entries.create", "{}", "entries.create", "Working\u2026"},
    };
    for (const auto& c : cases) {
        const ToolCall asked = call("t", c.name, QJsonDocument::fromJson(c.input).object());
        EXPECT_EQ(summariseToolChange(asked), c.summary) << c.name << c.input;
        EXPECT_EQ(describeToolInProgress(asked), c.running) << c.name << c.input;
    }
    // Tools that only read are not changes, and neither is entries.create, which this chat does
    // not offer to the model.
    for (const char* name : {"forms.list", "forms.get_schema", "siteRules.get", "entries.create"})
        EXPECT_FALSE(isChangeTool(name)) << name;
    for (const char* name : {"forms.create", "forms.update", "forms.set_category", "forms.set_trigger_phrases",
                             "siteRules.propose_update", "siteRules.commit_update"})
        EXPECT_TRUE(isChangeTool(name)) << name;
}

// The container's table requests go through the relay, where a test can hold or answer them, while
// the tests' own checks read the table directly. Members are built in the order declared, and that
// order matters: the device's overrides use the table, relay, model and sink above it.
class FormBuilderChatOnPeers : public testing::Test {
protected:
    // The subscription keeps the controller alive for as long as held has it, and records every
    // state it passes through. Tests use that record to see what was true only during a turn.
    FormBuilderChatOnPeers()
    {
        held = device.container->listen(formBuilderChatControllerProvider,
                                        [this](const FormBuilderChatState& next) { seen.push_back(next); });
    }

    // The model and the sink are members of the fixture, so the shared pointers get deleters that
    // do nothing. An ordinary pointer would try to delete them a second time.
    std::vector<Override> bindings()
    {
        const QString name = table.name();
        return {llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
                aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
                dynamoServiceProvider.overrideWith([this, name](Ref&) {
                    return DynamoService(test::localDynamoClient(wire.url()), [name] { return name; });
                })};
    }
    // The notifier is the object that takes calls, and the provider read without it gives the
    // current state.
    FormBuilderChatController& controller() { return device.container->read(formBuilderChatControllerProvider.notifier()); }
    const FormBuilderChatState& state() { return device.container->read(formBuilderChatControllerProvider); }
    void send(const QString& text) { test::runTask(controller().send(text), 20s); }
    // Needs at least one entry, the last of which is the assistant's. std::get throws if it is the
    // user's.
    const AssistantChatEntry& lastAnswer() { return std::get<AssistantChatEntry>(state().entries.last()); }

    test::TestTable table;
    test::HttpRelay wire{table.endpoint()};
    ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
    ProviderSubscription held;
    std::vector<FormBuilderChatState> seen;
};

// The active form follows each create or update that succeeds, so a turn ends on the form changed
// last, not on the one made last.
TEST_F(FormBuilderChatOnPeers, ATurnFollowsTheFormsItChangesAndEndsOnTheLast)
{
    model.then(ScriptedLlmProvider::tools({call("t1", "forms.create", {{"siteId", "s1"}, {"name", "A"}})}));
    model.then(ScriptedLlmProvider::tools({call("t2", "forms.list", {{"siteId", "s1"}})}));
    model.then(ScriptedLlmProvider::text("Made A."));
    // The spaces around the message are trimmed before it becomes an entry.
    send("  Make a form  ");
    ASSERT_EQ(state().entries.size(), 2);
    EXPECT_EQ(std::get<UserChatEntry>(state().entries[0]).text, "Make a form");
    // Copied out, because the second turn moves the state on and this id is needed to compare
    // against.
    const QString a = *state().activeFormId;
    EXPECT_EQ(lastAnswer().text, "Made A.");
    // The count is 2 because forms.list is included: any call that succeeded counts here, not only
    // those that change something.
    EXPECT_EQ(lastAnswer().appliedChanges().size(), 2);
    EXPECT_FALSE(state().isSending);
    // Outcomes gather in the state while the turn runs. Once it has ended they belong to the
    // answer's entry, and the running list is empty again.
    EXPECT_TRUE(state().turnOutcomes.isEmpty());
    EXPECT_FALSE(state().step);
    // The running wording showed while the create ran; reading the forms did not move the form.
    bool sawMaking = false;
    for (const FormBuilderChatState& during : seen)
        sawMaking = sawMaking || during.step == QStringLiteral("Making the form\u2026");
    EXPECT_TRUE(sawMaking);
    // Two rounds of tools and the closing text make three calls to the model.
    ASSERT_EQ(model.calls().size(), 3);
    EXPECT_EQ(model.calls()[0].surface, "formAuthoring");
    QStringList offered;
    for (const ToolSpec& tool : model.calls()[0].tools)
        offered.push_back(tool.name);
    EXPECT_EQ(offered, (QStringList{"forms.list", "forms.get_schema", "forms.create", "forms.update",
                                    "forms.set_trigger_phrases", "forms.set_category", "siteRules.get",
                                    "siteRules.propose_update", "siteRules.commit_update"}));

    // The next turn makes B and updates A: A is the form from the update on.
    seen.clear();
    model.then(ScriptedLlmProvider::tools({call("t3", "forms.create", {{"siteId", "s1"}, {"name", "B"}})}));
    model.then(ScriptedLlmProvider::tools({call("t4", "forms.update", {{"formId", a}, {"patch", QJsonObject{{"name", "A2"}}}})}));
    model.then(ScriptedLlmProvider::tools({call("t5", "forms.update", {{"formId", "missing"}, {"patch", QJsonObject{}}}),
                                           call("t6", "nothing.here", {})}));
    model.then(ScriptedLlmProvider::text(""));
    send("Make B and rename A");
    // Reduces the recorded states to the changes of active form by skipping repeats: a, a, B, B, a
    // becomes a, B, a. That is why three ids are expected, the first being the one left from the
    // previous turn.
    QStringList active;
    for (const FormBuilderChatState& during : seen)
        if (during.activeFormId && (active.isEmpty() || active.last() != *during.activeFormId))
            active.push_back(*during.activeFormId);
    ASSERT_EQ(active.size(), 3);
    EXPECT_EQ(active[0], a);
    EXPECT_NE(active[1], a);
    EXPECT_EQ(active[2], a) << "the failed call and the unknown tool move nothing";
    EXPECT_EQ(lastAnswer().text, "");
    // The failed update and the unknown tool are kept as outcomes too: B's create, A's update and
    // these two make 4.
    EXPECT_EQ(lastAnswer().outcomes.size(), 4);
}

// Neither kind of dropped message may leave a trace. The blank one does not even publish a state.
TEST_F(FormBuilderChatOnPeers, BlankTextAndASecondMessageWhileATurnRunsAreDropped)
{
    model.then(ScriptedLlmProvider::text("Hi."));
    send("   ");
    EXPECT_TRUE(state().entries.isEmpty());
    EXPECT_TRUE(seen.empty());
    // Calling send runs it up to its first suspension, and isSending must be set by then. That is
    // what lets the second message be refused while the first is still in progress.
    QCoro::Task<void> first = controller().send("One");
    EXPECT_TRUE(state().isSending);
    send("Two");
    test::runTask(std::move(first), 20s);
    ASSERT_EQ(state().entries.size(), 2);
    EXPECT_EQ(std::get<UserChatEntry>(state().entries[0]).text, "One");
    EXPECT_EQ(model.calls().size(), 1);
}

// An error is an ordinary entry in the conversation, marked isError, so the chat can go on after
// it.
TEST_F(FormBuilderChatOnPeers, FailuresBecomeErrorEntriesAndKeepWhatRan)
{
    // With no site, every message is an error and no session opens.
    device.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    send("Hello");
    // The second message must end in an error as well, so the first failure must not leave the
    // controller busy or with a half-opened session.
    send("Again");
    EXPECT_EQ(lastAnswer().text, "Bad state: No active site \u2014 select a site before building forms with AI.");
    EXPECT_TRUE(lastAnswer().isError);
    EXPECT_TRUE(model.calls().empty());
    EXPECT_TRUE(sink.records.isEmpty());

    // The model fails after one form was made: the entry carries that change, which stays.
    device.container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    model.then(ScriptedLlmProvider::tools({call("t1", "forms.create", {{"siteId", "s1"}, {"name", "Kept"}})}));
    // The failure comes in the second round, when the create's write has already been made.
    // Nothing is rolled back, so the entry has to say what was done.
    model.then(ScriptedLlmProvider::failure(std::runtime_error("model unreachable")));
    send("Make one");
    EXPECT_TRUE(lastAnswer().isError);
    EXPECT_EQ(lastAnswer().text, "model unreachable");
    ASSERT_EQ(lastAnswer().outcomes.size(), 1);
    EXPECT_EQ(state().activeFormId, lastAnswer().outcomes[0].result->toObject().value("formId").toString())
        << "the form made before the failure is the one shown";
    // Read from the table itself rather than from the chat's state, to prove that the form was
    // really stored.
    EXPECT_EQ(test::siteItemsUnder(table, "FORM#").size(), 1);
    EXPECT_FALSE(state().isSending);
}

// Two limits of a turn in one test: rules that cannot be read do not stop it, and a model that
// keeps asking for tools does not run for ever.
TEST_F(FormBuilderChatOnPeers, UnreadableRulesAreNoneToThePromptAndTheLimitCutsATurnKeepingItsChanges)
{
    // Only requests that mention the rules are answered here, and they never reach the table. All
    // others return nullopt and pass through. A validation error is one the AWS client does not
    // retry, so the read fails at once.
    wire.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.body.contains("SITE_RULES"))
            return test::HttpRelay::Answer{.status = 400,
                                           .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"down"})",
                                           .forwardFirst = false};
        return std::nullopt;
    });
    // One reply is scripted and eight creates follow, so the scripted model goes on giving its
    // last reply. This is what drives the turn to its limit.
    model.then(ScriptedLlmProvider::tools({call("t1", "forms.create", {{"siteId", "s1"}, {"name", "Loop"}})}));
    send("Keep going");
    EXPECT_TRUE(model.calls()[0].system.contains("\n## Site rules\n(none set yet)\n"));
    EXPECT_TRUE(lastAnswer().truncated);
    EXPECT_FALSE(lastAnswer().isError);
    // Each round makes one form, so the eight outcomes must match eight stored forms. Being cut
    // off is reported as truncated, not as an error.
    EXPECT_EQ(lastAnswer().outcomes.size(), 8);
    EXPECT_EQ(test::siteItemsUnder(table, "FORM#").size(), 8);
}

// The running turn must not depend on the controller still being there, since the user can leave
// the screen while a write is under way.
TEST_F(FormBuilderChatOnPeers, LeavingWhileATurnRunsLetsTheTurnFinishItsChanges)
{
    model.then(ScriptedLlmProvider::tools({call("t1", "forms.create", {{"siteId", "s1"}, {"name", "Left behind"}})}));
    model.then(ScriptedLlmProvider::text("Made it."));
    // The form's name marks the request to hold, so the turn stops at its write and the requests
    // before it go through.
    wire.holdWhen([](const test::RecordedRequest& request) { return request.body.contains("Left behind"); });
    QCoro::Task<void> sending = controller().send("Make a form");
    ASSERT_TRUE(test::waitUntil([&] { return wire.held() == 1; }));
    // The screen goes, and with it the controller, while the form's write is on its way.
    held = {};
    // Dropping the last subscription disposes of the controller, so from here on the turn runs
    // without it.
    EXPECT_FALSE(device.container->exists(formBuilderChatControllerProvider));
    // Cleared before the release, so that no later request carrying this name is held again.
    wire.holdWhen({});
    wire.release();
    test::runTask(std::move(sending), 20s);
    // Awaited separately from the task, since the task may end before the turn does. The second
    // model call shows that the tool's result was still sent back.
    ASSERT_TRUE(test::waitUntil([&] { return model.calls().size() == 2; }, 20s)) << "the turn went on to its end";
    EXPECT_EQ(test::siteItemsUnder(table, "FORM#").size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return sink.records.size() == 1; }));
}

// The conversation lives only as long as something listens to the provider. Dropping the
// subscription and listening again is what leaving and reopening the screen comes to.
TEST_F(FormBuilderChatOnPeers, ANewVisitStartsAnEmptyConversationWithANewSession)
{
    model.then(ScriptedLlmProvider::text("Hi."));
    send("Hello");
    held = {};
    EXPECT_FALSE(device.container->exists(formBuilderChatControllerProvider));
    held = device.container->listen(formBuilderChatControllerProvider, [](const FormBuilderChatState&) {});
    EXPECT_TRUE(state().entries.isEmpty());
    send("Hello again");
    // One record is kept for each turn, and the two conversation ids must differ because each
    // visit opens a session of its own.
    ASSERT_EQ(sink.records.size(), 2);
    EXPECT_NE(sink.records[0].conversationId, sink.records[1].conversationId);
    // The second call carries only the new message, so nothing said in the first visit reaches the
    // model.
    EXPECT_EQ(model.calls()[1].messages.size(), 1);
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// The chat over the Bedrock provider towards the Converse fake, which names tools as Converse
// must ("forms_create"): the dotted tool still runs.
class FormBuilderChatOverConverse : public testing::Test {
protected:
    // The settings name the model for "formAuthoring", the surface this chat sends with, and are
    // in place before the sign-in. The credentials can be fetched only after it, and the fake must
    // know them before the first request arrives.
    FormBuilderChatOverConverse()
    {
        fake.serveModel(kModel);
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("aiModels", QJsonObject{{"formAuthoring", QJsonArray{"bedrock:" + kModel}}});
        s.service.setSettings(settings);
        s.signIn();
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
        held = device.container->listen(formBuilderChatControllerProvider, [](const FormBuilderChatState&) {});
    }
    // Here the model provider is the real Bedrock one and only its far end is fake. The table is
    // not put behind a relay, because this test holds no requests.
    std::vector<Override> bindings()
    {
        return {llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&provider, [](auto*) {})),
                aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {}))};
    }

    static inline const QString kModel = QStringLiteral("au.anthropic.claude-sonnet-4-6");
    test::SignedInSession s;
    test::FakeConverseService fake;
    // Region and model are read through lambdas when they are asked for. That matters because this
    // member is built before the constructor's body stores the settings and signs in. It uses the
    // session and the fake, which are therefore declared above it.
    BedrockLlmProvider provider{[config = AppConfig(&s.provider)] { return config.region(); },
                                [config = AppConfig(&s.provider)](const QString& surface) { return config.aiModelFor(surface); },
                                s.provider, s.clock, fake.baseUrl()};
    test::RecordingAiLogSink sink;
    test::TestTable table;
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
    ProviderSubscription held;
};

// Follows one name through both forms: the fake answers with "forms_create", the tool that runs is
// "forms.create", and the form ends up in the table.
TEST_F(FormBuilderChatOverConverse, AnEncodedToolNameRunsTheDottedTool)
{
    fake.replyNext(test::FakeConverseService::reply(
        "", {test::FakeConverseService::toolUse("t1", "forms_create", {{"siteId", "s1"}, {"name", "Fridge log"}})},
        "tool_use"));
    FormBuilderChatController& chat = device.container->read(formBuilderChatControllerProvider.notifier());
    test::runTask(chat.send("Make a fridge log"), 20s);
    const FormBuilderChatState& state = device.container->read(formBuilderChatControllerProvider);
    const auto& answer = std::get<AssistantChatEntry>(state.entries.last());
    ASSERT_FALSE(answer.isError) << answer.text.toStdString();
    ASSERT_EQ(answer.outcomes.size(), 1);
    // The outcome carries the dotted name, so the chips and the running words, which are chosen by
    // that name, work the same with this provider.
    EXPECT_EQ(answer.outcomes[0].call.name, "forms.create");
    const QList<QJsonObject> forms = test::siteItemsUnder(table, "FORM#");
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0].value("name"), "Fridge log");
    EXPECT_EQ(state.activeFormId, forms[0].value("id").toString());
    // The fake collects what it finds wrong with requests instead of failing by itself, so the
    // test has to ask for both lists at the end.
    EXPECT_TRUE(fake.signatureProblems().isEmpty());
    EXPECT_TRUE(fake.conversationProblems().isEmpty()) << fake.conversationProblems().join('\n').toStdString();
}

}  // namespace
}  // namespace brelvo
