// The shared components whose text has a size and colour of its own, in two themes: what each
// label measures and wears, and a picture of the whole for a person to look at.

#include "app/startup_failure_page.h"
#include "screen_check.h"
#include "common_widgets/copyable_id.h"
#include "common_widgets/empty_placeholder_widget.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/error_page.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/otp_input_widget.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/setup_section_header.h"
#include "common_widgets/setup_tile.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/theme_controller.h"
#include "common_widgets/version_stamp.h"
#include "core/theme/pos_preset.h"
#include "core/theme/status_tone.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Matches the whole text and returns the first hit in the tree, or null. A text looked up this way
// should therefore occur once under the root.
QLabel* labelSaying(const QWidget& root, const QString& text)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// One expected look. The text is both the key that finds the widget and the message printed when a
// check fails.
struct TextLook {
    const char* text;   // of the label or button
    int pixelSize;
    int weight;
    std::function<QColor(const PosTokens&)> colour;   // none: not the component's to say
};

QColor statusText(StatusTone tone, const PosTokens& t)
{
    return StatusToneX::solveFor(tone, t)->text;
}

const std::vector<TextLook>& pageLooks()
{
    // Built once and shared by both themes, which is why a colour is a function of the tokens and
    // not a value. Each text has to match the one TextGallery puts on the page letter for letter,
    // or the lookup finds nothing and the test stops at that row.
    static const std::vector<TextLook> looks{
        {"Devices", 14, 500, [](const PosTokens& t) { return t.accent; }},
        {"Printers", 16, 400, [](const PosTokens& t) { return t.ink; }},
        {"Receipt and kitchen printers", 14, 400, [](const PosTokens& t) { return t.inkMuted; }},
        {"Flat white", 16, 400, [](const PosTokens& t) { return t.ink; }},
        {"1", 12, 400, [](const PosTokens& t) { return t.inkMuted; }},
        {"Temperature check due", 14, 700, [](const PosTokens& t) { return statusText(StatusTone::actionRequired, t); }},
        {"The fridge log has no reading since 9:00.", 13, 500,
         [](const PosTokens& t) { return statusText(StatusTone::actionRequired, t); }},
        {"Card terminal not answering.", 13, 500, [](const PosTokens& t) { return statusText(StatusTone::fail, t); }},
        {"Report table missing", 22, 500, [](const PosTokens& t) { return t.danger; }},
        {"No products yet", 28, 400, {}},
        {"Charge", 22, 400, {}},
        {"Save", 22, 400, [](const PosTokens& t) { return t.barInk; }},
        {"Brelvo could not start", 22, 700, {}},
    };
    return looks;
}

// Every component on one page behind an app bar, and the one-time code in a dialog.
struct TextGallery {
    // These two pointers own everything: the widgets made with a bare new below get a parent when
    // a layout or the toolbar takes them in.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();

    explicit TextGallery(const PosTokens& t)
    {
        window->setObjectName("textGallery");
        auto* outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QToolBar;
        // Set before the bar is first shown, because Qt does not look at style sheet rules on a
        // dynamic property again by itself once a widget is polished.
        bar->setProperty("appBar", true);
        bar->addWidget(new QLabel("Settings"));
        auto* spacer = new QWidget;
        // A toolbar has no stretch to add, so an empty expanding widget pushes Save to the far
        // end.
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
        bar->addWidget(new ActionTextButton("Save", [] {}, bar));
        outer->addWidget(bar);
        auto* columns = new QHBoxLayout;
        columns->setContentsMargins(16, 8, 16, 16);
        outer->addLayout(columns, 1);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        columns->addLayout(left, 1);
        columns->addSpacing(16);
        columns->addLayout(right, 1);

        left->addWidget(new SetupSectionHeader("Devices"));
        left->addWidget(new SetupTile(QIcon(), "Printers", "Receipt and kitchen printers", AppRoute::settingsGeneral,
                                      [](const QString&) {}));
        // The index counts from zero and the row shows it from one: 0 here is the "1" that
        // pageLooks() expects at 12 pixels.
        left->addWidget(new ReorderableListRow(0, "Flat white", nullptr, [] {}, false));
        left->addWidget(new StatusBanner(StatusTone::actionRequired, "The fridge log has no reading since 9:00.",
                                         {.title = QStringLiteral("Temperature check due"), .icon = std::nullopt,
                                          .selectable = false}));
        left->addWidget(new StatusBanner(StatusTone::fail, "Card terminal not answering."));
        auto* pills = new QHBoxLayout;
        pills->addWidget(new StatusPill(StatusTone::pass, "Passed"));
        pills->addWidget(new StatusPill(StatusTone::info, "Printer on 192.168.1.40"));
        pills->addStretch();
        left->addLayout(pills);
        left->addWidget(new CopyableId("A1B2", "Order ID"));
        left->addWidget(new NeedsInternet(QStringLiteral("load this report"), true));
        left->addStretch();

        right->addWidget(new ErrorMessageWidget("Report table missing"));
        auto* empty = new EmptyPlaceholderWidget("No products yet", [] {});
        empty->setMinimumHeight(200);
        right->addWidget(empty);
        right->addWidget(new PrimaryButton("Charge", [] {}));
        auto* failed = new ErrorPage("Password is too weak");
        // The fixed heights of 110 here and 180 below keep two full-page components small enough
        // to share the column with the others.
        failed->setFixedHeight(110);
        right->addWidget(failed);
        auto* startup = new StartupFailurePage("Storage could not open");
        startup->setFixedHeight(180);
        right->addWidget(startup);
        // The only use of t in this constructor: the stamp is handed its colour, while the other
        // components are built without tokens.
        right->addWidget(new VersionStamp(t.inkMuted));
        window->resize(1000, 700);

        auto* column = new QVBoxLayout(dialog.get());
        column->addWidget(new OtpInputWidget({.onChanged = {}, .onCompleted = {}, .errorText = QStringLiteral("Incorrect pin"),
                                              .onSubmit = {}}));
        dialog->resize(420, 160);
    }
};

