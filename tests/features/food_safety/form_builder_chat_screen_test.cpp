// The build-with-AI screen over a scripted model and the real tools, on a device whose table is
// DynamoDB Local: the welcome, the bubbles, change chips, the site-rules proposal card, the live
// preview and "Done"; and the preview panel's own pictures of a form.

#include "fed_microphone.h"
#include "fs_ai_screens.h"
#include "right_edge.h"

#include "common_widgets/master_detail_page.h"
#include "common_widgets/status_banner.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/tool_registry.h"
#include "features/ai/services/transcription_provider.h"
#include "features/ai/ui/dictation_mic_button.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/food_safety_tools.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/form_builder_chat_screen.h"
#include "features/food_safety/ui/forms/form_preview_panel.h"
#include "features/food_safety/ui/forms/tool_review_card.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using test::ScriptedLlmProvider;

// Moves the input into the call. Fields of ToolCall not named here keep their defaults.
ToolCall screenCall(const QString& id, const QString& name, QJsonObject input)
{
    return ToolCall{.id = id, .name = name, .input = std::move(input)};
}

// Text that does not parse as a JSON object gives an empty object rather than an error, so a
// typing slip in a literal shows up only later, as a tool call without its input.
QJsonObject chatJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The assertions lean on these values: the name appears in the chip and the preview, and the three
// options of "method" give the preview's "dropdown (3)".
const char* kCoolingLog = R"({"siteId": "s1", "name": "Cooling log", "description": "Cooked food cooled in time",
    "sections": [{"id": "readings", "title": "Readings", "elements": [
        {"id": "product", "label": "Product", "type": "text", "isFollowUpDate": false},
        {"id": "start_temp", "label": "Start temperature", "type": "temperature", "isFollowUpDate": false},
        {"id": "method", "label": "Method", "type": "dropdown", "options": ["Blast chiller", "Ice bath", "Shallow trays"],
         "isFollowUpDate": false}]}]})";

// Each test gets its own device and scripted model from the base. A turn is played by queueing the
// model's replies first and sending a message after, because the replies are taken in the order
// queued.
class FormBuilderChatScreenOnPeers : public testing::Test, protected test::FsAiScreenDevice {
protected:
    // The window holds the screen, so tests use the returned pointer only while that window
    // exists. The callback records which form the screen asks to open, which is how a test sees
    // the effect of "Done".
    FormBuilderChatScreen* open(test::ScreenWindow& window)
    {
        return window.hold(new FormBuilderChatScreen(*device.container, {}, device.clock,
                                                     [this](const QString& formId) { opened.push_back(formId); }));
    }
    // Plays one whole turn through the widgets. A failed wait returns from this helper only, so
    // the lines after the call in the test still run.
    void send(FormBuilderChatScreen* screen, const QString& text)
    {
        screen->messageBox()->setPlainText(text);
        screen->sendMessage();
        // This relies on isSending being set before the controller's send first suspends.
        // Otherwise the wait could end before the turn had begun.
        ASSERT_TRUE(test::waitUntil([&] { return !device.container->read(formBuilderChatControllerProvider).isSending; }, 20s));
        test::settleScreen();
    }
    // Collects the chip texts in the order of the widget tree. Visibility is asked relative to
    // root, so the answer does not depend on whether root itself is on display. A proposal card
    // adds nothing here, because only labels named "toolChangeSummary" are looked up.
    static QStringList chips(QWidget* root)
    {
        QStringList found;
        for (const QLabel* label : root->findChildren<QLabel*>("toolChangeSummary"))
            if (label->isVisibleTo(root))
                found.push_back(label->text());
        return found;
    }
    // Saves rules through the tool registry rather than through a chat turn, so it uses up no
    // scripted reply and leaves no entry in the conversation.
    void commitRules(const QString& content)
    {
        // The value read is dropped. The read is there to have the registrar provider built before
        // the registry is asked for a tool by name.
        device.container->read(foodSafetyToolsRegistrarProvider);
        test::runTask(device.container->read(toolRegistryProvider)
                          .call("siteRules.commit_update", {{"siteId", "s1"}, {"content", content}}),
                      20s);
    }

