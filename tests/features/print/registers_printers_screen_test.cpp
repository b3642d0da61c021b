/*
 * Drives the registers and printers screen, its map, its card, printer and register sheets and the
 * setup snapshot behind them, mostly as real widgets in a test window. Each fixture test first
 * opens a site with chosen printer and job records, then shows a screen or sheet and polls with
 * settle until the expected state appears. Changes are usually written to the local print setup
 * repository, and the provider is then invalidated so that the widgets read it again. Several
 * tests keep raw widget pointers from before a change and compare them afterwards, which shows
 * whether a card, row or label was kept or rebuilt. Timed behaviour follows a clock that the tests
 * move by hand.
 */
#include "printer_screens_fixture.h"

#include "common_widgets/status_pill.h"
#include "features/print/services/setup/setup_status_terminals.h"
#include "features/print/ui/printers/printer_pool.h"
#include "features/print/ui/registers/register_actions_hooks.h"
#include "features/print/ui/registers/register_cards.h"
#include "features/print/ui/setup/print_map.h"
#include "features/print/ui/setup/registers_printers_screen.h"
#include "features/print/ui/setup/setup_sheets.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The counter printer answers on loopback; the bar printer has no address yet.
class RegistersPrinters : public PrinterScreens {
protected:
    // Job j1 names no register, so it serves every one of them, while j2 is limited to r2. Tests
    // that need one job shared and one job private rely on this difference.
    void openShop()
    {
        // The fatal-failure wrapper makes a failed assertion inside open end this method too.
        // Callers wrap openShop the same way, because a fatal assertion only returns from the
        // function it stands in.
        ASSERT_NO_FATAL_FAILURE(
            open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port())),
                  test::printerRecord("p2", "Bar printer", "")},
                 {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                  test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p2"}, {"r2"})}));
    }
    RegistersPrintersScreen* openScreen()
    {
        // The window is passed as parent, so findChild on the window also reaches what the screen
        // holds.
        auto* screen = new RegistersPrintersScreen(*container, {}, &window);
        screen->resize(window.size());
        screen->show();
        settle();
        return screen;
    }
    // The screen once its map shows.
    RegistersPrintersScreen* openMapScreen()
    {
        RegistersPrintersScreen* screen = openScreen();
        // This has to be EXPECT, because the ASSERT macros return nothing and cannot stand in a
        // function that returns a value. On a timeout the screen comes back without a map, so
        // callers assert on map() before they dereference it.
        EXPECT_TRUE(test::waitUntil([&] {
            settle();
            return screen->map() != nullptr;
        }));
        return screen;
    }
    // The darkest grey in a map rectangle as drawn.
    static int darkest(const QImage& image, const QRectF& rect)
    {
        // Starts at white, so a rectangle wholly outside the image gives 255 instead of failing.
        int least = 255;
        // Rounds outwards to whole pixels, then clips, so that pixel() is not asked for a point
        // outside the image.
        const QRect inside = rect.toAlignedRect().intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    }
    // Turns map coordinates into widget coordinates: the shift is added before scaling, and sizes
    // are only scaled. With a shift of (10, 0) and a scale of 2, a box at (5, 5) that is 20 wide
    // lands at (30, 10) and is 40 wide.
    static QRectF inView(const PrintMap& map, const QRectF& rect)
    {
        return QRectF((rect.topLeft() + map.shift()) * map.scale(), rect.size() * map.scale());
    }

    // Records that should be reachable take their address from this listener's port, so no port
    // number is fixed in the tests.
    test::RecordingTcpListener counter;
    // Runs the sheet coroutines that tests start without awaiting. An exception from one of them
    // is dropped by this handler, so a sheet that fails to open shows up as a timed-out wait.
    TaskScope sheetTasks{[](std::exception_ptr) {}};
};

// The printer is given only on the site record and the print setup is opened empty, which is the
// state that brings up the invitation in place of the map.
TEST_F(RegistersPrinters, ASiteNotMovedOverIsInvitedAndShowsTheMapOnceItSwitches)
{
    site.printers = {Printer::make("Counter")};
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    RegistersPrintersScreen* screen = openScreen();
    // movedOver is an optional that stays empty until the answer is known. Waiting for a value
    // keeps the dereference below valid and tells "not yet known" apart from "no".
    ASSERT_TRUE(test::waitUntil([&] { return screen->movedOver().has_value(); }));
    EXPECT_FALSE(*screen->movedOver());
    EXPECT_TRUE(texts(screen).contains("See each register's receipts and dockets in one place"));
    EXPECT_FALSE(screen->addButton()->isVisible());
    EXPECT_EQ(screen->map(), nullptr);

    screen->findChild<QPushButton*>("switch-to-it")->click();
    ASSERT_NO_FATAL_FAILURE(confirm());
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return screen->map() != nullptr;
    }));
    EXPECT_TRUE(screen->addButton()->isVisible());
    EXPECT_FALSE(texts(screen).contains("See each register's receipts and dockets in one place"));
    // The switch must also have written a setup to the local store, not merely changed what the
    // screen shows.
    EXPECT_FALSE(local().isEmpty());
}

