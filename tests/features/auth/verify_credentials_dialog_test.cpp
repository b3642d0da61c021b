/*
 * Drives the dialog that asks a signed-in user for email and password again, over a fake sign-in
 * service that records its calls. The fixture signs Sam in first, so one login is already counted
 * when a test starts. Tests type a pair through check, then look at the dialog's finished signal
 * (1 for accepted, 0 for cancelled), its error line, and the logins and logouts the service
 * received. The accepted pair makes a login of its own, which has to be revoked without touching
 * the device's session.
 */
#include "signed_in_session.h"
#include "screen_check.h"

#include "base/di/provider_container.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/theme_controller.h"
#include "core/session/auth_providers.h"
#include "core/session/current_user.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/ui/verify_credentials/verify_credentials_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The providers take shared pointers, but the fixture owns the objects. The empty deleter keeps
// the last shared pointer from deleting them; the object must outlive every copy.
template <typename T>
std::shared_ptr<T> borrowed(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// The dialog over the fake sign-in service, with Sam signed in on the device.
class VerifyCredentials : public testing::Test {
protected:
    // Declaration order matters: the container's overrides call signedInUser and point into
    // session, and the dialog needs the finished container.
    test::SignedInSession session;
    // A real second account, so the pair in the AnotherAccount case would be accepted if it were
    // sent.
    QString kimId = session.service.addUser(QStringLiteral("kim@harbourcafe.nz"), QStringLiteral("Tui-Morning-55"));
    // The device's session as it was at sign-in, kept to compare with after a check.
    AuthApiSession held = session.signIn();
    ProviderContainer container{{authApiClientProvider.overrideWithValue(borrowed(&session.api)),
                                 awsCredentialProviderProvider.overrideWithValue(borrowed(&session.provider)),
                                 currentUserProvider.overrideWithValue(signedInUser())}};
    VerifyCredentialsDialog dialog{container};
    QSignalSpy finished{&dialog, &QDialog::finished};

    std::optional<AppUser> signedInUser() const
    {
        AppUser user;
        user.id = QStringLiteral("user-sam");
        user.email = session.identifier;
        return user;
    }
    // Includes the fixture's own sign-in, so tests compare with a count taken beforehand or expect
    // 1 when no check was made.
    int logins() const { return session.service.callsTo("/auth/login"); }

    // Types the pair, runs the check and waits for it to end.
    void check(const QString& email, const QString& password)
    {
        // The signed-in user arrives asynchronously. Without this wait the dialog could be
        // submitted before there is an address to compare the typed one with.
        container.read(currentUserProvider);
        EXPECT_TRUE(QTest::qWaitFor([&] { return container.read(currentUserProvider).latestValue() != nullptr; }, 2000));
        dialog.emailField()->setText(email);
        dialog.passwordField()->setText(password);
        QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isBusy(); }, 8000));
    }
    // The dialog is not shown in the tests that read this, so isVisible would be false for the
    // label. isVisibleTo tells whether it would appear if the dialog did.
    QString error() const { return dialog.errorLabel()->isVisibleTo(&dialog) ? dialog.errorLabel()->text() : QString(); }
};

TEST_F(VerifyCredentials, TheSignedInUsersPairClosesWithTrueAndRevokesOnlyTheChecksOwnLogin)
{
    const int before = logins();
    check(QStringLiteral("  sam@harbourcafe.nz "), session.password);

    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
    const QJsonObject login = session.service.callsOf("/auth/login").last().json();
    EXPECT_EQ(logins(), before + 1);
    // The spaces typed around the address are gone, while the password is sent unchanged.
    EXPECT_EQ(login.value("identifier"), "sam@harbourcafe.nz");
    EXPECT_EQ(login.value("remembered"), false);
    // The device keeps its own session; only the check's login is logged out.
    EXPECT_EQ(*session.provider.session(), held);
    // The logout may still be on its way when the dialog closes, so it is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return session.service.callsTo("/auth/logout") == 1; }));
    const QString revoked = session.service.callsOf("/auth/logout").last().json().value("refreshToken").toString();
    EXPECT_FALSE(revoked.isEmpty());
    // The revoked token must differ from the device's own; logging that one out would end the
    // session staff are working in.
    EXPECT_NE(revoked, held.refreshToken);
}

// The PIN dialog waits on this answer; revoking the check's own login is no reason to keep it.
TEST_F(VerifyCredentials, TheAcceptedPairClosesAtOnceWhileItsOwnLogoutIsStillUnanswered)
{
    // Just the logout hangs; the login is answered as usual. The dialog must have finished by the
    // time check returns, before the logout has had an answer.
    session.service.setBehaviour(test::FakeSignInService::Behaviour::TimeOut, "/auth/logout");
    check(session.identifier, session.password);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return session.service.callsTo("/auth/logout") == 1; }));
}

