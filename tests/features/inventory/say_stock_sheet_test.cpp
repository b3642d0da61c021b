/*
 * Drives the sheet that turns typed or spoken words into stock counts or wastage lines, with
 * scripted model replies and a microphone fed by the test. A reply is scripted before the text is
 * read; the test then waits for the sheet's result or its error line, because reading ends
 * asynchronously. The save button hands the ticked lines to a callback, which the fixture keeps
 * for checking. The spoken test puts a recording and a fake speech endpoint ahead of the same
 * reading step. Another test builds its own container to leave the AI settings incomplete, and the
 * picture tests compare the check view across presets and widths.
 */
#include "fake_clock.h"
#include "fake_lambda_service.h"
#include "fed_microphone.h"
#include "run_task.h"
#include "scripted_llm_provider.h"
#include "signed_in_session.h"
#include "stock_builders.h"
#include "stock_voice_answers.h"
#include "unset_ai.h"

#include "base/clock_provider.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/partner_api_client.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/services/ai_gateway_llm_provider.h"
#include "features/ai/services/audio_recording_service.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/transcription_provider.h"
#include "features/inventory/ui/widgets/say_stock_sheet.h"
#include "right_edge.h"
#include "screen_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::ScriptedLlmProvider;


// The pack sizes give the quantities expected below: 3 bags are 3 × 1000 = 3000 g and 2 cartons
// are 2 × 12 = 24. The croissant has no pack and is counted singly.
const QList<StockItem> shelf{
    test::stockItemOf("oats", "Rolled oats", BaseUnit::g, {test::packOf("Bag", 1000)}),
    test::stockItemOf("oatmilk", "Oat milk", BaseUnit::each, {test::packOf("Carton", 12)}),
    test::stockItemOf("croissant", "Croissant", BaseUnit::each),
};

class SayStock : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(480, 800);
        window.show();
    }
    std::unique_ptr<SayStockSheet> open(bool wastage, QHash<QString, double> counted = {})
    {
        // The sheet is both held by this pointer and a child of the window. The pointer goes at
        // the end of the test body, before the fixture's window, and a destroyed QWidget leaves
        // its parent, so it is deleted once.
        auto sheet = std::make_unique<SayStockSheet>(
            container, SayStockInputs{.items = shelf, .wastage = wastage, .counted = std::move(counted)},
            [this](QList<SpokenStock> lines) { saved = std::move(lines); }, &window);
        // The sheet takes the window's size at this moment, so a test that wants another width
        // resizes the window before calling open. A child made after its parent was shown also
        // stays hidden until its own show.
        sheet->resize(window.size());
        sheet->show();
        return sheet;
    }
    // Gives null when no child has that type and object name; tests use this to check that a label
    // or combo box was not made.
    template <typename T>
    static T* in(QWidget& root, const QString& key) { return root.findChild<T*>(key); }

    test::SignedInSession session;
    // This is the session's own clock, so moving it moves time for the session, the recorder and
    // the container together.
    test::FakeClock& clock = session.clock;
    // The speech endpoint; signed in to only by the test that speaks.
    test::FakeLambdaService speechService;
    QString speechBase = speechService.baseUrl().toString();
    // Null except in the test that speaks. The transcription override dereferences it when its
    // factory runs, so it must be filled before the microphone button is used.
    std::unique_ptr<PartnerApiClient> partner;
    QTemporaryDir documents;
    std::shared_ptr<test::FedMicrophoneState> mic = std::make_shared<test::FedMicrophoneState>();
    ScriptedLlmProvider model;
    // The overrides refer to the clock, microphone state, partner client and model above. Members
    // are destroyed in reverse order, so the container goes before them. The empty deleters leave
    // the clock and the model to their real owners.
    ProviderContainer container{std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        audioRecordingServiceProvider.overrideWith([this](Ref&) {
            return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                           [this] { return documents.path(); }, clock);
        }),
        transcriptionProviderProvider.overrideWith([this](Ref&) {
            return std::shared_ptr<TranscriptionProvider>(std::make_shared<WhisperTranscriptionProvider>(*partner, clock));
        }),
        llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {}))}};
    QWidget window;
    // Empty means that the save callback never ran, which differs from a save of no lines.
    std::optional<QList<SpokenStock>> saved;
};

