// The new-account road: the no-account and sign-up pages over the fake sign-in service, and
// account creation writing the first site to DynamoDB Local through a relay the tests script.

#include "features/settings/site_cloud.h"
#include "screen_check.h"
#include "run_task.h"
#include "sign_in_pages_fixture.h"

#include "common_widgets/otp_input_widget.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/auth/services/default_site_factory.h"
#include "features/auth/services/create_account_controller.h"
#include "features/auth/services/signup_progress.h"
#include "features/auth/ui/create_account/create_account_screen.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "features/auth/ui/no_account/no_account_screen.h"
#include "features/auth/ui/otp/otp_screen.h"
#include "features/auth/ui/sign_up/sign_up_screen.h"
#include "features/auth/ui/welcome/welcome_screen.h"
#include "features/products/data/products_remote_repository.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using namespace brelvo;

namespace {

// Has no account when a test starts, since the fixture adds kSam alone. Tests that need it known
// add it themselves.
const QString kNewcomer = QStringLiteral("ana@kowhaibakery.nz");

// What account creation hands to the catalogue, kept instead of written.
class RecordingSeeder : public ProductsRemoteRepository {
public:
    RecordingSeeder(DynamoService table, const Clock& clock) : ProductsRemoteRepository(std::move(table), clock, {}) {}

    // The call is recorded before the failure is thrown, so a failed attempt counts too. Because
    // this is a coroutine, the exception reaches whoever awaits the task, not the line that
    // creates it. The parameters are taken by value so they live as long as the task does.
    QCoro::Task<int> seedProductsForNewSite(QString siteId, QList<Product> products) override
    {
        calls.append({siteId, products});
        if (fails)
            throw AppException(QStringLiteral("Could not write the starter products"));
        co_return static_cast<int>(products.size());
    }

    // One entry per call, holding the site's id and the products meant for it.
    QList<QPair<QString, QList<Product>>> calls;
    bool fails = false;
};

// Adds a cloud table behind a scriptable relay, a recording seeder and a switch that makes
// starting the session fail. Tests reach the create-account page either through the real pages
// with proveNewAddress() or by putting the verified address and code into their holders.
class SignUpRoad : public test::SignInPages {
protected:
    // The pages and their tasks go before the cloud they write to.
    ~SignUpRoad() override
    {
        // The members of this class are destroyed before those of the base, so without these two
        // lines the container would still be there when `cloud` is gone. The view goes first
        // because it was built on the container.
        view.reset();
        container.reset();
    }

    void startRoad()
    {
        // The base address and the deadline repeat start()'s defaults; they are spelled out to
        // reach the third parameter.
        start({}, std::chrono::seconds(5),
              {siteRemoteRepositoryProvider.overrideWithValue(cloud->sites),
               productsRemoteRepositoryProvider.overrideWithValue(seeder),
               // Throws while `failSessionStart` is set, so starting the session fails.
               sessionPersistenceServiceProvider.overrideWith([this](Ref&) -> std::shared_ptr<SessionPersistenceService> {
                   // Read when the container builds the service, not each time it is used, which
                   // is why setSessionStartFails() also has to invalidate the provider.
                   if (failSessionStart)
                       throw AppException(QStringLiteral("Could not keep the session on this device"));
                   return test::lent(&persistence);
               })});
    }
    // The app starts again over the same device: its preferences and its credential store stay,
    // the container, the pages and everything they held in memory go.
    void restart()
    {
        // The container must go before startRoad() replaces the client, credential provider and
        // router, because it holds borrowed pointers to the old ones.
        view.reset();
        container.reset();
        // Cleared before the new container exists, so the restarted app can start sessions.
        failSessionStart = false;
        startRoad();
        view->show();   // a child of a window already shown stays hidden until asked
        // The new credential provider has no session in memory; this reads back what the kept
        // storage holds and finishes before the test goes on.
        test::runTask(provider->restore());
    }
    void setSessionStartFails(bool fails)
    {
        // The container keeps a service it has already built, so changing the flag alone would
        // have no effect. Invalidating makes the next read run the override again.
        failSessionStart = fails;
        container->invalidate(sessionPersistenceServiceProvider);
    }
    QString location() const { return router->location(); }

    SignUpScreen* openSignUp(const QString& email, const QString& password)
    {
        // The container and its holders stay as they are, so a candidate address or other state
        // set earlier is still there when the page opens.
        go(QStringLiteral("/sign-up"));
        SignUpScreen* page = shown<SignUpScreen>();
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->emailText()->setText(email);
        page->passwordText()->setText(password);
        return page;
    }

