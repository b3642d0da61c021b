// Voice entry: the controller over a scripted model and the real "entries.create", on a device
// of site s1 whose table is DynamoDB Local, with a microphone the test feeds; the screen with its
// pictures; and real speech through the microphone to the speech endpoint, read as a temperature.

#include "fake_lambda_service.h"
#include "fed_microphone.h"
#include "fs_ai_screens.h"
#include "report_fixtures.h"
#include "right_edge.h"
#include "signed_in_session.h"
#include "unset_ai.h"

#include "common_widgets/snack_bar.h"
#include "core/clients/partner_api_client.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/transcription_provider.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/spoken_temperature.h"
#include "features/food_safety/ui/forms/entry_review_card.h"
#include "features/food_safety/ui/forms/voice_entry_controller.h"
#include "features/food_safety/ui/forms/voice_entry_screen.h"

#include <QJsonArray>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;
using test::field;
using test::ScriptedLlmProvider;

// Whatever was recorded, these words.
class SaidTranscriber : public TranscriptionProvider {
public:
    // The clip is ignored. Tests change the words between recordings; empty words stand for a
    // recording in which nothing was heard.
    QCoro::Task<TranscriptionResult> transcribe(AudioClip, QString) override { co_return TranscriptionResult{words}; }
    QString words = QStringLiteral("fridge one three point five, cleaning done");
};

// Builds a call as the model would send it. It claims "manual" as its origin so that a test can
// see the controller replace that with "voiceAgent". An empty verifiedBy leaves the key out
// altogether, which later shows as the missing "Completed by".
ToolCall entryCall(const QString& id, const QString& formId, QJsonObject values, const QString& verifiedBy = "Ana")
{
    QJsonObject input{{"formId", formId}, {"fieldValues", values}, {"createdVia", "manual"}};
    if (!verifiedBy.isEmpty())
        input.insert("verifiedBy", verifiedBy);
    return ToolCall{id, "entries.create", input};
}

// The temperature is required: an entry with a unit but no "temp" is refused when it is confirmed.
FoodSafetyForm fridgeForm()
{
    FoodSafetyForm form = test::formOf("f_fridge", "Fridge check",
                                       {field("unit", "Fridge"), field("temp", "Temperature", FieldType::temperature)});
    form.siteId = QStringLiteral("s1");
    return form;
}

FoodSafetyForm cleaningForm()
{
    FormElement notes = field("notes", "Notes");
    // Notes may stay empty, so an entry with just an area and a done answer can be filed.
    notes.required = false;
    FoodSafetyForm form = test::formOf("f_clean", "Cleaning", {field("area", "Area"), field("done", "Done", FieldType::yesNo), notes});
    form.siteId = QStringLiteral("s1");
    return form;
}

class VoiceEntryOnPeers : public testing::Test {
protected:
    VoiceEntryOnPeers()
    {
        // The clock is set by hand and moves only when a test advances it. The earlier records in
        // these tests are dated the day before.
        device.clock.setNow(test::at(2025, 3, 20, 9, 30));
        FormService& forms = device.container->read(formServiceProvider);
        test::runTask(forms.saveForm(fridgeForm()));
        test::runTask(forms.saveForm(cleaningForm()));
        // Stored like the other forms, so that its absence from the model's prompt shows it was
        // left out and not merely lacking.
        test::runTask(forms.saveForm(ManualTemperatureForm::form().copyWith({.siteId = QStringLiteral("s1")})));
    }

