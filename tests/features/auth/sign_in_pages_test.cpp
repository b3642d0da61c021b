/*
 * Drives the signed-out pages through their widgets and checks three sides of each action: what
 * the page shows, what reached the fake service and what the session's holders and audit contain.
 * The welcome tests go through typeIn(), which leaves the page on its sign-in step with both
 * fields filled; the code-page tests go through open(), which puts a pending code in its holder
 * before it navigates. Clicks that lead to a request are followed by waitFor(), while edits and
 * clock steps are checked at once. The last suite only takes screenshots, once for each theme
 * preset.
 */
#include "sign_in_pages_fixture.h"
#include "screen_check.h"
#include "tcp_relay.h"

#include "common_widgets/otp_input_widget.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "features/auth/ui/otp/otp_screen.h"
#include "features/auth/services/welcome_controllers.h"
#include "features/auth/ui/welcome/welcome_screen.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace brelvo;

namespace {

class WelcomePage : public test::SignInPages {
protected:
    // The welcome page's sign-in step with the pair typed.
    WelcomeScreen* typeIn(const QString& email, const QString& password)
    {
        go(QStringLiteral("/welcome"));
        WelcomeScreen* page = shown<WelcomeScreen>();
        EXPECT_NE(page, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // and null returned; callers assert on the result.
        if (!page)
            return nullptr;
        // A fresh visit opens on the doors, and the fields belong to the step behind the sign-in
        // door.
        EXPECT_EQ(page->step(), WelcomeScreen::Step::doors);
        page->doorsSignIn()->click();
        settle();
        page->emailText()->setText(email);
        page->passwordText()->setText(password);
        return page;
    }
    QString location() const { return router->location(); }
    QString lastBody(const QString& path, const char* key) const
    {
        const QList<test::RecordedRequest> calls = service.callsOf(path);
        return calls.isEmpty() ? QStringLiteral("<none>") : calls.last().json().value(QLatin1String(key)).toString();
    }
};

// A refused login is followed by a method check. Sam's account has a password, so the page can
// blame the password itself instead of moving on to the code page as it does for an account
// without one.
TEST_F(WelcomePage, AWrongPasswordIsSaidSoAndEditingTakesTheLineAway)
{
    start();
    WelcomeScreen* page = typeIn(QStringLiteral("  SAM@HarbourCafe.nz "), QStringLiteral("not-the-password"));
    ASSERT_NE(page, nullptr);
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->errorLine()->isVisible(); }));

    EXPECT_EQ(page->errorLine()->text(), "That password isn't right.");
    // Sent trimmed and in lower case to both the sign-in and the method check.
    EXPECT_EQ(lastBody("/auth/login", "identifier"), kSam);
    EXPECT_EQ(lastBody("/auth/signin-method", "identifier"), kSam);
    EXPECT_EQ(lastBody("/auth/login", "password"), "not-the-password");
    ASSERT_EQ(eventsOf(AuditAction::authenticationFailed), 1);
    EXPECT_EQ(audit.events.back().details.value("username"), kSam);
    EXPECT_EQ(audit.events.back().details.value("reason"), "Invalid credentials");
    EXPECT_FALSE(held(currentUserIdProvider).has_value());

    // Hiding the line needs no reply from the service, so there is no wait between the edit and
    // the check.
    page->passwordText()->setText(QStringLiteral("not-the-password2"));
    EXPECT_FALSE(page->errorLine()->isVisible());
}

// The method check belongs to the refused path: when the first login succeeds, the count for that
// path stays at zero.
TEST_F(WelcomePage, TheRightPasswordSignsInWithoutAMethodCheck)
{
    start();
    WelcomeScreen* page = typeIn(kSam, kPassword);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->keepSignedIn()->isChecked());
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return held(currentUserIdProvider).has_value(); }));

    EXPECT_EQ(*held(currentUserIdProvider), samId);
    EXPECT_EQ(service.callsTo("/auth/signin-method"), 0);
    ASSERT_EQ(eventsOf(AuditAction::userLoggedIn), 1);
    EXPECT_EQ(audit.events.back().details.value("loginMethod"), "password");
    EXPECT_EQ(audit.events.back().details.value("userName"), "Sam Carter");
}