    // From the sign-up page through the code page to the create-account page.
    CreateAccountScreen* proveNewAddress(const QString& email)
    {
        // Signs up with kPassword, which tests later expect in the sign-up request.
        SignUpScreen* signUp = openSignUp(email, kPassword);
        if (!signUp)
            return nullptr;
        signUp->mainButton()->click();
        // Route and screen are both waited for, since the route can change before the new screen
        // is visible. A step that does not arrive gives null, which callers assert on.
        if (!waitFor([&] { return location() == "/otp" && shown<OtpScreen>(); }))
            return nullptr;
        OtpScreen* code = shown<OtpScreen>();
        code->codeBoxes()->field()->insert(service.otpCode());
        code->continueButton()->click();
        if (!waitFor([&] { return location() == "/create-account" && shown<CreateAccountScreen>(); }))
            return nullptr;
        return shown<CreateAccountScreen>();
    }

    // The blanks around the last name and the site name are deliberate: the fields keep them,
    // while the service and the stored site must get "Ngata" and "Kowhai Bakery".
    static void typeDetails(CreateAccountScreen* page)
    {
        page->firstName()->setText(QStringLiteral("Ana"));
        page->lastName()->setText(QStringLiteral("Ngata "));
        page->siteName()->setText(QStringLiteral(" Kowhai Bakery "));
    }
    bool waitUntilIdle(CreateAccountScreen* page)
    {
        return waitFor([&] { return !page->controller()->state().isLoading; });
    }

    // Declared before the seeder, which is built from its service and clock. Stays in place
    // through restart(), so a site written earlier is still there for the restarted app.
    std::unique_ptr<test::SiteCloud> cloud = std::make_unique<test::SiteCloud>();
    // Kept through restart() as well, so its call list covers both runs of the app.
    std::shared_ptr<RecordingSeeder> seeder = std::make_shared<RecordingSeeder>(cloud->service, cloud->clock);
    bool failSessionStart = false;
};

// --- The no-account page ---

TEST_F(SignUpRoad, TheNoAccountPageOffersACorrectionSignUpAndAWayBack)
{
    startRoad();
    // The swapped letters are the point: "gmial.com" is close enough to "gmail.com" for the page
    // to suggest it.
    hold(signupCandidateEmailProvider, QStringLiteral("ana@gmial.com"));
    go(QStringLiteral("/no-account"));
    NoAccountScreen* page = shown<NoAccountScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->addressBadge()->text(), "ana@gmial.com");
    ASSERT_NE(page->suggestionButton(), nullptr);
    EXPECT_EQ(page->suggestionButton()->text(), "Did you mean ana@gmail.com?");
    EXPECT_EQ(page->suggestionButton()->tone(), StatusTone::actionRequired);

    // Sign-up keeps the address for the sign-up page.
    page->signUpButton()->click();
    settle();
    EXPECT_EQ(location(), "/sign-up");
    SignUpScreen* signUp = shown<SignUpScreen>();
    ASSERT_NE(signUp, nullptr);
    // Sign-up takes the address as typed; the correction applies only when its button is pressed.
    EXPECT_EQ(signUp->emailText()->text(), "ana@gmial.com");

    // The suggestion is there again without the address being set a second time, so opening the
    // sign-up page does not use the address up.
    go(QStringLiteral("/no-account"));
    shown<NoAccountScreen>()->suggestionButton()->click();
    settle();
    EXPECT_EQ(location(), "/welcome");
    // Both ways back to the welcome page empty the candidate holder, and the address travels on as
    // the welcome page's prefill.
    EXPECT_FALSE(held(signupCandidateEmailProvider).has_value());
    WelcomeScreen* welcome = shown<WelcomeScreen>();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->emailText()->text(), "ana@gmail.com");
}

TEST_F(SignUpRoad, TheNoAccountPageWithoutAnAddressGoesToWelcome)
{
    startRoad();
    go(QStringLiteral("/no-account"));
    EXPECT_EQ(location(), "/welcome");

    hold(signupCandidateEmailProvider, kNewcomer);
    go(QStringLiteral("/no-account"));
    NoAccountScreen* page = shown<NoAccountScreen>();
    ASSERT_NE(page, nullptr);
    // No well-known domain resembles this one, so there is no suggestion and the accessor gives
    // null. Test for null before using it.
    EXPECT_EQ(page->suggestionButton(), nullptr);
    page->differentEmailButton()->click();
    settle();
    EXPECT_EQ(location(), "/welcome");
    EXPECT_EQ(shown<WelcomeScreen>()->emailText()->text(), kNewcomer);
    EXPECT_FALSE(held(signupCandidateEmailProvider).has_value());
}

