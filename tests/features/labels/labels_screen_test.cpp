/*
 * Runs the labels screen as staff use it, with its real controller and widgets. The fixture
 * replaces the preferences, the print setup and the share sheet through provider overrides, and
 * the tests find widgets by object name, type or click, and read the hint, the button and the
 * snack bar. Label jobs go through the real sender to a local listener, so text on the screen can
 * be compared with what was sent. Further cases cover the route that opens the screen and, at the
 * end, the desktop share sheet with a dialog and an opener that the test supplies.
 */
#include "fake_clock.h"
#include "label_test_tickets.h"
#include "pdf_tools.h"
#include "run_task.h"
#include "screen_check.h"
#include "tcp_listener.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/storage/device_preferences.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/labels/labels_module.h"
#include "features/labels/services/label_preferences.h"
#include "features/labels/ui/labels_screen.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/screen_names.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

using test::kFlatWhite;
using test::kMuffin;
using test::setupWith;

// Keeps the shared files in memory, so a test can look into the PDF itself and at its name and
// type.
class RecordingShareSheet : public ShareSheet {
public:
    struct Shared {
        QByteArray bytes;
        QString fileName;
        QString mimeType;
    };
    QList<Shared> shared;
    std::optional<QString> refusal;  // given: every share fails with it
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString) override
    {
        if (refusal)
            throw AppException(*refusal);
        shared.append({bytes, fileName, mimeType});
        co_return;
    }
};

// The preferences, the share sheet and the clock are held by the fixture and not just by the
// container, so a test can inspect or move them while the screen is open.
class LabelsScreenTest : public testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<DevicePreferences> preferences =
        std::make_shared<DevicePreferences>(folder.filePath(DevicePreferences::fileName));
    std::shared_ptr<RecordingShareSheet> sheet = std::make_shared<RecordingShareSheet>();
    test::FakeClock clock;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<LabelsScreen> screen;

    // Meant to be called once in a test: a second call would replace the container while the
    // earlier screen still refers to it.
    void open(QList<ShelfTicket> tickets, PrintSetup setup = {})
    {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            devicePreferencesProvider.overrideWithValue(preferences),
            printSetupNowProvider.overrideWith([setup](Ref&) { return setup; }),
            shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(sheet)),
        });
        screen = std::make_unique<LabelsScreen>(*container, std::move(tickets), LabelsScreen::Leading{}, clock);
        screen->resize(720, 900);
        // The window has to be shown, because isVisible() is false for every child of a hidden
        // window and snack() depends on it. Handling the pending events lets the layout finish
        // before a test reads sizes.
        screen->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The screen holds a reference to the container, so it has to go first.
        screen.reset();
        container.reset();
    }

    // Gives null when there is no such widget. Tests of the empty screen rely on that, while
    // others use the result directly and need the widget to exist.
    template <typename W>
    W* find(const QString& name) const
    {
        return screen->findChild<W*>(name);
    }
    QLineEdit* field(const QString& name) const { return find<QLineEdit>(name); }
    // setText() does not emit editingFinished, which Qt sends when the user leaves the field or
    // presses Enter, so it is emitted by hand.
    void type(const QString& name, const QString& text)
    {
        field(name)->setText(text);
        emit field(name)->editingFinished();
    }
    QString hint() const { return find<QLabel>(QStringLiteral("ticket-print-hint"))->text(); }
    QPushButton* printButton() const { return find<QPushButton>(QStringLiteral("ticket-print")); }
    // Empty when no notice has been made and also when its bar is hidden, so waiting for text
    // means waiting for a visible notice.
    QString snack() const
    {
        const SnackBar* bar = screen->findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Qt emits activated only for a choice made by the user and not for setCurrentIndex(), so both
    // steps are needed to act like one.
    void choose(const QString& label)
    {
        auto* printOn = find<QComboBox>(QStringLiteral("ticket-print-on"));
        const int index = printOn->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        printOn->setCurrentIndex(index);
        emit printOn->activated(index);
    }
};

