/*
 * Drives the account page and its dialogs against a fake sign-in service with a user already
 * signed in. A test normally calls open(), which builds the container with its overrides, shows
 * the page and waits for the details; it then clicks or types and waits for the asynchronous
 * result. Results are checked in up to three places: what the widgets show, which requests the
 * service received, and which audit events were recorded. The service, container and page belong
 * to the fixture, so each test starts with fresh ones.
 */
#include "recording_audit.h"
#include "screen_check.h"
#include "signed_in_session.h"

#include "base/async/start_detached.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/session_persistence_service.h"
#include "core/storage/device_preferences.h"
#include "core/storage/document_database.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/services/my_account_controller.h"
#include "features/auth/ui/my_account/account_dialogs.h"
#include "features/auth/ui/my_account/my_account_screen.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "utils/debug_logger_service.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Wraps an object the caller keeps in the shared_ptr that a provider override takes. The deleter
// does nothing, so the object has to outlive the container it is lent to.
template <typename T>
std::shared_ptr<T> lendToAccount(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// The page over the fake sign-in service, with Sam signed in at a shop.
class MyAccountPage : public testing::Test {
protected:
    test::SignedInSession session;
    AuthApiSession held = session.signIn();
    // Parsed from held, so it must stay declared after it: members are initialised in declaration
    // order.
    QString samId = AppUser::fromAuthApiJson(*held.user).id;
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::unique_ptr<ProviderContainer> container;
    // Built from a reference to the container and declared after it, so that it is destroyed
    // first.
    std::unique_ptr<MyAccountScreen> page;

    // Passing nullopt for both ids stands for no shop being open. The overrides in more are added
    // after the standard ones. The ASSERT at the end leaves only this function when it fails, so
    // the test body goes on running even if the details never appeared.
    void open(std::optional<QString> siteId = QStringLiteral("site-1"),
              std::optional<QString> accountId = QStringLiteral("account-1"), std::vector<Override> more = {})
    {
        std::vector<Override> overrides{
            authApiClientProvider.overrideWithValue(lendToAccount(&session.api)),
            awsCredentialProviderProvider.overrideWithValue(lendToAccount(&session.provider)),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
            currentUserIdProvider.overrideWithValue(std::optional(samId)),
            currentSiteIdProvider.overrideWithValue(siteId),
            currentSiteAccountIdProvider.overrideWithValue(accountId)};
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        page = std::make_unique<MyAccountScreen>(*container, ShellLinks{});
        page->resize(900, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->details() && page->details()->isVisible(); }, 3000));
    }
    // The first visible dialog of the type among the page's children, or null. A dialog that has
    // closed may still exist as a hidden child until it is deleted, so existence alone is not
    // enough.
    template <typename D>
    D* dialog() const
    {
        for (D* found : page->findChildren<D*>())
            if (found->isVisible())
                return found;
        return nullptr;
    }
    // Empty when there is no bar or it is hidden, so comparing with "" checks that no message is
    // being shown.
    QString snack() const
    {
        const auto* bar = page->findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // The text of the "Error" alert shown now, closed with "OK"; empty when none is open.
    QString dismissAlert()
    {
        (void)QTest::qWaitFor([&] { return dialog<AlertDialog>() != nullptr; }, 3000);
        // Looked up again because the wait's result is dropped; a timeout ends here as null and
        // returns an empty text.
        AlertDialog* alert = dialog<AlertDialog>();
        if (!alert)
            return {};
        QString text;
        // The title is a label too, so it is passed over by its text; of the labels left, the last
        // one found is returned.
        for (const QLabel* label : alert->findChildren<QLabel*>())
            if (label->text() != "Error")
                text = label->text();
        alert->defaultButton()->click();
        QApplication::processEvents();
        return text;
    }
    // Waits up to 8 seconds for the controller's state to stop loading, whether the operation
    // succeeded or failed.
    void settleController()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !container->read(myAccountControllerProvider).isLoading(); }, 8000));
    }
};

TEST_F(MyAccountPage, ShowsTheUserAndTheNumbersSupportAsksForAndCopiesThem)
{
    ThemeController theme;  // the picture shows what staff see
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    open();
    AccountDetails* details = page->details();
    EXPECT_EQ(details->avatarLetter(), "S");
    EXPECT_EQ(details->headerName(), "Sam Carter");
    EXPECT_EQ(details->valueOf("Email"), session.identifier);
    EXPECT_TRUE(details->isVerified("Email"));
    EXPECT_EQ(details->valueOf("Phone"), "Not set");
    EXPECT_FALSE(details->isVerified("Phone"));
    EXPECT_EQ(details->valueOf("Account number"), "account-1");
    ASSERT_NE(details->copyButton("Shop number"), nullptr);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*page, QStringLiteral("my_account_page"));  // before the snack covers a card

    details->copyButton("Shop number")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "site-1");
    EXPECT_EQ(snack(), "Shop number copied");
}

