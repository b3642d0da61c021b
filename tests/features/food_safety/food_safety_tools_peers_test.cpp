// The food-safety AI tools run by a scripted model and called directly, on a device of site s1
// whose table is DynamoDB Local (through a relay that lets another writer slip in) and whose
// media bucket is on moto_server.

#include "food_safety_device.h"
#include "http_relay.h"
#include "moto_bucket.h"
#include "peers.h"
#include "recording_ai_log_sink.h"
#include "recording_audit.h"
#include "scripted_llm_provider.h"

#include "core/audit/audit_service.h"
#include "core/storage/local_database.h"
#include "features/ai/services/agent_session.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/tool_registry.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/site_rules_service.h"
#include "utils/dynamo_attributes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using test::ScriptedLlmProvider;

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows up later as a tool complaining of missing input.
QJsonObject peerJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

ToolCall peerCall(const QString& id, const QString& name, QJsonObject input)
{
    return ToolCall{.id = id, .name = name, .input = std::move(input)};
}

// Tests reach the tools in two ways: chat() lets the scripted model ask for them inside an agent
// session, and run() calls the registry directly. Stored forms and rules are read back from the
// table itself, not through the device, so the device's local state cannot satisfy those checks.
class FoodSafetyToolsOnPeers : public testing::Test {
protected:
    FoodSafetyToolsOnPeers()
    {
        LocalDatabase::setDocumentsDirectoryOverride(documents.path());
        // Read for its effect, the value being dropped: this is what puts the food-safety tools in
        // the registry that run() and chat() use. The documents override comes first, so that
        // nothing started here sees the real folder.
        device.container->read(foodSafetyToolsRegistrarProvider);
    }
    ~FoodSafetyToolsOnPeers() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    // Called while the device member is being initialised. It hands out pointers and references to
    // the other members, so those have to be declared before the device.
    std::vector<Override> bindings()
    {
        const QString name = table.name();
        return {test::mediaStorageAt([] { return test::motoEndpoint(); }, [this] { return bucket.name(); }),
                auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {})),
                llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
                aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
                dynamoServiceProvider.overrideWith([this, name](Ref&) {
                    // The client talks to the relay's address instead of the table's, which is
                    // what lets tests count the device's requests and step in before one of them
                    // reaches the table.
                    return DynamoService(test::localDynamoClient(wire.url()), [name] { return name; });
                })};
    }
    // A refusal comes back as an ordinary value, an object with an "error" key, so callers compare
    // it like any other result. The call is given 20 seconds.
    QJsonValue run(const QString& tool, QJsonObject input)
    {
        return test::runTask(device.container->read(toolRegistryProvider).call(tool, std::move(input)), 20s);
    }
    // Each call builds a new session, so a test with several turns has to keep the one it got. The
    // model is shared by the fixture, and its replies must be queued before send() is called.
    std::unique_ptr<AgentSession> chat()
    {
        AgentPromptOptions prompt;
        prompt.systemPrompt = QStringLiteral("Build forms.");
        return std::make_unique<AgentSession>(
            model, device.container->read(toolRegistryProvider), InlineConfirmationGateway::shared(),
            AgentSessionConfig::withToolPrefixes({"forms.", "siteRules."}, {"formAuthoring", "c1"}, prompt), sink,
            device.clock);
    }
    // Looks through the items under the FORM# prefix and compares ids. Empty when the table has no
    // such form.
    std::optional<FoodSafetyForm> storedForm(const QString& id)
    {
        for (const QJsonObject& item : test::siteItemsUnder(table, "FORM#"))
            if (item.value("id") == id)
                return FoodSafetyForm::fromJson(item, device.clock.timeZone());
        return std::nullopt;
    }
    // The raw item, its attributes still in DynamoDB's typed form: version 2 reads {"N": "2"}, a
    // number carried as a string, so callers unwrap the S or N themselves.
    std::optional<QJsonObject> storedRules() { return table.item("SITE#s1", "SITE_RULES"); }
    FormService& forms() { return device.container->read(formServiceProvider); }

    QTemporaryDir documents;
    test::TestTable table;
    test::MotoBucket bucket;
    // Forwards to the table's endpoint, so the table must exist first.
    test::HttpRelay wire{table.endpoint()};
    test::RecordingAudit audit;
    ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    // Last on purpose in the order: it is built from bindings(), which needs the members above,
    // and it is destroyed before them, while the objects behind the non-owning pointers are still
    // alive.
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
};

