/*
 * Drives the screen where a shop sets its order details, delivery and service hours, and compares
 * what it shows with what ends up in the tables. Two plain tests check the contact rules and the
 * schedule dialog on their own; the rest seed a site and profile, call open(), operate the real
 * widgets and read the tables back. Clicks start work that finishes later, so tests wait for a
 * visible change and for settled() before relying on stored data. Taking orders and a category's
 * schedule are kept on the site, while contact details, ways of fulfilment and the hours
 * themselves sit in the profile.
 */
#include "online_shop.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/data/delivery_config_repository.h"
#include "features/online/model/notify_contact.h"
#include "features/online/ui/online_ordering_screen.h"
#include "features/online/ui/ordering/delivery_options_section.h"
#include "features/online/ui/ordering/service_hours_section.h"
#include "features/settings/services/pub_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(NotifyContact, PhonesAreStoredInInternationalForm)
{
    // National numbers swap their leading 0 for +64, so "021 123 4567" becomes "+64211234567".
    // Spaces, brackets and dashes are dropped, but a dot makes the number invalid. A number typed
    // with a plus keeps its own country code, which may not begin with 0, and holds at most 15
    // digits.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"021 123 4567", "+64211234567"},
        {"+64 21 123 4567", "+64211234567"},
        {"(09) 123-4567", "+6491234567"},
        {"0800 123 456", "+64800123456"},
        {"01234567", std::nullopt},
        {"021.123.4567", std::nullopt},
        {"+0211234567", std::nullopt},
        {"+123456789012345", "+123456789012345"},   // 15 digits
        {"+1234567890123456", std::nullopt},        // 16
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(normalizeNotifyPhone(typed), stored) << typed.toStdString();
    EXPECT_EQ(notifyPhoneProblem("01234567"), "Enter a mobile number, like 021 123 4567");
    EXPECT_EQ(notifyPhoneProblem("  "), std::nullopt);
    EXPECT_EQ(notifyEmailProblem("  sam@cafe.nz "), std::nullopt);
    EXPECT_EQ(notifyEmailProblem("sam@cafe"), "Invalid email format");
    EXPECT_EQ(notifyEmailProblem(""), std::nullopt);
}

TEST(ScheduleDialogChecks, RowsTimesAndTheirProblems)
{
    QWidget window;
    // No schedule given means a new one, whose id is made from its name: "Late bar" gives
    // "late-bar". Both dialogs are locals declared after the window that is their parent, so they
    // are destroyed first and the window does not delete them.
    ScheduleDialog dialog(std::nullopt, {}, &window);
    ASSERT_EQ(dialog.editors().size(), 1);
    EXPECT_EQ(dialog.editors()[0]->removeButton(), nullptr);   // one row cannot be removed
    dialog.nameField()->setText("Late bar");
    WindowEditor* row = dialog.editors()[0];
    // True sets the opening time and false the last orders. A last time not later than the opening
    // belongs to the next day, so 22:00 to 02:00 is a four-hour window.
    row->setTime(true, QTime(22, 0));
    row->setTime(false, QTime(2, 0));
    EXPECT_TRUE(row->lastButton()->text().endsWith(" (next day)"));
    EXPECT_TRUE(row->midnightLine()->isVisibleTo(row));

    row->setTime(false, QTime(22, 0));   // equal times run past midnight, and are refused
    EXPECT_TRUE(row->midnightLine()->isVisibleTo(row));
    dialog.submit();
    EXPECT_EQ(dialog.error()->text(), "Last orders cannot equal opening time");
    row->setTime(false, QTime(2, 0));
    EXPECT_FALSE(dialog.error()->isVisibleTo(&dialog));   // a change clears it
    // A new row starts with seven days chosen, so one click on each chip leaves none. Days run
    // from 1 for Monday, which makes the 5 and 6 picked below Friday and Saturday.
    for (int day = 1; day <= 7; ++day)
        row->dayChip(day)->click();
    dialog.submit();
    EXPECT_EQ(dialog.error()->text(), "Choose at least one day");
    row->dayChip(5)->click();
    row->dayChip(6)->click();
    dialog.submit();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->id, "late-bar");
    // A window past midnight stays one entry under the days it opens, not two split at 00:00.
    EXPECT_EQ(dialog.result()->windows, (QList<ServiceWindow>{{{5, 6}, "22:00", "02:00"}}));

    // Passing a schedule edits it. Its id must stay even when the name changes, because categories
    // point to a schedule by that id.
    ScheduleDialog many(ServiceSchedule{.id = "kitchen", .name = "Kitchen", .paused = true,
                                        .windows = {{{1, 2}, "11:00", "14:00"}}},
                        {"kitchen"}, &window);
    for (int i = 1; i < ScheduleDialog::kMaxRows; ++i)
        many.addRow();
    EXPECT_EQ(many.editors().size(), ScheduleDialog::kMaxRows);
    EXPECT_FALSE(many.addRowButton()->isEnabled());
    EXPECT_NE(many.editors()[0]->removeButton(), nullptr);
    // A row taken out leaves the others as they were: the same editors, with what was picked.
    const QList<WindowEditor*> rows = many.editors();
    // Marks the fourth row with a time no other row has, so that it can be recognised at index 2
    // after the second is removed.
    rows[3]->setTime(true, QTime(6, 30));
    rows[1]->removeButton()->click();
    EXPECT_EQ(many.editors().size(), ScheduleDialog::kMaxRows - 1);
    EXPECT_EQ(many.editors()[0], rows[0]);
    EXPECT_EQ(many.editors()[2], rows[3]);
    EXPECT_EQ(many.editors()[2]->draft().opens, QTime(6, 30));
    EXPECT_TRUE(many.addRowButton()->isEnabled());
    many.nameField()->setText("Kitchen two");
    many.submit();
    ASSERT_TRUE(many.result());
    EXPECT_EQ(many.result()->id, "kitchen");   // editing keeps the id and the pause
    EXPECT_TRUE(many.result()->paused);
    // With the old second row gone, index 1 is the old third row, untouched since it was added. It
    // shows what an added row starts with here: the same days as the first window, and 17:00 to
    // 20:00.
    EXPECT_EQ(many.result()->windows[1], (ServiceWindow{{1, 2}, "17:00", "20:00"}));
}