TEST_F(LabelsScreenTest, WithoutALabelPrinterItOpensOnAnA4PageOfShelfTicketsAtTheDeviceSize)
{
    // Installed before open(), so that the screen is built with these colours, and declared here
    // so that it lasts until the screenshot is taken.
    ThemeController theme;   // the picture shows what staff see
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    open({kFlatWhite, kMuffin});
    EXPECT_EQ(screen->appBar()->title(), "Labels for 2 items");
    EXPECT_EQ(find<QComboBox>(QStringLiteral("ticket-print-on"))->currentText(), "A4 page");
    EXPECT_EQ(screen->view().layout, LabelLayout::shelfTicket);
    EXPECT_EQ(field(QStringLiteral("ticket-width"))->text(), "70");
    EXPECT_EQ(field(QStringLiteral("ticket-height"))->text(), "25");
    EXPECT_TRUE(hint().startsWith(QStringLiteral("Up to 22 on a page. Print at 100%, not \"Fit to page\", so each one "
                                                 "comes out 25 mm tall.")));
    EXPECT_EQ(printButton()->text(), "Share or print");
    EXPECT_TRUE(printButton()->isEnabled());
    QWidget* preview = screen->findChild<QWidget*>(QStringLiteral("ticket-preview-fw"));
    ASSERT_NE(preview, nullptr);
    // The 70 by 25 mm ticket measures 70 x 4 + 1 by 25 x 4 + 1 pixels.
    EXPECT_EQ(preview->size(), QSize(281, 101));
    // isHidden() tells only of a widget hidden itself, while isVisible() is false also when a
    // parent is hidden, so either way of hiding the start slot passes.
    EXPECT_TRUE(find<QWidget>(QStringLiteral("label-start-at"))->isHidden()
                || !find<QWidget>(QStringLiteral("label-start-at"))->isVisible());

    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*screen, QStringLiteral("labels_screen"));
}

// Goes through the three kinds of file on one screen: a page, a test sheet and a label sheet. Each
// click is followed by a wait, because they share one busy state and one list of shared files.
TEST_F(LabelsScreenTest, AnA4PageGoesToTheShareSheetAsLabelsPdf)
{
    open({kFlatWhite, kMuffin});
    field(QStringLiteral("label-copies"))->setText(QStringLiteral("5000"));
    printButton()->click();
    // Also waits for the button, since the file is recorded before the job has ended and a click
    // on a disabled button does nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->shared.isEmpty() && printButton()->isEnabled(); }));
    EXPECT_EQ(sheet->shared[0].fileName, "Labels.pdf");
    EXPECT_EQ(sheet->shared[0].mimeType, "application/pdf");
    // 999 of each: 1998 tickets, 22 to a page.
    EXPECT_TRUE(test::pdfInfo(sheet->shared[0].bytes).contains(QRegularExpression(QStringLiteral("Pages:\\s+91\\b"))));

    choose(QStringLiteral("Avery L7160 (21 to a sheet)"));
    // A count of zero must not keep the test sheet or the labels that follow from being made.
    field(QStringLiteral("label-copies"))->setText(QStringLiteral("0"));
    find<QPushButton>(QStringLiteral("label-test-sheet"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->shared.size() == 2 && printButton()->isEnabled(); }));
    EXPECT_EQ(sheet->shared[1].fileName, "Avery L7160 test sheet.pdf");
    printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->shared.size() == 3 && printButton()->isEnabled(); }));
    EXPECT_EQ(sheet->shared[2].fileName, "Labels Avery L7160.pdf");
}

TEST_F(LabelsScreenTest, APageThatCannotBeSharedSaysSoAfterItsLead)
{
    open({kFlatWhite});
    sheet->refusal = QStringLiteral("The folder is read only.");
    printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "Could not make the page: The folder is read only.");
    EXPECT_TRUE(sheet->shared.isEmpty());
    // The notice alone does not show that the job is over; the button must come back as well.
    ASSERT_TRUE(test::waitUntil([&] { return printButton()->isEnabled(); })) << "the page can be tried again";
}

TEST_F(LabelsScreenTest, ALengthOutOfRangeIsPutBackWithTheRangeAndACommaDecimalIsStored)
{
    open({kFlatWhite});
    EXPECT_EQ(screen->appBar()->title(), "Labels for 1 item");
    type(QStringLiteral("ticket-width"), QStringLiteral("45"));
    EXPECT_EQ(field(QStringLiteral("ticket-width"))->text(), "70");
    EXPECT_EQ(snack(), "A ticket can be 50 to 190 mm long and 20 to 80 mm tall.");
    // Nothing at all is stored for a refused value, not even the default that the field goes back
    // to.
    EXPECT_FALSE(preferences->contains(labelPreferenceKeys::widthMm));

    type(QStringLiteral("ticket-width"), QStringLiteral("62,5"));
    EXPECT_EQ(container->read(ticketSizeProvider), (TicketSize{62.5, 25}));
    EXPECT_EQ(preferences->getDouble(labelPreferenceKeys::widthMm), 62.5);
    // At 62.5 mm three tickets fit across the 190 mm between the margins instead of two, and 3 x
    // 11 rows make 33.
    EXPECT_TRUE(hint().startsWith(QStringLiteral("Up to 33 on a page")));
}

