/*
 * Tests the operator console in three layers. Plain functions and view models are called with
 * values and checked directly; controllers and screens run against the local services of
 * AdminConsole, with relay scripts that refuse or lose chosen requests; and whole pages are drawn
 * in two themes and compared with stored pictures. Screens load asynchronously, so the tests wait
 * for a visible sign, such as a count or a button, before they act, and then look at the table,
 * the audit trail or the widgets for the outcome.
 */
#include "admin_console.h"
#include "screen_check.h"

#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_drawer.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"

#include "common_widgets/status_banner.h"
#include "features/admin/services/admin_create_site_controller.h"
#include "features/admin/services/admin_shell_view.h"
#include "features/admin/services/admin_site_config_controller.h"
#include "features/admin/services/site_operation_controller.h"
#include "features/admin/ui/admin_all_sites_screen.h"
#include "features/admin/ui/admin_create_site_screen.h"
#include "features/admin/ui/admin_dashboard_screen.h"
#include "features/admin/ui/admin_site_configure_screen.h"
#include "features/admin/ui/admin_user_dialogs.h"
#include "features/admin/ui/admin_user_row.h"
#include "features/admin/ui/admin_users_screen.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "features/admin/ui/widgets/site_actions.h"
#include "features/products/data/catalogue_rule.h"
#include "features/products/data/products_remote_repository.h"
#include "features/settings/services/site_service.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo::test {
namespace {

// The id is the same for each name, since the tests using it tell sites apart by name or feature
// alone.
Site namedSite(const QString& name)
{
    Site site;
    site.id = "s1";
    site.name = name;
    return site;
}

// Site phrases are compared as typed, while the user phrase forgives blanks at its ends; letter
// case counts in both.
TEST(AdminPhrases, OnlyTheExactPhraseConfirms)
{
    EXPECT_TRUE(resetPhraseConfirms("RESET"));
    for (const char* typed : {"reset", " RESET", "RESET ", "Reset"})
        EXPECT_FALSE(resetPhraseConfirms(typed)) << typed;
    const Site site = namedSite("Harbour Cafe");
    EXPECT_TRUE(deletePhraseConfirms("DELETE Harbour Cafe", site));
    // The last entry is the prefix without a name, which must not pass for a site that has one.
    for (const char* typed : {"DELETE harbour cafe", "delete Harbour Cafe", "DELETE Harbour Cafe ", "DELETE "})
        EXPECT_FALSE(deletePhraseConfirms(typed, site)) << typed;

    AdminUserSummary user;
    user.userId = "u1";
    user.firstName = "Mere";
    EXPECT_TRUE(adminDeleteUserValid(" DELETE Mere ", user));
    EXPECT_FALSE(adminDeleteUserValid("delete mere", user));
    // With no first name and no email yet, the phrase falls back to the phone number, so there is
    // still something definite to type.
    user.firstName.clear();
    user.phone = "6421555012";
    EXPECT_EQ(adminDeleteUserPhrase(user), "DELETE 6421555012");
    user.email = "mere@x.nz";
    // An address differing only in letter case is the one the user already has, so it is no
    // change.
    EXPECT_FALSE(adminEmailChangeValid("MERE@x.nz", user));
    EXPECT_TRUE(adminEmailChangeValid("mere@quay.nz", user));
    // Both entries are nine characters long with their blanks. Blanks at the ends do not count,
    // which leaves seven and eight, and eight is the least allowed.
    EXPECT_FALSE(adminPasswordValid(" seven77 "));
    EXPECT_TRUE(adminPasswordValid("eight888 "));
}

// Traces the result texts from the counts: 60 + 2 + 1 gives 63 deleted records, so the updated
// user is in that total as well as on a line of its own.
TEST(AdminResultLines, ListEveryKindAndTheBackup)
{
    DeleteSiteResult deleted;
    deleted.deletedCounts.add("ORDER", 60);
    deleted.deletedCounts.add("FORM_ENTRY", 2);
    deleted.deletedCounts.add("USER_UPDATES", 1);
    // 59.9 seconds, shown as 59s: the duration is cut to whole seconds, not rounded.
    deleted.duration = std::chrono::microseconds(59900000);
    deleted.backupKey = "site-backups/s1/backup-x.json";
    EXPECT_EQ(deleteSuccessLines(deleted),
              (QStringList{"Duration: 59s", "Deleted records: 63", "Users updated: 1", "Deleted:", "  ORDER: 60",
                           "  FORM_ENTRY: 2", "  USER_UPDATES: 1", "Backup created:", "site-backups/s1/backup-x.json"}));
    // No backup key is set, so the backup heading must be absent and not stand over an empty line.
    ResetSiteResult reset;
    reset.deletedCounts.add("ORDER", 3);
    EXPECT_EQ(resetSuccessLines(reset).last(), QString::fromUtf8("✅ Site is ready to use"));
    EXPECT_FALSE(resetSuccessLines(reset).contains("Backup created:"));
}

// siteResultLines receives only strings, so the look is worked out from the wording. A change to
// the text of a heading, of the closing line or of the backup key's form can therefore change how
// it is drawn.
TEST(AdminResultLines, EachLineTakesTheLookOfWhatItSays)
{
    using Look = SiteResultLine::Look;
    EXPECT_EQ(siteResultLines({"Duration: 3s", "Deleted:", "  ORDER: 60", "Backup created:",
                               "site-backups/s1/backup-x.json", QString::fromUtf8("✅ Site is ready to use")}),
              (QList<SiteResultLine>{{"Duration: 3s", Look::plain},
                                     {"Deleted:", Look::heading},
                                     {"  ORDER: 60", Look::plain},
                                     {"Backup created:", Look::heading},
                                     {"site-backups/s1/backup-x.json", Look::objectKey},
                                     {QString::fromUtf8("✅ Site is ready to use"), Look::done}}));
}

// The entry is chosen by whole path segments: a page below /admin/sites still selects Sites, but
// /admin/sitesx does not. The query is ignored, so a path inside `q` selects nothing, and an
// unknown location falls back to Overview.
TEST(AdminShellView, TheLocationChoosesTheEntryAndTheSignedInUserIsNamed)
{
    AppUser signedIn;
    signedIn.email = "ops@brelvo.nz";
    const struct {
        const char* location;
        std::optional<AppUser> user;
        QString title;
        QString signedIn;
    } cases[] = {
        {"/admin", signedIn, "Brelvo admin  Overview", "Signed in as\nops@brelvo.nz"},
        {"/admin/sites", std::nullopt, "Brelvo admin  Sites", ""},
        {"/admin/sites/s1/configure?accountId=a", std::nullopt, "Brelvo admin  Sites", ""},
        {"/admin/users?q=/admin/sites", std::nullopt, "Brelvo admin  Users", ""},
        {"/admin/sitesx", std::nullopt, "Brelvo admin  Overview", ""},
        {"/home", AppUser{}, "Brelvo admin  Overview", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.location);
        const AdminShellView view = AdminShellView::of(item.location, item.user);
        EXPECT_EQ(view.title, item.title);
        EXPECT_EQ(view.signedIn, item.signedIn);
    }
}

// The page is chosen from the state of the read and the type of its exception. A second read
// carries the earlier data along, so the form is not replaced by a spinner while someone edits.
TEST(AdminSiteConfigBody, EachReadOfTheSiteShowsItsPage)
{
    using Shows = AdminSiteConfigBody::Shows;
    const struct {
        const char* what;
        AsyncValue<Site> read;
        Shows shows;
        QString failure;
    } cases[] = {
        {"not read yet", AsyncValue<Site>::loading(), Shows::loading, ""},
        {"read", AsyncValue<Site>::data(namedSite("Harbour Cafe")), Shows::form, ""},
        {"read again keeps the form",
         AsyncValue<Site>::loadingAgain(AsyncValue<Site>::data(namedSite("Harbour Cafe")), {}), Shows::form, ""},
        {"gone", AsyncValue<Site>::error(std::make_exception_ptr(SiteNotFoundException("s1"))), Shows::notFound, ""},
        {"any other failure says the lead alone",
         AsyncValue<Site>::error(std::make_exception_ptr(std::runtime_error("ResourceNotFoundException"))),
         Shows::failed, "Couldn't load the site."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const AdminSiteConfigBody body = AdminSiteConfigBody::of(item.read);
        EXPECT_EQ(body.shows, item.shows);
        EXPECT_EQ(body.failure, item.failure);
    }
}

// The configure page's side of its controller: nothing to draw for edits made directly.
struct QuietSiteConfigPage : AdminSiteConfigPort {
    void redraw() override {}
    void saved() override {}
};

TEST(AdminSiteConfigEdits, AnEmptiedSetStartsAgainFromTheSiteAndOnlyWholeDaysAreKept)
{
    // A container without overrides is enough, because none of these edits reads or saves
    // anything.
    ProviderContainer container;
    QuietSiteConfigPage page;
    AdminSiteConfigController controller(container, "s1", page);
    Site site = namedSite("Harbour Cafe");
    site.enabledFeatures = {SiteFeature::pos, SiteFeature::vouchers};
    site.primaryFeature = SiteFeature::vouchers;
    controller.showSite(site);
    // Vouchers was the primary; unticking it leaves pos as the one enabled feature, so pos takes
    // over.
    controller.setFeature(SiteFeature::vouchers, false);
    EXPECT_EQ(controller.state().primary, SiteFeature::pos);
    controller.setFeature(SiteFeature::pos, false);  // none left: the site's own again
    EXPECT_EQ(controller.state().enabled, site.enabledFeatures);
    EXPECT_EQ(controller.state().primary, SiteFeature::vouchers);
    // Makes the second showSite differ from the first, as a real later read might, once an edit is
    // in place.
    site.name = "Renamed";
    controller.setFeature(SiteFeature::loyalty, true);
    controller.showSite(site);  // a later read keeps the edits
    EXPECT_TRUE(controller.state().enabled.contains(SiteFeature::loyalty));

    const struct {
        const char* typed;
        std::optional<qint64> days;
    } expiries[] = {{"730", 730}, {" 0 ", 0}, {"", std::nullopt}, {"2.5", std::nullopt}, {"two", std::nullopt}};
    // Blanks around the number are dropped and zero is a valid entry. Empty, fractional and worded
    // entries all give nullopt, so expiryDays alone does not tell an empty field from a wrong one.
    for (const auto& item : expiries) {
        SCOPED_TRACE(item.typed);
        controller.typeExpiry(item.typed);
        EXPECT_EQ(controller.state().expiryDays, item.days);
    }
}

TEST(AdminFigures, CountsStrictlyInsideTheWindowAndNamesTheCommonestFeature)
{
    const QDateTime now(QDate(2026, 1, 31), QTime(12, 0), QTimeZone::utc());
    const QList<std::optional<QDateTime>> times{now.addDays(-30), now.addDays(-29), std::nullopt, now.addSecs(-60)};
    // 2592000 seconds are 30 days. The first time lies exactly on the edge and is left out, the
    // missing one is skipped, and the other two are counted.
    EXPECT_EQ(adminCountWithin(times, std::chrono::seconds(2592000), now), 2);
    EXPECT_FALSE(adminTopPrimaryFeature({}));
    Site newer = namedSite("a");
    newer.primaryFeature = SiteFeature::foodSafety;
    Site older = namedSite("b");
    // Each feature is the primary of one site; on such a tie the site listed first decides.
    EXPECT_EQ(adminTopPrimaryFeature({newer, older}), "Mostly foodSafety (1)");

    const QTimeZone auckland("Pacific/Auckland");
    AdminUserSummary user;
    user.created = "2026-01-05T08:30:00+13:00";   // 4 January in UTC
    EXPECT_TRUE(adminUserMatchesFilter(user, AdminUserFilter::newThisMonth,
                                       QDateTime(QDate(2026, 1, 20), QTime(9, 0), auckland)));
    // Half an hour before the new year in Auckland, so it belongs to December and not to January's
    // count.
    user.created = "2025-12-31T23:30:00+13:00";
    EXPECT_FALSE(adminUserMatchesFilter(user, AdminUserFilter::newThisMonth,
                                        QDateTime(QDate(2026, 1, 20), QTime(9, 0), auckland)));
    // A user without a creation date counts as not new, rather than as an error.
    user.created.clear();
    EXPECT_FALSE(adminUserMatchesFilter(user, AdminUserFilter::newThisMonth,
                                        QDateTime(QDate(2026, 1, 20), QTime(9, 0), auckland)));
}

// The text tells three kinds of nothing apart: a read that failed (the flag is true), a read with
// no answer yet (nullopt), and an answer that there were no transactions (kNoSiteActivity).
TEST(AdminLastUsed, SaysWhenAndWhatOrThatItIsUnknown)
{
    const QDateTime now(QDate(2026, 1, 20), QTime(10, 0), QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(adminLastUsedText(std::nullopt, true, now), "Last used: unavailable");
    EXPECT_EQ(adminLastUsedText(std::nullopt, false, now), "Last used: ...");
    EXPECT_EQ(adminLastUsedText(kNoSiteActivity, false, now), "Last used: no recorded transactions");
    // 30 hours before 10:00 on the 20th is 04:00 on the 19th in Auckland, but still the 18th in
    // UTC. The day must be taken in the zone of `now`, and "yesterday" goes by calendar day, not
    // by 24 hours.
    const SiteLastActivity yesterday{now.addSecs(-30 * 3600).toUTC(), QStringLiteral("CASH")};
    EXPECT_EQ(adminLastUsedText(yesterday, false, now), "Last used: 19 Jan 2026 (yesterday, cash)");
    // 09:00 in Auckland is 20:00 UTC on the day before, so reading the UTC date would wrongly say
    // yesterday.
    const SiteLastActivity today{now.addSecs(-3600).toUTC(), QStringLiteral("CARD")};
    EXPECT_EQ(adminLastUsedText(today, false, now), "Last used: 20 Jan 2026 (today, card)");
}

TEST(AdminConfigEdits, TickingAndUntickingMoveThePrimary)
{
    AdminSiteConfigState state;
    state.tick(SiteFeature::vouchers);
    EXPECT_EQ(state.primary, SiteFeature::vouchers);
    state.tick(SiteFeature::pos);
    // Takes away the primary while pos remains, so the primary moves to pos instead of pointing at
    // a feature that is off.
    state.untick(SiteFeature::vouchers);
    EXPECT_EQ(state.primary, SiteFeature::pos);
    // Replaces the ticked set with the stored one. Pos is not in it, so the primary becomes its
    // first feature, laybys; `expected` keeps the stored list in its order.
    state.takeStored({SiteFeature::laybys, SiteFeature::selfOrder});
    EXPECT_EQ(state.primary, SiteFeature::laybys);
    EXPECT_EQ(state.expected, (QList<SiteFeature>{SiteFeature::laybys, SiteFeature::selfOrder}));
}

// GoogleTest makes a new fixture for each test, so each starts with its own console, table and
// audit list, and can use the console's members directly.
class AdminConsoleTest : public ::testing::Test, public AdminConsole {};

TEST_F(AdminConsoleTest, TheSitesPageCountsEverySiteAndWhatASearchLeaves)
{
    // Twelve sites spread over three accounts, so a count of 12 shows that the page reads across
    // accounts. The first three are named Harbour, and the padding keeps the days 01 to 12 valid
    // dates.
    for (int i = 0; i < 12; ++i)
        putSite("acct" + QString::number(i % 3), "site" + QString::number(i),
                (i < 3 ? QStringLiteral("Harbour ") : QStringLiteral("Quay ")) + QString::number(i),
                QStringLiteral("2026-01-%1T09:00:00+13:00").arg(i + 1, 2, 10, QLatin1Char('0')));
    AdminAllSitesScreen screen(open());
    screen.resize(1000, 800);
    screen.show();
    // The first read is asynchronous and has to be waited for; the searches after it filter rows
    // already held, so their results are checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.page()->subtitleLabel()->text() == "12 sites"; }, 8000));
    screen.searchBar()->field()->setText("harbour");
    EXPECT_EQ(screen.page()->subtitleLabel()->text(), "3 of 12 sites");
    EXPECT_EQ(screen.list()->rows().rowCount(), 3);
    screen.searchBar()->field()->setText("nothing like it");
    EXPECT_EQ(screen.page()->subtitleLabel()->text(), "0 of 12 sites");
    ASSERT_NE(screen.emptyState(), nullptr);
    EXPECT_EQ(screen.emptyState()->findChild<QLabel*>("emptyTitle")->text(), "No sites match your search");
}

TEST_F(AdminConsoleTest, ANewSiteForANewAddressWritesTheUserItsSiteAndStarterProductsListedForTheUser)
{
    // Follows one submit from the typed form to the table: the address item leads to the user, the
    // user's `sites` list to the site, and the site's partition to its products.
    AdminCreateSiteController controller(open());
    controller.updateEmail("  Aroha@Kiosk.NZ ");
    controller.updateFirstName("Aroha");
    controller.updateLastName("Ngata");
    controller.updateSiteName("Kiosk on the Quay");
    controller.updatePassword("Flat-White-81");
    // The address is trimmed and put in lower case as it is typed, so the keys written later have
    // one form whatever the operator entered.
    EXPECT_EQ(controller.state().email, "aroha@kiosk.nz");
    ASSERT_TRUE(runTask(controller.submit(), std::chrono::seconds(30)));

    const auto identity = itemsUnder("EMAIL#aroha@kiosk.nz", "USER#");
    ASSERT_EQ(identity.size(), 1);
    // "USER#" is five characters long; what follows it is the new user's id.
    const QString userId = identity.first().value("sk").toString().mid(5);
    // Counts the transactions that carry both the address key and the user key. Exactly one means
    // the two items go in together, so a failure cannot leave an address without its user.
    int userTransactions = 0;
    for (const RecordedRequest& request : relay.requests())
        if (isDynamoCall(request, "TransactWriteItems") && request.body.contains("EMAIL#aroha@kiosk.nz")
            && request.body.contains("\"USER#" + userId.toUtf8() + "\""))
            ++userTransactions;
    EXPECT_EQ(userTransactions, 1);
    const std::optional<QJsonObject> user = stored("USER#" + userId, "USER#" + userId);
    ASSERT_TRUE(user);
    // The site must be in the user's own list, with its account id, since the account is half of
    // the key under which the site is stored.
    const QJsonArray listed = user->value("sites").toArray();
    ASSERT_EQ(listed.size(), 1);
    const QString siteId = listed.first()["id"].toString();
    const QString accountId = listed.first()["act"].toString();
    const std::optional<QJsonObject> site = stored("ACCOUNT#" + accountId, "SITE#" + siteId);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->value("ver").toDouble(), 1);
    EXPECT_GT(itemsUnder("SITE#" + siteId, "PRODUCT#").size(), 0);
    EXPECT_FALSE(controller.state().productsNotAddedReason);
    EXPECT_FALSE(controller.state().passwordNotSetReason);
    EXPECT_EQ(session.service.callsTo("/auth/admin/password"), 1);
    // The password goes to the sign-in service alone, so no request recorded on the way to the
    // table may contain it.
    for (const RecordedRequest& request : relay.requests())
        EXPECT_FALSE(request.body.contains("Flat-White-81"));
    EXPECT_EQ(adminCreatedNotice(controller.state()).text, QString::fromUtf8("✅ Site created successfully!"));
}

TEST_F(AdminConsoleTest, ASiteJoiningASharedAccountGetsTheStarterProductsAndAnEntryOnEachSharedProduct)
{
    putSite("acct1", "s1", "Harbour Cafe", "2026-01-02T09:00:00+13:00");
    putSite("acct1", "s2", "Quay Deli", "2026-01-03T09:00:00+13:00");
    putUser("u1", "Mere", "2026-01-02T09:00:00.000", QJsonArray{QJsonObject{{"id", "s1"}, {"name", "Harbour Cafe"}, {"act", "acct1"}}},
            "mere@harbourcafe.nz");
    // Puts the account in shared catalogue mode; the new site then has to be entered on the
    // account's products as well as get its own.
    put({{"pk", "ACCOUNT#acct1"}, {"sk", "CATALOGUE"}, {"mode", dbName(CatalogueMode::sharedFirst)}});
    Product shared;
    shared.id = "p1";
    shared.name = "Flat white";
    // The product and its two shops have three different prices, so the price the new site ends up
    // with shows where it was copied from.
    shared.price = 5.0;
    shared.sites = QMap<QString, ProductSiteEntry>{{"s1", {.price = 4.5, .visibleToCustomer = true}},
                                                   {"s2", {.price = 6.0, .visibleToCustomer = true}}};
    dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", ProductsRemoteRepository::toSharedDdb(shared, "acct1")}});

    AdminCreateSiteController controller(open());
    controller.updateEmail("mere@harbourcafe.nz");
    controller.updateFirstName("Mere");
    controller.updateLastName("Tipoki");
    controller.updateSiteName("Kiosk");
    controller.joinAccount("acct1", "Harbour Cafe");
    ASSERT_TRUE(runTask(controller.submit(), std::chrono::seconds(30)));
    EXPECT_FALSE(controller.state().productsNotAddedReason);
    // The attempt holds the ids chosen for this creation, which is how the test finds the site
    // without searching.
    const QString siteId = controller.state().attempt->site.id;
    EXPECT_GT(itemsUnder("SITE#" + siteId, "PRODUCT#").size(), 0);
    // Priced like the first other shop by name, and not yet shown to customers.
    const QJsonObject entry = stored("ACCOUNT#acct1", "PRODUCT#p1")->value("shops").toObject().value(siteId).toObject();
    // Harbour Cafe comes before Quay Deli by name, so its 4.5 is taken, not 6.0 and not the
    // product's own 5.0.
    EXPECT_DOUBLE_EQ(entry.value("price").toDouble(), 4.5);
    // The default is true, so a missing `vis` would fail here: the entry must say false outright.
    EXPECT_FALSE(entry.value("vis").toBool(true));
}

// Three submits of one form: the first is refused, the second is written but its answer is lost,
// the third finds what the second wrote. The attempt keeps its site id throughout, which is why no
// second site appears.
TEST_F(AdminConsoleTest, ARefusedSiteTransactionWritesNoSiteAndALostAnswerMakesNoSecondSite)
{
    putUser("u1", "Mere", "2026-01-02T09:00:00.000", {}, "mere@harbourcafe.nz");
    AdminCreateSiteController controller(open());
    controller.updateEmail("mere@harbourcafe.nz");
    controller.updateFirstName("Mere");
    controller.updateLastName("Tipoki");
    controller.updateSiteName("Harbour Cafe");

    // Refused outright: nothing of the site is stored.
    int failing = 1;
    bool forward = false;
    // `failing` and `forward` are captured by reference, so the test sets up the next failure by
    // changing them and leaves the script in place. Other requests get nullopt and go on to the
    // table.
    relay.answerWith([&](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        if (failing == 0 || !isDynamoCall(request, "TransactWriteItems") || !request.body.contains("SITE#"))
            return std::nullopt;
        --failing;
        // With forwardFirst the request reaches the table before this answer is given, so the
        // write happens and the client is told it failed.
        return HttpRelay::Answer{.status = 500, .body = R"({"__type":"InternalServerError"})", .forwardFirst = forward};
    });
    EXPECT_FALSE(runTask(controller.submit(), std::chrono::seconds(30)));
    // The attempt outlives the failure; without it the next submit would have no ids to go on
    // with.
    ASSERT_TRUE(controller.state().attempt);
    const QString accountId = controller.state().attempt->accountId;
    const QString siteId = controller.state().attempt->site.id;
    EXPECT_TRUE(itemsUnder("ACCOUNT#" + accountId, "SITE#").isEmpty());
    EXPECT_TRUE(itemsUnder("SITE#" + siteId, "PRODUCT#").isEmpty());

    // The name corrected on the page goes in with the next try, under the same site id. Written,
    // but the answer is lost: the retry finds it and writes the same products once.
    controller.updateSiteName("Harbour Kitchen");
    failing = 1;
    forward = true;
    // Reported as a failure although the site is stored, as the next check on the table shows.
    EXPECT_FALSE(runTask(controller.submit(), std::chrono::seconds(30)));
    ASSERT_EQ(itemsUnder("ACCOUNT#" + accountId, "SITE#").size(), 1);
    EXPECT_EQ(itemsUnder("ACCOUNT#" + accountId, "SITE#").first().value("name").toString(), "Harbour Kitchen");
    // `failing` is back at zero, so nothing is refused this time.
    ASSERT_TRUE(runTask(controller.submit(), std::chrono::seconds(30)));
    EXPECT_EQ(controller.state().attempt->site.id, siteId);
    EXPECT_EQ(itemsUnder("ACCOUNT#" + accountId, "SITE#").size(), 1);
    const auto products = itemsUnder("SITE#" + siteId, "PRODUCT#");
    ASSERT_TRUE(controller.state().attempt->products);
    // As many stored products as the attempt lists, so no retry added a second set under other
    // ids.
    EXPECT_EQ(products.size(), controller.state().attempt->products->size());
    const QJsonArray listed = stored("USER#u1", "USER#u1")->value("sites").toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first()["id"].toString(), siteId);
    EXPECT_EQ(listed.first()["name"].toString(), "Harbour Kitchen");
    int created = 0;
    // Each comparison adds 0 or 1. Three submits must leave a single creation event, since just
    // one site came into being.
    for (const RecordedEvent& event : audit.events)
        created += event.action == AuditAction::siteCreated;
    EXPECT_EQ(created, 1);
}

TEST_F(AdminConsoleTest, ProductsThatCannotBeWrittenLeaveTheSiteWithAWarning)
{
    // Refuses only single writes of products. The site itself goes in by TransactWriteItems and
    // passes, so the failure comes after the site exists.
    relay.answerWith([](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        if (!isDynamoCall(request, "PutItem") || !request.body.contains("PRODUCT#"))
            return std::nullopt;
        return HttpRelay::Answer{.status = 400,
                                 .body = R"({"__type":"ValidationException","message":"Item too large"})",
                                 .forwardFirst = false};
    });
    AdminCreateSiteController controller(open());
    controller.updateEmail("kim@bakery.nz");
    controller.updateFirstName("Kim");
    controller.updateLastName("Lee");
    controller.updateSiteName("Bakery");
    // Still a success: the site is there and usable, and the missing products are reported through
    // productsNotAddedReason and the warning.
    ASSERT_TRUE(runTask(controller.submit(), std::chrono::seconds(30)));
    ASSERT_TRUE(controller.state().productsNotAddedReason);
    const AdminCreatedNotice notice = adminCreatedNotice(controller.state());
    EXPECT_TRUE(notice.warning);
    EXPECT_TRUE(notice.text.startsWith("Site created, but its products were not added (")) << notice.text.toStdString();
}

// A save the table refuses, or of a site gone meanwhile, shows "Failed to save: " and the failure's
// own words in the banner; the form keeps its edits.
TEST_F(AdminConsoleTest, AFailedSaveSaysFailedToSaveAndWhy)
{
    struct Case {
        const char* name;
        const char* operation;
        HttpRelay::Answer answer;
        const char* words;  // the failure's own, after the lead
    };
    const HttpRelay::Answer readOnly{
        .status = 400,
        .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Table is read only"})",
        .forwardFirst = false};
    // A 200 answer with no Item is how DynamoDB says that the item does not exist.
    const HttpRelay::Answer nothing{.status = 200, .body = "{}", .forwardFirst = false};
    for (const Case& c : {Case{"refused", "PutItem", readOnly, "Table is read only"},
                          Case{"gone", "GetItem", nothing, "Site not found: s1"}}) {
        SCOPED_TRACE(c.name);
        putSite("acct1", "s1", "Harbour Cafe", "2026-01-05T09:00:00+13:00");
        AdminSiteConfigureScreen screen(open(), "s1", "acct1");
        screen.resize(900, 800);
        screen.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.saveButton() != nullptr; }, 8000));
        // Set only once the form is up. The second case answers GetItem, and set any earlier it
        // could spoil the page's own first read.
        relay.answerWith([&c](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
            if (!isDynamoCall(request, c.operation))
                return std::nullopt;
            return c.answer;
        });
        // An unsaved edit, whose tick must still be there after the failure.
        screen.featureBox(SiteFeature::inventory)->click();
        screen.saveButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().error.has_value(); }, 8000));
        const QString shown = screen.errorBanner()->messageLabel()->text();
        EXPECT_TRUE(shown.startsWith("Failed to save: ")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.words)) << shown.toStdString();
        EXPECT_TRUE(screen.errorBanner()->isVisible());
        EXPECT_TRUE(screen.featureBox(SiteFeature::inventory)->isChecked());
        // Takes the script away, so that the next turn can load its page from the real table.
        relay.answerWith({});
    }
}