TEST_F(FoodSafetyToolsOnPeers, AConversationCreatesAFormAndThenUpdatesIt)
{
    // One send() uses up two queued replies: the tool call, then the closing text once the session
    // has passed the tool's result back. The recheck field is the only one without isFollowUpDate.
    model.then(ScriptedLlmProvider::tools({peerCall("t1", "forms.create", peerJson(R"({
        "siteId": "s1", "name": "Cooling log", "description": "Cooling of cooked food",
        "sections": [{"id": "readings", "title": "Readings", "elements": [
            {"id": "product", "label": "Product", "type": "text", "isFollowUpDate": false},
            {"id": "recheck", "label": "Recheck by", "type": "date"},
            {"id": "product_category", "label": "Kind", "type": "dropdown", "options": ["Chilled", "Frozen"],
             "optionMeanings": {"Chilled": "chilled", "Frozen": "frozen"}, "isFollowUpDate": false}]}]})"))}));
    model.then(ScriptedLlmProvider::text("Made the cooling log."));
    std::unique_ptr<AgentSession> session = chat();
    const AgentTurnResult made = test::runTask(session->send("Make a cooling log"), 20s);
    ASSERT_EQ(made.outcomes.size(), 1);
    const QString id = made.outcomes[0].result->toObject().value("formId").toString();
    // The model supplied no form id; the 14 characters come from the tool.
    ASSERT_EQ(id.size(), 14);
    const std::optional<FoodSafetyForm> created = storedForm(id);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, "Cooling log");
    EXPECT_EQ(created->siteId, "s1");
    EXPECT_TRUE(created->isActive);
    EXPECT_EQ(created->description, "Cooling of cooked food");
    ASSERT_EQ(created->sections.size(), 1);
    // Nothing in the input marked this field. Being a date labelled "Recheck by" is enough to make
    // it a follow-up date.
    EXPECT_TRUE(created->sections[0].elements[1].isFollowUpDate);

    // A null description clears the stored one, and sections replaces the whole list, so three
    // elements become one.
    QJsonObject update = peerJson(R"({"patch": {"name": "Cooling", "description": null,
        "sections": [{"id": "readings", "title": "Readings", "elements": [
            {"id": "product_category", "label": "Kind", "type": "dropdown", "options": ["Chilled", "Ambient"],
             "isFollowUpDate": false}]}]}})");
    // The id exists only once the first turn has run, so it cannot be part of the literal.
    update.insert("formId", id);
    model.then(ScriptedLlmProvider::tools({peerCall("t2", "forms.update", update)}));
    model.then(ScriptedLlmProvider::text("Renamed."));
    const AgentTurnResult updated = test::runTask(session->send("Rename it and keep only the kind"), 20s);
    ASSERT_EQ(updated.outcomes.size(), 1);
    EXPECT_EQ(*updated.outcomes[0].result, (QJsonObject{{"formId", id}, {"ok", true}}));
    const std::optional<FoodSafetyForm> stored = storedForm(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Cooling");
    EXPECT_FALSE(stored->description);
    ASSERT_EQ(stored->sections[0].elements.size(), 1);
    // The rewrite sent no meanings. Chilled keeps its stored one, Frozen's goes with the option,
    // and the new Ambient has none.
    EXPECT_EQ(stored->sections[0].elements[0].optionMeanings, (OptionMeanings{{"Chilled", "chilled"}}));

    // A malformed rewrite reaches the model as its sentence and changes nothing.
    QJsonObject broken{{"formId", id}, {"patch", QJsonObject{{"sections", QJsonObject{}}}}};
    // An object stands where the list of sections belongs; the comparison below shows that the
    // stored sections stayed as they were.
    EXPECT_EQ(run("forms.update", broken), (QJsonObject{{"error", "sections must be a list"}}));
    EXPECT_EQ(storedForm(id)->sections, stored->sections);
    EXPECT_EQ(run("forms.set_category", {{"formId", "nope"}, {"categoryId", "c"}}),
              (QJsonObject{{"error", "form not found: nope"}}));
}

TEST_F(FoodSafetyToolsOnPeers, TwoCommitsGiveVersionsOneAndTwo)
{
    // Version 0 with empty content is the answer when nothing has been saved, so the first commit
    // becomes version 1.
    EXPECT_EQ(run("siteRules.get", {{"siteId", "s1"}}), (QJsonObject{{"siteId", "s1"}, {"content", ""}, {"version", 0}}));
    EXPECT_EQ(run("siteRules.propose_update", {{"siteId", "s1"}, {"content", "No nuts"}}),
              (QJsonObject{{"siteId", "s1"}, {"oldContent", ""}, {"newContent", "No nuts"}}));
    EXPECT_FALSE(storedRules()) << "a proposal stores nothing";
    EXPECT_EQ(run("siteRules.commit_update", {{"siteId", "s1"}, {"content", "No nuts"}}),
              (QJsonObject{{"siteId", "s1"}, {"version", 1}, {"ok", true}}));
    EXPECT_EQ(run("siteRules.commit_update", {{"siteId", "s1"}, {"content", "No nuts. Label allergens."}}),
              (QJsonObject{{"siteId", "s1"}, {"version", 2}, {"ok", true}}));
    EXPECT_EQ(run("siteRules.get", {{"siteId", "s1"}}),
              (QJsonObject{{"siteId", "s1"}, {"content", "No nuts. Label allergens."}, {"version", 2}}));
}

TEST_F(FoodSafetyToolsOnPeers, AnotherSitesIdIsRefusedAndNothingIsReadOrWritten)
{
    // The device belongs to s1, so every input names a foreign site. Each comes with further
    // arguments where the tool takes them, so that the site id is the reason for the refusal and
    // not a missing field.
    const struct {
        const char* tool;
        QJsonObject input;
    } cases[] = {
        {"forms.list", {{"siteId", "s2"}}},
        {"forms.create", {{"siteId", "s2"}, {"name", "Theirs"}}},
        {"siteRules.get", {{"siteId", "s2"}}},
        {"siteRules.propose_update", {{"siteId", "s2"}, {"content", "x"}}},
        {"siteRules.commit_update", {{"siteId", "s2"}, {"content", "x"}}},
        {"starterSet.propose", {{"siteId", "s2"}, {"add", QJsonArray{QJsonObject{{"templateId", "tpl_cooling_v1"}}}}}},
        {"entries.recent", {{"siteId", "s2"}}},
    };
    // Starting the device may already have sent requests, so the count is compared with this value
    // and not with zero. An equal count rules out reads as well as writes.
    const int before = wire.requests().size();
    for (const auto& c : cases)
        EXPECT_EQ(run(c.tool, c.input), (QJsonObject{{"error", kSiteMustBeActive}})) << c.tool;
    EXPECT_EQ(wire.requests().size(), before) << "nothing reached the table";
    EXPECT_TRUE(test::siteItemsUnder(table, "FORM#").isEmpty());
}

TEST_F(FoodSafetyToolsOnPeers, ACommitOverRulesSavedMeanwhileIsRefusedAndTheirVersionStays)
{
    // Puts version 1 in the table, the version that both later writers build on.
    run("siteRules.commit_update", {{"siteId", "s1"}, {"content", "No nuts"}});
    // Lets the other writer in only once, and is asserted afterwards so that the test cannot pass
    // without the collision having happened.
    bool slipped = false;
    // Returning nothing tells the relay to pass the request on, so the device's own write still
    // reaches the table, just after the other writer's.
    wire.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // The X-Amz-Target header ends in the operation's name, and the sort key in the body
        // separates the rules from other items being written.
        if (!slipped && request.header("X-Amz-Target").endsWith(".PutItem") && request.body.contains("SITE_RULES")) {
            slipped = true;
            // Trace: the table holds version 1 and the device sends its version 2. This item, also
            // version 2, lands first, so the device's write no longer finds the version it was
            // based on and is turned down.
            test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()},
                                                    {"Item", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                         {"sk", QJsonObject{{"S", "SITE_RULES"}}},
                                                                         {"siteId", QJsonObject{{"S", "s1"}}},
                                                                         {"content", QJsonObject{{"S", "Theirs"}}},
                                                                         {"version", QJsonObject{{"N", "2"}}},
                                                                         {"updatedAt", QJsonObject{{"S", "2025-03-01T09:00:00.000"}}}}}});
        }
        return std::nullopt;
    });
    model.then(ScriptedLlmProvider::tools({peerCall("t1", "siteRules.commit_update", {{"siteId", "s1"}, {"content", "Ours"}})}));
    // A second reply is needed because the refusal goes back to the model as a tool result and the
    // turn carries on.
    model.then(ScriptedLlmProvider::text("Could not save."));
    const AgentTurnResult turn = test::runTask(chat()->send("Save it"), 20s);
    ASSERT_TRUE(slipped);
    ASSERT_EQ(turn.outcomes.size(), 1);
    EXPECT_EQ(*turn.outcomes[0].result, (QJsonObject{{"error", "Site rules were changed elsewhere"}}));
    ASSERT_TRUE(storedRules());
    // Both writers used version 2, so the content is what tells whose write stayed.
    EXPECT_EQ(storedRules()->value("content").toObject().value("S"), "Theirs");
    EXPECT_EQ(storedRules()->value("version").toObject().value("N"), "2");
}

