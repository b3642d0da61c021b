/*
 * Takes the create-site form from typed fields to a stored user, site and products. The update
 * methods change the state and signal it; submit checks the form and hands over to run, which
 * finds or creates the user, links the site, adds products and sets a password, in that order.
 * Progress is kept in m_state.attempt, so a repeated submit carries on with the same site. A
 * failure up to the link fails the submit, while a later one in products or password is left as a
 * reason in the state.
 */
#include "features/admin/services/admin_create_site_controller.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/audit/audit_service.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "features/admin/data/admin_users_repository.h"
#include "features/admin/model/admin_log.h"
#include "features/auth/data/user_lookup_service.h"
#include "features/auth/services/default_site_factory.h"
#include "features/products/data/catalogue_rule.h"
#include "features/products/data/products_remote_repository.h"
#include "features/products/services/product_media_service.h"
#include "features/settings/data/site_remote_repository.h"
#include "utils/dynamo_attributes.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"

#include <QJsonArray>

namespace brelvo {

namespace {

// Counts the first try too: a cancelled transaction in round 1 or 2 is read and tried again, and
// one in round 3 is thrown.
constexpr int kCreateSiteLinkAttempts = 3;

QString createSiteUserName(const AdminCreateSiteState& state)
{
    return (state.firstName.trimmed() + QLatin1Char(' ') + state.lastName.trimmed()).trimmed();
}

// The new site's own account decides whether a row may belong to one shop only, not the account
// of the site open on this device.
ProductsRemoteRepository productsForNewSite(ProviderContainer& container, const QString& accountId,
                                            const QString& siteId, CatalogueMode rule)
{
    // The ids and the rule are copied into the callbacks, but the container is held by reference
    // and must outlive the repository returned here.
    ProductsRemoteRepository::Context context{
        .siteId = [siteId] { return std::optional<QString>(siteId); },
        .accountId = [accountId] { return std::optional<QString>(accountId); },
        .userId = [&container] { return container.read(currentUserIdProvider); },
        .rule = [rule] { return std::optional<CatalogueMode>(rule); }};
    context.sitesForAccount = [&container](QString account) {
        return container.read(siteRemoteRepositoryProvider).fetchSitesForAccount(std::move(account));
    };
    // The spelled-out return type makes the callback hand back the service itself; a deduced one
    // would be a value.
    context.media = [&container]() -> ProductMediaService& { return container.read(productMediaServiceProvider); };
    return ProductsRemoteRepository(container.read(dynamoServiceProvider), container.read(clockProvider),
                                    std::move(context));
}

}  // namespace

// A blank password means none was asked for and passes. Otherwise the trimmed length counts: "
// abc1234 " is 7 characters and too short.
bool AdminCreateSiteState::passwordTooShort() const
{
    const QString trimmed = password.trimmed();
    return !trimmed.isEmpty() && trimmed.size() < 8;
}

// The isLoading term refuses a second submit while one is still running.
bool AdminCreateSiteState::canSubmit() const
{
    return !email.trimmed().isEmpty() && email.contains(QLatin1Char('@')) && !firstName.trimmed().isEmpty()
           && !lastName.trimmed().isEmpty() && !siteName.trimmed().isEmpty() && !passwordTooShort() && !isLoading;
}

AdminCreateSiteController::AdminCreateSiteController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container)
{
}

// Shared path of the field updates: an edit clears the error of the last submit, and listeners are
// told once, after the change is in place. The signal goes out even when the new value equals the
// old.
template <typename Change>
void AdminCreateSiteController::change(Change apply)
{
    m_state.errorMessage.reset();
    apply(m_state);
    emit stateChanged();
}

// The email is normalised as it is typed, because run looks the user up and creates it with this
// text as it stands. The names are kept as typed and trimmed when used.
void AdminCreateSiteController::updateEmail(const QString& text)
{
    change([&](AdminCreateSiteState& s) { s.email = text.trimmed().toLower(); });
}

