#pragma once

// A put of a record that another device may have changed since a screen read it: it lands only
// over a stored item its judge accepts, on the condition that the item still holds the stamp
// judged, so a write that lands between the read and the put is judged in its turn.

#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

enum class StoredJudgement {
    writeOver,       // the version the screen read
    alreadyWritten,  // holds this very write (an answer lost, Save pressed again)
    refused,         // another device's change
};

// `judge` gets the stored item as table attributes; with none stored the put needs the key free.
// The stored item judged `refused`, else none: written, or already there.
QCoro::Task<std::optional<QJsonObject>> putOverJudged(DynamoService table, QString pk, QString sk, QJsonObject item,
                                                      QString stampAttribute,
                                                      std::function<StoredJudgement(const QJsonObject&)> judge,
                                                      int attempts = 3);

}  // namespace brelvo
