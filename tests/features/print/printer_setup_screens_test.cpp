/*
 * Drives the printer setup dialogs, the printer search page and the register test as a user would,
 * and checks both what they show and what reaches the local store. Most tests prepare records,
 * call open(), create a dialog on the container and click its buttons; since saving is
 * asynchronous, they wait for a result such as saved() before reading local(). Work that mixes
 * sockets with timers is driven by short real waits alternating with jumps of the fake clock. The
 * search tests add listeners on loopback addresses, and the screenshot tests build their screen
 * anew for each theme and width.
 */
#include "printer_screens_fixture.h"

#include "features/print/services/setup/print_setup_repository.h"

#include <QTest>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

TEST_F(PrinterScreens, APrinterIsSavedWithItsAddressAsItsNameAndARefusalWithNeither)
{
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    // The window is the parent, so if an ASSERT ends the test early the fixture still deletes the
    // dialog before the container. The other dialogs here rely on the same thing.
    auto* dialog = new PrinterDialog(*container, std::nullopt, &window);
    dialog->show();
    settle();
    EXPECT_EQ(dialog->labelWidthField(), nullptr);  // a new printer has no label jobs
    EXPECT_EQ(dialog->removeButton(), nullptr);
    // With name and address both empty the click is answered at once with an error, and the store
    // stays empty.
    dialog->saveButton()->click();
    settle();
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(), "Give it a name, or an address");
    EXPECT_TRUE(local().printers().isEmpty());

    // The spaces around the address are dropped. The port stays part of both the address and the
    // name taken from it, and port() reads 515 back out of it.
    dialog->addressField()->setText("  192.168.1.50:515 ");
    dialog->paperChip(58)->click();
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }));
    ASSERT_EQ(local().printers().size(), 1);
    const PrinterDevice saved = local().printers().first();
    EXPECT_EQ(saved.name, "192.168.1.50:515");
    EXPECT_EQ(saved.address, "192.168.1.50:515");
    EXPECT_EQ(saved.paperWidth, 58);
    EXPECT_EQ(saved.port(), 515);
    delete dialog;
}

// Remove asks first, naming what stops printing there: Keep changes nothing, Remove saves the
// printer as removed, out of every live list, and closes the dialog.
TEST_F(PrinterScreens, RemovingAPrinterAsksNamingItsJobsAndKeepsItsRecordAsRemoved)
{
    const PrinterDevice kitchen = test::printerRecord("p1", "Kitchen", "10.0.0.7");
    // Kitchen is the only printer of the docket job and one of two for the receipt job, so the
    // question must name both jobs. The receipt job has no name of its own and is listed as
    // "Receipts".
    ASSERT_NO_FATAL_FAILURE(open({kitchen, test::printerRecord("p2", "Counter", "10.0.0.5")},
                                 {test::jobRecord("j1", PrintJobKind::docket, "Hot food", {"p1"}),
                                  test::jobRecord("j2", PrintJobKind::receipt, "", {"p1", "p2"})}));
    // Looks for a visible alert only, because the test asks twice and the first, cancelled one
    // must not count the second time.
    const auto asking = [&]() -> AlertDialog* {
        for (AlertDialog* alert : window.findChildren<AlertDialog*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    };
    auto* dialog = new PrinterDialog(*container, kitchen, &window);
    dialog->show();
    settle();
    ASSERT_NE(dialog->removeButton(), nullptr);
    dialog->removeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return asking() != nullptr; }));
    EXPECT_TRUE(texts(asking()).contains("Remove the printer Kitchen?"));
    EXPECT_TRUE(texts(asking()).contains(
        "These stop printing on it: Hot food, Receipts. Choose another printer for them after."));
    asking()->cancelButton()->click();
    settle();
    EXPECT_TRUE(dialog->isVisible());
    // Cancelling leaves both printers live and the dialog open, so the same dialog can ask again
    // below.
    EXPECT_EQ(local().printers().size(), 2);

    dialog->removeButton()->click();
    ASSERT_NO_FATAL_FAILURE(confirm());
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    // A removal ends as Rejected with saved() empty, so a caller that waits for a saved printer is
    // not handed the one just removed.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->saved().has_value());
    ASSERT_EQ(local().printers().size(), 1);
    EXPECT_EQ(local().printers()[0].id, "p2");
    // printers() lists the live ones, while allPrinters() also holds those marked as removed. That
    // is why p1 is missing from the first list and found in the second.
    const QList<PrinterDevice> stored = local().allPrinters();
    const auto gone = std::find_if(stored.cbegin(), stored.cend(), [](const PrinterDevice& p) { return p.id == "p1"; });
    ASSERT_NE(gone, stored.cend());
    EXPECT_TRUE(gone->removed);
    EXPECT_EQ(local().jobs()[0].printerIds, QStringList{"p1"}) << "its jobs keep its id";
    delete dialog;
}