void AdminCreateSiteController::updateFirstName(const QString& text)
{
    change([&](AdminCreateSiteState& s) { s.firstName = text; });
}

void AdminCreateSiteController::updateLastName(const QString& text)
{
    change([&](AdminCreateSiteState& s) { s.lastName = text; });
}

void AdminCreateSiteController::updateSiteName(const QString& text)
{
    change([&](AdminCreateSiteState& s) { s.siteName = text; });
}

void AdminCreateSiteController::updatePhone(const QString& text)
{
    change([&](AdminCreateSiteState& s) { s.phone = text; });
}

void AdminCreateSiteController::updatePassword(const QString& text)
{
    change([&](AdminCreateSiteState& s) { s.password = text; });
}

void AdminCreateSiteController::joinAccount(const QString& accountId, const QString& label)
{
    change([&](AdminCreateSiteState& s) {
        s.joinAccountId = accountId;
        s.joinAccountLabel = label;
    });
}

// Going back to the starter catalogue must drop the chosen site as well, because
// carrySharedProducts reads copyFromSiteId without looking at catalogueSource. Choosing a copy
// here is not enough by itself: run also needs a site id.
void AdminCreateSiteController::updateCatalogueSource(SiteCatalogueSource source)
{
    change([&](AdminCreateSiteState& s) {
        s.catalogueSource = source;
        if (source == SiteCatalogueSource::starter)
            s.copyFromSiteId.reset();
    });
}

// Keeps the two fields in step: an id selects copying, and none returns to the starter catalogue.
void AdminCreateSiteController::updateCopyFromSite(const std::optional<QString>& siteId)
{
    change([&](AdminCreateSiteState& s) {
        s.copyFromSiteId = siteId;
        s.catalogueSource = siteId ? SiteCatalogueSource::copyOfSibling : SiteCatalogueSource::starter;
    });
}

// Returns true when the site is stored and linked, even if its products or password failed; the
// caller must read the two reason fields to learn of that.
QCoro::Task<bool> AdminCreateSiteController::submit()
{
    // Set before the check, so a refused form is marked as submitted too.
    m_state.submitted = true;
    if (!m_state.canSubmit()) {
        emit stateChanged();
        co_return false;
    }
    // Set before the first suspension, so that canSubmit already refuses a second call when
    // control returns to the event loop.
    m_state.isLoading = true;
    m_state.errorMessage.reset();
    // run sets these reasons but does not clear them, so one left from the last try would
    // otherwise show after a success.
    m_state.passwordNotSetReason.reset();
    m_state.productsNotAddedReason.reset();
    emit stateChanged();
    try {
        co_await run();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcAdmin).noquote() << QStringLiteral("Error creating site: ") + ErrorLogger::errorText(error);
        m_state.isLoading = false;
        m_state.errorMessage = staffSentence(error, QStringLiteral("Couldn't create the site."), lcAdmin());
        emit stateChanged();
        co_return false;
    }
    m_state.isLoading = false;
    emit stateChanged();
    co_return true;
}

