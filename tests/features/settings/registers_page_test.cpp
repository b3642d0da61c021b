// The registers page, the register page and the card-terminal setup against DynamoDB Local (the
// site) and the fake sign-in service (the terminal settings): the Part's saves, the refusals of a
// delete, a pairing that brings nothing back, the stored key kept out of the form, and pictures.

#include "features/settings/site_cloud.h"
#include "run_task.h"
#include "screen_check.h"
#include "session/session_fixture.h"
#include "signed_in_session.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/app_tasks.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/payments/services/payment_api.h"
#include "features/payments/services/register_payment_config.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/ui/registers/register_screen.h"
#include "features/settings/ui/registers/register_screen_controller.h"
#include "features/settings/ui/registers/registers_page.h"
#include "features/settings/ui/registers/terminal_setup_dialogs.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace registers_page_test_cases {

// A driver whose pairing answers with what the test gives it, or refuses.
class PairingDriver : public PaymentApi {
public:
    // The list is borrowed and must outlive the driver. The answer is held by value, so changing
    // the test's answer later affects only drivers made after that.
    explicit PairingDriver(std::optional<PaymentApiConfig> answer, QList<QStringList>* pairs)
        : m_answer(std::move(answer)), m_pairs(pairs)
    {
    }
    QString apiName() const override { return QStringLiteral("fake"); }
    PaymentReports pay(double, std::optional<double>) override { co_return; }
    PaymentReports refund(double) override { co_return; }
    QCoro::Task<PaymentApiResult> check(QString) override { co_return PaymentApiResult{}; }
    QCoro::Task<PaymentApiConfig> pair(QString connectionId, std::optional<QString> merchantId, QString merchantName,
                                       QString pairingCode, QString registerName) override
    {
        // The call is recorded before the refusal below, so a refused attempt is listed too. A
        // missing merchant id is recorded as "-", which keeps it distinct from an empty one.
        m_pairs->append({connectionId, merchantId.value_or("-"), merchantName, pairingCode, registerName});
        // An empty optional means refusal. An optional that holds an empty config counts as an
        // answer and is returned.
        if (!m_answer)
            throw PaymentTerminalException(QStringLiteral("Verifone cannot find terminal"));
        co_return *m_answer;
    }
    QCoro::Task<TerminalSelfTest> selfTest() override { co_return TerminalSelfTest{true, "ok"}; }

private:
    std::optional<PaymentApiConfig> m_answer;
    QList<QStringList>* m_pairs;
};

// The two flags are independent, so a register can be switched off and still be open. An open one
// gets a fixed date and an amount of 200, and a closed one has no state at all.
Register till(const char* id, const char* name, bool off = false, bool open = false)
{
    Register made{.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)};
    made.switchedOff = off;
    if (open)
        made.state = RegisterState{.name = "OPEN", .date = "2026-03-05T08:00:00+13:00", .amount = 200};
    return made;
}