// A shop still on the older printer list is offered the print setup: "Not now" stores nothing,
// "Switch" stores the converted setup.
TEST_F(PrinterScreens, TheOfferOfTheNewSetupMovesTheOlderPrinterListOnlyWhenAccepted)
{
    // The older list is part of the site record, so it is filled before open() loads the site. The
    // print setup itself starts empty.
    Printer counter = Printer::make("Counter");
    counter.address = "10.0.0.5";
    counter.type = "receipt";
    site.printers = {counter};
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    // Declining comes first on purpose: it must leave the setup empty, so the second round starts
    // from the same state and can be offered the switch again.
    for (const bool accept : {false, true}) {
        bool finished = false;
        // The coroutine reaches its captures through this lambda object, so the lambda has to
        // outlive the run. It is named here, and the loop waits for finished before the round
        // ends.
        auto offering = [&]() -> QCoro::Task<void> {
            co_await offerNewPrintSetup(&window, *container);
            finished = true;
        };
        QCoro::Task<void> running = offering();
        AlertDialog* alert = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (AlertDialog* shown : window.findChildren<AlertDialog*>())
                if (shown->isVisible())
                    alert = shown;
            return alert != nullptr;
        }));
        EXPECT_TRUE(texts(alert).contains("Try the new printer setup?"));
        (accept ? alert->defaultButton() : alert->cancelButton())->click();
        ASSERT_TRUE(test::waitUntil([&] { return finished; }));
        settle();
        if (!accept)
            EXPECT_TRUE(local().isEmpty());
    }
    // One old printer of type "receipt" becomes two records: a printer with the same address, and
    // a receipt job.
    const PrintSetup moved = local();
    ASSERT_EQ(moved.printers().size(), 1);
    EXPECT_EQ(moved.printers()[0].address, "10.0.0.5");
    ASSERT_EQ(moved.jobs().size(), 1);
    EXPECT_EQ(moved.jobs()[0].kind, PrintJobKind::receipt);
}

// A card added a few frames later is scrolled to a tenth of the way down; a key whose card never
// shows leaves the list where it was.
TEST(SetupCardReveal, ScrollsToTheCardOnceItShowsAndGivesUpAfterThirtyFrames)
{
    // This test uses no fixture, so it has its own clock; the reveal counts its frames on that
    // clock and not in real time.
    test::FakeClock clock(kMorning);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    // With no spacing or margins, card i starts at exactly i × 100 pixels, which the expected
    // scroll position below depends on.
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 20; ++i) {
        auto* card = new QLabel(QStringLiteral("Register %1").arg(i));
        card->setFixedHeight(100);
        column->addWidget(card);
    }
    scroll.setWidget(list);
    scroll.resize(300, 400);
    scroll.show();
    QApplication::processEvents();

    bool done = false;
    auto revealing = [&](QString key) -> QCoro::Task<void> {
        co_await revealSetupCard(std::move(key), clock);
        done = true;
    };
    // No card carries the key for r9, so this reveal can only end by giving up.
    QCoro::Task<void> never = revealing(registerCardKey("r9"));
    // One frame is 16 ms of fake time followed by a round of events, so that the waiting coroutine
    // can go on. 31 frames is one more than the thirty after which it gives up.
    for (int frame = 0; frame < 31; ++frame) {
        clock.advance(16ms);
        QApplication::processEvents();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);

    done = false;
    QCoro::Task<void> running = revealing(printerCardKey("p1"));
    // Three frames pass with no such card, so the reveal is already waiting when the key is set.
    for (int frame = 0; frame < 3; ++frame) {
        clock.advance(16ms);
        QApplication::processEvents();
    }
    // An existing card is given the key in place of adding a new one, so the layout does not move
    // and its position stays known.
    QWidget* added = column->itemAt(15)->widget();
    setSetupCardKey(added, printerCardKey("p1"));
    // The key for printer p1 is the text "p:p1", so a card can be looked up by that text too.
    EXPECT_EQ(setupCard("p:p1"), added);
    for (int frame = 0; frame < 30 && !done; ++frame) {
        clock.advance(16ms);
        QApplication::processEvents();
    }
    ASSERT_TRUE(done);
    // Card 15 starts at 1500. With a viewport about 400 high, a tenth is 40, so the bar should
    // stand near 1460. The 2000 pixels of cards allow scrolling to about 1600, so the end of the
    // list does not cut the value short.
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 1500 - scroll.viewport()->height() / 10);
    // Deleting the widget must also end its key, or a later lookup would return a pointer to a
    // card that no longer exists.
    delete added;
    EXPECT_EQ(setupCard("p:p1"), nullptr) << "a card that went leaves";
}