    // Called while the device member is being initialised, so it may use just the members declared
    // above it. The shared pointers to the model and the sink have deleters that do nothing,
    // because the fixture owns those objects.
    std::vector<Override> bindings()
    {
        const QString name = table.name();
        return {llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
                aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
                dynamoServiceProvider.overrideWith([this, name](Ref&) {
                    // The client talks to the relay's address and not to the table's own endpoint,
                    // so the device's DynamoDB traffic passes through the wire.
                    return DynamoService(test::localDynamoClient(wire.url()), [name] { return name; });
                }),
                audioRecordingServiceProvider.overrideWith([this](Ref&) {
                    // The service owns its microphone, but the microphone shares its state with
                    // the fixture. That is how a test can feed sound and see whether it is running
                    // after handing it over.
                    return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                                   [this] { return documents.path(); }, device.clock);
                }),
                transcriptionProviderProvider.overrideWithValue(std::shared_ptr<TranscriptionProvider>(said))};
    }
    // What the screen does: watch the controller while the test runs.
    void watch() { held = device.container->listen(voiceEntryControllerProvider, [](const VoiceEntryState&) {}); }
    VoiceEntryController& controller() { return device.container->read(voiceEntryControllerProvider.notifier()); }
    const VoiceEntryState& state() { return device.container->read(voiceEntryControllerProvider); }
    void say(const QString& words) { test::runTask(controller().processTranscript(words), 30s); }
    // The filed records, once every queued one has reached the table.
    QList<QJsonObject> filed()
    {
        device.sendAll(20s);
        return cloudRecords();
    }
    // Reads the table as it stands, without sending what is still queued on the device.
    QList<QJsonObject> cloudRecords() { return test::siteItemsUnder(table, "FORM_ENTRY#"); }

    // The order of these members matters. The wire is built from the table's endpoint, and the
    // device's bindings refer to everything above it, so the device must come after them and is
    // destroyed before them.
    test::TestTable table;
    test::HttpRelay wire{table.endpoint()};
    ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    QTemporaryDir documents;
    std::shared_ptr<test::FedMicrophoneState> mic = std::make_shared<test::FedMicrophoneState>();
    std::shared_ptr<SaidTranscriber> said = std::make_shared<SaidTranscriber>();
    test::FoodSafetyDevice device{table, "s1", "u1", bindings()};
    // Declared last so that the subscription is released before the device and its container are
    // destroyed.
    ProviderSubscription held;
};

