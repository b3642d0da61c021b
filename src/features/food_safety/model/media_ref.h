#pragma once

// A media reference: the map a record holds for one photo, signature or attached file. While the
// file is only on this device it has a "localPath" and no "s3Key"; once stored, "s3Key" names the
// object and "localPath" is null.

#include <QJsonObject>
#include <QString>

namespace brelvo {

namespace mediaKeys {
inline const QString kind = QStringLiteral("kind");
inline const QString s3Key = QStringLiteral("s3Key");
inline const QString localPath = QStringLiteral("localPath");
inline const QString thumbnail = QStringLiteral("thumbnail");
inline const QString filename = QStringLiteral("filename");
inline const QString mimeType = QStringLiteral("mimeType");
inline const QString sizeBytes = QStringLiteral("sizeBytes");
}  // namespace mediaKeys

// Waiting to be uploaded: a "localPath" and no object key yet.
inline bool isPendingMedia(const QJsonObject& item)
{
    const QJsonValue key = item.value(mediaKeys::s3Key);
    const QJsonValue path = item.value(mediaKeys::localPath);
    return !(key.isString() && !key.toString().isEmpty()) && path.isString() && !path.toString().isEmpty();
}

}  // namespace brelvo