// Unlike other failed saves, this one replaces the edits: the form takes over the stored features,
// so selfOrder shows ticked and the operator's own inventory tick is dropped and must be made
// again.
TEST_F(AdminConsoleTest, ASaveAfterAnotherOperatorSwitchedSelfOrderOnSaysSo)
{
    putSite("acct1", "s1", "Harbour Cafe", "2026-01-05T09:00:00+13:00");
    AdminSiteConfigureScreen screen(open(), "s1", "acct1");
    screen.resize(900, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.saveButton() != nullptr; }, 8000));
    // The second client's change, made on the stored item.
    Site changed = *runTask(sites->fetchSite("acct1", "s1"));
    changed.enabledFeatures.append(SiteFeature::selfOrder);
    // Saved after the screen has read the site, so the screen's idea of the stored features is now
    // out of date.
    runTask(sites->upsertSite(changed));

    screen.featureBox(SiteFeature::inventory)->click();
    screen.saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().error.has_value(); }, 8000));
    EXPECT_TRUE(screen.state().error->contains("(selfOrder was switched on elsewhere)"))
        << screen.state().error->toStdString();
    EXPECT_TRUE(screen.featureBox(SiteFeature::selfOrder)->isChecked());
    EXPECT_FALSE(screen.featureBox(SiteFeature::inventory)->isChecked());
    EXPECT_TRUE(screen.errorBanner()->isVisible());
}

