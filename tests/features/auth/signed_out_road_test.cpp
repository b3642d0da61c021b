/*
 * Drives the auth screens through a real router and view while a fake service answers in memory,
 * so each test can check both what the user sees and what was sent. The fixture lends its own
 * objects to a provider container, and the screens registered from that container share its held
 * values, such as the verified identifier and code. A test usually goes to an address, waits for a
 * page or location, acts on the widgets, then reads the recorded calls. The device page tests at
 * the end need no router and build their screen directly with a recorder for opened links.
 */
#include "barcode_reader.h"
#include "screen_check.h"
#include "signed_in_session.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/otp_input_widget.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/auth_module.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/other_devices/other_devices_screen.h"
#include "features/auth/ui/reset_password/reset_password_screens.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Wraps an object owned elsewhere in a shared_ptr whose deleter does nothing, since the providers
// take shared pointers while the fixture holds plain members. The pointer does not extend the
// object's life, so the object must outlive each user of it.
template <typename T>
std::shared_ptr<T> lendToSignedOutRoad(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// The signed-out road of the route table in a view, without the redirect, over the fake service.
class SignedOutRoad : public testing::Test {
protected:
    // Declaration order matters from here to the view: members are destroyed in reverse, so the
    // view goes before the registry and container, and the container before the router and session
    // it borrows.
    test::SignedInSession session;
    Router router{appRouteTable(), RedirectFunction{}, notFoundScreen, QStringLiteral("/welcome")};
    ProviderContainer container{{authApiClientProvider.overrideWithValue(lendToSignedOutRoad(&session.api)),
                                 awsCredentialProviderProvider.overrideWithValue(lendToSignedOutRoad(&session.provider)),
                                 appRouterProvider.overrideWithValue(lendToSignedOutRoad(&router)),
                                 currentUserIdProvider.overrideWithValue(std::optional<QString>())}};
    ScreenRegistry registry;
    std::unique_ptr<RouterView> view;

    void SetUp() override
    {
        authModule.registerScreens(registry, container);
        view = std::make_unique<RouterView>(container, registry);
        view->resize(1000, 700);
        view->show();
        view->setRouter(&router);
        // snack() searches the children of the view, so the messenger has to be given this view
        // for its notices to be found there.
        appMessengerKey.install(view.get());
    }
    // Runs before the fixture's members are destroyed, so the global key is cleared while the view
    // it points to still exists.
    void TearDown() override { appMessengerKey.install(nullptr); }
    // Gives an empty string both when there is no bar and when the bar is hidden, so a notice that
    // has gone counts as none.
    QString snack() const
    {
        const auto* bar = view->findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Finds a visible widget of type W anywhere below the view and passes over hidden ones. Null
    // means none is visible, which lets the tests poll it while the router changes pages.
    template <typename W>
    W* shown() const
    {
        for (W* found : view->findChildren<W*>())
            if (found->isVisible())
                return found;
        return nullptr;
    }
    // The new-password page for a proven reset code of `identifier`.
    ResetPasswordScreen* openNewPasswordPage(const QString& identifier)
    {
        // Both values are held before the navigation, because without a verified identifier the
        // address leads back to /forgot-password. A timeout is reported as null, since ASSERT
        // macros cannot be used in a function that returns a value; callers assert on the result.
        setHeld(container, verifiedIdentifierProvider, identifier);
        setHeld(container, verifiedResetCodeProvider, session.service.otpCode());
        router.go("/reset-password");
        if (!QTest::qWaitFor([&] { return shown<ResetPasswordScreen>() != nullptr; }, 3000))
            return nullptr;
        return shown<ResetPasswordScreen>();
    }
    void typePasswords(ResetPasswordScreen* page, const QString& password, const QString& confirmation)
    {
        page->newPasswordField()->field()->setText(password);
        page->confirmField()->field()->setText(confirmation);
    }
};

TEST_F(SignedOutRoad, TheResetCodePageShowsAndSendsTheDecodedAddressAndHandsTheCodeOn)
{
    router.go("/reset-password-otp?identifier=a%2Bb%40x.co&isEmail=true");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown<ResetPasswordOtpScreen>() != nullptr; }, 3000));
    ResetPasswordOtpScreen* page = shown<ResetPasswordOtpScreen>();
    EXPECT_EQ(page->explanation()->text(), "We sent a 6-digit code to\na+b@x.co");
    EXPECT_EQ(page->resendButton()->text(), "Resend in 30s");
    EXPECT_FALSE(page->resendButton()->isEnabled());

    // QLineEdit emits textEdited only for edits by the user, not for setText, so the test emits it
    // by hand to act as typing. Five digits leave the button disabled; the next edit brings the
    // sixth.
    emit page->codeBoxes()->field()->textEdited("13579");
    EXPECT_FALSE(page->continueButton()->isEnabled());
    emit page->codeBoxes()->field()->textEdited("1");
    page->verify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->message().has_value(); }, 5000));
    EXPECT_EQ(page->message(), "Invalid code. Please try again.");

    page->codeBoxes()->field()->setText(QString());
    // One empty edit for each of the six digits entered above.
    for (int i = 0; i < 6; ++i)
        emit page->codeBoxes()->field()->textEdited(QString());   // back to empty boxes
    emit page->codeBoxes()->field()->textEdited(session.service.otpCode());
    // The old error goes as soon as a new code is entered, before that code is verified.
    EXPECT_FALSE(page->message().has_value());
    page->continueButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/reset-password"; }, 5000));
    // Compares the whole body, so an extra or missing field fails too. last() picks the second
    // try, the one with the right code.
    EXPECT_EQ(session.service.callsOf("/auth/otp/verify").last().json(),
              (QJsonObject{{"identifier", "a+b@x.co"}, {"purpose", "reset"}, {"code", session.service.otpCode()}}));
    EXPECT_EQ(container.read(verifiedIdentifierProvider), "a+b@x.co");
    EXPECT_EQ(container.read(verifiedResetCodeProvider), session.service.otpCode());
}