// The ordering screen of "Harbour Cafe" with its storefront profile, delivery settings and
// service hours in tables on DynamoDB Local.
class OrderingScreenTest : public testing::Test, public test::OnlineShop {
protected:
    OrderingScreenTest() { window.resize(1280, 900); }
    // The screen was built on the container, so it goes first, while the window and the base's
    // session and tables still exist. Deleting it also takes it out of the window, which then does
    // not delete it again.
    ~OrderingScreenTest() override
    {
        delete screen;
        container.reset();
    }

    // Builds a fresh screen and waits for the form and the site. A reference from an earlier call
    // dangles after the next one. A timeout is recorded with EXPECT, as ASSERT cannot be used in a
    // function that returns a value.
    OnlineOrderingScreen& open()
    {
        delete screen;
        screen = new OnlineOrderingScreen(*container, {}, &window);
        window.show();
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil(
            [&] { return screen->shownBody() == "form" && container->read(currentSiteProvider).hasValue(); }));
        return *screen;
    }
    // The page and its service hours section each have their own busy flag. Call this after a
    // click and before reading the tables, or the read may come before the write.
    bool settled()
    {
        return test::waitUntil([&] { return !screen->isBusy() && !screen->serviceHours()->isBusy(); });
    }
    QString snack() const
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Waits for a visible dialog of type T under the window and passes over hidden ones, since a
    // closed dialog may still be among the children. On a timeout it records a failure and can
    // return null, which callers must test for.
    template <typename T>
    T* openDialog()
    {
        T* found = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            for (T* dialog : window.findChildren<T*>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }));
        return found;
    }
    // Refuses every read of the profile from now on; writes still land.
    void refuseProfileReads()
    {
        relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            if (!request.header("X-Amz-Target").endsWith(".GetItem"))
                return std::nullopt;
            return test::HttpRelay::Answer{
                400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Read refused"})",
                "application/x-amz-json-1.0", false};
        });
    }
    // Writes schedules with ids "s0", "s1" and so on, sharing one lunch window. The ids do not
    // depend on count, so going from 9 to 10 adds "s9" and leaves the others as they were.
    void seedHours(int count)
    {
        QJsonArray schedules;
        for (int i = 0; i < count; ++i)
            schedules.append(QJsonObject{{"id", QString("s%1").arg(i)}, {"name", QString("Schedule %1").arg(i)},
                                         {"windows", QJsonArray{QJsonObject{
                                                         {"days", QJsonArray{1, 2, 3}}, {"open", "11:00"}, {"last", "14:00"}}}}});
        // seedPub replaces the whole item, so the stored profile is read first and put back with
        // the hours added; otherwise its other fields would be lost.
        QJsonObject pub = storedPub();
        pub.insert("hoursCfg", QJsonObject{{"tz", "Pacific/Auckland"}, {"schedules", schedules}});
        seedPub(pub);
    }

    QWidget window;
    OnlineOrderingScreen* screen = nullptr;
};

