// "Who changed what": names by staff, then the signed-in user, then the user records; the
// empty report, the cards' lines, a pull that reads again, and the pictures.

#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_user.h"
#include "core/session/staff_list.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/data/users_repository.h"
#include "features/settings/ui/reports/stock_changes_report_screen.h"

#include <QApplication>
#include <QLabel>
#include <QDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace stock_changes_screen_test_cases {

// StockChangesUsers has to hand its base class a documents client. One static instance, built on
// the first call, serves each fake; getUserById answers without touching it.
DecimalDocumentClient& stockChangesUnreadDocuments()
{
    static DecimalDocumentClient documents(nullptr);
    return documents;
}

// The user records: one known user, a read that fails for "broken".
class StockChangesUsers : public UsersRepository {
public:
    StockChangesUsers() : UsersRepository(stockChangesUnreadDocuments(), {}) {}
    // Three outcomes by id: "broken" throws, "u-owner" gives a full user, and the rest give
    // nullopt. Inside a coroutine the exception is kept in the task and comes out where the task
    // is awaited.
    QCoro::Task<std::optional<AppUser>> getUserById(QString userId) const override
    {
        // Counted before the throw, so a failed read counts as well.
        ++reads;
        if (userId == QLatin1String("broken"))
            throw std::runtime_error("Connection refused");
        if (userId != QLatin1String("u-owner"))
            co_return std::nullopt;
        AppUser user;
        user.id = userId;
        user.firstName = QStringLiteral("Olive");
        user.lastName = QStringLiteral("Owner");
        co_return user;
    }
    // Mutable because getUserById is const in the base class and still has to count.
    mutable int reads = 0;
};

Staff stockChangesMember(const char* id, const char* name)
{
    Staff member;
    member.id = QString::fromLatin1(id);
    member.username = member.id;
    member.name = QString::fromLatin1(name);
    return member;
}

// Splits value evenly between adjustments and wastage, so the card's total is value again: -12
// becomes -6 and -6. Counted lines keep their default unless a test sets them.
StaffStockChanges stockChangesOf(std::optional<QString> user, int adjusted, int wasted, double value)
{
    StaffStockChanges changes;
    changes.user = std::move(user);
    changes.adjusted = {adjusted, value / 2};
    changes.wasted = {wasted, value / 2};
    // One reason carries the whole wastage half. With wasted at 0 the entry is still there,
    // holding a count of 0.
    changes.reasons = {{wasted, MovementReason::expired, value / 2}};
    return changes;
}

TEST(StockChangeNames, StaffThenTheSignedInUserThenTheUserRecords)
{
    const QList<Staff> staff{stockChangesMember("s-ana", "Ana")};
    AppUser me;
    me.id = QStringLiteral("u-me");
    // No first or last name is set, so the signed-in user's name has to fall back to the email.
    me.email = QStringLiteral("sam@harbourcafe.nz");
    const QHash<QString, QString> users{{"u-owner", "Olive Owner"}};
    EXPECT_EQ(stockChangeName(QStringLiteral("s-ana"), staff, me, users), "Ana");
    EXPECT_EQ(stockChangeName(QStringLiteral("u-me"), staff, me, users), "sam@harbourcafe.nz");
    EXPECT_EQ(stockChangeName(QStringLiteral("u-owner"), staff, me, users), "Olive Owner");
    EXPECT_EQ(stockChangeName(QStringLiteral("gone"), staff, me, users), "Removed user");
    EXPECT_EQ(stockChangeName(std::nullopt, staff, me, users), "Not recorded");
    // A null QString inside the optional must read the same as no user at all.
    EXPECT_EQ(stockChangeName(QString(), staff, me, users), "Not recorded");
    // The third line holds the counts. QList::value gives an empty string when the line is absent,
    // so a short list fails the comparison instead of going out of range.
    EXPECT_EQ(stockChangeCardLines(stockChangesOf("s-ana", 1, 3, -12), "Ana").value(2),
              "1 adjustment · 3 wastage entries");
    // A count of 0 is left out along with its separator, and 2 takes the plural.
    EXPECT_EQ(stockChangeCardLines(stockChangesOf("s-ana", 2, 0, 4), "Ana").value(2), "2 adjustments");
}

