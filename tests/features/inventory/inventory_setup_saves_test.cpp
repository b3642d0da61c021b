/*
 * Checks how the inventory setup boxes turn typed text into writes on a site's settings. The table
 * at the top needs no widgets: text goes into setupCommitFor and a commit with its message, or
 * nothing, comes out. The fixture then puts real line edits, a till and one stored site together,
 * so a test types, leaves the box and waits for the cloud record and the snack bar. Writes are
 * counted by the record's `ver`. The last suite draws the whole screen in two presets and two
 * widths and looks for missing or cut labels.
 */
#include "features/settings/site_cloud.h"
#include "inventory_till.h"

#include "common_widgets/snack_bar.h"
#include "features/inventory/ui/inventory_setup_saves.h"
#include "features/inventory/ui/inventory_setup_screen.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "right_edge.h"
#include "screen_check.h"
#include "features/settings/services/site_service.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(SetupNumbers, KeepTwoDecimalsAtMostWithoutTrailingZeros)
{
    EXPECT_EQ(trimSetupNumber(5), "5");
    EXPECT_EQ(trimSetupNumber(7.5), "7.5");
    EXPECT_EQ(trimSetupNumber(2.25), "2.25");
    // 20.004 rounds to 20.00 at two decimals, then the zeros and the point go.
    EXPECT_EQ(trimSetupNumber(20.004), "20");
}

// One text typed into one box, judged against default settings, with the message its commit should
// carry.
struct CommitCase {
    SetupField field;
    const char* text;
    const char* message;  // "" when nothing is written
};

class SetupCommits : public testing::TestWithParam<CommitCase> {};

TEST_P(SetupCommits, WriteOnlyWhatChangedAndSayWhat)
{
    // No commit becomes a null QString, which equals the empty message of the table, so one
    // comparison covers both outcomes.
    const std::optional<SetupCommit> commit = setupCommitFor(GetParam().field, QString::fromUtf8(GetParam().text), SiteSettings{});
    EXPECT_EQ(commit ? commit->message : QString(), QString::fromUtf8(GetParam().message)) << GetParam().text;
}

// The two percentages and the value take 0, but the three day counts refuse it. A comma reads as a
// decimal point and outer spaces go, so " 7,5 " is 7.5. Numbers compare by value, so "5.0" is the
// stored 5 and writes nothing, while the tax label compares by case, so "gst" over "GST" is a
// change.
INSTANTIATE_TEST_SUITE_P(
    Fields, SetupCommits,
    testing::Values(CommitCase{SetupField::costTolerance, "5.0", ""},  // the stored 5
                    CommitCase{SetupField::costTolerance, "0", "Flagging price moves over 0%"},
                    CommitCase{SetupField::countFlagPct, "0", "Asking for a recount over 0%"},
                    CommitCase{SetupField::countFlagValue, "0", "Asking for a recount over 0 in value"},
                    CommitCase{SetupField::lowCoverDays, "0", ""}, CommitCase{SetupField::countEveryDays, "0", ""},
                    CommitCase{SetupField::expiryWarnDays, "0", ""},
                    CommitCase{SetupField::lowCoverDays, " 7,5 ", "Running out means under 7.5 days left"},
                    CommitCase{SetupField::countEveryDays, "14", "Asking to count everything every 14 days"},
                    CommitCase{SetupField::expiryWarnDays, "3", "Batches go on Use first 3 days before best before"},
                    CommitCase{SetupField::countFlagPct, "-1", ""}, CommitCase{SetupField::countFlagValue, "lots", ""},
                    CommitCase{SetupField::taxLabel, "  VAT  ", "Tax is now called VAT"},
                    CommitCase{SetupField::taxLabel, "   ", ""}, CommitCase{SetupField::taxLabel, "GST", ""},
                    CommitCase{SetupField::taxLabel, "gst", "Tax is now called gst"}));