TEST_F(OrderingScreenTest, OrderDetailsAreStoredAndTypingSurvivesASwitch)
{
    seedSite({SiteFeature::selfOrder});
    seedPub({{"listed", false}, {"terms", "Old terms"}});
    OnlineOrderingScreen& shown = open();
    EXPECT_EQ(shown.appBar()->title(), "Ordering");
    EXPECT_EQ(shown.termsField()->toPlainText(), "Old terms");
    EXPECT_FALSE(shown.takingOrdersSwitch()->isChecked());
    EXPECT_EQ(shown.takingOrdersSubtitle()->text(), "Customers can browse, but not order.");
    EXPECT_TRUE(shown.pickupSwitch()->isChecked());   // no list stored: both offered
    EXPECT_TRUE(shown.deliverySwitch()->isChecked());

    shown.phoneField()->setText("021.123.4567");
    EXPECT_EQ(shown.phoneError()->text(), "Enter a mobile number, like 021 123 4567");
    test::runTask(shown.save());
    EXPECT_FALSE(storedPub().contains("notifyPhone"));

    // Switching while a field holds unsaved text leaves the text alone.
    shown.termsField()->setPlainText("New terms, not saved yet");
    // The phone field still holds the refused number here, so this also shows that a switch is
    // stored without waiting for the fields to be valid.
    shown.takingOrdersSwitch()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Now taking online orders"; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(storedSite()->enabledFeatures.contains(SiteFeature::onlineCheckout));
    shown.deliverySwitch()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(storedPub().value("fulfilment").toArray(), QJsonArray{"pickup"});
    EXPECT_EQ(shown.termsField()->toPlainText(), "New terms, not saved yet");
    EXPECT_FALSE(shown.deliverySwitch()->isChecked());

    // The only way left cannot be switched off.
    shown.pickupSwitch()->click();
    // Read straight after the click, without waiting: the refusal comes from the click itself, and
    // the switch ends up on again.
    EXPECT_EQ(snack(), "Offer at least one. To stop taking orders altogether, use Taking orders above.");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown.pickupSwitch()->isChecked());
    EXPECT_EQ(storedPub().value("fulfilment").toArray(), QJsonArray{"pickup"});

    shown.phoneField()->setText("021 123 4567");
    shown.emailField()->setText("  orders@harbour.nz ");
    test::runTask(shown.save());
    EXPECT_EQ(snack(), "Order details saved");
    const QJsonObject pub = storedPub();
    // Contacts are stored in normalised form: the phone with its country code, the email without
    // the spaces around it.
    EXPECT_EQ(pub.value("notifyPhone").toString(), "+64211234567");
    EXPECT_EQ(pub.value("notifyEmail").toString(), "orders@harbour.nz");
    EXPECT_EQ(pub.value("terms").toString(), "New terms, not saved yet");
    EXPECT_EQ(pub.value("listed").toBool(), false);   // the rest of the profile stays
}

TEST_F(OrderingScreenTest, AStoredWayWhoseReadBackFailsIsReportedSaved)
{
    seedSite({SiteFeature::selfOrder});
    seedPub({{"listed", false}, {"fulfilment", QJsonArray{"pickup", "delivery"}}});
    OnlineOrderingScreen& shown = open();
    // Reads must keep working until the change is written, because the update may read the profile
    // before it writes. The flag turns when a put or update passes through, and from then on reads
    // are refused.
    bool wrote = false;
    relay.answerWith([&wrote](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        const QByteArray target = request.header("X-Amz-Target");
        if (!target.endsWith(".GetItem")) {
            wrote = wrote || target.endsWith(".PutItem") || target.endsWith(".UpdateItem");
            return std::nullopt;
        }
        if (!wrote)
            return std::nullopt;
        return test::HttpRelay::Answer{
            400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Read refused"})",
            "application/x-amz-json-1.0", false};
    });
    test::runTask(shown.updateFulfilment("pickup", false));
    EXPECT_EQ(storedPub().value("fulfilment").toArray(), QJsonArray{"delivery"});
    // A failed reading back must not be told as a failed save, or the shop might repeat a change
    // that is already stored.
    EXPECT_TRUE(snack().startsWith("Saved, but it could not be read back: ")) << snack().toStdString();
    EXPECT_FALSE(snack().contains("Could not save"));
}