// Site s1 of account a1 in the table, this device signed in on it.
class RegistersScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.signIn();
        // R1 is on and R2 is off, so by default R1 is the only register on and its switch is
        // locked.
        seedRegisters({till("R1", "Front Till"), till("R2", "Back Till", true)});
    }
    void TearDown() override
    {
        // Dialogs that a test leaves open are deleted first, because they were built with the
        // container and often have the page as parent, and both of those go next.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top))
                delete dialog;
        // The page and the screen were given a reference to the container, so they have to be gone
        // before it is.
        page.reset();
        screen.reset();
        container.reset();
    }
    // Replaces the whole stored site with one holding just these registers. A container that has
    // already read the site keeps its copy until the site provider is invalidated.
    void seedRegisters(QList<Register> registers)
    {
        Site site;
        site.accountId = "a1";
        site.id = "s1";
        site.name = "Harbour Cafe";
        site.created = "2026-01-05T08:00:00";
        // The counter starts at 3, so the first seed stores version 4. It counts seeds only and
        // does not follow writes made through the page or the service.
        site.ver = ++version;
        site.registers = std::move(registers);
        cloud.seed(SiteRemoteRepository::toDdb(site));
    }
    // Builds the container over whatever is in the table now, so a test that needs other registers
    // seeds them first. A failed assertion leaves only this helper, which is why callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    void start()
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                sink.add(cloud.stored("a1", "s1"));
                co_return;
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
            authApiClientProvider.overrideWithValue(test::lent(&session.api)),
            appRouterProvider.overrideWithValue(test::lent(&router)),
            awsCredentialProviderProvider.overrideWithValue(test::lent(&session.provider)),
            registerScreenControllerProvider.overrideWith([this](Ref& ref) {
                // The controller gets its drivers from this factory. It notes which provider was
                // asked for and hands over the pairing answer as it stands at that moment, so a
                // test sets the answer before it starts a pairing.
                return std::make_unique<RegisterScreenController>(ref.container(), [this](const QString& provider) {
                    driversAsked.append(provider);
                    return std::make_unique<PairingDriver>(pairAnswer, &pairs);
                });
            }),
        });
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        // Pages and dialogs built after this find the site loaded.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    }
    void openPage(int width = 1280)
    {
        page = std::make_unique<RegistersPage>(*container);
        page->resize(width, 900);
        page->show();
        // The wait is for the row of R1, so the seeded site must contain a register with that id.
        ASSERT_TRUE(test::waitUntil([&] { return page->row("R1") != nullptr; }));
    }
    // Each call reads the table again and returns a fresh copy, so comparing two calls shows what
    // was written between them. The site must exist.
    Site stored() const { return *cloud.stored("a1", "s1"); }
    // Finds a visible widget of the given type, and of the given object name if there is one. Each
    // top-level widget is tried before its descendants, the first match wins, and null means that
    // nothing visible fits, which the tests also use to see that a dialog has closed.
    template <typename T>
    static T* shown(const char* name = nullptr)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* widget = qobject_cast<T*>(top); widget && widget->isVisible()
                                                    && (!name || widget->objectName() == QLatin1String(name)))
                return widget;
            for (T* inner : top->findChildren<T*>())
                if (inner->isVisible() && (!name || inner->objectName() == QLatin1String(name)))
                    return inner;
        }
        return nullptr;
    }
    // Returns null if no alert appears in time, so callers check the pointer before using it.
    AlertDialog* waitForAlert()
    {
        AlertDialog* alert = nullptr;
        test::waitUntil([&] { return (alert = shown<AlertDialog>()) != nullptr; });
        return alert;
    }
    // Collects label and pill texts only, so the captions of buttons and switches do not appear in
    // the result.
    static QStringList textsOf(QWidget* root)
    {
        QStringList texts;
        // Visibility is judged relative to the root, so a label counts even if the root itself is
        // not on screen. The pills below are added without that filter.
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
        for (StatusPill* pill : root->findChildren<StatusPill*>())
            texts << pill->label();
        return texts;
    }
    // Opens the dialog without blocking, so the test can go on to drive it. A config makes it the
    // configured form, and none makes it the form for connecting.
    TerminalSetupDialog* openSetup(TerminalSetupDialog::Provider provider, const Register& of,
                                   std::optional<PaymentApiConfig> config)
    {
        auto* dialog = new TerminalSetupDialog(*container, provider, stored(), of, std::move(config), page.get());
        // The dialog deletes itself once closed, so the returned pointer must not be used after
        // that.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    // Picks the requests that store terminal settings out of all calls to this path. The list
    // grows over the whole test, so a second save is found at index 1.
    QList<test::RecordedRequest> saves() const
    {
        QList<test::RecordedRequest> sets;
        for (const test::RecordedRequest& call : session.service.callsOf("/auth/payment-config"))
            if (call.json().value("action").toString() == "set")
                sets.append(call);
        return sets;
    }

    test::SiteCloud cloud;
    test::SessionDevice device{&cloud.clock};
    test::SignedInSession session;
    qint64 version = 3;
    // Three cases matter: unset makes the driver refuse, an empty config makes it answer with
    // nothing, and a filled one is a successful pairing.
    std::optional<PaymentApiConfig> pairAnswer;
    QList<QStringList> pairs;
    QStringList driversAsked;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription siteKept;
    // The router starts on the registers page, so a changed location shows that a row led
    // somewhere.
    Router router{appRouteTable(), RedirectFunction{}, notFoundScreen, QStringLiteral("/settings/registers")};
    std::unique_ptr<RegistersPage> page;
    std::unique_ptr<RegisterScreen> screen;
};