// Clearing a label printer's size saves none; its test label then names what to fix, not the
// network (nothing was sent).
TEST_F(PrinterScreens, ALabelPrinterWithoutItsSizeSaysToSetItNotThatItCouldNotBeReached)
{
    // A real listener stands behind the printer's address, so a connection would succeed and be
    // counted. The zero at the end therefore shows that nothing was tried, not that it failed.
    test::RecordingTcpListener labels;
    PrinterDevice printer =
        test::printerRecord("p1", "Shelf labels", QStringLiteral("127.0.0.1:%1").arg(labels.port()));
    printer.labelWidthMm = 50;
    printer.labelHeightMm = 30.5;
    // The label job is what gives this printer its size fields; without one, labelWidthField() is
    // null.
    ASSERT_NO_FATAL_FAILURE(open({printer}, {test::jobRecord("j1", PrintJobKind::label, "Labels", {"p1"})}));
    auto* dialog = new PrinterDialog(*container, printer, &window);
    dialog->show();
    settle();
    ASSERT_NE(dialog->labelWidthField(), nullptr);
    // A whole number is shown without decimals, a fraction with them.
    EXPECT_EQ(dialog->labelWidthField()->text(), "50");
    EXPECT_EQ(dialog->labelHeightField()->text(), "30.5");
    // Tries both ways of giving no size, an empty field and a zero. Each must be stored as no
    // value, not as 0 mm.
    dialog->labelWidthField()->clear();
    dialog->labelHeightField()->setText("0");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }));
    delete dialog;
    // The test print gets the record as stored, so it works from the sizes that were really saved.
    const PrinterDevice saved = local().printers().first();
    EXPECT_EQ(saved.labelWidthMm, std::nullopt);
    EXPECT_EQ(saved.labelHeightMm, std::nullopt);

    bool finished = false;
    auto testing = [&]() -> QCoro::Task<void> {
        co_await testPrint(&window, *container, saved);
        finished = true;
    };
    QCoro::Task<void> running = testing();
    // testPrint asks before it does anything, so the coroutine waits here until the question is
    // answered.
    ASSERT_NO_FATAL_FAILURE(confirm());
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_EQ(snack(), "Set the label size for Shelf labels first.");
    EXPECT_EQ(labels.connectionCount(), 0);
}

TEST_F(PrinterScreens, ATestSlipEndsWithTheFooterAndAClosedPortCouldNotBeReached)
{
    test::RecordingTcpListener counter;
    const PrinterDevice printer =
        test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()));
    // This port is closed, so the connection is refused and the second round takes the failure
    // path.
    const PrinterDevice gone =
        test::printerRecord("p2", "Kitchen", QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort()));
    ASSERT_NO_FATAL_FAILURE(
        open({printer, gone}, {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1", "p2"})}));
    for (const auto& [target, told] : {std::pair{printer, QString("Sent a test slip to Counter")},
                                       std::pair{gone, QString("Could not reach Kitchen")}}) {
        bool finished = false;
        // The target is copied into the lambda by name, because capturing a structured binding
        // directly is not accepted by every compiler or language version. The lambda lives for the
        // whole round, as the coroutine reads the copy from it.
        auto testing = [&, target = target]() -> QCoro::Task<void> {
            co_await testPrint(&window, *container, target);
            finished = true;
        };
        QCoro::Task<void> running = testing();
        ASSERT_NO_FATAL_FAILURE(confirm());
        // Sockets need real time and timers need fake time. Each step gives the network up to 100
        // ms, and only if the print is still unfinished does it jump the clock to the next timer.
        // Jumping first could fire a timeout before the printer had a chance to answer.
        for (int step = 0; step < 100 && !finished; ++step) {
            test::waitUntil([&] { return finished; }, 100ms);
            if (!finished)
                if (const auto due = clock.nextDueIn())
                    clock.advance(*due);
        }
        ASSERT_TRUE(finished);
        EXPECT_EQ(snack(), told);
    }
    const QByteArray slip = counter.received();
    // The clock starts at exactly 9:05:00, so the slip shows 9:05 as long as less than a minute of
    // fake time passes before it is made. The shop's name is checked only up to the é, whose bytes
    // depend on the encoding sent to the printer.
    for (const char* line : {"Test print", "Sent from Front", "14 Dec 2026, 9:05 AM", "Harbour Caf"})
        EXPECT_TRUE(slip.contains(line)) << line;
}

TEST(TestSlipFooter, NamesThisDevicesRegisterTheLocalTimeAndTheShop)
{
    // 21:05 must come out as 9:05 PM, the half of the day that the printed slip above does not
    // cover. The clock is declared before the container, which uses it without owning it.
    test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(21, 5), QTimeZone("Pacific/Auckland")));
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    Site site;
    site.name = "Harbour Café";
    site.registers = {test::registerRecord("r1", "Front")};
    ProviderContainer container({clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                                 currentSiteProvider.overrideWithValue(std::optional<Site>(site))});
    // Held to the end of the test, so the site stays listened to while the footer is read twice.
    const ProviderSubscription held = container.listen(currentSiteProvider, [](const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(currentSiteProvider).hasValue(); }));
    container.read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
    // Here the lines are still text and not printer bytes, so the shop's name can be compared in
    // full, é included.
    EXPECT_EQ(testFooter(container),
              (QStringList{"Test print", "Sent from Front", "14 Dec 2026, 9:05 PM", "Harbour Café"}));
    // With no current register the line changes its wording but keeps its place. value(1) gives an
    // empty string if the list is too short, so a missing line fails the check without a crash.
    container.read(currentRegisterIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(testFooter(container).value(1), "Sent from a device with no register");
}