// --- The sign-up page ---

TEST_F(SignUpRoad, ContinuingNeedsEightCharactersOfAnyKind)
{
    startRoad();
    // Seven characters, one below the limit.
    SignUpScreen* page = openSignUp(kNewcomer, QStringLiteral("abcdefg"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->mainButton()->isEnabled());
    // Eight blanks are accepted because a password is not trimmed; the same blanks in the address
    // field count as empty.
    page->passwordText()->setText(QStringLiteral("        "));
    EXPECT_TRUE(page->mainButton()->isEnabled());
    page->emailText()->setText(QStringLiteral("   "));
    EXPECT_FALSE(page->mainButton()->isEnabled());
}

TEST_F(SignUpRoad, ANewAddressGoesToTheCodePageTrimmedAndLowerCasedWithThePasswordHeld)
{
    startRoad();
    // An old candidate address is left in place to show that continuing clears it.
    hold(signupCandidateEmailProvider, QStringLiteral("stale@example.nz"));
    // The password has a blank in front and two in the middle. Trimming or collapsing them would
    // store something other than what the owner typed.
    SignUpScreen* page = openSignUp(QStringLiteral("  Ana@KowhaiBakery.nz "), QStringLiteral(" secret  12"));
    ASSERT_NE(page, nullptr);
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/otp"; }));

    EXPECT_EQ(service.callsOf("/auth/signin-method").last().json().value("identifier").toString(), kNewcomer);
    EXPECT_EQ(service.callsOf("/auth/otp/send").last().json().value("identifier").toString(), kNewcomer);
    EXPECT_EQ(held(pendingOtpProvider), (PendingOtp{OtpChannel::email, kNewcomer}));
    EXPECT_EQ(held(signupPasswordProvider), " secret  12");   // as typed
    // These flags steer the code page: a right code for an unknown address leads to account
    // creation, one for a known address signs in, and the password offer stays off because one has
    // been chosen already.
    EXPECT_TRUE(held(isNewUserSignupProvider));
    EXPECT_FALSE(held(offerPasswordAfterCodeProvider));
    EXPECT_TRUE(held(rememberSessionProvider));
    EXPECT_FALSE(held(signupCandidateEmailProvider).has_value());
}

TEST_F(SignUpRoad, AnExistingAccountIsSaidSoAndOfferedTheWayItSignsIn)
{
    startRoad();
    // An empty password makes this an account that signs in by code, so the loop meets both kinds.
    service.addUser(kNewcomer, QString());   // signs in by code
    struct Case {
        QString email;
        QString button;
        // The reset link makes sense only where there is a password to forget.
        bool forgot;
    };
    for (const Case& known : {Case{QStringLiteral(" SAM@HarbourCafe.nz"), "Sign in", true},
                              Case{kNewcomer, "Email me a code to sign in", false}}) {
        SignUpScreen* page = openSignUp(known.email, kPassword);
        ASSERT_NE(page, nullptr);
        page->mainButton()->click();
        // Once the check has found an account, the page turns into a second form: a banner,
        // another label on the main button and no separate sign-in link.
        ASSERT_TRUE(waitFor([&] { return page->foundMethod().has_value(); }));
        EXPECT_TRUE(page->existingBanner()->isVisible());
        EXPECT_EQ(page->existingBanner()->messageLabel()->text(),
                  "There is already an account for " + known.email.trimmed().toLower()
                      + "\nSign in to use it. To start a separate business, use a different email.");
        EXPECT_EQ(page->mainButton()->text(), known.button);
        EXPECT_EQ(page->forgotPassword()->isVisible(), known.forgot);
        EXPECT_FALSE(page->signInLink()->isVisible());

        // Only the password changed: still the second form. One character of the address: the first.
        page->passwordText()->setText(kPassword + "x");
        EXPECT_TRUE(page->foundMethod().has_value());
        // The answer belongs to the address it was asked for, so a single added character makes it
        // stale and brings the first form back.
        page->emailText()->setText(page->emailText()->text() + "x");
        EXPECT_FALSE(page->foundMethod().has_value());
        EXPECT_EQ(page->mainButton()->text(), "Continue");
        EXPECT_FALSE(page->existingBanner()->isVisible());
    }
}

// The main button works twice here: the first click runs the check, the second, now "Sign in",
// goes to the welcome page.
TEST_F(SignUpRoad, SignInHandsTheAddressToWelcomeTrimmedWithItsCapitals)
{
    startRoad();
    SignUpScreen* page = openSignUp(QStringLiteral("  Sam@HarbourCafe.nz "), kPassword);
    ASSERT_NE(page, nullptr);
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->foundMethod() == SigninMethod::password; }));
    page->mainButton()->click();
    settle();
    EXPECT_EQ(location(), "/welcome");
    EXPECT_EQ(shown<WelcomeScreen>()->emailText()->text(), "Sam@HarbourCafe.nz");

    // The first half ended on another page, so the form is opened and checked again before the
    // reset link can be tried.
    page = openSignUp(QStringLiteral("  Sam@HarbourCafe.nz "), kPassword);
    page->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->foundMethod() == SigninMethod::password; }));
    page->forgotPassword()->click();
    settle();
    EXPECT_EQ(location(), "/forgot-password");
    // The reset link passes the normalised address, unlike the sign-in button, which keeps the
    // capitals.
    EXPECT_EQ(shown<WelcomeScreen>()->emailText()->text(), kSam);
}