// Giving one register its own printer has to split a job that covers every register. Job j1 starts
// with no register ids and ends with r1 alone, and a second job carries r2 to p2.
TEST_F(RegistersPrinters, ARegistersOwnReceiptPrinterTakesItOffTheJobItSharedWithEveryRegister)
{
    // Index 1 is r2, Bar. The flag is set before the shop opens and is expected to come out as
    // autoPrint on the job made for Bar.
    site.registers[1].receiptsWhenPaid = true;
    ASSERT_NO_FATAL_FAILURE(openShop());
    test::runTask(setReceiptPrinter(*container, site.registers[1], QStringLiteral("p2")));

    const PrintSetup saved = local();
    QList<PrintJob> receipts;
    for (const PrintJob& job : saved.jobs())
        if (job.kind == PrintJobKind::receipt)
            receipts.append(job);
    // Fatal on purpose, since the lines below index both entries.
    ASSERT_EQ(receipts.size(), 2);
    // The new job's id is not known here and the order of jobs is not relied on, so j1 is moved to
    // the front by its id.
    if (receipts[0].id != "j1")
        std::swap(receipts[0], receipts[1]);
    EXPECT_EQ(receipts[0].id, "j1");
    EXPECT_EQ(receipts[0].registerIds, QStringList{"r1"});
    EXPECT_EQ(receipts[0].printerIds, QStringList{"p1"});
    EXPECT_EQ(receipts[1].name, "Receipts");
    EXPECT_EQ(receipts[1].registerIds, QStringList{"r2"});
    EXPECT_EQ(receipts[1].printerIds, QStringList{"p2"});
    // Bar prints its own receipts once paid.
    EXPECT_TRUE(receipts[1].autoPrint);
    EXPECT_EQ(saved.receiptPrinters(QStringLiteral("r1"), true), (QList<PrinterDevice>{*saved.printer("p1")}));

    // "No receipts here" then switches Bar's own job off and leaves Front's alone.
    test::runTask(setReceiptPrinter(*container, site.registers[1], std::nullopt));
    // Bar must end with no receipt printer at all. Falling back to the shared job j1 would leave
    // p1 in this list.
    EXPECT_TRUE(local().receiptPrinters(QStringLiteral("r2"), true).isEmpty());
    EXPECT_EQ(local().receiptPrinters(QStringLiteral("r1"), true).size(), 1);
}

// Checks the fading twice: first as the opacity the map reports for each key, then as pixels in a
// grabbed image, so that a strength which is computed but not painted is caught too.
TEST_F(RegistersPrinters, TheMapLightsThisDevicesRegisterAndFadesWhatItDoesNotPrint)
{
    ASSERT_NO_FATAL_FAILURE(openShop());
    RegistersPrintersScreen* screen = openMapScreen();
    ASSERT_NE(screen->map(), nullptr);
    PrintMap& map = *screen->map();
    EXPECT_EQ(map.litRegister(), QString("r1"));
    // The strengths below are compared exactly, so the clock is moved on before they are read.
    clock.advance(200ms);
    settle();
    // Front prints the receipts for every register; the bar's dockets are Bar's alone.
    for (const auto& [key, strength] : {std::pair{"r:r1", 1.0}, std::pair{"r:r2", 0.3}, std::pair{"p:p1", 1.0},
                                        std::pair{"p:p2", 0.3}, std::pair{"j:j1@p1", 1.0}, std::pair{"j:j2@p2", 0.3}})
        EXPECT_DOUBLE_EQ(map.opacityOf(key), strength) << key;

    // The grey limits below depend on the colours in use, so a set theme is installed before the
    // map is grabbed.
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    settle();
    const QImage shown = map.grab().toImage();
    // The names, inside the outlines the painter draws at full strength.
    const QRectF front = inView(map, rectOf(map.layout().registers, "r1")->adjusted(46, 10, -60, -10));
    // The insets are in map units and are applied before the conversion to widget pixels, so they
    // cover the same part of the box at any zoom.
    const QRectF bar = inView(map, rectOf(map.layout().registers, "r2")->adjusted(46, 10, -60, -10));
    // Dark text must remain on the lit register, and the faded one must be clearly lighter. If the
    // darkest grey in Front's name is 40, the darkest in Bar's has to be above 100.
    EXPECT_LT(darkest(shown, front), 90);
    EXPECT_GT(darkest(shown, bar), darkest(shown, front) + 60);

    // A tap off every box lights nothing: everything at full strength again.
    map.tapAt(QPointF(map.width() - 4, map.height() - 4));
    clock.advance(200ms);
    settle();
    EXPECT_FALSE(map.litRegister());
    EXPECT_DOUBLE_EQ(map.opacityOf("r:r2"), 1.0);
}

