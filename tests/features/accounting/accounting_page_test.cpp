/*
 * Drives the bookkeeping page in a window, over a provider container whose clock, site, orders,
 * cash-ups and save path come from the fixture. A test fills those fields and calls `open()`,
 * which builds the container once and a page each time, then reads the journal view. An export
 * goes through the share sheet to a file in a temporary folder, and its record comes back through
 * `HeldSite` into `cloudSite`. The site shown is fixed when the container is built; orders and
 * cash-ups are looked up at each read. The last tests picture the page in two themes and two
 * widths.
 */
#include "fake_clock.h"
#include "features/accounting/journal_days.h"
#include "features/pos/till_fixture.h"
#include "recording_url_opener.h"
#include "run_task.h"
#include "save_dialog.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/accounting/services/daily_journal.h"
#include "features/accounting/services/journal_builder.h"
#include "features/accounting/ui/accounting_page.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/services/cashup_service.h"
#include "routing/area_go_from.h"
#include "utils/logging_providers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {

// The site as the cloud holds it, its writes kept.
class HeldSite : public SiteRemoteRepository {
public:
    // Keeps a reference to the caller's site, so whatever the page writes can be checked there;
    // that site must outlive the repository.
    explicit HeldSite(Site& site) : SiteRemoteRepository(m_table), m_site(site) {}
    QCoro::Task<std::optional<Site>> fetchSite(QString, QString) const override
    {
        // Hands out a copy: changes made to it reach the held site only through `upsertSite`.
        co_return std::optional<Site>(m_site);
    }
    QCoro::Task<Site> upsertSite(Site site) const override
    {
        // Each write raises the version by one and returns the site as stored. The method can be
        // const and still write because `m_site` is a reference.
        ++site.ver;
        m_site = site;
        co_return site;
    }

private:
    // Only there to satisfy the base class's constructor. It has no client, so a test may use just
    // the two methods overridden above, which do not touch it.
    DynamoService m_table{nullptr, [] { return QString(); }};
    Site& m_site;
};