// The primary choices follow the ticks in place: a choice shown stays the same button.
TEST_F(AdminConsoleTest, TickingAFeatureAddsItsPrimaryChoiceAndKeepsTheOthers)
{
    putSite("acct1", "s1", "Harbour Cafe", "2026-01-05T09:00:00+13:00");
    AdminSiteConfigureScreen screen(open(), "s1", "acct1");
    screen.resize(900, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.saveButton() != nullptr; }, 8000));
    // Finds a choice by object name, and gives null when that feature has none.
    const auto choice = [&](SiteFeature feature) {
        return screen.findChild<QRadioButton*>(QStringLiteral("primary:") + siteFeatureName(feature));
    };
    ASSERT_FALSE(screen.state().enabled.isEmpty());
    // The test needs inventory unticked at the start; otherwise the click below would take it away
    // instead of adding it.
    ASSERT_FALSE(screen.state().enabled.contains(SiteFeature::inventory));
    const SiteFeature first = screen.state().enabled.first();
    QRadioButton* firstChoice = choice(first);
    ASSERT_NE(firstChoice, nullptr);
    EXPECT_TRUE(firstChoice->isChecked());

    screen.featureBox(SiteFeature::inventory)->click();
    QRadioButton* added = choice(SiteFeature::inventory);
    ASSERT_NE(added, nullptr);
    // Compares pointers, not texts: a rebuilt button would look the same but lose its focus and
    // state.
    EXPECT_EQ(choice(first), firstChoice);
    added->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().primary == SiteFeature::inventory; }, 3000));
    QApplication::processEvents();
    EXPECT_TRUE(added->isChecked());
    EXPECT_FALSE(firstChoice->isChecked());

    // Unticking the primary takes its choice away and moves the primary to the first left.
    screen.featureBox(SiteFeature::inventory)->click();
    QApplication::processEvents();
    // Delivers deferred deletions, which processEvents leaves waiting; until then findChild could
    // still return a button given to deleteLater. `added` must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(choice(SiteFeature::inventory), nullptr);
    EXPECT_EQ(choice(first), firstChoice);
    EXPECT_TRUE(firstChoice->isChecked());
    // The site's last use is read beside the form; it has answered before the screen goes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen.lastUsedLine() && screen.lastUsedLine()->text() != "Last used: ..."; }, 8000));
}