// Front and Bar share one Windcave terminal, which does not answer until the test says so.
class TerminalSheets : public RegistersPrinters {
protected:
    // Registers and provider overrides are prepared before openShop runs, so the shop opens with
    // the shared terminal already in place.
    void openShared()
    {
        // Both tills get identical payment data, which makes the terminal a shared one.
        for (Register& till : site.registers)
            till.paymentApi = StoredPaymentApi{{{"apiType", "windcave"}, {"stationId", "S1"}}};
        RegisterActions actions = RegisterActions::defaults();
        // Replaces the real disconnect with a record of the register id. Nothing in the body
        // suspends, so the id is in the list as soon as the call returns.
        actions.disconnectPaymentApi = [this](ProviderContainer&, QString id) -> QCoro::Task<void> {
            disconnected.append(id);
            co_return;
        };
        // Gives the same key whatever register is asked about, so Front and Bar resolve to one
        // terminal.
        extra = {terminalKeyProvider.overrideWith([](Ref&, const QString&) -> QCoro::Task<std::optional<QString>> {
                     co_return std::optional<QString>(QStringLiteral("windcave:S1"));
                 }),
                 terminalCheckProvider.overrideWith([this](Ref&, const QString& id) -> QCoro::Task<TerminalCheckResult> {
                     checked.append(id);
                     // Reads answer at the moment the check runs, so a test can change the result
                     // of the next check by assigning the member. The detail text stays the same
                     // for every answer.
                     co_return TerminalCheckResult{answer, QStringLiteral("No answer from the terminal")};
                 }),
                 registerActionsProvider.overrideWithValue(actions)};
        ASSERT_NO_FATAL_FAILURE(openShop());
    }
    // Waits until the terminal sheet is visible and has text, then returns it. The result of the
    // wait is not checked, so after a timeout the pointer may be null or belong to a hidden
    // dialog.
    QDialog* sheet()
    {
        QDialog* found = nullptr;
        test::waitUntil([&] {
            settle();
            // The sheet draws itself anew on every change; what it drew before goes first.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Looked up again on every pass, after deferred deletes have run, so that a dialog
            // already due for deletion is not picked up.
            found = window.findChild<QDialog*>("terminal-sheet");
            return found && found->isVisible() && !texts(found).isEmpty();
        });
        return found;
    }
    // Accepts a null root and then gives null, so it can be chained onto a sheet that did not
    // appear. The key is the button's object name.
    QPushButton* button(QWidget* root, const char* key) { return root ? root->findChild<QPushButton*>(key) : nullptr; }

    TerminalAnswer answer = TerminalAnswer::offline;
    QStringList checked;
    QStringList disconnected;
};

// Follows the sheet through three states: offline with a button to check again, checking with that
// button disabled, and online with the button gone.
TEST_F(TerminalSheets, ASharedTerminalNamesBothAndIsCheckedAgainForAtLeast800Ms)
{
    ASSERT_NO_FATAL_FAILURE(openShared());
    // The task is kept in a local while the sheet is worked on, and nothing awaits it. Its name
    // hides the fixture's open() for the rest of the body.
    QCoro::Task<void> open = openTerminal(&window, *container, site.registers[0]);
    QDialog* shown = sheet();
    ASSERT_NE(shown, nullptr);
    QStringList words = texts(shown);
    EXPECT_TRUE(words.contains("Shared by Front and Bar")) << words.join("|").toStdString();
    EXPECT_TRUE(words.contains("No answer from the terminal")) << words.join("|").toStdString();
    ASSERT_NE(button(shown, "sheet-check-again"), nullptr);
    EXPECT_EQ(button(shown, "sheet-test-register")->text(), "Test Front");
    EXPECT_EQ(button(shown, "sheet-remove")->text(), "Remove this card terminal from Front");

    // Both registers on it are asked again; the button says so for 800 ms however fast they answer.
    checked.clear();
    answer = TerminalAnswer::online;
    button(shown, "sheet-check-again")->click();
    settle();
    // Counting alone would pass if one register were asked twice, so the next line also looks for
    // both ids.
    ASSERT_TRUE(test::waitUntil([&] { return checked.size() >= 2; }));
    EXPECT_TRUE(checked.contains("r1") && checked.contains("r2"));
    // The answers have already arrived, so only the minimum time can hold the label now. 700 ms
    // after the click is still short of 800.
    clock.advance(700ms);
    settle();
    // Fetched anew, because the sheet redraws itself and earlier button pointers may no longer be
    // valid.
    shown = sheet();
    ASSERT_NE(button(shown, "sheet-check-again"), nullptr);
    EXPECT_EQ(button(shown, "sheet-check-again")->text(), "Checking...");
    EXPECT_FALSE(button(shown, "sheet-check-again")->isEnabled());
    // Brings the total since the click to 850 ms, past the 800 ms minimum, so the result may now
    // replace "Checking...".
    clock.advance(150ms);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        shown = sheet();
        if (!shown)
            return false;
        for (const QString& line : texts(shown))
            if (line.endsWith("says it can take a payment. Checked again just now."))
                return true;
        return false;
    })) << texts(shown).join("|").toStdString();
    EXPECT_EQ(button(shown, "sheet-check-again"), nullptr);   // it answers: nothing to check again
    shown->reject();
}

