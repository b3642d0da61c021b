// The back office on a first day, end to end: after a sale the manager adds a staff member and
// exports the day's journal to a file of their choosing.

#include "app_on_stack.h"
#include "save_dialog.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/snack_bar.h"
#include "features/accounting/ui/accounting_page.h"
#include "features/settings/model/staff.h"
#include "features/settings/ui/staff/users_page.h"
#include "utils/dynamo_attributes.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// Follows one trading day into the back office. The test body signs in, makes a sale and pays it
// in cash and by card; only then do the two helpers run, because the exported journal is for the
// day of that sale. One helper adds a member through the dialogs and compares the page with the
// table, the other saves the journal and reads the file back. A fatal assertion only returns from
// the helper it stands in, so the test wraps each call in ASSERT_NO_FATAL_FAILURE to stop there
// too.
class BackOffice : public AppOnLocalStack {
protected:
    // Takes labels that are not hidden below `root`, even if `root` itself is not on screen.
    // `root` must not be null.
    static QStringList shownTexts(QWidget* root)
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        return texts;
    }
    // Empty when no snack bar is visible, so a wait that compares it with a message just keeps
    // polling.
    QString snack() const
    {
        const SnackBar* bar = shown<SnackBar>();
        return bar ? bar->text() : QString();
    }
    // The site's staff items as DynamoDB Local holds them, read consistently.
    QList<QJsonObject> staffItems() const
    {
        // Staff share the site's partition with its other records, so the sort key's prefix picks
        // them out. The consistent read lets a poll see a member as soon as the write is done.
        const QJsonObject answer =
            dynamoCall(QStringLiteral("Query"),
                       {{"TableName", data().name()},
                        {"ConsistentRead", true},
                        {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :staff)"},
                        {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#" + login().siteId}}},
                                                                  {":staff", QJsonObject{{"S", "STAFF#"}}}}}});
        QList<QJsonObject> items;
        // An answer without "Items" gives an empty list, which the polling caller takes as not
        // stored yet.
        for (const QJsonValue& item : answer.value("Items").toArray())
            items << ddbToJson(item.toObject());
        return items;
    }
    void addAStaffMember();
    void exportTodaysJournal();

    QTemporaryDir saved;
};

