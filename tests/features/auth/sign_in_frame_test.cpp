/*
 * Tests the parts of the sign-in page on their own first (button, logo, password field), then
 * assembled into one page inside the scaffold and shell. The assembled tests share a fixture that
 * builds the page. They set the motion override, and where needed install a theme, before building
 * it. They then resize, show and process events before reading any geometry, because positions are
 * settled only after layout has run. The last suite renders the same page once per preset for a
 * person to look at.
 */
#include "fake_clock.h"
#include "screen_check.h"

#include "common_widgets/backdrop.h"
#include "common_widgets/backdrop_card.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "common_widgets/version_stamp.h"
#include "base/di/provider_container.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/identifier_input/phone_email_input.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

TEST(AuthPrimaryButtonTest, IsDisabledWhileLoadingWithTheRingInPlaceOfTheLabel)
{
    // Declared before the button, so it is destroyed after it.
    test::FakeClock clock;
    AuthPrimaryButton button("Continue", nullptr, clock);
    int presses = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++presses; });
    button.resize(300, 56);
    button.show();

    button.setLoading(true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.spinner()->isVisible());
    EXPECT_EQ(button.spinner()->sizeHint(), QSize(20, 20));
    // This press and the one in the disallowed state are both covered by the single zero count
    // below, so a click leaking through in either state fails there.
    QTest::mouseClick(&button, Qt::LeftButton);

    // Loading is cleared before permission is withdrawn, so the button can now be disabled only by
    // the second switch, and the hidden spinner shows that the ring belongs to loading alone.
    button.setLoading(false);
    button.setAllowed(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 0);

    button.setAllowed(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(AuthLogoTest, ShowsTheNameWhenTheAssetIsMissing)
{
    // The path names no bundled image, which forces the text fallback. The bundled logo below must
    // have no fallback label at all, not just a hidden one.
    AuthLogo missing(40, nullptr, QStringLiteral(":/icons/no_such_logo.png"));
    EXPECT_FALSE(missing.showsImage());
    ASSERT_NE(missing.fallback(), nullptr);
    EXPECT_EQ(missing.fallback()->text(), "Brelvo");
    EXPECT_EQ(missing.fallback()->font().weight(), QFont::Bold);

    AuthLogo bundled(68);
    EXPECT_TRUE(bundled.showsImage());
    EXPECT_EQ(bundled.sizeHint().height(), 68);
    EXPECT_EQ(bundled.fallback(), nullptr);
}

TEST(AuthPasswordFieldTest, StartsHiddenEveryTimeAndTheEyeFlipsIt)
{
    // The first pass ends with the password shown, so the second would fail if that choice were
    // carried over to a new field.
    for (int opened = 0; opened < 2; ++opened) {
        AuthPasswordField field(new QLineEdit, {.label = "Password", .helperText = "At least 8 characters"});
        EXPECT_TRUE(field.obscured());
        EXPECT_EQ(field.field()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field.toggle()->toolTip(), "Show password");
        EXPECT_EQ(field.autofillHint(), "password");
        field.toggle()->trigger();
        EXPECT_FALSE(field.obscured());
        EXPECT_EQ(field.field()->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(field.toggle()->toolTip(), "Hide password");
    }
    AuthPasswordField fresh(new QLineEdit, {.label = "New password", .helperText = {}, .isNewPassword = true});
    EXPECT_EQ(fresh.autofillHint(), "newPassword");
    QStringList submitted;
    QObject::connect(&fresh, &AuthPasswordField::submitted, [&](const QString& text) { submitted << text; });
    // The trailing space is deliberate: a password must be submitted exactly as typed, without
    // trimming.
    fresh.field()->setText("Kereru-81 ");
    QTest::keyClick(fresh.field(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"Kereru-81 "});
}

// A page in the frame as the signed-out pages build it.
struct FramedPage {
    ProviderContainer container;
    // Handed to the shell in the constructor, so it has to be a member and not a local there.
    test::ScriptedRandomSource random{{0}};
    QWidget* content = new QWidget;
    AuthShell* shell;
    AuthScaffold* scaffold;
    PhoneEmailInput* email;
    AuthPasswordField* password;

    FramedPage()
    {
        // Installed on content up front, so each addWidget call makes content the parent of the
        // widget it adds.
        auto* column = new QVBoxLayout(content);
        column->setSpacing(16);
        column->addWidget(new AuthLogo(40));
        auto* heading = new QLabel("Sign in");
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        email = new PhoneEmailInput(container, new QLineEdit("sam@harbourcafe.nz"), {});
        column->addWidget(email);
        password = new AuthPasswordField(new QLineEdit, {.label = "Password", .helperText = {}});
        column->addWidget(password);
        column->addWidget(new AuthPrimaryButton("Continue"));
        scaffold = new AuthScaffold(content);
        shell = new AuthShell(scaffold, random);
    }
    // The destructor body runs before the members are destroyed, so the shell goes while container
    // and random still exist. The remaining raw pointers are only for access and are not deleted
    // here.
    ~FramedPage() { delete shell; }
};

TEST(AuthScaffoldTest, ScrollsOnAShortWindowAndCentresTheCardOnATallOne)
{
    ReducedMotion::setOverride(true);
    FramedPage page;
    page.shell->resize(480, 300);
    page.shell->show();
    QApplication::processEvents();
    // A maximum above zero means the content is taller than the viewport; zero, as checked after
    // the second resize, means it fits.
    EXPECT_GT(page.scaffold->verticalScrollBar()->maximum(), 0);
    // The card widget's width includes the room for its shadow on both sides, so the limit is the
    // maximum card width plus those two margins.
    EXPECT_LE(page.scaffold->card()->width(), AuthScaffold::kMaxCardWidth + BackdropCard::kShadowRoom.left()
                                                  + BackdropCard::kShadowRoom.right());

    page.shell->resize(900, 1000);
    QApplication::processEvents();
    EXPECT_EQ(page.scaffold->verticalScrollBar()->maximum(), 0);
    const QRect card = page.scaffold->card()->geometry();
    const QSize view = page.scaffold->viewport()->size();
    // The tolerance absorbs integer rounding: a card at top 100 with height 800 has its bottom at
    // 899 and its centre at 499, while half of a 1000 high view is 500.
    EXPECT_NEAR(card.center().y(), view.height() / 2, 2);
    EXPECT_NEAR(card.center().x(), view.width() / 2, 2);
    // The version stamp lies 12 above the foot and 16 from the sides.
    const QRect stamp = page.shell->versionStamp()->geometry();
    EXPECT_EQ(stamp.left(), 16);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: with a height of
    // 1000 and a bottom of 987, 1000 - 987 - 1 gives 12.
    EXPECT_EQ(page.shell->backdrop()->height() - stamp.bottom() - 1, 12);
}

TEST(AuthFieldIconsTest, SitCentredInTheFieldAndClearOfItsText)
{
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    FramedPage page;
    page.shell->resize(720, 820);
    page.shell->show();
    QApplication::processEvents();
    const std::pair<QLineEdit*, QAction*> icons[] = {
        {page.email->field(), page.email->field()->findChild<QAction*>()},
        {page.password->field(), page.password->toggle()},
    };
    for (const auto& [field, action] : icons) {
        // findChild returns null when the field has no action, so stop here before the geometry is
        // asked for.
        ASSERT_NE(action, nullptr);
        const QRect icon = fieldIconGeometry(field, action);
        ASSERT_FALSE(icon.isEmpty());
        EXPECT_TRUE(field->rect().contains(icon)) << field->placeholderText().toStdString();
        EXPECT_LE(std::abs(icon.center().y() - field->rect().center().y()), 1);
    }
    // The address starts after the leading icon; the password ends before the eye.
    EXPECT_GE(page.email->field()->textMargins().left() + 8, fieldIconGeometry(icons[0].first, icons[0].second).right());
    // Both sides are measured from the field's right edge. In a field 300 wide with the eye
    // starting at 262, the eye takes up 38, so the right text margin must be at least 30.
    EXPECT_GE(page.password->field()->textMargins().right() + 8,
              page.password->field()->width() - fieldIconGeometry(icons[1].first, icons[1].second).left());
    // The eye is a button: a press shows the password.
    QTest::mouseClick(page.password->field()->childAt(fieldIconGeometry(icons[1].first, icons[1].second).center()),
                      Qt::LeftButton);
    EXPECT_FALSE(page.password->obscured());
}

// Each parameter is a preset name and whether to use its dark variant.
class SignInFrameLooks : public testing::TestWithParam<std::pair<const char*, bool>> {};

// A picture for a person to look at, not a pass or fail.
TEST_P(SignInFrameLooks, InALightAndADarkPreset)
{
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    // Installed before the page is built, so the widgets are created with the preset's theme
    // already in place.
    theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
    FramedPage page;
    page.shell->resize(720, 820);
    page.shell->show();
    QApplication::processEvents();
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*page.shell, QStringLiteral("sign_in_frame_%1").arg(preset));
}

// The preset name alone labels both the test and its picture, such as sign_in_frame_dusk, so each
// name may appear only once in this list and must suit a test name: letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Presets, SignInFrameLooks,
                         testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