// Harbour Cafe on the 15th of December 2026 in Auckland, its orders held per day.
class AccountingScreen : public testing::Test {
protected:
    // Set for the whole suite, so that checks and pictures need not wait for animations.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    // Clears the override, which would otherwise stay in force for the suites that run later in
    // the same process.
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    AccountingScreen()
    {
        clock.setTimeZone(kAuckland);
        // Makes the 14th, the day of the worked example, yesterday: the day the page opens on when
        // it is given no date.
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0), kAuckland));
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Harbour Cafe");
        // The site shown and the site in the cloud start equal but are separate copies, so a write
        // to the cloud leaves `site` as it was. `held` already refers to `cloudSite`, and the
        // assignment fills it in place.
        cloudSite = site;
        days.insert(kExampleDay.date(), workedExample());
    }

    // Opens a page on `date`, or on the day already selected when there is none. `shown` replaces
    // `site` as the current site, and `withSite` false leaves no site at all. Both count only when
    // the container is built: a test that wants another site must reset `container` first.
    void open(std::optional<QDateTime> date = std::nullopt, std::optional<Site> shown = std::nullopt, bool withSite = true)
    {
        // Kept from one `open()` to the next, since the selected day lives in the container and
        // must survive a new page.
        if (!container) {
            container = std::make_unique<ProviderContainer>(std::vector<Override>{
                clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                currentSiteProvider.overrideWithValue(withSite ? std::optional<Site>(shown.value_or(site))
                                                               : std::nullopt),
                siteRemoteRepositoryProvider.overrideWithValue(std::static_pointer_cast<SiteRemoteRepository>(held)),
                cartsListFutureProvider.overrideWith(
                    [this](Ref&, const OrdersWindow& range) -> QCoro::Task<QList<Cart>> {
                        ++reads;
                        // The orders whose instant falls in the window, as the table's key range reads them.
                        QList<Cart> read;
                        // The key a cart was inserted under plays no part in the read: all days
                        // are gone through and the timestamp alone decides, so a test may put
                        // carts of two days under one key.
                        for (const QList<Cart>& day : std::as_const(days))
                            for (const Cart& cart : day) {
                                // The timestamp carries its UTC offset, and QDateTime compares
                                // instants, so a cart from +13:00 is placed correctly in a window
                                // given in another zone. Both ends of the window count as inside.
                                const QDateTime at = QDateTime::fromString(cart.timestamp, Qt::ISODate);
                                if (at >= range.first && at <= range.second)
                                    read.append(cart);
                            }
                        co_return read;
                    }),
                cashupsAroundDayFutureProvider.overrideWith(
                    [this](Ref&, const QDate&) -> QCoro::Task<QList<Cashup>> { co_return QList<Cashup>(cashups); }),
                wastageLogsFutureProvider.overrideWith(
                    [](Ref&, const WastageWindow&) -> QCoro::Task<QList<WastageLog>> {
                        co_return QList<WastageLog>{};
                    }),
                shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(sheet)),
                areaGoFromProvider.overrideWithValue(
                    std::make_shared<AreaGoFrom>([this](const QWidget*, const QString& name, const PathParameters&,
                                                        const QueryParameters&) { went << name; })),
            });
        }
        // The new page is built before the assignment destroys an old one, so tests that open
        // again reset `page` first.
        page = std::make_unique<AccountingPage>(*container,
                                                ShellLinks{.helpUrl = [](const QString& route) {
                                                    // The link ends in the route it was asked for, which
                                                    // lets the help test see which route the page
                                                    // passes.
                                                    return std::optional(QStringLiteral("https://help.brelvo.invalid/") + route);
                                                }},
                                                date);
        window.resize(1280, 900);
        // The window outlives its pages, so the layout is made on the first `open()` and used
        // again after that.
        if (!window.layout())
            (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(page.get());
        window.show();
        settle();
    }
    // Waits up to three seconds for the journal view to exist. A timeout is not reported here: the
    // tests assert on `journalView()` before they use it.
    void settle()
    {
        (void)QTest::qWaitFor([&] { return page->journalView() != nullptr; }, 3000);
        // Handling one round of events can post more, such as a layout after a resize, so a few
        // rounds are run.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QString snack() const
    {
        // A missing bar and a hidden one both give an empty string, so waiting for a non-empty
        // text is waiting for a message.
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Visible widgets whose right edge lies past the window's, outside the sideways-scrolling lines.
    QStringList cutAtTheRight() const
    {
        QStringList cut;
        const QWidget* lines = window.findChild<QScrollArea*>("journalLines");
        // The scroll area itself is still checked, as a widget is not its own ancestor; only what
        // lies inside it may run past the edge.
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible() || (lines && lines->isAncestorOf(widget)))
                continue;
            // The right edge in the window's coordinates, whatever the nesting. One pixel over is
            // allowed: in a window 480 wide, 481 passes and 482 is listed.
            const int right = widget->mapTo(&window, QPoint(widget->width(), 0)).x();
            if (right > window.width() + 1)
                cut << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
        }
        return cut;
    }

    // Given to the container through a pointer that does not own it, so it must stay declared
    // before `container`.
    FakeClock clock;
    Site site;
    Site cloudSite;  // as the cloud holds it
    // Holds a reference to `cloudSite` and so has to be declared after it.
    std::shared_ptr<HeldSite> held = std::make_shared<HeldSite>(cloudSite);
    // Looked up at each read, so a test can add or clear orders after the fixture is built, as
    // long as it does so before opening the day.
    QHash<QDate, QList<Cart>> days;
    // Returned whole for whichever day is asked; a test puts in only those that belong around the
    // day it opens.
    QList<Cashup> cashups;
    int reads = 0;
    // Keeps the addresses it is asked to open, so a test can check that a saved file was opened,
    // or that none was.
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    // The save dialog, unless the test names the path itself.
    std::optional<QString> savePath;
    // The real share sheet with only its path question replaced: with `savePath` set no dialog
    // appears, and without it the app's own dialog is asked and the test answers it.
    std::shared_ptr<DesktopShareSheet> sheet = std::make_shared<DesktopShareSheet>(
        [this](QString fileName, QString mimeType) -> QCoro::Task<std::optional<QString>> {
            if (savePath)
                co_return std::optional<QString>(*savePath);  // a copy: co_return would move the member
            co_return co_await DesktopShareSheet::askSavePath(fileName, mimeType);
        },
        opener);
    QTemporaryDir folder;
    QStringList went;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Declared last so that it is destroyed first. It is also a child of `window`, which would
    // delete it a second time if the window went before it, and it uses `container`.
    std::unique_ptr<AccountingPage> page;
};

