// The roster screen against DynamoDB Local: publishing only the drafts shown, a shift added with
// copies, the permission check before every change, and the people dialog's ticks.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "screen_check.h"
#include "scripted_llm_provider.h"
#include "tcp_relay.h"
#include "unset_ai.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "core/clients/cloud_table.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/llm_provider.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/services/roster_demand.h"
#include "features/roster/services/roster_people.h"
#include "features/roster/services/roster_tools.h"
#include "features/roster/ui/coverage_sheets.h"
#include "features/roster/roster_module.h"
#include "features/roster/ui/roster_action_bar.h"
#include "features/roster/ui/staff_next_shift_panel.h"
#include "features/settings/ui/staff_checkin_dialog.h"
#include "features/roster/ui/roster_coverage.h"
#include "features/roster/ui/roster_people_dialog.h"
#include "features/roster/ui/roster_screen.h"
#include "features/roster/ui/roster_week_grid.h"
#include "features/roster/ui/shift_card.h"
#include "features/roster/ui/shift_edit_dialog.h"
#include "features/settings/data/staff_pay_repository.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_remote_repository.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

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
    void TearDown() override { close(); }
    void close()
    {
        // Dialogs still open hold the container's providers: they go first.
        QList<QPointer<QDialog>> dialogs;
        for (QDialog* dialog : window.findChildren<QDialog*>())
            dialogs.append(dialog);
        for (const QPointer<QDialog>& dialog : dialogs)
            delete dialog.data();
        QList<QPointer<BottomSheet>> sheets;
        for (BottomSheet* sheet : window.findChildren<BottomSheet*>())
            sheets.append(sheet);
        for (const QPointer<BottomSheet>& sheet : sheets)
            delete sheet.data();
        delete screen;
        screen = nullptr;
        container.reset();
    }
    void open(PermissionService permissions = {}, int width = 1280, std::vector<Override> more = {})
    {
        close();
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
            staffListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Staff>> {
                // A copy: the task would move a named member out.
                co_return QList<Staff>(staffList);
            }),
            staffPayRatesProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QMap<QString, StaffPay>> { co_return QMap<QString, StaffPay>(rates); }),
            rosterDemandCurveProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<DemandCurve>> { co_return std::optional<DemandCurve>(curve); }),
            permissionServiceProvider.overrideWithValue(std::make_shared<PermissionService>(permissions)),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
        };
        std::move(more.begin(), more.end(), std::back_inserter(overrides));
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
    // The check-in dialog on screen, by its note box.
    static QDialog* shownCheckIn()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->isVisible() && dialog->objectName() == "staff-checkin-dialog" &&
                dialog->findChild<QPlainTextEdit*>("checkin-note"))
                return dialog;
        return nullptr;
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

TEST_F(RosterScreenTest, AShiftAddedOnTheNarrowDayListJoinsItAndTheCardsShownStay)
{
    putElsewhere(screenShift("2025-03-12", "06:00", "10:00", "a", "early001"));
    putElsewhere(screenShift("2025-03-12", "13:00", "17:00", "b", "late0001"));
    open({}, 480);
    ASSERT_TRUE(test::waitUntil([&] { return screen->dayListCards().size() == 2; }, 20s));
    const QList<ShiftCard*> before = screen->dayList()->findChildren<ShiftCard*>();
    ASSERT_EQ(before.size(), 2);

    screen->dayList()->findChild<QPushButton*>("roster-add-shift")->click();
    ShiftEditDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<ShiftEditDialog>()) != nullptr; }));
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->dayListCards().size() == 3; }, 20s)) << snack().toStdString();
    const QList<ShiftCard*> after = screen->dayList()->findChildren<ShiftCard*>();
    for (ShiftCard* card : before)
        EXPECT_TRUE(after.contains(card)) << card->shift().id.toStdString() << " is the same card";
}

