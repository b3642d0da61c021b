/*
 * Checks the geometry of the print map to the exact point: boxes for terminals, registers and
 * printers from left to right, the job rows inside the printer boxes, and the wires between them.
 * PrintMapLayout::of works from a setup, the registers, the terminal key of each register and the
 * room there is, with no widget involved. The expected numbers are sums of fixed gaps and box
 * sizes, so a change to one gap moves many of them together.
 */
#include "print_setup_records.h"

#include "features/print/model/print_map_layout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brelvo;

namespace {

// With no limit on the width the boxes do not grow: they keep 170 for a register and 300 for a
// printer, which makes the sums below easy to follow.
constexpr double kAnyWidth = std::numeric_limits<double>::infinity();

using Points = QList<QPointF>;

QList<Register> twoTills()
{
    return {test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar")};
}

// Receipts for every register on the counter printer, the bar's dockets on the bar printer.
PrintSetup counterAndBar(QList<PrintJob> more = {})
{
    QList<PrintJob> jobs{test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                         test::jobRecord("j2", PrintJobKind::docket, "Drinks", {"p2"}, {"r2"})};
    jobs.append(more);
    return PrintSetup({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p2", "Bar", "10.0.0.6")},
                      jobs);
}

}  // namespace

TEST(PrintMapLayout, TwoRegistersShareABusForEveryRegisterJobAndWiresDodgeTheRowLines)
{
    const PrintMapLayout map = PrintMapLayout::of(counterAndBar(), twoTills(), {}, kAnyWidth);

    // Registers are 56 high with 16 between them: 36 + 56 + 16 = 108.
    EXPECT_EQ(map.registers, (OrderedRects<QString>{{"r1", QRectF(0, 36, 170, 56)}, {"r2", QRectF(0, 108, 170, 56)}}));
    EXPECT_TRUE(map.terminals.isEmpty());
    // The bar printer serves the second register, the counter only every register: bar first.
    EXPECT_EQ(map.printers,
              (OrderedRects<QString>{{"p2", QRectF(260, 36, 300, 98)}, {"p1", QRectF(260, 154, 300, 98)}}));
    ASSERT_EQ(map.rows.size(), 2);
    // A row starts 54 below the top of its box and is 36 high, with 8 left under it: 54 + 36 + 8 =
    // 98, the height of a box with one row. Boxes stand 20 apart, so the second begins at 36 + 98
    // + 20 = 154.
    EXPECT_EQ(map.rows[0].rect, QRectF(260, 90, 300, 36));
    EXPECT_EQ(map.rows[1].rect, QRectF(260, 208, 300, 36));
    // Front's middle 64 moves up to 52 (56 clear of the rows), Bar's 136 down to 148.
    const QList<MapWire> wires{
        {Points{{170, 148}, {224, 148}, {224, 108}, {260, 108}}, QString("r2"), "j2@p2", "p2", false},
        {Points{{188, 226}, {260, 226}}, std::nullopt, "j1@p1", "p1", true},
        {Points{{170, 52}, {188, 52}}, QString("r1"), "", "", true},
        {Points{{170, 148}, {188, 148}}, QString("r2"), "", "", true}};
    // A job for one register has a wire of its own, turning at 224. The job for every register
    // hangs on the bus at 188, which each register joins by a short stub with no job key and no
    // printer id.
    EXPECT_EQ(map.wires, wires);
    // The bus is 4 wide around x = 188 and runs from its topmost stub, 52, to the row it feeds,
    // 226.
    EXPECT_EQ(map.bus, QRectF(QPointF(186, 52), QPointF(190, 226)));
    // 8 to the right of the printers and 16 below the lowest box: 560 + 8 and 252 + 16.
    EXPECT_EQ(map.size, QSizeF(568, 268));
}

TEST(PrintMapLayout, BoxWidthsShareTheSpareRoomUpToTheirCaps)
{
    // At 700 the room is 700 - 32 = 668, 100 more than needed, and each kind of box gets half: 220
    // and 350. At 1000 the share would be 200 each, but registers stop at 340 and printers at 400,
    // so the map is 340 + 400 + 98 = 838. At 400 nothing shrinks and the map is wider than its
    // room.
    struct Case {
        double width;
        double registerWidth;
        double printerWidth;
        double mapWidth;
    };
    // Channel 98 (bus, two lanes), no terminals: 170 + 300 + 98 fits in 568 + 32.
    for (const Case& c : {Case{kAnyWidth, 170, 300, 568}, Case{400, 170, 300, 568}, Case{700, 220, 350, 668},
                          Case{1000, 340, 400, 838}}) {
        const PrintMapLayout map = PrintMapLayout::of(counterAndBar(), twoTills(), {}, c.width);
        EXPECT_EQ(map.registers.first().second.width(), c.registerWidth) << c.width;
        EXPECT_EQ(map.printers.first().second.width(), c.printerWidth) << c.width;
        EXPECT_EQ(map.size.width(), c.mapWidth) << c.width;
    }
}

TEST(PrintMapLayout, ASharedTerminalSitsLevelWithItsFirstRegisterAndTurnsDownItsOwnLane)
{
    const QList<Register> tills{test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar"),
                                test::registerRecord("r3", "Patio")};
    const PrintMapLayout map =
        PrintMapLayout::of(PrintSetup(), tills, {{"r1", "windcave:7"}, {"r2", "windcave:7"}, {"r3", "register:r3"}},
                           kAnyWidth);

    // One shared terminal: 170 + 24 + 14 + 12.
    EXPECT_EQ(map.registers.first().second.left(), 220);
    // The shared terminal stands beside Front at 36, and the place beside Bar stays empty. Patio
    // is the third register, at 36 + 2 * 72 = 180, and its terminal is level with it.
    EXPECT_EQ(map.terminals, (OrderedRects<QString>{{"windcave:7", QRectF(0, 36, 170, 56)},
                                                    {"register:r3", QRectF(0, 180, 170, 56)}}));
    // Front and Patio are level with their terminals and get straight wires. Bar's wire goes 12
    // out of the terminal, to x = 182, and down that lane to Bar's middle, 108 + 28 = 136.
    const QList<TerminalWire> wires{{Points{{170, 64}, {220, 64}}, "windcave:7", "r1"},
                                    {Points{{170, 64}, {182, 64}, {182, 136}, {220, 136}}, "windcave:7", "r2"},
                                    {Points{{170, 208}, {220, 208}}, "register:r3", "r3"}};
    EXPECT_EQ(map.terminalWires, wires);
    EXPECT_FALSE(map.bus);
    // No printer: 220 + 170 + 22 + 28 + 36 + 300 + 8 wide, the registers' bottom 236 + 16 high.
    EXPECT_EQ(map.size, QSizeF(784, 252));
}

TEST(PrintMapLayout, JobsThatPrintNowhereSitLastAndPausedOrLabelJobsGetNoWire)
{
    PrintSetup setup({test::printerRecord("p1", "Counter", "10.0.0.5"), test::printerRecord("p9", "Gone", "")},
                     {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}, {"r1"}, {}, false),
                      test::jobRecord("j2", PrintJobKind::label, "Labels", {"p1"}),
                      test::jobRecord("j3", PrintJobKind::docket, "Kitchen", {"p9"}, {"r1", "r7"})});
    // The printer is marked as removed on a copy of the list and the setup is built again, while
    // job j3 goes on naming p9. That leaves a job whose only printer is gone.
    QList<PrinterDevice> printers = setup.allPrinters();
    printers[1].removed = true;
    setup = PrintSetup(printers, setup.allJobs());

