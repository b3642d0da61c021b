/*
 * Turns each drawing call into bytes through the encoder and writes them straight to a single TCP
 * socket that the object owns. The socket is present only between a successful `connect` and the
 * next `disconnect`; outside that span `send` drops what it is given, so a caller has to connect
 * first. `disconnect` is what tells whether the print arrived, since the drawing calls themselves
 * return nothing.
 */
#include "features/print/services/printers/esc_pos_printer.h"

#include "base/async/shared_result.h"
#include "features/print/services/printers/printer_socket.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace brelvo {

void EscPosPrinter::SocketDeleter::operator()(QTcpSocket* socket) const
{
    // Its own signal may be delivering the result being awaited.
    socket->disconnect();
    // Drops bytes still buffered, so a print survives only if `disconnect` has drained it before
    // the socket is released.
    socket->abort();
    // Deletion waits for the event loop, because the socket may still be on the call stack,
    // emitting the signal that led here.
    socket->deleteLater();
}

EscPosPrinter::EscPosPrinter(PrintPaper paper, Clock& clock) : m_encoder(paper), m_clock(clock) {}

EscPosPrinter::~EscPosPrinter() = default;

bool EscPosPrinter::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<PrintConnectResult> EscPosPrinter::connect(QString ip, int port)
{
    // An earlier connection is given up first, even when the new address is then rejected.
    m_socket.reset();
    if (port < 1 || port > 65535 || ip.trimmed().isEmpty())
        co_return PrintConnectResult{false};
    // Held locally until it has connected, so a failed attempt leaves `m_socket` empty.
    std::unique_ptr<QTcpSocket, SocketDeleter> socket(new QTcpSocket);
    // Printers sit on the shop's own network: never through a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    SharedResult<bool> answer;
    QObject::connect(socket.get(), &QTcpSocket::connected, [&answer] { answer.setValue(true); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred,
                     [&answer](QAbstractSocket::SocketError) { answer.setValue(false); });
    const TimerHandle deadline = m_clock.singleShot(connectTimeout, [&answer] { answer.setValue(false); });
    socket->connectToHost(ip.trimmed(), static_cast<quint16>(port));
    const bool connected = co_await answer;
    if (!connected)
        co_return PrintConnectResult{false};
    // The handlers refer to `answer`, which dies with this coroutine while the socket lives on, so
    // they must be unhooked before it is kept.
    socket->disconnect();
    m_socket = std::move(socket);
    send(m_encoder.initialize());
    co_return PrintConnectResult{true};
}

QCoro::Task<bool> EscPosPrinter::disconnect(std::optional<int> delayMs)
{
    // Having no socket counts as whole: nothing was left unsent.
    bool whole = true;
    if (m_socket) {
        // Taking the socket out of the member makes `send` do nothing during the wait, so no bytes
        // can join the job while it drains.
        std::unique_ptr<QTcpSocket, SocketDeleter> socket = std::move(m_socket);
        if (socket->state() == QAbstractSocket::ConnectedState) {
            QCoro::Task<bool> draining = drainThenClose(*socket, m_clock, stallLimit);
            whole = co_await std::move(draining);
        } else {
            whole = false;
        }
    }
    // The wait follows a failed close too; zero and negative delays are skipped.
    if (delayMs && *delayMs > 0)
        co_await m_clock.sleep(std::chrono::milliseconds(*delayMs));
    co_return whole;
}

void EscPosPrinter::send(const QByteArray& bytes)
{
    // Writing on a closed connection is the caller's to notice.
    if (m_socket && !bytes.isEmpty())
        m_socket->write(bytes);
}

void EscPosPrinter::text(const QString& text, const PrintStyles& styles, int linesAfter)
{
    send(m_encoder.text(text, styles, linesAfter));
}

void EscPosPrinter::row(const QList<PrintColumn>& columns)
{
    send(m_encoder.row(columns));
}

// The length is ignored: the encoder gets only the character and the lines after it.
void EscPosPrinter::hr(const QString& ch, int, int linesAfter)
{
    send(m_encoder.hr(ch, linesAfter));
}

void EscPosPrinter::feed(int lines)
{
    send(m_encoder.feed(lines));
}

void EscPosPrinter::emptyLines(int lines)
{
    send(m_encoder.emptyLines(lines));
}

void EscPosPrinter::cut()
{
    send(m_encoder.cut());
}

void EscPosPrinter::qrcode(const QString& data, PrintAlign)
{
    send(m_encoder.qrcode(data));
}

void EscPosPrinter::imageRaster(const QImage& image, PrintAlign align)
{
    send(m_encoder.imageRaster(image, align));
}

void EscPosPrinter::drawer()
{
    send(m_encoder.drawer());
}

}  // namespace brelvo