struct MethodCase {
    // Becomes the test name's suffix, so it must be unique and made of letters and digits.
    const char* label;
    // Typed exactly as given, blanks and capitals included; the test works out the normalised form
    // itself.
    QString address;
    bool byLink;   // "Email me a code instead" rather than a password
    // The route the click must end on. It also selects which half of the checks runs.
    QString location;
    // True for an account that has no password yet, whichever button was used; false for Sam, who
    // has one, and for unknown addresses.
    bool offerPassword;
};

class WelcomeMethods : public WelcomePage, public testing::WithParamInterface<MethodCase> {};

TEST_P(WelcomeMethods, LeadToTheCodePageOrTheNoAccountPage)
{
    const MethodCase& c = GetParam();
    service.addUser(QStringLiteral("kim@harbourcafe.nz"), QString());   // signs in by code only
    start();
    WelcomeScreen* page = typeIn(c.address, QStringLiteral("whatever-1"));
    ASSERT_NE(page, nullptr);
    (c.byLink ? static_cast<QPushButton*>(page->emailMeACode()) : page->mainButton())->click();
    // Waits for the page to be left rather than for the expected route, so a wrong destination
    // fails on the comparison below and shows where it went.
    ASSERT_TRUE(waitFor([&] { return location() != "/welcome"; }));

    EXPECT_EQ(location(), c.location);
    const QString address = c.address.trimmed().toLower();
    if (c.location == "/otp") {
        // The wait above ends as soon as the route changes; the code page may still need a round
        // of events before it can be found.
        settle();
        OtpScreen* code = shown<OtpScreen>();
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(held(pendingOtpProvider).has_value());
        EXPECT_EQ(held(pendingOtpProvider)->identifier, address);
        EXPECT_EQ(held(offerPasswordAfterCodeProvider), c.offerPassword);
        EXPECT_EQ(lastBody("/auth/otp/send", "identifier"), address);
        EXPECT_EQ(lastBody("/auth/otp/send", "purpose"), "signin");
        // Both sides are booleans: the sentence must be there when a password is offered and
        // absent when it is not.
        EXPECT_EQ(code->explanation()->text().startsWith("You don't have a password yet"), c.offerPassword);
    } else {
        EXPECT_EQ(held(signupCandidateEmailProvider), std::optional<QString>(address));
        EXPECT_EQ(service.callsTo("/auth/otp/send"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WelcomeMethods,
    testing::Values(MethodCase{"PasswordForACodeAccount", " Kim@HarbourCafe.nz", false, "/otp", true},
                    MethodCase{"CodeForACodeAccount", "kim@harbourcafe.nz", true, "/otp", true},
                    MethodCase{"CodeForAPasswordAccount", "sam@harbourcafe.nz", true, "/otp", false},
                    MethodCase{"PasswordForAnUnknownAddress", "new@harbourcafe.nz", false, "/no-account", false},
                    MethodCase{"CodeForAnUnknownAddress", "NEW@harbourcafe.nz ", true, "/no-account", false}),
    [](const auto& info) { return std::string(info.param.label); });

// Blanks count as no address. The code link needs an address alone, the main button needs a
// password as well, and here one character is enough: the eight-character rule applies when a
// password is chosen, not when it is used.
TEST_F(WelcomePage, TheLinksWaitForWhatTheyNeed)
{
    start();
    WelcomeScreen* page = typeIn(QStringLiteral("   "), QString());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->emailMeACode()->isEnabled());
    EXPECT_FALSE(page->mainButton()->isEnabled());
    page->emailText()->setText(kSam);
    EXPECT_TRUE(page->emailMeACode()->isEnabled());
    EXPECT_FALSE(page->mainButton()->isEnabled());
    page->passwordText()->setText(QStringLiteral("x"));
    EXPECT_TRUE(page->mainButton()->isEnabled());
}

TEST_F(WelcomePage, TheResetFormSendsAResetCodeAndOpensTheResetCodePage)
{
    start();
    go(QStringLiteral("/forgot-password"));
    // The reset form is the same screen class as the welcome page, told apart by passwordReset().
    WelcomeScreen* page = shown<WelcomeScreen>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->passwordReset());
    page->emailText()->setText(QStringLiteral(" A+b@x.co "));
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() != "/forgot-password"; }));

    EXPECT_EQ(location(), "/reset-password-otp?identifier=a%2Bb%40x.co&isEmail=true");
    EXPECT_EQ(lastBody("/auth/otp/send", "identifier"), "a+b@x.co");
    EXPECT_EQ(lastBody("/auth/otp/send", "purpose"), "reset");
}

