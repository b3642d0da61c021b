/*
 * Checks the pick list and the delivery list, first as data from their builders, then as the bytes
 * a kitchen printer receives. The printing tests set the targets, run the service against loopback
 * listeners under a fake clock, and wait for the paper cut before reading, since the bytes arrive
 * on their own time. The cut is the last thing sent, so seeing it means the whole list is there.
 */
#include "fake_clock.h"
#include "print_transcript.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "features/pos/services/pick_delivery_print_service.h"
#include "features/print/services/printers/esc_pos_encoder.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

CartItem pickLine(std::optional<QString> productId, std::optional<QString> name, std::optional<double> quantity,
                  std::optional<QString> categoryId = std::nullopt, std::optional<QString> staffName = std::nullopt)
{
    CartItem item;
    item.productId = std::move(productId);
    item.name = std::move(name);
    item.quantity = quantity;
    item.categoryId = std::move(categoryId);
    item.staffName = std::move(staffName);
    return item;
}

// The orders share one id, so tests tell them apart by their contents.
Cart orderOf(QList<CartItem> items, std::optional<Fulfilment> fulfilment = std::nullopt)
{
    Cart cart;
    cart.id = QStringLiteral("20261214010000#ABCDEFGH");
    cart.items = std::move(items);
    cart.fulfilment = std::move(fulfilment);
    return cart;
}

// Bytes as readable text, one printed line a line: printable ASCII as it is, every other byte as
// <hex>, so a golden file shows each command.
QString byteTranscript(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xfa would be negative and
        // miss both the range test and its two-digit hex form.
        const auto byte = static_cast<unsigned char>(c);
        // The real line break after the marker keeps the golden file readable line by line. A cut
        // command, for example, reads as <1d>V<00>.
        if (byte == '\n')
            text += QStringLiteral("<0a>\n");
        else if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

TEST(PickList, AddsUpLinesOfOneProductOrLabelAndSortsByName)
{
    // Between them the two orders hold a product under two names and categories, an item with no
    // product id, a system product, a blank staff name and a line with neither name nor quantity.
    const QList<Cart> orders{
        orderOf({pickLine("p1", "flat white", 2, "hot"), pickLine("SYS#delivery", "Delivery", 1),
                 pickLine({}, "Scone", 1), pickLine("p2", "Muffin", 1, "food", "  ")}),
        orderOf({pickLine("p1", "Flat white (other name)", 1.5, "cold"), pickLine({}, "Scone", 2),
                 pickLine("p3", std::nullopt, {}), pickLine("p2", "Muffin", 1)}),
    };
    const QList<PickListLine> lines = buildPickListLines(orders);
    // The SYS# line is dropped and the other seven fold into four. For p1 the first name and
    // category seen are kept and the quantities add up, 2 + 1.5 = 3.5; the two Scone lines have no
    // id and join by label, 1 + 2 = 3.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], (PickListLine{"p2", "Muffin", QString("food"), 2}));
    EXPECT_EQ(lines[1], (PickListLine{"", "Scone", std::nullopt, 3}));
    EXPECT_EQ(lines[2], (PickListLine{"p3", "Unknown item", std::nullopt, 0}));
    EXPECT_EQ(lines[3], (PickListLine{"p1", "flat white", QString("hot"), 3.5}));  // lower case sorts last
    EXPECT_EQ(lines[0].toString(), "PickListLine(productId: p2, name: Muffin, categoryId: food, quantity: 2)");
}

TEST(DeliveryList, TakesOnlyDeliveryOrdersInTheirOrder)
{
    Cart delivery = orderOf({pickLine("p1", "Flat white", 2), pickLine("p2", "Muffin", 1)},
                            Fulfilment{.type = FulfilmentType::delivery, .phone = "021 555"});
    delivery.customer = QStringLiteral("Ann");
    // One order has no fulfilment at all and one is a pickup; both must be left out.
    const QList<DeliveryListEntry> entries = buildDeliveryListEntries(
        {orderOf({pickLine("p1", "x", 1)}),
         orderOf({pickLine("p1", "x", 1)}, Fulfilment{.type = FulfilmentType::pickup}), delivery});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].customerName, "Ann");
    EXPECT_EQ(entries[0].phone, "021 555");
    EXPECT_EQ(entries[0].itemSummary, delivery.itemSummary());
}