TEST_F(MyAccountPage, WithoutAShopBothNumbersSayNoShopOpenAndCannotBeCopied)
{
    open(std::nullopt, std::nullopt);
    for (const QString label : {"Account number", "Shop number"}) {
        EXPECT_EQ(page->details()->valueOf(label), "No shop open");
        // The button is absent altogether, not merely disabled, as there is no number to copy.
        EXPECT_EQ(page->details()->copyButton(label), nullptr);
    }
}

TEST_F(MyAccountPage, AFourDigitCodeChangesTheAddressAndAnyOtherLengthIsRefusedUnsent)
{
    open();
    page->details()->editButton("email")->click();
    ChangeEmailDialog* change = dialog<ChangeEmailDialog>();
    ASSERT_NE(change, nullptr);
    change->emailField()->setText(" Sam@Kitchen.nz ");
    change->primaryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return change->codeSent(); }, 5000));
    EXPECT_EQ(session.service.callsOf("/auth/otp/send").last().json(),
              (QJsonObject{{"identifier", "sam@kitchen.nz"}, {"purpose", "verify"}}));
    // With the field off, the address verified later is the one the code was sent to.
    EXPECT_FALSE(change->emailField()->isEnabled());
    EXPECT_EQ(change->primaryButton()->text(), "Verify && Update");  // shows one "&"

    // Three and five digits, one either side of the accepted four. Both are stopped in the dialog,
    // which the count of zero verify calls below confirms.
    for (const QString code : {"482", "48261"}) {
        change->codeField()->setText(code);
        change->primaryButton()->click();
        EXPECT_EQ(change->messageFor(change->codeField()), "Enter 4-digit code");
    }
    // Sent as key events because a QLineEdit holds typed keys to its validator but not text given
    // to setText().
    QTest::keyClicks(change->codeField(), "ab");
    EXPECT_EQ(change->codeField()->text(), "48261");   // letters never enter the field
    EXPECT_EQ(session.service.callsTo("/auth/otp/verify"), 0);

    // Counted beforehand because only the difference matters: a successful change must add exactly
    // one refresh.
    const int renewals = session.service.callsTo("/auth/refresh");
    change->codeField()->setText(session.service.verifyCode());
    change->primaryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog<ChangeEmailDialog>() == nullptr; }, 8000));
    // The snack is waited for separately, since the dialog can be gone a moment before the message
    // shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return snack() == "Email updated"; }, 2000)) << snack().toStdString();
    EXPECT_EQ(session.service.callsOf("/auth/otp/verify").last().json(),
              (QJsonObject{{"identifier", "sam@kitchen.nz"}, {"purpose", "verify"}, {"code", "4826"}}));
    EXPECT_EQ(session.service.callsTo("/auth/refresh"), renewals + 1);
    // The new address reaches the page after the dialog has closed, so reading it at once could
    // still give the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->details()->valueOf("Email") == "sam@kitchen.nz"; }, 5000));
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::userUpdated);
    // The whole object is compared, so an extra or missing key in the audit details fails here as
    // well.
    EXPECT_EQ(audit->events[0].details,
              (QJsonObject{{"userId", samId},
                           {"userName", "Sam Carter"},
                           {"updatedFields", QJsonArray{"email"}},
                           {"newEmail", "sam@kitchen.nz"}}));
}

TEST_F(MyAccountPage, AWrongOrSixDigitCodeKeepsTheCodeStepWithTheAlert)
{
    open();
    page->details()->editButton("email")->click();
    ChangeEmailDialog* change = dialog<ChangeEmailDialog>();
    change->emailField()->setText("sam@kitchen.nz");
    change->primaryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return change->codeSent(); }, 5000));

    // Four digits, so it passes the dialog's length check and it is the service that refuses it.
    change->codeField()->setText("1111");
    change->codeField()->setFocus();
    // Enter in the code field has to submit just as the button does, which is why the button is
    // not clicked here.
    QTest::keyClick(change->codeField(), Qt::Key_Return);
    settleController();
    EXPECT_EQ(dismissAlert(), "Invalid verification code");
    EXPECT_EQ(session.service.callsTo("/auth/otp/verify"), 1);
    EXPECT_TRUE(change->isVisible());
    EXPECT_TRUE(change->codeSent());
    // The address change is a request of its own after the verification; a refused code must stop
    // the sequence before it.
    EXPECT_EQ(session.service.callsTo("/auth/identity"), 0);
    EXPECT_EQ(snack(), "");
    EXPECT_TRUE(audit->events.empty());

    change->cancelButton()->click();
    QApplication::processEvents();
    // Cancelling after the refusal leaves the page with the address the user signed in with.
    EXPECT_EQ(page->details()->valueOf("Email"), session.identifier);
}