TEST_F(VoiceEntryOnPeers, ThreeCallsGiveThreeCardsAndConfirmingTwoFilesTwo)
{
    watch();
    FormService& forms = device.container->read(formServiceProvider);
    // Two filed records by Ben and, below, one unfinished draft: the prompt should list the first
    // two and leave out the third.
    for (const char* id : {"r1", "r2"}) {
        FormEntry earlier = test::filedRecord(id, "f_fridge", test::at(2025, 3, 19, 8));
        earlier.formName = QStringLiteral("Fridge check");
        earlier.verifiedBy = QStringLiteral("Ben");
        test::runTask(forms.saveEntry(earlier, fridgeForm()));
    }
    FormEntry draft = test::filedRecord("d1", "f_clean", test::at(2025, 3, 19, 9));
    draft.isComplete = false;
    test::runTask(forms.saveDraft(draft));

    // Five calls give four cards. The "forms.list" call makes none. The unknown form "f_gone"
    // still gets a card, and so does the last call, whose field values are a string and not an
    // object: it ends with no form id and no values.
    model.then(ScriptedLlmProvider::tools(
        {entryCall("c1", "f_fridge", {{"unit", "Fridge one"}, {"temp", 3.5}}),
         ToolCall{"c2", "forms.list", {{"siteId", "s1"}}},
         entryCall("c3", "f_clean", {{"area", "Kitchen"}, {"done", true}}),
         entryCall("c4", "f_gone", {{"unit", "Freezer"}}, ""), ToolCall{"c5", "entries.create", {{"fieldValues", "x"}}}},
        "  Three checks, and one I could not place.  "));
    say("   Fridge one three point five, kitchen cleaning done, freezer   ");

    ASSERT_EQ(state().phase, VoiceEntryPhase::reviewing);
    EXPECT_EQ(state().transcript, "Fridge one three point five, kitchen cleaning done, freezer");
    EXPECT_EQ(state().reply, "Three checks, and one I could not place.");
    // A copy, because confirming and discarding change the list in the state while the test still
    // needs the first four cards.
    const QList<ProposedEntry> cards = state().proposals;
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0].form->name, "Fridge check");
    EXPECT_EQ(cards[1].formId, "f_clean");
    EXPECT_EQ(cards[2].formId, "f_gone");
    EXPECT_FALSE(cards[2].form) << "an id that is no form of the site finds none";
    EXPECT_EQ(cards[2].verifiedBy, "");
    EXPECT_EQ(cards[3].formId, "");
    EXPECT_TRUE(cards[3].fieldValues.isEmpty());

    // One turn, offered "entries.create" alone, told of the forms (not the by-hand temperatures)
    // and of the filed records only.
    ASSERT_EQ(model.calls().size(), 1u);
    const auto& asked = model.calls()[0];
    EXPECT_EQ(asked.surface, "voiceEntry");
    ASSERT_EQ(asked.tools.size(), 1);
    EXPECT_EQ(asked.tools[0].name, "entries.create");
    EXPECT_TRUE(asked.system.contains("### Fridge check (formId: f_fridge)\n"));
    EXPECT_FALSE(asked.system.contains(ManualTemperatureForm::id));
    const qsizetype recent = asked.system.indexOf("## Recent entries (context only)\n");
    ASSERT_GE(recent, 0);
    // Skips the heading and takes three lines: two records and then a blank one. A listed draft
    // would fill that third line.
    const QStringList lines = asked.system.mid(recent).split('\n').mid(1, 3);
    for (const QString& line : lines.mid(0, 2))
        EXPECT_TRUE(line.startsWith("- Fridge check at 2025-03-19T") && line.endsWith(" by Ben")) << line.toStdString();
    EXPECT_EQ(lines.value(2), "") << "the draft is left out";
    // Sending comes first, so a record filed too early would be in the table by the count below. A
    // fatal assertion inside a helper ends only the helper; the macro makes it end this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    EXPECT_EQ(cloudRecords().size(), 2) << "nothing filed before a card is saved";

    EXPECT_TRUE(test::runTask(controller().confirm(cards[0]), 20s));
    EXPECT_TRUE(test::runTask(controller().confirm(cards[1]), 20s));
    // Two cards are saved but two are still undecided, so the review goes on.
    EXPECT_EQ(state().phase, VoiceEntryPhase::reviewing);
    EXPECT_EQ(state().savedCount, 2);
    // Discarding the last card ends the review. Since two were saved it ends as confirmed, and the
    // count stays at 2.
    controller().discard(cards[2]);
    controller().discard(cards[3]);
    EXPECT_EQ(state().phase, VoiceEntryPhase::confirmed);
    EXPECT_EQ(state().savedCount, 2);
    EXPECT_TRUE(state().proposals.isEmpty());

    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    const QList<QJsonObject> records = cloudRecords();
    // Two earlier records and two confirmed cards; the discarded ones added nothing, and the draft
    // is not among them.
    ASSERT_EQ(records.size(), 4);
    int byVoice = 0;
    for (const QJsonObject& record : records)
        if (record.value("createdVia") == "voiceAgent") {
            ++byVoice;
            EXPECT_EQ(record.value("verifiedBy"), "Ana");
        }
    EXPECT_EQ(byVoice, 2) << "whatever the model said, the entries say they came by voice";
    // The cards were copied before the discard, yet this one shows the new status, because the
    // copy points to the same proposal.
    EXPECT_EQ(cards[2].proposal->status, ProposalStatus::rejected);
}

TEST_F(VoiceEntryOnPeers, AnEntryMissingARequiredFieldKeepsItsCardAndStopsConfirmAll)
{
    watch();
    // The first call lacks both a temperature and a name for who completed it; the second has what
    // its form requires.
    model.then(ScriptedLlmProvider::tools({entryCall("c1", "f_fridge", {{"unit", "Fridge one"}}, ""),
                                           entryCall("c2", "f_clean", {{"area", "Bar"}, {"done", false}})}));
    say("fridge one, and the bar is cleaned");
    const QList<ProposedEntry> cards = state().proposals;
    ASSERT_EQ(cards.size(), 2);

    // Cards are taken in order. The first is refused, so the second is not tried although it could
    // be filed: both remain and nothing is counted as saved.
    test::runTask(controller().confirmAll(), 20s);
    ASSERT_EQ(state().proposals.size(), 2) << "confirm all stops at the refused card";
    const ProposedEntry& refused = state().proposals[0];
    EXPECT_TRUE(refused.isRefused());
    EXPECT_EQ(refused.missingLabels, (QStringList{"Completed by", "Temperature"}));
    EXPECT_EQ(state().savedCount, 0);
    EXPECT_TRUE(filed().isEmpty());
    // It cannot be saved again; the others still can.
    EXPECT_FALSE(test::runTask(controller().confirm(refused)));
    controller().discard(refused);
    // With the refused card gone, the same call files the remaining one and ends the review with a
    // count of 1.
    test::runTask(controller().confirmAll(), 20s);
    EXPECT_EQ(state().phase, VoiceEntryPhase::confirmed);
    EXPECT_EQ(state().savedCount, 1);
    const QList<QJsonObject> records = filed();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value("formId"), "f_clean");
}

