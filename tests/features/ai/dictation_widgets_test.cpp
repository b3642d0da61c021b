/*
 * Checks the dictation button and the code that writes recognised words into a text box, using
 * real Qt widgets. The button tests set a state directly and read the outcome from tooltips,
 * opacity and pixels of grabbed images, for two themes and two widths. The text tests first use
 * the box helper alone, where a dictation runs from started() through heard() to finished(). The
 * last test joins button, recorder and transcription through the binding, with one press to start
 * and another to stop. Reduced motion is forced on around each test.
 */
#include "fake_clock.h"
#include "fed_microphone.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "common_widgets/pos_tokens_context.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/services/transcription_provider.h"
#include "features/ai/ui/dictation_into_box.h"
#include "features/ai/ui/dictation_mic_button.h"
#include "common_widgets/progress_spinner.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Counts pixels whose red, green and blue differences add up to less than tolerance; alpha is
// ignored. At 40, a pixel 13 off in each channel counts (39) and one 14 off does not (42).
int closeTo(const QImage& image, const QColor& colour, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < tolerance)
                ++count;
        }
    return count;
}

class DictationWidgets : public ::testing::Test {
protected:
    void SetUp() override { ReducedMotion::setOverride(true); }
    // The override is static, so it is lifted here to keep it from reaching tests outside this
    // fixture.
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }
    // Handling one batch of events can post more, such as layout and paint requests, so several
    // passes are made before anything is measured.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    test::FakeClock clock;
};

// Three boxes, each with its button in one state.
struct MicStates : QWidget {
    explicit MicStates(Clock& clock)
    {
        setObjectName("dictationMicStates");
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        const std::tuple<DictationStatus, double, const char*> rows[] = {
            {DictationStatus::idle, 0, "Milk"},
            {DictationStatus::recording, 0.5, "Milk two litres"},
            {DictationStatus::transcribing, 0, "Milk two litres"}};
        for (const auto& [status, level, text] : rows) {
            auto* row = new QHBoxLayout;
            auto* box = new QLineEdit(QString::fromUtf8(text), this);
            box->setMinimumHeight(48);
            auto* button = new DictationMicButton(clock, this);
            button->setState(status, level);
            row->addWidget(box, 1);
            row->addWidget(button);
            column->addLayout(row);
            buttons.push_back(button);
        }
        // Takes up the spare height so the rows stay together at the top.
        column->addStretch();
    }
    // In the order of rows: idle, recording, transcribing. The test picks them by index. The
    // window owns them as their Qt parent, so these pointers last as long as it does.
    std::vector<DictationMicButton*> buttons;
};

TEST_F(DictationWidgets, TheMicButtonInEachStateAndBothThemes)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // Installed before the window is built, so the widgets are created under the theme being
        // tested.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            MicStates window(clock);
            window.resize(width, 320);
            window.show();
            settle();
            test::expectScreenshot(window, QStringLiteral("dictation_mic_%1_%2").arg(preset).arg(width));

            const PosTokens& tokens = PosTokensContext::of(&window);
            DictationMicButton* idle = window.buttons[0];
            DictationMicButton* recording = window.buttons[1];
            DictationMicButton* transcribing = window.buttons[2];
            EXPECT_EQ(idle->toolTip(), "Dictate");
            EXPECT_EQ(recording->toolTip(), "Stop");
            EXPECT_TRUE(idle->isEnabled() && recording->isEnabled());
            EXPECT_FALSE(transcribing->isEnabled());
            EXPECT_EQ(idle->size(), QSize(48, 48));

            // Grabbed with the window, so the wash lies over the real background.
            auto shot = [&](QWidget* button) { return window.grab(button->geometry()).toImage(); };
            const QImage idleImage = shot(idle);
            const QImage recordingImage = shot(recording);
            const QImage transcribingImage = shot(transcribing);
            // Near the left edge at mid-height, clear of the centred icon, so this is the plain
            // background.
            const QColor background = idleImage.pixelColor(8, 24);
            // Idle: the outlined mic in the muted ink, nothing of the error colour.
            EXPECT_GT(closeTo(idleImage, tokens.inkMuted), 20) << preset;
            EXPECT_EQ(closeTo(idleImage, tokens.danger, 30), 0) << preset;
            // Recording: the filled mic in the error colour on a wash at 0.12 + 0.4 × 0.5.
            EXPECT_GT(closeTo(recordingImage, tokens.danger, 30), 40) << preset;
            EXPECT_DOUBLE_EQ(recording->pulseOpacity(), 0.32);
            // Also off the icon but inside the wash, so it shows the background mixed with the
            // error colour.
            const QColor wash = recordingImage.pixelColor(7, 23);
            auto distance = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            // Tests the direction of the change instead of an exact colour: at opacity 0.32 the
            // pixel moves about a third of the way towards the error colour.
            EXPECT_LT(distance(wash, tokens.danger), distance(background, tokens.danger)) << preset;
            // Transcribing: no mic, an 18 × 18 spinner in the middle.
            EXPECT_EQ(closeTo(transcribingImage, tokens.inkMuted, 20), 0) << preset;
            auto* spinner = transcribing->findChild<ProgressSpinner*>();
            // Stops the test here on a null pointer, because the next checks dereference it.
            ASSERT_TRUE(spinner);
            EXPECT_TRUE(spinner->isVisible());
            // Centred in the 48-pixel button: (48 - 18) / 2 = 15 on each side.
            EXPECT_EQ(spinner->geometry(), QRect(15, 15, 18, 18));
        }
    }
}