// Takes the example from the screen to the file: the rows and badges, the save under a name the
// user chose, the bytes written, the file opened and the record kept on the site.
TEST_F(AccountingScreen, TheWorkedExampleShowsItsLinesBadgesAndBalanceAndExportsTheCsv)
{
    open(kExampleDay);
    EXPECT_EQ(page->appBar()->title(), "Bookkeeping");
    EXPECT_EQ(page->dayButton()->text(), "Mon, 14 Dec 2026");
    JournalView* journal = page->journalView();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->badgeTexts(), (QStringList{"4 settled", "4 using fallback totals", "1 account/voucher carve-outs",
                                                  "No cashup for this day"}));
    EXPECT_TRUE(journal->balanced());
    EXPECT_EQ(journal->balanceText(), "Balanced (debit $94.07 = credit $94.07)");
    // Eight journal lines and the Totals row; the export's record further down has the eight lines
    // only.
    ASSERT_EQ(journal->rows().size(), 9);
    EXPECT_EQ(journal->rows()[0], (QStringList{"200", "Sales", "Sales income (gross, ex GST)", "", "$38.02"}));
    EXPECT_EQ(journal->rows()[2], (QStringList{"090", "Cash Clearing", "Cash clearing", "$61.50", ""}));
    EXPECT_EQ(journal->rows().last(), (QStringList{"", "Totals", "", "$94.07", "$94.07"}));
    EXPECT_TRUE(journal->exportButton()->isEnabled());
    EXPECT_EQ(journal->exportNote(), "");

    // The save dialog proposes the file's name; the user saves it under another.
    journal->exportButton()->click();
    // The dialog is opened by a coroutine and need not be there when `click()` returns, so it is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSaveDialog() != nullptr; }, 3000));
    // The proposed name is made of the site's id and the journal's day, `s1` and 2026-12-14.
    EXPECT_EQ(shownSaveDialog()->findChild<QLineEdit*>("fileNameEdit")->text(), "accounting_s1_2026-12-14.csv");
    // Differs from the proposed name, so the message, the file and the opened address can only
    // match if they follow the user's choice.
    const QString path = folder.filePath("books for Dec 14.csv");
    ASSERT_TRUE(answerSaveDialog(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 3000))
        << "dialog still shown: " << (shownSaveDialog() != nullptr) << ", file: " << QFile::exists(path);
    EXPECT_EQ(snack(), "Saved books for Dec 14.csv");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QFile golden(QStringLiteral(BRELVO_ACCOUNTING_GOLDEN "/harbour_cafe_2026-12-14.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Both files are read without text translation, so line endings and the encoding have to match
    // as well.
    EXPECT_EQ(saved.readAll(), golden.readAll());
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    // The export is recorded on the site as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudSite.journalExports.size() == 1; }, 3000));
    EXPECT_EQ(cloudSite.journalExports[0].day, kExampleDay.date());
    // A credit is recorded as a negative amount: the $38.02 in the first row's credit column
    // becomes -38.02. A debit has no sign.
    EXPECT_EQ(cloudSite.journalExports[0].lines.first(), "200 -38.02");
    EXPECT_EQ(cloudSite.journalExports[0].lines.size(), 8);

    page->settingsButton()->click();
    // Only the route's name is recorded; its parameters are not checked.
    EXPECT_EQ(went, QStringList{"accountingSettings"});
}

// The 14th was exported before its cash-up was corrected: the day shows it moved since.
TEST_F(AccountingScreen, ADayWhoseFiguresMovedSinceItsExportSaysSo)
{
    // Built from the same orders, day and site id as the page will use, so the first opening finds
    // nothing that differs.
    JournalExport before = JournalExport::of(
        JournalBuilder::build(workedExample(), {}, kExampleDay, AccountMapping{}, QStringLiteral("s1"), {}));
    Site shown = site;
    shown.journalExports = {before};
    open(kExampleDay, shown);
    ASSERT_NE(page->journalView(), nullptr);
    EXPECT_FALSE(page->journalView()->badgeTexts().contains("Changed since export"));

    // The third line is Cash Clearing, 61.50 in the worked example. A record of 60.00 therefore
    // differs from the journal the page builds, and that one line is enough for the badge.
    before.lines[2] = QStringLiteral("090 60.00");
    shown.journalExports = {before};
    page.reset();
    // The container has to go too, after the page that uses it, or `open()` would keep the site
    // from the first opening.
    container.reset();
    open(kExampleDay, shown);
    ASSERT_NE(page->journalView(), nullptr);
    EXPECT_TRUE(page->journalView()->badgeTexts().contains("Changed since export"));
}

// A journal read again updates the shown one: a badge or cell that stays keeps its widget, one
// that went goes.
TEST_F(AccountingScreen, AJournalReadAgainKeepsTheBadgesAndCellsThatStay)
{
    open(kExampleDay);
    JournalView* journal = page->journalView();
    ASSERT_NE(journal, nullptr);
    // Returns the widget itself, so that the test can compare pointers and tell a kept badge from
    // a new one with the same text. Hidden pills are passed over.
    const auto pill = [&](const QString& text) -> StatusPill* {
        for (StatusPill* shown : journal->findChildren<StatusPill*>())
            if (shown->isVisibleTo(journal) && shown->label() == text)
                return shown;
        return nullptr;
    };
    const auto cell = [&](const QString& text) -> QLabel* {
        for (QLabel* shown : window.findChild<QScrollArea*>("journalLines")->findChildren<QLabel*>())
            if (shown->isVisibleTo(journal) && shown->text() == text)
                return shown;
        return nullptr;
    };
    StatusPill* noCashup = pill("No cashup for this day");
    QLabel* sales = cell("Sales");
    ASSERT_NE(noCashup, nullptr);
    ASSERT_NE(sales, nullptr);
    const int cells = int(window.findChild<QScrollArea*>("journalLines")->findChildren<QLabel*>().size());

    // One settled order less, so the count badge must change from 4 to 3 while the cash-up badge
    // stays as it is.
    QList<Cart> fewer = workedExample();
    fewer.removeLast();
    // Goes straight to the view, without the providers or a new page: it is the view's own update
    // that is tested.
    journal->setData(JournalBuilder::build(fewer, {}, kExampleDay, AccountMapping{}, QStringLiteral("s1"), {}));
    QApplication::processEvents();
    // `processEvents()` does not by itself carry out every `deleteLater()`. Sending those events
    // here makes dropped widgets really go, so the count of labels below can be exact.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(journal->badgeTexts().first(), "3 settled");
    EXPECT_EQ(pill("4 settled"), nullptr);
    // The same pointer as before, not merely the same text: the widget was kept.
    EXPECT_EQ(pill("No cashup for this day"), noCashup);
    EXPECT_EQ(cell("Sales"), sales);
    // The headings and a cell per value, nothing left over from the longer journal.
    EXPECT_EQ(window.findChild<QScrollArea*>("journalLines")->findChildren<QLabel*>().size(),
              5 * (journal->rows().size() + 1));
    // At five labels a row, the first journal's nine rows and its headings make 50 labels, so
    // `cells / 5` is 10; the shorter journal may not need more rows than that.
    EXPECT_LE(journal->rows().size() + 1, cells / 5);
}

// A till in Auckland (+13:00) sold at 00:30 on the 14th; a device at +11:00 reads the 14th's
// journal, the order's instant being 22:30 on the 13th there.
TEST_F(AccountingScreen, AnOrderIsInTheJournalOfItsOwnDayOnADeviceInAnotherZone)
{
    // This zone stands for the device's clock only; the orders below keep the till's +13:00 in
    // their timestamps.
    const QTimeZone plusEleven("Pacific/Guadalcanal");
    clock.setTimeZone(plusEleven);
    clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0), plusEleven));
    days.clear();
    Cart early = order({line(23.00)}, {paid(PaymentType::cash, 23.00)}, QStringLiteral("00:30:00+13:00"));
    // 23:50 on the 13th at the till, the day before the one read, so it must be left out although
    // it is only 40 minutes older than the other order.
    Cart dayBefore = order({line(9.20)}, {paid(PaymentType::cash, 9.20)}, QStringLiteral("23:50:00+13:00"),
                           kExampleDay.date().addDays(-1));
    // The id spells the order's UTC instant: 23:50 at +13:00 is 10:50 on the 13th.
    dayBefore.id = QStringLiteral("20261213105000#A");
    // At +11:00 the 14th begins at 13:00 UTC on the 13th, and the early sale was at 11:30 UTC. The
    // read has to reach back beyond the device's own day, and the journal then has to drop the
    // order that is not of the 14th.
    days.insert(kExampleDay.date(), {early, dayBefore});
    open(QDateTime(kExampleDay.date(), QTime(0, 0), plusEleven));
    ASSERT_NE(page->journalView(), nullptr);
    // Asks the container's provider for the journal, since the amounts are compared as numbers and
    // not as the text on the screen.
    const std::optional<DailySummaryJournal> journal =
        test::runTask(settledValue(*container, dailyJournalProvider(kExampleDay.date())));
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->settled, 1);
    const auto cash = std::find_if(journal->lines.begin(), journal->lines.end(),
                                   [](const JournalLine& line) { return line.accountName == "Cash Clearing"; });
    // Checked before the iterator is dereferenced on the next line.
    ASSERT_NE(cash, journal->lines.end());
    // Would be 32.20 if the 9.20 of the day before were counted too.
    EXPECT_EQ(cash->amount, 23);
}