// Seven fields of shop s1's settings, its record in DynamoDB Local.
class InventorySetupSaving : public testing::Test {
protected:
    // Declared before `till`, whose constructor already runs the binding function below and reads
    // `cloud.sites`.
    test::SiteCloud cloud;
    test::TestTable table;
    test::InventoryTill till{table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
                             [this](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
                                 bindings.push_back(siteRemoteRepositoryProvider.overrideWithValue(cloud.sites));
                                 // Comes after the till's own binding of currentSiteProvider, so
                                 // the site is read from the cloud record that the saves change,
                                 // not from the till's fixed `site`.
                                 bindings.push_back(currentSiteProvider.overrideWith(
                                     [this](Ref&) -> QCoro::Task<std::optional<Site>> {
                                         co_return cloud.stored("acc", "s1");
                                     }));
                             }};
    // Listens to the site for the whole test, and is let go in TearDown while the till's container
    // still exists.
    ProviderSubscription siteKept;
    QWidget page;
    // Indexed by the numeric value of SetupField. The layout makes `page` the parent of each box,
    // so these pointers own nothing.
    QList<QLineEdit*> fields;
    QPushButton* elsewhere = nullptr;

    void SetUp() override
    {
        // The record starts at `ver` 1, so 2 later means exactly one write and 3 means two.
        cloud.seed(test::siteAttributes("acc", "s1", "Harbour Cafe", "2026-01-01T00:00:00.000Z", 1));
        siteKept = till.container->listen(currentSiteProvider, [](const auto&) {});
        // The site loads in a coroutine. Waiting here means a test starts with the site known, and
        // a failure stops the test body from running.
        ASSERT_TRUE(test::waitUntil([&] { return till.container->read(currentSiteProvider).hasValue(); }));
        auto* column = new QVBoxLayout(&page);
        // One box for each SetupField value. With fewer, field() would index past the end of the
        // list.
        for (int i = 0; i < 7; ++i) {
            fields.append(new QLineEdit);
            column->addWidget(fields.back());
        }
        elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
        column->addWidget(elsewhere);
        page.resize(600, 500);
        page.show();
    }
    void TearDown() override { siteKept = {}; }
    QLineEdit* field(SetupField which) const { return fields.at(static_cast<int>(which)); }
};

// Return, the click and the loss of focus are each a chance to commit the same text. One of them
// must write and the others find nothing new.
TEST_F(InventorySetupSaving, EnterThenAClickElsewhereWritesOnceAndSaysSo)
{
    InventorySetupSaves saves(*till.container, &page, fields);
    saves.registerFor(SiteSettings{});
    QLineEdit* days = field(SetupField::lowCoverDays);
    days->setFocus();
    // Focus arrives through the event loop. Without it the box would have no focus to lose further
    // down.
    ASSERT_TRUE(test::waitUntil([&] { return days->hasFocus(); }));
    QTest::keyClicks(days, "7,5");
    QTest::keyClick(days, Qt::Key_Return);
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    // Takes the focus away even on a platform where clicking a button leaves it in the box.
    days->clearFocus();
    ASSERT_TRUE(test::waitUntil([&] { return cloud.stored("acc", "s1")->settings.lowCoverDays == 7.5; }));
    // The bar is looked up afresh on each try, since it is null until the message is shown.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = page.findChild<SnackBar*>();
        return bar && bar->text() == "Running out means under 7.5 days left";
    }));
    QTest::qWait(200);  // room for a second write, were there one
    EXPECT_EQ(cloud.stored("acc", "s1")->ver, 2);
}

// Neither box gets Return or loses focus, so commitAll alone has to pick up the text.
TEST_F(InventorySetupSaving, LeavingThePageSavesTheFieldStillBeingTyped)
{
    auto saves = std::make_unique<InventorySetupSaves>(*till.container, &page, fields);
    saves->registerFor(SiteSettings{});
    QTest::keyClicks(field(SetupField::taxLabel), " VAT ");
    QTest::keyClicks(field(SetupField::costTolerance), "5.0");
    saves->commitAll();
    // The saver goes at once, perhaps with its write still under way. The write has to finish
    // without it, on the container that the fixture keeps.
    saves.reset();
    ASSERT_TRUE(test::waitUntil([&] { return cloud.stored("acc", "s1")->settings.taxLabel == "VAT"; }));
    EXPECT_EQ(cloud.stored("acc", "s1")->settings.costChangeTolerancePct, 5);
}