TEST_F(SayStock, CountingReadsTheBoxShowsWhatALineReplacesAndSavesTheTickedOnes)
{
    // The reply names oat milk twice, once in cartons and once without a pack, and holds one
    // phrase that fits no item.
    model.then(test::stockWrite(QJsonArray{test::spokenLine("oats", 3, "rolled oats, three bags", "bag"),
                                     test::spokenLine("oatmilk", 2, "oat milk, two cartons", "carton"), test::spokenLine("oatmilk", 4, "and four")},
                          QJsonArray{"the blue tubs"}));
    auto sheet = open(false, {{"oats", 2500}});
    // Only blanks: nothing is asked.
    QTest::keyClicks(sheet->box(), "   ");
    sheet->readButton()->click();
    EXPECT_TRUE(model.calls().empty());
    sheet->box()->setPlainText("rolled oats, three bags; oat milk, two cartons and four; the blue tubs");
    sheet->readButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result().has_value(); }));
    // One call in all shows that the earlier click on a blank box did not reach the model.
    EXPECT_EQ(model.calls().size(), 1u);
    // Visibility is asked relative to the sheet, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_FALSE(sheet->box()->isVisibleTo(sheet.get()));
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-title-0")->text(), "Rolled oats · 3000 g");
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-replaces-0")->text(), "Replaces the count of 2500 g");
    // Both oat milk lines are merged into one: 2 cartons × 12 + 4 single = 28.
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-title-1")->text(), "Oat milk · 28");
    // Only oats has an earlier count, so the oat milk line gets no such label at all.
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-replaces-1"), nullptr);
    EXPECT_EQ(in<QComboBox>(*sheet, "say-stock-reason-0"), nullptr);
    // These texts are looked up by content. The last one checked is no unmatched phrase but the
    // two oat milk phrases, joined as the words heard for the merged line.
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->isVisibleTo(sheet.get()))
            texts.append(label->text());
    EXPECT_TRUE(texts.contains("Not matched, do these by hand:"));
    EXPECT_TRUE(texts.contains("\"the blue tubs\""));
    EXPECT_TRUE(texts.contains("\"oat milk, two cartons, and four\""));

    struct Step {
        int line;
        bool keep;
        const char* save;
        bool enabled;
    };
    EXPECT_EQ(sheet->saveButton()->text(), "Save 2 counts");
    // Each step builds on the one before: from two ticked lines to one, to none, which disables
    // saving, and back to one. The label uses the singular only for 1.
    for (const Step& step : {Step{0, false, "Save 1 count", true}, Step{1, false, "Save 0 counts", false},
                             Step{1, true, "Save 1 count", true}}) {
        in<QCheckBox>(*sheet, "say-stock-tick-" + QString::number(step.line))->setChecked(step.keep);
        EXPECT_EQ(sheet->saveButton()->text(), step.save);
        EXPECT_EQ(sheet->saveButton()->isEnabled(), step.enabled);
    }
    // Saying it again starts from the reader's lines, with the box as it was.
    in<QPushButton>(*sheet, "say-stock-again")->click();
    EXPECT_TRUE(sheet->box()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->box()->toPlainText(), "rolled oats, three bags; oat milk, two cartons and four; the blue tubs");
    sheet->readButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result().has_value(); }));
    EXPECT_EQ(sheet->saveButton()->text(), "Save 2 counts");
    in<QCheckBox>(*sheet, "say-stock-tick-0")->setChecked(false);
    sheet->saveButton()->click();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->front().item.id, "oatmilk");
    EXPECT_EQ(saved->front().qty, 28);
    // A count offers no choice of reason, and its saved line carries other.
    EXPECT_EQ(saved->front().reason, MovementReason::other);
}