    QStringList opened;
};

// Every pass opens a fresh window and screen on the same device, so the table keeps what earlier
// passes saved. The proposal must therefore save nothing: each pass again expects the current
// rules to be "Sign-off name: Head Chef" alone.
TEST_F(FormBuilderChatScreenOnPeers, BuildsAFormBesideItsPreviewAndProposesARulesChange)
{
    commitRules("Sign-off name: Head Chef");
    ReducedMotion::setOverride(true);
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::ScreenWindow window(width, 900);
            FormBuilderChatScreen* screen = open(window);
            EXPECT_TRUE(test::shownTexts(screen).contains("Build a form with AI"));
            EXPECT_FALSE(screen->doneButton()->isVisibleTo(screen));
            // The page docks its second pane from a width of 600, so 1280 shows chat and preview
            // side by side and 480 does not.
            EXPECT_EQ(screen->page()->isDocked(), width >= 600);

            // A turn with one tool round takes two replies: the tool call, then the text the model
            // gives once it has the tool's result. Queueing only one would leave the turn without
            // its proper ending.
            model.then(ScriptedLlmProvider::tools({screenCall("t1", "forms.create", chatJson(kCoolingLog))}));
            model.then(ScriptedLlmProvider::text("Made the cooling log."));
            send(screen, "Create a cooling log form");
            model.then(ScriptedLlmProvider::tools({screenCall("t2", "siteRules.propose_update",
                                                        {{"siteId", "s1"}, {"content", "Sign-off name: Head Chef\nCool room = Refrigerator 1"}})}));
            model.then(ScriptedLlmProvider::text("Shall I save it?"));
            send(screen, "Add the cool room to my site rules");
            // The end of the turn is not enough to wait for, since the card's current rules and
            // the preview's form are loaded on their own and may arrive later.
            ASSERT_TRUE(test::waitUntil([&] {
                return test::shownTexts(screen).contains("Current") && test::shownTexts(screen).contains("Cooling log");
            }, 20s));
            test::settleScreen();

            const QStringList shown = test::shownTexts(screen);
            EXPECT_FALSE(shown.contains("Build a form with AI"));
            EXPECT_TRUE(shown.contains("Create a cooling log form"));
            EXPECT_TRUE(shown.contains("Made the cooling log."));
            // There is one chip although two tools ran: the proposal is drawn as a card instead of
            // a chip.
            EXPECT_EQ(chips(screen), QStringList{"Created form \"Cooling log\""});
            EXPECT_TRUE(shown.contains("Proposed site-rules change"));
            EXPECT_TRUE(shown.contains("Confirm in the chat to save it."));
            EXPECT_TRUE(shown.contains("Sign-off name: Head Chef"));
            // The list is searched for a whole text, not a part of one, so this asks for both
            // lines of the proposal in a single label. The line before it asks for the current
            // rules standing alone.
            EXPECT_TRUE(shown.contains("Sign-off name: Head Chef\nCool room = Refrigerator 1"));
            EXPECT_TRUE(shown.contains("Proposed"));
            QWidget* card = screen->findChild<QWidget*>("siteRulesProposalCard");
            ASSERT_TRUE(card);
            EXPECT_TRUE(card->findChildren<QAbstractButton*>().isEmpty()) << "the card has no buttons";
            // The preview beside (or under) the chat shows the form made.
            EXPECT_TRUE(test::shownTexts(screen->preview()).contains("Cooling log"));
            // The preview writes a choice field as its type and the number of its options, here
            // the three cooling methods.
            EXPECT_TRUE(test::shownTexts(screen->preview()).contains("dropdown (3)"));
            EXPECT_TRUE(screen->doneButton()->isVisibleTo(screen));
            test::expectScreenshot(window.window, QString("fs_ai_chat_%1_%2").arg(preset).arg(width));
            EXPECT_TRUE(test::cutAtTheRight(window.window).isEmpty()) << test::cutAtTheRight(window.window).join(", ").toStdString();

            screen->doneButton()->click();
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0], *device.container->read(formBuilderChatControllerProvider).activeFormId);
            // The list belongs to the fixture and outlives the pass. Without clearing it, the
            // second pass would find two ids where one is expected.
            opened.clear();
        }
    }
    // The override is set through a static call, not on this test's objects, so it would carry
    // over into later tests if it were left on.
    ReducedMotion::setOverride(std::nullopt);
}

