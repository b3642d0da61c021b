/*
 * Holds a sign-up form's fields and, on submit, takes the new account through four stages:
 * creation at the service, the first site, the starter products and the start of the session. How
 * far it came is kept in a SignupProgress held by the container, not by the controller, so a later
 * submit for the same identifier resumes after the last finished stage. The order is fixed, as the
 * later stages need the account and site ids the earlier ones produced. The controller can be gone
 * after a wait, so submit tests a cancellation token before it touches the form state again.
 */
#include "features/auth/services/create_account_controller.h"

#include "base/di/provider_container.h"
#include "core/connectivity/failure_after_lead.h"
#include "exceptions/app_exception.h"
#include "features/auth/data/user_records.h"
#include "features/auth/services/default_site_factory.h"
#include "features/auth/services/sign_in_audit.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/services/signup_progress.h"
#include "features/products/data/products_remote_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

namespace brelvo {

namespace {

// Shown when submit finds neither progress to resume nor a held code.
const QString kCodeExpired = QStringLiteral("Your code has expired. Please go back and request a new one.");

// Serves the log line only: account "A1" and site "S1" give "ACCOUNT#A1 / SITE#S1".
QString siteItemKey(const Site& site)
{
    return QStringLiteral("ACCOUNT#") + site.accountId + QStringLiteral(" / SITE#") + site.id;
}

}  // namespace

// There is one controller per identifier, dropped when no longer in use. The form state goes with
// it; the sign-up progress stays in its own holder.
const ProviderFamily<CreateAccountController, QString> createAccountControllerProvider{
    AutoDispose, [](Ref& ref, const QString& identifier) {
        return std::make_shared<CreateAccountController>(ref.container(), identifier);
    }};

CreateAccountController::CreateAccountController(ProviderContainer& container, QString identifier)
    : m_container(container), m_tasks([](std::exception_ptr) {})
{
    m_state.identifier = std::move(identifier);
    // Refills the form when an earlier attempt already made the account. The names come back
    // trimmed, as createAccount stored them.
    if (const std::optional<SignupProgress> kept = container.read(signupProgressProvider.notifier()).of(m_state.identifier)) {
        m_state.firstName = kept->firstName;
        m_state.lastName = kept->lastName;
        m_state.siteName = kept->siteName;
        m_state.primaryFeature = kept->primaryFeature;
    }
}

void CreateAccountController::update(const std::function<void(CreateAccountState&)>& change)
{
    // Cleared before the change runs, so an edit removes the old message while a change that sets
    // a new one, as submit does, keeps it.
    m_state.errorMessage.reset();
    change(m_state);
    emit changed();
}

void CreateAccountController::updateFirstName(const QString& text)
{
    update([&](CreateAccountState& state) { state.firstName = text; });
}

void CreateAccountController::updateLastName(const QString& text)
{
    update([&](CreateAccountState& state) { state.lastName = text; });
}

void CreateAccountController::updateSiteName(const QString& text)
{
    update([&](CreateAccountState& state) { state.siteName = text; });
}

void CreateAccountController::updatePrimaryFeature(SiteFeature feature)
{
    update([&](CreateAccountState& state) { state.primaryFeature = feature; });
}

void CreateAccountController::cancel()
{
    // Setting none empties the whole holder, so it is done only when the holder has progress for
    // this identifier.
    SignupProgressHolder& progress = m_container.read(signupProgressProvider.notifier());
    if (progress.of(m_state.identifier))
        progress.set(std::nullopt);
}

QCoro::Task<bool> CreateAccountController::submit()
{
    // A copy in the coroutine's frame, so it can still be asked once the controller, and m_tasks
    // with it, is gone.
    const CancellationToken alive = m_tasks.token();
    // Set before the check, so the state records the attempt even when the form is refused.
    update([](CreateAccountState& state) { state.submitted = true; });
    if (!m_state.canSubmit())
        co_return false;
    update([](CreateAccountState& state) { state.isLoading = true; });

    ProviderContainer& container = m_container;
    SignupProgressHolder& progress = container.read(signupProgressProvider.notifier());
    const QString identifier = m_state.identifier;
    // Once the service made the account the code is spent; a retry goes on without it.
    const std::optional<QString> code = container.read(verifiedSigninCodeProvider);
    if (!progress.of(identifier) && !code) {
        update([](CreateAccountState& state) {
            state.isLoading = false;
            state.errorMessage = kCodeExpired;
        });
        co_return false;
    }

    std::optional<QString> failure;
    try {
        // The guard above has returned if there was neither progress nor a code, so without
        // progress `code` has a value here.
        if (!progress.of(identifier)) {
            QCoro::Task<void> creating = createAccount(*code);
            co_await creating;
            if (!alive)
                co_return false;
        }
        // Progress exists from here on: it was there before, or createAccount has just stored it.
        // After a failed site write, for instance, the next submit skips the creation and starts
        // at this point. It is read anew for each stage because the stages replace the stored
        // copy.
        if (!progress.of(identifier)->siteWritten) {
            QCoro::Task<void> writing = writeFirstSite();
            co_await writing;
            if (!alive)
                co_return false;
        }
        if (!progress.of(identifier)->productsTried) {
            SignupProgress tried = *progress.of(identifier);
            tried.productsTried = true;   // before the call: a crash during it must not seed twice
            progress.set(tried);
            // A failure while building or writing products is caught in there, so it does not keep
            // the session from starting.
            QCoro::Task<void> seeding = seedStarterProducts();
            co_await seeding;
            if (!alive)
                co_return false;
        }
        // Admin flag, remember choice and user id come from the stored progress, so a resumed
        // sign-up uses what held when the account was made.
        const SignupProgress done = *progress.of(identifier);
        QCoro::Task<void> starting = container.read(authenticationServiceProvider)
                                         .establishSession(done.account.admin, done.remembered, done.account.user.id);
        co_await starting;
        // Dropped only after the session has started. If any stage throws, the progress stays and
        // the next submit goes on from it.
        progress.set(std::nullopt);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Failed to create account: "), std::current_exception());
    }
    // Needed here too, since an exception may also arrive after the controller has gone; update
    // would then touch a dead object.
    if (!alive)
        co_return false;
    update([&](CreateAccountState& state) {
        state.isLoading = false;
        state.errorMessage = failure;
    });
    co_return !failure;
}

QCoro::Task<void> CreateAccountController::createAccount(QString code)
{
    ProviderContainer& container = m_container;
    // The form is copied before the wait; after it nothing in this method reads a member, so the
    // result is stored even without the controller. Edits made during the wait do not mix into it.
    const CreateAccountState typed = m_state;
    const bool remembered = container.read(rememberSessionProvider);
    QCoro::Task<BrokerSignupOutcome> creating = container.read(authenticationServiceProvider)
                                                    .createAccountViaBroker(code, typed.firstName.trimmed(), typed.identifier,
                                                                            typed.lastName.trimmed(),
                                                                            container.read(signupPasswordProvider),
                                                                            remembered, typed.siteName.trimmed());
    BrokerSignupOutcome account = co_await creating;
    // Kept whether or not the page is still there: the code is spent now.
    container.read(signupProgressProvider.notifier())
        .set(SignupProgress{.identifier = typed.identifier,
                            .firstName = typed.firstName.trimmed(),
                            .lastName = typed.lastName.trimmed(),
                            .siteName = typed.siteName.trimmed(),
                            .primaryFeature = typed.primaryFeature,
                            .remembered = remembered,
                            .account = account});
    // Dropped only after the progress is stored, because submit needs one or the other to go on.
    // If the service call throws, code and password both remain for another try.
    setHeld(container, verifiedSigninCodeProvider, std::nullopt);
    setHeld(container, signupPasswordProvider, std::nullopt);

    const AppUser& user = account.user;
    qCInfo(lcAuth).noquote() << QStringLiteral("Account created; user item ") + userKey(user.id);
    if (!user.email.isEmpty())
        qCInfo(lcAuth).noquote() << QStringLiteral("E-mail identity item ") + emailKey(user.email);
    if (!user.phone.isEmpty())
        qCInfo(lcAuth).noquote() << QStringLiteral("Phone identity item PHONE#") + user.phone;
    logSignInEvent(container, AuditAction::userCreated,
                   {{"userId", user.id},
                    {"userName", auditUserName(user)},
                    {"email", user.email},
                    {"phone", user.phone},
                    {"identifier", typed.identifier}},
                   QStringLiteral("USER"), user.id);
}

QCoro::Task<void> CreateAccountController::writeFirstSite()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    SignupProgressHolder& progress = container.read(signupProgressProvider.notifier());
    // Requires progress for this identifier. It is a copy, so `account` and `user` below stay
    // valid when progress.set replaces the stored one.
    const SignupProgress kept = *progress.of(m_state.identifier);
    const BrokerSignupOutcome& account = kept.account;
    const AppUser& user = account.user;
    // Built afresh while nothing is stored, so a corrected name goes in.
    const Site built = container.read(defaultSiteFactoryProvider)
                           .createDefaultSite(account.accountId, user.email, user.phone, m_state.siteName.trimmed(),
                                              user.id, account.siteId, m_state.primaryFeature);
    const SiteRemoteRepository& sites = container.read(siteRemoteRepositoryProvider);
    std::optional<Site> stored;
    bool conflict = false;
    try {
        // Every attempt uses the same reserved site id, so a retry after a lost answer meets the
        // earlier write instead of making a second site.
        QCoro::Task<Site> writing = sites.upsertSite(built);
        stored = co_await writing;
    } catch (const SiteChangedException&) {
        // C++ allows no co_await inside a handler, so the conflict is only noted here and the
        // stored site is read afterwards.
        conflict = true;
    }
    if (conflict) {
        // The reserved id is ours alone: a site already under it is an earlier write of ours
        // whose answer was lost, and it carries the category ids the products must point to.
        QCoro::Task<std::optional<Site>> reading = sites.fetchSite(account.accountId, account.siteId);
        stored = co_await reading;
        // A conflict with nothing stored under the id cannot be explained by an earlier write, so
        // it is raised again; siteWritten stays false and the next submit repeats this stage.
        if (!stored)
            throw SiteChangedException();
    }
    SignupProgress written = kept;
    written.siteWritten = true;
    // Recorded whether or not the controller is still there, so a site that was written is not
    // written again later.
    progress.set(written);
    qCInfo(lcAuth).noquote() << QStringLiteral("Site item ") + siteItemKey(*stored);
    logSignInEvent(container, AuditAction::siteCreated,
                   {{"siteId", stored->id},
                    {"siteName", stored->name},
                    {"accountId", account.accountId},
                    {"userId", user.id},
                    {"userName", auditUserName(user)}},
                   QStringLiteral("SITE"), stored->id);
    // m_site is a member and may be touched only while the controller lives. It spares
    // seedStarterProducts a second read of the site.
    if (alive)
        m_site = std::move(stored);
}

