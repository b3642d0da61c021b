/*
 * Fills the local cloud and the sign-in service with one demonstration shop. The order is
 * makeCloud, then seedShop, then seedSignIn: the tables must exist before the shop is written, and
 * the payment configuration needs the register id that seedShop returns. Within seedShop the site
 * comes first, since the staff, products, customer and user records refer to its id. The user ids
 * are fixed here in advance, and seedSignIn checks that the service hands out the same ones.
 */
#include "shop_seeds.h"

#include "dynamo_table.h"
#include "local_cloud.h"
#include "moto_bucket.h"

#include "base/random_source.h"
#include "features/auth/data/user_records.h"
#include "features/auth/model/app_user.h"
#include "features/auth/services/default_site_factory.h"
#include "features/customers/model/customer_items.h"
#include "features/payments/services/virtual_terminal_service.h"
#include "features/products/data/products_remote_repository.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/data/staff_remote_repository.h"
#include "features/settings/model/staff.h"
#include "utils/asset_bundle.h"
#include "utils/date_extensions.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"

#include <stdexcept>

namespace brelvo::devstack {

namespace {

// The user ids the sign-in service gives the first and the second user it is told of.
const QString kOwnerId = QStringLiteral("user-1");
const QString kOperatorId = QStringLiteral("user-2");
// Ids and starter products come out the same on every run, so a till that kept its local store
// from the last run finds the same register and products.
constexpr quint32 kSeed = 20261216;

// Creates the table or accepts one that is already there, whose rows then stay as they are.
void makeTable(const QString& name)
{
    try {
        test::createSystemTable(name);
    } catch (const std::runtime_error& error) {
        // The error is told apart by its text alone, so any other runtime error goes on to the
        // caller unchanged.
        if (!QString::fromUtf8(error.what()).contains(QLatin1String("ResourceInUseException")))
            throw;
    }
}

}  // namespace

// Starts from the sign-in fake's full settings and replaces the names that belong to this cloud.
// With an empty reportingUrl the default entry for that key stays.
QJsonObject ShopCloud::settings(const QString& reportingUrl) const
{
    QJsonObject map = test::FakeSignInService::fullSettings();
    map.insert(QStringLiteral("dataTable"), dataTable);
    map.insert(QStringLiteral("auditTable"), auditTable);
    map.insert(QStringLiteral("productMediaBucket"), mediaBucket);
    map.insert(QStringLiteral("siteBackupsBucket"), backupsBucket);
    if (!reportingUrl.isEmpty())
        map.insert(QStringLiteral("dsqlProxyUrl"), reportingUrl);
    return map;
}

void makeCloud(const ShopCloud& cloud)
{
    makeTable(cloud.dataTable);
    makeTable(cloud.auditTable);
    test::MotoBucket::named(cloud.mediaBucket);
    test::MotoBucket::named(cloud.backupsBucket);
}

// The parameters are taken by value because a coroutine can outlive the caller's temporaries;
// references could dangle after the first suspension.
QCoro::Task<SeededShop> seedShop(ShopCloud cloud, ShopLogin login, QString printerAddress)
{
    Clock& clock = Clock::system();
    // The site factory and the customer both draw from this generator. Adding, removing or
    // reordering draws changes the ids that come after, which breaks the match with a till's
    // stored data.
    SeededRandomSource random(kSeed);
    ResourceAssetBundle assets;
    const DefaultSiteFactory factory(clock, assets, random);

    Site site = factory.createDefaultSite(login.accountId, login.email, {}, login.siteName, kOwnerId, login.siteId);
    site.requireStaffAuth = true;
    site.settings.fastAdd = true;
    // Every printer of the default site is pointed at the one address passed in, so whichever of
    // them a job goes to, it arrives there.
    for (Printer& printer : site.printers) {
        printer.address = printerAddress;
        printer.autoPrint = true;
    }
    // This is a reference into site, so the change is part of what is written below. The factory
    // must have made at least one register. The payment API name is the same constant that
    // seedSignIn uses for this register's configuration.
    Register& till = site.registers.first();
    till.paymentApi = StoredPaymentApi{{{QStringLiteral("apiType"), VirtualTerminalService::name}}};

    const std::shared_ptr<DynamoClient> client = test::localDynamoClient(cloud.dynamoEndpoint);
    const QString table = cloud.dataTable;
    DynamoService data(client, [table] { return table; }, clock);

    // A till keeps the site it last saw unless the cloud's copy is at least as new, and the
    // cloud's tables start empty on every run: a version from the clock (in milliseconds, more
    // than the changes one run can make) makes each run's seed newer than what the last left.
    site.ver = clock.nowMicros() / 1000;
    QCoro::Task<void> writingSite = data.upsertItem(SiteRemoteRepository::toDdb(site));
    co_await writingSite;
    // Copied once the printers, register and version are set, so what follows describes the site
    // as it was written.
    const Site stored = site;

    const QString siteId = stored.id;
    StaffRemoteRepository staffRecords(DecimalDocumentClient(client), [table] { return table; },
                                       [siteId]() -> std::optional<QString> { return siteId; }, clock);
    // The fixed id makes a repeated seed address the same staff member. The username is the
    // lower-case form of the display name.
    const Staff manager = Staff::create(StaffFields{.username = login.staffName.toLower(),
                                                    .id = QStringLiteral("staff-1"),
                                                    .pin = login.staffPin,
                                                    .name = login.staffName,
                                                    .permissions = {Permissions::manager}},
                                        clock);
    QCoro::Task<void> writingStaff = staffRecords.upsertStaff(manager);
    co_await writingStaff;

    QCoro::Task<QList<Product>> making = factory.createDefaultProducts(stored);
    const QList<Product> products = co_await making;
    const QString accountId = login.accountId;
    // The repository asks these callbacks for its context. They capture copies of the ids, not
    // references to locals, and the rule callback reports that no catalogue mode is set.
    ProductsRemoteRepository::Context owner;
    owner.siteId = [siteId]() -> std::optional<QString> { return siteId; };
    owner.accountId = [accountId]() -> std::optional<QString> { return accountId; };
    owner.userId = []() -> std::optional<QString> { return kOwnerId; };
    owner.rule = []() -> std::optional<CatalogueMode> { return std::nullopt; };
    ProductsRemoteRepository catalogue(data, clock, owner);
    QCoro::Task<int> seeding = catalogue.seedProductsForNewSite(siteId, products);
    co_await seeding;

    Customer regular = Customer::create(QStringLiteral("Aroha Ngata"), clock, random);
    regular.phone = QStringLiteral("021 555 0142");
    regular.email = QStringLiteral("aroha@example.nz");
    regular.accountEnabled = true;
    regular.limit = Customer::heldLimit(200);
    regular.refreshSarch();
    // The customer item carries the site id, which ties the customer to this shop.
    QCoro::Task<void> writingCustomer = data.upsertItem(jsonToDdb(customeritems::customerItem(regular, siteId)));
    co_await writingCustomer;

    // The records the sign-in service keeps of the two people who sign in, which the operator
    // console's users page lists.
    DecimalDocumentClient documents(client);
    const QString created = toIso8601Local(clock.now());
    AppUser ownerUser;
    ownerUser.id = kOwnerId;
    ownerUser.email = login.email;
    // Dereferenced without a check: the default site has to come with a country.
    ownerUser.country = stored.settings.country->code;
    ownerUser.createdOn = created;
    // Only the owner is linked to the site; the operator's record names no site and no country.
    ownerUser.sites = {UserSite{siteId, stored.name, accountId}};
    AppUser operatorUser;
    operatorUser.id = kOperatorId;
    operatorUser.email = login.operatorEmail;
    operatorUser.createdOn = created;
    // Two users with two items each make four writes, one after the other: a record under the user
    // id and one for the email identity. The list copies both users, so their fields must be
    // complete by this point.
    for (const AppUser& user : {ownerUser, operatorUser})
        for (const QJsonObject& item : {user.toUserIdRecord(), emailIdentityItem(user.email, user.id, created)}) {
            QCoro::Task<QJsonObject> writingUser = documents.put(QJsonObject{{"TableName", table}, {"Item", item}});
            co_await writingUser;
        }

    // The caller hands this to seedSignIn, which needs the register id.
    co_return SeededShop{stored.registers.first().id, manager.id, products, regular};
}

void seedSignIn(test::FakeSignInService& service, const ShopCloud& cloud, const ShopLogin& login,
                const SeededShop& shop, const QString& reportingUrl)
{
    // The order of the two calls decides the ids. If the service already held one user, the owner
    // would get "user-2", the comparison would fail and the operator would not be added at all.
    // Without this check the user records written by seedShop could belong to the wrong accounts.
    if (service.addUser(login.email, login.password) != kOwnerId
        || service.addUser(login.operatorEmail, login.operatorPassword, true) != kOperatorId)
        throw std::runtime_error("the sign-in service already holds users: seed it first");
    service.setSettings(cloud.settings(reportingUrl));
    // Keyed by site and register, so it has to name the register that seedShop set up with the
    // same payment API.
    service.setPaymentConfig(login.siteId, shop.registerId, VirtualTerminalService::name,
                             QJsonObject{{"scenario", "successFast"}});
}

}  // namespace brelvo::devstack
