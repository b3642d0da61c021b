/*
 * Takes picked files, camera photos and signatures into a record's folder, describes each with a
 * JSON map, and later sends the files to object storage. A new map has a null key and a local
 * path; a successful upload sets the key and nulls the path, while a failed one leaves the map as
 * it was for another try. Local paths found in a map are resolved and checked against the record's
 * folder before the file is read or removed. Downloaded objects go through a small in-memory
 * cache, ordered by last use, whose byte count must match its entries.
 */
#include "features/food_safety/services/food_safety_media_service.h"

#include "base/async/on_worker.h"
#include "core/storage/local_database.h"
#include "features/food_safety/model/media_ref.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"
#include "utils/image_helpers.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

namespace {

const QString kMediaFolderName = QStringLiteral("food_safety_media");
const QString kUnreadableFile = QStringLiteral("Could not read the selected file.");
// The copy that stands as proof, and the thumbnail that travels inside the record.
constexpr QSize kEvidenceFrame{2000, 2000};
constexpr int kEvidenceQuality = 85;
// The thumbnail is stored as base64 text inside the record, so its frame and quality are kept well
// below those of the evidence copy.
constexpr QSize kThumbnailFrame{240, 240};
constexpr int kThumbnailQuality = 60;

// Goes by the file name alone and does not look at the content, so a copy has to keep its
// extension for this to work.
QString mimeTypeOfPath(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, and the flush brings out an error that buffered bytes
    // would otherwise hide until the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The real path of `path` when it is a file whose own folder is `directory`.
std::optional<QString> fileDirectlyIn(const QString& path, const QString& directory)
{
    if (path.isEmpty())
        return std::nullopt;
    // canonicalFilePath() resolves links and ".." and is empty for a path that does not exist, so
    // a link inside the folder that points elsewhere is judged by its target.
    const QFileInfo real(QFileInfo(path).canonicalFilePath());
    const QString root = QFileInfo(directory).canonicalFilePath();
    // The parent must equal the folder exactly, so a file in a subfolder is refused as well. The
    // empty checks keep two unresolvable paths from comparing as equal.
    if (real.filePath().isEmpty() || root.isEmpty() || !real.isFile() || real.absolutePath() != root)
        return std::nullopt;
    return real.filePath();
}

QString madeFolder(const QString& folder)
{
    // The name is checked before anything is created; mkpath() also succeeds when the folder is
    // already there.
    const QString path = FoodSafetyMediaService::folderPath(folder);
    if (!QDir().mkpath(path))
        throw FoodSafetyMediaException(QStringLiteral("The media folder could not be created."));
    return path;
}

}  // namespace

// The picker and camera come as functions and are looked up at each use, not here. `random` is
// held by reference and must outlive the service.
FoodSafetyMediaService::FoodSafetyMediaService(ObjectStorage storage, std::function<AttachmentPicker&()> picker,
                                               std::function<PhotoCamera&()> camera, RandomSource& random)
    : m_storage(std::move(storage)), m_picker(std::move(picker)), m_camera(std::move(camera)), m_random(random)
{
}

const QStringList& FoodSafetyMediaService::attachmentExtensions()
{
    static const QStringList extensions{"pdf", "jpg", "jpeg", "png", "heic", "webp", "gif",
                                        "doc", "docx", "xls", "xlsx", "csv", "txt"};
    return extensions;
}

QString FoodSafetyMediaService::mediaRoot()
{
    return QDir(LocalDatabase::documentsDirectory()).filePath(kMediaFolderName);
}

QString FoodSafetyMediaService::folderPath(const QString& folder)
{
    // The "+" refuses an empty name too, which would otherwise stand for the media root itself.
    static const QRegularExpression plainName(QStringLiteral("^[0-9A-Za-z_-]+$"));
    if (!plainName.match(folder).hasMatch())
        throw FoodSafetyMediaException(QStringLiteral("This record's media folder cannot be used."));
    return QDir(mediaRoot()).filePath(folder);
}

QString FoodSafetyMediaService::freshName() const
{
    // The random name keeps files of one folder apart, and it also ends up in the object key that
    // uploadItem builds.
    return nanoid(kRandomNameAlphabet, 21, m_random);
}

QCoro::Task<std::optional<QJsonObject>> FoodSafetyMediaService::pickAttachmentToLocal(QString folder)
{
    folderPath(folder);  // refused before anything is picked or copied
    AttachmentPicker& picker = m_picker();
    const std::optional<PickedFile> picked = co_await picker.pickFile(attachmentExtensions());
    if (!picked)
        co_return std::nullopt;
    // Cancelling returns none without a message, but a picked file that has no path is an error
    // the user must see.
    if (!picked->path || picked->path->isEmpty())
        throw FoodSafetyMediaException(kUnreadableFile);
    const QFileInfo source(*picked->path);
    // The picker's own extension wins over the one in the path, and lower case is needed to match
    // the list: "Scan.PDF" gives "pdf".
    const QString extension =
        (picked->extension && !picked->extension->isEmpty() ? *picked->extension : source.suffix()).toLower();
    if (!attachmentExtensions().contains(extension)) {
        // An unknown "exe" reads: Unsupported file type ".exe". Without an extension the sentence
        // ends right after "type".
        const QString named = extension.isEmpty() ? QString() : QStringLiteral(" \".%1\"").arg(extension);
        throw FoodSafetyMediaException(QStringLiteral("Unsupported file type") + named + QLatin1Char('.'));
    }
    if (!source.isFile() || !source.isReadable())
        throw FoodSafetyMediaException(kUnreadableFile);
    const qint64 size = source.size();
    // A file of exactly 26214400 bytes still passes.
    if (size > maxAttachmentBytes)
        throw FoodSafetyMediaException(QStringLiteral("File is too large (max 25 MB)."));

    // The folder is made only after the checks above, so a refused file leaves no empty folder
    // behind.
    const QString copy = QDir(madeFolder(folder)).filePath(freshName() + QLatin1Char('.') + extension);
    if (!QFile::copy(source.filePath(), copy))
        throw FoodSafetyMediaException(kUnreadableFile);
    co_return QJsonObject{{mediaKeys::kind, QStringLiteral("attachment")},
                          {mediaKeys::s3Key, QJsonValue()},
                          {mediaKeys::localPath, copy},
                          {mediaKeys::filename, picked->name.isEmpty() ? source.fileName() : picked->name},
                          {mediaKeys::mimeType, mimeTypeOfPath(copy)},
                          {mediaKeys::sizeBytes, size}};
}

QCoro::Task<std::optional<QJsonObject>> FoodSafetyMediaService::captureToLocal(QString folder)
{
    // Checked before the camera opens, so a bad folder name does not cost the user a photo.
    folderPath(folder);
    PhotoCamera& camera = m_camera();
    const std::optional<QString> taken = co_await camera.takePhoto();
    if (!taken)
        co_return std::nullopt;
    QFile picture(*taken);
    if (!picture.open(QIODevice::ReadOnly))
        throw FoodSafetyMediaException(QStringLiteral("Compression failed"));
    const QByteArray original = picture.readAll();
    const QString directory = madeFolder(folder);
    const QString evidencePath = QDir(directory).filePath(freshName() + QStringLiteral("_evidence.jpg"));

    // The lambda holds its own handle on the bytes, so the work does not depend on this
    // coroutine's locals.
    const QByteArray evidence =
        co_await onWorker([original] { return compressJpegWithin(original, kEvidenceFrame, kEvidenceQuality); });
    if (evidence.isEmpty() || !writeWhole(evidencePath, evidence))
        throw FoodSafetyMediaException(QStringLiteral("Compression failed"));
    // Made from the evidence copy, which is already scaled down, instead of the original. An
    // exception leaves `thumbnail` empty, so both kinds of failure end in the same message below.
    QByteArray thumbnail;
    try {
        thumbnail = co_await onWorker(
            [evidence] { return compressJpegWithin(evidence, kThumbnailFrame, kThumbnailQuality); });
    } catch (...) {
    }
    if (thumbnail.isEmpty())
        throw FoodSafetyMediaException(QStringLiteral("Thumbnail failed"));
    // The map carries no MIME type; uploadItem works it out from the ".jpg" name.
    co_return QJsonObject{
        {mediaKeys::s3Key, QJsonValue()},
        {mediaKeys::thumbnail, QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(thumbnail.toBase64())},
        {mediaKeys::localPath, evidencePath}};
}

QCoro::Task<QJsonObject> FoodSafetyMediaService::uploadPendingMedia(QString folder, QJsonObject values)
{
    folderPath(folder);
    // Changes go into a copy because inserting into `values` while iterating over it could
    // invalidate the iterator.
    QJsonObject result = values;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isObject()) {
            result.insert(it.key(), co_await uploadItem(folder, value.toObject()));
            continue;
        }
        if (!value.isArray())
            continue;
        const QJsonArray list = value.toArray();
        // A list without pending media keeps its original value, and its elements are not visited
        // again.
        const bool anyPending = std::any_of(list.begin(), list.end(), [](const QJsonValue& element) {
            return element.isObject() && isPendingMedia(element.toObject());
        });
        if (!anyPending)
            continue;
        QJsonArray uploaded;
        // Elements that are not maps are copied across too, so the list keeps its length and
        // order.
        for (const QJsonValue& element : list) {
            if (!element.isObject()) {
                uploaded.append(element);
                continue;
            }
            uploaded.append(co_await uploadItem(folder, element.toObject()));
        }
        result.insert(it.key(), uploaded);
    }
    co_return result;
}

