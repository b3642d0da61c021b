#pragma once

// The photos and files that food-safety records and suppliers' documents hold: each is first put
// into a folder of its own record under the documents directory's "food_safety_media", described
// by a media reference map, and later uploaded to the food-safety media bucket under the folder
// name and the file's name.

#include "base/di/provider.h"
#include "base/random_source.h"
#include "core/clients/object_storage.h"
#include "exceptions/app_exception.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <list>
#include <utility>
#include <optional>

namespace brelvo {

// A sentence the screen shows when a file or photo cannot be taken in.
class FoodSafetyMediaException : public AppException {
public:
    using AppException::AppException;
};

// What the file picker gave: its path (none when the platform gave no path), the name to show
// and the extension it knows the file by (none: read from the path).
struct PickedFile {
    std::optional<QString> path{};
    QString name{};
    std::optional<QString> extension{};
};

// The platform's one-file picker, filtered to `extensions`; none when the user cancelled.
class AttachmentPicker {
public:
    virtual ~AttachmentPicker() = default;
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) = 0;
};

// The platform's camera: the path of the picture taken (the camera's own file, left to it), none
// when the user took none.
class PhotoCamera {
public:
    virtual ~PhotoCamera() = default;
    virtual QCoro::Task<std::optional<QString>> takePhoto() = 0;
};

// The screens that pick files and take photos bind these.
inline const Provider<AttachmentPicker> attachmentPickerProvider{
    MustOverride{"AttachmentPicker must be provided by the screens"}};
inline const Provider<PhotoCamera> photoCameraProvider{MustOverride{"PhotoCamera must be provided by the screens"}};

class FoodSafetyMediaService {
public:
    static constexpr qint64 maxAttachmentBytes = 26214400;  // 25 MiB

    // Each upload opens its own client of `storage`.
    FoodSafetyMediaService(ObjectStorage storage, std::function<AttachmentPicker&()> picker,
                           std::function<PhotoCamera&()> camera, RandomSource& random = RandomSource::secure());

    // The attachment types accepted, in the order the picker lists them.
    static const QStringList& attachmentExtensions();
    // The documents directory's "food_safety_media".
    static QString mediaRoot();
    // The folder of a record's media. A name of anything but letters, digits, "_" and "-" is
    // refused, so no name can reach outside the media folder.
    static QString folderPath(const QString& folder);

    // Copies one picked file into the folder: the attachment's media map, none when cancelled.
    // Refuses unreadable files, other types and files over 25 MB with the sentence staff read.
    QCoro::Task<std::optional<QJsonObject>> pickAttachmentToLocal(QString folder);
    // A camera photo compressed into the folder, with a thumbnail inside the map; none when
    // cancelled.
    QCoro::Task<std::optional<QJsonObject>> captureToLocal(QString folder);
    // A copy of `values` whose pending media (a map value, or the maps of a list value) are
    // uploaded, one after another, under folder + "/" + the file's name, each then holding its
    // "s3Key" and no "localPath". One that cannot be sent comes back unchanged. No local file is
    // deleted: the caller deletes a file once the record holding its key is saved.
    QCoro::Task<QJsonObject> uploadPendingMedia(QString folder, QJsonObject values);
    // A drawn signature's PNG stored in the folder; its map carries the whole picture.
    QJsonObject saveSignatureToLocal(const QString& folder, const QByteArray& png);

    // The file a media map's "localPath" names when it lies directly inside this record's own
    // folder, links and ".." resolved; none for any other path, such as one a record synced from
    // another device carries, which is never read, sent or deleted.
    static std::optional<QString> ownLocalFile(const QString& folder, const QJsonObject& item);
    // The same for a viewer that does not know the record: directly inside some record's folder.
    static std::optional<QString> mediaLocalFile(const QString& path);
    // Waiting to be uploaded from this record's own folder.
    static bool isPendingOwnMedia(const QString& folder, const QJsonObject& item);
    // Some value holds media still waiting to upload from the record's own folder.
    static bool hasPendingMedia(const QString& folder, const QJsonObject& values);
    // The folder and everything in it; a refused name is logged and nothing is touched.
    void deleteEntryLocalMedia(const QString& folder);
    // Its device file (only one of the record's own folder) and its object; nothing fails.
    QCoro::Task<void> deletePhoto(QString folder, QJsonObject item);
    // A stored object's bytes, kept in a cache of the last 32 MiB read unless `cache` is false.
    QCoro::Task<QByteArray> fetchBytes(QString key, bool cache = true);

    static constexpr qint64 cacheLimitBytes = 33554432;   // 32 MiB
    qint64 cachedBytes() const { return m_cachedBytes; }
    bool isCached(const QString& key) const;

private:
    QCoro::Task<QJsonObject> uploadItem(QString folder, QJsonObject item);
    QString freshName() const;
    void cachePut(const QString& key, const QByteArray& bytes);
    void cacheEvict(const QString& key);

    ObjectStorage m_storage;
    std::function<AttachmentPicker&()> m_picker;
    std::function<PhotoCamera&()> m_camera;
    RandomSource& m_random;
    // Least recently used first.
    std::list<std::pair<QString, QByteArray>> m_cache;
    qint64 m_cachedBytes = 0;
};

std::unique_ptr<FoodSafetyMediaService> makeFoodSafetyMediaService(Ref& ref);
inline const Provider<FoodSafetyMediaService> foodSafetyMediaServiceProvider{&makeFoodSafetyMediaService};

}  // namespace brelvo