TEST_F(AdminConsoleTest, ASiteWhoseActivityIndexFailsReadsUnavailableNotUnused)
{
    putSite("acct1", "s1", "Harbour Cafe", "2026-01-05T09:00:00+13:00");
    // Only the query on the GSI2 index fails. The site is still read and the form still shown, and
    // the line has to say that the last use is unknown, not that there was none.
    relay.answerWith([](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        if (!isDynamoCall(request, "Query") || !request.body.contains("GSI2"))
            return std::nullopt;
        return HttpRelay::Answer{.status = 500, .body = R"({"__type":"InternalServerError"})", .forwardFirst = false};
    });
    AdminSiteConfigureScreen screen(open(), "s1", "acct1");
    screen.show();
    // The line may not exist yet while the page loads, so it is tested for null before its text is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.lastUsedLine() && screen.lastUsedLine()->text() == "Last used: unavailable"; },
                                8000))
        << (screen.lastUsedLine() ? screen.lastUsedLine()->text().toStdString() : std::string());
}

TEST_F(AdminConsoleTest, ACappedDirectoryIsSaidToBeIncompleteOnTheUsersPageAndTheDashboard)
{
    for (int i = 0; i < 3; ++i)
        putUser("u" + QString::number(i), "User" + QString::number(i), "2026-01-0" + QString::number(i + 1) + "T09:00:00.000");
    // Set before open() and before any screen asks for the directory, as the repository takes the
    // value when it is built.
    pageCap = 2;
    relay.answerWith([](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        // The quotes match the attribute value USER itself, so keys such as USER#u0 do not trigger
        // the script.
        if (!isDynamoCall(request, "Query") || !request.body.contains("\"USER\""))
            return std::nullopt;
        // The same page comes back for each request and always names a next key, so the listing
        // has no end and only the cap of 2 stops it.
        const QJsonObject page{{"Items", QJsonArray{documentToDdb({{"pk", "USER#u0"}, {"sk", "USER#u0"}})}},
                               {"Count", 1},
                               {"LastEvaluatedKey", documentToDdb({{"pk", "USER#u0"}, {"sk", "USER#u0"}, {"gsi1_pk", "USER"}})}};
        return HttpRelay::Answer{.status = 200, .body = QJsonDocument(page).toJson(), .forwardFirst = false};
    });
    // Both screens use this one container, so the notice is checked on two views of the same
    // directory provider.
    ProviderContainer& console = open();
    {
        AdminUsersScreen users(console);
        users.resize(1000, 800);
        users.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return users.incompleteNotice()->isVisible(); }, 8000));
        EXPECT_EQ(users.incompleteNotice()->messageLabel()->text(), "List incomplete: more than 40 pages");
    }
    AdminDashboardScreen dashboard(console);
    dashboard.resize(1000, 800);
    dashboard.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* notice = dashboard.findChild<StatusBanner*>("listIncomplete");
            return notice && notice->isVisible();
        },
        8000));
}