QCoro::Task<QJsonObject> FoodSafetyMediaService::uploadItem(QString folder, QJsonObject item)
{
    if (!isPendingMedia(item))
        co_return item;
    // A path outside the record's folder is not an error: the map comes back as it was and nothing
    // is read.
    const std::optional<QString> own = ownLocalFile(folder, item);
    if (!own)
        co_return item;
    const QFileInfo file(*own);
    // The key depends only on the folder and file name, so a retry after a failure writes to the
    // same key. Folder "r1" and file "a.pdf" give "r1/a.pdf".
    const QString key = folder + QLatin1Char('/') + file.fileName();
    const QString mime = item.value(mediaKeys::mimeType).toString();
    const QByteArray contentType = (mime.isEmpty() ? mimeTypeOfPath(file.filePath()) : mime).toUtf8();
    try {
        QFile source(file.filePath());
        if (!source.open(QIODevice::ReadOnly))
            co_return item;
        const QByteArray bytes = source.readAll();
        const QString bucket = m_storage.bucket();
        const std::unique_ptr<S3Client> client = m_storage.open();
        co_await client->putObject(bucket, key, bytes, contentType, "AES256");
    } catch (...) {
        // It stays pending, and the next upload tries it again.
        qCInfo(lcFoodSafety).noquote() << QStringLiteral("media not uploaded:")
                                       << ErrorLogger::errorText(std::current_exception());
        co_return item;
    }
    // Reached only once putObject has finished without throwing. Nulling the path makes the map
    // forget the device file, which itself stays on disk.
    QJsonObject uploaded = item;
    uploaded.insert(mediaKeys::s3Key, key);
    uploaded.insert(mediaKeys::localPath, QJsonValue());
    co_return uploaded;
}

