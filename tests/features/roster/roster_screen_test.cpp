// The roster screen against DynamoDB Local: publishing only the drafts shown, a shift added with
// copies, the permission check before every change, and the people dialog's ticks.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"
#include "screen_check.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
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
    open(PermissionService{.level = Permissions::staff, .enforced = true});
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

// How far a pixel of a bar is from the column's empty background.
int roughDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_F(RosterScreenTest, PicturesOfBothLensesTheDialogAndTheSheet)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    Staff cy = screenStaff("c", "Cy Tane");
    cy.maxHoursPerWeek = 38;
    staffList.append(cy);
    rates = {{"a", StaffPay{"a", 25}}};
    curve = DemandCurve{.byWeekdayHour = {{3, {{8, 6}, {9, 12}, {10, 9}, {11, 4}, {12, 12}, {13, 8}}},
                                          {4, {{9, 10}, {12, 11}}}}};
    putElsewhere(screenShift("2025-03-10", "09:00", "17:00", "a", "mon-ana", ShiftStatus::published));
    putElsewhere(screenShift("2025-03-13", "09:00", "17:00", "a", "thu-ana"));
    putElsewhere(screenShift("2025-03-11", "10:00", "14:00", "b", "tue-ben", ShiftStatus::published));
    putElsewhere(screenShift("2025-03-12", "12:00", "16:00", std::nullopt, "wed-open"));
    putElsewhere(screenShift("2025-03-14", "18:00", "02:00", "c", "fri-cy", ShiftStatus::published));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            delete screen;
            screen = nullptr;
            container.reset();
            open({}, width);
            ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 5; }, 20s));
            container->read(rosterLensProvider.notifier()).set(RosterLens::people);
            container->read(rosterShowDemandProvider.notifier()).set(true);
            QApplication::processEvents();
            EXPECT_EQ(screen->weekLabel(), "Mon 10 Mar - Sun 16 Mar");
            EXPECT_EQ(screen->bannerText(),
                      "2 shifts are not published yet. Edits save as you go - Publish is what staff see.");
            EXPECT_EQ(screen->openShiftsButton()->text(), "1 open shift");
            if (width == 1280) {
                EXPECT_EQ(screen->weekGrid()->rowTexts().front(), (QStringList{"Open shifts", "1 to fill"}));
                EXPECT_TRUE(screen->weekGrid()->showsCost());
                EXPECT_EQ(screen->weekGrid()->costTexts().front(), "$200");
            } else {
                EXPECT_FALSE(screen->dayList()->isHidden());
                EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 12));   // today
                EXPECT_EQ(screen->dayListCards(), QStringList{"12:00-16:00 Open"});
            }
            test::expectScreenshot(window, QStringLiteral("roster_people_%1_%2").arg(preset).arg(width));

            container->read(rosterLensProvider.notifier()).set(RosterLens::coverage);
            ASSERT_TRUE(test::waitUntil([&] { return screen->body()->curve.has_value(); }, 20s));
            QApplication::processEvents();
            EXPECT_TRUE(screen->busyStrip()->showsLegend());
            if (width == 1280) {
                ASSERT_EQ(screen->coverageGrid()->columns().size(), 7);
                // Ana's published Monday against her Thursday draft.
                const auto barCentre = [&](int day) {
                    CoverageColumn* column = screen->coverageGrid()->columns().at(day);
                    const QImage picture = column->grab().toImage();
                    const QPointF centre = column->bars().front().box.center() * picture.devicePixelRatio();
                    const QColor bar = picture.pixelColor(centre.toPoint());
                    const QColor empty = picture.pixelColor(QPoint(picture.width() / 2, picture.height() - 4));
                    return roughDistance(bar, empty);
                };
                EXPECT_GT(barCentre(0), barCentre(3));
            } else {
                EXPECT_NE(screen->coverageDay()->column(), nullptr);
                EXPECT_EQ(screen->coverageDay()->column()->input().day, QDate(2025, 3, 12));
            }
            test::expectScreenshot(window, QStringLiteral("roster_coverage_%1_%2").arg(preset).arg(width));
        }
        // A week gone by shows no legend.
        container->read(rosterWeekStartProvider.notifier()).set(QDate(2025, 3, 3));
        ASSERT_TRUE(test::waitUntil([&] { return screen->body() && screen->body()->week.days().front() == QDate(2025, 3, 3); }, 20s));
        QApplication::processEvents();
        EXPECT_FALSE(screen->busyStrip()->showsLegend());
        container->read(rosterWeekStartProvider.notifier()).set(QDate(2025, 3, 10));
        ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.days().front() == QDate(2025, 3, 10); }, 20s));

        delete screen;
        screen = nullptr;
        container.reset();
        open({}, 1280);
        QCoro::Task<void> adding = screen->addShift(QDate(2025, 3, 12), QStringLiteral("a"));
        ShiftEditDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<ShiftEditDialog>()) != nullptr; }));
        QApplication::processEvents();
        test::expectScreenshot(window, QStringLiteral("roster_shift_dialog_%1").arg(preset));
        dialog->reject();
        test::runTask(std::move(adding));

        const Shift open = screen->body()->week.firstOpenShift().value();
        QCoro::Task<std::optional<WhoCanWorkOutcome>> asking =
            showWhoCanWorkSheet(screen, open, screen->body()->week.staff(), screen->body()->week.shifts());
        WhoCanWorkSheet* sheet = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            sheet = window.findChild<WhoCanWorkSheet*>();
            return sheet && sheet->isVisible();
        }));
        QApplication::processEvents();
        EXPECT_EQ(sheet->heading(), "Who can work this?");
        test::expectScreenshot(window, QStringLiteral("roster_who_can_work_%1").arg(preset));
        sheet->edit();
        EXPECT_TRUE(std::holds_alternative<WhoCanWorkEdit>(*test::runTask(std::move(asking))));
        delete screen;
        screen = nullptr;
        container.reset();
    }
}

TEST_F(RosterScreenTest, TheCheckInDialogTellsARosteredMemberTheirShiftAndNobodyElseTakesRoom)
{
    putElsewhere(screenShift("2025-03-12", "09:00", "17:00", "a", "today-a", ShiftStatus::published));
    putElsewhere(screenShift("2025-03-12", "12:00", "16:00", "b", "today-b"));   // a draft: never shown
    open();
    const auto panelOf = [&](const Staff& member) -> StaffNextShiftPanel* {
        QCoro::Task<void> opening = showStaffCheckinDialog(*container, &window, member);
        StaffNextShiftPanel* panel = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            for (StaffNextShiftPanel* found : window.findChildren<StaffNextShiftPanel*>())
                if (found->window()->isVisible())
                    panel = found;
            return panel != nullptr;
        }));
        return panel;
    };
    StaffNextShiftPanel* ana = panelOf(staffList[0]);
    ASSERT_NE(ana, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return ana->isVisibleTo(ana->window()); }, 20s));
    EXPECT_EQ(ana->lines().value(0), "Your shift today");
    EXPECT_EQ(ana->lines().value(1), "09:00-17:00");
}

}  // namespace
}  // namespace brelvo
