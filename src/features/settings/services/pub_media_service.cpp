#include "features/settings/services/pub_media_service.h"

#include "base/clock_provider.h"
#include "core/clients/object_storage.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace brelvo {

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
        throw PubMediaException(QStringLiteral("Couldn't read that image: ") + file.errorString());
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
    QString base = keyBase;
    const QString temporary = QDir(QDir::tempPath()).filePath(QStringLiteral("pub_") + base.replace('/', '_') + ".jpg");
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || !QImageWriter(temporary, "jpg").write(image))
        throw PubMediaException(QStringLiteral("Compression failed"));
    std::exception_ptr failure;
    try {
        QFile file(temporary);
        if (!file.open(QIODevice::ReadOnly))
            throw PubMediaException(QStringLiteral("Compression failed"));
        co_await uploadToS3(file.readAll(), key);
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(temporary);
    if (failure)
        std::rethrow_exception(failure);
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