QJsonObject FoodSafetyMediaService::saveSignatureToLocal(const QString& folder, const QByteArray& png)
{
    // Runs without suspending and stores the PNG as given: the same bytes go to the file and, as
    // base64, into the map.
    const QString path = QDir(madeFolder(folder)).filePath(freshName() + QStringLiteral("_sig.png"));
    if (!writeWhole(path, png))
        throw FoodSafetyMediaException(QStringLiteral("The signature could not be saved."));
    return QJsonObject{{mediaKeys::s3Key, QJsonValue()},
                       {mediaKeys::thumbnail, QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())},
                       {mediaKeys::localPath, path}};
}

std::optional<QString> FoodSafetyMediaService::ownLocalFile(const QString& folder, const QJsonObject& item)
{
    const std::optional<QString> path = mediaText(item, mediaKeys::localPath);
    if (!path)
        return std::nullopt;
    // folderPath throws for a refused name; here that simply means there is no such file, so
    // callers that merely ask need not catch.
    try {
        return fileDirectlyIn(*path, folderPath(folder));
    } catch (const FoodSafetyMediaException&) {
        return std::nullopt;
    }
}

std::optional<QString> FoodSafetyMediaService::mediaLocalFile(const QString& path)
{
    const QFileInfo real(QFileInfo(path).canonicalFilePath());
    if (real.filePath().isEmpty())
        return std::nullopt;
    try {
        // The record is taken from the parent folder's name and then verified: a file "rec1/a.jpg"
        // elsewhere on the device is compared with the media root's own "rec1" and gives none.
        return fileDirectlyIn(real.filePath(), folderPath(real.dir().dirName()));
    } catch (const FoodSafetyMediaException&) {
        return std::nullopt;
    }
}

bool FoodSafetyMediaService::isPendingOwnMedia(const QString& folder, const QJsonObject& item)
{
    return isPendingMedia(item) && ownLocalFile(folder, item).has_value();
}