TEST_F(VoiceEntryOnPeers, ASecondTapOnACardFilesOneRecord)
{
    watch();
    model.then(ScriptedLlmProvider::tools({entryCall("c1", "f_fridge", {{"unit", "Fridge one"}, {"temp", 4}})}));
    say("fridge one four degrees");
    const ProposedEntry card = state().proposals.value(0);
    // A QCoro task starts running when it is called, not when it is awaited. The first confirm has
    // therefore already claimed the card by the time the second begins.
    QCoro::Task<bool> first = controller().confirm(card);
    QCoro::Task<bool> second = controller().confirm(card);
    try {
        // The second task is awaited first, while the first may still be storing. Its refusal
        // arrives as an exception here, not as a false result.
        test::runTask(std::move(second));
        ADD_FAILURE() << "the second tap was not refused";
    } catch (const std::logic_error& refusal) {
        EXPECT_STREQ(refusal.what(), "Proposal already confirmed");
    }
    // The refusal of the second leaves the first untouched: it still completes and counts one
    // saved entry.
    EXPECT_TRUE(test::runTask(std::move(first), 20s));
    EXPECT_EQ(state().savedCount, 1);
    ASSERT_NO_FATAL_FAILURE(device.sendAll(20s));
    ASSERT_TRUE(test::waitUntil([&] { return cloudRecords().size() == 1; }, 20s));
    EXPECT_EQ(cloudRecords()[0].value("fieldValues").toObject().value("temp").toDouble(), 4);
}

TEST_F(VoiceEntryOnPeers, ARecordingBecomesATurnAndFailuresKeepTheWords)
{
    watch();
    EXPECT_TRUE(controller().isSupported());
    // Blank words change nothing at all; stopping when not recording does nothing.
    say("   ");
    test::runTask(controller().stopAndProcess());
    EXPECT_EQ(state().phase, VoiceEntryPhase::idle);
    EXPECT_TRUE(model.calls().empty());

    // From here one recording goes the whole way: microphone, transcriber, then model. The model
    // is scripted to fail, so the words are known before the error comes.
    test::runTask(controller().startRecording());
    ASSERT_EQ(state().phase, VoiceEntryPhase::recording);
    EXPECT_TRUE(mic->running);
    mic->feed(test::tonePcm(0.5));
    // The test clock does not follow the fed sound, so it is moved by the same half second as the
    // tone lasts.
    device.clock.advance(500ms);
    model.then(ScriptedLlmProvider::failure(std::runtime_error("The assistant is not reachable")));
    test::runTask(controller().stopAndProcess(), 30s);
    EXPECT_FALSE(mic->running);
    EXPECT_EQ(state().phase, VoiceEntryPhase::idle);
    // The words outlive the failed turn, so the user can send them again without speaking.
    EXPECT_EQ(state().transcript, said->words);
    EXPECT_EQ(state().error, "The assistant is not reachable");

    // Sent again, the same words make a new conversation.
    model.then(ScriptedLlmProvider::text("Nothing to file."));
    say(*state().transcript);
    EXPECT_EQ(state().phase, VoiceEntryPhase::reviewing);
    EXPECT_TRUE(state().proposals.isEmpty());
    EXPECT_EQ(state().reply, "Nothing to file.");
    // The failed turn was logged too, which makes two records. Their conversation ids differ.
    ASSERT_EQ(sink.records.size(), 2);
    EXPECT_NE(sink.records[0].conversationId, sink.records[1].conversationId);
    // A single message shows that the failed turn is not carried into the new conversation.
    EXPECT_EQ(model.calls()[1].messages.size(), 1);
    // While reviewing, the microphone does not start.
    test::runTask(controller().startRecording());
    EXPECT_EQ(state().phase, VoiceEntryPhase::reviewing);

    // Nothing heard: back to the microphone with the dictation's words for it.
    controller().reset();
    // The reset just before is needed because a recording does not start during a review. Empty
    // words then make the transcriber return nothing.
    said->words.clear();
    test::runTask(controller().startRecording());
    mic->feed(test::tonePcm(0.5));
    test::runTask(controller().stopAndProcess(), 30s);
    EXPECT_EQ(state().phase, VoiceEntryPhase::idle);
    // No transcript is kept here, unlike after a failed model turn: there are no words to send
    // again.
    EXPECT_FALSE(state().transcript);
    EXPECT_EQ(state().error, DictationController::noWordsHeard);

    // Without a site the turn fails with the words kept.
    device.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    // No answer is scripted for this turn, because it ends for want of a site.
    say("fridge one four");
    EXPECT_EQ(state().error, "No active site \u2014 select a site before voice entry.");
    EXPECT_EQ(state().transcript, "fridge one four");
}