TEST_F(RegistersScreens, RowsShowTheStoredSwitchesAndTheOnlyOnRegisterCannotGoOff)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // R1 becomes this device's register, which is why its row says "Active" and offers no button
    // to switch the device to it.
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("R1"));
    ASSERT_NO_FATAL_FAILURE(openPage());
    auto* front = page->row("R1")->findChild<PosSwitch*>("register-on");
    auto* back = page->row("R2")->findChild<PosSwitch*>("register-on");
    EXPECT_FALSE(front->isEnabled());   // the only one on
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(textsOf(page->row("R1")).contains("Active"));
    EXPECT_TRUE(textsOf(page->row("R2")).contains("Off"));
    EXPECT_EQ(page->row("R1")->parentWidget()->findChild<QPushButton*>("register-switch-device"), nullptr);
    // off and closed
    EXPECT_EQ(page->row("R2")->parentWidget()->findChild<QPushButton*>("register-switch-device"), nullptr);
    EXPECT_TRUE(textsOf(page->row("R2")).contains("Not configured"));

    back->click();
    EXPECT_FALSE(back->isChecked());   // moves only once stored
    // R1 may go off only once another register is on, so its switch becoming enabled shows that
    // R2's change was stored and read back. The row is looked up on every try because rows can be
    // made again when the site changes.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* now = page->row("R1") ? page->row("R1")->findChild<PosSwitch*>("register-on") : nullptr;
        return now && now->isEnabled();
    }));
    EXPECT_FALSE(stored().registers[1].switchedOff);
    EXPECT_TRUE(page->row("R2")->findChild<PosSwitch*>("register-on")->isChecked());

    // The row menu's "Delete" is in the danger colour and, pressed, asks before deleting.
    QMenu* menu = page->row("R2")->findChild<QToolButton*>("register-menu")->menu();
    // The entry is found by its data rather than its text. The cast gives null if the action does
    // not carry its own widget, and the assertion below catches that.
    QWidgetAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->data() == "delete")
            remove = qobject_cast<QWidgetAction*>(action);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), "Delete");
    EXPECT_EQ(remove->defaultWidget()->property("textTone").toString(), "danger");
    // The menu is really shown, and the press goes to the entry's own widget instead of calling
    // trigger(). This covers the path from a mouse click on that widget to the action.
    menu->popup(page->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QWidget* entry = remove->defaultWidget();
    QTest::mouseMove(entry, entry->rect().center());
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    // The question is left unanswered, so nothing is deleted here, and TearDown removes the
    // dialog.
    AlertDialog* asked = waitForAlert();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(textsOf(asked).contains("Delete Register"));
}

TEST_F(RegistersScreens, ARowKeepsItsWidgetAndFocusWhileOthersComeGoOrChange)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPage());
    page->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus checks below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // The raw pointers are kept to compare identity: an equal pointer in the later checks means
    // the row was kept and not rebuilt.
    QWidget* front = page->row("R1");
    auto* frontMenu = front->findChild<QToolButton*>("register-menu");
    frontMenu->setFocus();
    const auto rowName = [&](const char* id) {
        QWidget* row = page->row(id);
        return row ? row->findChild<QLabel*>("register-name")->text() : QString();
    };

    // Stands for a change made elsewhere: the table is replaced, and the invalidated provider
    // makes the page read the site again.
    const auto siteReads = [&](QList<Register> registers) {
        seedRegisters(std::move(registers));
        container->invalidate(currentSiteProvider);
    };
    siteReads({till("R1", "Front Till"), till("R2", "Back Till", true), till("R3", "Bar", true)});
    ASSERT_TRUE(test::waitUntil([&] { return page->row("R3") != nullptr; }));
    EXPECT_EQ(page->row("R1"), front);
    EXPECT_EQ(QApplication::focusWidget(), frontMenu);

    // One read both removes R2 and renames R3 from "Bar" to "Patio". The wait covers both, so the
    // checks on R1 run after the whole update.
    siteReads({till("R1", "Front Till"), till("R3", "Patio", true)});
    ASSERT_TRUE(test::waitUntil([&] { return page->row("R2") == nullptr && rowName("R3") == "Patio"; }));
    EXPECT_EQ(page->row("R1"), front);
    EXPECT_EQ(QApplication::focusWidget(), frontMenu);

    // Another register on: the front one's switch may go off now, so its row is made again.
    EXPECT_FALSE(front->findChild<PosSwitch*>("register-on")->isEnabled());
    // The guarded pointer turns null when the old row is deleted. A raw pointer would not be
    // enough, as a new widget can be given the address of a freed one.
    const QPointer<QWidget> before(front);
    siteReads({till("R1", "Front Till"), till("R3", "Patio")});
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* now = page->row("R1");
        return now && now->findChild<PosSwitch*>("register-on")->isEnabled();
    }));
    // The old row may already be deleted or may still be waiting for deletion, so either a null
    // pointer or a different widget passes.
    EXPECT_TRUE(before.isNull() || page->row("R1") != before.data());

    // With no registers left, the last row has to go and the page shows its empty view instead.
    siteReads({});
    ASSERT_TRUE(test::waitUntil([&] { return page->row("R1") == nullptr; }));
    EXPECT_TRUE(page->findChild<QWidget*>("registers-empty")->isVisible());
}