// Goes through the removal twice, first declined and then confirmed, to show that only the
// confirmed one reaches disconnectPaymentApi.
TEST_F(TerminalSheets, RemovingItFromOneRegisterSaysTheOtherKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(openShared());
    QCoro::Task<void> open = openTerminal(&window, *container, site.registers[0]);
    QDialog* shown = sheet();
    ASSERT_NE(shown, nullptr);
    button(shown, "sheet-remove")->click();
    AlertDialog* asked = nullptr;
    // Several alerts may exist under the window, so only a visible one counts. If more than one is
    // visible, the last found is used.
    ASSERT_TRUE(test::waitUntil([&] {
        for (AlertDialog* alert : window.findChildren<AlertDialog*>())
            if (alert->isVisible())
                asked = alert;
        return asked != nullptr;
    }));
    const QStringList question = texts(asked);
    EXPECT_TRUE(question.contains("Remove the card terminal from Front?")) << question.join("|").toStdString();
    EXPECT_TRUE(question.contains("Front will not take cards until a terminal is set up again. Bar keep it. "
                                  "You may also need to unpair it on the terminal itself."))
        << question.join("|").toStdString();
    EXPECT_EQ(asked->cancelButton()->text(), "Keep");
    asked->cancelButton()->click();
    settle();
    // Checked after settling, so that a disconnect started late by "Keep" would still be noticed.
    EXPECT_TRUE(disconnected.isEmpty());

    button(shown, "sheet-remove")->click();
    ASSERT_NO_FATAL_FAILURE(confirm());
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        // Waits for the dialog object itself to be gone as well, not just hidden, so the sheet has
        // to close on its own after the removal.
        return !disconnected.isEmpty() && !window.findChild<QDialog*>("terminal-sheet");
    }));
    // Comparing the whole list shows that Front was disconnected once and Bar, which shares the
    // terminal, was left alone.
    EXPECT_EQ(disconnected, QStringList{"r1"});
}

TEST_F(RegistersPrinters, TheMapZoomsByPinchAboutTheFingersAndNamesWhatItsMarksSay)
{
    ASSERT_NO_FATAL_FAILURE(openShop());
    RegistersPrintersScreen* screen = openMapScreen();
    ASSERT_NE(screen->map(), nullptr);
    PrintMap& map = *screen->map();
    settle();
    const double before = map.scale();
    const QPointF at(map.width() / 2.0, map.height() / 2.0);
    // The map point under the fingers, found by undoing the drawing formula: divide by the scale,
    // then take off the shift.
    const QPointF under = at / map.scale() - map.shift();
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              map.mapToGlobal(at), 0.25, QPointF());
    QApplication::sendEvent(&map, &pinch);
    // A gesture value of 0.25 multiplies the scale by 1.25, up to a limit of 4. A scale of 2
    // becomes 2.5, while 3.6 would give 4.5 and is held at 4.
    EXPECT_NEAR(map.scale(), std::min(4.0, before * 1.25), 1e-9);
    EXPECT_TRUE(map.userMoved());
    // The same inverse with the new scale and shift. The zoom must have adjusted the shift so that
    // this point has not moved under the fingers.
    const QPointF stays = at / map.scale() - map.shift();
    EXPECT_NEAR(stays.x(), under.x(), 1e-6);
    EXPECT_NEAR(stays.y(), under.y(), 1e-6);
    // Far more halvings than needed to hit the lower limit. Even from a scale of 4, the sixth
    // would give 0.0625, so the result has to rest at exactly 0.1.
    for (int i = 0; i < 40; ++i)
        map.zoomAbout(at, 0.5);
    EXPECT_DOUBLE_EQ(map.scale(), 0.1);
    map.fit(false, true);

    // Dragged far off, the map stops ten views away, where it can still be found.
    const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        // Follows Qt's convention for mouse events: a move names no button but reports the one
        // held, and a release names its button while nothing is held any more.
        QMouseEvent event(type, at, map.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&map, &event);
    };
    mouse(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(30, 10), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(30000, 10), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(30000, 10), Qt::LeftButton, Qt::NoButton);
    // The limit is the view's width divided by the smallest scale. A view 900 wide stops at a
    // shift of 9000, and zoomed out to 0.1 the map's origin is then drawn at x = 900, on the right
    // edge.
    EXPECT_NEAR(map.shift().x(), map.width() / 0.1, 1e-6);
    map.fit(false, true);

    // This device's register carries its mark, and each status mark its words.
    const QRectF front = *rectOf(map.layout().registers, "r1");
    // The point version of the fixture's conversion, bound to this map. It hides the static method
    // of the same name in this body.
    const auto inView = [&](const QPointF& point) { return (point + map.shift()) * map.scale(); };
    EXPECT_EQ(map.tooltipAt(inView(QPointF(front.right() - 61, front.center().y()))),
              "You are here: this device sells as Front");
    // Only the start is compared, because the words after the name depend on the status at that
    // moment.
    EXPECT_TRUE(map.tooltipAt(inView(QPointF(front.right() - 38, front.center().y()))).startsWith("Front: "));
    EXPECT_EQ(map.tooltipAt(inView(QPointF(front.right() - 18, front.center().y()))), "Edit Front");
    // The middle of a box carries no mark, so the tooltip must be empty and not fall back to a
    // neighbouring one.
    EXPECT_EQ(map.tooltipAt(inView(front.center())), "");
    const QRectF bar = *rectOf(map.layout().registers, "r2");
    EXPECT_FALSE(map.tooltipAt(inView(QPointF(bar.right() - 61, bar.center().y()))).startsWith("You are here"));
}