TEST_F(RosterScreenTest, AShiftChangedOnAnotherDeviceIsNotMovedFromTheOlderCopyAndTheManagerIsTold)
{
    putElsewhere(
        screenShift("2025-03-11", "09:00", "17:00", "a", "move0001")
            .copyWith(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("2025-03-12T09:00:00.000+13:00")));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 1; }, 20s));
    const Shift shown = screen->body()->week.shifts().front();
    // Another device gives the shift to Ben after this screen read the week.
    putElsewhere(shown.copyWith(std::nullopt, QStringLiteral("b"), std::nullopt,
                                QStringLiteral("2025-03-12T09:30:00.000+13:00")));

    QCoro::Task<void> opening = screen->openShift(shown);
    ShiftEditDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<ShiftEditDialog>()) != nullptr; }));
    dialog->dayBox()->setCurrentIndex(dialog->dayBox()->findData(QStringLiteral("2025-03-13")));
    dialog->saveButton()->click();
    test::runTask(std::move(opening), 20s);
    EXPECT_EQ(snack(), "That shift was changed on another device, so it was not moved. Look at it again.");
    EXPECT_EQ(status(shown.copyWith(QStringLiteral("2025-03-13"))), "missing");
    const std::optional<QJsonObject> kept = table.item("SITE#s1", RosterRemoteRepository::sortKey(shown));
    ASSERT_TRUE(kept);
    EXPECT_EQ(ddbToJson(*kept).value("staffId").toString(), "b");
    // The week is read again: the screen shows Ben's shift.
    ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().value(0).staffId == "b"; }, 20s));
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

// "Draft with AI" from the action bar with a model that fails after it proposed two shifts: the
// drafts show on the screen at once, without a refresh, and the manager reads why.
TEST_F(RosterScreenTest, ADraftThatFailsAfterProposingShowsItsDraftsAndSaysWhy)
{
    test::ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    const QJsonArray proposed{QJsonObject{{"date", "2025-03-11"}, {"from", "09:00"}, {"to", "13:00"}},
                              QJsonObject{{"date", "2025-03-12"}, {"from", "12:00"}, {"to", "16:00"}}};
    model.then(test::ScriptedLlmProvider::tools({ToolCall{.id = "t1", .name = "roster.propose", .input = {{"shifts", proposed}}}}));
    model.then(test::ScriptedLlmProvider::failure(std::runtime_error("The model is not answering")));
    open({}, 1280,
         {llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
          aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {}))});
    EXPECT_TRUE(screen->body()->week.shifts().isEmpty());

    screen->actionBar()->draftButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }, 20s));
    EXPECT_EQ(snack(), "Could not draft the roster: The model is not answering");
    ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 2; }, 20s));
    EXPECT_EQ(screen->bannerText(), "2 shifts are not published yet. Edits save as you go - Publish is what staff see.");
    EXPECT_EQ(screen->weekGrid()->rowTexts().value(0), (QStringList{"Open shifts", "2 to fill"}));
    EXPECT_EQ(container->read(rosterDraftWeekProvider), std::nullopt);
}

// The app's own model road over settings that name no model: the draft says what to set, and
// neither the model's gateway nor the AI log hears of it.
TEST_F(RosterScreenTest, DraftingWithoutAModelSaysWhatToSetAndSendsNothing)
{
    test::UnsetAi ai;
    test::RecordingAiLogSink sink;
    open({}, 1280,
         {ai.credentials(), aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {}))});
    QTest::mouseClick(screen->actionBar()->draftButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }, 20s));
    EXPECT_EQ(snack(), "The AI assistant is not set up for this shop. " + AiNotSetUpException::modelSettings);
    EXPECT_TRUE(ai.gateway.requests().isEmpty());
    EXPECT_TRUE(sink.records.isEmpty());
    EXPECT_FALSE(container->read(rosterDraftControllerProvider).isLoading());
    close();  // before the session it reads goes
}