// This register's kitchen printers are loopback listeners; the clock stands on Monday 14 December
// 2026 in Auckland.
class ListPrinting : public ::testing::Test {
protected:
    // Takes just the port from the listener and points a printer at it. An empty category list
    // means the job prints lines of every category. The printer id matters: targets with the same
    // id count as one printer.
    PrintTarget targetOn(const test::RecordingTcpListener& listener, QString printerId, QStringList categories = {},
                         int paperWidth = 80)
    {
        PrintJob job = PrintJob::create(PrintJobKind::docket, QStringLiteral("Kitchen"));
        job.categories = std::move(categories);
        PrinterDevice printer{.id = std::move(printerId),
                              .name = QStringLiteral("Kitchen"),
                              .address = QStringLiteral("127.0.0.1:%1").arg(listener.port()),
                              .paperWidth = paperWidth};
        return PrintTarget{job, printer};
    }
    // Runs a print, moving the clock over each printer's closing wait (never as far as the
    // connection's time-out).
    void run(QCoro::Task<void> task)
    {
        // The service waits on the fake clock, so nothing would finish unless it is moved. Timers
        // due within 500 ms are jumped to at once; a longer one is left alone, otherwise a
        // connection still being made would be timed out by the test itself.
        test::waitUntil([&] {
            if (const auto due = clock.nextDueIn(); due && *due <= 500ms)
                clock.advance(*due);
            return task.isReady();
        });
        // Finishes the task and lets its exception out to the caller, which the unreachable
        // printer test relies on.
        test::runTask(std::move(task));
    }

    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Pacific/Auckland"))};
    QList<PrintTarget> targets;
    // The lambda reads the targets when a print asks for them, so tests can assign them after the
    // fixture is built. The service is declared last because it uses the two members above: they
    // are constructed before it and destroyed after it.
    PickDeliveryPrintService service{[this] { return targets; }, clock};
};

TEST_F(ListPrinting, ThePickListsBytesMatchTheCheckedCapture)
{
    test::RecordingTcpListener kitchen;
    targets = {targetOn(kitchen, "k1")};
    run(service.printPickList({orderOf({pickLine("p1", "Flat white", 2, "hot"), pickLine("p2", "Muffin", 1, "food")}),
                               orderOf({pickLine("p1", "Flat white", 1.5, "hot")})}));
    // Ending the list with the cut is also what tells this test that all the bytes have arrived.
    ASSERT_TRUE(test::waitUntil([&] { return kitchen.received().endsWith(EscPosEncoder(PrintPaper::mm80).cut()); }));
    const QByteArray bytes = kitchen.received();

    const EscPosEncoder paper(PrintPaper::mm80);
    // These expected pieces come from the encoder itself, so they check the content and styles
    // chosen. The golden file at the end holds the actual bytes and would catch a change in the
    // encoder too.
    EXPECT_TRUE(bytes.contains(
        paper.text("PICK LIST", PrintStyles{.bold = true, .align = PrintAlign::center, .height = 2, .width = 2}, 1)));
    EXPECT_TRUE(bytes.contains(paper.text("Mon 14-Dec-2026", PrintStyles{.align = PrintAlign::center}, 1)));
    // The two orders' 2 and 1.5 add up to 3.5, and a fractional quantity prints with three
    // decimals while a whole one prints as a bare 1.
    EXPECT_TRUE(
        bytes.contains(paper.row({PrintColumn(2, "3.500", PrintStyles{.bold = true}), PrintColumn(10, "Flat white")})));
    EXPECT_TRUE(bytes.contains(paper.row({PrintColumn(2, "1", PrintStyles{.bold = true}), PrintColumn(10, "Muffin")})));
    test::expectGolden("features/pos/golden/pick_list.txt", byteTranscript(bytes));
}

