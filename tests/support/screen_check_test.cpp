/*
 * Each screen test puts widgets with chosen faults into a window, has it drawn, and searches the
 * sentences the check returns for the widget's name and the start of the fault. The fixture's
 * tests share one path: `SetUp` puts a light theme on the application and a column in the window,
 * the test fills the column, and `problems` shows, settles and grabs it. The tests outside the
 * fixture look at what a theme leaves on the application and at how a sentence becomes a key,
 * which needs no window.
 */
#include "screen_check.h"
#include "untouched_look.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"

#include "core/theme/oklch.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/theme/text_role.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// GoogleTest builds a new fixture for each test, so no widget passes from one to the next. The
// application's theme does pass on, and the listener in test_main.cpp takes it back as the next
// test starts, before this `SetUp` runs.
class ScreenCheck : public testing::Test {
protected:
    void SetUp() override
    {
        applyToApplication(buildPosTheme(presetFor("paper", false).tokens()));
        window.resize(400, 400);
        column = new QVBoxLayout(&window);
    }
    // Call it once the column is filled, and keep the list for several expectations: each call
    // shows and grabs the window again.
    QStringList problems()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Layouts place their widgets through posted events. Without this turn of the loop the
        // grab could show sizes and positions that are about to change.
        QApplication::processEvents();
        return screenProblems(window, window.grab().toImage());
    }
    // Looks for a part of a sentence, so a test need not know measures that hang on fonts. It also
    // means that further faults in the list go unnoticed here.
    bool names(const QStringList& found, const QString& part)
    {
        for (const QString& problem : found)
            if (problem.contains(part))
                return true;
        return false;
    }

    // A value member: it deletes its layout and the widgets the column took in, so tests leave
    // their `new` without a `delete`.
    QWidget window;
    QVBoxLayout* column = nullptr;
};

TEST_F(ScreenCheck, PassesATouchSizedReadableScreen)
{
    auto* title = new QLabel(QStringLiteral("Cart Total"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink);
    auto* pay = new QPushButton(QStringLiteral("Pay $12.00"));
    // 48 high is exactly `kTarget`, the smallest height that passes, so this also holds the limit
    // to "under 48", not "48 or under".
    pay->setMinimumSize(160, 48);
    column->addWidget(title);
    column->addWidget(pay);
    // The whole list is compared, so a fault of any kind on either widget fails the test.
    EXPECT_EQ(problems(), QStringList());
}

TEST_F(ScreenCheck, NamesEachFaultAndTheWidgetWithIt)
{
    auto* small = new QPushButton(QStringLiteral("×"));
    small->setObjectName(QStringLiteral("tiny-close"));
    // Fixed, because the layout would otherwise give the button its own size hint or stretch it,
    // and the fault would be gone.
    small->setFixedSize(32, 32);
    auto* fine = new QLabel(QStringLiteral("small print"));
    fine->setObjectName(QStringLiteral("fine-print"));
    QFont font = fine->font();
    font.setPixelSize(8);
    fine->setFont(font);
    auto* cut = new QLabel(QStringLiteral("A label far too long for the room it was given"));
    cut->setObjectName(QStringLiteral("cut-label"));
    // Far narrower than the sentence at the theme's font, and the label does not wrap, so the text
    // cannot fit.
    cut->setFixedWidth(80);
    auto* faint = new QLabel(QStringLiteral("Faint"));
    faint->setObjectName(QStringLiteral("faint-label"));
    QPalette palette = faint->palette();
    // Even against pure white this grey reaches only about 1.6:1, well under the 4.5:1 that text
    // needs.
    palette.setColor(QPalette::WindowText, QColor(0xCC, 0xCC, 0xCC));
    faint->setPalette(palette);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("short-field"));
    // The field holds no text, so what staff would read is the placeholder, and the check must
    // measure that. At 120 × 48 the field is large enough as a target, which leaves the cut text
    // as its planted fault.
    field->setPlaceholderText(QStringLiteral("Name, or find a customer by phone"));
    field->setFixedSize(120, 48);
    for (QWidget* widget : std::initializer_list<QWidget*>{small, fine, cut, faint, field})
        column->addWidget(widget);

    const QStringList found = problems();
    // The height is left out of the expected part; the quoted object name ties the fault to this
    // widget.
    EXPECT_TRUE(names(found, QStringLiteral("\"tiny-close\" is 32 × "))) << found.join('\n').toStdString();
    EXPECT_TRUE(names(found, QStringLiteral("\"fine-print\" writes \"small print\" at 8 px"))) << found.join('\n').toStdString();
    EXPECT_TRUE(names(found, QStringLiteral("\"cut-label\" cuts"))) << found.join('\n').toStdString();
    EXPECT_TRUE(names(found, QStringLiteral("\"faint-label\" writes \"Faint\" at a contrast"))) << found.join('\n').toStdString();
    EXPECT_TRUE(names(found, QStringLiteral("\"short-field\" cuts \"Name, or find a customer by phone\"")))
        << found.join('\n').toStdString();
}

