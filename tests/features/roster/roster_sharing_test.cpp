/*
 * Runs the roster's PDF sharing from tap to snack bar, with the save dialog replaced by a
 * coroutine that waits on a result the test sets. Sharing proposes a file name, suspends until a
 * path or a cancel arrives, then writes the PDF, and the tests read the outcome from the snack
 * bar, the sharing flag and the disk. Setting the answer late holds a share open so that another
 * can be tried meanwhile; setting it first lets the share run straight through.
 */
#include "fake_clock.h"
#include "pdf_tools.h"
#include "run_task.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "features/roster/services/roster_controller.h"
#include "features/roster/ui/roster_sharing.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

class OpenerNobodyWatches : public UrlOpener {
public:
    QCoro::Task<bool> openExternal(QUrl) override { co_return true; }
    void copyToClipboard(const QString&) override {}
};

// A share sheet whose save the test answers: a path, or none for a cancelled dialog.
class RosterSharing : public testing::Test {
protected:
    void SetUp() override
    {
        clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(9, 7), QTimeZone("Pacific/Auckland")));
        Site site;
        site.id = QStringLiteral("s1");
        // The apostrophe and the accented letter are here for the file name, which drops both and
        // keeps the ampersand: "Joes Caf & Bar roster 10-16 Mar 2025.pdf".
        site.name = QStringLiteral("Joe's Café & Bar");
        auto sheet = std::make_shared<DesktopShareSheet>(
            [this](QString fileName, QString) -> QCoro::Task<std::optional<QString>> {
                proposed.append(fileName);
                const std::optional<QString> path = co_await *answer;
                co_return path;
            },
            std::make_shared<OpenerNobodyWatches>());
        // The clock is a fixture member, so its shared_ptr gets a deleter that does nothing. The
        // container is declared after the clock and is therefore destroyed before it.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(sheet)),
        });
        window.resize(800, 600);
        window.show();
        Shift draft = Shift::create(ShiftFields{.date = "2025-03-11", .from = "09:00", .to = "17:00", .staffId = "a"});
        Staff ana;
        ana.id = QStringLiteral("a");
        ana.username = QStringLiteral("ana");
        view = RosterWeekView(rosterWeekDays(week), {ana}, {draft}, clock.timeZone());
    }
    QString snack() const
    {
        // A hidden snack bar counts as no message, the same as when none was ever made.
        const SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    bool sharing() { return container->read(rosterSharingProvider); }

    const QDate week{2025, 3, 10};
    test::FakeClock clock;
    std::shared_ptr<SharedResult<std::optional<QString>>> answer = std::make_shared<SharedResult<std::optional<QString>>>();
    QStringList proposed;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    RosterWeekView view;
};

TEST_F(RosterSharing, ASecondTapWhileSharingBuildsNothingAndASaveSaysWhereItWent)
{
    QTemporaryDir folder;
    QCoro::Task<void> first = shareRosterWeek(*container, &window, week, view);
    // The first share is still suspended on the unanswered save, so this one must finish by
    // itself. One proposed name, not two, shows that it never reached the sheet.
    QCoro::Task<void> second = shareRosterWeek(*container, &window, week, view);
    test::runTask(std::move(second));
    EXPECT_TRUE(sharing());
    EXPECT_EQ(proposed, QStringList{"Joes Caf & Bar roster 10-16 Mar 2025.pdf"});

    const QString path = folder.filePath("roster.pdf");
    answer->setValue(path);
    test::runTask(std::move(first));
    EXPECT_FALSE(sharing());
    EXPECT_EQ(snack(), "Saved roster.pdf");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = test::pdfText(saved.readAll());
    EXPECT_TRUE(text.contains("Roster Mon 10 Mar - Sun 16 Mar"));
    EXPECT_TRUE(text.contains("DRAFT"));
    EXPECT_TRUE(text.contains("Printed 12 Mar 2025, 09:07"));
}

TEST_F(RosterSharing, ACancelledSaveSaysNothing)
{
    answer->setValue(std::nullopt);
    test::runTask(shareRosterWeek(*container, &window, week, view));
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_EQ(snack(), "");
    EXPECT_FALSE(sharing());
}

TEST_F(RosterSharing, ASaveThatFailsSaysWhyAfterItsLeadAndLetsTheUserTryAgain)
{
    QTemporaryDir folder;
    // The folder "gone" is never created, so the file cannot be opened for writing.
    const QString nowhere = folder.filePath("gone/roster.pdf");
    answer->setValue(nowhere);
    test::runTask(shareRosterWeek(*container, &window, week, view));
    // The reason after the path comes from the system and can differ, so the check stops at the
    // colon before it.
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Could not share the roster: Could not save ") + nowhere + ": "))
        << snack().toStdString();
    EXPECT_FALSE(sharing());
    EXPECT_FALSE(QFile::exists(nowhere));
}

}  // namespace
}  // namespace brelvo