// Guards against rebuilding the whole list on a change, which would lose the scroll position and
// replace cards that did not change.
TEST_F(RegistersPrinters, ThePrintersListKeepsItsPlaceWhenTheSetupChanges)
{
    QList<PrinterDevice> printers;
    for (int i = 0; i < 12; ++i)
        printers.append(test::printerRecord(QStringLiteral("p%1").arg(i), QStringLiteral("Printer %1").arg(i), ""));
    ASSERT_NO_FATAL_FAILURE(open(printers, {}));
    RegistersPrintersScreen* screen = openScreen();
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        // Comparing the optional with true also rejects the empty state, so this waits for a
        // definite yes.
        return screen->movedOver() == true;
    }));
    screen->showView(RegistersPrintersScreen::View::printers);
    settle();
    ASSERT_NE(screen->list(), nullptr);
    QScrollBar* bar = screen->list()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so setting 300 before the list is laid out
    // would leave a smaller number and fail later.
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 300; }));
    bar->setValue(300);
    QWidget* first = screen->findChild<QWidget*>("pool-printer-p0");
    ASSERT_NE(first, nullptr);

    // A printer renamed elsewhere changes its own card alone.
    PrinterDevice renamed = printers[11];
    renamed.name = "Kitchen";
    // Writing to the repository is only half of a change from elsewhere. The invalidate that
    // follows makes the provider read the setup again.
    container->read(printSetupLocalRepositoryProvider).putPrinter("s1", renamed);
    container->invalidate(printSetupProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return texts(screen).contains("Kitchen");
    }));
    EXPECT_EQ(screen->list()->verticalScrollBar()->value(), 300);
    // The same pointer means the card for p0 was kept and not replaced by an equal one.
    EXPECT_EQ(screen->findChild<QWidget*>("pool-printer-p0"), first);

    // Another view starts at its top.
    screen->showView(RegistersPrintersScreen::View::registers);
    settle();
    EXPECT_EQ(screen->list()->verticalScrollBar()->value(), 0);
}

TEST_F(RegistersPrinters, ACardThatReadsTheSameKeepsItsWidgetFocusAndPlaceWhileAnotherComesAndGoes)
{
    // Adds r3 to r8, eight registers in all, so that the card list is long enough to scroll.
    for (int i = 3; i <= 8; ++i)
        site.registers.append(test::registerRecord(QStringLiteral("r%1").arg(i), QStringLiteral("Till %1").arg(i)));
    // Front's receipts alone print on the counter printer, so no other register's change is Front's.
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()))},
             {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"})}));
    RegistersPrintersScreen* screen = openScreen();
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return screen->movedOver() == true;
    }));
    screen->showView(RegistersPrintersScreen::View::registers);
    settle();
    auto* cards = screen->findChild<RegisterCards*>();
    ASSERT_NE(cards, nullptr);
    // Once every printer has answered, nothing else changes the cards.
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        // The empty check matters, because all_of is true for an empty list and the wait would end
        // before any card exists. A mark without a tone is still waiting for its answer.
        const QList<StatusMark*> marks = cards->findChildren<StatusMark*>();
        return !marks.isEmpty() && std::all_of(marks.begin(), marks.end(), [](StatusMark* mark) {
            return mark->status().tone.has_value();
        });
    }));
    const auto cardOf = [&](const QString& id) { return screen->findChild<QWidget*>("register-card-" + id); };
    QWidget* front = cardOf("r1");
    QWidget* bar = cardOf("r2");
    ASSERT_NE(front, nullptr);
    QScrollBar* scroll = screen->list()->verticalScrollBar();
    ASSERT_TRUE(test::waitUntil([&] { return scroll->maximum() > 200; }));
    scroll->setValue(200);
    // This local shares its name with the test namespace. Lookup before :: ignores variables, so
    // test::waitUntil still works below.
    auto* test = front->findChild<QPushButton*>("register-test");
    // A widget reports focus only in an active window, so the window is activated first and the
    // focus is waited for.
    window.activateWindow();
    test->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return test->hasFocus(); }));

    // A docket for Bar alone changes Bar's card; Front's reads the same and stays.
    container->read(printSetupLocalRepositoryProvider)
        .putJob("s1", test::jobRecord("j3", PrintJobKind::docket, "Coffee", {"p1"}, {"r2"}));
    container->invalidate(printSetupProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        // Bar's card must be a different widget and show the new docket. With that seen, the
        // update has gone through and the checks on Front mean something.
        return cardOf("r2") != bar && texts(cardOf("r2")).join("|").contains("Coffee");
    }));
    EXPECT_EQ(cardOf("r1"), front);
    EXPECT_TRUE(test->hasFocus());
    EXPECT_EQ(scroll->value(), 200);

    // A register that goes takes its card alone, the rest in their order.
    site.registers.removeAt(2);
    // Index 2 was r3. Registers come from the site and not from the print setup, so this time the
    // site provider is the one to invalidate.
    container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return cardOf("r3") == nullptr;
    }));
    QStringList order;
    // Reads the order from the card container itself, which also shows that no card was left
    // behind for r3.
    for (QWidget* card : cards->cards())
        order.append(card->objectName());
    EXPECT_EQ(order, (QStringList{"register-card-r1", "register-card-r2", "register-card-r4", "register-card-r5",
                                  "register-card-r6", "register-card-r7", "register-card-r8"}));
    EXPECT_EQ(cardOf("r1"), front);
    EXPECT_TRUE(test->hasFocus());
    EXPECT_EQ(scroll->value(), 200);
}