TEST_F(MyAccountPage, ThePasswordDialogSendsBothPasswordsAsTypedAndKeepsItsRules)
{
    open();
    auto* change = new ChangePasswordDialog(*container, true, page.get());
    change->show();
    // The messages in the order current, new, confirmation; an empty string means the field shows
    // no complaint.
    const auto messages = [&] {
        return QStringList{change->messageFor(change->currentField()), change->messageFor(change->newField()),
                           change->messageFor(change->confirmField())};
    };
    change->submit();
    EXPECT_EQ(messages(), (QStringList{"Required", "Cannot be empty", ""}));
    change->currentField()->setText(session.password);
    // Thirteen characters with lower case letters and digits, so the missing capital is the one
    // rule it breaks.
    change->newField()->setText("kauri-west-33");
    change->confirmField()->setText("kauri-west-33");
    change->submit();
    EXPECT_EQ(messages()[1], "Must be at least 8 characters long with 1 uppercase, 1 lowercase, 1 digit");
    // The two entries differ only in the space at the end. The mismatch reported below shows that
    // the comparison does not trim them.
    change->newField()->setText(" Kauri-West-33 ");
    change->confirmField()->setText(" Kauri-West-33");
    change->submit();
    EXPECT_EQ(messages(), (QStringList{"", "", "Passwords do not match"}));
    // Three submits so far, each stopped by a rule in the dialog, so nothing has been sent.
    EXPECT_EQ(session.service.callsTo("/auth/password"), 0);

    change->confirmField()->setText(" Kauri-West-33 ");
    change->submit();
    change->submit();   // a second press while the first runs starts nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !change->isVisible(); }, 8000));
    ASSERT_EQ(session.service.callsTo("/auth/password"), 1);
    const QJsonObject sent = session.service.callsOf("/auth/password").last().json();
    EXPECT_EQ(sent.value("currentPassword"), session.password);
    // The surrounding spaces are part of the password and must arrive as typed; trimming them
    // would store a different password from the one the user entered.
    EXPECT_EQ(sent.value("newPassword"), " Kauri-West-33 ");
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::userPasswordChanged);
    EXPECT_EQ(audit->events[0].details.value("changeMethod"), "authenticated_change");
    // Signing in with the same spaces included proves that the service now holds exactly that
    // text.
    EXPECT_TRUE(test::runTask(session.api.login(session.identifier, " Kauri-West-33 ", false)).isOk());
}

TEST_F(MyAccountPage, ARefusedPasswordChangeShowsTheErrorAndTheDialogStaysOpen)
{
    open();
    auto* change = new ChangePasswordDialog(*container, true, page.get());
    change->show();
    change->currentField()->setText("not-the-password");
    // The new password meets the rules and both entries match, so the request is sent and only the
    // current password is wrong.
    change->newField()->setText("Kauri-West-33");
    change->confirmField()->setText("Kauri-West-33");
    QTest::keyClick(change->confirmField(), Qt::Key_Return);
    EXPECT_EQ(dismissAlert(), "The current password is not right");
    // Dismissing the alert and the dialog becoming idle are separate steps, so the state is waited
    // for before the visibility is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !change->isBusy(); }, 3000));
    EXPECT_TRUE(change->isVisible());
    EXPECT_TRUE(audit->events.empty());
}

// An e-mail change's code has 4 digits: the service refuses the 6-digit code of the other purposes.
TEST_F(MyAccountPage, TheServiceTakesOnlyTheFourDigitCodeForAnEmailChange)
{
    // Talks to the service's client directly, without opening the page, so what is tested is the
    // service's own rule. Each purpose is tried with both codes: "verify" takes verifyCode() and
    // refuses otpCode(), and "reset" does the reverse.
    const auto verifies = [&](const QString& purpose, const QString& code) {
        return test::runTask(session.api.otpVerify("sam@kitchen.nz", purpose, code)).isOk();
    };
    EXPECT_TRUE(verifies("verify", session.service.verifyCode()));
    EXPECT_FALSE(verifies("verify", session.service.otpCode()));
    EXPECT_FALSE(verifies("reset", session.service.verifyCode()));
    EXPECT_TRUE(verifies("reset", session.service.otpCode()));
}