// Opacity is 0.12 + 0.4 × level, with the level first clamped to 0..1. So -1 gives 0.12 like 0
// does, and 7 gives 0.52 like 1 does.
TEST_F(DictationWidgets, ThePulseFollowsTheLevelClampedToOne)
{
    DictationMicButton button(clock);
    for (const auto& [level, opacity] : {std::pair{-1.0, 0.12}, std::pair{0.0, 0.12}, std::pair{1.0, 0.52},
                                         std::pair{7.0, 0.52}}) {
        button.setState(DictationStatus::recording, level);
        EXPECT_DOUBLE_EQ(button.pulseOpacity(), opacity) << level;
    }
    // Outside recording the level passed in is dropped: 1 goes in and 0 comes back.
    button.setState(DictationStatus::idle, 1);
    EXPECT_EQ(button.level(), 0);
}

TEST_F(DictationWidgets, WordsGoAfterWhatTheBoxHeld)
{
    QLineEdit box("Milk ");
    DictationIntoBox into(&box);
    // Returns the box's text without its trailing space; later words are joined to this stem with
    // a single space.
    EXPECT_EQ(into.started(), "Milk");
    // Each call replaces the words heard before instead of adding to them. After "two", the final
    // "two litres" gives "Milk two litres", not "Milk two two litres".
    into.heard("two");
    EXPECT_EQ(box.text(), "Milk two");
    // Blank words leave the box as it was, so live text already shown does not vanish.
    into.heard("   ");
    EXPECT_EQ(box.text(), "Milk two");
    into.finished(QString(" two litres "));
    EXPECT_EQ(box.text(), "Milk two litres");
    EXPECT_EQ(box.cursorPosition(), box.text().size());
    // After finished() the helper ignores words until started() is called again.
    into.heard("ignored once finished");
    EXPECT_EQ(box.text(), "Milk two litres");

    box.setText("Milk \t");
    into.started();
    into.heard("oat");
    // Finishing without a result withdraws the live "oat" and leaves the trimmed stem, not the
    // original "Milk \t".
    into.finished(std::nullopt);
    EXPECT_EQ(box.text(), "Milk");

    // An empty stem must add no leading space, and the helper has to work on a multi-line box too.
    QPlainTextEdit notes;
    DictationIntoBox intoNotes(&notes);
    intoNotes.started();
    intoNotes.finished(QString("two litres"));
    EXPECT_EQ(notes.toPlainText(), "two litres");
}

// Answers at once with fixed words and ignores the clip, so the test depends on the binding and
// recorder alone.
class HeldBatch : public TranscriptionProvider {
public:
    QCoro::Task<TranscriptionResult> transcribe(AudioClip, QString) override { co_return TranscriptionResult{"two litres"}; }
};

TEST_F(DictationWidgets, TheBoxsMicRecordsThenPutsTheWordsIn)
{
    QTemporaryDir documents;
    auto mic = std::make_shared<test::FedMicrophoneState>();
    ProviderContainer container{std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        audioRecordingServiceProvider.overrideWith([&](Ref&) {
            return std::make_unique<AudioRecordingService>(std::make_unique<test::FedMicrophone>(mic),
                                                           [&] { return documents.path(); }, clock);
        }),
        transcriptionProviderProvider.overrideWithValue(std::shared_ptr<TranscriptionProvider>(std::make_shared<HeldBatch>()))}};
    // Declared after the container, so the screen and its child widgets are destroyed while the
    // container still exists.
    QWidget screen;
    auto* box = new QLineEdit("Milk ", &screen);
    auto* binding = new DictationBoxBinding(container, box, &screen, clock);
    screen.show();
    // The same call starts or stops depending on the current state. The recording status must be
    // seen before sound is fed and the button pressed again, or the second press could come too
    // early.
    binding->micPressed();
    ASSERT_TRUE(test::waitUntil([&] { return binding->button()->status() == DictationStatus::recording; }));
    mic->feed(test::tonePcm(0.3));
    binding->micPressed();
    // The words arrive after the recording is closed and transcribed, so the box is polled. The
    // space in "Milk " must not be doubled.
    ASSERT_TRUE(test::waitUntil([&] { return box->text() == "Milk two litres"; })) << box->text().toStdString();
    EXPECT_EQ(binding->button()->status(), DictationStatus::idle);
    EXPECT_TRUE(QDir(documents.filePath("voice_dictation")).isEmpty());
}

}  // namespace
}  // namespace brelvo
