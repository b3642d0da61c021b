/*
 * Sends painted tickets to label and receipt printers. Both routes first reduce the tickets to
 * distinct ids and rasterise each one; the label route then packs the pictures into ZPL and leaves
 * the copies to the printer, while the receipt route sends a picture again for every copy.
 * Painting comes before connecting, so no connection waits on it. Failures reach the caller as
 * exceptions, after the socket has been released or closed.
 */
#include "features/labels/services/label_outputs.h"

#include "base/async/shared_result.h"
#include "exceptions/app_exception.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/setup/print_setup_hooks.h"
#include "features/print/services/printers/printer_socket.h"

#include <QNetworkProxy>
#include <QPainter>
#include <QSet>
#include <QTcpSocket>

#include <exception>

namespace brelvo {

namespace {

// Releases a socket whose own signal may be delivering the result being awaited.
struct ZplSocketDeleter {
    // The order matters: signals are cut first so that abort cannot call back into handlers, and
    // deletion is left to the event loop because the socket may still be in the middle of
    // emitting.
    void operator()(QTcpSocket* socket) const
    {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
};
using ZplSocket = std::unique_ptr<QTcpSocket, ZplSocketDeleter>;

// What the socket reports, or a time-out, whichever comes first.
QCoro::Task<bool> awaitSocket(QTcpSocket& socket, Clock& clock, std::chrono::milliseconds limit,
                              const std::function<void(SharedResult<bool>&)>& arm)
{
    // The handlers and the timer hold references to this local, which stays in the coroutine's
    // frame while the result is awaited.
    SharedResult<bool> answer;
    QObject::connect(&socket, &QTcpSocket::errorOccurred,
                     [&answer](QAbstractSocket::SocketError) { answer.setValue(false); });
    const TimerHandle deadline = clock.singleShot(limit, [&answer] { answer.setValue(false); });
    // Arming comes after the error handler is connected, so a failure raised while dialling is not
    // missed.
    arm(answer);
    const bool ok = co_await answer;
    socket.disconnect();  // the arming connections capture this call's answer
    co_return ok;
}

QString paintedPrice(const PriceFormatter& priceFormatter, const ShelfTicket& ticket)
{
    // Calling an empty std::function throws, so a missing formatter gives an empty price instead.
    return priceFormatter ? priceFormatter(ticket.price) : QString();
}

}  // namespace

QImage labelOutput::raster(const ShelfTicketPainter& painter)
{
    QImage rendered = painter.toImage().convertToFormat(QImage::Format_RGBA8888);
    if (rendered.width() % 8 == 0)
        return rendered;
    // The width is rounded up to the next multiple of 8, so 203 dots become 208 with five white
    // columns on the right.
    QImage padded((rendered.width() + 7) / 8 * 8, rendered.height(), QImage::Format_RGBA8888);
    padded.fill(Qt::white);
    QPainter onto(&padded);
    onto.drawImage(0, 0, rendered);
    onto.end();
    return padded;
}

QList<ShelfTicket> labelOutput::copiesOf(const QList<ShelfTicket>& tickets, int copies)
{
    QList<ShelfTicket> listed;
    // A negative number of copies must not reach reserve; the loop then adds nothing and the list
    // stays empty.
    listed.reserve(tickets.size() * std::max(copies, 0));
    for (const ShelfTicket& ticket : tickets) {
        for (int copy = 0; copy < copies; ++copy)
            listed.append(ticket);
    }
    return listed;
}

QList<ShelfTicket> labelOutput::distinct(const QList<ShelfTicket>& tickets)
{
    QList<ShelfTicket> once;
    QSet<QString> seen;
    for (const ShelfTicket& ticket : tickets) {
        // The first ticket with an id is kept, and later ones are dropped even if their other
        // fields differ.
        if (!seen.contains(ticket.id)) {
            seen.insert(ticket.id);
            once.append(ticket);
        }
    }
    return once;
}

int labelOutput::labelsSent(const QList<ShelfTicket>& tickets, int copies, bool labelPrinter)
{
    // For tickets A, A and B with 2 copies, a label printer is sent 4 labels and other outputs 6.
    return int(labelPrinter ? distinct(tickets).size() : tickets.size()) * copies;
}

QString ZplLabelPrinter::format(const QImage& image, int copies)
{
    // This format fixes the byte order as red, green, blue, alpha on every machine, which the
    // indexing below relies on.
    const QImage picture = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = picture.width();
    const int h = picture.height();
    // Each row starts on a new byte, so a width that is not a multiple of 8 leaves zero bits,
    // printed white, at the row's end.
    const int rowBytes = (w + 7) / 8;
    QByteArray packed(qsizetype(rowBytes) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const uchar* line = picture.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* pixel = line + 4 * x;
            if (0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2] < 128) {
                char& byte = packed[qsizetype(y) * rowBytes + x / 8];
                // The leftmost dot is the highest bit: x = 10 goes into byte 1 of its row as 0x80
                // >> 2, which is 0x20.
                byte = char(uchar(byte) | (0x80 >> (x % 8)));
            }
        }
    }
    // The graphic's counts are in packed bytes, not hex characters. A picture of 560 by 200 dots
    // has 70 bytes a row and 14000 in all, sent as 28000 characters.
    const qsizetype total = packed.size();
    return QStringLiteral("^XA^PW%1^LL%2^LH0,0^FO0,0^GFA,%3,%3,%4,%5^FS^PQ%6^XZ\n")
        .arg(w)
        .arg(h)
        .arg(total)
        .arg(rowBytes)
        .arg(QString::fromLatin1(packed.toHex().toUpper()))
        .arg(copies);
}