// What passes between the two pages is the typed text without its outer blanks but with its
// capitals; lower-casing is for what goes to the service. The prefill holder is emptied once the
// reset form has taken the address, so a later visit does not fill it in again.
TEST_F(WelcomePage, ForgotPasswordCarriesTheAddressWithItsCapitalsOnce)
{
    start();
    WelcomeScreen* page = typeIn(QStringLiteral(" Sam@HarbourCafe.nz "), QString());
    ASSERT_NE(page, nullptr);
    page->forgotPassword()->click();
    settle();
    EXPECT_EQ(location(), "/forgot-password");
    WelcomeScreen* reset = shown<WelcomeScreen>();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->emailText()->text(), "Sam@HarbourCafe.nz");
    EXPECT_FALSE(held(welcomePrefillProvider).has_value());
}

// A sign-in that gets no answer says nothing about the password: no method check, no
// "Invalid credentials", no failed-sign-in record; the failure's own text is shown.
class Unanswered : public WelcomePage, public testing::WithParamInterface<const char*> {
protected:
    // Both ways leave the login without an answer: one breaks the connection, the other lets the
    // client's deadline pass.
    void startUnanswered()
    {
        if (std::string(GetParam()) == "CutNetwork") {
            relay = std::make_unique<test::TcpRelay>(QStringLiteral("127.0.0.1"), QUrl(service.baseAddress()).port());
            start(relay->urlFor(QUrl(service.baseAddress())).toString());
            // Cut after start(), when the client already holds the relay's address, so its
            // requests meet a dead connection.
            relay->cut();
        } else {
            // Only the login is held up. A method check sent by mistake would still reach the fake
            // and show in its count.
            service.setBehaviour(test::FakeSignInService::Behaviour::TimeOut, QStringLiteral("/auth/login"));
            // A short deadline brings the failure well inside waitFor()'s eight seconds.
            start({}, std::chrono::milliseconds(300));
        }
    }
    // Stays null in the "TimeOut" case, which talks to the service directly.
    std::unique_ptr<test::TcpRelay> relay;
};

TEST_P(Unanswered, TheWelcomePageShowsTheFailureAndChecksNoMethod)
{
    startUnanswered();
    WelcomeScreen* page = typeIn(kSam, QStringLiteral("not-the-password"));
    ASSERT_NE(page, nullptr);
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return !snackBars().isEmpty(); }));

    // The two cases fail with texts of their own, so the snack bar is compared with the
    // controller's message instead of a fixed sentence.
    const WelcomeStatus status = container->read(welcomeScreenControllerProvider);
    ASSERT_TRUE(status.isFailed());
    EXPECT_EQ(snackBars(), QStringList{status.message()});
    EXPECT_NE(status.message(), "Invalid email or password");
    EXPECT_EQ(service.callsTo("/auth/signin-method"), 0);
    EXPECT_FALSE(page->errorLine()->isVisible());
    EXPECT_EQ(eventsOf(AuditAction::authenticationFailed), 0);
}