TEST_F(VoiceEntryOnPeers, HandingTheLastCardToTheFormEndsAtTheMicrophoneUnlessOneWasSaved)
{
    watch();
    const ToolCall fridge = entryCall("c1", "f_fridge", {{"unit", "Fridge one"}, {"temp", 3}});
    const ToolCall cleaning = entryCall("c2", "f_clean", {{"area", "Bar"}, {"done", true}});
    model.then(ScriptedLlmProvider::tools({fridge}));
    say("fridge one three");
    // Handing a card over returns its values for the form and takes the card out of the review.
    // With no card left and nothing saved, the phase returns to idle and the transcript is
    // cleared.
    EXPECT_EQ(controller().reviseInForm(state().proposals[0]), (QJsonObject{{"unit", "Fridge one"}, {"temp", 3}}));
    EXPECT_EQ(state().phase, VoiceEntryPhase::idle);
    EXPECT_FALSE(state().transcript);

    model.then(ScriptedLlmProvider::tools({fridge, cleaning}));
    say("fridge one three and the bar");
    const QList<ProposedEntry> cards = state().proposals;
    EXPECT_TRUE(test::runTask(controller().confirm(cards[0]), 20s));
    // Again the last card leaves, but one was saved before it, so the end is the confirmed phase
    // with a count of 1.
    controller().reviseInForm(cards[1]);
    EXPECT_EQ(state().phase, VoiceEntryPhase::confirmed);
    EXPECT_EQ(state().savedCount, 1);
    // Just the confirmed card was filed; the one handed to the form did not become a record here.
    EXPECT_EQ(filed().size(), 1);
}

TEST_F(VoiceEntryOnPeers, LeavingTheScreenWhileRecordingStopsTheMicrophone)
{
    // There is no watch() here: the screen itself must be what keeps the controllers alive, or the
    // checks after its deletion would prove nothing.
    auto* screen = new VoiceEntryScreen(*device.container, {}, device.clock, {});
    screen->show();
    test::settleScreen();
    screen->micButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->micButton()->isRecording(); }));
    EXPECT_TRUE(mic->running);
    // Deleted in the middle of a recording, without cancelling first. Once the screen's
    // subscriptions are gone, both controllers are disposed of, and the microphone must have
    // stopped.
    delete screen;
    test::settleScreen();
    EXPECT_FALSE(mic->running);
    EXPECT_FALSE(device.container->exists(voiceEntryControllerProvider));
    EXPECT_FALSE(device.container->exists(dictationControllerProvider));
}