TEST_F(SignUpRoad, AFailedCheckOrSendShowsTheServiceSentenceAndKeepsTheFields)
{
    startRoad();
    service.setRefusal(QStringLiteral("RATE_LIMITED"), QStringLiteral("Too many attempts, wait a minute"));
    for (const QString& path : {QStringLiteral("/auth/signin-method"), QStringLiteral("/auth/otp/send")}) {
        // Puts every path back to answering before one is made to refuse. In the second round the
        // method check must succeed again, or the send would not be reached.
        service.setBehaviour(test::FakeSignInService::Behaviour::Answer);
        service.setBehaviour(test::FakeSignInService::Behaviour::Refuse, path);
        SignUpScreen* page = openSignUp(kNewcomer, kPassword);
        ASSERT_NE(page, nullptr);
        page->mainButton()->click();
        ASSERT_TRUE(waitFor([&] { return snackBars().contains("Too many attempts, wait a minute"); })) << path.toStdString();
        EXPECT_EQ(location(), "/sign-up");
        EXPECT_EQ(page->emailText()->text(), kNewcomer);
        EXPECT_EQ(page->passwordText()->text(), kPassword);
        // The pending code is recorded after the send succeeds; set earlier, it would let /otp
        // open for a code that was not sent.
        EXPECT_FALSE(held(pendingOtpProvider).has_value());
        // Without this the bar from the first round would satisfy the second round's wait at once.
        appMessengerKey.clearSnackBars();
    }
}

// --- The create-account page and account creation ---

TEST_F(SignUpRoad, CreateAccountWithoutAProvenAddressGoesToWelcome)
{
    startRoad();
    go(QStringLiteral("/create-account"));
    // The page needs a verified address in its holder or progress kept on the device; with neither
    // there is nothing to create an account for.
    EXPECT_EQ(location(), "/welcome");
    EXPECT_TRUE(snackBars().contains("Please complete OTP verification first"));
}

TEST_F(SignUpRoad, EmptyNamesSayRequiredAndSendNothing)
{
    startRoad();
    // Stands for the code page's result, so the test can open the page directly.
    hold(verifiedIdentifierProvider, kNewcomer);
    hold(verifiedSigninCodeProvider, service.otpCode());
    go(QStringLiteral("/create-account"));
    CreateAccountScreen* page = shown<CreateAccountScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->identifierBox()->text(), kNewcomer);
    EXPECT_EQ(page->identifierBox()->trailingIcon(), PosIcon::email);
    EXPECT_TRUE(page->sellingTile()->isChecked());
    EXPECT_EQ(page->siteName()->placeholderText(), "Business name");
    page->firstName()->setText(QStringLiteral("Ana"));
    page->siteName()->setText(QStringLiteral("Kowhai Bakery"));
    // Blanks alone count as an empty name.
    page->lastName()->setText(QStringLiteral("  "));
    EXPECT_FALSE(page->createButton()->isEnabled());

    // The button is disabled, so submit() is called on the controller itself. It has to check the
    // fields on its own, return false and send nothing.
    EXPECT_FALSE(test::runTask(page->controller()->submit()));
    settle();
    // Only the blank field is marked; the two that are filled stay without a note.
    EXPECT_TRUE(page->lastNameRequired()->isVisible());
    EXPECT_FALSE(page->firstNameRequired()->isVisible());
    EXPECT_FALSE(page->siteNameRequired()->isVisible());
    EXPECT_EQ(service.callsTo("/auth/signup"), 0);

    page->lastName()->setText(QStringLiteral("N"));
    EXPECT_FALSE(page->lastNameRequired()->isVisible());
    EXPECT_TRUE(page->createButton()->isEnabled());

    // The tiles exclude each other, and the choice also changes the placeholder from "Business
    // name" to "Site name".
    page->foodSafetyTile()->click();
    EXPECT_TRUE(page->foodSafetyTile()->isChecked());
    EXPECT_FALSE(page->sellingTile()->isChecked());
    EXPECT_EQ(page->controller()->state().primaryFeature, SiteFeature::foodSafety);
    EXPECT_EQ(page->siteName()->placeholderText(), "Site name");
}