// Covers the two ways a message box changes without an answer: a suggestion fills it and sends
// nothing, and a send empties it even when the turn then fails.
TEST_F(FormBuilderChatScreenOnPeers, ASuggestionFillsTheBoxAndAFailedTurnShowsItsChangeAboveTheError)
{
    test::ScreenWindow window(1280);
    FormBuilderChatScreen* screen = open(window);
    QList<QPushButton*> suggestions = screen->findChildren<QPushButton*>("buildWithAiSuggestion");
    ASSERT_EQ(suggestions.size(), 3);
    // The buttons are picked by position, so this depends on the order in which the screen creates
    // its suggestions.
    suggestions[2]->click();
    EXPECT_EQ(screen->messageBox()->toPlainText(), "Update my site rules");
    EXPECT_TRUE(screen->sendButton()->isEnabled());
    EXPECT_TRUE(model.calls().empty()) << "a suggestion sends nothing";

    // Three rounds in one turn: a create, an update for an id that was never made, and then a
    // failure of the model itself. The last one turns the answer into an error, and the earlier
    // calls must stay in view.
    model.then(ScriptedLlmProvider::tools({screenCall("t1", "forms.create", chatJson(kCoolingLog))}));
    model.then(ScriptedLlmProvider::tools({screenCall("t2", "forms.update", {{"formId", "unknown"}, {"patch", QJsonObject{{"name", "x"}}}})}));
    model.then(ScriptedLlmProvider::failure(std::runtime_error("The assistant could not be reached")));
    send(screen, "Make it");
    EXPECT_TRUE(screen->messageBox()->toPlainText().isEmpty());
    // Both calls get a chip in the order they were made, the second one too, though no form has
    // the id "unknown". The chip's words come from the call's input.
    EXPECT_EQ(chips(screen), (QStringList{"Created form \"Cooling log\"", "Updated name"}));
    auto* banner = screen->findChild<StatusBanner*>("buildWithAiError");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->messageLabel()->text(), "The assistant could not be reached");
    // The chips come before the banner.
    QWidget* chip = screen->findChildren<QWidget*>("toolChangeView").last();
    // The two widgets have different parents, so both positions are mapped into the screen before
    // they are compared. Taking the last chip puts the one nearest the banner to the test.
    EXPECT_LT(chip->mapTo(screen, QPoint()).y(), banner->mapTo(screen, QPoint()).y());
    EXPECT_TRUE(screen->doneButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->messageBox()->isEnabled());
}