TEST_F(SignedOutRoad, ThePasswordRulesRefuseASevenCharacterPasswordAndSendNothing)
{
    ResetPasswordScreen* page = openNewPasswordPage(session.identifier);
    ASSERT_NE(page, nullptr);
    typePasswords(page, "Kauri-1", "Kauri-1");
    // The button follows the two texts being equal, not the password rule, so the refusal of this
    // password has to come from submit().
    EXPECT_TRUE(page->resetButton()->isEnabled());
    page->submit();
    EXPECT_EQ(page->newMessage()->text(), ResetPasswordScreen::ruleMessage);
    EXPECT_TRUE(page->newMessage()->isVisible());
    typePasswords(page, "Kauri-West-33", "Kauri-West-33 ");
    EXPECT_FALSE(page->resetButton()->isEnabled());   // the texts differ by a trailing blank
    // Calls submit() past the disabled button, which shows that the page checks the match itself.
    page->submit();
    EXPECT_EQ(page->confirmMessage()->text(), "Passwords do not match");
    // The count covers both attempts above.
    EXPECT_EQ(session.service.callsTo("/auth/password"), 0);
}

TEST_F(SignedOutRoad, ANewPasswordKeepsTheBlanksAtItsEnds)
{
    ResetPasswordScreen* page = openNewPasswordPage(session.identifier);
    ASSERT_NE(page, nullptr);
    typePasswords(page, " Kauri-West-33 ", " Kauri-West-33 ");
    page->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.service.callsTo("/auth/password") == 1; }, 5000));
    const QJsonObject sent = session.service.callsOf("/auth/password").last().json();
    EXPECT_EQ(sent.value("newPassword"), " Kauri-West-33 ");
    EXPECT_EQ(sent.value("identifier"), session.identifier);
    // The page signs in by itself after the reset, and must use the same untrimmed text or the two
    // passwords would differ.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.service.callsTo("/auth/login") == 1; }, 5000));
    EXPECT_EQ(session.service.callsOf("/auth/login").last().json().value("password"), " Kauri-West-33 ");
    // The reset ends signed in with the new password.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.provider.session().has_value(); }, 5000));
}