TEST_F(PrinterScreens, AWhenPaidSaveThatFailsSaysSoAndLeavesCancelAndSaveUsable)
{
    // The receipt job names no register and so covers both; the docket job is for r1 alone. That
    // is why Front's summary mentions dockets and Bar's says there are none.
    ASSERT_NO_FATAL_FAILURE(open({test::printerRecord("p1", "Counter", "10.0.0.5")},
                                 {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                                  test::jobRecord("j2", PrintJobKind::docket, "Kitchen", {"p1"}, {"r1"})}));
    // Both rows live on the stack, so they are gone before the fixture resets the container they
    // read from.
    WhenPaidRow front(*container, site.registers[0]);
    WhenPaidRow bar(*container, site.registers[1]);
    EXPECT_EQ(front.summaryLabel()->text(), "Dockets when tapped · Receipt when tapped");
    EXPECT_EQ(bar.summaryLabel()->text(), "No dockets · Receipt when tapped");

    auto* dialog = new WhenPaidDialog(*container, site.registers[0], &window);
    dialog->show();
    settle();
    // Both registers read the same (nothing set): the choice starts for every register.
    EXPECT_TRUE(dialog->everyRegister()->isChecked());
    EXPECT_TRUE(dialog->docketChoice(DocketTiming::whenTapped)->isChecked());
    EXPECT_TRUE(dialog->docketChoice(DocketTiming::whenTapped)->isVisibleTo(dialog));
    // The choice has to differ from the current setting, so that Save has something to write. The
    // fixture refuses writes by default, and that refusal is the failure being tested.
    dialog->receiptChoice(true)->click();
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->errorLabel()->isVisibleTo(dialog); }));
    EXPECT_EQ(dialog->errorLabel()->text(), "The shop's record is locked.");
    // After the failure the dialog must be back in its resting state: not saving, Save enabled
    // under its usual caption and the user's choice still ticked, so that a second try needs no
    // new input.
    EXPECT_FALSE(dialog->saving());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->saveButton()->text(), "Save");
    EXPECT_TRUE(dialog->receiptChoice(true)->isChecked());
    ASSERT_TRUE(dialog->cancelButton()->isEnabled());
    dialog->cancelButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

TEST_F(PrinterScreens, ScreenshotsOfThePrinterAndWhenPaidDialogs)
{
    // The label size and the label job bring the size fields into the picture, while the receipt
    // and docket jobs give the when-paid dialog both of its sections.
    PrinterDevice printer = test::printerRecord("p1", "Shelf labels", "192.168.1.60:9100");
    printer.labelWidthMm = 50;
    printer.labelHeightMm = 30;
    ASSERT_NO_FATAL_FAILURE(open({printer, test::printerRecord("p2", "Counter", "10.0.0.5")},
                                 {test::jobRecord("j1", PrintJobKind::label, "Labels", {"p1"}),
                                  test::jobRecord("j2", PrintJobKind::receipt, "Receipts", {"p2"}),
                                  test::jobRecord("j3", PrintJobKind::docket, "Kitchen", {"p2"}, {"r1"})}));
    // The checks inside are EXPECT and not ASSERT, because a fatal failure returns without a value
    // and this lambda has to return a widget. They run for each of the four pictures, before it is
    // taken.
    screenshots("printer_dialog", [&]() -> QWidget* {
        auto* dialog = new PrinterDialog(*container, printer, &window);
        dialog->show();
        settle();
        EXPECT_TRUE(texts(dialog).contains("Printer"));
        EXPECT_TRUE(texts(dialog).contains("Labels loaded, in mm"));
        return dialog;
    });
    screenshots("when_paid_dialog", [&]() -> QWidget* {
        auto* dialog = new WhenPaidDialog(*container, site.registers[0], &window);
        dialog->show();
        settle();
        EXPECT_TRUE(texts(dialog).contains("Front: when a sale is paid"));
        EXPECT_TRUE(texts(dialog).contains("Dockets"));
        EXPECT_TRUE(texts(dialog).contains("Receipts"));
        return dialog;
    });
}

TEST_F(PrinterScreens, TheRegisterEditDialogOffersOnlyWhatFitsTheRegister)
{
    // Set before open(), so that the site the screens load already has Bar switched off.
    site.registers[1].switchedOff = true;
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    // Front: this device's register and the only one on.
    auto* front = new RegisterEditDialog(*container, site.registers[0], &window);
    // Each action is looked up by its full caption, and null means it is not offered. Front is in
    // use here, so it can be stopped but not switched to; as the last register on, it cannot be
    // switched off.
    EXPECT_NE(front->action("Stop this device selling as Front"), nullptr);
    EXPECT_EQ(front->action("Switch this device to Front"), nullptr);
    EXPECT_EQ(front->action("Switch it off"), nullptr);
    EXPECT_NE(front->action("Delete Front"), nullptr);
    EXPECT_NE(front->action("Change what prints when a sale is paid"), nullptr);
    // The same name with spaces writes nothing (the shop's record refuses every write) and closes.
    front->show();
    front->nameField()->setText("  Front  ");
    // The trimmed name equals the stored one, so nothing is sent. If a write were tried, the
    // record would refuse it and the dialog would not end as Accepted.
    test::runTask(front->save());
    EXPECT_EQ(front->result(), QDialog::Accepted);
    delete front;

    auto* bar = new RegisterEditDialog(*container, site.registers[1], &window);
    EXPECT_NE(bar->action("Switch it on"), nullptr);
    EXPECT_EQ(bar->action("Switch this device to Bar"), nullptr);  // off and not open
    EXPECT_EQ(bar->action("Stop this device selling as Bar"), nullptr);
    delete bar;
}

// The job dialog -------------------------------------------------------------------------------