TEST_F(RegistersScreens, DeletingRefusesTheOnlyRegisterAndAnOpenOneAndClearsThisDevicesChoice)
{
    // R1 is open, while R2 and R3 are closed and on. One seed thus covers a refused delete, an
    // allowed one and a register that is opened in between.
    seedRegisters({till("R1", "Front Till", false, true), till("R2", "Back Till"), till("R3", "Bar")});
    ASSERT_NO_FATAL_FAILURE(start());
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("R2"));
    ASSERT_NO_FATAL_FAILURE(openPage());

    // Starts the delete as an app task, confirms the question and reports the outcome: "no
    // question" if none was asked, an empty string if no refusal followed, or the texts of the
    // refusal joined by "|".
    const auto deleteAnswering = [&](const Register& which) -> QString {
        container->read(appTasksProvider).start(showDeleteRegisterDialog(page.get(), *container, which));
        AlertDialog* asked = waitForAlert();
        if (!asked)
            return "no question";
        asked->defaultButton()->click();
        AlertDialog* told = nullptr;
        // The title is checked as well because the question just answered may still be visible. A
        // delete that goes through shows no such alert, so it spends the full 1.5 seconds here.
        if (!test::waitUntil(
                [&] { return (told = shown<AlertDialog>()) != nullptr && textsOf(told).contains("Cannot Delete"); },
                1500ms))
            return {};
        const QStringList texts = textsOf(told);
        told->defaultButton()->click();
        return texts.join('|');
    };

    // Open on the page's copy.
    EXPECT_TRUE(deleteAnswering(stored().registers[0]).contains("Close Front Till first. Its cash has not been counted."));
    EXPECT_EQ(stored().registers.size(), 3);

    // This device's register goes, and the device has none.
    EXPECT_EQ(deleteAnswering(stored().registers[1]), "");
    ASSERT_TRUE(test::waitUntil([&] { return stored().registers.size() == 2; }));
    // The device's choice was R2, so deleting that register must also clear the choice and not
    // leave an id that no longer exists.
    EXPECT_EQ(container->read(currentRegisterIdProvider), std::nullopt);

    // Bar opened on another till after the page read the site: the service refuses it.
    const Register barAsShown = stored().registers[1];
    // With R2 gone the list is R1 and R3, so index 1 is now Bar. The copy taken above still shows
    // it closed.
    Site other = stored();
    other.registers[1].state = RegisterState{.name = "OPEN", .date = "2026-03-05T09:00:00+13:00", .amount = 50};
    ++other.ver;
    // Only the table changes here. The provider is not invalidated, so the refusal cannot come
    // from the register handed to the dialog, which has no open state.
    cloud.seed(SiteRemoteRepository::toDdb(other));
    EXPECT_TRUE(deleteAnswering(barAsShown).contains("Close Bar first. Its cash has not been counted."));
    EXPECT_EQ(stored().registers.size(), 2);

    // The last one left.
    seedRegisters({till("R9", "Only")});
    // This time the container has to see the new site, and the wait holds until its copy has one
    // register.
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto site = loadedSite(container->read(currentSiteProvider));
        return site && site->registers.size() == 1;
    }));
    EXPECT_TRUE(deleteAnswering(till("R9", "Only")).contains("You must have at least one register."));
    EXPECT_EQ(stored().registers.size(), 1);
}