TEST_F(LabelsScreenTest, ANudgeTakesAMinusAndCommaAndRefusesMoreThanFiveMillimetres)
{
    open({kFlatWhite});
    choose(QStringLiteral("Avery L7651 (65 to a sheet)"));
    EXPECT_EQ(screen->view().layout, LabelLayout::sticker);
    EXPECT_TRUE(hint().contains(QStringLiteral("on Avery L7651 sheets")));
    type(QStringLiteral("label-nudge-right"), QStringLiteral("-2,5"));
    // The value is stored as soon as the field is left, with the other direction still 0.
    EXPECT_EQ(container->read(labelNudgeProvider), (LabelNudge{-2.5, 0}));
    type(QStringLiteral("label-nudge-down"), QStringLiteral("6"));
    EXPECT_EQ(snack(), "Move it by up to 5 mm either way.");
    EXPECT_EQ(field(QStringLiteral("label-nudge-down"))->text(), "0");
    // The refused downward value must not disturb the rightward one stored before it.
    EXPECT_EQ(container->read(labelNudgeProvider), (LabelNudge{-2.5, 0}));
}

// The shortest ticket allowed is 50 mm and this printer reaches 48 mm, so no size could fit. The
// screen therefore opens on the A4 page although a printer is set up, and choosing the printer
// explains why the button is disabled.
TEST_F(LabelsScreenTest, AFiftyEightMillimetreReceiptPrinterCanNeverPrintATicket)
{
    PrinterDevice till = PrinterDevice::create(QStringLiteral("Till"), QStringLiteral("10.0.0.5"));
    till.paperWidth = 58;
    open({kFlatWhite}, setupWith(PrintJobKind::receipt, till));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("ticket-print-on"))->currentText(), "A4 page");
    choose(QStringLiteral("Till"));
    EXPECT_EQ(screen->view().target.kind, LabelTarget::Kind::receipt);
    EXPECT_EQ(hint(), "Till prints up to 48 mm across. Make the ticket shorter, or print on A4.");
    EXPECT_TRUE(screen->view().hintDanger);
    EXPECT_FALSE(printButton()->isEnabled());
    EXPECT_EQ(printButton()->text(), "Print on Till");
}

TEST_F(LabelsScreenTest, ALabelPrinterReportsTheDistinctTicketsTimesTheCopiesSent)
{
    test::RecordingTcpListener listener;
    PrinterDevice bench =
        PrinterDevice::create(QStringLiteral("Back bench"), QStringLiteral("127.0.0.1:%1").arg(listener.port()));
    bench.labelWidthMm = 50;
    bench.labelHeightMm = 30;
    // Repeating one ticket makes the two ways of counting differ: three are listed, but two are
    // distinct.
    open({kFlatWhite, kFlatWhite, kMuffin}, setupWith(PrintJobKind::label, bench));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("ticket-print-on"))->currentText(), "Back bench");
    EXPECT_EQ(screen->view().layout, LabelLayout::sticker);
    EXPECT_EQ(hint(), "50 by 30 mm labels, as set for Back bench.");
    EXPECT_EQ(printButton()->text(), "Print on Back bench");

    field(QStringLiteral("label-copies"))->setText(QStringLiteral("2"));
    printButton()->click();
    // Checked straight after the click, before events run again, so the button must be disabled
    // within the click itself to keep a second click from starting another job.
    EXPECT_FALSE(printButton()->isEnabled());  // busy
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    // Two distinct tickets times two copies. In the bytes this is two graphics, each asking the
    // printer for two copies, which is why the mark is counted twice and not four times.
    EXPECT_EQ(snack(), "Sent 4 labels to Back bench");
    // Sent before the notice; the listener reads the bytes on a later turn.
    EXPECT_TRUE(test::waitUntil([&] { return listener.received().count("^PQ2^XZ") >= 2; }));
    // The wait above also accepts more than two, so the exact number is checked on its own.
    EXPECT_EQ(listener.received().count("^PQ2^XZ"), 2);
    EXPECT_TRUE(printButton()->isEnabled());
    // The notice is timed by the clock given to the screen, so five seconds pass here without real
    // waiting.
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(snack(), QString());  // the notice goes by itself
}

TEST_F(LabelsScreenTest, AFailedSendStaysWithARetry)
{
    quint16 port = 0;
    {
        // The listener is destroyed at the end of the block and leaves a port on which connections
        // are refused.
        test::RecordingTcpListener gone;
        port = gone.port();
    }
    PrinterDevice bench = PrinterDevice::create(QStringLiteral("Back bench"), QStringLiteral("127.0.0.1:%1").arg(port));
    bench.labelWidthMm = 50;
    bench.labelHeightMm = 30;
    open({kFlatWhite}, setupWith(PrintJobKind::label, bench));
    printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "Could not print on Back bench: Connection refused");
    // Twice the time after which a notice of success has gone; a failure has to stay so that the
    // user can still act on it.
    clock.advance(std::chrono::seconds(10));
    EXPECT_FALSE(snack().isEmpty());
}