TEST_F(AdminConsoleTest, ASearchShowsEachListsOwnFailureBesideTheOtherListsMatches)
{
    putSite("acct1", "s1", "Harbour Cafe", "2026-01-05T09:00:00+13:00");
    putSite("acct1", "s2", "Quay Deli", "2026-01-06T09:00:00+13:00");
    // Fails the user directory and lets the site queries through, so one list can be seen failing
    // beside the other.
    relay.answerWith([](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        if (!isDynamoCall(request, "Query") || !request.body.contains("\"USER\""))
            return std::nullopt;
        return HttpRelay::Answer{.status = 400,
                                 .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"refused"})",
                                 .forwardFirst = false};
    });
    AdminDashboardScreen dashboard(open());
    dashboard.resize(1000, 800);
    dashboard.show();
    // Typed before either list has been waited for; the matches have to appear once the sites
    // arrive, without another keystroke.
    dashboard.searchBar()->field()->setText("harbour");
    const auto state = [&](const char* name) { return dashboard.findChild<AsyncDataViewBase*>(name); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return state("usersSectionState")->shows() == AsyncDataViewBase::Shows::error; }, 8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state("sitesSectionState")->isVisible(); }, 8000));
    EXPECT_EQ(dashboard.findChild<QLabel*>("sitesSection")->text(), "Sites (1)");
    EXPECT_EQ(dashboard.findChild<RowListView*>("siteResults")->model()->rowCount(), 1);
    EXPECT_TRUE(state("usersSectionState")->isVisible());
    // No count after the title, and below no "none" label: after a failed read, zero would claim
    // that nobody matches.
    EXPECT_EQ(dashboard.findChild<QLabel*>("usersSection")->text(), "Users");
    EXPECT_FALSE(dashboard.findChild<QLabel*>("usersSectionNone")->isVisible());
    EXPECT_EQ(dashboard.findChild<RowListView*>("userResults")->model()->rowCount(), 0);
}