TEST_F(SignUpRoad, ARefusedSignUpShowsTheServiceSentenceAndKeepsTheFieldsAndTheCode)
{
    startRoad();
    service.addUser(kNewcomer, kPassword);   // the service refuses an address it knows
    hold(verifiedIdentifierProvider, kNewcomer);
    hold(verifiedSigninCodeProvider, service.otpCode());
    go(QStringLiteral("/create-account"));
    CreateAccountScreen* page = shown<CreateAccountScreen>();
    ASSERT_NE(page, nullptr);
    typeDetails(page);
    page->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->errorLine()->isVisible(); }));
    EXPECT_EQ(page->errorLine()->text(), "Failed to create account: That e-mail address already has an account");
    // Trimming is done on what is sent, not in the field, so after a failure the owner finds the
    // text as it was typed.
    EXPECT_EQ(page->siteName()->text(), " Kowhai Bakery ");
    // The code stays held so that another try can use it without a new one being sent.
    EXPECT_EQ(held(verifiedSigninCodeProvider), service.otpCode());
    EXPECT_EQ(location(), "/create-account");
    // The service creates the account before the site is written, so a refusal there leaves the
    // table untouched.
    EXPECT_EQ(cloud->requestsOf("PutItem"), 0);

    // Any change takes the failure away.
    page->firstName()->setText(QStringLiteral("Anaru"));
    EXPECT_FALSE(page->errorLine()->isVisible());
}

TEST_F(SignUpRoad, SignUpEndsSignedInOnTheSiteChoiceWithTheSeededSite)
{
    startRoad();
    go(QStringLiteral("/welcome"));
    shown<WelcomeScreen>()->mainButton()->click();   // "Create an account"
    settle();
    ASSERT_EQ(location(), "/sign-up");
    CreateAccountScreen* page = proveNewAddress(kNewcomer);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(held(verifiedIdentifierProvider), kNewcomer);
    typeDetails(page);
    page->siteName()->setFocus();
    // Return in the last field has to do the same as the button; the focus is set first because
    // that is where a user would press it.
    QTest::keyClick(page->siteName(), Qt::Key_Return);   // Enter submits
    ASSERT_TRUE(waitFor([&] { return location() == "/selectSite"; })) << page->errorLine()->text().toStdString();

    const QList<test::RecordedRequest> signups = service.callsOf("/auth/signup");
    ASSERT_EQ(signups.size(), 1);
    const QJsonObject body = signups[0].json();
    EXPECT_EQ(body.value("identifier").toString(), kNewcomer);
    EXPECT_EQ(body.value("password").toString(), kPassword);
    EXPECT_EQ(body.value("firstName").toString(), "Ana");
    EXPECT_EQ(body.value("lastName").toString(), "Ngata");
    EXPECT_EQ(body.value("siteName").toString(), "Kowhai Bakery");

    EXPECT_TRUE(held(currentUserIdProvider).has_value());
    // What account creation was holding is cleared at the end, the password and code above all, so
    // a later visit cannot pick it up.
    EXPECT_FALSE(held(verifiedSigninCodeProvider).has_value());
    EXPECT_FALSE(held(signupPasswordProvider).has_value());
    EXPECT_FALSE(held(verifiedIdentifierProvider).has_value());
    EXPECT_FALSE(held(isNewUserSignupProvider));

    // These ids are the ones the fake service gives this sign-up with kSam added before it. Adding
    // another account first could change them.
    const std::optional<Site> site = cloud->stored("account-2", "site-2");
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->name, "Kowhai Bakery");
    // One write in total: a second save of the site would have raised the version.
    EXPECT_EQ(site->ver, 1);
    QStringList categories;
    QSet<QString> categoryIds;
    for (const Category& category : site->categories) {
        categories << category.name;
        // Collected so that the products below can be matched against the categories the site
        // really has.
        categoryIds.insert(category.id);
    }
    EXPECT_EQ(categories, (QStringList{"Hot drinks", "Cold Drinks", "Cabinet Food", "Kitchen", "Groceries", "Clothes"}));
    ASSERT_EQ(site->printers.size(), 2);
    EXPECT_EQ(site->printers[0].name, "Main Counter Dockets");
    EXPECT_EQ(site->printers[1].name, "Main Counter Receipts");
    ASSERT_EQ(site->registers.size(), 1);
    EXPECT_TRUE(site->registers[0].isClosed());
    EXPECT_EQ(site->registers[0].openingFloat, 250);

    ASSERT_EQ(seeder->calls.size(), 1);
    EXPECT_EQ(seeder->calls[0].first, "site-2");
    const QList<Product>& products = seeder->calls[0].second;
    ASSERT_FALSE(products.isEmpty());
    QSet<QString> ids;
    for (const Product& product : products) {
        EXPECT_EQ(product.id.size(), 14) << product.id.toStdString();
        ids.insert(product.id);
        // An assertion rather than an expectation, because the next line dereferences the value.
        ASSERT_TRUE(product.categoryId.has_value()) << product.name.toStdString();
        EXPECT_TRUE(categoryIds.contains(*product.categoryId)) << product.categoryId->toStdString();
    }
    // A set drops duplicates, so equal sizes mean that no two products share an id.
    EXPECT_EQ(ids.size(), products.size());
    EXPECT_EQ(eventsOf(AuditAction::userCreated), 1);
    EXPECT_EQ(eventsOf(AuditAction::siteCreated), 1);
}

