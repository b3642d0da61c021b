#include "features/products/services/product_media_service.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/clients/object_storage.h"
#include "exceptions/format_exception.h"
#include "utils/id_gen.h"
#include "utils/image_helpers.h"

#include <QSet>
#include <QUrl>

namespace brelvo {

namespace {

QString lastSegmentStem(const QString& key)
{
    const QString segment = key.section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? segment : segment.left(dot);
}

}  // namespace

std::optional<QByteArray> MediaByteCache::take(const QString& key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return m_entries.front().bytes;
}

void MediaByteCache::put(const QString& key, const QByteArray& bytes)
{
    if (bytes.size() > limitBytes)
        return;
    remove(key);
    m_entries.push_front({key, bytes});
    m_index.insert(key, m_entries.begin());
    m_held += bytes.size();
    while (m_held > limitBytes && !m_entries.empty()) {
        m_held -= m_entries.back().bytes.size();
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}

void MediaByteCache::remove(const QString& key)
{
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    m_held -= found.value()->bytes.size();
    m_entries.erase(found.value());
    m_index.erase(found);
}

ProductMediaService::ProductMediaService(std::function<std::unique_ptr<S3Client>()> openClient,
                                         std::function<QString()> bucket, Clock& clock, RandomSource& random)
    : m_openClient(std::move(openClient)), m_bucket(std::move(bucket)), m_clock(clock), m_random(random)
{
}

QString ProductMediaService::privatePrefix(const QString& accountId, const QString& siteId)
{
    return accountId.isEmpty() ? QStringLiteral("SITE#") + siteId + QLatin1Char('/')
                               : QStringLiteral("ACCOUNT#") + accountId + QLatin1Char('/');
}

std::optional<QString> ProductMediaService::sourceImageId(const QString& key)
{
    const QString stem = lastSegmentStem(key);
    if (stem.isEmpty())
        return std::nullopt;
    return stem;
}

std::optional<QString> ProductMediaService::publishedImageId(const QString& key)
{
    const QString stem = lastSegmentStem(key);
    const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0)
        return std::nullopt;
    return stem.left(dash);
}

QCoro::Task<QByteArray> ProductMediaService::fetchBytes(QString key)
{
    if (std::optional<QByteArray> cached = m_cache.take(key))
        co_return *cached;
    const CancellationToken alive = m_alive.token();
    const QString bucket = m_bucket();
    const std::unique_ptr<S3Client> client = m_openClient();
    const QByteArray bytes = co_await client->getObject(bucket, key);
    if (alive)
        m_cache.put(key, bytes);
    co_return bytes;
}

QCoro::Task<void> ProductMediaService::deleteObject(QString key)
{
    const CancellationToken alive = m_alive.token();
    try {
        const QString bucket = m_bucket();
        const std::unique_ptr<S3Client> client = m_openClient();
        co_await client->deleteObject(bucket, key);
        if (alive)
            m_cache.remove(key);
    } catch (...) {
    }
}

QCoro::Task<QString> ProductMediaService::copyPrivateOriginal(QString key, QString targetPrefix)
{
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() < 2)
        throw ProductMediaException(QStringLiteral("Malformed image key: ") + key);
    const QString newKey = targetPrefix + parts.mid(1).join(QLatin1Char('/'));
    if (newKey == key)
        co_return key;
    QString failure;
    try {
        const QString bucket = m_bucket();
        QStringList encoded;
        for (const QString& part : parts)
            encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
        const std::unique_ptr<S3Client> client = m_openClient();
        co_await client->copyObject(bucket + QLatin1Char('/') + encoded.join(QLatin1Char('/')), bucket, newKey);
    } catch (const AppException& error) {
        failure = error.userMessage();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        throw ProductMediaException(QStringLiteral("Could not copy ") + key + QStringLiteral(": ") + failure);
    co_return newKey;
}

QCoro::Task<QString> ProductMediaService::publishWebRendition(QString sourceKey, QString productId, QString siteId)
{
    const CancellationToken alive = m_alive.token();
    const QString imageId = sourceImageId(sourceKey).value_or(nanoid(kRandomNameAlphabet, 21, m_random));
    const QByteArray source = co_await fetchBytes(sourceKey);
    if (!alive)
        throw ProductMediaException(QStringLiteral("The photo was not published: the app closed"));
    QByteArray jpeg;
    try {
        jpeg = compressJpegForWeb(source, 800, 75);
    } catch (const FormatException& error) {
        throw ProductMediaException(error.userMessage());
    }
    const QString key = QStringLiteral("site/%1/product/%2/%3-%4.jpg")
                            .arg(siteId, productId, imageId, QString::number(m_clock.nowMicros() / 1000));
    const QString bucket = m_bucket();
    const std::unique_ptr<S3Client> client = m_openClient();
    co_await client->putObject(bucket, key, jpeg, "image/jpeg", "AES256");
    co_return key;
}

QCoro::Task<std::optional<QString>> ProductMediaService::deriveThumb(QStringList sourceKeys)
{
    if (sourceKeys.isEmpty())
        co_return std::nullopt;
    const QByteArray source = co_await fetchBytes(sourceKeys.first());
    const QByteArray jpeg = compressJpegForWeb(source, 200, 60);
    co_return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

QCoro::Task<PublishedMedia> ProductMediaService::reconcilePublished(QStringList newKeys, QStringList previousKeys,
                                                                    QString productId, QStringList currentWebKeys,
                                                                    QString siteId, std::optional<QString> currentThumb,
                                                                    bool publish)
{
    const CancellationToken alive = m_alive.token();
    PublishedMedia result;
    result.thumb = currentThumb;
    if (!newKeys.isEmpty()) {
        try {
            result.thumb = co_await deriveThumb(newKeys);
        } catch (...) {
            result.thumb = currentThumb;
        }
        if (!alive)
            co_return result;
    } else if (!previousKeys.isEmpty()) {
        result.thumb.reset();
    }
    if (!publish || newKeys.isEmpty()) {
        result.orphans = currentWebKeys;
        co_return result;
    }
    QHash<QString, QString> byImageId;
    for (const QString& key : currentWebKeys)
        if (const std::optional<QString> id = publishedImageId(key))
            byImageId.insert(*id, key);
    QSet<QString> kept;
    for (const QString& source : newKeys) {
        const std::optional<QString> id = sourceImageId(source);
        if (id && byImageId.contains(*id)) {
            result.keys.append(byImageId.value(*id));
            kept.insert(byImageId.value(*id));
            continue;
        }
        try {
            result.keys.append(co_await publishWebRendition(source, productId, siteId));
        } catch (...) {
            // This photo stays unpublished; the product is saved all the same.
        }
        if (!alive)
            co_return result;
    }
    for (const QString& key : currentWebKeys)
        if (!kept.contains(key))
            result.orphans.append(key);
    co_return result;
}

std::unique_ptr<ProductMediaService> makeProductMediaService(Ref& ref)
{
    ObjectStorage storage = ref.read(productMediaStorageProvider);
    return std::make_unique<ProductMediaService>(std::move(storage.open), std::move(storage.bucket),
                                                 ref.read(clockProvider));
}

void deleteProductObjectsLater(ProviderContainer& container, const QStringList& keys)
{
    for (const QString& key : keys)
        container.read(appTasksProvider).start(container.read(productMediaServiceProvider).deleteObject(key));
}

}  // namespace brelvo