// Takes one user through three dialogs: change of address, password, deletion. `mere` is a plain
// value that the dialogs do not update, so it still holds the old address at the end.
TEST_F(AdminConsoleTest, TheUserDialogsConfirmOnlyAValidEntryAndAFailureKeepsTheDialogOpen)
{
    putUser("u1", "Mere", "2026-01-05T09:00:00.000", {}, "mere@harbourcafe.nz");
    putUser("u2", "Kim", "2026-01-06T09:00:00.000", {}, "kim@bakery.nz");
    ProviderContainer& console = open();
    AdminUserSummary mere;
    mere.userId = "u1";
    mere.firstName = "Mere";
    mere.email = "mere@harbourcafe.nz";
    mere.sites = {UserSite{"s9", "Quay Kiosk", "a9"}};
    QWidget host;
    host.resize(800, 600);
    host.show();
    // Looks the dialog up afresh each time, so null means that it has closed. The two helpers
    // below go through it and may be used only while one is open.
    const auto dialog = [&] { return host.findChild<QDialog*>("adminUserDialog"); };
    const auto field = [&] { return dialog()->findChild<QLineEdit*>("userField"); };
    const auto confirm = [&] { return dialog()->findChild<QPushButton*>("confirm"); };

    showAdminChangeEmailDialog(console, &host, mere);
    ASSERT_NE(dialog(), nullptr);
    // The third entry is the user's own address in other letters, so it is no change. The last is
    // well formed but already taken, which only the store can tell.
    const struct {
        const char* typed;
        bool confirms;
    } addresses[] = {{"", false}, {"not-an-address", false}, {" Mere@HarbourCafe.NZ", false}, {"kim@bakery.nz", true}};
    for (const auto& address : addresses) {
        field()->setText(address.typed);
        EXPECT_EQ(confirm()->isEnabled(), address.confirms) << address.typed;
    }
    field()->clear();
    // Sent as key presses, the way an operator types, and the blank does not get into the field.
    QTest::keyClicks(field(), "mere @quay.nz");
    EXPECT_EQ(field()->text(), "mere@quay.nz");

    // Another user's address is refused by the store: the dialog stays with the reason.
    field()->setText("kim@bakery.nz");
    confirm()->click();
    auto* error = dialog()->findChild<QLabel*>("userDialogError");
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, 8000));
    EXPECT_EQ(error->text(), "Email already in use");
    // The field can be used again, so the operator may correct the address in the same dialog.
    EXPECT_TRUE(field()->isEnabled());
    // A refused change leaves no trace in the audit trail.
    EXPECT_TRUE(audit.events.empty());

    field()->setText("Mere@Quay.nz");
    confirm()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 8000));
    // The change moves the lookup item: the new address, in lower case, leads to the user and the
    // old one is gone, so it is free for others.
    EXPECT_TRUE(stored("EMAIL#mere@quay.nz", "USER#u1").has_value());
    EXPECT_FALSE(stored("EMAIL#mere@harbourcafe.nz", "USER#u1").has_value());
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_EQ(audit.events[0].details.value("newEmail").toString(), "mere@quay.nz");
    // In the trail of the user's own shop, not in that of whatever shop this device has open.
    ASSERT_TRUE(audit.events[0].target.has_value());
    EXPECT_EQ(audit.events[0].target->siteId, "s9");
    EXPECT_EQ(audit.events[0].target->accountId, "a9");

    showAdminSetPasswordDialog(console, &host, mere);
    ASSERT_NE(dialog(), nullptr);
    field()->setText(" seven77 ");
    EXPECT_FALSE(confirm()->isEnabled());
    field()->setText("eight888");
    confirm()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 8000));
    EXPECT_EQ(session.service.callsTo("/auth/admin/password"), 1);

    // The directory has not been read here, so the dialog cannot say who else reaches the sites.
    showAdminDeleteUserDialog(console, &host, mere);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->findChild<QLabel*>("orphanNote")->text().startsWith("Could not check"));
    // The wrong case keeps the button off; the next entry has the right case with blanks around
    // it, and those are allowed.
    field()->setText("delete Mere");
    EXPECT_FALSE(confirm()->isEnabled());
    field()->setText(" DELETE Mere ");
    confirm()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() == nullptr; }, 8000));
    // The other user's item is checked as well, to show that the deletion kept to one id.
    EXPECT_FALSE(stored("USER#u1", "USER#u1").has_value());
    EXPECT_TRUE(stored("USER#u2", "USER#u2").has_value());
}