// The same promise as for the register cards, now for job rows inside an open printer sheet: rows
// come and go around a row and a focused button that must stay the same widgets.
TEST_F(RegistersPrinters, APrinterSheetKeepsAJobsRowAndTheFocusedButtonWhileAnotherJobComesAndGoes)
{
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()))},
             {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
              test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p1"}, {"r2"})}));
    sheetTasks.start(showPrinterSheet(&window, *container, *local().printer("p1")));
    QDialog* sheet = nullptr;
    // Once the printer has answered, only the jobs change the sheet.
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        sheet = window.findChild<QDialog*>("printer-sheet");
        // The diagnosis line with the listener's real port appears once the printer has been
        // reached, so waiting for it keeps the probe's own redraw out of the comparison.
        return sheet
               && texts(sheet).contains(QStringLiteral("This device reaches it at 127.0.0.1:%1.").arg(counter.port()));
    }));
    const auto rowOf = [&](const QString& id) { return sheet->findChild<QWidget*>("sheet-job-" + id); };
    // Walks the layout instead of using findChildren, because the layout gives the order of the
    // rows. Items that hold no widget are skipped. It starts from the row for j1, which must exist
    // for this to work.
    const auto order = [&] {
        QStringList ids;
        QLayout* rows = rowOf("j1")->parentWidget()->layout();
        for (int i = 0; i < rows->count(); ++i)
            if (QWidget* row = rows->itemAt(i)->widget())
                ids.append(row->objectName());
        return ids;
    };
    QWidget* receipts = rowOf("j1");
    ASSERT_NE(receipts, nullptr);
    QPushButton* testPrint = sheet->findChild<QPushButton*>("sheet-test-print");
    sheet->activateWindow();
    testPrint->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return testPrint->hasFocus(); }));

    struct Case {
        const char* name;
        PrintJob change;
        QStringList rows;
    };
    PrintJob drinksGone = test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p1"}, {"r2"});
    // A job is taken away by storing it again under its id with the removed flag set.
    drinksGone.removed = true;
    // The cases build on each other and must run in this order: the second expects j3, which the
    // first one added, and takes j2 away.
    for (const Case& each : {Case{"a docket comes",
                                  test::jobRecord("j3", PrintJobKind::docket, "Coffee", {"p1"}, {"r1"}),
                                  {"sheet-job-j1", "sheet-job-j2", "sheet-job-j3"}},
                             Case{"another goes", drinksGone, {"sheet-job-j1", "sheet-job-j3"}}}) {
        SCOPED_TRACE(each.name);
        container->read(printSetupLocalRepositoryProvider).putJob("s1", each.change);
        container->invalidate(printSetupProvider);
        ASSERT_TRUE(test::waitUntil([&] {
            settle();
            return order() == each.rows;
        })) << order().join("|").toStdString();
        // Both are looked up afresh and compared with the pointers from before the changes, so a
        // rebuilt row or button fails even if it reads the same.
        EXPECT_EQ(rowOf("j1"), receipts);
        EXPECT_EQ(sheet->findChild<QPushButton*>("sheet-test-print"), testPrint);
        EXPECT_TRUE(testPrint->hasFocus());
    }
    sheet->reject();
}

// Checks both sides of the rule: a job for another register leaves the card alone, and a job for
// this register does replace it. Without the second half, a window that ignored every change would
// pass.
TEST_F(RegistersPrinters, TheRegisterWindowKeepsItsCardWhileAnotherRegistersPrintingChanges)
{
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()))},
             {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"})}));
    sheetTasks.start(showRegisterWindow(&window, *container, "r1"));
    QDialog* shown = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        shown = window.findChild<QDialog*>("register-window");
        // The window may not exist yet on early passes, so an empty list stands in for its marks
        // and the wait goes on.
        const QList<StatusMark*> marks = shown ? shown->findChildren<StatusMark*>() : QList<StatusMark*>();
        return !marks.isEmpty() && std::all_of(marks.begin(), marks.end(), [](StatusMark* mark) {
            return mark->status().tone.has_value();
        });
    }));
    QWidget* front = shown->findChild<QWidget*>("register-card-r1");
    ASSERT_NE(front, nullptr);
    auto* test = front->findChild<QPushButton*>("register-test");
    shown->activateWindow();
    test->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return test->hasFocus(); }));

    // Bar's docket is none of Front's: its card stays.
    container->read(printSetupLocalRepositoryProvider)
        .putJob("s1", test::jobRecord("j2", PrintJobKind::docket, "Coffee", {"p1"}, {"r2"}));
    container->invalidate(printSetupProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        // Nothing visible is expected to change here, so the wait looks at the data: both jobs
        // stored and the provider holding a value again.
        return local().allJobs().size() == 2 && container->read(printSetupProvider).hasValue();
    }));
    // One more round gives a wrongly triggered rebuild the chance to happen before the pointer is
    // compared.
    settle();
    EXPECT_EQ(shown->findChild<QWidget*>("register-card-r1"), front);
    EXPECT_TRUE(test->hasFocus());

    // A docket of Front's own is shown on a card made again in its place.
    container->read(printSetupLocalRepositoryProvider)
        .putJob("s1", test::jobRecord("j3", PrintJobKind::docket, "Cakes", {"p1"}, {"r1"}));
    container->invalidate(printSetupProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        QWidget* card = shown->findChild<QWidget*>("register-card-r1");
        // The card may be missing for a moment while it is replaced, and the old one may still be
        // found, so both are ruled out before its text is read.
        return card && card != front && texts(card).join("|").contains("Cakes");
    }));
    shown->reject();
}