QByteArray ZplLabelPrinter::encode(const QList<ZplLabel>& labels)
{
    QByteArray bytes;
    for (const ZplLabel& label : labels)
        bytes += format(label.image, label.copies).toLatin1();
    return bytes;
}

QCoro::Task<void> ZplLabelPrinter::send(PrinterDevice printer, QList<ZplLabel> labels, Clock& clock)
{
    // The whole job is encoded before the socket is opened.
    const QByteArray bytes = encode(labels);
    const QString host = printer.ip().trimmed();
    const int port = printer.port();
    ZplSocket socket(new QTcpSocket);
    // Printers sit on the shop's own network: never through a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    const std::function<void(SharedResult<bool>&)> dial = [&](SharedResult<bool>& answer) {
        // The connected signal is hooked up before dialling starts. The lambda refers to the
        // awaiting call's answer, which is why awaitSocket disconnects the socket before it
        // returns.
        QObject::connect(socket.get(), &QTcpSocket::connected, [&answer] { answer.setValue(true); });
        socket->connectToHost(host, quint16(port));
    };
    QCoro::Task<bool> connecting = awaitSocket(*socket, clock, connectTimeout, dial);
    const bool connected = co_await std::move(connecting);
    if (!connected) {
        // A socket that has reported no error still holds UnknownSocketError, so here it means
        // that the deadline came first and Qt has no text for it.
        const QString reason = socket->error() == QAbstractSocket::UnknownSocketError
                                   ? QStringLiteral("Connection timed out")
                                   : socket->errorString();
        throw AppException(reason);
    }
    // The write only queues the bytes; they go out while drainThenClose is awaited.
    socket->write(bytes);
    // A large job leaves as fast as the printer takes it: only a printer that stops taking it
    // fails the print.
    QCoro::Task<bool> closing = drainThenClose(*socket, clock, EscPosPrinter::stallLimit);
    const bool flushed = co_await std::move(closing);
    if (!flushed)
        throw AppException(EscPosPrinter::notSentWhole());
}

std::optional<TicketSize> LabelPrinterOutput::sizeOf(const PrinterDevice& printer)
{
    // Both sides are tested for presence before they are dereferenced, and a zero or negative side
    // counts as not set.
    if (!printer.labelWidthMm || !printer.labelHeightMm || *printer.labelWidthMm <= 0 || *printer.labelHeightMm <= 0)
        return std::nullopt;
    return TicketSize{*printer.labelWidthMm, *printer.labelHeightMm};
}