TEST_P(Unanswered, ThePasswordFormShowsTheFailureNotInvalidCredentials)
{
    startUnanswered();
    go(QStringLiteral("/signIn"));
    auto* form = shown<UsernamePasswordSignInScreen>();
    ASSERT_NE(form, nullptr);
    // Key events make the line edit emit textEdited as typing does; setText() would emit
    // textChanged alone.
    QTest::keyClicks(form->emailField(), kSam);
    QTest::keyClicks(form->passwordField(), QStringLiteral("not-the-password"));
    form->signInButton()->click();
    ASSERT_TRUE(waitFor([&] { return form->errorLine()->isVisible(); }));

    // Again no fixed sentence: the line must say something, and it must not be the text for a
    // refused password.
    EXPECT_NE(form->errorLine()->text(), "Invalid credentials");
    EXPECT_FALSE(form->errorLine()->text().isEmpty());
    EXPECT_EQ(eventsOf(AuditAction::authenticationFailed), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, Unanswered, testing::Values("CutNetwork", "TimeOut"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(WelcomePage, ThePasswordFormRefusesWithInvalidCredentialsAndAsksForWhatIsMissing)
{
    start();
    go(QStringLiteral("/signIn"));
    auto* form = shown<UsernamePasswordSignInScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->keepSignedIn()->isChecked());   // nothing stored reads as remembered
    QTest::keyClicks(form->emailField(), kSam);
    QTest::keyClicks(form->passwordField(), QStringLiteral("not-the-password"));
    form->signInButton()->click();
    ASSERT_TRUE(waitFor([&] { return form->errorLine()->isVisible(); }));
    EXPECT_EQ(form->errorLine()->text(), "Invalid credentials");
    EXPECT_EQ(eventsOf(AuditAction::authenticationFailed), 1);

    // Select all and Backspace empty the field in a single edit. That one edit must bring up the
    // "required" note, take the old failure away and disable the button.
    form->emailField()->selectAll();
    QTest::keyClick(form->emailField(), Qt::Key_Backspace);
    EXPECT_TRUE(form->emailRequired()->isVisible());
    EXPECT_FALSE(form->errorLine()->isVisible());
    EXPECT_FALSE(form->signInButton()->isEnabled());
}

// --- The code page ---

class CodePage : public WelcomePage {
protected:
    OtpScreen* open(const QString& identifier)
    {
        // Must come before the navigation: without a pending code the page sends the user back to
        // /welcome.
        hold(pendingOtpProvider, PendingOtp{OtpChannel::email, identifier});
        go(QStringLiteral("/otp"));
        return shown<OtpScreen>();
    }
    // insert() puts the text in at the cursor as a paste would, without touching the system
    // clipboard.
    static void paste(OtpScreen* page, const QString& text) { page->codeBoxes()->field()->insert(text); }
};

TEST_F(CodePage, APastedCodeWithSpacesAndADashEnablesContinue)
{
    start();
    OtpScreen* page = open(kSam);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->continueButton()->isEnabled());
    // Without the blank and the dash this leaves five digits, 12345, one short of a full code.
    paste(page, QStringLiteral("12 34-5"));
    EXPECT_EQ(page->controller()->state().code, "12345");
    EXPECT_FALSE(page->continueButton()->isEnabled());

    // Empties the boxes so that the second paste starts from nothing rather than adding to the
    // five digits.
    page->controller()->clearCode();
    paste(page, QStringLiteral("12 34-56"));
    EXPECT_EQ(page->controller()->state().code, "123456");
    EXPECT_TRUE(page->continueButton()->isEnabled());
}

// The countdown follows the fake clock, so thirty seconds pass without real waiting: 30 after the
// resend, 1 after advancing 29, and at 0 the seconds leave the label and the button works again.
TEST_F(CodePage, ResendCountsDownThirtySecondsAfterASuccessfulResend)
{
    start();
    OtpScreen* page = open(kSam);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->resendButton()->isEnabled());
    EXPECT_EQ(page->resendButton()->text(), "Send a new code");

    page->resendButton()->click();
    // The countdown starts once the service has accepted the resend, so its first value has to be
    // waited for.
    ASSERT_TRUE(waitFor([&] { return page->controller()->state().resendSeconds > 0; }));
    EXPECT_EQ(page->resendButton()->text(), "Send a new code in 30s");
    EXPECT_FALSE(page->resendButton()->isEnabled());
    EXPECT_EQ(lastBody("/auth/otp/send", "purpose"), "signin");

    clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(page->resendButton()->text(), "Send a new code in 1s");
    EXPECT_FALSE(page->resendButton()->isEnabled());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(page->resendButton()->text(), "Send a new code");
    EXPECT_TRUE(page->resendButton()->isEnabled());
}

