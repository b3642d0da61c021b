#pragma once

// The end of a print on a raw TCP printer: what was written is only printed once the printer has
// taken it, and a busy printer takes a long job slowly.

#include "base/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>

class QTcpSocket;

namespace brelvo {

// Waits until the printer has taken every byte written on the socket (the socket's own buffer
// and the system's send queue both empty), then closes it. Gives up only when nothing moves for
// `stallLimit` on the clock, or when the connection breaks; true when every byte was taken.
QCoro::Task<bool> drainThenClose(QTcpSocket& socket, Clock& clock, std::chrono::milliseconds stallLimit);

}  // namespace brelvo