TEST_F(RegistersScreens, ThePracticeTerminalSavesTheChosenResultAndDisconnectsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPage());
    TerminalSetupDialog* dialog = openSetup(TerminalSetupDialog::Provider::practice, stored().registers[0], std::nullopt);
    // The result is picked by its visible text but saved as a key: "Declined" arrives in the
    // request as the scenario "declined".
    dialog->resultChoice()->setCurrentIndex(dialog->resultChoice()->findText("Declined"));
    dialog->primaryButton()->click();
    // The click only starts the save, so the test waits for the request before it reads the body.
    ASSERT_TRUE(test::waitUntil([&] { return saves().size() == 1; }));
    const QJsonObject body = saves()[0].json();
    EXPECT_EQ(body.value("apiType").toString(), "virtual-terminal");
    EXPECT_EQ(body.value("registerId").toString(), "R1");
    EXPECT_EQ(body.value("config").toObject(), (QJsonObject{{"scenario", "declined"}}));
    // The dialog closes by itself after a successful save. The pointer is dead from here on and is
    // set again below.
    ASSERT_TRUE(test::waitUntil([&] { return shown<TerminalSetupDialog>() == nullptr; }));

    // Configured: the stored result, fixed, and "Disconnect" without a question.
    const PaymentApiConfig practice =
        PaymentApiConfig::flexible(QStringLiteral("virtual-terminal"), QJsonObject{{"scenario", "declined"}});
    // The config is passed straight to the dialog, so this part does not depend on the settings
    // being read back from the service.
    dialog = openSetup(TerminalSetupDialog::Provider::practice, stored().registers[0], practice);
    EXPECT_EQ(dialog->resultChoice()->currentText(), "Declined");
    EXPECT_FALSE(dialog->resultChoice()->isEnabled());
    EXPECT_EQ(dialog->primaryButton()->text(), "Disconnect");
    dialog->primaryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saves().size() == 2; }));
    // Disconnecting is also a "set" request, with an empty type and an empty config, so it shows
    // up as the second save.
    EXPECT_EQ(saves()[1].json().value("apiType").toString(), "");
    EXPECT_EQ(saves()[1].json().value("config").toObject(), QJsonObject());

    // An unknown stored result opens on the first.
    dialog = openSetup(TerminalSetupDialog::Provider::practice, stored().registers[0],
                       PaymentApiConfig::flexible(QStringLiteral("virtual-terminal"), QJsonObject{{"scenario", "odd"}}));
    // A stored value that matches no entry must not leave the choice blank, so "odd" falls back to
    // the first entry.
    EXPECT_EQ(dialog->resultChoice()->currentText(), "Approved, fast");
}