// The staff check-in dialog, as the roster module fills its hook: a member rostered today reads
// their shift under their name; a member with nothing rostered sees no panel and loses no room.
TEST_F(RosterScreenTest, TheCheckInDialogShowsTodaysShiftAndNothingForAMemberWithNone)
{
    open();
    const Staff ben = staffList[1];
    QCoro::Task<void> opening = showStaffCheckinDialog(*container, screen, ben);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownCheckIn()) != nullptr; }, 20s));
    StaffNextShiftPanel* panel = dialog->findChild<StaffNextShiftPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(rosterUpcomingProvider(7)).hasValue(); }, 20s));
    QApplication::processEvents();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->lines().isEmpty());
    dialog->reject();
    EXPECT_TRUE(test::waitUntil([&] { return opening.isReady(); }, 5s)) << "the first dialog's task";

    putElsewhere(screenShift("2025-03-12", "16:00", "21:00", "a", "today001", ShiftStatus::published));
    const Staff ana = staffList[0];
    QCoro::Task<void> again = showStaffCheckinDialog(*container, screen, ana);
    dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownCheckIn()) != nullptr; }, 20s));
    panel = dialog->findChild<StaffNextShiftPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !panel->isHidden(); }, 20s));
    EXPECT_EQ(panel->lines(), (QStringList{"Your shift today", "16:00-21:00"}));
    dialog->reject();
    EXPECT_TRUE(test::waitUntil([&] { return again.isReady(); }, 5s)) << "the second dialog's task";
}

// A week with published and draft shifts, an open one and a busy curve, pictured in both themes:
// the people lens at 1280 (the grid) and 480 (the day list), the coverage lens at 1280 (seven
// columns) and 480 (one day under its chips), the shift dialog and who can work.
class RosterPictures : public RosterScreenTest {
protected:
    void SetUp() override
    {
        RosterScreenTest::SetUp();
        ReducedMotion::setOverride(true);
        QDir().mkpath(BRELVO_ARTIFACTS_DIR);
        staffList[0].roles = {"Barista"};
        staffList[1].roles = {"Kitchen"};
        for (const Shift& shift : week)
            putElsewhere(shift);
        curve = DemandCurve{};
        for (int weekday = 1; weekday <= 7; ++weekday)
            for (int hour = 7; hour < 16; ++hour)
                curve->byWeekdayHour[weekday][hour] = (hour == 8 || hour == 12) ? 40 : 12;
    }
    void TearDown() override
    {
        RosterScreenTest::TearDown();
        ReducedMotion::setOverride(false);
    }
    void showLens(RosterLens lens)
    {
        screen->lensButton(lens)->click();
        QApplication::processEvents();
    }
    // The colour the picture shows a little inside a bar's lower right corner.
    QColor barColour(const QImage& picture, const CoverageColumn* column, const QString& id) const
    {
        for (const CoverageColumn::BarPlace& place : column->bars())
            if (place.bar.shift.id == id)
                return picture.pixelColor(column->mapTo(&window, place.box.bottomRight().toPoint() - QPoint(5, 5)));
        ADD_FAILURE() << "no bar for " << id.toStdString();
        return {};
    }
    static int distance(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    const QList<Shift> week{
        Shift::create({.date = "2025-03-10", .from = "07:00", .to = "15:00", .id = "mon00001", .staffId = "a",
                       .role = "Barista", .status = ShiftStatus::published}),
        Shift::create({.date = "2025-03-11", .from = "07:00", .to = "15:00", .id = "tue00001", .staffId = "a",
                       .role = "Barista"}),
        Shift::create({.date = "2025-03-12", .from = "11:00", .to = "19:00", .id = "wed00001", .staffId = "b",
                       .role = "Kitchen", .breakMinutes = 30, .status = ShiftStatus::published}),
        Shift::create({.date = "2025-03-13", .from = "10:00", .to = "14:00", .id = "open0001"}),
        Shift::create({.date = "2025-03-15", .from = "08:00", .to = "13:00", .id = "sat00001", .staffId = "b"}),
    };
};

TEST_F(RosterPictures, TheWeekInBothLensesAtBothWidths)
{
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        SCOPED_TRACE(preset);
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        // Pay rates for paper only: the cost footer shows with them and not without.
        rates = dark ? QMap<QString, StaffPay>{} : QMap<QString, StaffPay>{{"a", StaffPay{.staffId = "a", .rate = 25}}};
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(width);
            open({}, width);
            ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 5; }, 20s));
            EXPECT_EQ(screen->weekLabel(), "Mon 10 Mar - Sun 16 Mar");
            EXPECT_EQ(screen->bannerText(), "3 shifts are not published yet. Edits save as you go - Publish is what staff see.");
            EXPECT_TRUE(screen->openShiftsButton()->isVisible());
            EXPECT_EQ(screen->openShiftsButton()->text(), "1 open shift");
            if (width == 1280) {
                ASSERT_TRUE(screen->weekGrid()->isVisible());
                EXPECT_EQ(screen->weekGrid()->table()->width(), 1072);
                EXPECT_EQ(screen->weekGrid()->rowTexts().value(0), (QStringList{"Open shifts", "1 to fill"}));
                EXPECT_EQ(screen->weekGrid()->showsCost(), !dark);
            } else {
                ASSERT_TRUE(screen->dayList()->isVisible());
                QStringList ids;
                for (const Staff& member : screen->body()->week.staff())
                    ids.append(member.id);
                EXPECT_EQ(screen->dayListCards(), (QStringList{"11:00-19:00 Ben - Kitchen"})) << ids.join(',').toStdString();
            }
            test::expectScreenshot(window, QStringLiteral("roster_people_%1_%2").arg(preset).arg(width));

            showLens(RosterLens::coverage);
            ASSERT_TRUE(screen->busyStrip()->isVisible());
            screen->busyStrip()->toggle()->click();
            QApplication::processEvents();
            ASSERT_TRUE(test::waitUntil([&] { return screen->busyStrip()->showsLegend(); }, 20s))
                << screen->busyStrip()->explanation().toStdString();
            const CoverageColumn* monday = nullptr;
            const CoverageColumn* tuesday = nullptr;
            if (width == 1280) {
                ASSERT_TRUE(screen->coverageGrid()->isVisible());
                ASSERT_EQ(screen->coverageGrid()->columns().size(), 7);
                monday = screen->coverageGrid()->columns()[0];
                tuesday = screen->coverageGrid()->columns()[1];
            } else {
                ASSERT_TRUE(screen->coverageDay()->isVisible());
                EXPECT_TRUE(screen->coverageDay()->chips()->isVisible());
            }
            const QImage picture =
                test::expectScreenshot(window, QStringLiteral("roster_coverage_%1_%2").arg(preset).arg(width));
            if (monday) {
                // The draft is the published bar's colour at lower opacity: nearer the canvas.
                const QColor canvas = PosTokensContext::of(&window).canvas;
                const QColor published = barColour(picture, monday, "mon00001");
                const QColor draft = barColour(picture, tuesday, "tue00001");
                EXPECT_NE(published, draft);
                EXPECT_LT(distance(draft, canvas), distance(published, canvas));
            }
            // Busy times belong to this week and later: a past week shows no legend.
            screen->previousWeekButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.days().front() == QDate(2025, 3, 3); }, 20s));
            QApplication::processEvents();
            EXPECT_FALSE(screen->busyStrip()->showsLegend());
            screen->thisWeekButton()->click();
            ASSERT_TRUE(test::waitUntil([&] { return screen->weekLabel() == "Mon 10 Mar - Sun 16 Mar"; }, 20s));
            showLens(RosterLens::people);
        }
        close();
    }
}