// A tile scrolled half out of a grid shows only its top; its text lies where the picture ends.
TEST_F(ScreenCheck, MeasuresTheContrastOnlyOfTextsWhollyInView)
{
    auto* strip = new QWidget;
    // The strip clips its children. The label spans y 10 to 70 in a strip 30 high, so its top 20
    // pixels show, while its text, aligned to the bottom, lies below the edge.
    strip->setFixedSize(300, 30);
    auto* halfOut = new QLabel(QStringLiteral("Gift Voucher"), strip);
    halfOut->setObjectName(QStringLiteral("half-out"));
    halfOut->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    halfOut->setGeometry(0, 10, 300, 60);
    // The counterpart in full view: it shows that contrast was measured at all, without which the
    // missing sentence about the other label would prove nothing.
    auto* faint = new QLabel(QStringLiteral("Faint"));
    faint->setObjectName(QStringLiteral("faint-label"));
    QPalette palette = faint->palette();
    palette.setColor(QPalette::WindowText, QColor(0xCC, 0xCC, 0xCC));
    faint->setPalette(palette);
    column->addWidget(strip);
    column->addWidget(faint);

    const QStringList found = problems();
    EXPECT_FALSE(names(found, QStringLiteral("\"half-out\" writes"))) << found.join('\n').toStdString();
    EXPECT_TRUE(names(found, QStringLiteral("\"faint-label\" writes \"Faint\" at a contrast"))) << found.join('\n').toStdString();
}

TEST_F(ScreenCheck, ThePictureAndItsProblemsGoWhereTheEnvironmentSays)
{
    QTemporaryDir elsewhere;
    // `qgetenv` gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The end of the test needs that difference to put back exactly what was
    // there.
    const QByteArray before = qgetenv("BRELVO_ARTIFACTS_DIR");
    qputenv("BRELVO_ARTIFACTS_DIR", elsewhere.path().toUtf8());
    auto* pay = new QPushButton(QStringLiteral("Pay $12.00"));
    pay->setMinimumSize(160, 48);
    column->addWidget(pay);
    window.show();
    expectScreenshot(window, QStringLiteral("screen_check_elsewhere"));
    EXPECT_EQ(artifactsDir(), elsewhere.path());
    // A file that is missing or unreadable loads as a null image of size 0 × 0, so this one
    // comparison covers both that the picture was written and that it has the window's size.
    EXPECT_TRUE(QImage(elsewhere.filePath("screen_check_elsewhere.png")).size() == window.size());
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("screen_problems/screen_check_elsewhere.txt")));
    // The temporary folder goes when the test ends, so later tests in this process must not be
    // left pointing at it.
    if (before.isNull())
        qunsetenv("BRELVO_ARTIFACTS_DIR");
    else
        qputenv("BRELVO_ARTIFACTS_DIR", before);
}

// A test that put a theme on the application and ended must not change how the next one's
// screen is judged: each test starts on the look Qt gave the application.
TEST(UntouchedLook, TakesBackWhatAnEarlierTestsThemeLeftSoAScreenIsJudgedAsAlone)
{
    // Outside the fixture on purpose, since its `SetUp` would already have put a theme on. The
    // look, the palette and the font are taken here, before the first theme.
    const UntouchedLook untouched;
    const QPalette palette = QApplication::palette();
    const QFont buttons = QApplication::font("QAbstractButton");
    // Builds a new window at each call, so that a verdict depends on what the application carries
    // at that moment and not on what an older widget kept.
    const auto verdictOnANewScreen = [] {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLabel(QStringLiteral("Cart Total")));
        column->addWidget(new QPushButton(QStringLiteral("Pay $12.00")));
        window.resize(300, 200);
        window.show();
        QApplication::processEvents();
        return screenProblems(window, window.grab().toImage());
    };
    const QStringList alone = verdictOnANewScreen();

    {
        ThemeController earlier;
        earlier.install(buildPosTheme(presetFor("dusk", true).tokens()));
    }
    // Shows that the theme left behind really changes the verdict. If it did not, the equality at
    // the end would hold even with a `restore` that did nothing, so the test stops here.
    ASSERT_NE(verdictOnANewScreen(), alone) << "the theme outlives its controller";

    untouched.restore();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::palette(), palette);
    EXPECT_EQ(QApplication::font("QAbstractButton"), buttons);
    EXPECT_EQ(PosTokensContext::tokens(nullptr), fallbackTokens());
    // The verdict is compared as well as the single settings above, which would catch a leftover
    // that none of them names.
    EXPECT_EQ(verdictOnANewScreen(), alone);
}

TEST(ScreenProblemKey, LeavesTheMeasuresOutAndKeepsTheWidgetAndTheFault)
{
    // Each number in the sentence becomes one #, so 285 × 24 and 286 × 25 give the same key. The
    // 1280 in the screen's name stays, because it tells one screen from another.
    EXPECT_EQ(problemKey(QStringLiteral("till_screen_paper_1280"),
                         QStringLiteral("QWidget \"cart-history-link\" is 285 × 24, under 48 × 48")),
              QStringLiteral("till_screen_paper_1280: QWidget \"cart-history-link\" is # × #, under # × #"));
    // 3.82 becomes a single # although it has a point in it, and the colour #468c4a becomes a
    // single # too, not a # followed by leftover letters.
    EXPECT_EQ(problemKey(QStringLiteral("s"), QStringLiteral("QLabel \"x\" writes \"Pay\" at a contrast of 3.82:1 on #468c4a")),
              QStringLiteral("s: QLabel \"x\" writes \"Pay\" at a contrast of #:# on #"));
}

}  // namespace