class TextLookGallery : public ::testing::TestWithParam<const char*> {};

TEST_P(TextLookGallery, EachComponentKeepsItsTextSizeWeightAndColour)
{
    // Every id but "paper" counts as dark, so adding a second light preset to the list below means
    // changing this line too.
    const bool dark = QString(GetParam()) != "paper";
    const PosTokensPtr tokens = presetFor(GetParam(), dark).tokens();
    ThemeController controller;
    // The theme goes in before any widget exists, so the first polish already uses it. The
    // controller is also declared before the gallery and so outlives it.
    controller.install(buildPosTheme(tokens));
    TextGallery gallery(*tokens);
    gallery.window->show();
    gallery.dialog->show();
    // Style sheet fonts and colours reach a widget when it is polished for showing, so nothing is
    // measured until both windows are exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.dialog.get()));

    for (const TextLook& look : pageLooks()) {
        QWidget* shown = labelSaying(*gallery.window, look.text);
        // Texts that no label carries are looked for on buttons. This loop runs on after a match,
        // so the last button with the text wins, whereas labelSaying() returns the first label.
        if (!shown) {
            for (QPushButton* button : gallery.window->findChildren<QPushButton*>()) {
                if (button->text() == look.text)
                    shown = button;
            }
        }
        // Ends the whole test, not just this row: the dereferences below need a widget, and the
        // later rows and pictures are skipped.
        ASSERT_NE(shown, nullptr) << look.text;
        // QFontInfo reports the font really in use, in pixels. QFont::pixelSize() would give -1
        // for a font whose size was set in points.
        EXPECT_EQ(QFontInfo(shown->font()).pixelSize(), look.pixelSize) << look.text;
        EXPECT_EQ(shown->font().weight(), look.weight) << look.text;
        // The widget is asked for its own foreground role, since text need not be drawn with
        // WindowText. Comparing rgb() on both sides leaves out alpha and any precision beyond
        // eight bits a channel.
        if (look.colour)
            EXPECT_EQ(shown->palette().color(shown->foregroundRole()).rgb(), look.colour(*tokens).rgb()) << look.text;
    }
    QLabel* otpError = labelSaying(*gallery.dialog, "Incorrect pin");
    ASSERT_NE(otpError, nullptr);
    EXPECT_EQ(QFontInfo(otpError->font()).pixelSize(), 15);
    EXPECT_EQ(otpError->palette().color(QPalette::WindowText).rgb(), tokens->danger.rgb());

    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*gallery.window, QStringLiteral("text_looks_%1").arg(GetParam()));
    brelvo::test::expectScreenshot(*gallery.dialog, QStringLiteral("text_looks_dialog_%1").arg(GetParam()));
}

// The id becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. It also ends the names of the two pictures.
INSTANTIATE_TEST_SUITE_P(Themes, TextLookGallery, ::testing::Values("paper", "midnight"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace brelvo