TEST_F(RegistersScreens, WindcaveChecksItsFieldsAndNeverShowsTheStoredKey)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPage());
    TerminalSetupDialog* dialog = openSetup(TerminalSetupDialog::Provider::windcave, stored().registers[0], std::nullopt);
    // The key is left empty on purpose, so it should be the only field with an error.
    dialog->field("hitUserId")->setText("harbour");
    dialog->field("stationId")->setText("   ");   // blanks pass the check
    dialog->primaryButton()->click();
    EXPECT_EQ(dialog->fieldError("hitKey"), "Can't be empty");
    EXPECT_EQ(dialog->fieldError("stationId"), "");
    // There is no event to wait for when nothing should happen, so a short fixed wait gives an
    // unwanted save time to arrive.
    QTest::qWait(50);
    EXPECT_TRUE(saves().isEmpty());
    ASSERT_NE(dialog->eyeButton(), nullptr);
    dialog->field("hitKey")->setText("s3cret-key");
    // The key starts hidden, and one press of the eye button makes it readable without changing
    // its text.
    EXPECT_EQ(dialog->field("hitKey")->echoMode(), QLineEdit::Password);
    dialog->eyeButton()->click();
    EXPECT_EQ(dialog->field("hitKey")->echoMode(), QLineEdit::Normal);
    dialog->field("stationId")->setText("4021");
    dialog->primaryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saves().size() == 1; }));
    // The rejected attempt sent nothing, so the first save already carries the corrected station
    // id and the key as typed.
    EXPECT_EQ(saves()[0].json().value("config").toObject(),
              (QJsonObject{{"hitUserId", "harbour"}, {"hitKey", "s3cret-key"}, {"stationId", "4021"}}));

    const PaymentApiConfig windcave = PaymentApiConfig::flexible(
        QStringLiteral("windcave"), QJsonObject{{"hitUserId", "harbour"}, {"hitKey", "s3cret-key"}, {"stationId", "4021"}});
    dialog = openSetup(TerminalSetupDialog::Provider::windcave, stored().registers[0], windcave);
    EXPECT_EQ(dialog->field("hitUserId")->text(), "harbour");
    EXPECT_TRUE(dialog->field("hitUserId")->isReadOnly());
    // The field of a configured terminal must show something, so that a key is seen to be set, but
    // no part of the key itself. The missing eye button below goes with this, as there is nothing
    // to reveal.
    EXPECT_FALSE(dialog->field("hitKey")->text().contains("s3cret"));
    EXPECT_FALSE(dialog->field("hitKey")->text().isEmpty());
    EXPECT_EQ(dialog->eyeButton(), nullptr);
    EXPECT_EQ(dialog->primaryButton()->text(), "Disconnect");

    // "Cancel" to "Are you sure?" closes the setup with nothing changed.
    dialog->primaryButton()->click();
    AlertDialog* asked = waitForAlert();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(textsOf(asked).contains("You may need to also UNPAIR in the terminal."));
    // Cancelling the question closes the setup dialog too. The one save counted afterwards is the
    // one from the first half of the test.
    asked->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown<TerminalSetupDialog>() == nullptr; }));
    EXPECT_EQ(saves().size(), 1);
}

TEST_F(RegistersScreens, APairingThatBringsNothingBackLeavesTheDialogOpenAndSavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPage());
    // The two forms share the merchant name, but one asks for a merchant id and serial and the
    // other for a register name and pairing code.
    for (const auto provider : {TerminalSetupDialog::Provider::verifone, TerminalSetupDialog::Provider::smartpay}) {
        pairAnswer = PaymentApiConfig{};   // answered, with nothing in it
        TerminalSetupDialog* dialog = openSetup(provider, stored().registers[0], std::nullopt);
        // The merchant name is filled in from the site's name, so the test does not type it.
        EXPECT_EQ(dialog->field("merchantName")->text(), "Harbour Cafe");
        if (provider == TerminalSetupDialog::Provider::verifone) {
            dialog->field("merchantId")->setText("MID-7");
            dialog->field("serial")->setText("SN-88");
        } else {
            EXPECT_EQ(dialog->field("registerName")->text(), "Front Till");
            dialog->field("registerName")->setText("Counter");
            dialog->field("pairingCode")->setText("4411");
        }
        dialog->primaryButton()->click();
        AlertDialog* told = waitForAlert();
        ASSERT_NE(told, nullptr);
        EXPECT_TRUE(textsOf(told).contains("Error"));
        EXPECT_TRUE(textsOf(told).contains("The terminal did not pair. Try again."));
        told->defaultButton()->click();
        // The button leaves its loading state when the attempt is over. Checking earlier could
        // miss a save that was still on its way.
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->primaryButton()->isLoading(); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(saves().isEmpty());
        // Closes this round's dialog before the next provider's is opened.
        dialog->cancelButton()->click();
    }
    // Each attempt asked for one driver, in the order of the loop.
    EXPECT_EQ(driversAsked, (QStringList{"verifone", "smartpay"}));
    ASSERT_EQ(pairs.size(), 2);
    // The serial typed in the first form travels as the pairing code. The second form has no
    // merchant id, hence the "-", and sends the edited name "Counter".
    EXPECT_EQ(pairs[0], (QStringList{"R1", "MID-7", "Harbour Cafe", "SN-88", "Front Till"}));
    EXPECT_EQ(pairs[1], (QStringList{"R1", "-", "Harbour Cafe", "4411", "Counter"}));
    // The name typed for the pairing goes to the terminal only and does not rename the register.
    EXPECT_EQ(stored().registers[0].name, "Front Till");

    // A pairing that answers is saved as the pairing gave it.
    pairAnswer = PaymentApiConfig::paired("verifone", "SN-88", "R1", "MID-7", "Harbour Cafe");
    // This part calls the controller directly, without a dialog. The arguments are provider,
    // merchant name, pairing code, register and merchant id, so the serial comes third.
    test::runTask(container->read(registerScreenControllerProvider)
                      .connectPaymentApi("verifone", "Harbour Cafe", "SN-88", stored().registers[0], "MID-7"));
    // None of the earlier attempts saved anything, so this is the first and only save.
    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves()[0].json().value("config").toObject(), paymentApiConfigTo(*pairAnswer));
}