// Steps that an earlier try finished are recognised from m_state.attempt and not repeated. The
// order matters: the site needs its user's id, and products are written for a site that is already
// stored.
QCoro::Task<void> AdminCreateSiteController::run()
{
    ProviderContainer& container = m_container;
    const UserLookupService& lookup = container.read(userLookupServiceProvider);
    AuditService& audit = container.read(auditServiceProvider);

    std::optional<AppUser> user = co_await lookup.findUserByEmailOrPhone(m_state.email);
    // Decides at the end whether the typed password is applied; a user who existed before this
    // form does not get it.
    bool newUser = false;
    if (user) {
        qCInfo(lcAdmin).noquote() << QStringLiteral("Found existing user: ") + user->id;
        // A user this form created on an earlier try is still its new user.
        newUser = m_state.attempt && m_state.attempt->userId == user->id && m_state.attempt->newUser;
    } else {
        // A blank phone is passed as none, not as an empty string.
        const QString phone = m_state.phone.trimmed();
        user = co_await lookup.createVerifiedUser(m_state.email, m_state.firstName.trimmed(),
                                                  m_state.lastName.trimmed(),
                                                  phone.isEmpty() ? std::nullopt : std::optional<QString>(phone));
        newUser = true;
        qCInfo(lcAdmin).noquote() << QStringLiteral("Created new verified user:\n  pk/sk USER#%1\n  pk EMAIL#%2 sk USER#%1")
                                         .arg(user->id, m_state.email);
        // Logged in the creating branch alone, so a retry that finds the user adds no second
        // event. The site scope is left empty, as no site is stored yet.
        audit.logEventFor({}, AuditAction::userCreated,
                          {{"userId", user->id},
                           {"userName", createSiteUserName(m_state)},
                           {"email", user->email},
                           {"phone", user->phone},
                           {"createdBy", "admin"},
                           {"skipVerification", true}},
                          QStringLiteral("USER"), user->id);
    }

    // Copying needs both the choice and a usable site id; without either, the starter products are
    // used.
    const bool copying = m_state.catalogueSource == SiteCatalogueSource::copyOfSibling && m_state.copyFromSiteId
                         && !m_state.copyFromSiteId->isEmpty();
    // The same customer and account as the try before: its site and products, not new ones.
    const bool sameAttempt = m_state.attempt && m_state.attempt->userId == user->id
                             && (!m_state.isJoiningAccount() || m_state.attempt->accountId == *m_state.joinAccountId);
    // Another user, or another account to join, starts a new attempt with its own site, and
    // nothing recorded for the earlier one carries over.
    if (!sameAttempt) {
        AdminCreateSiteAttempt attempt;
        attempt.userId = user->id;
        attempt.newUser = newUser;
        // Joining uses the chosen account; otherwise the site gets an account id of its own, which
        // later tries of this attempt reuse.
        attempt.accountId = m_state.isJoiningAccount() ? *m_state.joinAccountId : idGen14();
        attempt.site = container.read(defaultSiteFactoryProvider)
                           .createDefaultSite(attempt.accountId, user->email, user->phone, m_state.siteName.trimmed(),
                                              user->id);
        m_state.attempt = std::move(attempt);
    } else if (!m_state.attempt->siteLinked) {
        // Nothing of the site is stored yet: it is built again from the page, under the same id,
        // so a name corrected after the failure goes in.
        m_state.attempt->site = container.read(defaultSiteFactoryProvider)
                                    .createDefaultSite(m_state.attempt->accountId, user->email, user->phone,
                                                       m_state.siteName.trimmed(), user->id, m_state.attempt->site.id);
    }
    // The steps below record progress through this reference, so it survives a throw.
    // m_state.attempt must not be replaced or reset until run ends.
    AdminCreateSiteAttempt& attempt = *m_state.attempt;
    // Once true it stays true for the attempt, so a retry that finds the user already stored still
    // sets the password.
    attempt.newUser = attempt.newUser || newUser;

    std::optional<Site> source;
    if (copying) {
        const QString from = *m_state.copyFromSiteId;
        // Looked up under the attempt's account, so a source from a different account is not found
        // and the run stops before the site is stored.
        source = co_await container.read(siteRemoteRepositoryProvider).fetchSite(attempt.accountId, from);
        if (!source)
            throw AppException(QStringLiteral("Cannot copy from ") + from + QStringLiteral(": no such site on this account"));
        // After the link these fields would no longer reach the stored record, since linkSite
        // returns at once for a linked site.
        if (!attempt.siteLinked) {
            attempt.site.categories = source->categories;
            attempt.site.filters = source->filters;
        }
    }

    // A throw here leaves siteLinked false, and the next submit builds the site again under the
    // same id.
    co_await linkSite(attempt);
    // The flag is raised before logging, so an attempt logs its site once however often it is
    // submitted.
    if (!attempt.siteAudited) {
        attempt.siteAudited = true;
        audit.logEventFor({attempt.site.id, attempt.accountId}, AuditAction::siteCreated,
                          {{"siteId", attempt.site.id},
                           {"siteName", attempt.site.name},
                           {"accountId", attempt.accountId},
                           {"userId", attempt.userId},
                           {"userName", createSiteUserName(m_state)},
                           {"createdBy", "admin"},
                           {"newUser", attempt.newUser}},
                          QStringLiteral("SITE"), attempt.site.id);
    }

    // Both product steps catch their own failures, so the password step is still reached.
    co_await addProducts(attempt, source);
    // A newly made account has no sibling sites to share products with.
    if (m_state.isJoiningAccount())
        co_await carrySharedProducts(attempt);

    // Trimmed as in passwordTooShort, so the text that was measured is the text that is saved.
    const QString password = m_state.password.trimmed();
    if (attempt.newUser && !password.isEmpty()) {
        // The user and site are already stored, so a failure here becomes a reason and does not
        // fail the submit.
        try {
            co_await container.read(adminUsersRepositoryProvider).setUserPassword(attempt.userId, password);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            m_state.passwordNotSetReason = staffSentence(error, QStringLiteral("it could not be saved"), lcAdmin());
            qCWarning(lcAdmin).noquote() << QStringLiteral("Password not set for new user ") + attempt.userId
                                                + QStringLiteral(": ") + ErrorLogger::errorText(error);
        }
    }
}