void BackOffice::addAStaffMember()
{
    m_phase = QStringLiteral("add_staff");
    fromTheMenu(QStringLiteral("staff"), QStringLiteral("Staff"));
    UsersPage* page = waitForShown<UsersPage>();
    ASSERT_NE(page, nullptr);
    // The seeded member's row shows that the list has loaded before anything is added to it.
    ASSERT_TRUE(waitFor([&] { return page->row(shop().staffId) != nullptr; }, std::chrono::seconds(15)));
    snap("staff_page");
    tap(page->findChild<QPushButton*>(QStringLiteral("users-add")));
    QDialog* dialog = waitForNamed<QDialog>(QStringLiteral("user-dialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("user-username")), QStringLiteral("tama"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("user-initials")), QStringLiteral("TP"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("user-name")), QStringLiteral("Tama Parata"));
    tap(dialog->findChild<QPushButton*>(QStringLiteral("user-pin")));
    QDialog* pins = waitForNamed<QDialog>(QStringLiteral("set-pin-dialog"));
    ASSERT_NE(pins, nullptr);
    // The PINs on offer are buttons named by their four digits, such as "set-pin-1234", and any of
    // them will do. With no match, value(0) gives null for the assertion below instead of reading
    // past an empty list.
    QPushButton* firstPin =
        pins->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^set-pin-\\d{4}$"))).value(0);
    ASSERT_NE(firstPin, nullptr);
    // Read before the tap closes the dialog; it is checked against the stored record at the end.
    const QString pin = firstPin->text();
    tap(firstPin);
    ASSERT_TRUE(waitFor([&] { return !pins->isVisible(); }));
    snap("new_member");
    tap(dialog->findChild<QPushButton*>(QStringLiteral("user-save")));

    // The member is in the cloud table, its PIN only as a hash, and on the page.
    QJsonObject added;
    // Ends on either outcome, the stored item or an alert, so a refused save fails at once and not
    // after 20 seconds.
    const bool stored = waitFor(
        [&] {
            for (const QJsonObject& item : staffItems())
                if (item.value("uname").toString() == QStringLiteral("tama"))
                    added = item;
            return !added.isEmpty() || shown<AlertDialog>() != nullptr;
        },
        std::chrono::seconds(20));
    snap("saved_member");
    // The message is built only when the assertion fails, that is, when there is a dialog, so
    // shownTexts is not handed null here.
    ASSERT_EQ(shown<AlertDialog>(), nullptr) << shownTexts(shown<AlertDialog>()).join('|').toStdString();
    // `stored` is also true when only an alert ended the wait, so the item itself is checked as
    // well.
    ASSERT_TRUE(stored && !added.isEmpty());
    EXPECT_EQ(added.value("name").toString(), "Tama Parata");
    EXPECT_EQ(added.value("initials").toString(), "TP");
    EXPECT_FALSE(added.contains("pin"));
    // The sort key is the prefix and then the id: "STAFF#42" gives "42".
    const QString id = added.value("sk").toString().mid(QStringLiteral("STAFF#").size());
    ASSERT_TRUE(waitFor([&] { return page->row(id) != nullptr; }, std::chrono::seconds(15)));
    snap("member_listed");
    // The id comes from the sort key, so it is put into the record before Staff reads it. The PIN
    // tapped earlier must then match what was stored.
    QJsonObject record = ddbToJson(data().item("SITE#" + login().siteId, "STAFF#" + id).value_or(QJsonObject()));
    record.insert(QStringLiteral("id"), id);
    EXPECT_TRUE(Staff::fromMap(record).pinMatches(pin));
}

void BackOffice::exportTodaysJournal()
{
    m_phase = QStringLiteral("journal");
    fromTheMenu(QStringLiteral("sales"), QStringLiteral("Bookkeeping"));
    AccountingPage* books = waitForShown<AccountingPage>();
    ASSERT_NE(books, nullptr);
    tap(books->findChild<QToolButton*>(QStringLiteral("nextDay")));  // from yesterday to today
    QPushButton* exporting = nullptr;
    // The button is looked up again on each poll and tapped only once it is visible and enabled,
    // as a click on a disabled button does nothing.
    ASSERT_TRUE(waitFor(
        [&] {
            exporting = books->findChild<QPushButton*>(QStringLiteral("exportCsv"));
            return exporting && exporting->isVisible() && exporting->isEnabled();
        },
        std::chrono::seconds(20)));
    snap("todays_journal");
    tap(exporting);
    ASSERT_TRUE(waitFor([&] { return shownSaveDialog() != nullptr; }));
    snap("save_dialog");
    // The name proposed carries the journal's day, the shop's today.
    const QString proposed = shownSaveDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    // For a site "abc" the name must look like "accounting_abc_2024-05-01.csv"; the group captures
    // the date.
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("^accounting_%1_(\\d{4}-\\d{2}-\\d{2})\\.csv$").arg(login().siteId))
            .match(proposed);
    ASSERT_TRUE(named.hasMatch()) << proposed.toStdString();
    // The day comes from the proposed name and not from the test's own clock, so the rows are
    // compared with the day the application chose.
    const QDate day = QDate::fromString(named.captured(1), Qt::ISODate);
    const QString path = saved.filePath(QStringLiteral("journal today.csv"));
    ASSERT_TRUE(answerSaveDialog(path));
    // The message names the file without its folder. Waiting for it keeps the test from opening
    // the file too early.
    ASSERT_TRUE(waitFor([&] { return snack() == QStringLiteral("Saved journal today.csv"); })) << snack().toStdString();
    snap("saved");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString csv = QString::fromUtf8(file.readAll());
    // Skipping empty parts drops the piece after a final line break, which would otherwise count
    // as a row.
    const QStringList rows = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 3) << csv.toStdString();
    EXPECT_EQ(rows.first(), "*Narration,*Date,Description,*AccountCode,*TaxRate,*Amount");
    // The file name has the ISO form and the rows have day first: 2024-05-01 becomes 01/05/2024.
    const QString today = day.toString(QStringLiteral("dd/MM/yyyy"));
    for (const QString& row : rows.mid(1)) {
        EXPECT_TRUE(row.startsWith("POS daily sales summary " + login().siteName + " ")) << row.toStdString();
        // The commas on both sides make the date a whole field, not part of the narration.
        EXPECT_TRUE(row.contains("," + today + ",")) << row.toStdString();
        EXPECT_TRUE(row.contains(",No GST,")) << row.toStdString();
    }
}

TEST_F(BackOffice, AfterASaleTheManagerAddsAStaffMemberAndExportsTheDaysJournal)
{
    m_phase.clear();  // the sale's steps are the first sale's
    ASSERT_NO_FATAL_FAILURE(signInAndPickTheSite());
    ASSERT_NO_FATAL_FAILURE(unlockWithThePin());
    ASSERT_NO_FATAL_FAILURE(addProducts(plainProducts()));
    // A finished sale is replaced by a cart with another id, which is what the wait after the
    // payments looks for.
    const QString sale = cart().id;
    ASSERT_NO_FATAL_FAILURE(goToPayment());
    // The keypad counts in cents, so "500" is $5.00 and the card takes the rest.
    ASSERT_NO_FATAL_FAILURE(payCash(QStringLiteral("500")));
    ASSERT_NO_FATAL_FAILURE(payCard());
    ASSERT_TRUE(waitFor([&] { return cart().id != sale; }, std::chrono::seconds(20)));

    ASSERT_NO_FATAL_FAILURE(addAStaffMember());
    ASSERT_NO_FATAL_FAILURE(exportTodaysJournal());
}

}  // namespace
