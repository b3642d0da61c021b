#pragma once

// A network receipt printer: raw ESC/POS over TCP. It lives for one print: connected, written,
// disconnected. Every drawing operation is sent at once.

#include "base/clock.h"
#include "features/print/model/print_surface.h"
#include "features/print/services/printers/esc_pos_encoder.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;

namespace brelvo {

// What a connection attempt gave; any failure reads as a time-out, as staff see it.
struct PrintConnectResult {
    bool success = false;
    QString message() const
    {
        return success ? QStringLiteral("Success") : QStringLiteral("Error. Printer connection timeout");
    }
};

class EscPosPrinter : public PrintSurface {
public:
    static constexpr std::chrono::seconds connectTimeout{5};
    static constexpr quint16 defaultPort = 9100;
    static constexpr std::chrono::seconds stallLimit{5};
    // What callers report when `disconnect` gives false.
    static QString notSentWhole() { return QStringLiteral("Error. The printer did not take the whole print"); }

    explicit EscPosPrinter(PrintPaper paper, Clock& clock = Clock::system());
    ~EscPosPrinter() override;

    // Opens the connection and initialises the printer; refused, unreachable or no answer
    // within five seconds all give the time-out result.
    QCoro::Task<PrintConnectResult> connect(QString ip, int port = defaultPort);
    // Closes once the printer has taken what was written, then waits `delayMs` when given.
    // False when the print could not be sent whole: the connection broke, or the printer took
    // nothing for `stallLimit`.
    QCoro::Task<bool> disconnect(std::optional<int> delayMs = std::nullopt);
    bool isConnected() const;

    PrintPaper paper() const override { return m_encoder.paper(); }
    void text(const QString& text, const PrintStyles& styles = {}, int linesAfter = 0) override;
    void row(const QList<PrintColumn>& columns) override;
    void hr(const QString& ch = QStringLiteral("-"), int len = 0, int linesAfter = 0) override;
    void feed(int lines) override;
    void emptyLines(int lines) override;
    void cut() override;
    void qrcode(const QString& data, PrintAlign align = PrintAlign::center) override;
    void imageRaster(const QImage& image, PrintAlign align = PrintAlign::center) override;
    // The cash drawer's kick pulse.
    void drawer();

private:
    void send(const QByteArray& bytes);

    struct SocketDeleter {
        void operator()(QTcpSocket* socket) const;
    };

    EscPosEncoder m_encoder;
    Clock& m_clock;
    std::unique_ptr<QTcpSocket, SocketDeleter> m_socket;
};

}  // namespace brelvo