TEST_F(AccountingScreen, ADateOpensThatDayWhateverWasSelectedAndNoneKeepsTheSelection)
{
    open();
    EXPECT_EQ(page->dayButton()->text(), "Mon, 14 Dec 2026");   // yesterday
    // Moves the selection to the 13th, so that it is neither the default day nor the date given
    // next.
    page->previousDayButton()->click();
    // Only the page goes. The container stays, and with it the selection that the last `open()`
    // must find.
    page.reset();
    open(QDateTime(QDate(2026, 12, 1), QTime(0, 0), kAuckland));
    EXPECT_EQ(page->dayButton()->text(), "Tue, 01 Dec 2026");
    page.reset();
    open();
    EXPECT_EQ(page->dayButton()->text(), "Tue, 01 Dec 2026");
}

// New Zealand's clocks go back on Sunday 4 April 2027, which makes that day 25 hours long. The
// steps go back over it and then forward again to today.
TEST_F(AccountingScreen, TheChevronsMoveOneCalendarDayAcrossTheClockChangeAndStopAtToday)
{
    clock.setNow(QDateTime(QDate(2027, 4, 6), QTime(10, 0), kAuckland));
    open(QDateTime(QDate(2027, 4, 5), QTime(0, 0), kAuckland));
    QStringList shown{page->dayButton()->text()};
    for (int i = 0; i < 2; ++i) {
        page->previousDayButton()->click();
        shown << page->dayButton()->text();
    }
    EXPECT_EQ(shown, (QStringList{"Mon, 05 Apr 2027", "Sun, 04 Apr 2027", "Sat, 03 Apr 2027"}));
    // Catches a step of 24 hours: from midnight on the 5th it would land at 01:00 on the 4th and
    // stay an hour off after that.
    EXPECT_EQ(container->read(accountingSelectedDateProvider).time(), QTime(0, 0));
    // Three steps lead from the 3rd to the 6th, which is today by the clock set above, so the
    // button must be disabled there.
    for (int i = 0; i < 3; ++i)
        page->nextDayButton()->click();
    EXPECT_EQ(page->dayButton()->text(), "Tue, 06 Apr 2027");
    EXPECT_FALSE(page->nextDayButton()->isEnabled());
}