TEST_F(CodePage, AWrongCodeShowsTheServicesMessageUntilTheNextDigit)
{
    start();
    OtpScreen* page = open(kSam);
    ASSERT_NE(page, nullptr);
    // Has to differ from service.otpCode(), or the test would sign in.
    paste(page, QStringLiteral("000000"));
    page->continueButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->controller()->state().error.has_value(); }));
    EXPECT_EQ(*page->controller()->state().error, "That code is not right");
    EXPECT_FALSE(held(currentUserIdProvider).has_value());

    // Positions count from zero, so 5 is the sixth and last digit. Changing one digit is enough to
    // clear the error, without another request.
    page->controller()->setDigitAt(5, QStringLiteral("1"));
    EXPECT_FALSE(page->controller()->state().error.has_value());
}

TEST_F(CodePage, ASignUpForAnExistingAccountSignsInWithTheChosenPasswordAndGoesHome)
{
    start();
    // These holders are set the way the sign-up page leaves them when it moves on to /otp.
    hold(isNewUserSignupProvider, true);
    hold(signupPasswordProvider, QStringLiteral("Tui-Morning-55"));
    hold(rememberSessionProvider, true);
    OtpScreen* page = open(kSam);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->badge()->icon(), PosIcon::markEmailRead);
    // The fake accepts this code although the test asked for none to be sent, so the page can be
    // tested without the step before it.
    paste(page, service.otpCode());
    page->continueButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/"; }));

    EXPECT_EQ(held(currentUserIdProvider), std::optional<QString>(samId));
    // The password chosen for the new account is stored on the existing one, which is why it had
    // to stay held until the code was proven.
    EXPECT_EQ(lastBody("/auth/password", "newPassword"), "Tui-Morning-55");
    EXPECT_EQ(snackBars(), QStringList{"You already had an account, so we've signed you in."});
    EXPECT_FALSE(held(isNewUserSignupProvider));
    EXPECT_FALSE(held(signupPasswordProvider).has_value());
    EXPECT_FALSE(held(pendingOtpProvider).has_value());
    ASSERT_EQ(eventsOf(AuditAction::userLoggedIn), 1);
    EXPECT_EQ(audit.events.back().details.value("loginMethod"), "otp_email");
    EXPECT_EQ(audit.events.back().details.value("identifier"), kSam);
}

// The code is right but there is no account to sign in to. Address and code stay held for the
// create-account page, and neither the user holder nor the credential provider has a session yet.
TEST_F(CodePage, ACodeForAnAddressWithoutAnAccountGoesToAccountCreationSignedOut)
{
    start();
    OtpScreen* page = open(QStringLiteral("new@harbourcafe.nz"));
    ASSERT_NE(page, nullptr);
    paste(page, service.otpCode());
    page->continueButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/create-account"; }));
    settle();

    EXPECT_EQ(held(verifiedIdentifierProvider), std::optional<QString>("new@harbourcafe.nz"));
    EXPECT_EQ(held(verifiedSigninCodeProvider), std::optional<QString>(service.otpCode()));
    EXPECT_FALSE(held(currentUserIdProvider).has_value());
    EXPECT_FALSE(provider->session().has_value());
    EXPECT_EQ(eventsOf(AuditAction::userLoggedIn), 0);
}