// ---- pictures ----

// The progress dialog's side of a site operation: each view it is asked to draw.
struct DrawnSiteOperation : SiteOperationPort {
    // Copies the view at each redraw, so a test can look at the whole sequence after the run and
    // not just at the end state.
    void redraw() override { drawn.append(controller->view()); }
    // The controller takes this port in its constructor, so the pointer can only be set
    // afterwards, and it must be set before run() causes the first redraw.
    SiteOperationController* controller = nullptr;
    QList<SiteOperationView> drawn;
};

TEST_F(AdminConsoleTest, AResetShowsItsProgressThenItsLinesAndIsAuditedForTheOperators)
{
    open();
    putSite("acct1", "site0", "Harbour Cafe", "2026-01-01T09:00:00.000Z");
    // An order in the site's partition, so that the reset has something to remove.
    put({{"pk", "SITE#site0"}, {"sk", "ORDER#o1"}, {"total", 12}});
    Site site;
    site.accountId = "acct1";
    site.id = "site0";
    site.name = "Harbour Cafe";
    DrawnSiteOperation screen;
    SiteOperationController controller(*container, SiteOperation::reset, site, false, screen);
    screen.controller = &controller;
    // This text is there before run(), so a dialog has something to show at once. The first redraw
    // must already name a later step.
    EXPECT_EQ(controller.view().progress, "Starting reset...");
    CancellationSource shown;
    runTask(controller.run(shown.token()), std::chrono::seconds(30));

    ASSERT_GE(screen.drawn.size(), 2);
    EXPECT_EQ(screen.drawn.first().stage, SiteOperationView::Stage::running);
    EXPECT_NE(screen.drawn.first().progress, "Starting reset...");
    const SiteOperationView& done = screen.drawn.last();
    EXPECT_EQ(done.stage, SiteOperationView::Stage::succeeded);
    EXPECT_EQ(done.heading, "Reset Complete!");
    EXPECT_EQ(done.lines.last().look, SiteResultLine::Look::done);
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_EQ(audit.events[0].action, AuditAction::siteReset);
}

TEST_F(AdminConsoleTest, AFailedDeletionSaysErrorAndItsTextAndAGoneDialogIsNotDrawn)
{
    open();
    // Fails each Query, so the deletion stops at reading what there is to delete.
    relay.answerWith([](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        if (!isDynamoCall(request, "Query"))
            return std::nullopt;
        return HttpRelay::Answer{.status = 400,
                                 .body = R"({"__type":"ValidationException","message":"bad key"})",
                                 .forwardFirst = false};
    });
    Site site;
    site.accountId = "acct1";
    site.id = "site0";
    site.name = "Harbour Cafe";
    for (const bool dialogStays : {true, false}) {
        SCOPED_TRACE(dialogStays ? "shown" : "closed meanwhile");
        DrawnSiteOperation screen;
        SiteOperationController controller(*container, SiteOperation::remove, site, false, screen);
        screen.controller = &controller;
        CancellationSource shown;
        // Cancelled before the run starts, as when the dialog has already been closed. The
        // operation may still fail, but nothing may be drawn on a dialog that is gone.
        if (!dialogStays)
            shown.cancel();
        runTask(controller.run(shown.token()), std::chrono::seconds(30));
        if (dialogStays) {
            ASSERT_FALSE(screen.drawn.isEmpty());
            EXPECT_EQ(screen.drawn.last().stage, SiteOperationView::Stage::failed);
            EXPECT_TRUE(screen.drawn.last().failure.startsWith("Error: ")) << screen.drawn.last().failure.toStdString();
            EXPECT_TRUE(screen.drawn.last().failure.contains("bad key")) << screen.drawn.last().failure.toStdString();
        } else {
            EXPECT_TRUE(screen.drawn.isEmpty());
        }
    }
    // Checked after both turns: a failed deletion is not recorded as one, whether its dialog was
    // there or not.
    EXPECT_TRUE(audit.events.empty());
}

// Runs once for each theme, the parameter being a preset's name and whether it is the dark one.
// The name also goes into the picture file names, so the themes do not overwrite each other.
class AdminLooks : public AdminConsoleTest, public testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    void SetUp() override
    {
        // The theme is installed and the table filled before open(), so that the first screen
        // already draws in the right colours with all its data.
        const auto [preset, dark] = GetParam();
        const PosTokensPtr tokens = presetFor(preset, dark).tokens();
        theme.install(buildPosTheme(tokens));
        canvas = tokens->canvas;
        QDir().mkpath(BRELVO_ARTIFACTS_DIR);
        // Five sites, two of them named Harbour and the last with foodSafety as its primary, so
        // that searches and figures have different things to show.
        for (int i = 0; i < 5; ++i)
            putSite("acct1", "site" + QString::number(i),
                    QStringList{"Harbour Cafe", "Quay Kiosk", "Old Pier Bakery", "Harbour Deli", "Cold Store 9"}[i],
                    QStringLiteral("2026-01-1%1T09:00:00+13:00").arg(i), i == 4 ? SiteFeature::foodSafety : SiteFeature::pos);
        const auto site = [](const char* id, const char* name) { return QJsonObject{{"id", id}, {"name", name}, {"act", "acct1"}}; };
        putUser("u1", "Mere", "2026-01-05T08:30:00+13:00", {site("site0", "Harbour Cafe"), site("site3", "Harbour Deli")},
                "mere@harbourcafe.nz");
        putUser("u2", "Kim", "2025-11-02T10:00:00.000", {site("site1", "Quay Kiosk")}, "kim@quaykiosk.nz");
        putUser("u3", "Aroha", "2025-12-12T10:00:00.000");
        open();
    }
    // Lists visible widgets whose right edge lies beyond the window, with one pixel of tolerance.
    // Widgets of another window are passed over, since their position says nothing about this one.
    QStringList cutAtTheRight(QWidget& root) const
    {
        QStringList cut;
        for (const QWidget* widget : root.findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->window() != root.window())
                continue;
            const int right = widget->mapTo(&root, QPoint(widget->width(), 0)).x();
            if (right > root.width() + 1)
                cut << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
        }
        return cut;
    }
    // The page in the console frame at the location that selects its entry.
    void shootPage(QWidget* page, const QString& location, const QString& name, const std::function<bool()>& ready)
    {
        // Done before the shell is built, so that it opens with the right entry selected.
        router.go(location);
        QWidget window;
        paintCanvas(window, canvas);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* shell = new AdminShell(*container, page);
        // Gives the shell to `window`, a local, so it is destroyed when the function returns.
        layout->addWidget(shell);
        window.resize(1280, 900);
        window.show();
        // An ASSERT in a helper leaves only the helper: the calling test goes on to its next page,
        // and so the name is put in the message.
        ASSERT_TRUE(QTest::qWaitFor(ready, 10000)) << name.toStdString();
        // The wide size shows the navigation rail; the narrow one hides it and offers the drawer.
        for (const int width : {1280, 480}) {
            window.resize(width, 900);
            settle(60);
            EXPECT_EQ(shell->rail()->isVisible(), width == 1280) << name.toStdString();
            if (width == 480) {
                shell->drawer()->open();
                // Leaves the drawer time to finish opening, so that its tiles are measured and
                // pictured in their final place.
                settle(400);
                QWidget* panel = shell->drawer()->panel();
                const QList<QWidget*> tiles = panel->findChildren<QWidget*>(QRegularExpression("^nav:"));
                EXPECT_FALSE(tiles.isEmpty());
                for (const QWidget* tile : tiles)
                    EXPECT_LE(tile->mapTo(panel, QPoint(tile->width(), 0)).x(), panel->width()) << name.toStdString();
            }
            // Gives names such as admin_users_paper_480. The narrow picture is taken with the
            // drawer open.
            expectScreenshot(window, QStringLiteral("%1_%2_%3").arg(name, GetParam().first).arg(width));
            if (width == 480) {
                EXPECT_TRUE(shell->drawer()->isOpen());
                shell->drawer()->close();
                settle(400);
                // Measured with the drawer closed again, so that this is about the page; the
                // drawer's tiles were held against their own panel above.
                EXPECT_TRUE(cutAtTheRight(window).isEmpty())
                    << name.toStdString() << ": " << cutAtTheRight(window).join(", ").toStdString();
            }
        }
    }
    void shootDialog(QDialog& dialog, const QString& name)
    {
        for (const int width : {1280, 480}) {
            // The dialog is never wider than 560, so the picture labelled 1280 shows it at 560 and
            // the one labelled 480 at 480.
            dialog.resize(std::min(width, 560), 640);
            settle(60);
            expectScreenshot(dialog, QStringLiteral("%1_%2_%3").arg(name, GetParam().first).arg(width));
        }
    }

    ThemeController theme;
    QColor canvas;
};