TEST_F(MyAccountPage, WhileAnOperationRunsLogoutIsOffAndTheTitleIsARing)
{
    open();
    // Holding the reply keeps the operation running for as long as the checks need; otherwise it
    // could finish before the page is looked at.
    session.service.holdReplies("/auth/otp/send");
    // Started without being awaited, because it cannot finish until the reply is released further
    // down.
    startDetached(container->read(myAccountControllerProvider.notifier()).sendEmailVerification("sam@kitchen.nz"));
    // Once the reply is held, the request has certainly been sent and the controller is in the
    // middle of its work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.service.heldReplies() == 1; }, 5000));
    EXPECT_FALSE(page->logoutButton()->isEnabled());
    EXPECT_FALSE(page->appBar()->titleLabel()->isVisible());
    session.service.releaseHeld();
    settleController();
    QApplication::processEvents();   // the bar lays its title out again
    EXPECT_TRUE(page->logoutButton()->isEnabled());
    EXPECT_TRUE(page->appBar()->titleLabel()->isVisible());
}

// The sign-in service refuses to hear of the sign-out: the app signs out all the same, drops the
// till's cart, and the page, while it is still shown, says the session could not be forgotten.
TEST_F(MyAccountPage, ASignOutThatCouldNotFinishSaysSoAndStillDropsTheCart)
{
    QTemporaryDir folder;
    DevicePreferences preferences(folder.filePath("prefs.ini"));
    DebugLoggerService logger(session.clock);
    SessionPersistenceService persistence(preferences, logger, session.clock);
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(folder.filePath("local.db"));
    // Gives the override's lambda a plain reference to capture; the repository it builds uses this
    // same database, which the test inspects afterwards.
    DocumentDatabase& db = *database;
    database->put(mainStore, "cart", QJsonObject{{"id", "c1"}});
    open(QStringLiteral("site-1"), QStringLiteral("account-1"),
         {devicePreferencesProvider.overrideWithValue(lendToAccount(&preferences)),
          sessionPersistenceServiceProvider.overrideWithValue(lendToAccount(&persistence)),
          currentCartLocalRepositoryProvider.overrideWith([&db](Ref&) { return std::make_unique<CurrentCartLocalRepository>(db); })});
    // Only the logout path refuses; the rest of the service goes on answering normally.
    session.service.setBehaviour(test::FakeSignInService::Behaviour::Refuse, "/auth/logout");
    page->logoutButton()->click();
    AlertDialog* sure = nullptr;
    // The assignment inside the predicate keeps the dialog that ended the wait. This first alert
    // asks for confirmation; the one read by dismissAlert() below reports the outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sure = dialog<AlertDialog>()) != nullptr; }, 3000));
    sure->defaultButton()->click();
    // Only the start is compared, since what follows the colon is the particular failure.
    EXPECT_TRUE(dismissAlert().startsWith("Signed out, but this computer could not forget the session: "));
    EXPECT_FALSE(session.provider.session().has_value());
    EXPECT_FALSE(database->get(mainStore, "cart").has_value());
    // The container's overrides point at the preferences, the persistence service and the
    // database, which are locals and go at the end of this body. Fixture members would outlive
    // them, so the page and then the container are dropped here first.
    page.reset();
    container.reset();
}

TEST_F(MyAccountPage, ThePhoneCannotBeVerifiedAndTheDialogStaysAtItsFirstStep)
{
    open();
    page->details()->editButton("phone")->click();
    ChangePhoneDialog* change = dialog<ChangePhoneDialog>();
    ASSERT_NE(change, nullptr);
    // The leading space is removed and a plus put in front, giving "+21 55", which is then refused
    // as too short.
    change->phoneField()->setText(" 21 55");
    change->submit();
    EXPECT_EQ(change->phoneField()->text(), "+21 55");
    EXPECT_EQ(change->messageFor(change->phoneField()), "Phone number too short");
    // Long enough to pass the dialog's own check, so the refusal comes from the controller and
    // arrives as an alert instead of a message under the field.
    change->phoneField()->setText("64 21 555 123");
    change->submit();
    settleController();
    EXPECT_EQ(dismissAlert(), MyAccountController::phoneSwitchedOff);
    EXPECT_FALSE(change->codeSent());
    EXPECT_TRUE(change->isVisible());
    EXPECT_EQ(snack(), "");
}

}  // namespace
