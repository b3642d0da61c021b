/*
 * Types account codes into the accounting settings page, presses its buttons, and checks both what
 * the page shows and what the stored site record then holds. The fixture seeds one site, and
 * open() builds the page on a provider container whose overrides supply the test clock, the
 * repository and the current site. That site comes from `held`, so a test that changes the stored
 * record before opening refreshes this copy too. The last suite repeats the page in two presets at
 * two widths.
 */
#include "features/settings/site_cloud.h"
#include "features/pos/till_fixture.h"
#include "run_task.h"
#include "screen_check.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/accounting/ui/accounting_settings_page.h"
#include "features/settings/services/site_service.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo::test {
namespace {


// Harbour Cafe's site record in DynamoDB Local behind a relay, edited through the site service.
class AccountCodesPage : public testing::Test {
protected:
    // The override is static and outlives a page, so it is cleared after the suite; tests run
    // later in the same process would otherwise inherit it.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    void SetUp() override
    {
        cloud.seed(siteAttributes("a1", "s1", "Harbour Cafe", "2026-01-05T08:00:00", 4));
        held = cloud.stored("a1", "s1");
    }
    // Call it last in a test's preparation: the container and the page are built here, and the
    // overrides hand out `held` as it is when they run. With `withSite` false both site providers
    // answer with no site.
    void open(bool withSite = true, std::optional<PermissionService> permissions = std::nullopt)
    {
        if (!withSite)
            held.reset();
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            devicePreferencesProvider.overrideWithValue(lent(&device.preferences)),
            currentSiteStreamProvider.overrideWith(
                [this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                    sink.add(held);
                    co_return;
                }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(held); }),
        };
        if (permissions)
            overrides.push_back(permissionServiceProvider.overrideWithValue(*permissions));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        page = std::make_unique<AccountingSettingsPage>(*container, ShellLinks{});
        window.resize(1280, 900);
        if (!window.layout())
            (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(page.get());
        window.show();
        (void)QTest::qWaitFor([&] { return container->read(currentSiteProvider).hasValue(); }, 3000);
        QApplication::processEvents();
    }
    QString snack() const
    {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Returns at once if no save is running after the click, so it serves refused saves too. A
    // timeout fails the test but leaves only this helper: the caller's next checks still run.
    void saveAndWait()
    {
        page->saveButton()->click();
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->saving(); }, 15000));
    }

    SiteCloud cloud;
    SessionDevice device{&cloud.clock};
    std::optional<Site> held;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Declared last, so destroyed first. The layout makes the page a child of `window`, and a
    // window destroyed before it would delete the page and leave this pointer to delete it again.
    std::unique_ptr<AccountingSettingsPage> page;
};

TEST_F(AccountCodesPage, ACodeTypedWithBlanksIsSavedTrimmedAndTheRestStayAsTheyWere)
{
    open();
    EXPECT_EQ(page->appBar()->title(), "Chart of accounts");
    // Codes are text: the leading zero of 090 has to survive the store, the field and the save.
    EXPECT_EQ(page->field("cashClearing")->text(), "090");
    page->field("sales")->setText(" 4000 ");
    saveAndWait();
    EXPECT_EQ(snack(), "Account mapping saved");
    const AccountMapping stored = cloud.stored("a1", "s1")->accounting;
    EXPECT_EQ(stored.sales, "4000");
    EXPECT_EQ(stored.cashClearing, "090");
    EXPECT_EQ(cloud.stored("a1", "s1")->ver, 5);

    // Pressed again, the same codes are written.
    saveAndWait();
    EXPECT_EQ(cloud.stored("a1", "s1")->accounting, stored);
    // The message runs on the test clock, so four seconds forward clear it with no real waiting.
    cloud.clock.advance(std::chrono::seconds(4));
    EXPECT_EQ(snack(), "");
}

TEST_F(AccountCodesPage, BlankFieldsShowRequiredAndSaveNothing)
{
    open();
    page->field("gst")->setText("   ");
    page->field("rounding")->clear();
    EXPECT_TRUE(page->requiredLine("gst")->isHidden());   // nothing is checked while typing
    page->saveButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(page->requiredLine("gst")->isVisible());
    EXPECT_TRUE(page->requiredLine("rounding")->isVisible());
    EXPECT_FALSE(page->requiredLine("sales")->isVisible());
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);
}

// The journal is a file the accounting program imports: a code is letters, digits, "-" and "."
// only. A code stored before the rule is shown as breaking it and kept until it is edited.
TEST_F(AccountCodesPage, ACodeOutsideTheRuleIsRefusedAndAnOldOneKeptUntilEdited)
{
    Site odd = *cloud.stored("a1", "s1");
    odd.accounting.wastageExpense = QStringLiteral("Wastage (old)");
    // Stored through the repository, because the page itself refuses such a code; `held` is then
    // read again so that the page opens on what was stored.
    test::runTask(cloud.sites->upsertSite(odd));
    held = cloud.stored("a1", "s1");
    open();
    EXPECT_EQ(page->field("wastageExpense")->text(), "Wastage (old)");
    EXPECT_TRUE(page->requiredLine("wastageExpense")->isVisible());
    EXPECT_EQ(page->requiredLine("wastageExpense")->text(), "Use letters, digits, '-' or '.'");
    const int writes = cloud.requestsOf("PutItem");

    // The first two and the last hold characters outside the rule, the last a space. -200 has
    // permitted characters but starts with "-", and 12345678901 is eleven digits, so position and
    // length matter as well. 4000-A.1 below, eight characters with "-" and "." inside, is
    // accepted.
    for (const char* refused : {"=1+1", "@SUM(A1)", "-200", "12345678901", "Sales 200"}) {
        page->field("sales")->setText(QString::fromUtf8(refused));
        page->saveButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(page->requiredLine("sales")->text(), "Use letters, digits, '-' or '.'") << refused;
        EXPECT_TRUE(page->requiredLine("sales")->isVisible()) << refused;
    }
    EXPECT_EQ(cloud.requestsOf("PutItem"), writes);

    page->field("sales")->setText("4000-A.1");
    saveAndWait();
    EXPECT_EQ(snack(), "Account mapping saved");
    EXPECT_EQ(cloud.stored("a1", "s1")->accounting.sales, "4000-A.1");
    EXPECT_EQ(cloud.stored("a1", "s1")->accounting.wastageExpense, "Wastage (old)");
}