TEST_F(FormBuilderChatScreenOnPeers, ThePreviewFollowsEachChangeAndShowsAFormsParts)
{
    test::ScreenWindow window(1280);
    FormBuilderChatScreen* screen = open(window);
    EXPECT_TRUE(test::shownTexts(screen->preview()).contains("Your form will appear here"));
    // The form is built to reach the preview's less common parts: an optional section with help
    // text and no elements, a choice field without options, which shows its bare type, and a field
    // with its own help text.
    model.then(ScriptedLlmProvider::tools({screenCall("t1", "forms.create", chatJson(R"({"siteId": "s1", "name": "Pest check",
        "sections": [{"id": "a", "title": "Storeroom", "optional": true, "helpText": "Walk the storeroom", "elements": []},
                     {"id": "b", "title": "Traps", "elements": [
                        {"id": "kind", "label": "Kind", "type": "multiSelect", "isFollowUpDate": false},
                        {"id": "seen", "label": "Droppings seen", "type": "yesNo", "required": false, "helpText": "Any sign at all", "isFollowUpDate": false}]}]})"))}));
    model.then(ScriptedLlmProvider::text("Done."));
    send(screen, "Pest check");
    // The preview loads the form separately from the turn, so it is awaited even though send has
    // already seen the turn end.
    ASSERT_TRUE(test::waitUntil([&] { return test::shownTexts(screen->preview()).contains("Pest check"); }, 20s));
    const QStringList shown = test::shownTexts(screen->preview());
    for (const char* text : {"Storeroom", "optional", "Walk the storeroom", "(no fields)", "Traps", "multiSelect", "yesNo",
                             "Any sign at all"})
        EXPECT_TRUE(shown.contains(text)) << text;

    // The id is given by the create tool, so it is read from the controller's state before the
    // update can be scripted.
    const QString formId = *device.container->read(formBuilderChatControllerProvider).activeFormId;
    model.then(ScriptedLlmProvider::tools({screenCall("t2", "forms.update", {{"formId", formId}, {"patch", QJsonObject{{"name", "Pest control"}}}})}));
    model.then(ScriptedLlmProvider::text("Renamed."));
    send(screen, "Rename it");
    ASSERT_TRUE(test::waitUntil([&] { return test::shownTexts(screen->preview()).contains("Pest control"); }, 20s));

    // A starter template the site never copied previews too; a section without a title is "Section".
    FoodSafetyForm untitled = ExampleForms::pest();
    // A new id keeps this copy apart from the starter template it was made from. It is saved
    // below, so that the panel finds it by id as one of the site's forms.
    untitled.id = QStringLiteral("untitled");
    untitled.siteId = QStringLiteral("s1");
    untitled.description.reset();
    untitled.sections[0].title.clear();
    test::runTask(device.container->read(formServiceProvider).saveForm(untitled), 20s);
    for (const FoodSafetyForm& form : {ExampleForms::delivery(), untitled}) {
        FormPreviewPanel panel(*device.container, form.id);
        ASSERT_TRUE(test::waitUntil([&] { return test::shownTexts(&panel).contains(form.name); }, 20s));
        // The comparison works both ways: the fallback title must appear for the untitled form and
        // must not appear for the delivery template, whose sections have titles of their own.
        EXPECT_EQ(test::shownTexts(&panel).contains("Section"), form.id == "untitled");
    }
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// The proposed text comes from the call itself and needs no table, so the card can still show it
// when reading the current rules fails.
TEST_F(FormBuilderChatScreenOnPeers, AProposalWhoseCurrentRulesCannotBeReadShowsOnlyTheProposal)
{
    test::ScreenWindow window(1280);
    FormBuilderChatScreen* screen = open(window);
    // One turn is completed over a working connection first, so that only the proposal's turn
    // meets the cut cable.
    model.then(ScriptedLlmProvider::text("Hello."));
    send(screen, "Hi");
    cable.cut();
    model.then(ScriptedLlmProvider::tools({screenCall("t1", "siteRules.propose_update", {{"siteId", "s1"}, {"content", "No nuts"}})}));
    model.then(ScriptedLlmProvider::text("Shall I save it?"));
    send(screen, "No nuts, please");
    ASSERT_TRUE(test::waitUntil([&] { return test::shownTexts(screen).contains("Proposed"); }, 20s));
    const QStringList shown = test::shownTexts(screen);
    // No "Current" heading may stand over an empty space, since that would read as a site without
    // rules.
    EXPECT_FALSE(shown.contains("Current"));
    EXPECT_TRUE(shown.contains("No nuts"));
    cable.restore();
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// Stops a turn in the middle of its third call, to look at the screen while two calls are finished
// and one is still running.
TEST_F(FormBuilderChatScreenOnPeers, EachFinishedCallShowsItsChipWhileTheTurnRuns)
{
    test::ScreenWindow window(1280);
    FormBuilderChatScreen* screen = open(window);
    model.then(ScriptedLlmProvider::tools({screenCall("t1", "forms.create", chatJson(kCoolingLog))}));
    model.then(ScriptedLlmProvider::text("Made."));
    send(screen, "Make it");
    const QString id = *device.container->read(formBuilderChatControllerProvider).activeFormId;

    int writes = 0;
    // The count moves only for PutItem requests, because the target is tested first. It starts
    // after the create has finished, and each rename makes one such write, so the third write is
    // that of "Three". Later writes count 4 and up and pass freely.
    wire.holdWhen([&writes](const test::RecordedRequest& request) {
        return request.header("X-Amz-Target").endsWith(".PutItem") && ++writes == 3;
    });
    QList<ToolCall> renames;
    // The ids follow the list's size before each push: u0, u1, u2. All three calls go into one
    // reply, and they run one after another, which is why holding the third leaves two complete.
    for (const char* name : {"One", "Two", "Three"})
        renames.push_back(screenCall(QString("u%1").arg(renames.size()), "forms.update",
                               {{"formId", id}, {"patch", QJsonObject{{"name", name}}}}));
    model.then(ScriptedLlmProvider::tools(renames));
    model.then(ScriptedLlmProvider::text(""));
    // The send helper cannot be used here: it waits for the turn to end, and the held write
    // prevents exactly that.
    screen->messageBox()->setPlainText("Rename it three times");
    screen->sendMessage();
    ASSERT_TRUE(test::waitUntil([&] { return wire.held() == 1; }, 20s));
    test::settleScreen();
    // The third rename has no chip until its write is answered. Until then the step label speaks
    // for it, with the wording for a patch that holds only a name.
    EXPECT_EQ(chips(screen), (QStringList{"Created form \"Cooling log\"", "Updated name", "Updated name"}));
    auto* step = screen->findChild<QLabel*>("build-with-ai-step");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->text(), "Renaming the form\u2026");
    EXPECT_FALSE(screen->messageBox()->isEnabled());
    EXPECT_EQ(screen->messageBox()->placeholderText(), "Thinking\u2026");
    EXPECT_FALSE(screen->doneButton()->isEnabled());
    // The condition is cleared before the release so that nothing later in the turn is caught
    // again. It also ends the use of the lambda that refers to the local counter.
    wire.holdWhen({});
    wire.release();
    ASSERT_TRUE(test::waitUntil([&] { return !device.container->read(formBuilderChatControllerProvider).isSending; }, 20s));
    test::settleScreen();
    EXPECT_EQ(chips(screen), (QStringList{"Created form \"Cooling log\"", "Updated name", "Updated name", "Updated name"}));
    // findChild finds hidden widgets as well, so the step label has to be gone from the tree, not
    // just out of sight.
    EXPECT_FALSE(screen->findChild<QLabel*>("build-with-ai-step"));
    EXPECT_TRUE(screen->doneButton()->isEnabled());
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// Builds the change view directly from a call, without a chat or a model, so the rules it compares
// against are those saved by commitRules.
TEST_F(FormBuilderChatScreenOnPeers, AProposalCardComparesAndShortensTheRules)
{
    commitRules("No nuts");
    const QString longRules = QString(320, QLatin1Char('a'));
    // " No nuts \n" equals the saved rules once trimmed, so it counts as no change. The 320
    // letters are cut to 300 plus an ellipsis, and the full text must not appear anywhere.
    const struct {
        QString proposed;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {" No nuts \n", {"No changes."}, {"Current", "Proposed"}},
        {longRules, {"Current", "No nuts", "Proposed", QString(300, QLatin1Char('a')) + "\u2026"}, {"No changes.", longRules}},
    };
    for (const auto& c : cases) {
        ToolChangeView view(*device.container, screenCall("t", "siteRules.propose_update", {{"content", c.proposed}}));
        view.show();
        // The first text of each case is one that shows only once the current rules are read.
        // "Proposed" would not do, since it can appear without them, and the checks below would
        // then run too early.
        ASSERT_TRUE(test::waitUntil([&] { return test::shownTexts(&view).contains(c.shown.first()); }, 20s));
        for (const QString& text : c.shown)
            EXPECT_TRUE(test::shownTexts(&view).contains(text)) << text.toStdString();
        for (const QString& text : c.hidden)
            EXPECT_FALSE(test::shownTexts(&view).contains(text)) << text.toStdString();
    }
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// Gives the same words for whatever was recorded and never suspends, so the dictation test depends
// on neither speech recognition nor a network.
class SaidWithTwoReadings : public TranscriptionProvider {
public:
    QCoro::Task<TranscriptionResult> transcribe(AudioClip, QString) override
    {
        co_return TranscriptionResult{"with two readings"};
    }
};

// Runs two dictations on one screen: the first ends in a transcript added to the box, and the
// second is cancelled and must leave the box as it was.
TEST_F(FormBuilderChatScreenOnPeers, DictationGoesAfterTheBoxsTextAndCancelPutsItBack)
{
    QTemporaryDir documents;
    // The state is shared because the microphone itself is handed over to the recording service.
    // The test keeps this handle to feed in sound afterwards.
    auto mic = std::make_shared<test::FedMicrophoneState>();
    // The services are replaced when a device is built, so this test makes a second device on the
    // fixture's table. The first lambda names talking inside its own initializer, so it may run
    // only after talking.clock exists. The folder is declared earlier and so outlives the device.
    test::FoodSafetyDevice talking{
        table, "s1", "u2",
        {audioRecordingServiceProvider.overrideWith([&](Ref&) {
             return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                            [&] { return documents.path(); }, talking.clock);
         }),
         transcriptionProviderProvider.overrideWithValue(
             std::shared_ptr<TranscriptionProvider>(std::make_shared<SaidWithTwoReadings>()))}};
    test::ScreenWindow window(1280);
    auto* screen = window.hold(new FormBuilderChatScreen(*talking.container, {}, talking.clock, {}));
    auto* micButton = screen->findChild<DictationMicButton*>();
    ASSERT_TRUE(micButton);
    auto* cancel = screen->findChild<QToolButton*>("buildWithAiCancelDictation");
    ASSERT_TRUE(cancel);

    // The two trailing spaces are deliberate input: the joined text is expected with a single
    // space before the dictated words.
    screen->messageBox()->setPlainText("Fridge log  ");
    micButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return micButton->status() == DictationStatus::recording; }));
    EXPECT_EQ(screen->messageBox()->placeholderText(), "Listening. Tap the red mic when you are done.");
    EXPECT_TRUE(cancel->isVisibleTo(screen));
    // While recording, the cancel button is offered and the send button is not, so a half-dictated
    // message cannot be sent by a click.
    EXPECT_FALSE(screen->sendButton()->isVisibleTo(screen));
    mic->feed(test::tonePcm(0.3));
    micButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->messageBox()->toPlainText() == "Fridge log with two readings"; }))
        << screen->messageBox()->toPlainText().toStdString();
    // The text and the idle status are awaited separately, so the test does not depend on which of
    // them comes first.
    ASSERT_TRUE(test::waitUntil([&] { return micButton->status() == DictationStatus::idle; }));
    EXPECT_TRUE(screen->sendButton()->isVisibleTo(screen));

    screen->messageBox()->setPlainText("Fridge log");
    micButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return micButton->status() == DictationStatus::recording; }));
    // Nothing is fed in before the cancel, and the scripted transcript would be added if the
    // recording were still transcribed. The unchanged text afterwards shows that it was not.
    cancel->click();
    ASSERT_TRUE(test::waitUntil([&] { return micButton->status() == DictationStatus::idle; }));
    EXPECT_EQ(screen->messageBox()->toPlainText(), "Fridge log");
}

}  // namespace
}  // namespace brelvo