TEST_F(VoiceEntryOnPeers, TheScreenCapturesReviewsAndCounts)
{
    ReducedMotion::setOverride(true);
    // A failed ASSERT returns from the test early, so a scope guard is used to put the motion
    // setting back for later tests.
    const auto motionBack = qScopeGuard([] { ReducedMotion::setOverride(std::nullopt); });
    // Each theme is drawn at both widths, but all rounds share the fixture's one device. A round
    // must therefore end back at the capture view, which the next one expects at its start.
    for (const auto& [preset, dark] : test::kScreenThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            const QString suffix = QString("%1_%2").arg(preset).arg(width);
            SCOPED_TRACE(suffix.toStdString());
            // Notes each form the screen asks to open and whether it should open instead of the
            // screen (true) or over it (false).
            QList<std::pair<QString, bool>> opened;
            int left = 0;
            test::ScreenWindow window(width, 900);
            VoiceEntryScreen* screen = window.hold(new VoiceEntryScreen(
                *device.container, {}, device.clock,
                {.leave = [&] { ++left; },
                 .openForm = [&](const QString& formId, const QJsonObject&, bool instead) { opened.append({formId, instead}); }}));
            // Compares a picture named after the view, the preset and the width, and lists
            // whatever is cut off at the right edge, which matters most at 480.
            const auto check = [&](const char* view) {
                test::expectScreenshot(window.window, QString("fs_voice_%1_%2").arg(view, suffix));
                EXPECT_TRUE(test::cutAtTheRight(window.window).isEmpty())
                    << view << ": " << test::cutAtTheRight(window.window).join(", ").toStdString();
            };

            ASSERT_EQ(screen->view(), VoiceEntryScreen::View::capture);
            EXPECT_EQ(screen->micButton()->accessibleName(), "Start recording");
            EXPECT_TRUE(test::shownTexts(screen).contains("Tap and say the form name, then each field and its value\n\u2014 or just talk."));
            EXPECT_FALSE(screen->cancelButton()->isVisibleTo(screen));
            screen->micButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return screen->micButton()->isRecording(); }));
            EXPECT_EQ(screen->micButton()->accessibleName(), "Stop and review");
            EXPECT_TRUE(test::shownTexts(screen).contains("Listening\u2026 tap to stop"));
            EXPECT_TRUE(screen->cancelButton()->isVisibleTo(screen));
            mic->feed(test::tonePcm(0.4, 12000));
            test::settleScreen();
            check("capture");
            // Cancelling stops the microphone without a turn, so the answer queued next is still
            // there for the words below.
            screen->cancelButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return !screen->micButton()->isRecording(); }));
            EXPECT_FALSE(mic->running);

            // The second call lacks "done" and a name for who completed it, so saving its card is
            // refused.
            model.then(ScriptedLlmProvider::tools(
                {entryCall("c1", "f_fridge", {{"unit", "Fridge one"}, {"temp", 3.5}}),
                 entryCall("c2", "f_clean", {{"area", "Kitchen benches and the walk-in floor"}, {"notes", "Used the blue mop"}},
                           "")},
                "I made two entries."));
            // The words go straight to the controller, past microphone and transcriber. The screen
            // shows the result because it follows the same controller.
            test::runTask(controller().processTranscript("fridge one three point five, kitchen benches cleaned"), 30s);
            test::settleScreen();
            ASSERT_EQ(screen->view(), VoiceEntryScreen::View::reviewing);
            ASSERT_EQ(screen->cards().size(), 2);
            ASSERT_TRUE(screen->confirmAllButton());
            EXPECT_EQ(screen->confirmAllButton()->text(), "Confirm all (2)");
            screen->cards()[1]->saveButton()->click();
            // The click only starts the saving, so the test waits for the refusal to appear in the
            // state before it reads the card.
            ASSERT_TRUE(test::waitUntil([&] { return state().proposals.value(1).isRefused(); }, 20s));
            test::settleScreen();
            const QStringList shown = test::shownTexts(screen);
            EXPECT_TRUE(shown.contains("I made two entries."));
            EXPECT_TRUE(shown.contains("Not saved. Still needed: Completed by, Done"));
            EXPECT_TRUE(shown.contains("Used the blue mop"));
            EXPECT_FALSE(screen->cards()[1]->saveButton()) << "a refused card offers the form or discarding only";
            EXPECT_TRUE(screen->cards()[0]->saveButton());
            check("review");

            // The refused card goes to the form, over the other one.
            screen->cards()[1]->editButton()->click();
            test::settleScreen();
            // The flag is false because another card still waits for review, so the voice screen
            // must remain underneath.
            EXPECT_EQ(opened, (QList<std::pair<QString, bool>>{{"f_clean", false}}));
            ASSERT_EQ(screen->cards().size(), 1);
            // Confirming all is offered for two cards but no longer for one.
            EXPECT_FALSE(screen->confirmAllButton());
            screen->cards()[0]->saveButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return screen->view() == VoiceEntryScreen::View::confirmed; }, 20s));
            test::settleScreen();
            EXPECT_TRUE(test::shownTexts(screen).contains("1 entry saved"));

            // A new turn may start from the confirmed view. Its count begins again: the screen
            // then says 2 entries, not 3 with the one saved before.
            model.then(ScriptedLlmProvider::tools({entryCall("c3", "f_fridge", {{"unit", "Fridge two"}, {"temp", 2}}),
                                                   entryCall("c4", "f_clean", {{"area", "Bar"}, {"done", true}})}));
            test::runTask(controller().processTranscript("fridge two two degrees, bar cleaned"), 30s);
            test::settleScreen();
            screen->confirmAllButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return screen->view() == VoiceEntryScreen::View::confirmed; }, 20s));
            test::settleScreen();
            EXPECT_TRUE(test::shownTexts(screen).contains("2 entries saved"));
            check("confirmed");
            // Done calls leave once. The screen itself stays, since this test's leave merely
            // counts, so "record another" can still be clicked.
            window.window.findChild<QPushButton*>("voiceEntryDone")->click();
            EXPECT_EQ(left, 1);
            window.window.findChild<QPushButton*>("voiceEntryRecordAnother")->click();
            test::settleScreen();
            EXPECT_EQ(screen->view(), VoiceEntryScreen::View::capture);
        }
    }
}