TEST_F(SignUpRoad, ASecondSubmitAfterTheSessionFailedToStartFinishesWithoutRepeatingAnything)
{
    startRoad();
    seeder->fails = true;   // tried once whether or not it worked
    CreateAccountScreen* page = proveNewAddress(kNewcomer);
    ASSERT_NE(page, nullptr);
    typeDetails(page);
    // Switched on after the address is proven, so that the failure falls within account creation.
    setSessionStartFails(true);
    page->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->errorLine()->isVisible(); }));
    // The line reports the session and not the seeder, which fails as well: starter products that
    // cannot be written do not stop account creation.
    EXPECT_EQ(page->errorLine()->text(), "Failed to create account: Could not keep the session on this device");
    EXPECT_FALSE(held(currentUserIdProvider).has_value());
    EXPECT_EQ(location(), "/create-account");

    setSessionStartFails(false);
    page->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/selectSite"; })) << page->errorLine()->text().toStdString();
    EXPECT_TRUE(held(currentUserIdProvider).has_value());
    // The counts cover both submits. The second one remembers which steps were done and goes on
    // from there; signing up again would be refused, since the address now has an account.
    EXPECT_EQ(service.callsTo("/auth/signup"), 1);
    EXPECT_EQ(seeder->calls.size(), 1);
    EXPECT_EQ(cloud->requestsOf("PutItem"), 1);
    EXPECT_EQ(test::runTask(cloud->sites->fetchSitesForAccount(QStringLiteral("account-2"))).size(), 1);
    EXPECT_EQ(eventsOf(AuditAction::userCreated), 1);
    // The audit follows the same rule: one record for the user and one for the site, however many
    // submits it took.
    EXPECT_EQ(eventsOf(AuditAction::siteCreated), 1);
}