TEST_F(RosterPictures, TheShiftDialogAndWhoCanWork)
{
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        SCOPED_TRACE(preset);
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        open();
        ASSERT_TRUE(test::waitUntil([&] { return screen->body()->week.shifts().size() == 5; }, 20s));

        QCoro::Task<void> editing = screen->editShift(week[2]);
        ShiftEditDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog<ShiftEditDialog>()) != nullptr; }));
        QApplication::processEvents();
        EXPECT_EQ(dialog->startButton()->text(), "11:00");
        EXPECT_EQ(dialog->endButton()->text(), "19:00");
        EXPECT_EQ(dialog->breakField()->text(), "30");
        test::expectScreenshot(window, QStringLiteral("roster_shift_dialog_%1").arg(preset));
        dialog->reject();
        test::runTask(std::move(editing), 20s);

        QCoro::Task<void> opening = screen->openShift(week[3]);
        WhoCanWorkSheet* sheet = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            sheet = window.findChild<WhoCanWorkSheet*>();
            return sheet && sheet->isVisible();
        }));
        QApplication::processEvents();
        EXPECT_EQ(sheet->names(), (QStringList{"Ben", "Ana"}));   // fewer hours first
        test::expectScreenshot(window, QStringLiteral("roster_who_can_work_%1").arg(preset));
        window.findChild<BottomSheet*>("who-can-work-sheet-panel")->close();
        test::runTask(std::move(opening), 20s);
        close();
    }
}

}  // namespace
}  // namespace brelvo