bool FoodSafetyMediaService::hasPendingMedia(const QString& folder, const QJsonObject& values)
{
    // Stops at the first match. Media with a path outside the folder does not count, since
    // uploadItem would leave it unsent anyway.
    for (auto it = values.begin(); it != values.end(); ++it)
        for (const QJsonObject& item : MediaRef::itemsIn(it.value()))
            if (isPendingOwnMedia(folder, item))
                return true;
    return false;
}

void FoodSafetyMediaService::deleteEntryLocalMedia(const QString& folder)
{
    try {
        QDir directory(folderPath(folder));
        // A record that never had media has no folder, which is not a failure.
        if (directory.exists())
            directory.removeRecursively();
    } catch (const std::exception& error) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("media folder not deleted:") << folder
                                          << ErrorLogger::errorText(std::make_exception_ptr(error));
    }
}

QCoro::Task<void> FoodSafetyMediaService::deletePhoto(QString folder, QJsonObject item)
{
    if (const std::optional<QString> own = ownLocalFile(folder, item))
        QFile::remove(*own);
    // Without a key there is no stored object to remove, so the work ends with the device file.
    const QJsonValue key = item.value(mediaKeys::s3Key);
    if (!key.isString() || key.toString().isEmpty())
        co_return;
    try {
        const QString bucket = m_storage.bucket();
        const std::unique_ptr<S3Client> client = m_storage.open();
        co_await client->deleteObject(bucket, key.toString());
        // Evicted only after the object is deleted; if the deletion throws, the cached bytes stay.
        cacheEvict(key.toString());
    } catch (...) {
        qCInfo(lcFoodSafety).noquote() << QStringLiteral("media object not deleted:") << key.toString()
                                       << ErrorLogger::errorText(std::current_exception());
    }
}

QCoro::Task<QByteArray> FoodSafetyMediaService::fetchBytes(QString key, bool cache)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first != key)
            continue;
        // Moves the entry to the most recently used end without copying it, which is why back() is
        // the hit on the next line. A hit is served even when `cache` is false.
        m_cache.splice(m_cache.end(), m_cache, it);
        co_return m_cache.back().second;
    }
    const QString bucket = m_storage.bucket();
    const std::unique_ptr<S3Client> client = m_storage.open();
    // A failed download is thrown to the caller and leaves the cache untouched.
    const QByteArray bytes = co_await client->getObject(bucket, key);
    if (cache)
        cachePut(key, bytes);
    co_return bytes;
}

bool FoodSafetyMediaService::isCached(const QString& key) const
{
    // Only looks; unlike fetchBytes, it does not change the order of use.
    return std::any_of(m_cache.begin(), m_cache.end(), [&key](const auto& held) { return held.first == key; });
}

void FoodSafetyMediaService::cachePut(const QString& key, const QByteArray& bytes)
{
    // An object over the limit is not stored, as the loop below would then drop every entry, the
    // new one included.
    if (bytes.size() > cacheLimitBytes)
        return;
    // Two overlapping fetches of one key can both arrive here; removing the earlier entry first
    // keeps keys unique and the byte count right.
    cacheEvict(key);
    m_cache.emplace_back(key, bytes);
    m_cachedBytes += bytes.size();
    // Drops from the least recently used end: with 10 and 20 MiB held, adding 8 makes 38, so the
    // 10 goes and 28 remain.
    while (m_cachedBytes > cacheLimitBytes && !m_cache.empty()) {
        m_cachedBytes -= m_cache.front().second.size();
        m_cache.pop_front();
    }
}

void FoodSafetyMediaService::cacheEvict(const QString& key)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first != key)
            continue;
        m_cachedBytes -= it->second.size();
        // Erasing invalidates the iterator, so the loop must end here; keys are unique, so nothing
        // is missed.
        m_cache.erase(it);
        return;
    }
}

std::unique_ptr<FoodSafetyMediaService> makeFoodSafetyMediaService(Ref& ref)
{
    // The lambdas keep the container, not `ref`, and read the providers when called, so the
    // container must outlive the service.
    ProviderContainer& container = ref.container();
    return std::make_unique<FoodSafetyMediaService>(
        ref.read(foodSafetyMediaStorageProvider),
        [&container]() -> AttachmentPicker& { return container.read(attachmentPickerProvider); },
        [&container]() -> PhotoCamera& { return container.read(photoCameraProvider); });
}

}  // namespace brelvo