TEST_F(RegistersScreens, ARegisterWithUnreadableTerminalSettingsSaysSoAndOpensNoSetup)
{
    Register front = till("R1", "Front Till");
    // The site stores only the provider's type for this register. The rest has to come from the
    // sign-in service, which refuses below.
    front.paymentApi = StoredPaymentApi{{{"apiType", "windcave"}}};
    seedRegisters({front, till("R2", "Back Till")});
    // Set before the page opens, so that its request for the settings is already refused.
    session.service.setBehaviour(test::FakeSignInService::Behaviour::Refuse, "/auth/payment-config");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_TRUE(test::waitUntil([&] { return textsOf(page->row("R1")->parentWidget()).contains("Unavailable"); }));
    EXPECT_TRUE(textsOf(page->row("R1")->parentWidget()).contains("Terminal settings unavailable"));
    QTest::mouseClick(page->row("R1"), Qt::LeftButton, {}, QPoint(30, 30));
    AlertDialog* told = waitForAlert();
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(textsOf(told).contains("Terminal settings unavailable"));
    told->defaultButton()->click();
    // Gives a setup dialog time to appear by mistake before the test checks that there is none.
    QTest::qWait(50);
    EXPECT_EQ(shown<TerminalSetupDialog>(), nullptr);

    // Without a provider a tap asks which; "Cancel" opens nothing.
    QTest::mouseClick(page->row("R2"), Qt::LeftButton, {}, QPoint(30, 30));
    QDialog* choice = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (choice = shown<QDialog>("select-payment-provider")) != nullptr; }));
    choice->findChild<QPushButton*>("provider-cancel")->click();
    // Same short wait as above, now after the provider question was cancelled.
    QTest::qWait(50);
    EXPECT_EQ(shown<TerminalSetupDialog>(), nullptr);
}

TEST_F(RegistersScreens, TheRegisterPageShowsItsFieldsOrThatItIsGone)
{
    // Reached from its row on the registers page.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openPage());
    QMenu* menu = page->row("R2")->findChild<QToolButton*>("register-menu")->menu();
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* details = menu->actions().first();
    EXPECT_EQ(details->text(), "Details");
    // Triggering the action is enough to test the navigation, so the menu is not popped up.
    details->trigger();
    EXPECT_EQ(router.location(), "/settings/registers/R2");
    // The page, the subscription and the container are dropped in that order so that start() can
    // build a new container on the registers seeded next.
    page.reset();
    siteKept = {};
    container.reset();

    Register front = till("R1", "Front Till");
    front.openingFloat = 150;
    front.cardFee = 2.5;
    seedRegisters({front, till("R2", "Back Till")});
    ASSERT_NO_FATAL_FAILURE(start());
    // Each row pairs a label with a formatted value: the float 150 becomes "150.00" and the fee
    // 2.5 becomes "2.5". The second register has neither set and gives "0.00" and "0.0".
    EXPECT_EQ(registerEditRows(stored().registers[0]),
              (QList<std::pair<QString, QString>>{
                  {"id", "R1"}, {"name", "Front Till"}, {"default float", "150.00"}, {"card surcharge fee", "2.5"}}));
    EXPECT_EQ(registerEditRows(stored().registers[1])[2].second, "0.00");
    EXPECT_EQ(registerEditRows(stored().registers[1])[3].second, "0.0");
    // The site is loaded but has no register R9, so this reaches the message through the missing
    // register and not through a missing site.
    screen = std::make_unique<RegisterScreen>(*container, "R9");
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return textsOf(screen.get()).contains("Site or register not found"); }));
}

