/*
 * Types keys on a fake clock into a window with two stacked pages and checks which page's barcode
 * listener reports a scan, if either does. ScanScreens gives each page its own listener, whose
 * callback appends to that page's list, and type() moves the clock before each key, so the gaps
 * are exact without real waiting. The tests vary the speed of the keys, the focused field and what
 * lies over the till: a dialog, a sheet or the count page.
 */
#include "common_widgets/barcode_scanner_widget.h"
#include "common_widgets/bottom_sheet.h"
#include "fake_clock.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using std::chrono::milliseconds;

// A till page and a count page stacked the way screens are pushed, each with its own listener.
struct ScanScreens {
    ScanScreens()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(stack);
        auto* till = new QWidget;
        auto* tillLayout = new QVBoxLayout(till);
        tillLayout->addWidget(new QLabel(QStringLiteral("Till")));
        tillLayout->addWidget(note);
        pin->setEchoMode(QLineEdit::Password);
        tillLayout->addWidget(pin);
        // The callback captures this, so a ScanScreens has to stay at the address where it was
        // built.
        tillLayout->addWidget(new BarcodeScannerWidget([this](const QString& c) { tillScans.append(c); }, till, clock));
        stack->addWidget(till);
        auto* count = new QWidget;
        auto* countLayout = new QVBoxLayout(count);
        countLayout->addWidget(new QLabel(QStringLiteral("Stock count")));
        countLayout->addWidget(new BarcodeScannerWidget([this](const QString& c) { countScans.append(c); }, count, clock));
        // The first page added to a QStackedWidget becomes the current one, so the till stays on
        // top until a test switches to index 1.
        stack->addWidget(count);
        window.resize(480, 320);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();   // the listeners take focus away once shown
    }

    // Keys as a scanner (or a person) types them, `gap` apart on the clock, into `target`.
    void type(const QString& keys, milliseconds gap, QWindow* target = nullptr)
    {
        // The clock moves before the first key too, so a run typed straight after a pause starts
        // one gap later than the pause alone. Only Latin-1 characters can be sent, and a newline
        // stands for the Return key.
        for (QChar c : keys) {
            clock.advance(gap);
            if (c == u'\n')
                QTest::keyClick(target ? target : window.windowHandle(), Qt::Key_Return);
            else
                QTest::keyClick(target ? target : window.windowHandle(), c.toLatin1());
        }
    }

    // Declared before the window so that it outlives the listeners, which the window's pages
    // delete.
    test::FakeClock clock;
    QWidget window;
    QStackedWidget* stack = new QStackedWidget;
    QLineEdit* note = new QLineEdit;
    QLineEdit* pin = new QLineEdit;
    QStringList tillScans;
    QStringList countScans;
};

enum class Focus { nothing, ordinaryField, pinField };

struct WedgeCase {
    const char* name;
    int gapMs;
    Focus focus;
    QString keys;
    QStringList scans;
};

class KeyboardWedgeTiming : public ::testing::TestWithParam<WedgeCase> {};

TEST_P(KeyboardWedgeTiming, ReportsOnlyFastRunsEndedByEnter)
{
    const WedgeCase& c = GetParam();
    ScanScreens screens;
    // Focus has to be set after the constructor is done, because the listeners take it away when
    // they are first shown.
    if (c.focus == Focus::ordinaryField)
        screens.note->setFocus();
    if (c.focus == Focus::pinField)
        screens.pin->setFocus();
    screens.type(c.keys, milliseconds(c.gapMs));
    EXPECT_EQ(screens.tillScans, c.scans);
    EXPECT_TRUE(screens.countScans.isEmpty());
}