// The preview widget is still created but kept hidden, so it is looked up and read without a check
// for null.
TEST_F(LabelsScreenTest, ALabelPrinterWithoutASizeShowsNoPreviewAndCannotPrint)
{
    const PrinterDevice bench = PrinterDevice::create(QStringLiteral("Back bench"), QStringLiteral("10.0.0.9"));
    open({kFlatWhite}, setupWith(PrintJobKind::label, bench));
    EXPECT_EQ(hint(), "Set the size of the labels in Back bench first, under Sales, Setup, Printers.");
    EXPECT_FALSE(printButton()->isEnabled());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("ticket-preview-fw"))->isVisible());
}

// Searches depth first, a route before its children, and gives null if none has the name. The
// result points into the given table, so the caller has to keep that table alive; the test holds
// it in a local variable.
const RouteDefinition* labelsRoute(const std::vector<RouteDefinition>& routes)
{
    for (const RouteDefinition& route : routes) {
        if (route.name == "labels")
            return &route;
        if (const RouteDefinition* found = labelsRoute(route.children))
            return found;
    }
    return nullptr;
}

TEST_F(LabelsScreenTest, TheRouteTakesAListOfTicketsAndAnythingElseOpensTheScreenWithNone)
{
    const std::vector<RouteDefinition> table = appRouteTable();
    const RouteDefinition* route = labelsRoute(table);
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->accepts(std::any(QList<ShelfTicket>{kMuffin})));
    EXPECT_FALSE(route->accepts(std::any(QStringLiteral("muffin"))));

    // Opened for the container it creates; the screens under test are the ones built through the
    // registry below.
    open({});
    ScreenRegistry registry;
    labelsModule.registerScreens(registry, *container);
    RouteState state;
    state.attached = QList<ShelfTicket>{kFlatWhite, kMuffin};
    // Built without a parent, so the test owns the widget. It is a local variable and is thus
    // destroyed before TearDown() drops the container.
    std::unique_ptr<QWidget> built(registry.buildScreen({screens::labelsScreen, {}}, state, nullptr));
    auto* labels = dynamic_cast<LabelsScreen*>(built.get());
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->appBar()->title(), "Labels for 2 items");
    state.attached = QStringLiteral("muffin");
    // Deletes the first screen, so the labels pointer must not be used from here on. An attachment
    // of the wrong type opens the screen without tickets instead of failing.
    built.reset(registry.buildScreen({screens::labelsScreen, {}}, state, nullptr));
    EXPECT_NE(built->findChild<QLabel*>(QStringLiteral("tickets-empty")), nullptr);
}

TEST_F(LabelsScreenTest, NoTicketsShowOnlyTheEmptyText)
{
    open({});
    ASSERT_NE(find<QLabel>(QStringLiteral("tickets-empty")), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("tickets-empty"))->text(), "Nothing to print. Pick products first.");
    // The button is not created at all, as opposed to being disabled, when there is nothing to
    // print.
    EXPECT_EQ(printButton(), nullptr);
}

}  // namespace

namespace {

// Notes the address and reports success without starting another program, so the test can check
// which file would have been opened.
class RecordingOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    QCoro::Task<bool> openExternal(QUrl address) override
    {
        opened.append(address);
        co_return true;
    }
    void copyToClipboard(const QString&) override {}
};

TEST(DesktopShareSheet, SavesWhereTheDialogSaysThenOpensTheFileAndACancelDoesNothing)
{
    QTemporaryDir folder;
    auto opener = std::make_shared<RecordingOpener>();
    QStringList proposed;
    std::optional<QString> answer = folder.filePath(QStringLiteral("Labels.pdf"));
    // The dialog reads its answer by reference, so the test can change it between two calls. The
    // answer and the list of proposed names are declared before the sheet and outlive it.
    DesktopShareSheet sheet(
        [&](QString fileName, QString) -> QCoro::Task<std::optional<QString>> {
            proposed.append(fileName);
            co_return std::optional<QString>(answer);  // a copy: co_return would move the captured one
        },
        opener);
    test::runTask(sheet.shareFile("%PDF-1.4", QStringLiteral("Labels.pdf"), QStringLiteral("application/pdf"), {}));
    EXPECT_EQ(proposed, QStringList{"Labels.pdf"});
    // Read back from the disk, as the file itself has to hold the bytes and not just be announced
    // to the opener.
    QFile saved(*answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "%PDF-1.4");
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl::fromLocalFile(*answer)});

    // No path stands for a cancelled dialog. The count of opened files must stay at the one from
    // the first call, and no file may appear under the proposed name.
    answer = std::nullopt;
    test::runTask(sheet.shareFile("%PDF-1.4", QStringLiteral("Other.pdf"), QStringLiteral("application/pdf"), {}));
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Other.pdf"))));
}

}  // namespace