TEST_F(RegistersScreens, PicturesOfThePagesAndTheTerminalDialogs)
{
    // R1 is on and open, R2 is off but still open, and R3 is on and closed. R2 produces the longer
    // status line checked below.
    Register front = till("R1", "Front Till", false, true);
    front.openingFloat = 200;
    Register back = till("R2", "Back Till", true, true);
    seedRegisters({front, back, till("R3", "Bar")});
    ASSERT_NO_FATAL_FAILURE(start());
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("R1"));
    // The folder is created before the first picture is taken.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    const PaymentApiConfig windcave = PaymentApiConfig::flexible(
        QStringLiteral("windcave"), QJsonObject{{"hitUserId", "harbour"}, {"hitKey", "s3cret-key"}, {"stationId", "4021"}});
    // Two presets at two widths make four rounds, each with one picture of the page, one of the
    // register screen and five of dialogs, so 28 in all.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // The theme is installed before any widget of the round is built. It lives for one pass of
        // the outer loop, and the page is dropped at the end of each width, so no page outlasts
        // its theme.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            // The suffix keeps the pictures of each round apart, for example "paper_1280" and
            // "dusk_480".
            const QString suffix = QStringLiteral("%1_%2").arg(preset).arg(width);
            ASSERT_NO_FATAL_FAILURE(openPage(width));
            // Lets the event loop handle pending layout and paint events before the picture is
            // taken.
            QTest::qWait(20);
            test::paintCanvas(*page, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*page, "registers_page_" + suffix);
            const QStringList texts = textsOf(page.get());
            EXPECT_TRUE(texts.contains("Front Till"));
            EXPECT_TRUE(texts.contains("Active"));
            EXPECT_TRUE(texts.contains("Off. Still open until it is closed."));

            screen = std::make_unique<RegisterScreen>(*container, "R1");
            screen->resize(width, 600);
            screen->show();
            QTest::qWait(20);
            test::paintCanvas(*screen, presetFor(preset, dark).tokens()->canvas);
            test::expectScreenshot(*screen, "register_screen_" + suffix);
            EXPECT_TRUE(textsOf(screen.get()).contains("200.00"));
            screen.reset();

            const std::vector<std::tuple<const char*, TerminalSetupDialog::Provider, std::optional<PaymentApiConfig>>>
                dialogs{{"windcave", TerminalSetupDialog::Provider::windcave, std::nullopt},
                        {"windcave_configured", TerminalSetupDialog::Provider::windcave, windcave},
                        {"verifone", TerminalSetupDialog::Provider::verifone, std::nullopt},
                        {"smartpay", TerminalSetupDialog::Provider::smartpay, std::nullopt},
                        {"practice", TerminalSetupDialog::Provider::practice, std::nullopt}};
            for (const auto& [name, provider, config] : dialogs) {
                // Built directly and not through openSetup, so the dialog does not delete itself
                // on close and the loop can delete it below.
                auto* dialog = new TerminalSetupDialog(*container, provider, stored(), stored().registers[0], config,
                                                       page.get());
                // Taking the geometry of the page's window gives each dialog picture the same size
                // as the page at this width.
                dialog->setGeometry(page->window()->geometry());
                dialog->show();
                QTest::qWait(20);
                test::expectScreenshot(*dialog, QStringLiteral("terminal_setup_%1_%2").arg(name, suffix));
                // Only the entry with a config has a stored key to hide, so the others skip the
                // check.
                if (config)
                    EXPECT_FALSE(dialog->field("hitKey")->text().contains("s3cret"));
                delete dialog;
            }
            // The dialogs had this page as parent and are already deleted. The next width or
            // preset then starts from a newly built page.
            page.reset();
        }
    }
}

}  // namespace registers_page_test_cases