TEST_F(RegistersPrinters, TheSuggestionsKeepALineWhileAnotherComesAndGoes)
{
    ASSERT_NO_FATAL_FAILURE(openShop());
    RegistersPrintersScreen* screen = openMapScreen();
    auto* bulb = screen->findChild<MapButton*>("suggestions-action");
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return bulb->isVisible();
    }));
    bulb->click();
    QDialog* shown = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        shown = window.findChild<QDialog*>("suggestions-dialog");
        return shown && shown->isVisible();
    }));
    // Finds a line by how it starts, since the rest of the text is not fixed here. Labels hidden
    // within the dialog are passed over, and no match gives null.
    const auto lineOf = [&](const QString& start) -> QLabel* {
        for (QLabel* label : shown->findChildren<QLabel*>())
            if (label->isVisibleTo(shown) && label->text().startsWith(start))
                return label;
        return nullptr;
    };
    QLabel* bar = lineOf("Bar: ");
    ASSERT_NE(bar, nullptr) << texts(shown).join("|").toStdString();

    // This job names Front but no printer, which should bring up a line for Front. Storing it
    // again as removed should take that line away.
    PrintJob cakes = test::jobRecord("j3", PrintJobKind::docket, "Cakes", {}, {"r1"});
    for (const bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "Front's cakes print nowhere" : "the cakes docket goes");
        cakes.removed = !comes;
        container->read(printSetupLocalRepositoryProvider).putJob("s1", cakes);
        container->invalidate(printSetupProvider);
        ASSERT_TRUE(test::waitUntil([&] {
            settle();
            // One comparison serves both passes: with comes true it waits for the line to appear,
            // with comes false for it to disappear.
            return (lineOf("Front: Cakes") != nullptr) == comes;
        })) << texts(shown).join("|").toStdString();
        // Bar's line must be the very same label after each pass, not a new one with equal text.
        EXPECT_EQ(lineOf("Bar: "), bar);
    }
    shown->reject();
}

// Each picture is made by a function that builds and returns the widget to show. The checks inside
// use EXPECT, since these functions return a value.
TEST_F(RegistersPrinters, ScreenshotsOfTheMapTheRegisterCardsAndAPrinterSheet)
{
    ASSERT_NO_FATAL_FAILURE(openShop());
    screenshots("registers_printers_map", [&]() -> QWidget* {
        RegistersPrintersScreen* screen = openScreen();
        EXPECT_TRUE(test::waitUntil([&] {
            settle();
            return screen->map() != nullptr;
        }));
        // Moves the clock past the fade, as in the lighting test, so the picture is not taken
        // halfway through it.
        clock.advance(200ms);
        settle();
        EXPECT_EQ(screen->map()->litRegister(), QString("r1"));
        EXPECT_EQ(screen->map()->layout().registers.size(), 2);
        EXPECT_EQ(screen->map()->layout().printers.size(), 2);
        return screen;
    });
    screenshots("registers_printers_cards", [&]() -> QWidget* {
        RegistersPrintersScreen* screen = openScreen();
        screen->showView(RegistersPrintersScreen::View::registers);
        settle();
        const QStringList shown = texts(screen);
        const QList<StatusPill*> pills = screen->findChildren<StatusPill*>();
        EXPECT_TRUE(std::any_of(pills.begin(), pills.end(), [](StatusPill* pill) { return pill->label() == "This device"; }));
        for (const char* line : {"Front", "Bar", "Receipts", "On Counter", "Dockets · Drinks: everything on the order",
                                 "On Bar printer"})
            EXPECT_TRUE(shown.contains(line)) << line;
        return screen;
    });
    screenshots("printer_sheet", [&]() -> QWidget* {
        RegistersPrintersScreen* screen = openScreen();
        screen->showView(RegistersPrintersScreen::View::printers);
        settle();
        // The sheet is opened on the screen, yet the search below starts at the window. It still
        // finds the sheet, because findChild looks through all descendants.
        sheetTasks.start(showPrinterSheet(screen, *container, *local().printer("p1")));
        QDialog* sheet = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            settle();
            sheet = window.findChild<QDialog*>("printer-sheet");
            return sheet &&
                   texts(sheet).contains(QStringLiteral("This device reaches it at 127.0.0.1:%1.").arg(counter.port()));
        }));
        // The wait above does not end the function when it fails, so the pointer can still be null
        // here.
        if (sheet) {
            EXPECT_TRUE(texts(sheet).contains("Counter"));
            EXPECT_TRUE(texts(sheet).contains("Receipt"));
            // Ties the sheet to the screen it belongs to: when the screen is destroyed the sheet
            // is accepted, which ends it without a click.
            QObject::connect(screen, &QObject::destroyed, sheet, &QDialog::accept);
        }
        return screen;
    });
}