TEST_F(SayStock, WastageOffersTheReasonsWithOtherForALineWithoutOneAndNeverSaysWhatItReplaces)
{
    model.then(test::stockWrite(QJsonArray{test::spokenLine("croissant", 2, "two croissants, dropped", std::nullopt, "dropped"),
                                     test::spokenLine("oats", 1, "a bag of oats", "bag")}));
    // An earlier count of oats is passed in on purpose: the missing label below then comes from
    // the wastage mode and not from a lack of data.
    auto sheet = open(true, {{"oats", 2500}});
    sheet->box()->setPlainText("two croissants, dropped; a bag of oats");
    sheet->readButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result().has_value(); }));
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-replaces-1"), nullptr);
    QComboBox* first = in<QComboBox>(*sheet, "say-stock-reason-0");
    QComboBox* second = in<QComboBox>(*sheet, "say-stock-reason-1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QStringList offered;
    for (int i = 0; i < first->count(); ++i)
        offered.append(first->itemText(i));
    // The comparison covers the order too, and the choice of index 0 below relies on expired being
    // first.
    EXPECT_EQ(offered, (QStringList{label(MovementReason::expired), label(MovementReason::dropped), label(MovementReason::quality),
                                    label(MovementReason::mistake), label(MovementReason::customerReturn),
                                    label(MovementReason::shrink), label(MovementReason::staffMeal), label(MovementReason::comp),
                                    label(MovementReason::other)}));
    EXPECT_EQ(first->currentText(), label(MovementReason::dropped));
    EXPECT_EQ(second->currentText(), label(MovementReason::other));
    EXPECT_EQ(sheet->saveButton()->text(), "Log 2");
    second->setCurrentIndex(0);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it by hand to make the choice count.
    emit second->activated(0);
    sheet->saveButton()->click();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2);
    EXPECT_EQ(saved->at(0).reason, MovementReason::dropped);
    EXPECT_EQ(saved->at(1).reason, MovementReason::expired);
    // One bag is saved in the base unit, as 1000 g. The first line keeps the reason that the
    // reader gave.
    EXPECT_EQ(saved->at(1).qty, 1000);
}

TEST_F(SayStock, AReaderThatFailsLeavesTheBoxAsItWasWithTheReason)
{
    const struct {
        const char* name;
        // An exception_ptr lets one table hold failures of different types, which the scripted
        // model is given in place of a reply.
        std::exception_ptr failure;
        QString shown;
    } cases[] = {
        {"the gateway's own sentence", std::make_exception_ptr(AiGatewayException("The assistant is not reachable")),
         "That could not be read: The assistant is not reachable"},
        {"a technical failure", std::make_exception_ptr(std::runtime_error("the reply named no tool call")),
         "That could not be read: the reply named no tool call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.then(c.failure);
        // A new sheet for each case keeps the error line of the case before from ending the wait
        // too early.
        auto sheet = open(false);
        sheet->box()->setPlainText("rolled oats, three bags");
        sheet->readButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet->errorLine()->isVisibleTo(sheet.get()); }));
        EXPECT_EQ(sheet->errorLine()->text(), c.shown);
        EXPECT_FALSE(sheet->result().has_value());
        EXPECT_EQ(sheet->box()->toPlainText(), "rolled oats, three bags");
        // The read button has to be back so that the same text can be tried again.
        EXPECT_TRUE(sheet->readButton()->isVisibleTo(sheet.get()));
    }
}

