#include "features/settings/services/pub_media_service.h"

#include "base/async/on_worker.h"
#include "base/clock_provider.h"
#include "core/clients/object_storage.h"
#include "utils/image_helpers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace brelvo {

namespace {

// What the re-encoding makes of a picked cover: the picture within 1920 x 1080 (turned to its
// orientation) at JPEG quality 90, read at that size, so a phone's 48-megapixel photo never
// meets Qt's allocation limit.
constexpr QSize kCoverFrame{1920, 1080};
constexpr int kCoverQuality = 90;

QString unreadable(const QString& reason)
{
    return QStringLiteral("Couldn't read that image: ") + reason;
}

QByteArray coverJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PubMediaException(unreadable(file.errorString()));
    return compressJpegWithin(file.readAll(), kCoverFrame, kCoverQuality);
}

// The app's own cache folder, only its owner's: no other account on the machine can see, plant or
// replace what is written there.
QString ownCacheFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw PubMediaException(QStringLiteral("Compression failed"));
    return folder;
}

}  // namespace

QString logoKeyBase(const QString& siteId) { return QStringLiteral("site/") + siteId + QStringLiteral("/logo"); }
QString heroKeyBase(const QString& siteId) { return QStringLiteral("site/") + siteId + QStringLiteral("/hero"); }
QString categoryCoverKeyBase(const QString& siteId, const QString& categoryId)
{
    return QStringLiteral("site/") + siteId + QStringLiteral("/category/") + categoryId;
}

PubMediaService::PubMediaService(std::function<std::unique_ptr<S3Client>()> openClient, std::function<QString()> bucket,
                                 Clock& clock, std::function<ImagePicker&()> picker)
    : m_openClient(std::move(openClient)), m_bucket(std::move(bucket)), m_clock(clock), m_picker(std::move(picker))
{
}

bool PubMediaService::isKeyOfSite(const QString& key, const QString& siteId)
{
    const QString folder = QStringLiteral("site/") + siteId + QLatin1Char('/');
    if (siteId.isEmpty() || !key.startsWith(folder))
        return false;
    // A key that a layer resolving dot segments would read as another site's stays untouched.
    for (const QString& segment : key.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

QString PubMediaService::keyFor(const QString& keyBase) const
{
    return keyBase + QLatin1Char('-') + QString::number(m_clock.nowMicros() / 1000) + QStringLiteral(".jpg");
}

QCoro::Task<void> PubMediaService::uploadToS3(QByteArray bytes, QString key)
{
    const QString bucket = m_bucket();
    const std::unique_ptr<S3Client> client = m_openClient();
    co_await client->putObject(bucket, key, bytes, "image/jpeg", "AES256");
}

QCoro::Task<QString> PubMediaService::uploadJpeg(QByteArray bytes, QString keyBase)
{
    const QString key = keyFor(keyBase);
    co_await uploadToS3(std::move(bytes), key);
    co_return key;
}

QCoro::Task<std::optional<QByteArray>> PubMediaService::pickImageBytes(ImageSource source)
{
    const std::optional<QString> path = co_await m_picker().pickImage(source);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw PubMediaException(unreadable(file.errorString()));
    co_return file.readAll();
}

QCoro::Task<std::optional<QString>> PubMediaService::pickAndUploadCategoryCover(QString categoryId,
                                                                                std::function<void()> onPicked,
                                                                                QString siteId, ImageSource source)
{
    const QString keyBase = categoryCoverKeyBase(siteId, categoryId);
    const std::optional<QString> path = co_await m_picker().pickImage(source);
    if (!path)
        co_return std::nullopt;
    if (onPicked)
        onPicked();
    const QString key = keyFor(keyBase);
    QByteArray jpeg;
    try {
        QCoro::Task<QByteArray> compressing = onWorker([picked = *path] { return coverJpeg(picked); });
        jpeg = co_await std::move(compressing);
    } catch (const PubMediaException&) {
        throw;
    } catch (...) {
        throw PubMediaException(QStringLiteral("Compression failed"));
    }
    // A name of its own each time (never a fixed one in the shared temporary folder, where anyone
    // could plant a link), removed when it goes, on success and failure alike.
    QString stem = keyBase;
    QTemporaryFile file(QDir(ownCacheFolder()).filePath(QStringLiteral("pub_") + stem.replace('/', '_') + "-XXXXXX.jpg"));
    if (!file.open() || file.write(jpeg) != jpeg.size() || !file.flush() || !file.seek(0))
        throw PubMediaException(QStringLiteral("Compression failed"));
    co_await uploadToS3(file.readAll(), key);
    co_return key;
}

QCoro::Task<void> PubMediaService::deleteQuietly(QString key, QString siteId)
{
    if (!isKeyOfSite(key, siteId))
        co_return;
    try {
        const QString bucket = m_bucket();
        const std::unique_ptr<S3Client> client = m_openClient();
        co_await client->deleteObject(bucket, key);
    } catch (...) {
        // A replaced image left behind costs storage, never the change that replaced it.
    }
}

std::unique_ptr<PubMediaService> makePubMediaService(Ref& ref)
{
    ObjectStorage storage = ref.read(productMediaStorageProvider);
    ProviderContainer& container = ref.container();
    return std::make_unique<PubMediaService>(std::move(storage.open), std::move(storage.bucket),
                                             ref.read(clockProvider), [&container]() -> ImagePicker& {
                                                 return container.read(imagePickerProvider);
                                             });
}

}  // namespace brelvo