// The screens' one view of the setup: each printer's answer as this device gets it, each
// register's verdict, and one call back for the changes of one turn.
TEST_F(RegistersPrinters, TheSetupSnapshotReadsEachPrinterFromThisDeviceAndCallsOnceATurn)
{
    // One printer for each outcome: p1 is answered by the listener, p2 has no address to try, and
    // p3 points at a closed loopback port.
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port())),
              test::printerRecord("p2", "Bar printer", ""),
              test::printerRecord("p3", "Kitchen", QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort()))},
             {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
              test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p3"}, {"r2"})}));
    QObject owner;
    int calls = 0;
    SetupWatch watch(*container, &owner, [&] { ++calls; });
    SetupSnapshot now = watch.snapshot();
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        now = watch.snapshot();
        // foundOf returns an optional, and && asks only whether it holds a value. A definite "not
        // found" for p3 therefore ends the wait just as "found" does for p1.
        return now.foundOf(*now.setup.printer("p1")) && now.foundOf(*now.setup.printer("p3"));
    }));
    struct Case {
        const char* printer;
        std::optional<bool> found;
        std::optional<StatusTone> tone;
        const char* words;
    };
    // For p2 the found value stays empty, since there is no address to probe, yet its status is
    // already definite and asks for action.
    for (const Case& expected : {Case{"p1", true, StatusTone::pass, "Found"},
                                 Case{"p2", std::nullopt, StatusTone::actionRequired, "No address yet"},
                                 Case{"p3", false, StatusTone::fail, "Not found from this device"}}) {
        const PrinterDevice printer = *now.setup.printer(expected.printer);
        EXPECT_EQ(now.foundOf(printer), expected.found) << expected.printer;
        EXPECT_EQ(now.statusOf(printer), (SetupStatus{expected.tone, expected.words})) << expected.printer;
    }
    EXPECT_EQ(now.thisRegister, QString("r1"));
    EXPECT_EQ(now.registerIdsInUse(), (QStringList{"r1", "r2"}));
    // Bar's docket printer does not answer: its register says so, Front's does not.
    EXPECT_EQ(now.statusOf(*now.registerById("r2")).tone, StatusTone::fail);
    // Only a failure is ruled out for Front, whose job does not use p3. Its exact tone is left
    // open.
    EXPECT_NE(now.statusOf(*now.registerById("r1")).tone, StatusTone::fail);

    // The count starts over, and two separate changes are then made without going back to the
    // event loop, so both belong to one turn.
    calls = 0;
    container->invalidate(printSetupProvider);
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r2"));
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return calls > 0;
    }));
    settle();
    // The extra settle before this line lets a second callback arrive if there is one, so exactly
    // one call means the two changes were joined.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(watch.snapshot().thisRegister, QString("r2"));
}

// Needs no fixture: the sentence follows from the printer record, its status and the device's own
// addresses, so each case is a plain call.
TEST(PrinterDiagnosis, SaysInPlainWordsWhyThisDeviceReachesAPrinterOrNot)
{
    const SetupStatus found{StatusTone::pass, "Found"}, missing{StatusTone::fail, "Not found from this device"};
    struct Case {
        QString address;
        SetupStatus status;
        QStringList device;
        QString sentence;
    };
    for (const Case& c : QList<Case>{
             {"  ", missing, {"10.0.0.9"},
              "It has no address yet, so nothing prints on it. Find it on the network, or type its address."},
             {"10.0.0.5", {std::nullopt, "Checking"}, {"10.0.0.9"}, "Checking whether this device reaches it."},
             {"10.0.0.5:9100", found, {"10.0.0.9"}, "This device reaches it at 10.0.0.5:9100."},
             {"10.0.0.5", missing, {},
              "This device is not on a network, so it cannot reach any printer. Check its Wi-Fi or cable."},
             {"10.0.0.5", missing, {"10.0.0.9"},
              "This device is on the same network (10.0.0.x), but the printer did not answer at 10.0.0.5. Check it is on "
              "and plugged in. If it has a new address, find it on the network."},
             {"192.168.1.5", missing, {"10.0.0.9"},
              "It is set up on network 192.168.1.x, but this device is on network 10.0.0.x, so it cannot reach it. Check "
              "from a till in the shop. If the printer has moved, find it on the network."}}) {
        const PrinterDevice printer = test::printerRecord("p1", "Counter", c.address);
        EXPECT_EQ(printerDiagnosis(printer, c.status, c.device), c.sentence) << c.address.toStdString();
    }
}

}  // namespace
