/*
 * Holds a finished print's socket open until its bytes have left, then closes it and tells whether
 * all of them did. A loop measures what is left, sleeps until a socket signal, a short timer or
 * the stall limit wakes it, and measures again. The callbacks only set flags and wake the loop;
 * the decision is taken after it.
 */
#include "features/print/services/printers/printer_socket.h"

#include "base/async/shared_result.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace brelvo {

namespace {

// Bytes written that the printer has not acknowledged yet.
qint64 bytesNotTaken(QTcpSocket& socket)
{
    // Qt's buffer is only the first stage. On Linux the kernel's unacknowledged bytes are added:
    // 3000 in Qt and 2000 queued give 5000. Elsewhere only Qt's part is counted.
    qint64 waiting = socket.bytesToWrite();
#ifdef Q_OS_LINUX
    int queued = 0;
    if (socket.socketDescriptor() >= 0 && ::ioctl(int(socket.socketDescriptor()), SIOCOUTQ, &queued) == 0)
        waiting += queued;
#endif
    return waiting;
}

// Shared by the callbacks, so one that fires late still finds it alive. `wake` is set only during
// a wait; between waits `notify` does nothing, but the flags stay for the next loop test.
struct DrainState {
    std::optional<SharedResult<bool>> wake;
    bool stalled = false;
    bool broken = false;
    void notify()
    {
        if (wake)
            wake->setValue(true);
    }
};

}  // namespace

QCoro::Task<bool> drainThenClose(QTcpSocket& socket, Clock& clock, std::chrono::milliseconds stallLimit)
{
    // How often the system's send queue is looked at: it tells no one when it shrinks.
    constexpr std::chrono::milliseconds kLookEvery{20};
    auto state = std::make_shared<DrainState>();
    const auto notify = [state] { state->notify(); };
    const auto broke = [state] {
        state->broken = true;
        state->notify();
    };
    const QMetaObject::Connection written = QObject::connect(&socket, &QTcpSocket::bytesWritten, notify);
    const QMetaObject::Connection failed = QObject::connect(&socket, &QTcpSocket::errorOccurred, broke);
    const QMetaObject::Connection closed = QObject::connect(&socket, &QTcpSocket::disconnected, broke);
    QTimer look;
    look.setInterval(kLookEvery);
    QObject::connect(&look, &QTimer::timeout, notify);
    look.start();
    const auto armStall = [&clock, stallLimit, state] {
        return clock.singleShot(stallLimit, [state] {
            state->stalled = true;
            state->notify();
        });
    };

    qint64 left = bytesNotTaken(socket);
    TimerHandle stall = armStall();
    while (left > 0 && !state->stalled && !state->broken && socket.state() == QAbstractSocket::ConnectedState) {
        // Each turn waits on a new result.
        state->wake.emplace();
        co_await *state->wake;
        state->wake.reset();
        const qint64 now = bytesNotTaken(socket);
        // Only a drop restarts the stall limit: 5000 to 3500 earns a full new one, while a timer
        // wake that still finds 5000 lets the old one run on. A slow printer may thus take far
        // longer than the limit in all.
        if (now < left)
            stall = armStall();
        left = now;
    }
    look.stop();
    // Unhooked before closing, as the close can emit `disconnected` itself.
    QObject::disconnect(written);
    QObject::disconnect(failed);
    QObject::disconnect(closed);
    // Judged by the bytes rather than by `stalled`, so a job that empties just as the limit fires
    // still counts as taken.
    const bool taken = left == 0 && !state->broken;
    if (taken)
        socket.disconnectFromHost();
    else
        socket.abort();
    co_return taken;
}

}  // namespace brelvo