// One refused pair. asksTheService says whether the refusal comes from the service after a login
// call or from the dialog itself. The label becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct RefusedCase {
    const char* label;
    QString email;
    QString password;
    bool asksTheService;
    QString error;
};

// The fixture derives from plain testing::Test, so the parameter support is mixed in here.
class VerifyCredentialsRefused : public VerifyCredentials, public testing::WithParamInterface<RefusedCase> {};

TEST_P(VerifyCredentialsRefused, StaysOpenWithTheLineAndTheFieldsKept)
{
    const RefusedCase& c = GetParam();
    const int before = logins();
    check(c.email, c.password);

    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(finished.count(), 0);
    // The ternary turns the flag into the expected number of extra logins: one if the service is
    // asked, none if the dialog refuses by itself.
    EXPECT_EQ(logins(), before + (c.asksTheService ? 1 : 0));
    EXPECT_EQ(dialog.emailField()->text(), c.email);
    EXPECT_TRUE(dialog.verifyButton()->isEnabled());
    // No login was granted, so there is none to revoke.
    EXPECT_EQ(session.service.callsTo("/auth/logout"), 0);
    if (c.asksTheService) {
        const QJsonObject login = session.service.callsOf("/auth/login").last().json();
        EXPECT_EQ(login.value("identifier"), c.email.trimmed());
        EXPECT_EQ(login.value("password"), c.password);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyCredentialsRefused,
    testing::Values(
        RefusedCase{"NoPassword", "sam@harbourcafe.nz", "", false, "Please enter both email and password"},
        RefusedCase{"OnlySpacesForAddress", "   ", "Kereru-Flat-White-81", false, "Please enter both email and password"},
        // A valid pair of another account never reaches the service.
        RefusedCase{"AnotherAccount", "kim@harbourcafe.nz", "Tui-Morning-55", false, "Invalid email or password"},
        // Sent as typed, so the trailing space makes it a wrong password.
        // Matches the signed-in address whatever its case, and goes as typed (this fake compares
        // exactly, so it refuses).
        RefusedCase{"CapitalsSentAsTyped", " SAM@HarbourCafe.nz", "Kereru-Flat-White-81", true,
                    "Invalid email or password"},
        RefusedCase{"TrailingSpaceKept", "sam@harbourcafe.nz", "Kereru-Flat-White-81 ", true,
                    "Invalid email or password"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VerifyCredentials, AnUnreadableAnswerAsksToTryAgainAndAnotherTryCanPass)
{
    session.service.setBehaviour(test::FakeSignInService::Behaviour::Garble, QStringLiteral("/auth/login"));
    check(session.identifier, session.password);
    EXPECT_EQ(error(), "An error occurred. Please try again.");
    EXPECT_EQ(finished.count(), 0);

    // The same dialog is used again, so the error must have left it able to submit a second time.
    session.service.setBehaviour(test::FakeSignInService::Behaviour::Answer, QStringLiteral("/auth/login"));
    check(session.identifier, session.password);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
}

TEST_F(VerifyCredentials, CancelGivesFalseAndTheEyeShowsThePassword)
{
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.eyeButton()->toolTip(), "Show password");
    dialog.eyeButton()->click();
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.eyeButton()->toolTip(), "Hide password");

    dialog.cancelButton()->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 0);
    EXPECT_EQ(logins(), 1);   // only the device's own sign-in
}

TEST_F(VerifyCredentials, TheFieldIconsSitCentredInTheirFields)
{
    ThemeController theme;  // the picture shows what staff see
    // Installed before the dialog is sized and shown, since the theme can change the heights and
    // margins measured below.
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    dialog.resize(420, dialog.sizeHint().height());
    dialog.show();
    // Lets the pending layout work run, so the geometry read next is final.
    QCoreApplication::processEvents();
    for (QLineEdit* field : {dialog.emailField(), dialog.passwordField()}) {
        QAction* icon = field->findChild<QAction*>();
        ASSERT_NE(icon, nullptr);
        const QRect square = fieldIconGeometry(field, icon);
        ASSERT_FALSE(square.isEmpty());
        EXPECT_TRUE(field->rect().contains(square));
        // One pixel of slack, because an icon and a field whose heights differ by an odd number
        // cannot share an exact centre.
        EXPECT_LE(std::abs(square.center().y() - field->rect().center().y()), 1);
        // Typed text has to start beyond the icon's right edge, or it would run underneath it.
        EXPECT_GE(field->textMargins().left() + 8, square.right());
    }
    // A picture for a person to look at.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(dialog, QStringLiteral("verify_credentials_dialog"));
}

}  // namespace
