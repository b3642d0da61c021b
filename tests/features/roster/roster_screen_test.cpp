// The roster screen against DynamoDB Local: publishing only the drafts shown, a shift added with
// copies, the permission check before every change, and the people dialog's ticks.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/clients/cloud_table.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/services/roster_demand.h"
#include "features/roster/services/roster_people.h"
#include "features/roster/ui/coverage_sheets.h"
#include "features/roster/roster_module.h"
#include "features/roster/ui/roster_action_bar.h"
#include "features/roster/ui/staff_next_shift_panel.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "features/roster/ui/roster_coverage.h"
#include "features/roster/ui/roster_people_dialog.h"
#include "features/roster/ui/roster_screen.h"
#include "features/roster/ui/roster_week_grid.h"
#include "features/roster/ui/shift_edit_dialog.h"
#include "features/settings/data/staff_pay_repository.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_remote_repository.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone kScreenZone("Pacific/Auckland");

Staff screenStaff(const QString& id, const QString& name)
{
    Staff staff;
    staff.id = id;
    staff.username = id;
    staff.name = name;
    return staff;
}

Shift screenShift(const QString& date, const QString& from, const QString& to, std::optional<QString> staffId,
                  const QString& id, ShiftStatus status = ShiftStatus::draft)
{
    return Shift::create(ShiftFields{.date = date, .from = from, .to = to, .id = id, .staffId = std::move(staffId),
                                     .status = status});
}

// Site s1's roster in a table of DynamoDB Local of the test's own, on a fake clock in Auckland
// on Wednesday 12 March 2025, the screen in a window 1280 wide.
class RosterScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        clock.setTimeZone(kScreenZone);
        clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(10, 0), kScreenZone));
    }
    void TearDown() override
    {
        // Dialogs still open hold the container's providers: they go first.
        QList<QPointer<QDialog>> dialogs;
        for (QDialog* dialog : window.findChildren<QDialog*>())
            dialogs.append(dialog);
        for (const QPointer<QDialog>& dialog : dialogs)
            delete dialog.data();
        delete screen;
        container.reset();
    }
    void open(PermissionService permissions = {}, int width = 1280)
    {
        Site site;
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Joe's");
        const QString name = table.name();
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            dynamoServiceProvider.overrideWith([this, name](Ref&) {
                return DynamoService(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s),
                                     [name] { return name; }, clock);
            }),
            staffRemoteRepositoryProvider.overrideWith([this, name](Ref& ref) {
                ProviderContainer& owner = ref.container();
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(wire.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
            }),
            staffListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Staff>> { co_return staffList; }),
            staffPayRatesProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QMap<QString, StaffPay>> { co_return rates; }),
            rosterDemandCurveProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<DemandCurve>> { co_return curve; }),
            permissionServiceProvider.overrideWithValue(std::make_shared<PermissionService>(permissions)),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
        };
        // As start-up builds the container: the roster fills the check-in dialog's hook.
        rosterModule.addOverrides(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("boss"));
        window.resize(width, 800);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, PosTokensContext::of(&window).canvas);
        window.setPalette(palette);
        window.show();
        screen = new RosterScreen(*container, {}, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(test::waitUntil([&] { return screen->body().has_value(); }, 20s));
    }
    void putElsewhere(const Shift& shift)
    {
        QJsonObject item = shift.toMap();
        item.insert("pk", "SITE#s1");
        item.insert("sk", RosterRemoteRepository::sortKey(shift));
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    QString status(const Shift& shift) const
    {
        const std::optional<QJsonObject> item = table.item("SITE#s1", RosterRemoteRepository::sortKey(shift));
        return item ? ddbToJson(*item).value("status").toString() : QStringLiteral("missing");
    }
    QString snack() const
    {
        const SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    bool settled()
    {
        return test::waitUntil([&] {
            return !container->read(rosterControllerProvider).isLoading() && screen->body().has_value();
        }, 20s);
    }
    template <typename D>
    D* shownDialog() const
    {
        for (D* dialog : window.findChildren<D*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    test::TestTable table;
    test::TcpRelay wire{QStringLiteral("127.0.0.1"), static_cast<quint16>(table.endpoint().port())};
    test::FakeClock clock;
    QList<Staff> staffList{screenStaff("a", "Ana"), screenStaff("b", "Ben")};
    QMap<QString, StaffPay> rates;
    std::optional<DemandCurve> curve;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    RosterScreen* screen = nullptr;
};

TEST_F(RosterScreenTest, PublishReleasesOnlyTheDraftsShownAndSaysSo)
{
    const Shift shown = screenShift("2025-03-11", "09:00", "17:00", "a", "shown001");
    putElsewhere(shown);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 1; }, 20s));
    EXPECT_EQ(screen->bannerText(), "1 shift is not published yet. Edits save as you go - Publish is what staff see.");
    EXPECT_EQ(screen->weekLabel(), "Mon 10 Mar - Sun 16 Mar");
    // Another device adds a draft after the week was read.
    const Shift unseen = screenShift("2025-03-13", "09:00", "17:00", "b", "unseen01");
    putElsewhere(unseen);

    QPushButton* publish = screen->actionBar()->publishButton();
    EXPECT_EQ(publish->text(), "Publish");
    publish->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }, 20s));
    EXPECT_EQ(snack(), "Published 1 shift. Staff can see it now.");
    EXPECT_EQ(status(shown), "published");
    EXPECT_EQ(status(unseen), "draft");
    ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 2; }, 20s));
    EXPECT_EQ(publish->text(), "Publish");   // the new one is still a draft
}