    const PrintMapLayout one = PrintMapLayout::of(setup, {test::registerRecord("r1", "Front")}, {}, kAnyWidth);
    // One register: no lanes, no bus; the boxes start at 170 + 22 + 36.
    ASSERT_EQ(one.printers.size(), 2);
    // Two rows, since the paused job and the label job are still listed although no wire leads to
    // them: 54 + 2 * 36 + 8 = 134.
    EXPECT_EQ(one.printers[0], (std::pair<QString, QRectF>{"p1", QRectF(228, 36, 300, 134)}));
    EXPECT_EQ(one.printers[1], (std::pair<QString, QRectF>{"", QRectF(228, 190, 300, 98)}));
    // j3 also names r7, a register that is not on the map, and that gives no wire. The key ends
    // after the @ because there is no printer id to follow it.
    ASSERT_EQ(one.wires.size(), 1);
    EXPECT_EQ(one.wires[0].key, "j3@");
    EXPECT_EQ(one.wires[0].printerId, "");
    EXPECT_EQ(one.wires[0].registerId, QString("r1"));

    // Without registers nothing is wired and a printer without jobs keeps room for one row.
    const PrintMapLayout none =
        PrintMapLayout::of(PrintSetup({test::printerRecord("p1", "Counter", "")}, {}), {}, {}, kAnyWidth);
    EXPECT_TRUE(none.wires.isEmpty());
    EXPECT_EQ(none.printers, (OrderedRects<QString>{{"p1", QRectF(228, 36, 300, 98)}}));
    EXPECT_EQ(none.size, QSizeF(536, 150));
}

TEST(PrintMapLayout, OneRegisterTakesAnEveryRegisterJobOnADirectWire)
{
    const PrintMapLayout map = PrintMapLayout::of(counterAndBar(), {test::registerRecord("r2", "Bar")}, {}, kAnyWidth);
    EXPECT_FALSE(map.bus);
    ASSERT_EQ(map.wires.size(), 2);
    // With a single register there is nothing to share, so the job for every register is wired
    // straight to it, under the same key as it would have on a bus.
    EXPECT_EQ(map.wires[1].registerId, QString("r2"));
    EXPECT_EQ(map.wires[1].key, "j1@p1");
    EXPECT_FALSE(map.wires[1].shared);
}