// The session cannot start; the owner leaves and the app starts again. Account creation is taken
// up on the next visit from what the device kept: nothing is asked of the service again, and the
// site and the starter products exist once.
TEST_F(SignUpRoad, AnAccountWhoseSessionFailedToStartIsFinishedAfterARestart)
{
    startRoad();
    CreateAccountScreen* page = proveNewAddress(kNewcomer);
    ASSERT_NE(page, nullptr);
    typeDetails(page);
    // Not the default choice, so finding it checked after the restart shows that it was kept on
    // the device.
    page->foodSafetyTile()->click();
    setSessionStartFails(true);
    page->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->errorLine()->isVisible(); }));
    EXPECT_EQ(page->errorLine()->text(), "Failed to create account: Could not keep the session on this device");
    // The progress is in the preferences, which survive restart(); the holders do not.
    ASSERT_TRUE(preferences.contains(SignupProgressHolder::key));

    restart();
    EXPECT_FALSE(held(verifiedIdentifierProvider).has_value());
    // No address is verified in memory any more, which would normally lead to /welcome. The kept
    // progress is what opens the page.
    go(QStringLiteral("/create-account"));
    page = shown<CreateAccountScreen>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->identifierBox()->text(), kNewcomer);
    // Comes back trimmed, unlike the field after a refusal: this is the name account creation
    // kept, not the text that was typed.
    EXPECT_EQ(page->siteName()->text(), "Kowhai Bakery");
    EXPECT_TRUE(page->foodSafetyTile()->isChecked());
    page->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/selectSite"; })) << page->errorLine()->text().toStdString();

    EXPECT_TRUE(held(currentUserIdProvider).has_value());
    // The fake service is not rebuilt by restart(), so this counts the calls from before and after
    // it.
    EXPECT_EQ(service.callsTo("/auth/signup"), 1);
    EXPECT_EQ(cloud->requestsOf("PutItem"), 1);
    const QList<Site> sites = test::runTask(cloud->sites->fetchSitesForAccount(QStringLiteral("account-2")));
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites[0].primaryFeature, SiteFeature::foodSafety);
    EXPECT_EQ(seeder->calls.size(), 1);
    EXPECT_FALSE(preferences.contains(SignupProgressHolder::key));   // cleared once complete
}

// The site write failed and the app started again; the owner proves the address by code once
// more and is taken back to account creation, not signed in to a site choice with nothing to open.
TEST_F(SignUpRoad, ACodeForAnAccountLeftWithoutItsSiteTakesAccountCreationUp)
{
    startRoad();
    CreateAccountScreen* page = proveNewAddress(kNewcomer);
    ASSERT_NE(page, nullptr);
    typeDetails(page);
    // Returning nullopt lets a request through to the table. The put alone is answered by the
    // relay, and with forwardFirst false it does not reach the table, so the account exists
    // without its site.
    cloud->relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{.status = 400,
                                       .body = R"({"__type":"com.amazonaws#ValidationException","message":"refused"})",
                                       .forwardFirst = false};
    });
    page->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->errorLine()->isVisible(); }));
    EXPECT_FALSE(cloud->stored("account-2", "site-2").has_value());

    restart();
    // An empty function removes the script, so the next put goes through.
    cloud->relay.answerWith({});
    // The restarted app has lost its pending code, so the sign-in by code is set up by hand.
    hold(pendingOtpProvider, PendingOtp{OtpChannel::email, kNewcomer});
    hold(rememberSessionProvider, true);
    go(QStringLiteral("/otp"));
    OtpScreen* code = shown<OtpScreen>();
    ASSERT_NE(code, nullptr);
    code->codeBoxes()->field()->insert(service.otpCode());
    code->continueButton()->click();
    // The code is right and the account exists, yet the page goes to account creation and not
    // home: the kept progress says the site is still to be written. The user stays signed out
    // until that is finished.
    ASSERT_TRUE(waitFor([&] { return location() == "/create-account" && shown<CreateAccountScreen>(); }));
    EXPECT_FALSE(held(currentUserIdProvider).has_value());
    shown<CreateAccountScreen>()->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return location() == "/selectSite"; }));
    EXPECT_EQ(service.callsTo("/auth/signup"), 1);
    EXPECT_TRUE(cloud->stored("account-2", "site-2").has_value());
    // The first attempt stopped at the site, before the products, so the single call comes from
    // the second.
    EXPECT_EQ(seeder->calls.size(), 1);
}

// The put reaches the table but its answer says it failed: a server error (the next submit
// finds the site) or a conflict (found at once).
class SiteWriteAnswerLost : public SignUpRoad, public testing::WithParamInterface<std::pair<int, const char*>> {};