TEST_F(RosterScreenTest, AddingWithTwoCopiesSavesThreeShiftsAndSaysThreeDays)
{
    open();
    QCoro::Task<void> adding = screen->addShift(QDate(2025, 3, 10), QStringLiteral("a"));
    ShiftEditDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<ShiftEditDialog>()) != nullptr; }));
    dialog->repeatChip(1)->click();
    dialog->repeatChip(3)->click();
    dialog->saveButton()->click();
    test::runTask(std::move(adding), 20s);
    EXPECT_EQ(snack(), "Added the shift on 3 days");
    ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 3; }, 20s));
    QStringList days;
    for (const Shift& shift : screen->body()->week.shifts())
        days.append(shift.date + " " + shift.staffId.value_or("open"));
    EXPECT_EQ(days, (QStringList{"2025-03-10 a", "2025-03-11 a", "2025-03-13 a"}));
    EXPECT_EQ(screen->weekGrid()->rowTexts().at(1), (QStringList{"Ana", "24 h"}));
}

TEST_F(RosterScreenTest, WithoutTheRightACancelledPinOpensNothing)
{
    open(PermissionService{.level = Permissions::staff,
                           .enforced = true,
                           .requirements = {{Capability::manageRoster, Permissions::manager}}});
    test::runTask(screen->addShift(QDate(2025, 3, 10), std::nullopt), 20s);
    EXPECT_EQ(shownDialog<ShiftEditDialog>(), nullptr);
    screen->peopleButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(shownDialog<RosterPeopleDialog>(), nullptr);
}

TEST_F(RosterScreenTest, AnUntickThatFailsToSaveShowsTheBoxTickedAgainAndNamesThem)
{
    open();
    QCoro::Task<void> showing = showRosterPeopleDialog(*container, screen);
    RosterPeopleDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<RosterPeopleDialog>()) != nullptr; }));
    EXPECT_EQ(dialog->rowCount(), 2);
    QCheckBox* ana = dialog->boxFor("a");
    ASSERT_NE(ana, nullptr);
    EXPECT_TRUE(ana->isChecked());
    wire.cut();
    ana->click();
    EXPECT_FALSE(ana->isChecked());
    EXPECT_FALSE(ana->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return ana->isEnabled(); }, 30s));
    EXPECT_TRUE(ana->isChecked());
    EXPECT_EQ(snack(), "Could not save that change for Ana.");
    dialog->reject();
    test::runTask(std::move(showing));
}

}  // namespace
}  // namespace brelvo
