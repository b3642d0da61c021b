#include "features/auth/services/create_account_controller.h"

#include "base/di/provider_container.h"
#include "features/auth/data/user_records.h"
#include "features/auth/services/default_site_factory.h"
#include "features/auth/services/sign_in_audit.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/products/data/products_remote_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

namespace brelvo {

namespace {

const QString kCodeExpired = QStringLiteral("Your code has expired. Please go back and request a new one.");
const QString kFailedToCreate = QStringLiteral("Failed to create account: ");

QString siteItemKey(const Site& site)
{
    return QStringLiteral("ACCOUNT#") + site.accountId + QStringLiteral(" / SITE#") + site.id;
}

}  // namespace

const ProviderFamily<CreateAccountController, QString> createAccountControllerProvider{
    AutoDispose, [](Ref& ref, const QString& identifier) {
        return std::make_shared<CreateAccountController>(ref.container(), identifier);
    }};

CreateAccountController::CreateAccountController(ProviderContainer& container, QString identifier)
    : m_container(container)
{
    m_state.identifier = std::move(identifier);
}

CreateAccountController::~CreateAccountController()
{
    m_alive.cancel();
}

void CreateAccountController::update(const std::function<void(CreateAccountState&)>& change)
{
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

QCoro::Task<bool> CreateAccountController::submit()
{
    const CancellationToken alive = m_alive.token();
    update([](CreateAccountState& state) { state.submitted = true; });
    if (!m_state.canSubmit())
        co_return false;
    update([](CreateAccountState& state) { state.isLoading = true; });

    // Once the service made the account the code is spent; a retry goes on without it.
    const std::optional<QString> code = m_container.read(verifiedSigninCodeProvider);
    if (!m_progress.account && !code) {
        update([](CreateAccountState& state) {
            state.isLoading = false;
            state.errorMessage = kCodeExpired;
        });
        co_return false;
    }

    ProviderContainer& container = m_container;
    std::optional<QString> failure;
    try {
        if (!m_progress.account) {
            QCoro::Task<void> creating = createAccount(*code);
            co_await creating;
            if (!alive)
                co_return false;
        }
        if (!m_progress.siteWritten) {
            QCoro::Task<void> writing = writeFirstSite();
            co_await writing;
            if (!alive)
                co_return false;
        }
        // Tried once only: its failure is only logged, and a second seeding would double the products.
        if (!m_progress.productsTried) {
            m_progress.productsTried = true;
            QCoro::Task<void> seeding = seedStarterProducts();
            co_await seeding;
            if (!alive)
                co_return false;
        }
        const BrokerSignupOutcome& account = *m_progress.account;
        const bool admin = account.admin;
        const QString userId = account.user.id;
        QCoro::Task<void> starting =
            container.read(authenticationServiceProvider).establishSession(admin, container.read(rememberSessionProvider), userId);
        co_await starting;
    } catch (...) {
        failure = kFailedToCreate + ErrorLogger::errorText(std::current_exception());
    }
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
    const CancellationToken alive = m_alive.token();
    ProviderContainer& container = m_container;
    const CreateAccountState typed = m_state;
    QCoro::Task<BrokerSignupOutcome> creating = container.read(authenticationServiceProvider)
                                                    .createAccountViaBroker(code, typed.firstName.trimmed(), typed.identifier,
                                                                            typed.lastName.trimmed(),
                                                                            container.read(signupPasswordProvider),
                                                                            container.read(rememberSessionProvider),
                                                                            typed.siteName.trimmed());
    BrokerSignupOutcome account = co_await creating;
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
    if (alive)
        m_progress.account = std::move(account);
}

QCoro::Task<void> CreateAccountController::writeFirstSite()
{
    const CancellationToken alive = m_alive.token();
    ProviderContainer& container = m_container;
    const BrokerSignupOutcome account = *m_progress.account;
    const AppUser& user = account.user;
    // Built afresh while nothing is stored, so a corrected name goes in.
    const Site built = container.read(defaultSiteFactoryProvider)
                           .createDefaultSite(account.accountId, user.email, user.phone, m_state.siteName.trimmed(),
                                              user.id, account.siteId, m_state.primaryFeature);
    const SiteRemoteRepository& sites = container.read(siteRemoteRepositoryProvider);
    std::optional<Site> stored;
    bool conflict = false;
    try {
        QCoro::Task<Site> writing = sites.upsertSite(built);
        stored = co_await writing;
    } catch (const SiteChangedException&) {
        conflict = true;
    }
    if (conflict) {
        // The reserved id is ours alone: a site already under it is an earlier write of ours
        // whose answer was lost, and it carries the category ids the products must point to.
        QCoro::Task<std::optional<Site>> reading = sites.fetchSite(account.accountId, account.siteId);
        stored = co_await reading;
        if (!stored)
            throw SiteChangedException();
    }
    qCInfo(lcAuth).noquote() << QStringLiteral("Site item ") + siteItemKey(*stored);
    logSignInEvent(container, AuditAction::siteCreated,
                   {{"siteId", stored->id},
                    {"siteName", stored->name},
                    {"accountId", account.accountId},
                    {"userId", user.id},
                    {"userName", auditUserName(user)}},
                   QStringLiteral("SITE"), stored->id);
    if (!alive)
        co_return;
    m_progress.site = std::move(stored);
    m_progress.siteWritten = true;
}

QCoro::Task<void> CreateAccountController::seedStarterProducts()
{
    ProviderContainer& container = m_container;
    const Site site = *m_progress.site;
    try {
        QCoro::Task<QList<Product>> building = container.read(defaultSiteFactoryProvider).createDefaultProducts(site);
        QList<Product> products = co_await building;
        if (!products.isEmpty()) {
            QCoro::Task<int> writing =
                container.read(productsRemoteRepositoryProvider).seedProductsForNewSite(site.id, std::move(products));
            const int written = co_await writing;
            qCInfo(lcAuth).noquote() << QStringLiteral("Seeded %1 starter products").arg(written);
        }
    } catch (...) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Could not seed the starter products: ")
                                           + ErrorLogger::errorText(std::current_exception());
    }
}

}  // namespace brelvo