// The app's own model and speech roads over settings that lack them: the mic and "Read it" say
// what to set, and nothing is recorded or sent.
TEST(SayStockNotSetUp, TheMicAndReadItSayWhatToSetAndNothingIsRecordedOrSent)
{
    for (const test::UnsetAiCase& c : test::unsetAiCases()) {
        SCOPED_TRACE(c.name);
        test::UnsetAi ai(c.missing);
        QTemporaryDir documents;
        auto mic = std::make_shared<test::FedMicrophoneState>();
        // Unlike the fixture's container, this one does not replace the transcription or model
        // providers. Only the credentials, the clock and the recorder are substituted, so the
        // messages come from the app's own checks.
        ProviderContainer container(std::vector<Override>{
            ai.credentials(), clockProvider.overrideWithValue(std::shared_ptr<Clock>(&ai.session.clock, [](Clock*) {})),
            audioRecordingServiceProvider.overrideWith([&](Ref&) {
                return std::make_unique<AudioRecordingService>(
                    std::make_unique<test::FedMicrophone>(mic), [&] { return documents.path(); }, ai.session.clock);
            })});
        QWidget window;
        window.resize(480, 800);
        window.show();
        SayStockSheet sheet(
            container, SayStockInputs{.items = shelf}, [](QList<SpokenStock>) {}, &window);
        sheet.resize(window.size());
        sheet.show();

        sheet.micButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.errorLine()->isVisibleTo(&sheet); }));
        EXPECT_EQ(sheet.errorLine()->text(), c.shown);
        EXPECT_EQ(sheet.micButton()->text(), "Start talking");
        // The state is shared with the fake microphone, so it would show a recording that had been
        // started before the refusal.
        EXPECT_FALSE(mic->running);
        EXPECT_EQ(container.read(dictationControllerProvider).status, DictationStatus::idle);
        // Reading typed text needs the model but no speech, so it is tried only in the case where
        // the model is what is missing.
        if (c.missing == test::UnsetAi::Missing::model) {
            sheet.box()->setPlainText("rolled oats, three bags");
            sheet.readButton()->click();
            // The error line already shows the microphone's message, so its visibility cannot tell
            // when the reading has ended; the wait is on the read button instead.
            ASSERT_TRUE(test::waitUntil([&] { return sheet.readButton()->isVisibleTo(&sheet); }));
            EXPECT_EQ(sheet.errorLine()->text(), "That could not be read: " + c.shown);
        }
        EXPECT_TRUE(ai.gateway.requests().isEmpty());
    }
}

