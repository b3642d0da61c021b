#pragma once

// A media reference: the map a record holds for one photo, signature or attached file. While the
// file is only on this device it has a "localPath" and no "s3Key"; once stored, "s3Key" names the
// object and "localPath" is null.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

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

// The text a media map holds under `key`; none when it is not a non-empty text.
inline std::optional<QString> mediaText(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Waiting to be uploaded: a "localPath" and no object key yet.
inline bool isPendingMedia(const QJsonObject& item)
{
    const QJsonValue key = item.value(mediaKeys::s3Key);
    const QJsonValue path = item.value(mediaKeys::localPath);
    return !(key.isString() && !key.toString().isEmpty()) && path.isString() && !path.toString().isEmpty();
}

enum class MediaKind { image, signature, attachment };
QString storedName(MediaKind kind);
std::optional<MediaKind> mediaKindNamed(const QString& name);   // exact names

// A photo, signature or attached file inside a record's field values.
struct MediaRef {
    MediaKind kind = MediaKind::image;
    std::optional<QString> s3Key{};       // the object in the food-safety media bucket once uploaded
    std::optional<QString> localPath{};   // the file on this device
    std::optional<QString> thumbnail{};   // "data:image/jpeg;base64,..."
    std::optional<QString> filename{};    // the picked file's name, for an attachment
    std::optional<QString> mimeType{};
    std::optional<qint64> sizeBytes{};

    // "kind" absent reads as image; an unknown kind fails with a FormatException.
    static MediaRef fromJson(const QJsonObject& json);
    // "s3Key" and "localPath" always, possibly null; the rest only when set.
    QJsonObject toJson() const;
    // "512 B", "1.5 KB", "10 MB"; empty without a size.
    QString readableSize() const;

    // The media maps of a field value: a map alone, or the maps of a list.
    static QList<QJsonObject> itemsIn(const QJsonValue& value);
    static bool isAttachmentValue(const QJsonValue& value);
    // Uploading: some item has the key "s3Key" holding no value.
    static bool isUploadingValue(const QJsonValue& value);
    static bool anyUploading(const QJsonObject& fieldValues);

    bool operator==(const MediaRef&) const = default;
};

}  // namespace brelvo