QCoro::Task<void> LabelPrinterOutput::print(PriceFormatter priceFormatter, PrinterDevice printer,
                                            QList<ShelfTicket> tickets, LabelLayout layout, int copies, Clock& clock)
{
    // The size is settled before anything is painted or dialled, so a printer without one fails at
    // once.
    const std::optional<TicketSize> size = sizeOf(printer);
    if (!size)
        throw PrinterNotReadyException(QStringLiteral("Set the label size for %1 first.").arg(printer.name));
    QList<ZplLabel> labels;
    for (const ShelfTicket& ticket : labelOutput::distinct(tickets)) {
        const ShelfTicketPainter painter(ticket, layout, paintedPrice(priceFormatter, ticket), *size,
                                         labelOutput::printerDotsPerMm, labelOutput::printerModuleDots);
        // The copies go with the label as a number, so each picture crosses the network once.
        labels.append({copies, labelOutput::raster(painter)});
    }
    QCoro::Task<void> sending = ZplLabelPrinter::send(std::move(printer), std::move(labels), clock);
    co_await std::move(sending);
}

ShelfTicket LabelPrinterOutput::testTicket(const PrinterDevice& printer)
{
    // A side that is not set is written as a question mark. Such a ticket can be built, but print
    // refuses a printer without a full size.
    const auto side = [](const std::optional<double>& mm) { return mm ? millimetreText(*mm) : QStringLiteral("?"); };
    return {QStringLiteral("test"), QStringLiteral("Test label: ") + printer.name,
            side(printer.labelWidthMm) + QStringLiteral(" x ") + side(printer.labelHeightMm) + QStringLiteral(" mm"),
            std::nullopt, QStringLiteral("2000000000008")};
}

QCoro::Task<void> LabelPrinterOutput::test(PrinterDevice printer, Clock& clock)
{
    // The ticket reads the printer's name and size, so it has to be built before the printer is
    // moved into print.
    QList<ShelfTicket> tickets{testTicket(printer)};
    const PriceFormatter noPrice = [](std::optional<double>) { return QString(); };
    QCoro::Task<void> printing = print(noPrice, std::move(printer), std::move(tickets), LabelLayout::sticker, 1, clock);
    co_await std::move(printing);
}

double ShelfTicketReceiptPrinter::printableWidthMm(const PrinterDevice& printer)
{
    return printer.paperWidth == 80 ? 72 : 48;
}

QCoro::Task<void> ShelfTicketReceiptPrinter::print(int copies, LabelLayout layout, PriceFormatter priceFormatter,
                                                   PrinterDevice printer, TicketSize size, QList<ShelfTicket> tickets,
                                                   Clock& clock)
{
    // Pictures are keyed by ticket id, so repeated tickets and copies share one painting.
    QHash<QString, QImage> pictures;
    for (const ShelfTicket& ticket : labelOutput::distinct(tickets)) {
        const ShelfTicketPainter painter(ticket, layout, paintedPrice(priceFormatter, ticket), size,
                                         labelOutput::printerDotsPerMm, labelOutput::printerModuleDots);
        pictures.insert(ticket.id, labelOutput::raster(painter));
    }
    EscPosPrinter escPos(paperForWidth(printer.paperWidth), clock);
    const QString host = printer.ip();
    QCoro::Task<PrintConnectResult> connecting = escPos.connect(host, printer.port());
    const PrintConnectResult result = co_await std::move(connecting);
    if (!result.success)
        throw AppException(result.message());
    // A coroutine cannot await inside a catch block. The exception is therefore kept, the
    // connection closed, and the exception thrown again afterwards.
    std::exception_ptr failure;
    try {
        for (const ShelfTicket& ticket : labelOutput::copiesOf(tickets, copies)) {
            escPos.imageRaster(pictures.value(ticket.id), PrintAlign::center);
            escPos.cut();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const bool whole = co_await escPos.disconnect(500);
    // The original exception takes precedence over the report that not everything was sent.
    if (failure)
        std::rethrow_exception(failure);
    if (!whole)
        throw AppException(EscPosPrinter::notSentWhole());
}

}  // namespace brelvo