TEST_F(ListPrinting, AJobLimitedToACategoryGetsOnlyItsLinesAndAnEmptyOneNothing)
{
    test::RecordingTcpListener hot;
    test::RecordingTcpListener cakes;
    targets = {targetOn(hot, "k1", {"hot"}), targetOn(cakes, "k2", {"cakes"}, 58)};
    run(service.printPickList(
        {orderOf({pickLine("p1", "Flat white", 1, "hot"), pickLine("p2", "Muffin", 1, "food")})}));
    ASSERT_TRUE(test::waitUntil([&] { return hot.received().endsWith(EscPosEncoder(PrintPaper::mm80).cut()); }));
    EXPECT_TRUE(hot.received().contains("Flat white"));
    EXPECT_FALSE(hot.received().contains("Muffin"));
    // No line belongs to cakes, so that printer is not even connected to, rather than printing an
    // empty list.
    EXPECT_EQ(cakes.connectionCount(), 0);
    run(service.printPickList({orderOf({pickLine("SYS#delivery", "Delivery", 1)})}));  // only system products
    // Still the one connection from the first print: with the system product dropped there is
    // nothing to list.
    EXPECT_EQ(hot.connectionCount(), 1);
}

TEST_F(ListPrinting, AWebOrdersControlBytesNeverReachThePrinter)
{
    test::RecordingTcpListener kitchen;
    targets = {targetOn(kitchen, "k1"), targetOn(kitchen, "k1")};  // one printer of two jobs: printed once
    // The address literal is split after the escape because E is a hex digit and would otherwise
    // be read as part of it.
    Cart order = orderOf({pickLine("p1", "Flat white", 1)}, Fulfilment{.type = FulfilmentType::delivery,
                                                                       .address = Address{.line1 = "5 High St\x1b"
                                                                                                   "E"},
                                                                       .deliveryDate = "2026-12-14T18:30:00+13:00",
                                                                       .phone = "021\x1d"
                                                                                "V1"});
    // The explicit length carries the name past its zero bytes; without it the string would end
    // after the p. In ESC/POS, ESC p pulses the cash drawer and GS V cuts the paper, so the name
    // holds working commands.
    order.customer = QString::fromLatin1("Ann\x1bp\x00\x19\xfa Lee\x1dV\x00", 16);
    run(service.printDeliveryList({order}));
    const QByteArray cut = EscPosEncoder(PrintPaper::mm80).cut();
    ASSERT_TRUE(test::waitUntil([&] { return kitchen.received().endsWith(cut); }));
    const QByteArray bytes = kitchen.received();
    // The control bytes are removed but the printable letters after them stay, which is why Annp,
    // StE and 021V1 are expected below: harmless as text once the leading byte is gone.
    EXPECT_FALSE(bytes.contains("\x1bp"));
    EXPECT_EQ(bytes.count("\x1dV"), 1);  // the list's own cut only
    EXPECT_TRUE(bytes.contains("5 High StE"));
    EXPECT_TRUE(bytes.contains("Annp"));
    EXPECT_TRUE(bytes.contains("Delivery date: Mon 14 Dec"));
    EXPECT_TRUE(bytes.contains("Ph: 021V1"));
    // Both targets carry the id k1, so one connection serves them.
    EXPECT_EQ(kitchen.connectionCount(), 1);
}

TEST_F(ListPrinting, AnUnreachablePrinterFailsThePrintAndStopsThere)
{
    test::RecordingTcpListener later;
    PrintTarget gone = targetOn(later, "k0");
    {
        // Listening without a port number takes a free one. The server closes at the end of this
        // block, leaving an address on which nothing answers.
        QTcpServer taken;
        taken.listen(QHostAddress::LocalHost);
        gone.printer.address = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    }
    // The order matters: the failing printer comes first, so a connection to the second would show
    // that the print went on after the failure.
    targets = {gone, targetOn(later, "k1")};
    try {
        run(service.printPickList({orderOf({pickLine("p1", "Flat white", 1)})}));
        // Reached only if no exception came; FAIL records the failure and leaves the test.
        FAIL() << "printed";
    } catch (const AppException& error) {
        EXPECT_EQ(error.userMessage(), "Print failed with: Error. Printer connection timeout");
    }
    EXPECT_EQ(later.connectionCount(), 0);
}

}  // namespace