QCoro::Task<void> CreateAccountController::seedStarterProducts()
{
    ProviderContainer& container = m_container;
    const BrokerSignupOutcome account = container.read(signupProgressProvider.notifier()).of(m_state.identifier)->account;
    // Both copies are taken before the first wait; no member is read after it.
    std::optional<Site> site = m_site;
    try {
        // Written on an earlier visit: the stored copy carries the category ids the products need.
        if (!site) {
            QCoro::Task<std::optional<Site>> reading =
                container.read(siteRemoteRepositoryProvider).fetchSite(account.accountId, account.siteId);
            site = co_await reading;
            if (!site)
                throw AppException(QStringLiteral("The new site could not be read back"));
        }
        QCoro::Task<QList<Product>> building = container.read(defaultSiteFactoryProvider).createDefaultProducts(*site);
        QList<Product> products = co_await building;
        // An empty list sends no request.
        if (!products.isEmpty()) {
            QCoro::Task<int> writing =
                container.read(productsRemoteRepositoryProvider).seedProductsForNewSite(site->id, std::move(products));
            const int seeded = co_await writing;
            qCInfo(lcAuth).noquote() << QStringLiteral("Seeded %1 starter products").arg(seeded);
        }
    } catch (...) {
        // Starter products are optional: the failure ends as a warning and submit goes on to start
        // the session. As productsTried is already set, they are not tried again.
        qCWarning(lcAuth).noquote() << QStringLiteral("Could not seed the starter products: ")
                                           + ErrorLogger::errorText(std::current_exception());
    }
}

}  // namespace brelvo