// Stores the site and adds it to the user's sites in one transaction, so neither write can land
// without the other. Each round reads both sides afresh and writes just what is lacking; it ends
// when nothing is lacking or the write succeeds.
QCoro::Task<void> AdminCreateSiteController::linkSite(AdminCreateSiteAttempt& attempt)
{
    if (attempt.siteLinked)
        co_return;
    ProviderContainer& container = m_container;
    const UserLookupService& lookup = container.read(userLookupServiceProvider);
    const SiteRemoteRepository& sites = container.read(siteRemoteRepositoryProvider);
    DecimalDocumentClient& documents = container.read(documentClientProvider);
    const QString table = container.read(dynamoServiceProvider).tableName();
    const Site& site = attempt.site;

    for (int round = 1;; ++round) {
        // A site already under this attempt's id is an earlier try of ours whose answer was lost.
        const std::optional<Site> stored = co_await sites.fetchSite(attempt.accountId, site.id);
        const std::optional<QJsonObject> link =
            co_await lookup.siteLinkUpdate(attempt.userId, site.id, site.name, attempt.accountId);
        // Both sides are in place already, for example when an earlier transaction went through
        // but its reply did not arrive, so there is nothing to write.
        if (stored && !link)
            break;
        QJsonArray items;
        if (!stored) {
            Site written = site;
            // The stored version is one above the version read. With site.ver at 0 the record is
            // written as 1, on condition that no version is stored or that it is still 0. `site`
            // itself stays unchanged, so a further round builds the same numbers.
            written.ver = site.ver + 1;
            items.append(QJsonObject{
                {"Put", QJsonObject{{"TableName", table},
                                    {"Item", ddbToDocument(SiteRemoteRepository::toDdb(written))},
                                    {"ConditionExpression", "attribute_not_exists(ver) OR ver = :read"},
                                    {"ExpressionAttributeValues", QJsonObject{{":read", double(site.ver)}}}}}});
        }
        // If the site is stored but not yet linked, the transaction holds this update alone.
        if (link)
            items.append(QJsonObject{{"Update", *link}});
        bool conflict = false;
        try {
            co_await documents.transactWrite(QJsonObject{{"TransactItems", items}});
        } catch (const DynamoException& failure) {
            // Only a cancelled transaction is worth another round, since fresh reads may resolve
            // it. Other failures go straight up to submit.
            if (!failure.isTransactionCanceled() || round >= kCreateSiteLinkAttempts)
                throw;
            conflict = true;   // another write to the user's sites or our site: read both again
        }
        if (!conflict)
            break;
    }
    // Reached only when both records are known to be stored; from here on a retry skips this
    // method and the site is no longer rebuilt.
    attempt.siteLinked = true;
    qCInfo(lcAdmin).noquote() << QStringLiteral("Created site record:\n  pk ACCOUNT#%1 sk SITE#%2")
                                     .arg(attempt.accountId, site.id);
}