TEST_F(InventorySetupSaving, ThePageFillsFromTheSiteAndATabOutSavesTheBoxOnce)
{
    // The fixture's own page would otherwise stay up as a second window beside the one under test.
    page.hide();
    QWidget window;
    window.resize(700, 900);
    window.show();
    // On the heap because the test deletes it before its parent window. A deleted child leaves its
    // parent's list, so the window doesn't delete it again.
    auto* screen = new InventorySetupScreen(*till.container, nullptr, &window);
    screen->resize(window.size());
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->filled(); }));
    EXPECT_EQ(screen->field(SetupField::taxLabel)->text(), "GST");
    EXPECT_EQ(screen->field(SetupField::costTolerance)->text(), "5");
    EXPECT_EQ(screen->field(SetupField::countEveryDays)->text(), "28");
    EXPECT_EQ(screen->pricesIncludeTaxTitle()->text(), "Supplier prices include GST");
    EXPECT_EQ(screen->pricesIncludeTaxLine()->text(), "Cost fields are excluding GST, which is how most wholesalers quote.");

    // Left unchanged, a box writes nothing.
    QLineEdit* tolerance = screen->field(SetupField::costTolerance);
    tolerance->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return tolerance->hasFocus(); }));
    QTest::keyClick(tolerance, Qt::Key_Tab);
    tolerance->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return tolerance->hasFocus(); }));
    // Typing has to replace the "5" in the box. Added at its end, the keys would give "52,5".
    tolerance->selectAll();
    QTest::keyClicks(tolerance, "2,5");
    QTest::keyClick(tolerance, Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return cloud.stored("acc", "s1")->settings.costChangeTolerancePct == 2.5; }));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "Flagging price moves over 2.5%";
    }));
    // Counts both Tabs: the first, over the unchanged 5, wrote nothing, and the second wrote 2.5.
    EXPECT_EQ(cloud.stored("acc", "s1")->ver, 2);

    screen->pricesIncludeTax()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->pricesIncludeTax()->isChecked(); }));
    // Read without a wait, so the switch may show its new state no sooner than the cloud has it.
    EXPECT_TRUE(cloud.stored("acc", "s1")->settings.stockPricesIncludeTax);
    EXPECT_EQ(screen->pricesIncludeTaxLine()->text(),
              "Cost fields show and read the same number your supplier prints. Stock is still valued excluding GST.");
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "Cost fields now include GST";
    }));
    EXPECT_EQ(cloud.stored("acc", "s1")->ver, 3);

    // Typed and then left by the page going: saved.
    QLineEdit* days = screen->field(SetupField::lowCoverDays);
    days->selectAll();
    QTest::keyClicks(days, "10");
    // No Tab and no Return come before this, so the screen's own end has to commit the 10.
    delete screen;
    ASSERT_TRUE(test::waitUntil([&] { return cloud.stored("acc", "s1")->settings.lowCoverDays == 10; }));
}

// Takes the seeded site and till from the fixture. The parameters are preset name, dark or not,
// and window width.
class InventorySetupPictures : public InventorySetupSaving,
                               public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(InventorySetupPictures, TheSectionsAndTheirLabelsFitTheWidth)
{
    const auto [preset, dark, width] = GetParam();
    page.hide();
    // Declared before the window and the screen, so the theme outlives the widgets drawn with it.
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    QWidget window;
    window.resize(width, 1400);
    test::paintCanvas(window, tokens->canvas);
    window.show();
    // On the stack with a parent, so it must come after `window`: it is destroyed first and leaves
    // the parent, which would otherwise delete a stack object.
    InventorySetupScreen screen(*till.container, nullptr, &window);
    screen.resize(window.size());
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.filled(); }));
    // Lets pending layout and paint events run before labels are measured and the picture is
    // taken.
    QApplication::processEvents();
    QStringList labels;
    // isVisibleTo asks whether a label would show within the screen, which leaves out those hidden
    // on purpose.
    for (QLabel* label : screen.findChildren<QLabel*>())
        if (label->isVisibleTo(&screen))
            labels.append(label->text());
    for (const char* expected : {"Supplier prices", "Deliveries", "Where you keep stock", "What needs me today", "Stocktakes",
                                 "Tell me when a price moves by", "Running out means fewer than",
                                 "Ask me to count everything every", "Count again when it is out by",
                                 "or when it is worth more than", "Storage locations"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(expected))) << expected;
    test::expectScreenshot(window, QStringLiteral("inventory_setup_%1_%2").arg(QLatin1String(preset)).arg(width));
    const QStringList cut = test::cutByWhatHoldsThem(screen);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Presets, InventorySetupPictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // Gives names such as "dusk_480". The dark flag can stay out because
                             // each preset comes with one value of it; a preset listed both ways
                             // would need it here and in the screenshot's name.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
