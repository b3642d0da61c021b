#pragma once

// Tickets to paper: ZPL graphic labels on a label printer, raster pictures on a receipt printer
// (one per cut), an A4 page of tickets and an A4 sheet of self-adhesive labels. Every ticket is
// painted once per print, however many copies go out.

#include "base/clock.h"
#include "features/labels/model/shelf_ticket.h"
#include "features/labels/services/shelf_ticket_painter.h"
#include "features/print/model/printer_device.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// A ticket's price as printed; the labels screen gives the shop's money format.
using PriceFormatter = std::function<QString(std::optional<double>)>;

// One ZPL label: a picture whose width is a multiple of 8, printed `copies` times.
struct ZplLabel {
    int copies = 1;
    QImage image;
};

namespace labelOutput {
// Label and receipt printers print at 8 dots per millimetre with bars of at most 3 dots; the
// pictures of PDFs at 12 with 4.
constexpr double printerDotsPerMm = 8;
constexpr int printerModuleDots = 3;
constexpr double pdfDotsPerMm = 12;
constexpr int pdfModuleDots = 4;

// The painting as RGBA, padded with white columns to a multiple of 8 dots wide.
QImage raster(const ShelfTicketPainter& painter);
// Each ticket `copies` times in a row, in order, duplicates included.
QList<ShelfTicket> copiesOf(const QList<ShelfTicket>& tickets, int copies);
// The tickets with a repeated id left out, in order.
QList<ShelfTicket> distinct(const QList<ShelfTicket>& tickets);
// How many labels a print sends: a label printer prints a repeated ticket once.
int labelsSent(const QList<ShelfTicket>& tickets, int copies, bool labelPrinter);
}  // namespace labelOutput

class ZplLabelPrinter {
public:
    static constexpr std::chrono::seconds connectTimeout{5};

    // "^XA^PW…^GFA…^PQ<copies>^XZ" and a line feed; dark pixels (luminance below 128) are 1 bits.
    static QString format(const QImage& image, int copies);
    static QByteArray encode(const QList<ZplLabel>& labels);
    // One connection, one write; a failed connect or write is passed on with its reason.
    static QCoro::Task<void> send(PrinterDevice printer, QList<ZplLabel> labels, Clock& clock = Clock::system());
};

class LabelPrinterOutput {
public:
    // The printer's label size when both sides are set and above 0.
    static std::optional<TicketSize> sizeOf(const PrinterDevice& printer);
    // A repeated ticket prints once, with `copies` copies. Without a label size it fails with
    // "Set the label size for <name> first.".
    static QCoro::Task<void> print(PriceFormatter priceFormatter, PrinterDevice printer, QList<ShelfTicket> tickets,
                                   LabelLayout layout = LabelLayout::sticker, int copies = 1,
                                   Clock& clock = Clock::system());
    // One sticker naming the printer and its size, with a sample barcode.
    static QCoro::Task<void> test(PrinterDevice printer, Clock& clock = Clock::system());
    static ShelfTicket testTicket(const PrinterDevice& printer);
};

class ShelfTicketReceiptPrinter {
public:
    // Every listed ticket `copies` times in a row, each picture followed by a cut. A failed
    // connection fails with the connection's message.
    static QCoro::Task<void> print(int copies, LabelLayout layout, PriceFormatter priceFormatter, PrinterDevice printer,
                                   TicketSize size, QList<ShelfTicket> tickets, Clock& clock = Clock::system());
    // The width a receipt printer prints across: 72 mm on 80 mm paper, else 48.
    static double printableWidthMm(const PrinterDevice& printer);
};

}  // namespace brelvo