// The service took the new password and spent the code; only the sign-in after it failed.
TEST_F(SignedOutRoad, AResetWhoseSignInFailsSendsTheUserToSignInWithTheNewPassword)
{
    ResetPasswordScreen* page = openNewPasswordPage(session.identifier);
    ASSERT_NE(page, nullptr);
    // The refusal arrives with status 200, so the failure lies in the body's ok field and not in
    // the HTTP status. It is set up before the submit, because the sign-in follows the reset
    // without a further step by the user.
    session.service.answerNext("/auth/login", 200,
                               R"({"ok":false,"code":"UNAVAILABLE","message":"Try again in a moment"})");
    typePasswords(page, "Kauri-West-33", "Kauri-West-33");
    // Return in the confirm field submits the form, just as the button does.
    QTest::keyClick(page->confirmField()->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/signIn"; }, 5000));
    EXPECT_EQ(snack(), ResetPasswordScreen::resetButSignedOut);
    // The spent proof is dropped.
    EXPECT_FALSE(container.read(verifiedIdentifierProvider).has_value());
    EXPECT_FALSE(container.read(verifiedResetCodeProvider).has_value());
    EXPECT_FALSE(session.provider.session().has_value());
    // The scripted refusal served one call only, so this login reaches the normal answer and
    // proves that the new password was stored.
    EXPECT_TRUE(test::runTask(session.api.login(session.identifier, "Kauri-West-33", false)).isOk());
}

TEST_F(SignedOutRoad, ARefusedOrFailedResetSaysWhyUnderTheFieldsAndKeepsThePage)
{
    struct Case {
        const char* name;
        int status;
        const char* reply;
        const char* shown;
    };
    // Three sources of the text: the service's message is shown as it is, a refusal without a
    // message gets the general sentence, and [] is valid JSON but no object, so the parse error
    // follows the prefix.
    const Case cases[] = {
        {"the service's own refusal", 200, R"({"ok":false,"code":"CODE_EXPIRED","message":"That code has expired"})",
         "That code has expired"},
        {"the session refused", 401, R"({"ok":false,"code":"SESSION_INVALID"})",
         "Password reset failed. Please try again."},
        {"a reply that is no answer", 200, "[]",
         "Password reset failed: FormatException: the reply to /auth/password is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPasswordScreen* page = openNewPasswordPage(session.identifier);
        ASSERT_NE(page, nullptr);
        session.service.answerNext("/auth/password", c.status, c.reply);
        typePasswords(page, "Kauri-West-33", "Kauri-West-33");
        page->resetButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->errorLine()->isVisible(); }, 5000));
        EXPECT_EQ(page->errorLine()->text(), c.shown);
        EXPECT_EQ(router.location(), "/reset-password");
        // Calls are counted over the whole test, so zero here also covers the earlier rounds.
        EXPECT_EQ(session.service.callsTo("/auth/login"), 0);
        EXPECT_FALSE(session.provider.session().has_value());
        // Leaves the page so that the next round opens it anew; an error line still visible from
        // this round could otherwise end the next wait too early.
        router.go("/welcome");
    }
}

TEST_F(SignedOutRoad, TheNewPasswordPageWithoutAProvenAddressGoesBackToTheResetForm)
{
    router.go("/reset-password");
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/forgot-password"; }, 3000));
    EXPECT_EQ(snack(), "Please verify your email or phone first");
}