// Thirteen digits and Enter at 20 ms take 280 ms in all, less than the 300 ms a person needs for
// one key. The cases fix only that 20 ms counts as a scanner and 300 ms does not; the limit
// between them is left open. The PIN case types at scanner speed, so only the password echo mode
// of the field can keep it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardWedgeTiming,
    ::testing::Values(
        WedgeCase{"ScannerAt20ms", 20, Focus::nothing, "9300601123456\n", {"9300601123456"}},
        WedgeCase{"PersonAt300ms", 300, Focus::nothing, "45\n", {}},
        WedgeCase{"IntoAnOrdinaryFieldStillScans", 20, Focus::ordinaryField, "ABC-123\n", {"ABC-123"}},
        WedgeCase{"IntoAPinFieldNeverScans", 20, Focus::pinField, "4821\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardWedgeTiming, KeysBeforeAPauseDoNotJoinTheScan)
{
    ScanScreens screens;
    screens.type(QStringLiteral("99"), milliseconds(20));
    // With the next key's own gap, 320 ms pass between the second 9 and the 5. Had the early keys
    // been kept, the scan would read 995012345678900.
    screens.clock.advance(milliseconds(300));
    screens.type(QStringLiteral("5012345678900\n"), milliseconds(20));
    EXPECT_EQ(screens.tillScans, QStringList{"5012345678900"});
}

TEST(BarcodeScannerWidget, APinTypedFastInADialogOverTheTillIsNoScan)
{
    ScanScreens screens;
    QDialog dialog(&screens.window);
    auto* pinEntry = new QLineEdit(&dialog);
    pinEntry->setEchoMode(QLineEdit::Password);
    auto* reason = new QLineEdit(&dialog);
    // A layout built with the dialog as its parent installs itself, which is why dialog.layout()
    // finds it on the next line.
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(pinEntry);
    dialog.layout()->addWidget(reason);
    // open() returns at once, unlike exec(), so the test can go on typing while the dialog is up.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    pinEntry->setFocus();
    screens.type(QStringLiteral("4821\n"), milliseconds(20), dialog.windowHandle());
    EXPECT_TRUE(screens.tillScans.isEmpty());
    reason->setFocus();   // an ordinary field, but in a dialog above the till
    screens.type(QStringLiteral("9300601123456\n"), milliseconds(20), dialog.windowHandle());
    EXPECT_TRUE(screens.tillScans.isEmpty());

    dialog.accept();
    screens.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screens.window));
    screens.type(QStringLiteral("9300601123456\n"), milliseconds(20));
    EXPECT_EQ(screens.tillScans, QStringList{"9300601123456"}) << "the till scans again once the dialog is gone";
}

TEST(BarcodeScannerWidget, ASheetOverTheTillHoldsScans)
{
    ScanScreens screens;
    BottomSheet sheet(&screens.window);
    sheet.setContent(new QLabel(QStringLiteral("Unknown barcode")));
    sheet.open();
    // Without a target the keys go to the main window, where the till listens, so it is the open
    // sheet that has to hold them back.
    screens.type(QStringLiteral("9300601123456\n"), milliseconds(20));
    EXPECT_TRUE(screens.tillScans.isEmpty());
    sheet.close();
    screens.type(QStringLiteral("9300601123456\n"), milliseconds(20));
    // One entry after two typed codes: the scan held back by the sheet is dropped, not delivered
    // late when the sheet closes.
    EXPECT_EQ(screens.tillScans, QStringList{"9300601123456"});
}

TEST(BarcodeScannerWidget, OnlyTheTopPageOfTheStackGetsTheScan)
{
    ScanScreens screens;
    screens.stack->setCurrentIndex(1);   // the count page pushed over the till
    screens.type(QStringLiteral("9415007012345\n"), milliseconds(20));
    EXPECT_EQ(screens.countScans, QStringList{"9415007012345"});
    EXPECT_TRUE(screens.tillScans.isEmpty()) << "a scan while counting never adds to the sale";

    screens.stack->setCurrentIndex(0);   // Back
    screens.type(QStringLiteral("9300601123456\n"), milliseconds(20));
    EXPECT_EQ(screens.tillScans, QStringList{"9300601123456"});
    EXPECT_EQ(screens.countScans.size(), 1);
}

}  // namespace
}  // namespace brelvo
