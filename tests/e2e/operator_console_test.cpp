// The operator console on the local stack, end to end: the users the sign-in service holds are
// listed, a site is backed up to the bucket the settings name, and its configure page shows the
// features it has.

#include "app_on_stack.h"

#include "common_widgets/status_pill.h"
#include "features/admin/ui/admin_site_configure_screen.h"
#include "features/admin/ui/admin_site_row.h"
#include "features/admin/ui/admin_users_screen.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/model/site.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

class OperatorConsole : public AppOnLocalStack {
protected:
    QStringList shownTexts(QWidget* root) const
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        return texts;
    }
    QDialog* shownDialog(const QString& name) const
    {
        for (QDialog* dialog : window.findChildren<QDialog*>(name))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    Site storedSite() const
    {
        const std::optional<QJsonObject> item =
            data().item(QStringLiteral("ACCOUNT#") + login().accountId, QStringLiteral("SITE#") + login().siteId);
        return item ? SiteRemoteRepository::fromDdb(*item) : Site{};
    }
    // Opens the site's configure page from its row's menu: the summary's chips name what the
    // site has stored (its type's chip first, when it has one), and the ticks agree. Its picture
    // when named.
    void configureShowsTheStoredFeatures(const char* picture = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(choose(waitForNamed<QToolButton>(QStringLiteral("siteActions:") + login().siteId),
                                       QStringLiteral("configure")));
        AdminSiteConfigureScreen* configure = waitForShown<AdminSiteConfigureScreen>();
        ASSERT_NE(configure, nullptr);
        QWidget* card = waitForNamed(QStringLiteral("siteDetailCard"));
        ASSERT_NE(card, nullptr);
        if (picture)
            snap(picture);
        const Site site = storedSite();
        ASSERT_FALSE(site.enabledFeatures.isEmpty());
        QStringList chips;
        for (StatusPill* pill : card->findChildren<StatusPill*>())
            if (pill->isVisible())
                chips << pill->label();
        QStringList stored;
        for (SiteFeature feature : site.enabledFeatures) {
            stored << adminFeatureLabel(feature);
            EXPECT_TRUE(configure->featureBox(feature)->isChecked()) << siteFeatureName(feature).toStdString();
        }
        for (QAbstractButton* type : configure->findChildren<QAbstractButton*>())
            if (type->objectName().startsWith(QStringLiteral("type:")) && type->isChecked())
                chips.removeOne(type->objectName().mid(5));
        EXPECT_EQ(chips, stored);
    }
    // Chooses an entry of a menu button as a person does: the button, then the entry.
    void choose(QToolButton* button, const QString& entry)
    {
        ASSERT_NE(button, nullptr);
        tap(button);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            menu = button->findChild<QMenu*>();
            return menu && menu->isVisible();
        }));
        QAction* action = menu->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
};

TEST_F(OperatorConsole, ListsTheUsersBacksTheShopUpToItsBucketAndShowsItsFeatures)
{
    m_phase = QStringLiteral("operator");
    ASSERT_NO_FATAL_FAILURE(signIn(login().operatorEmail, login().operatorPassword));
    tap(waitForNamed<QAbstractButton>(QStringLiteral("adminSites")));
    ASSERT_TRUE(waitFor([&] { return location().startsWith(QStringLiteral("/admin")); })) << location().toStdString();
    snap("console");

    // Users: the owner and the operator, each with the address they sign in with.
    tap(waitForNamed(QStringLiteral("nav:adminUsers")));
    AdminUsersScreen* users = waitForShown<AdminUsersScreen>();
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(waitFor([&] { return visibleNamed(QStringLiteral("userRow:user-1")) == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(waitFor([&] { return visibleNamed(QStringLiteral("userRow:user-2")) == 1; }));
    snap("users");
    const QStringList listed = shownTexts(users);
    EXPECT_TRUE(listed.join('|').contains(login().email)) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.join('|').contains(login().operatorEmail)) << listed.join('|').toStdString();

    // Backup to S3 from the site's row: the app's own dialogs, and the object in the bucket.
    tap(waitForNamed(QStringLiteral("nav:adminSites")));
    ASSERT_NE(waitForNamed(QStringLiteral("siteRow:") + login().siteId), nullptr);
    snap("sites");
    ASSERT_NO_FATAL_FAILURE(
        choose(waitForNamed<QToolButton>(QStringLiteral("siteActions:") + login().siteId), QStringLiteral("backup")));
    QDialog* confirm = nullptr;
    ASSERT_TRUE(waitFor([&] { return (confirm = shownDialog(QStringLiteral("backupConfirmDialog"))) != nullptr; }));
    EXPECT_EQ(confirm->parentWidget()->window(), &window) << "over the app's window, not a window of its own";
    EXPECT_TRUE(shownTexts(confirm).contains(
        QStringLiteral("s3://%1/site-backups/%2/").arg(stack->backups.name(), login().siteId)))
        << shownTexts(confirm).join('|').toStdString();
    snap("backup_confirm");
    tap(confirm->findChild<QAbstractButton*>(QStringLiteral("confirm")));
    QDialog* progress = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            progress = shownDialog(QStringLiteral("siteProgressDialog"));
            return progress
                   && (progress->findChild<QLabel*>(QStringLiteral("successHeading"))
                       || progress->findChild<QLabel*>(QStringLiteral("failureText")));
        },
        std::chrono::seconds(30)));
    snap("backup_done");
    ASSERT_EQ(progress->findChild<QLabel*>(QStringLiteral("failureText")), nullptr)
        << progress->findChild<QLabel*>(QStringLiteral("failureText"))->text().toStdString();
    QString key;
    for (const QString& line : shownTexts(progress))
        if (line.startsWith(QStringLiteral("site-backups/") + login().siteId + QStringLiteral("/backup-")))
            key = line;
    ASSERT_FALSE(key.isEmpty()) << shownTexts(progress).join('|').toStdString();
    EXPECT_TRUE(stack->backups.exists(key)) << key.toStdString();
    tap(progress->findChild<QAbstractButton*>(QStringLiteral("close")));
    ASSERT_TRUE(waitFor([&] { return shownDialog(QStringLiteral("siteProgressDialog")) == nullptr; }));

    // Configure: the summary's chips name the features the site has, as the ticks do; so they do
    // once a feature is switched off and saved.
    ASSERT_NO_FATAL_FAILURE(configureShowsTheStoredFeatures("configure"));
    AdminSiteConfigureScreen* configure = waitForShown<AdminSiteConfigureScreen>();
    ASSERT_NE(configure, nullptr);
    QCheckBox* payroll = configure->featureBox(SiteFeature::payroll);
    ASSERT_TRUE(payroll->isChecked());
    QTest::mouseClick(payroll, Qt::LeftButton, {}, QPoint(8, payroll->height() / 2));  // on its box
    ASSERT_FALSE(payroll->isChecked());
    tap(configure->findChild<QAbstractButton*>(QStringLiteral("save")));
    ASSERT_TRUE(waitFor([&] { return location() == QStringLiteral("/admin/sites"); }, std::chrono::seconds(20)))
        << location().toStdString();
    ASSERT_FALSE(storedSite().hasFeature(SiteFeature::payroll));
    ASSERT_NO_FATAL_FAILURE(configureShowsTheStoredFeatures());  // the save's message still shows
}

}  // namespace
