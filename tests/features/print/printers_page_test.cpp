#include "printer_screens_fixture.h"

#include "escpos_paper.h"

#include "common_widgets/collapsible_section.h"
#include "exceptions/format_exception.h"
#include "features/print/services/printers/printers_controller.h"
#include "features/print/ui/printers/printers_page.h"

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Holds a running task and what it gave.
struct Running {
    std::shared_ptr<std::optional<QString>> answer = std::make_shared<std::optional<QString>>();
    std::optional<QCoro::Task<void>> task;
};

QCoro::Task<void> answerInto(QCoro::Task<QString> test, std::shared_ptr<std::optional<QString>> answer)
{
    answer->emplace(co_await std::move(test));
}

class OlderPrinters : public PrinterScreens {
protected:
    // The page keeps it alive by listening.
    PrintersController& controller()
    {
        kept.push_back(container->listen(printersControllerProvider, [](const auto&) {}));
        return container->read(printersControllerProvider);
    }
};

TEST_F(OlderPrinters, TheTestPageGoesOutInTheCodePageAndClosesHalfASecondAfterOnTheClock)
{
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    PrintersController& controller = this->controller();
    test::RecordingTcpListener printer;
    Running run;
    run.task.emplace(answerInto(controller.testPrinter(QStringLiteral("127.0.0.1:%1").arg(printer.port())), run.answer));
    ASSERT_TRUE(printer.waitForBytes(200));
    ASSERT_TRUE(test::waitUntil([&] { return printer.received().contains("Text size 200%"); }));
    settle();
    EXPECT_EQ(printer.closedCount(), 0);
    EXPECT_FALSE(*run.answer);

    clock.advance(500ms);
    ASSERT_TRUE(test::waitUntil([&] { return run.answer->has_value(); }));
    EXPECT_EQ(**run.answer, "Success");
    const QStringList lines = test::readEscPos(printer.received(), 576).texts();
    // The regular line wraps at a word on 48 characters.
    for (const QString& line : QStringList{"Printer test page", QString(48, '='), "Regular: aA bB cC dD eE fF gG hH iI jJ kK lL mM",
                                "nN oO pP qQ rR sS tT uU vV wW xX yY zZ",
                                "Special 1: àÀ èÈ éÉ ûÛ üÜ çÇ ôÔ", "Special 2: blåbærgrød", "Bold text", "Reverse text",
                                "Underlined text", "Align left", "Align center", "Align right", "Text size 200%"})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    EXPECT_TRUE(printer.received().contains("Special 2: bl\xe5" "b\xe6rgr\xf8" "d"));
    EXPECT_TRUE(printer.received().contains("Special 1: \xe0\xc0 \xe8\xc8 \xe9\xc9 \xfb\xdb \xfc\xdc \xe7\xc7 \xf4\xd4"));
}

TEST_F(OlderPrinters, AClosedPortTimesOutAndAPortThatIsNoNumberRaises)
{
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    PrintersController& controller = this->controller();
    EXPECT_EQ(test::runTask(controller.testPrinter(QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort()))),
              "Error. Printer connection timeout");
    EXPECT_THROW(test::runTask(controller.testPrinter(QStringLiteral("127.0.0.1:lp"))), FormatException);
}

TEST_F(OlderPrinters, AScanListsOnlyTheDevicesWhereThePortAnswered)
{
    SearchNetwork network(61);
    ASSERT_TRUE(network.listen()) << "a port on 127.0.0.61 to 127.0.0.64 is taken or not allowed";
    searchedHosts = {network.host(0), network.host(1), network.host(2), network.host(3)};
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    PrintersController& controller = this->controller();

    EXPECT_EQ(test::runTask(controller.scanForPrinters(QStringLiteral("10.0.0.5"), 515)),
              QStringList{network.host(1) + ":515"});
    EXPECT_EQ(test::runTask(controller.scanForPrinters(std::nullopt)),
              (QStringList{network.host(0) + ":9100", network.host(3) + ":9100"}));
}

