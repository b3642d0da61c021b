#pragma once

// Register and printer cards of the setup screens by key ("r:" and the register id, "p:" and the
// printer id), so that a flow can scroll to the card it has just added.

#include "base/async/cancellation_token.h"
#include "base/clock.h"

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace brelvo {

inline QString registerCardKey(const QString& registerId)
{
    return QStringLiteral("r:") + registerId;
}
inline QString printerCardKey(const QString& printerId)
{
    return QStringLiteral("p:") + printerId;
}

// Files the card under the key for as long as it lives; a newer card of the key takes its place.
void setSetupCardKey(QWidget* card, const QString& key);
// The live card of the key, or none.
QWidget* setupCard(const QString& key);

// Waits up to 30 frames for the key's card to show, then scrolls its scroll area over 300 ms
// (easing out) to place it a tenth of the way down; a card that never shows is left alone.
QCoro::Task<void> revealSetupCard(QString key, Clock& clock, CancellationToken cancel = {});

}  // namespace brelvo