class StockChangesScreen : public testing::Test {
protected:
    // Set for the whole suite and cleared in TearDownTestSuite, so the override does not carry
    // over to other suites in the same process.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    // Builds a new container for each call. The report provider copies m_report each time it runs,
    // so a test can change m_report and refresh to get the new list without opening again.
    void open(QList<StaffStockChanges> report)
    {
        m_report = std::move(report);
        AppUser me;
        me.id = QStringLiteral("u-me");
        me.firstName = QStringLiteral("Sam");
        me.lastName = QStringLiteral("Taylor");
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            stockChangesReportProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<StaffStockChanges>> {
                ++reads;
                co_return m_report;
            }),
            staffListFutureProvider.overrideWithValue(QList<Staff>{stockChangesMember("s-ana", "Ana")}),
            currentUserProvider.overrideWithValue(std::optional<AppUser>(me)),
            usersRepositoryProvider.overrideWithValue(users),
        });
    }

    // Shared with the container, which lets a test look at the read count after the screen has
    // used the fake.
    std::shared_ptr<StockChangesUsers> users = std::make_shared<StockChangesUsers>();
    QList<StaffStockChanges> m_report;
    int reads = 0;
    // Declared last so it is destroyed first: the provider's lambda captures this and uses
    // m_report and reads.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(StockChangesScreen, NamesEachPersonAndReadsAgainOnAPull)
{
    // One row for each way a name is found: staff, signed-in user, user record, failed read, and
    // no user.
    open({stockChangesOf("s-ana", 1, 3, -12), stockChangesOf("u-me", 2, 0, -4), stockChangesOf("u-owner", 1, 1, 2),
          stockChangesOf("broken", 0, 1, -1), stockChangesOf(std::nullopt, 1, 0, 1)});
    StockChangesReportScreen screen(*container);
    screen.resize(800, 900);
    screen.show();
    // Waits on the name that needs a user record, since it arrives later than those from staff or
    // the session.
    ASSERT_TRUE(test::waitUntil([&] { return screen.texts().contains("Olive Owner"); })) << screen.texts().join("|").toStdString();
    const QStringList texts = screen.texts();
    EXPECT_EQ(texts.value(0), "Adjustments, wastage and finished stocktakes over the last 28 days. Sales are not here.");
    // "Removed user" here comes from the "broken" row: a failed read ends in the same words as a
    // missing record.
    for (const char* name : {"Ana", "Sam Taylor", "Olive Owner", "Removed user", "Not recorded"})
        EXPECT_TRUE(texts.contains(name)) << name;
    EXPECT_TRUE(texts.contains("-$12.00"));
    EXPECT_TRUE(texts.contains("1 adjustment · 3 wastage entries"));
    EXPECT_NE(screen.findChild<QWidget*>("stock-changes-none"), nullptr);
    // One read for u-owner and one for broken.
    EXPECT_EQ(users->reads, 2);   // staff and the signed-in user are never read again

    m_report = {};
    screen.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return screen.texts().contains("Nobody has changed a stock number in the last 28 days."); }));
    // One read on opening and one from refresh().
    EXPECT_EQ(reads, 2);
}

// Each card keyed by its user, its total red below zero, the counts that are above 0 and one
// line per reason.
TEST_F(StockChangesScreen, EachCardIsKeyedByItsUserWithItsCountsAndReasons)
{
    StaffStockChanges counter = stockChangesOf("s-ana", 1, 3, -12);
    // Counted lines worth 0 leave the total at -6 + -6 + 0 = -12 while adding a third count to the
    // line.
    counter.counted = {2, 0};
    // Built by hand instead of through stockChangesOf so that reasons stays empty and the card
    // ends after its counts.
    StaffStockChanges counted;
    counted.user = QStringLiteral("u-me");
    counted.counted = {1, 3.5};
    open({counter, counted});
    StockChangesReportScreen screen(*container);
    screen.resize(800, 900);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.texts().contains("Sam Taylor"); }));
    QWidget* ana = screen.findChild<QWidget*>("stock-changes-s-ana");
    ASSERT_NE(ana, nullptr);
    QStringList lines;
    QString totalTone;
    // The labels are compared in the order findChildren returns them, so the order of creation
    // within the card is part of what is checked.
    for (QLabel* label : ana->findChildren<QLabel*>()) {
        lines << label->text();
        if (label->text() == "-$12.00")
            totalTone = label->property("textTone").toString();
    }
    // The reason shows -$6.00, the wastage half, and not the card's total.
    EXPECT_EQ(lines, (QStringList{"Ana", "-$12.00", "1 adjustment · 3 wastage entries · 2 counted lines", "Expired (3)", "-$6.00"}));
    EXPECT_EQ(totalTone, "statusFail");
    QWidget* me = screen.findChild<QWidget*>("stock-changes-u-me");
    ASSERT_NE(me, nullptr);
    QStringList mine;
    for (QLabel* label : me->findChildren<QLabel*>())
        mine << label->text() + "|" + label->property("textTone").toString();
    EXPECT_EQ(mine, (QStringList{"Sam Taylor|ink", "$3.50|ink", "1 counted line|muted"}));
}

TEST_F(StockChangesScreen, PicturesOfTheReport)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            open({stockChangesOf("s-ana", 1, 3, -12), stockChangesOf("u-me", 2, 0, 4.5), stockChangesOf(std::nullopt, 1, 0, 1)});
            // Scoped to the loop body, so the screen is gone before the next open() replaces the
            // container it refers to.
            StockChangesReportScreen screen(*container);
            screen.resize(width, 800);
            screen.show();
            ASSERT_TRUE(test::waitUntil([&] { return screen.texts().contains("Sam Taylor"); }));
            // Runs the events still queued, such as layout and paint, before the picture is taken.
            QApplication::processEvents();
            EXPECT_TRUE(screen.texts().contains("Ana"));
            // Preset and width are both in the name, so the four pictures do not overwrite one
            // another.
            test::expectScreenshot(screen, QStringLiteral("stock_changes_report_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace stock_changes_screen_test_cases