TEST_F(PrinterScreens, APickedLogoShowsAsTheOneBitPictureAndIsSavedInTheReceiptTemplate)
{
    // A colour picture with soft edges: what prints is its black-and-white form.
    QImage picture(600, 200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background is painted first.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // Smoothing gives the ellipse edge pixels between red and white. Without such in-between
        // colours, the check for pure black and white would prove less.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(200, 40, 40));
        painter.drawEllipse(QRect(150, 20, 300, 160));
    }
    // Written to the fixture's temporary directory, which is deleted along with the file when the
    // test ends.
    const QString path = directory.filePath("logo.png");
    ASSERT_TRUE(picture.save(path));
    picker->path = path;
    // The printer takes 58 mm paper, and the preview's caption must follow the printer the job is
    // opened for.
    ASSERT_NO_FATAL_FAILURE(open({test::printerRecord("p1", "Counter", "10.0.0.5", 58)}, {}));
    auto* dialog = new PrintJobDialog(*container, {.kind = PrintJobKind::receipt, .forPrinters = {"p1"}}, &window);
    dialog->show();
    settle();
    EXPECT_TRUE(dialog->previewBeside());
    EXPECT_TRUE(dialog->wordingBody()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->logoButton()->text(), "Add a logo");
    EXPECT_EQ(dialog->preview()->caption()->text(), "Preview (58mm paper)");

    dialog->logoButton()->click();
    // Picking and reading the file is asynchronous, so the test waits for the logo itself and not
    // for the click to return.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->logo().has_value(); }));
    settle();
    // Converts the same file directly and compares, so the dialog must keep exactly what
    // ReceiptLogo makes of the picked bytes.
    EXPECT_EQ(dialog->logo(), ReceiptLogo::fromPicked([&] {
                  QFile file(path);
                  file.open(QIODevice::ReadOnly);
                  return file.readAll();
              }()));
    EXPECT_EQ(dialog->logoButton()->text(), "Change");
    const QImage shown = dialog->logoView()->pixmap().toImage();
    // The 200-pixel-high picture is shown at a height of 64. Smooth scaling would blend black and
    // white into greys, so the colour check below also covers the scaling.
    EXPECT_EQ(shown.height(), 64);
    QSet<QRgb> colours;
    // The mask drops the alpha byte, leaving only red, green and blue. Comparing whole sets shows
    // both that no third colour is there and that black and white both occur.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            colours.insert(shown.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(colours, (QSet<QRgb>{0x000000, 0xFFFFFF}));
    EXPECT_TRUE(dialog->preview()->logo()->isVisibleTo(dialog));

    dialog->titleField()->setText("Harbour");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }));
    ASSERT_EQ(local().jobs().size(), 1);
    const PrintJob saved = local().jobs().first();
    // No name was typed, so the job takes the default for its kind.
    EXPECT_EQ(saved.name, "Receipts");
    EXPECT_EQ(saved.printerIds, (QStringList{"p1"}));
    ASSERT_TRUE(saved.printTemplate.has_value());
    EXPECT_EQ(saved.printTemplate->logo, dialog->logo());
    EXPECT_EQ(saved.printTemplate->title, "Harbour");
    // A footer left empty is stored as not set, which is different from an empty text.
    EXPECT_EQ(saved.printTemplate->footer, std::nullopt);
    delete dialog;
}

TEST_F(PrinterScreens, APrinterAddedWhileTheJobDialogIsOpenGetsAChipAndTheTickedOnesStay)
{
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p2", "Kitchen", "10.0.0.6")}, {}));
    auto* dialog = new PrintJobDialog(*container, {.kind = PrintJobKind::receipt, .forPrinters = {"p1"}}, &window);
    dialog->show();
    settle();
    // The pointer is kept so that the test can tell later whether this very widget survived, and
    // not just one that looks like it.
    PosChip* counter = dialog->printerChip("p1");
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->isChecked());
    // Sends a real press and release, as a person would, and so covers the chip's own mouse
    // handling.
    QTest::mouseClick(dialog->printerChip("p2"), Qt::LeftButton);
    PosChip* kitchen = dialog->printerChip("p2");
    EXPECT_TRUE(kitchen->isChecked());

    // Saves through the repository and not through this dialog, so the new printer reaches the
    // dialog only because it follows the print setup.
    test::runTask(
        container->read(printSetupRepositoryProvider).savePrinter(test::printerRecord("p3", "Bar", "10.0.0.7"), true));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->printerChip("p3") != nullptr; }));
    // The same widgets must still stand here. Chips rebuilt from the stored setup would lose the
    // tick on p2, which has not been saved yet.
    EXPECT_EQ(dialog->printerChip("p1"), counter);
    EXPECT_EQ(dialog->printerChip("p2"), kitchen);
    EXPECT_TRUE(counter->isChecked());
    EXPECT_TRUE(kitchen->isChecked()) << "a tick the person made survives the setup's change";
    EXPECT_FALSE(dialog->printerChip("p3")->isChecked());
    EXPECT_EQ(dialog->printerChip("p3")->text(), "Bar");
    // The new printer button stays after the chips.
    QLayout* flow = counter->parentWidget()->layout();
    EXPECT_EQ(flow->itemAt(flow->count() - 1)->widget(), dialog->findChild<QPushButton*>("job-new-printer"));

    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved().has_value(); }));
    // The saved job lists the two ticked printers and not p3, which appeared unticked.
    EXPECT_EQ(dialog->saved()->printerIds, (QStringList{"p1", "p2"}));
    delete dialog;
}