TEST_F(FoodSafetyToolsOnPeers, AnEntryFilesNoFileTheModelNamed)
{
    // The supplier has no "required" key and is reported missing further down: a field is required
    // unless the form says otherwise. The other three fields opt out.
    const QString formId = run("forms.create", peerJson(R"({"siteId": "s1", "name": "Delivery", "sections": [
        {"id": "main", "title": "Main", "elements": [
            {"id": "supplier", "label": "Supplier", "type": "text", "isFollowUpDate": false},
            {"id": "notes", "label": "Notes", "type": "text", "required": false, "isFollowUpDate": false},
            {"id": "photo", "label": "Photo", "type": "image", "required": false, "isFollowUpDate": false},
            {"id": "rows", "label": "Rows", "type": "repeatableRow", "required": false, "isFollowUpDate": false,
             "rowElements": [{"id": "item", "label": "Item", "type": "text", "isFollowUpDate": false}]}]}]})"))
                               .toObject()
                               .value("formId")
                               .toString();
    // A real, readable file inside the app's own documents folder, so it cannot be left out merely
    // for being absent or elsewhere.
    const QString path = QDir(documents.path()).filePath("secret.txt");
    {
        // The enclosing block closes the file, so its bytes are on disk before the tool runs.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("private");
    }
    // The same localPath key that a pending media item carries, which would send the file to the
    // bucket if it were filed as given.
    const QJsonObject file{{"localPath", path}};
    // Only the supplier is a plain value that suits its field. The others try a file object in a
    // text field, a path in an image field, a file object among the rows, and a key under a field
    // the form does not have.
    QJsonObject input{{"formId", formId},
                      {"verifiedBy", "Ana"},
                      {"fieldValues", QJsonObject{{"supplier", "Acme"},
                                                  {"notes", file},
                                                  {"photo", "photos/other-record.jpg"},
                                                  {"rows", QJsonArray{file, QJsonObject{{"item", "Milk"}}}},
                                                  {"stray", QJsonObject{{"s3Key", "food_safety_media/x/y.jpg"}}}}}};

    // Without who did the check and the supplier, nothing is filed.
    QJsonObject unfinished = input;
    // A single space counts as blank, so the name is reported missing.
    unfinished.insert("verifiedBy", " ");
    unfinished.insert("fieldValues", QJsonObject{{"notes", "x"}});
    EXPECT_EQ(run("entries.create", unfinished),
              (QJsonObject{{"error", "required fields missing: ask for these, then call again"},
                           {"missing", QJsonArray{QJsonObject{{"id", "verifiedBy"}, {"label", "Completed by"}},
                                                  QJsonObject{{"id", "supplier"}, {"label", "Supplier"}}}}}));

    const QJsonObject filed = run("entries.create", input).toObject();
    ASSERT_TRUE(filed.value("ok").toBool()) << QJsonDocument(filed).toJson().toStdString();
    const QString entryId = filed.value("entryId").toString();
    const std::optional<FormEntry> local = device.local().getEntry(entryId);
    ASSERT_TRUE(local);
    // The rows value goes as a whole, its harmless Milk row included, because one of its entries
    // was a file object.
    EXPECT_EQ(local->fieldValues, (QJsonObject{{"supplier", "Acme"}}));
    EXPECT_EQ(local->createdVia, EntryCreatedVia::chatAgent);
    EXPECT_EQ(local->verifiedBy, "Ana");

    // A fatal failure inside sendAll() returns only from that function; this wrapper makes it end
    // the test too.
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    // The local copy disappears once the entry has been sent, so waiting for that makes the checks
    // on the table below meaningful.
    ASSERT_TRUE(test::waitUntil([&] { return !device.local().getEntry(entryId); }, 20s));
    // Sending the entry neither removed the named file nor, as the empty bucket shows next,
    // uploaded it.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(bucket.keys().isEmpty());
    const QList<QJsonObject> cloud = test::siteItemsUnder(table, "FORM_ENTRY#");
    ASSERT_EQ(cloud.size(), 1);
    EXPECT_EQ(cloud[0].value("fieldValues").toObject(), (QJsonObject{{"supplier", "Acme"}}));
}

}  // namespace
}  // namespace brelvo