TEST_F(AccountCodesPage, StaffWhoMayNotChangeSettingsCannotChangeAccountCodes)
{
    // Changing settings needs an admin here and this is a manager. The page still opens and takes
    // typing; the refusal comes at the save, before a write is sent.
    open(true, PermissionService{.level = Permissions::manager,
                                 .enforced = true,
                                 .requirements = {{Capability::openSettings, Permissions::admin}}});
    const int writes = cloud.requestsOf("PutItem");
    page->field("sales")->setText("4000");
    saveAndWait();
    EXPECT_EQ(snack(),
              "Error saving account mapping: Only staff who may change the settings can change account codes.");
    EXPECT_EQ(cloud.requestsOf("PutItem"), writes);
    EXPECT_EQ(cloud.stored("a1", "s1")->accounting.sales, "200");
}

TEST_F(AccountCodesPage, ResetFillsTheDefaultsAndSavesNothingUntilSave)
{
    Site edited = *held;
    edited.accounting.sales = QStringLiteral("4000");
    // Seeded directly, not saved, so the PutItem count stays at zero for the check at the end.
    cloud.seed(SiteRemoteRepository::toDdb(edited));
    held = edited;
    open();
    EXPECT_EQ(page->field("sales")->text(), "4000");
    page->resetButton()->click();
    EXPECT_EQ(page->field("sales")->text(), "200");
    EXPECT_EQ(page->field("voucherClearing")->text(), "093");
    // The pointer's reset, not the button's: the page is destroyed, so the checks after it also
    // cover leaving with unsaved defaults.
    page.reset();
    EXPECT_EQ(cloud.stored("a1", "s1")->accounting.sales, "4000");
    EXPECT_EQ(cloud.requestsOf("PutItem"), 0);
}

TEST_F(AccountCodesPage, BothButtonsAreOffWhileSavingAndOnAgainAfterAFailedSave)
{
    open();
    // Only writes are answered here. A failed PutItem is not passed on, so the record keeps its
    // 200.
    cloud.relay.answerWith([](const RecordedRequest& request) -> std::optional<HttpRelay::Answer> {
        if (!request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return HttpRelay::Answer{.status = 500,
                                 .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#InternalServerError","message":"The server broke"})",
                                 .forwardFirst = false};
    });
    page->field("sales")->setText("4000");
    page->saveButton()->click();
    QApplication::processEvents();
    // Looked at straight after the click, which is why saveAndWait() is not used: it returns when
    // the save has ended and these states are gone.
    EXPECT_TRUE(page->saving());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->resetButton()->isEnabled());
    EXPECT_TRUE(page->saveButton()->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Delays that run on the test clock would stand still during the wait, so each poll
            // moves it a second; the 20000 ms limit is real time.
            cloud.clock.advance(std::chrono::seconds(1));
            return !page->saving();
        },
        20000));
    EXPECT_TRUE(snack().startsWith("Error saving account mapping: ")) << snack().toStdString();
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(page->resetButton()->isEnabled());
    EXPECT_EQ(page->saveButton()->text(), "Save");
    EXPECT_EQ(page->field("sales")->text(), "4000");
    EXPECT_EQ(cloud.stored("a1", "s1")->accounting.sales, "200");
}

TEST_F(AccountCodesPage, WithoutASiteOnlyTheBarAndNoSiteSelected)
{
    open(false);
    EXPECT_FALSE(page->showsSite());
    EXPECT_FALSE(page->field("sales")->isVisible());
}

class AccountCodesLooks : public AccountCodesPage, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(AccountCodesLooks, WideAndNarrow)
{
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    paintCanvas(window, tokens->canvas);
    open();
    page->field("gst")->clear();
    page->saveButton()->click();
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const int width : {1280, 480}) {
        window.resize(width, 900);
        QApplication::processEvents();
        expectScreenshot(window, QStringLiteral("accounting_settings_%1_%2").arg(preset).arg(width));
        EXPECT_TRUE(page->requiredLine("gst")->isVisible());
        // A visible widget's right edge, in window coordinates, may pass the window's by one pixel
        // at most, so 481 at a width of 480. Hidden widgets are skipped, as their geometry need
        // not follow the resize.
        for (const QWidget* widget : window.findChildren<QWidget*>())
            if (widget->isVisible())
                EXPECT_LE(widget->mapTo(&window, QPoint(widget->width(), 0)).x(), width + 1)
                    << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, AccountCodesLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo::test