TEST_F(PrinterScreens, ScreenshotsOfTheJobDialogWithItsWordingPreview)
{
    PrintJob receipts = test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"});
    // The header spans two lines, so the pictures also show how the preview breaks them.
    receipts.printTemplate = PrintTemplate{.title = QString("Harbour Café"),
                                           .header = QString("1 Quay St\nAuckland"),
                                           .footer = QString("Thank you"),
                                           .gstNumber = QString("123-456-789")};
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p2", "Kitchen", "10.0.0.6")},
             {receipts}));
    screenshots("print_job_dialog", [&]() -> QWidget* {
        auto* dialog = new PrintJobDialog(*container, {.job = receipts}, &window);
        dialog->show();
        settle();
        // The wording section may start folded, so it is opened only when hidden. That way the
        // same steps serve all four pictures.
        if (!dialog->wordingBody()->isVisible())
            dialog->findChild<QPushButton*>("job-wording")->click();
        settle();
        EXPECT_TRUE(texts(dialog).contains("Receipts"));
        EXPECT_TRUE(texts(dialog).contains("For sales at"));
        EXPECT_TRUE(dialog->preview()->text()->text().contains("TAX INVOICE"));
        return dialog;
    });
}

// The register test -----------------------------------------------------------------------------

TEST_F(PrinterScreens, ARegisterTestClosedWhileTheSearchRunsIsRecordedTwice)
{
    test::RecordingTcpListener counter;
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(counter.port()))},
             {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    auto* dialog = new RegisterTestDialog(*container, site.registers[0], &window);
    dialog->show();
    // The dialog starts its checks without a click. checked() turns true while the network search
    // is still held, which is the state this test needs.
    const auto slipSent = [&] { return dialog->report()->checked(); };
    // Alternates real waits with clock jumps, as the test slip loop does. The search cannot end by
    // itself here, as it waits for searchEnds and not for a timer.
    for (int step = 0; step < 100 && !slipSent(); ++step) {
        test::waitUntil(slipSent, 100ms);
        if (!slipSent())
            if (const auto due = clock.nextDueIn())
                clock.advance(*due);
    }
    ASSERT_TRUE(slipSent());
    settle();
    EXPECT_TRUE(texts(dialog).contains("Searching. This can take a minute."));
    // The question whether the slip came out can be answered while the search is still running.
    ASSERT_NE(dialog->answerButton("p1", true), nullptr);
    // Yes changes the printer's line alone: the lines that read the same keep their widgets.
    QWidget* runFrom = dialog->findChild<QLabel*>("register-test-run-from");
    ASSERT_NE(runFrom, nullptr);
    dialog->answerButton("p1", true)->click();
    settle();
    EXPECT_EQ(dialog->report()->printers[0].printed, true);
    EXPECT_EQ(dialog->findChild<QLabel*>("register-test-run-from"), runFrom);
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("Counter (127.0.0.1:%1): printed.").arg(counter.port())))
        << texts(dialog).join("|").toStdString();
    // Exactly one such label must remain, so an update that added a second copy of the line would
    // be caught here.
    EXPECT_EQ(dialog->findChildren<QLabel*>("register-test-run-from").size(), 1);

    dialog->doneButton()->click();
    // The first record must exist as soon as the click returns, with no wait between, so that it
    // is kept even if the search never ends.
    ASSERT_EQ(audit->events.size(), 1u);
    // Lets the held search finish after the dialog has closed. The run goes on without its window
    // and writes the second, complete record.
    searchEnds->setValue(true);
    ASSERT_TRUE(test::waitUntil([&] { return audit->events.size() == 2; }));
    const QString number = dialog->report()->number;
    // Both records carry the same test number, which is what ties them together. Only the complete
    // flag and the report tell the early one from the final one.
    for (const auto& [event, complete] : {std::pair{audit->events[0], false}, std::pair{audit->events[1], true}}) {
        EXPECT_EQ(event.action, AuditAction::registerTested);
        EXPECT_EQ(event.details.value("testNumber").toString(), number);
        EXPECT_EQ(event.details.value("registerName").toString(), "Front");
        // The fixture makes r1 the current register, so the test is run from the register being
        // tested and the text says so.
        EXPECT_EQ(event.details.value("runFrom").toString(), "Front (this register)");
        EXPECT_EQ(event.details.value("problems").toInt(), 0);
        EXPECT_EQ(event.details.value("complete").toBool(), complete);
        EXPECT_TRUE(event.details.value("report").toString().startsWith("Register test " + number));
    }
    EXPECT_TRUE(audit->events[0].details.value("report").toString().contains("Still searching when this was copied."));
    // The dialog is deleted only now, because its report was still read after it had closed.
    delete dialog;
}

