#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// One line of the in-memory debug log. The details map is for the log screen, not the text form.
struct DebugLogEntry {
    QDateTime timestamp;
    QString tag;
    QString message;
    std::optional<QJsonObject> data;

    QString formattedTime() const { return timestamp.toString(QStringLiteral("HH:mm:ss")); }
    QString toString() const
    {
        return QLatin1Char('[') + formattedTime() + QStringLiteral("] [") + tag + QStringLiteral("] ") + message;
    }
};

}  // namespace brelvo