TEST_F(AccountingScreen, ADayWithoutSalesHasNothingToExportAndTwoCashupsAreCounted)
{
    // Both are counted on the 10th, a day with no orders in `days`, so the badge has to give their
    // number instead of saying there is none.
    cashups = {cashupCounting(0, "2026-12-10T17:00:00.000+13:00"), cashupCounting(0, "2026-12-10T18:00:00.000+13:00")};
    open(QDateTime(QDate(2026, 12, 10), QTime(0, 0), kAuckland));
    JournalView* journal = page->journalView();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->badgeTexts(), (QStringList{"0 settled", "2 cashup(s)"}));
    EXPECT_TRUE(journal->rows().isEmpty());
    EXPECT_FALSE(journal->exportButton()->isEnabled());
    EXPECT_EQ(journal->exportNote(), "Nothing to export \u2014 no settled sales this day.");
    EXPECT_TRUE(window.findChild<QLabel*>() != nullptr);
    bool noSales = false;
    // Any visible label with the text will do; hidden ones do not count.
    for (const QLabel* label : journal->findChildren<QLabel*>())
        noSales = noSales || (label->isVisible() && label->text() == "No settled sales on this day.");
    EXPECT_TRUE(noSales);
}

// A settled order whose payment is a cent more than its sale, 10.01 against 10, so the journal has
// a debit of 10.01 and credits of 10.00.
Cart offByACent()
{
    Cart cart = order({line(10)}, {paid(PaymentType::cash, 10.01)}, "12:00:00+13:00", QDate(2026, 12, 12));
    // The totals are set by hand, with a balance of 0, so the order counts as paid in spite of the
    // cent.
    cart.total = CartTotals{.sale = 10, .tax = 1.30, .balance = 0};
    return cart;
}