// Each page comes with a condition that holds only when its data has arrived; a picture taken
// sooner would show loading states and differ from run to run.
TEST_P(AdminLooks, EveryPageOfTheConsole)
{
    auto* dashboard = new AdminDashboardScreen(*container);
    shootPage(dashboard, "/admin", "admin_dashboard", [&] {
        const auto* value = dashboard->findChild<QLabel*>("statValue");
        return value && dashboard->findChildren<AdminStatCard*>().size() == 12;
    });

    auto* searching = new AdminDashboardScreen(*container);
    searching->searchBar()->field()->setText("harbour");
    shootPage(searching, "/admin", "admin_dashboard_search", [&] {
        const auto* sitesHeader = searching->findChild<QLabel*>("sitesSection");
        const auto* usersHeader = searching->findChild<QLabel*>("usersSection");
        // Harbour Cafe and Harbour Deli match among the sites, and Mere alone among the users.
        return sitesHeader && usersHeader && sitesHeader->text() == "Sites (2)" && usersHeader->text() == "Users (1)";
    });

    auto* sitesPage = new AdminAllSitesScreen(*container);
    shootPage(sitesPage, "/admin/sites", "admin_sites",
              [&] { return sitesPage->page()->subtitleLabel()->text() == "5 sites"; });

    auto* create = new AdminCreateSiteScreen(*container, QString("acct1"), QString("Harbour Cafe"), QString("site0"));
    shootPage(create, "/admin/sites/create", "admin_create_site",
              [&] { return create->joinBanner()->isVisible() && create->copyRadio()->isVisible(); });

    auto* configure = new AdminSiteConfigureScreen(*container, "site0", "acct1");
    shootPage(configure, "/admin/sites/site0/configure", "admin_configure", [&] {
        // The last use is read separately from the form, so waiting for the form alone would be
        // too soon. No transactions were seeded, hence this text.
        return configure->lastUsedLine() && configure->lastUsedLine()->text() == "Last used: no recorded transactions";
    });

    auto* users = new AdminUsersScreen(*container);
    shootPage(users, "/admin/users", "admin_users",
              [&] { return users->page()->subtitleLabel()->text() == "3 users"; });
}

TEST_P(AdminLooks, TheDeleteConfirmationAndAFinishedReset)
{
    QWidget host;
    paintCanvas(host, canvas);
    host.resize(800, 600);
    host.show();
    Site site;
    site.accountId = "acct1";
    site.id = "site0";
    site.name = "Harbour Cafe";

    showDeleteSiteDialog(*container, &host, site);
    QDialog* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = host.window()->findChild<QDialog*>("siteConfirmDialog")); }, 2000));
    // Right words in the wrong case; clicking confirm must leave the dialog as it is.
    confirm->findChild<QLineEdit*>("confirmPhrase")->setText("DELETE harbour cafe");
    confirm->findChild<QPushButton*>("confirm")->click();
    EXPECT_TRUE(confirm->isVisible());   // the wrong case starts nothing
    shootDialog(*confirm, "admin_delete_site");
    confirm->reject();
    settle();

    showResetSiteDialog(*container, &host, site);
    QDialog* reset = nullptr;
    // The rejected dialog has the same object name and may still be a child of the window, so the
    // visible one is picked.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QDialog* dialog : host.window()->findChildren<QDialog*>("siteConfirmDialog"))
            if (dialog->isVisible())
                reset = dialog;
        return reset != nullptr;
    }, 2000));
    reset->findChild<QCheckBox*>("createBackup")->setChecked(false);
    reset->findChild<QLineEdit*>("confirmPhrase")->setText("RESET");
    reset->findChild<QPushButton*>("confirm")->click();
    QDialog* progress = nullptr;
    // Waits for success or failure, whichever comes, so that a failed reset ends the wait at once
    // instead of running to the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        progress = host.window()->findChild<QDialog*>("siteProgressDialog");
        return progress && (progress->findChild<QLabel*>("successHeading") || progress->findChild<QLabel*>("failureText"));
    }, 15000));
    // The message is put together only when the check fails, that is, when the label exists, so a
    // null label is not read.
    ASSERT_FALSE(progress->findChild<QLabel*>("failureText")) << progress->findChild<QLabel*>("failureText")->text().toStdString();
    EXPECT_EQ(progress->findChild<QLabel*>("successHeading")->text(), "Reset Complete!");
    shootDialog(*progress, "admin_reset_done");
    progress->findChild<QPushButton*>("close")->click();
}

// The light theme paper and the dark one dusk. The name becomes part of the test's name, where
// GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Presets, AdminLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo::test