TEST_F(OlderPrinters, ARefusedSaveKeepsTheDialogOpenWithTheReasonAndWhatWasTyped)
{
    site.printers = {Printer::make("Kitchen")};
    site.printers[0].address = "10.0.0.7";
    site.printers[0].type = "docket";
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    auto* page = new PrintersPage(*container, {}, &window);
    page->resize(window.size());
    page->show();
    settle();
    ASSERT_NE(page->row(site.printers[0].id), nullptr);

    TaskScope tasks([](std::exception_ptr) {});
    tasks.start(page->editPrinter(std::nullopt));
    OlderPrinterDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<OlderPrinterDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->deleteButton(), nullptr);
    dialog->nameField()->setText("Counter");
    dialog->addressField()->setText("10.0.0.8:9100");
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->errorLabel()->isVisible(); }));
    EXPECT_EQ(dialog->errorLabel()->text(), "The shop's record is locked.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), "Counter");
    EXPECT_EQ(dialog->addressField()->text(), "10.0.0.8:9100");
    EXPECT_EQ(site.printers.size(), 1);

    refusingWrites = false;
    QPointer<OlderPrinterDialog> closing(dialog);
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_EQ(site.printers.size(), 2);
    const Printer& added = site.printers[1];
    EXPECT_EQ(added.name, "Counter");
    EXPECT_EQ(added.type, "receipt");
    // Every category ticked is stored as none: it prints them all.
    EXPECT_TRUE(added.categories.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return page->row(added.id) != nullptr;
    }));
    EXPECT_TRUE(texts(page->row(added.id)).contains("Receipt, 10.0.0.8:9100"));
    EXPECT_TRUE(texts(page->row(added.id)).contains("Prints: all categories"));
}

TEST_F(OlderPrinters, ThePrePrintSwitchSaysWhatChangedOrWhyTheSiteRefusedIt)
{
    site.printers = {Printer::make("Kitchen")};
    site.printers[0].address = "10.0.0.7";
    site.printers[0].type = "docket";
    site.settings.docketsPrePrint = false;
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    auto* page = new PrintersPage(*container, {}, &window);
    page->resize(window.size());
    page->show();
    settle();
    auto* section = page->findChild<CollapsibleSection*>();
    ASSERT_NE(section, nullptr);
    section->header()->click();
    auto* prePrint = page->findChild<QCheckBox*>("dockets-pre-print");
    ASSERT_TRUE(prePrint->isVisible());
    struct Case {
        bool refusing;
        bool was;
        QString snack;
    };
    for (const Case& each : {Case{true, false, "Error updating setting: The shop's record is locked."},
                             Case{false, false, "Dockets will now print before payment completes"},
                             Case{false, true, "Dockets will only print after successful payment"}}) {
        SCOPED_TRACE(each.snack.toStdString());
        refusingWrites = each.refusing;
        {
            const QSignalBlocker quiet(prePrint);
            prePrint->setChecked(each.was);
        }
        prePrint->click();
        ASSERT_TRUE(test::waitUntil([&] {
            settle();
            return snack() == each.snack;
        })) << snack().toStdString();
        EXPECT_EQ(site.settings.docketsPrePrint, each.refusing ? each.was : !each.was);
    }
}

TEST_F(OlderPrinters, ScreenshotsOfTheOlderPrintersPage)
{
    Printer kitchen = Printer::make("Kitchen");
    kitchen.address = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
    kitchen.type = "docket";
    Printer labels = Printer::make("Shelf labels");
    labels.address = "127.0.0.1:9";
    labels.type = "label";
    labels.labelWidthMm = 62.5;
    labels.labelHeightMm = 29;
    site.printers = {labels, kitchen};
    ASSERT_NO_FATAL_FAILURE(open({}, {}));
    screenshots("older_printers", [&]() -> QWidget* {
        auto* page = new PrintersPage(*container, {}, &window);
        page->resize(window.size());
        page->show();
        EXPECT_TRUE(test::waitUntil([&] {
            settle();
            return texts(page).count("Not found") == 2;
        }));
        const QStringList shown = texts(page);
        for (const char* line : {"Try Registers and printers", "Kitchen", "Shelf labels", "Labels: 62.5 x 29 mm",
                                 "Prints: all categories", "Docket, 127.0.0.1:"})
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.startsWith(line); }))
                << line;
        // Sorted by name.
        EXPECT_LT(shown.indexOf("Kitchen"), shown.indexOf("Shelf labels"));
        return page;
    });
}

TEST(OlderPrinterList, SortsByNameInCharacterCodeOrder)
{
    QList<Printer> printers{Printer::make("bar"), Printer::make("Zed"), Printer::make("Apple"), Printer::make("apple")};
    PrintersController::sortForDisplay(printers);
    QStringList names;
    for (const Printer& printer : printers)
        names.append(printer.name);
    EXPECT_EQ(names, (QStringList{"Apple", "Zed", "apple", "bar"}));
}

}  // namespace