// The app's own model and speech roads over settings that lack them: the microphone says what to
// set, records nothing and sends nothing.
TEST(VoiceEntryNotSetUp, TheMicrophoneSaysWhatToSetAndNothingIsRecordedOrSent)
{
    test::TestTable table;
    for (const test::UnsetAiCase& c : test::unsetAiCases()) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case and before the device, whose overrides refer to its session
        // clock. The documents folder and the microphone state are likewise captured by reference
        // and must outlive the device.
        test::UnsetAi ai(c.missing);
        QTemporaryDir documents;
        auto mic = std::make_shared<test::FedMicrophoneState>();
        test::FoodSafetyDevice device(table, "s1", "u1",
                                      {ai.credentials(), audioRecordingServiceProvider.overrideWith([&](Ref&) {
                                           return std::make_unique<AudioRecordingService>(
                                               std::make_unique<test::FedMicrophone>(mic),
                                               [&] { return documents.path(); }, ai.session.clock);
                                       })});
        test::ScreenWindow window(1280, 900);
        VoiceEntryScreen* screen = window.hold(
            new VoiceEntryScreen(*device.container, {}, device.clock,
                                 {.leave = [] {}, .openForm = [](const QString&, const QJsonObject&, bool) {}}));
        screen->micButton()->click();
        const SnackBar* told = nullptr;
        // The assignment inside the condition keeps the snack bar that ended the wait, so its text
        // can be read below.
        ASSERT_TRUE(test::waitUntil([&] { return (told = window.window.findChild<SnackBar*>()) != nullptr; }));
        EXPECT_EQ(told->text(), c.shown);
        EXPECT_FALSE(screen->micButton()->isRecording());
        EXPECT_EQ(screen->view(), VoiceEntryScreen::View::capture);
        EXPECT_FALSE(mic->running);
        // The missing setting is noticed before anything goes out: the gateway has received no
        // request at all.
        EXPECT_TRUE(ai.gateway.requests().isEmpty());
    }
}