// A failed answer does not prove that nothing was written. In both cases the site is in the table,
// so account creation has to find it and carry on instead of writing another or giving up.
TEST_P(SiteWriteAnswerLost, ASiteThatLandedCountsAsWritten)
{
    startRoad();
    CreateAccountScreen* page = proveNewAddress(kNewcomer);
    ASSERT_NE(page, nullptr);
    typeDetails(page);
    const int status = GetParam().first;
    const QByteArray type = GetParam().second;
    int lost = 0;
    cloud->relay.answerWith([&lost, status, type](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // The counter moves for puts alone, because the left side is tested first. The first put
        // finds it at 0 and gets the scripted answer; later ones pass through.
        if (!request.header("X-Amz-Target").endsWith(".PutItem") || lost++ > 0)
            return std::nullopt;
        // Here forwardFirst keeps its default, so the put is carried out before its answer is
        // replaced; the stored site below confirms it.
        return test::HttpRelay::Answer{.status = status,
                                       .body = QByteArray("{\"__type\":\"com.amazonaws.dynamodb.v20120810#") + type
                                               + "\",\"message\":\"lost\"}"};
    });
    const bool conflict = status == 400;
    page->createButton()->click();
    // With 500 the first submit ends in an error, with the site stored and no products handed
    // over, and a second submit completes the work. With 400 the conflict makes the page look for
    // the site at once, so one submit is enough.
    if (!conflict) {
        ASSERT_TRUE(waitFor([&] { return page->errorLine()->isVisible(); }));
        EXPECT_TRUE(page->errorLine()->text().startsWith("Failed to create account: "))
            << page->errorLine()->text().toStdString();
        EXPECT_TRUE(cloud->stored("account-2", "site-2").has_value());
        EXPECT_TRUE(seeder->calls.isEmpty());
        page->createButton()->click();
    }
    ASSERT_TRUE(waitFor([&] { return location() == "/selectSite"; })) << page->errorLine()->text().toStdString();
    EXPECT_EQ(service.callsTo("/auth/signup"), 1);
    ASSERT_EQ(seeder->calls.size(), 1);
    // The products point at the categories of the site that is stored.
    const std::optional<Site> site = cloud->stored("account-2", "site-2");
    ASSERT_TRUE(site.has_value());
    // Taken from the stored site on purpose. Had the second submit made a fresh site, its
    // categories could have new ids and the products would point at ones that are not in the
    // table.
    QSet<QString> categoryIds;
    for (const Category& category : site->categories)
        categoryIds.insert(category.id);
    for (const Product& product : seeder->calls[0].second)
        EXPECT_TRUE(categoryIds.contains(product.categoryId.value_or(QString())));
    // The site counts as created once, even when it was found rather than confirmed by its own
    // write.
    EXPECT_EQ(eventsOf(AuditAction::siteCreated), 1);
}

// The status decides the test's name as well as its path: 400 gives "Conflict", 500 gives
// "ServerError".
INSTANTIATE_TEST_SUITE_P(Answers, SiteWriteAnswerLost,
                         testing::Values(std::pair{500, "InternalServerError"},
                                         std::pair{400, "ConditionalCheckFailedException"}),
                         [](const auto& info) { return info.param.first == 400 ? "Conflict" : "ServerError"; });

// --- Pictures for a person to look at, not a pass or fail ---

class SignUpPagesLook : public SignUpRoad, public testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    void save(const QString& page)
    {
        settle();
        // Gives the page a little real time, with events still running, before the picture is
        // taken.
        QTest::qWait(100);
        brelvo::test::expectScreenshot(root, QStringLiteral("sign_up_%1_%2").arg(page, GetParam().first));
    }
};

TEST_P(SignUpPagesLook, NoAccountSignUpAndCreateAccountPages)
{
    ReducedMotion::setOverride(true);
    ThemeController theme;
    // The theme comes before startRoad(), so the pages are built with it.
    theme.install(buildPosTheme(presetFor(GetParam().first, GetParam().second).tokens()));
    startRoad();
    hold(signupCandidateEmailProvider, QStringLiteral("ana@gmial.com"));
    go(QStringLiteral("/no-account"));
    ASSERT_NE(shown<NoAccountScreen>(), nullptr);
    save(QStringLiteral("no_account"));

    // Sam has an account, so one visit gives two pictures: the plain form, and after the check the
    // form with the banner.
    SignUpScreen* signUp = openSignUp(kSam, kPassword);
    ASSERT_NE(signUp, nullptr);
    save(QStringLiteral("form"));
    signUp->mainButton()->click();
    ASSERT_TRUE(waitFor([&] { return signUp->foundMethod().has_value(); }));
    save(QStringLiteral("existing"));

    hold(verifiedIdentifierProvider, kNewcomer);
    hold(verifiedSigninCodeProvider, service.otpCode());
    go(QStringLiteral("/create-account"));
    CreateAccountScreen* page = shown<CreateAccountScreen>();
    ASSERT_NE(page, nullptr);
    page->firstName()->setText(QStringLiteral("Ana"));
    page->siteName()->setText(QStringLiteral("Kowhai Bakery"));
    // The last name is left empty, so the submit stops at the fields and the picture shows the
    // "required" note. Its result does not matter here.
    test::runTask(page->controller()->submit());
    save(QStringLiteral("create_account"));
}

INSTANTIATE_TEST_SUITE_P(Presets, SignUpPagesLook,
                         testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