TEST_F(PrinterScreens, ScreenshotsOfTheRegisterTest)
{
    // Counter's port is closed and Bar has no address, so the report has problems to show.
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Counter", QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort())),
              test::printerRecord("p2", "Bar", "")},
             {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
              test::jobRecord("j2", PrintJobKind::docket, "Bar", {"p2"})}));
    // The search stays held for all four pictures, so each shows a test still searching. The runs
    // left behind end in the fixture's destructor.
    screenshots("register_test_dialog", [&]() -> QWidget* {
        auto* dialog = new RegisterTestDialog(*container, site.registers[0], &window);
        dialog->show();
        const auto checked = [&] { return dialog->report()->checked(); };
        for (int step = 0; step < 100 && !checked(); ++step) {
            test::waitUntil(checked, 100ms);
            if (!checked())
                if (const auto due = clock.nextDueIn())
                    clock.advance(*due);
        }
        settle();
        EXPECT_TRUE(texts(dialog).contains("Test " + dialog->report()->number + ": Front"));
        EXPECT_TRUE(texts(dialog).contains("Problems found"));
        // The lines that came in after it opened grew the card: Copy and Done sit under them.
        settle();
        // Both buttons are measured in the dialog's coordinates against the bottom edge of the
        // scroll area. The check inside the loop skips a missing area, since EXPECT_NE reports it
        // but does not stop the lambda.
        const auto* lines = dialog->findChild<QScrollArea*>();
        EXPECT_NE(lines, nullptr);
        for (QPushButton* action : {dialog->copyButton(), dialog->doneButton()})
            if (lines)
                EXPECT_GT(action->mapTo(dialog, QPoint(0, 0)).y(), lines->mapTo(dialog, QPoint(0, lines->height())).y())
                    << action->objectName().toStdString();
        return dialog;
    });
}

// Adds the search page to the shop and remembers how it closed. A test listens on a SearchNetwork,
// sets searchedHosts and calls open() before openPage().
class PrinterSearchScreens : public PrinterScreens {
protected:
    // Returns a page whose search has ended and whose first host already shows its title.
    // searchedHosts must therefore include the host at SearchNetwork's base address, or the wait
    // for "Receipt Bar" fails. The caller deletes the page.
    FindPrintersPage* openPage(std::optional<PrinterDevice> fixing = std::nullopt)
    {
        // Cleared on each call because a screenshot test opens the page several times within one
        // test.
        result.reset();
        closed = false;
        auto* page = new FindPrintersPage(
            *container, std::move(fixing),
            [this](std::optional<PrinterDevice> printer) {
                // A page can close without a printer, so closed is kept apart from result: an
                // empty result alone could also mean that the page is still open.
                result = std::move(printer);
                closed = true;
            },
            &window);
        page->resize(window.size());
        page->show();
        EXPECT_TRUE(test::waitUntil([&] { return !page->searching(); }));
        // The names arrive after the devices: wait for the first host's page title.
        EXPECT_TRUE(test::waitUntil([&] {
            settle();
            return texts(page).contains("Receipt Bar");
        }));
        // Nothing here moves the fake clock, so the page is told to redraw now instead of being
        // waited for.
        page->redrawNow();
        settle();
        return page;
    }
    // Rows are named "set-up-row-" plus the printer's id or "found-row-" plus the address. Null
    // means the row is not listed, which several tests check for.
    QWidget* row(QWidget* page, const QString& key) { return page->findChild<QWidget*>(key); }

    std::optional<PrinterDevice> result;
    bool closed = false;
};

TEST_F(PrinterSearchScreens, ListsFoundPrintersByNameAndAddsOneOnTheRawPort)
{
    SearchNetwork network(31);
    ASSERT_TRUE(network.listen()) << "a port on 127.0.0.31 to 127.0.0.34 is taken or not allowed";
    // One host of each kind: .31 takes raw printing and has a title, .32 answers on 515 only, .33
    // has just a web page, and .34 is already set up as Counter.
    searchedHosts = {"127.0.0.31", "127.0.0.32", "127.0.0.33", "127.0.0.34"};
    ASSERT_NO_FATAL_FAILURE(open({test::printerRecord("p1", "Counter", "127.0.0.34:9100")},
                                 {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"})}));
    FindPrintersPage* page = openPage();

    // The set-up printer answers and is not listed again below.
    QWidget* counter = row(page, "set-up-row-p1");
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(texts(counter).contains("127.0.0.34:9100   found"));
    EXPECT_EQ(row(page, "found-row-127.0.0.34"), nullptr);

    QWidget* receipt = row(page, "found-row-127.0.0.31");
    ASSERT_NE(receipt, nullptr);
    EXPECT_TRUE(texts(receipt).contains("Receipt Bar"));
    EXPECT_NE(page->findChild<QPushButton*>("found-test-127.0.0.31"), nullptr);
    QWidget* lpr = row(page, "found-row-127.0.0.32");
    ASSERT_NE(lpr, nullptr);
    // This host has no web page to take a title from, so it gets the general name.
    EXPECT_TRUE(texts(lpr).contains("Printer"));
    EXPECT_TRUE(texts(lpr).contains("127.0.0.32   Brelvo may not be able to print on it"));
    // Without the raw port there is no Test button, though the printer can still be added.
    EXPECT_EQ(page->findChild<QPushButton*>("found-test-127.0.0.32"), nullptr);
    EXPECT_EQ(row(page, "found-row-127.0.0.33"), nullptr);  // only a web page: no printer
    // All four addresses count as searched. Of the three that look like printers, Counter is set
    // up already, which leaves .31 and .32.
    EXPECT_TRUE(texts(page).contains("Searched network 10.1.1.x: 4 addresses. 2 printers not set up."))
        << texts(page).join(" | ").toStdString();

    page->findChild<QPushButton*>("found-add-127.0.0.32")->click();
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<PrinterNameDialog*>() != nullptr; }));
    PrinterNameDialog* naming = window.findChild<PrinterNameDialog*>();
    naming->field()->setText("   ");
    naming->addButton()->click();
    EXPECT_TRUE(naming->isVisible());  // only spaces adds nothing
    naming->field()->setText(" Pantry ");
    naming->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    ASSERT_TRUE(result.has_value());
    // The typed spaces are trimmed. The address gets port 9100 although only 515 answered on this
    // host.
    EXPECT_EQ(result->name, "Pantry");
    EXPECT_EQ(result->address, "127.0.0.32:9100");
    // The printer handed back must be the stored one, found under the same id.
    ASSERT_TRUE(local().printer(result->id).has_value());
    EXPECT_EQ(local().printer(result->id)->address, "127.0.0.32:9100");
    delete page;
}