TEST_F(AccountingScreen, AnUnbalancedDayIsRedWithItsResidualAndItsExportIsRefused)
{
    // Placed under its own day, so the worked example on the 14th stays balanced.
    days.insert(QDate(2026, 12, 12), {offByACent()});
    open(QDateTime(QDate(2026, 12, 12), QTime(0, 0), kAuckland));
    JournalView* journal = page->journalView();
    ASSERT_NE(journal, nullptr);
    EXPECT_FALSE(journal->balanced());
    EXPECT_EQ(journal->balanceText(), "Unbalanced \u2014 residual $0.01 (debit $10.01, credit $10.00)");
    EXPECT_FALSE(journal->exportButton()->isEnabled());
    EXPECT_EQ(journal->exportNote(), "Journal is unbalanced by $0.01 \u2014 fix the underlying data before exporting.");

    // Should the button ever be pressed, the exporter still refuses.
    journal->exportButton()->setEnabled(true);
    journal->exportButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 3000));
    // The exporter's own wording, with plain numbers and another date format, which shows that the
    // refusal did not come from the note beside the button.
    EXPECT_EQ(snack(), "Refusing to export an unbalanced journal for site s1 on 12/12/2026: residual "
                       "0.01 (debit 10.01, credit 10.0). Fix the underlying data (or the mapping) before exporting.");
    // The refusal comes before a path is asked for, so no dialog may be open.
    EXPECT_EQ(shownSaveDialog(), nullptr);
}

// A cancelled save writes and says nothing; a file that cannot be written says why.
TEST_F(AccountingScreen, ACancelledSaveSaysNothingAndOneThatFailsSaysWhy)
{
    open(kExampleDay);
    JournalView* journal = page->journalView();
    ASSERT_NE(journal, nullptr);
    journal->exportButton()->click();
    ASSERT_TRUE(cancelSaveDialog());
    // The dialog has to be gone, and one more round of events handled, before silence means
    // anything: checked sooner, a late message would be missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSaveDialog() == nullptr; }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(snack(), "");
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(opener->opened.isEmpty());

    // An empty file where the path below needs a folder, so the save must fail whatever rights the
    // user has.
    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // From here on the share sheet takes this path and no dialog is shown.
    savePath = folder.filePath("plain/books.csv");  // under a file, not a folder
    journal->exportButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 3000));
    EXPECT_TRUE(snack().startsWith("Export failed: Could not save " + *savePath + ": ")) << snack().toStdString();
    // Something must follow the prefix: the system's reason, whose wording is left open.
    EXPECT_GT(snack().size(), ("Export failed: Could not save " + *savePath + ": ").size());
    EXPECT_EQ(window.findChild<SnackBar*>()->tone(), SnackBar::Tone::danger);
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AccountingScreen, WithoutASiteItSaysSo)
{
    // The page still makes a journal view when there is no site, and that view carries the
    // message.
    open(kExampleDay, std::nullopt, false);
    ASSERT_NE(page->journalView(), nullptr);
    bool said = false;
    for (const QLabel* label : page->journalView()->findChildren<QLabel*>())
        said = said || (label->isVisible() && label->text() == "No site selected");
    EXPECT_TRUE(said);
}