TEST_F(SignedOutRoad, ALinkWithoutATokenTriesTheEmptyOneAndEndsOnTheWelcomePageWithTheNotice)
{
    router.go("/link");
    // Waiting for the call first ties the welcome page below to the end of the link attempt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.service.callsTo("/auth/link") == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/welcome"; }, 5000));
    EXPECT_EQ(session.service.callsOf("/auth/link").last().json().value("token"), "");
    EXPECT_EQ(snack(), "That link has been used or has expired.");
    EXPECT_EQ(router.pages().size(), 2u);   // the shell and the welcome page: the link page is gone
    EXPECT_FALSE(session.provider.session().has_value());
}

TEST_F(SignedOutRoad, ASignedInUserGoesHomeWithoutAskingTheService)
{
    // Set before the navigation, so the link page already finds a user and has no need to spend
    // the token.
    container.read(currentUserIdProvider.notifier()).set(QStringLiteral("user-1"));
    router.go("/link?t=abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return router.location() == "/"; }, 5000));
    EXPECT_EQ(session.service.callsTo("/auth/link"), 0);
}

// Records the addresses a page asks to open instead of opening them. The callback from links()
// keeps a pointer to this object, so it must stay in place and outlive the page; the tests declare
// it first for that reason.
struct OpenedLinks {
    QStringList addresses;
    ShellLinks links(std::optional<QString> help = std::nullopt)
    {
        return {.leading = {},
                .helpUrl = [help](const QString& route) { return route == "otherDevices" ? help : std::nullopt; },
                .openLink = [this](QWidget*, const QString& address) { addresses << address; }};
    }
};

TEST(OtherDevices, EachCardsCodeScansToItsLinkAndItsButtonsOpenTheirs)
{
    ThemeController theme;  // the picture shows what staff see
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    OpenedLinks opened;
    OtherDevicesScreen page(opened.links());
    page.resize(800, 1400);
    page.show();
    // show() leaves layout and painting to the event loop, so pending events are handled before
    // the codes are grabbed.
    QApplication::processEvents();
    EXPECT_EQ(page.readMoreButton(), nullptr);

    for (const DeviceEntry& entry : otherDeviceEntries()) {
        QWidget* card = page.card(entry.title);
        ASSERT_NE(card, nullptr) << entry.title.toStdString();
        auto* qr = card->findChild<QrOnWhite*>();
        // Reads the code back from the rendered pixels, so size, colours and margin count as well
        // as the encoded text.
        const QImage image = qr->grab().toImage();
        EXPECT_EQ(test::readBarcode(image, test::Symbology::qrCode), entry.qrLink()) << entry.title.toStdString();
        QStringList buttons;
        for (QPushButton* button : card->findChildren<QPushButton*>()) {
            buttons << button->text();
            button->click();
        }
        EXPECT_EQ(buttons.size(), entry.secondOption ? 2 : 1);
    }
    // Relies on the order of the entries. This one shows why link and qrLink() are separate: the
    // button opens a mail address while the code leads to the .apk.
    const DeviceEntry& android = otherDeviceEntries()[1];
    EXPECT_TRUE(android.link.startsWith("mailto:"));
    EXPECT_TRUE(android.qrLink().endsWith(".apk"));
    // The sum of the buttons on all cards, each clicked once, so adding an entry or a second
    // option changes this number.
    EXPECT_EQ(opened.addresses.size(), 5);
    EXPECT_TRUE(opened.addresses.contains(android.secondOption->link));
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(page, QStringLiteral("other_devices_page"));
}

TEST(OtherDevices, ReadMoreOpensTheHelpPageWhenThereIsOne)
{
    OpenedLinks opened;
    // The .invalid domain is reserved and never resolves, so the address cannot reach a real site.
    OtherDevicesScreen page(opened.links(QStringLiteral("https://help.brelvo.invalid/account/other-devices/")));
    ASSERT_NE(page.readMoreButton(), nullptr);
    page.readMoreButton()->click();
    EXPECT_EQ(opened.addresses, QStringList{"https://help.brelvo.invalid/account/other-devices/"});
}

}  // namespace