// A printer set up from another till moves to the set-up list; the row that stays keeps its widget.
TEST_F(PrinterSearchScreens, AFoundPrinterKeepsItsRowWhileAnotherIsSetUpElsewhere)
{
    SearchNetwork network(71);
    ASSERT_TRUE(network.listen()) << "a port on 127.0.0.71 to 127.0.0.74 is taken or not allowed";
    searchedHosts = {"127.0.0.71", "127.0.0.72"};
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    FindPrintersPage* page = openPage();
    QWidget* receipt = row(page, "found-row-127.0.0.71");
    ASSERT_NE(receipt, nullptr);
    ASSERT_NE(row(page, "found-row-127.0.0.72"), nullptr);
    EXPECT_TRUE(texts(page).contains("None yet."));

    // Writes to the store directly, as if the change came from another device. The page learns of
    // it only after the provider is invalidated and reads the store again.
    container->read(printSetupLocalRepositoryProvider)
        .putPrinter("s1", test::printerRecord("p9", "Pantry", "127.0.0.72:9100"));
    container->invalidate(printSetupProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return row(page, "set-up-row-p9") != nullptr;
    }));
    // Comparing pointers shows that the row was left in place and not rebuilt with the same
    // content.
    EXPECT_EQ(row(page, "found-row-127.0.0.71"), receipt);
    EXPECT_EQ(row(page, "found-row-127.0.0.72"), nullptr);
    // The printer still reads "found" in its new list: the page matches it by address to the
    // search that has already ended.
    EXPECT_TRUE(texts(row(page, "set-up-row-p9")).contains("127.0.0.72:9100   found"));
    EXPECT_FALSE(texts(page).contains("None yet."));
    EXPECT_NE(page->findChild<QPushButton*>("set-up-test-p9"), nullptr);
    delete page;
}

// A device names itself: a title that looks like markup is shown as its text.
TEST_F(PrinterSearchScreens, AFoundTitleThatLooksLikeMarkupShowsItsTags)
{
    SearchNetwork network(41);
    ASSERT_TRUE(network.listen()) << "a port on 127.0.0.41 to 127.0.0.44 is taken or not allowed";
    searchedHosts = {"127.0.0.41", "127.0.0.44"};
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    FindPrintersPage* page = openPage();
    // openPage() waits only for the first host's title. The one from .44 may come later, so it
    // gets its own wait, with a redraw on each try.
    ASSERT_TRUE(test::waitUntil([&] {
        page->redrawNow();
        settle();
        return texts(page).contains("<b>Bar</b>");
    }));
    // text() returns the tags whichever way the label draws them, so the format is checked too. A
    // QLabel left on its automatic format would take this title for rich text and show a bold
    // "Bar".
    for (const QLabel* label : row(page, "found-row-127.0.0.44")->findChildren<QLabel*>())
        if (label->text() == "<b>Bar</b>")
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(texts(page).contains("None yet."));
    delete page;
}

TEST_F(PrinterSearchScreens, ScreenshotsOfTheSearchWithFoundPrinters)
{
    SearchNetwork network(51);
    ASSERT_TRUE(network.listen()) << "a port on 127.0.0.51 to 127.0.0.54 is taken or not allowed";
    searchedHosts = {"127.0.0.51", "127.0.0.52", "127.0.0.53"};
    ASSERT_NO_FATAL_FAILURE(
        open({test::printerRecord("p1", "Kitchen", "127.0.0.40:9100"), test::printerRecord("p2", "Bar", "")},
             {test::jobRecord("j1", PrintJobKind::docket, "Kitchen", {"p1"})}));
    // Each picture runs a whole search of its own, so the listeners in network have to stay up
    // until the last one is taken.
    screenshots("find_printers", [&]() -> QWidget* {
        FindPrintersPage* page = openPage();
        EXPECT_TRUE(texts(page).contains("Receipt Bar"));
        EXPECT_TRUE(texts(page).contains("127.0.0.40:9100   not found here"));
        EXPECT_TRUE(texts(page).contains("127.0.0.52   Brelvo may not be able to print on it"));
        return page;
    });
}

}  // namespace