TEST_F(AccountingScreen, TheHelpNamesItsSectionsAndTheFullGuide)
{
    open(kExampleDay);
    page->helpButton()->click();
    QApplication::processEvents();
    // Found through the window, so the dialog has to be one of its descendants.
    auto* help = window.findChild<QDialog*>("accountingHelp");
    ASSERT_NE(help, nullptr);
    QStringList texts;
    for (const QLabel* label : help->findChildren<QLabel*>())
        texts << label->text();
    // Converted from UTF-8 because the first title has a dash outside ASCII.
    for (const char* title : {"Accounting \u2014 how to use", "What this shows", "Before first use", "Reading the journal",
                              "Accounts and vouchers", "Wastage and discounts (cost of business)", "If a day looks off"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
    auto* guide = help->findChild<QPushButton*>("fullGuide");
    ASSERT_NE(guide, nullptr);
    // The route after the host is the one the page passed to the link function, here the settings
    // page's.
    EXPECT_EQ(guide->text(), "Full guide: https://help.brelvo.invalid/accountingSettings");
    help->findChild<QPushButton*>("close")->click();
}

// The state colour at the left border of the balance indicator, halfway down.
QColor borderColour(const QImage& picture, QWidget& window, QWidget* indicator)
{
    // Halfway down keeps the sample clear of the corners and of the borders at the top and bottom.
    const QPoint at = indicator->mapTo(&window, QPoint(0, indicator->height() / 2));
    // The picture is in device pixels and the widget's position is not: at a ratio of 2 the point
    // (24, 300) is read at (48, 600).
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)));
}

// The parameter is a preset's name and whether its dark form is used; the fixture and the reduced
// motion are inherited.
class AccountingLooks : public AccountingScreen, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(AccountingLooks, BalancedAndUnbalancedWideAndNarrow)
{
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    // Installed before the first `open()`, so the page is built under the theme whose tokens the
    // border is compared with.
    theme.install(buildPosTheme(tokens));
    days.insert(QDate(2026, 12, 12), {offByACent()});
    paintCanvas(window, tokens->canvas);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The name serves twice: it starts the picture's file name, and it tells which of the two days
    // must balance.
    for (const auto& [day, name] : {std::pair{kExampleDay.date(), "accounting"}, std::pair{QDate(2026, 12, 12), "accounting_unbalanced"}}) {
        // The container is kept, so the second page opens its day by the date it is given, not by
        // the selection left from the first.
        page.reset();
        open(QDateTime(day, QTime(0, 0), kAuckland));
        // The same page is resized from wide to narrow, so it also has to adapt after it has been
        // laid out once.
        for (const int width : {1280, 480}) {
            window.resize(width, 1000);
            settle();
            const QImage picture =
                expectScreenshot(window, QStringLiteral("%1_%2_%3").arg(name, preset).arg(width));
            JournalView* journal = page->journalView();
            ASSERT_NE(journal, nullptr);
            // Taken from what the view reports; the check after the colours makes sure that this
            // report is right for the day.
            const QColor state = journal->balanced() ? tokens->success : tokens->danger;
            const QColor border = borderColour(picture, window, journal->balanceIndicator());
            // The three channels' differences are added up and must stay under 60: 20, 25 and 10
            // off gives 55 and passes. An exact match is not asked for.
            EXPECT_LT(std::abs(border.red() - state.red()) + std::abs(border.green() - state.green())
                          + std::abs(border.blue() - state.blue()),
                      60)
                << border.name().toStdString() << " for " << state.name().toStdString();
            EXPECT_EQ(journal->balanced(), QString(name) == "accounting");
            // Only the narrow width is checked for widgets that run past the right edge.
            if (width == 480)
                EXPECT_TRUE(cutAtTheRight().isEmpty()) << cutAtTheRight().join(", ").toStdString();
        }
    }
}

// The tests are named after the preset, so a failure says which theme it was in; the names must
// differ, as GoogleTest does not accept duplicates.
INSTANTIATE_TEST_SUITE_P(Presets, AccountingLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo::test