// Fills the new site with the source site's products, or with the default ones when there is no
// source. A failure is kept as productsNotAddedReason and not thrown, because the site already
// exists.
QCoro::Task<void> AdminCreateSiteController::addProducts(AdminCreateSiteAttempt& attempt, std::optional<Site> source)
{
    ProviderContainer& container = m_container;
    try {
        // A new account has no stored rule to read yet, so its products are treated as its own.
        const CatalogueMode rule = m_state.isJoiningAccount()
                                       ? co_await container.read(catalogueRuleRepositoryProvider).fetch(attempt.accountId)
                                       : CatalogueMode::own;
        ProductsRemoteRepository products = productsForNewSite(container, attempt.accountId, attempt.site.id, rule);
        // The list is kept in the attempt before anything is written, so a retry after a failed
        // write seeds the same products and not a newly made list.
        if (!attempt.products) {
            if (source)
                attempt.products = co_await products.fetchProductsForSite(source->id);
            else
                attempt.products = co_await container.read(defaultSiteFactoryProvider).createDefaultProducts(attempt.site);
        }
        if (!attempt.products->isEmpty()) {
            const int written = co_await products.seedProductsForNewSite(attempt.site.id, *attempt.products);
            qCInfo(lcAdmin).noquote() << QStringLiteral("Created %1 default products").arg(written);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        m_state.productsNotAddedReason = staffSentence(error, QStringLiteral("they could not be written"), lcAdmin());
        qCWarning(lcAdmin).noquote() << QStringLiteral("⚠️ Failed to create default products: ")
                                            + ErrorLogger::errorText(error);
    }
}

// Extends the joined account's shared products to the new site, with one site as the template.
// Does nothing when the account's rule is `own`, and like addProducts it records a failure without
// throwing.
QCoro::Task<void> AdminCreateSiteController::carrySharedProducts(const AdminCreateSiteAttempt& attempt)
{
    ProviderContainer& container = m_container;
    try {
        const CatalogueMode rule = co_await container.read(catalogueRuleRepositoryProvider).fetch(attempt.accountId);
        if (rule == CatalogueMode::own)
            co_return;
        const QList<Site> siblings =
            co_await container.read(siteRemoteRepositoryProvider).fetchSitesForAccount(attempt.accountId);
        // The template is the site chosen for copying, else the first sibling, else the new site
        // itself when the account has no other.
        QString templateSiteId = attempt.site.id;
        if (m_state.copyFromSiteId && !m_state.copyFromSiteId->isEmpty()) {
            templateSiteId = *m_state.copyFromSiteId;
        } else {
            for (const Site& sibling : siblings) {
                // The new site is linked by now and can appear in this list. With siblings new, A,
                // B the template is A.
                if (sibling.id != attempt.site.id) {
                    templateSiteId = sibling.id;
                    break;
                }
            }
        }
        // Built with the rule just fetched, so the check above and the write follow the same one.
        ProductsRemoteRepository products = productsForNewSite(container, attempt.accountId, attempt.site.id, rule);
        const int carried =
            co_await products.carryNewSiteOnSharedProducts(attempt.accountId, siblings, attempt.site.id, templateSiteId);
        qCInfo(lcAdmin).noquote() << QStringLiteral("Carried %1 shared products at %2").arg(carried).arg(attempt.site.id);
    } catch (...) {
        // The site stands; its shared products can be carried from the catalogue later.
        m_state.productsNotAddedReason =
            staffSentence(std::current_exception(), QStringLiteral("the shared products could not be carried"),
                          lcAdmin());
        qCWarning(lcAdmin).noquote() << QStringLiteral("⚠️ Could not carry shared products: ")
                                            + ErrorLogger::errorText(std::current_exception());
    }
}

}  // namespace brelvo