TEST(EntryReviewCardValues, AnswersReadAsTheCardShowsThem)
{
    // The row's fields sit one level below the form's own elements, so finding "temp" shows that
    // the labels are gathered from inside rows too.
    FormElement readings = field("readings", "Readings", FieldType::repeatableRow);
    readings.rowElements = QList<FormElement>{field("time", "Time"), field("temp", "Temperature")};
    const QHash<QString, QString> labels =
        EntryReviewCard::labelsById(test::formOf("f", "F", {field("unit", "Fridge"), readings}));
    EXPECT_EQ(labels.value("temp"), "Temperature");
    // No value and an empty list both show a dash. Rows get one bullet each, with labels for known
    // keys and the bare id for "odd". The string "stray" among the rows is dropped, whereas a list
    // of strings is joined by commas. Temperature comes before Time because QJsonObject keeps its
    // keys sorted: "temp" precedes "time".
    const struct {
        QJsonValue value;
        const char* shown;
    } cases[] = {
        {QJsonValue(), "\u2014"},
        {true, "Yes"},
        {false, "No"},
        {QJsonArray{}, "\u2014"},
        {QJsonArray{"Mop", "Bucket"}, "Mop, Bucket"},
        {QJsonArray{QJsonObject{{"temp", 62}, {"time", "10:00"}}, "stray", QJsonObject{{"odd", 1}}},
         "\u2022 Temperature: 62, Time: 10:00\n\u2022 odd: 1"},
        {3.5, "3.5"},
        {4.0, "4"},
        {"Soup", "Soup"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryReviewCard::formatValue(c.value, labels), QString::fromUtf8(c.shown)) << c.shown;
    // Long text keeps its end, where the newest words are. Of 301 characters the last 240 remain,
    // 239 times "a" and the "b", behind an ellipsis.
    EXPECT_EQ(VoiceEntryScreen::shownLiveText(QString(300, 'a') + "b"), "\u2026" + QString(239, 'a') + "b");
    EXPECT_EQ(VoiceEntryScreen::shownLiveText("fridge one"), "fridge one");
}

// Real speech: espeak-ng's words go through the microphone to the speech endpoint as 16 kHz mono
// PCM, and what comes back reads as a temperature without any model.
TEST(SpokenTemperatureThroughDictation, ASpokenReadingReachesTheSpeechServiceAndReadsAsDegrees)
{
    const QByteArray speech = test::spokenPcm(QStringLiteral("fridge one is three point five degrees"));
    // At 16 kHz with two bytes a sample, 16000 bytes are half a second; less would mean the speech
    // was not made properly.
    ASSERT_GT(speech.size(), 16000);
    test::SignedInSession session;
    session.signIn();
    test::FakeLambdaService speechService;
    speechService.serve("/stt");
    // The service is given the same credentials the client signs with, so that the signature check
    // near the end has something to compare against.
    speechService.acceptCredentials(test::runTask(session.provider.retrieve()));
    // The answer is scripted and has a space at each end; the words returned below have none, so
    // they were trimmed on the way.
    speechService.answerNext(200, R"({"text": " fridge one is three point five degrees "})");
    const QString base = speechService.baseUrl().toString();
    PartnerApiClient client{session.provider, [base] { return base; }, session.clock};
    QTemporaryDir documents;
    auto mic = std::make_shared<test::FedMicrophoneState>();
    ProviderContainer container{std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&session.clock, [](Clock*) {})),
        audioRecordingServiceProvider.overrideWith([&](Ref&) {
            return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                           [&] { return documents.path(); }, session.clock);
        }),
        transcriptionProviderProvider.overrideWithValue(std::shared_ptr<TranscriptionProvider>(
            std::make_shared<WhisperTranscriptionProvider>(client, session.clock)))}};
    // Keeps the dictation controller alive between start and stop, since it may be disposed of
    // when nothing listens to it.
    const ProviderSubscription held = container.listen(dictationControllerProvider, [](const DictationState&) {});
    DictationController& dictation = container.read(dictationControllerProvider.notifier());
    test::runTask(dictation.start());
    ASSERT_TRUE(mic->running);
    // Feeds the sound in pieces of 3200 bytes, a tenth of a second each; the last piece may be
    // shorter.
    for (qsizetype at = 0; at < speech.size(); at += 3200)
        mic->feed(speech.mid(at, 3200));
    // One millisecond is 16 samples of two bytes, so bytes divided by 32 give the length: 64000
    // bytes would be 2000 ms.
    session.clock.advance(std::chrono::milliseconds(speech.size() / 32));
    const std::optional<QString> heard = test::runTask(dictation.stopAndTranscribe(), 30s);

    ASSERT_EQ(speechService.requestsTo("/stt").size(), 1);
    const QByteArray wav = speechService.requestsTo("/stt")[0].body;
    // A plain PCM WAV header takes 44 bytes, with the channel count at offset 22 and the sample
    // rate at 24, both little-endian. More than 44 bytes means there is sound after it.
    ASSERT_GT(wav.size(), 44);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1) << "mono";
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000u);
    // The sound in the request may differ from what was fed by up to a tenth in length, but not
    // more.
    EXPECT_NEAR(double(wav.size() - 44), double(speech.size()), 0.1 * speech.size());
    EXPECT_TRUE(speechService.signatureProblems().isEmpty());
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, "fridge one is three point five degrees");
    // The number is read from the words "three point five"; the "one" in "fridge one" must not be
    // taken for the temperature.
    EXPECT_EQ(spokenTemperature(*heard), 3.5);
}

}  // namespace
}  // namespace brelvo