TEST_F(OrderingScreenTest, SchedulesAreAddedPausedBoundAndRemoved)
{
    seedSite({SiteFeature::selfOrder},
             {Category{.id = "mains", .name = "Mains", .sort = 2}, Category{.id = "coffee", .name = "Coffee", .sort = 1},
              Category{.id = "cakes", .name = "cakes"}});
    seedPub({{"listed", false}});
    OnlineOrderingScreen& shown = open();
    ServiceHoursSection* hours = shown.serviceHours();
    EXPECT_TRUE(hours->rows().isEmpty());
    EXPECT_FALSE(hours->bindings()->isVisibleTo(hours));

    hours->addButton()->click();
    auto* dialog = openDialog<ScheduleDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText("Kitchen");
    dialog->editors()[0]->setTime(true, QTime(22, 0));
    dialog->editors()[0]->setTime(false, QTime(2, 0));
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return hours->rows().size() == 1; }));
    ASSERT_TRUE(settled());
    QWidget* row = hours->rows()[0];
    EXPECT_EQ(row->findChild<QLabel*>("hours-subtitle")->text(),
              "Every day 22:00-02:00 (next day)\nNo categories follow this yet");
    ASSERT_TRUE(hours->bindings()->isVisibleTo(hours));
    EXPECT_EQ(hours->categoryChoice("mains")->currentText(), "Always");

    // One category follows; the row counts it and the schedule cannot be removed.
    hours->categoryChoice("mains")->setCurrentIndex(1);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test sends
    // it by hand. Index 0 is "Always", and the schedules follow from 1.
    emit hours->categoryChoice("mains")->activated(1);
    ASSERT_TRUE(test::waitUntil([&] {
        return hours->rows().size() == 1
               && hours->rows()[0]->findChild<QLabel*>("hours-subtitle")->text().endsWith("1 category follows it");
    }));
    ASSERT_TRUE(settled());
    // The category holds the schedule's id, not its name, so renaming a schedule does not break
    // the tie.
    EXPECT_EQ(storedSite()->categories.value(0).sched, "kitchen");
    // Removal is refused while a category follows the schedule, which would otherwise leave that
    // category pointing at nothing.
    hours->rows()[0]->findChild<QToolButton*>("hours-remove")->click();
    auto* inUse = openDialog<AlertDialog>();
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(inUse->windowTitle(), "\"Kitchen\" is still in use");
    inUse->defaultButton()->click();
    // openDialog looks for a visible AlertDialog, so this one must be gone before the removal
    // question is looked for below.
    ASSERT_TRUE(test::waitUntil([&] { return !inUse->isVisible(); }));

    // Pausing keeps the hours and the binding.
    hours->rows()[0]->findChild<PosSwitch*>("hours-running")->click();
    ASSERT_TRUE(test::waitUntil([&] { return hours->rows().size() == 1 && hours->rows()[0]->findChild<QWidget*>("hours-paused"); }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(hours->rows()[0]->findChild<PosSwitch*>("hours-running")->isChecked());
    // Read back from the table: a pause is a flag beside the windows, so the seven days from 22:00
    // to 02:00 are still there when it is lifted.
    const ServiceHours stored = ServiceHours::fromMap(storedPub().value("hoursCfg").toObject());
    ASSERT_EQ(stored.schedules.size(), 1);
    EXPECT_TRUE(stored.schedules[0].paused);
    EXPECT_EQ(stored.schedules[0].windows, (QList<ServiceWindow>{{{1, 2, 3, 4, 5, 6, 7}, "22:00", "02:00"}}));

    // "Set all to" Always clears every binding in one write; then the schedule can go.
    QMenu* menu = hours->setAllButton()->menu();
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[0]->trigger();
    ASSERT_TRUE(test::waitUntil([&] {
        return hours->rows().size() == 1
               && hours->rows()[0]->findChild<QLabel*>("hours-subtitle")->text().endsWith("No categories follow this yet");
    }));
    ASSERT_TRUE(settled());
    const std::optional<Site> site = storedSite();
    ASSERT_TRUE(site);
    for (const Category& category : site->categories)
        EXPECT_EQ(category.sched, std::nullopt) << category.id.toStdString();
    // With nothing following the schedule, the same button now asks for confirmation instead of
    // refusing, and the default button agrees.
    hours->rows()[0]->findChild<QToolButton*>("hours-remove")->click();
    auto* question = openDialog<AlertDialog>();
    ASSERT_NE(question, nullptr);
    question->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return hours->rows().isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(hours->bindings()->isVisibleTo(hours));
}

TEST_F(OrderingScreenTest, TenSchedulesAreTheMost)
{
    seedSite({SiteFeature::selfOrder});
    seedPub({{"listed", false}});
    seedHours(9);
    OnlineOrderingScreen& shown = open();
    ASSERT_TRUE(test::waitUntil([&] { return shown.serviceHours()->rows().size() == 9; }));
    EXPECT_TRUE(shown.serviceHours()->addButton()->isEnabled());
    // Keeps the widget pointers, so the last check proves that the rows are reused and not rebuilt
    // with the same text.
    const QList<QWidget*> before = shown.serviceHours()->rows();
    seedHours(10);
    // The page did not make this write itself, so the profile has to be marked stale for it to be
    // read again.
    container->invalidate(pubProfileFutureProvider);
    ASSERT_TRUE(test::waitUntil([&] { return shown.serviceHours()->rows().size() == 10; }));
    EXPECT_FALSE(shown.serviceHours()->addButton()->isEnabled());
    EXPECT_EQ(shown.serviceHours()->rows().mid(0, 9), before) << "the nine schedules read again keep their rows";
}

TEST_F(OrderingScreenTest, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    seedSite({SiteFeature::selfOrder, SiteFeature::onlineCheckout},
             {Category{.id = "mains", .name = "Mains", .sort = 1, .sched = "kitchen"},
              Category{.id = "coffee", .name = "Coffee", .sort = 2}});
    // Friday is in both windows, so it appears in both lines of the row. Five days in a run are
    // shown as "Mon-Fri", while two are listed as "Fri, Sat".
    seedPub({{"listed", false},
             {"terms", "No refunds on chilled goods."},
             {"notifyEmail", "orders@harbour.nz"},
             {"hoursCfg",
              QJsonObject{{"tz", "Pacific/Auckland"},
                          {"schedules", QJsonArray{QJsonObject{
                                            {"id", "kitchen"},
                                            {"name", "Kitchen"},
                                            {"windows", QJsonArray{QJsonObject{{"days", QJsonArray{1, 2, 3, 4, 5}},
                                                                               {"open", "11:30"},
                                                                               {"last", "14:00"}},
                                                                   QJsonObject{{"days", QJsonArray{5, 6}},
                                                                               {"open", "17:00"},
                                                                               {"last", "21:00"}}}}}}}}}});
    test::runTask(container->read(deliveryConfigRepositoryProvider)
                      .save("s1",
                            {DeliveryOptionConfig{.id = "town", .name = "Town", .price = 5},
                             DeliveryOptionConfig{.id = "tairua", .name = "Tairua - Tue & Thu", .price = 12,
                                                  .weekdays = QList<int>{2, 4}}},
                            DeliverySettings{.freeOver = 80}));
    // Everything read before the page is built, so the picture shows the page as laid out with it.
    const auto noop = [](const auto&) {};
    // The three subscriptions stay in locals to the end of the test, across the screens opened and
    // deleted in the loops.
    const ProviderSubscription profile = container->listen(pubProfileFutureProvider, noop);
    const ProviderSubscription delivery = container->listen(siteDeliveryConfigProvider("s1"), noop);
    const ProviderSubscription site = container->listen(currentSiteProvider, noop);
    ASSERT_TRUE(test::waitUntil([&] {
        return container->read(pubProfileFutureProvider).hasValue()
               && container->read(siteDeliveryConfigProvider("s1")).hasValue()
               && container->read(currentSiteProvider).hasValue();
    }));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // The window is resized before open(), which copies its size to the new screen.
            window.resize(width, 900);
            OnlineOrderingScreen& shown = open();
            // The form can show before its sections have their rows. The wait covers both delivery
            // options and the full text of the hours row, so the picture is not taken half filled.
            ASSERT_TRUE(test::waitUntil([&] {
                return shown.deliveryOptions()->rows().size() == 2 && shown.serviceHours()->rows().size() == 1
                       && shown.serviceHours()->rows()[0]->findChild<QLabel*>("hours-subtitle")->text()
                              == "Mon-Fri 11:30-14:00\nFri, Sat 17:00-21:00\n1 category follows it";
            }));
            EXPECT_EQ(shown.appBar()->title(), "Ordering");
            EXPECT_EQ(shown.deliveryOptions()->freeOverField()->text(), "80.00");
            test::expectScreenshot(window, QStringLiteral("online_ordering_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