TEST_F(CodePage, AnAccountWithoutAPasswordIsOfferedOneOfEightCharactersOrMore)
{
    service.addUser(QStringLiteral("kim@harbourcafe.nz"), QString());
    start();
    hold(offerPasswordAfterCodeProvider, true);
    OtpScreen* page = open(QStringLiteral("kim@harbourcafe.nz"));
    ASSERT_NE(page, nullptr);
    paste(page, service.otpCode());
    page->continueButton()->click();
    // The right code stops here instead of going to "/": the offer flag and the missing password
    // make the page ask first.
    ASSERT_TRUE(waitFor([&] { return page->controller()->state().askingForPassword; }));
    settle();
    EXPECT_TRUE(page->passwordView()->isVisible());
    EXPECT_FALSE(held(currentUserIdProvider).has_value());   // not until it is saved or skipped

    // Seven characters are refused and eight accepted, the two sides of the limit.
    page->passwordField()->field()->setText(QStringLiteral("1234567"));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    page->passwordField()->field()->setText(QStringLiteral("12345678"));
    EXPECT_TRUE(page->saveButton()->isEnabled());

    // Skipping completes the sign-in that was held back and sends nothing to the password path.
    page->notNowButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/"; }));
    EXPECT_TRUE(held(currentUserIdProvider).has_value());
    EXPECT_FALSE(held(offerPasswordAfterCodeProvider));
    EXPECT_EQ(service.callsTo("/auth/password"), 0);
}

TEST_F(CodePage, WithoutAPendingCodeItSendsTheUserToTheWelcomePage)
{
    start();
    go(QStringLiteral("/otp"));
    // The page itself sends the user away, so the new route is waited for.
    ASSERT_TRUE(waitFor([&] { return location() == "/welcome"; }));
    EXPECT_EQ(snackBars(), QStringList{"Please enter your email or phone first"});
}

TEST_F(CodePage, UsingADifferentEmailReturnsToTheSignInStepWithTheAddress)
{
    start();
    // Set beforehand so the test can show that leaving drops the offer along with the pending
    // code; otherwise it would carry over to the next address.
    hold(offerPasswordAfterCodeProvider, true);
    OtpScreen* page = open(kSam);
    ASSERT_NE(page, nullptr);
    page->differentEmailButton()->click();
    settle();

    EXPECT_EQ(location(), "/welcome");
    EXPECT_FALSE(held(pendingOtpProvider).has_value());
    EXPECT_FALSE(held(offerPasswordAfterCodeProvider));
    WelcomeScreen* welcome = shown<WelcomeScreen>();
    ASSERT_NE(welcome, nullptr);
    // With an address to fill in, the page opens straight on the sign-in step, not on the doors,
    // and the focus goes to the field still empty.
    EXPECT_EQ(welcome->step(), WelcomeScreen::Step::signIn);
    EXPECT_EQ(welcome->emailText()->text(), kSam);
    EXPECT_TRUE(welcome->passwordText()->hasFocus());
    EXPECT_FALSE(held(welcomePrefillProvider).has_value());   // used once
}

// --- Pictures for a person to look at, not a pass or fail ---

class SignInPagesLook : public CodePage, public testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    void save(const QString& page)
    {
        settle();
        // The name joins page and preset: "welcome" under "paper" gives sign_in_welcome_paper.
        brelvo::test::expectScreenshot(root, QStringLiteral("sign_in_%1_%2").arg(page, GetParam().first));
    }
};

TEST_P(SignInPagesLook, WelcomePasswordAndCodePages)
{
    // Keeps animations from being caught half way in a picture.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    // Installed before start(), so the pages are built with the preset's theme.
    theme.install(buildPosTheme(presetFor(GetParam().first, GetParam().second).tokens()));
    start();
    WelcomeScreen* welcome = typeIn(kSam, QStringLiteral("not-the-password"));
    ASSERT_NE(welcome, nullptr);
    welcome->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return welcome->errorLine()->isVisible(); }));
    save(QStringLiteral("welcome"));

    go(QStringLiteral("/signIn"));
    auto* form = shown<UsernamePasswordSignInScreen>();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->emailField(), kSam);
    save(QStringLiteral("password"));

    OtpScreen* code = open(kSam);
    ASSERT_NE(code, nullptr);
    // Three digits of six, so the picture shows filled and empty boxes side by side.
    paste(code, QStringLiteral("246"));
    save(QStringLiteral("code"));
}

// The first value of each pair names both the preset and the test; the two together pick the theme
// in presetFor().
INSTANTIATE_TEST_SUITE_P(Presets, SignInPagesLook,
                         testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