// Real speech through the microphone: the speech endpoint gets the recording as 16 kHz PCM of
// about the length said, and its transcript is read at once after what was typed before.
TEST_F(SayStock, SpokenWordsGoToTheSpeechServiceAndTheirTranscriptIsReadWithTheTypedText)
{
    speechService.serve("/stt");
    // Signing in comes first because the credentials that the speech endpoint should accept are
    // retrieved from that session. The partner client must also exist before the microphone button
    // asks for a transcription.
    session.signIn();
    speechService.acceptCredentials(test::runTask(session.provider.retrieve()));
    partner = std::make_unique<PartnerApiClient>(session.provider, [this] { return speechBase; }, session.clock);
    // The spaces around the transcript, like those after the typed text below, test how the two
    // are joined: a single space must remain between them.
    speechService.answerNext(200, R"({"text": " rolled oats, three bags "})");
    model.then(test::stockWrite(QJsonArray{test::spokenLine("oatmilk", 2, "oat milk, two", std::nullopt),
                                     test::spokenLine("oats", 3, "rolled oats, three bags", "bag")}));
    const QByteArray speech = test::spokenPcm(QStringLiteral("rolled oats, three bags"));
    // At 16 kHz with 2 bytes a sample, 16000 bytes are half a second, so this stops the test if
    // hardly any speech was made.
    ASSERT_GT(speech.size(), 16000);
    auto sheet = open(false);
    sheet->box()->setPlainText("oat milk, two  ");
    EXPECT_EQ(sheet->micButton()->text(), "Start talking");
    sheet->micButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->micButton()->text() == "Done"; }));
    EXPECT_FALSE(sheet->readButton()->isEnabled());
    // Each piece of 3200 bytes is 100 ms of sound; mid shortens the last one to what is left.
    for (qsizetype at = 0; at < speech.size(); at += 3200)
        mic->feed(speech.mid(at, 3200));
    // The fake clock moves only when told, so it is advanced by the length spoken: 32 bytes make a
    // millisecond, and 64000 bytes would make 2000 ms.
    clock.advance(std::chrono::milliseconds(speech.size() / 32));
    sheet->micButton()->click();
    // This one wait spans both the transcription and the reading, since no click on the read
    // button comes between them.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result().has_value(); }, std::chrono::seconds(30)));

    ASSERT_EQ(speechService.requestsTo("/stt").size(), 1);
    const QByteArray wav = speechService.requestsTo("/stt")[0].body;
    // A plain PCM WAV header takes 44 bytes, with the sample rate as a little-endian number at
    // byte 24; the samples follow it.
    ASSERT_GT(wav.size(), 44);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000u);
    EXPECT_NEAR(double(wav.size() - 44), double(speech.size()), 0.1 * speech.size());
    int loudest = 0;
    // The bound at + 1 keeps the two-byte read inside the buffer. Widening to int before abs
    // matters for -32768, whose positive value does not fit 16 bits.
    for (qsizetype at = 44; at + 1 < wav.size(); at += 2)
        loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + at))));
    EXPECT_GT(loudest, 1000) << "not silence";
    EXPECT_TRUE(speechService.signatureProblems().isEmpty());
    EXPECT_EQ(sheet->box()->toPlainText(), "oat milk, two rolled oats, three bags");
    ASSERT_EQ(model.calls().size(), 1u);
    EXPECT_TRUE(model.calls().front().messages.front().text.value_or(QString()).contains("oat milk, two rolled oats, three bags"));
    EXPECT_EQ(sheet->result()->lines.size(), 2);
}

// The parameters are the preset's name, whether it is dark, and the window width in pixels.
class SayStockPictures : public SayStock, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(SayStockPictures, TheCheckViewOfWhatWasHeard)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    // The theme is installed before the sheet is opened, so the sheet is built under the preset
    // being pictured.
    theme.install(buildPosTheme(tokens));
    window.resize(width, 800);
    test::paintCanvas(window, tokens->canvas);
    model.then(test::stockWrite(QJsonArray{test::spokenLine("oats", 3, "rolled oats, three bags", "bag"),
                                           test::spokenLine("oatmilk", 2, "oat milk, two cartons", "carton")},
                                QJsonArray{"the blue tubs"}));
    auto sheet = open(false, {{"oats", 2500}});
    sheet->box()->setPlainText("rolled oats, three bags; oat milk, two cartons; the blue tubs");
    sheet->read();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result().has_value(); }));
    // Lets queued layout and paint events run, so that the picture is not taken half way through
    // the change to the check view.
    QApplication::processEvents();
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-title-0")->text(), "Rolled oats · 3000 g");
    // Without the extra "and four" of the counting test, 2 cartons come to 24.
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-title-1")->text(), "Oat milk · 24");
    EXPECT_EQ(in<QLabel>(*sheet, "say-stock-replaces-0")->text(), "Replaces the count of 2500 g");
    EXPECT_EQ(sheet->saveButton()->text(), "Save 2 counts");
    // Text cut off at the right edge is looked for only at the narrow width, where space is tight.
    if (width == 480)
        EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
    // The name leaves out the dark flag, which is enough while each preset is listed with a single
    // flag value; an example is say_stock_check_paper_480.
    test::expectScreenshot(window, QStringLiteral("say_stock_check_%1_%2").arg(QLatin1String(preset)).arg(width));
}

INSTANTIATE_TEST_SUITE_P(Presets, SayStockPictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // GoogleTest needs unique names of letters, digits and underscores.
                             // Each preset appears twice, so the width is added, as in paper_1280.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
