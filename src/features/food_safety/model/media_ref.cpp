/*
 * Converts media references between their struct and the map held in a record, and answers
 * questions about those maps without building the struct. Reading is strict about a given kind,
 * and writing keeps an explicit null for a missing object key. The upload checks rely on that
 * null: anyUploading asks isUploadingValue about the answers, which looks through the maps that
 * itemsIn returns.
 */
#include "features/food_safety/model/media_ref.h"

#include "features/food_safety/model/fs_json.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

QString storedName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::image: return QStringLiteral("image");
    case MediaKind::signature: return QStringLiteral("signature");
    case MediaKind::attachment: return QStringLiteral("attachment");
    }
    return {};
}

std::optional<MediaKind> mediaKindNamed(const QString& name)
{
    // Compares with storedName so the texts are spelled in one place; a new kind has to join this
    // list too, or reading it back fails.
    for (const MediaKind kind : {MediaKind::image, MediaKind::signature, MediaKind::attachment})
        if (storedName(kind) == name)
            return kind;
    return std::nullopt;
}

MediaRef MediaRef::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    MediaRef media;
    if (const std::optional<QString> kind = fields.optional<QString>(mediaKeys::kind)) {
        const std::optional<MediaKind> known = mediaKindNamed(*kind);
        if (!known)
            fsjson::fail(mediaKeys::kind, QStringLiteral("image, signature or attachment, not ") + *kind);
        media.kind = *known;
    }
    media.s3Key = fields.optional<QString>(mediaKeys::s3Key);
    media.localPath = fields.optional<QString>(mediaKeys::localPath);
    media.thumbnail = fields.optional<QString>(mediaKeys::thumbnail);
    media.filename = fields.optional<QString>(mediaKeys::filename);
    media.mimeType = fields.optional<QString>(mediaKeys::mimeType);
    // JSON numbers are doubles, so a size such as 1536.7 is cut to 1536.
    if (const std::optional<double> size = fields.optional<double>(mediaKeys::sizeBytes))
        media.sizeBytes = static_cast<qint64>(std::trunc(*size));
    return media;
}

QJsonObject MediaRef::toJson() const
{
    QJsonObject json{{mediaKeys::kind, storedName(kind)},
                     {mediaKeys::s3Key, s3Key ? QJsonValue(*s3Key) : QJsonValue()},
                     {mediaKeys::localPath, localPath ? QJsonValue(*localPath) : QJsonValue()}};
    insertSet(json, mediaKeys::thumbnail, thumbnail);
    insertSet(json, mediaKeys::filename, filename);
    insertSet(json, mediaKeys::mimeType, mimeType);
    insertSet(json, mediaKeys::sizeBytes, sizeBytes);
    return json;
}

QString MediaRef::readableSize() const
{
    if (!sizeBytes)
        return {};
    if (*sizeBytes < 1024)
        return QString::number(*sizeBytes) + QStringLiteral(" B");
    const auto printed = [](double amount) {
        // One decimal below 10 and none from there: 1536 bytes give 1.5 and print "1.5 KB",
        // 10485760 bytes give 10 and print "10 MB".
        return amount < 10 ? QString::number(amount, 'f', 1) : QString::number(std::round(amount), 'f', 0);
    };
    const double kilobytes = double(*sizeBytes) / 1024;
    if (kilobytes < 1024)
        return printed(kilobytes) + QStringLiteral(" KB");
    return printed(kilobytes / 1024) + QStringLiteral(" MB");
}

QList<QJsonObject> MediaRef::itemsIn(const QJsonValue& value)
{
    if (value.isObject())
        return {value.toObject()};
    QList<QJsonObject> items;
    // toArray gives an empty array for a text, number or null, so such answers yield no items.
    for (const QJsonValue& item : value.toArray())
        if (item.isObject())
            items.append(item.toObject());
    return items;
}

bool MediaRef::isAttachmentValue(const QJsonValue& value)
{
    return value.isObject() && value.toObject().value(mediaKeys::kind) == QJsonValue(QStringLiteral("attachment"));
}

bool MediaRef::isUploadingValue(const QJsonValue& value)
{
    // One null key in a list is enough. A map without the key does not count here, whereas
    // isPendingMedia counts it if it has a local path.
    for (const QJsonObject& item : itemsIn(value))
        if (item.contains(mediaKeys::s3Key) && item.value(mediaKeys::s3Key).isNull())
            return true;
    return false;
}

bool MediaRef::anyUploading(const QJsonObject& fieldValues)
{
    for (auto it = fieldValues.begin(); it != fieldValues.end(); ++it)
        if (isUploadingValue(it.value()))
            return true;
    return false;
}

}  // namespace brelvo
