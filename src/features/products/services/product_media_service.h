#pragma once

// Product photos in the bucket "productMediaBucket": source photos under the account's or the
// shop's prefix, one web rendition per source photo under "site/<site>/product/<product>/", and
// the first photo's thumbnail kept in the product record itself.

#include "base/async/cancellation_token.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/random_source.h"
#include "exceptions/app_exception.h"
#include "utils/s3_client.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace brelvo {

class ProductMediaException : public AppException {
public:
    using AppException::AppException;
    QString toString() const { return QStringLiteral("ProductMediaException: ") + userMessage(); }
};

struct PublishedMedia {
    QStringList keys;     // the web rendition keys to store
    QStringList orphans;  // rendition keys no longer needed
    std::optional<QString> thumb;
};

// Object bytes by key, least recently used out first, bounded by bytes rather than count.
class MediaByteCache {
public:
    static constexpr qint64 limitBytes = 32 * 1024 * 1024;

    std::optional<QByteArray> take(const QString& key);  // moves the key to the newest place
    void put(const QString& key, const QByteArray& bytes);
    void remove(const QString& key);
    qint64 heldBytes() const { return m_held; }
    bool contains(const QString& key) const { return m_index.contains(key); }

private:
    struct Entry {
        QString key;
        QByteArray bytes;
    };
    std::list<Entry> m_entries;  // newest first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_held = 0;
};

class ProductMediaService {
public:
    // Each storage call opens its own client and closes it when the call ends; `bucket` throws
    // AppConfigMissingException when the setting is missing.
    ProductMediaService(std::function<std::unique_ptr<S3Client>()> openClient, std::function<QString()> bucket,
                        Clock& clock, RandomSource& random = RandomSource::secure());
    ~ProductMediaService() { m_alive.cancel(); }
    ProductMediaService(const ProductMediaService&) = delete;
    ProductMediaService& operator=(const ProductMediaService&) = delete;

    QCoro::Task<QByteArray> fetchBytes(QString key);
    // Never fails: a photo left behind costs storage, never the change that dropped it.
    QCoro::Task<void> deleteObject(QString key);
    QCoro::Task<QString> copyPrivateOriginal(QString key, QString targetPrefix);
    QCoro::Task<QString> publishWebRendition(QString sourceKey, QString productId, QString siteId);
    QCoro::Task<std::optional<QString>> deriveThumb(QStringList sourceKeys);
    QCoro::Task<PublishedMedia> reconcilePublished(QStringList newKeys, QStringList previousKeys, QString productId,
                                                   QStringList currentWebKeys, QString siteId,
                                                   std::optional<QString> currentThumb, bool publish);

    static QString privatePrefix(const QString& accountId, const QString& siteId);
    static std::optional<QString> sourceImageId(const QString& key);
    static std::optional<QString> publishedImageId(const QString& key);

    const MediaByteCache& cache() const { return m_cache; }

private:
    std::function<std::unique_ptr<S3Client>()> m_openClient;
    std::function<QString()> m_bucket;
    Clock& m_clock;
    RandomSource& m_random;
    MediaByteCache m_cache;
    // Cancelled when the service goes: a call whose answer comes later touches nothing of it (a
    // delete started on the app's scope runs on after the container).
    CancellationSource m_alive;
};

std::unique_ptr<ProductMediaService> makeProductMediaService(Ref& ref);

// One service, and so one cache, for the life of the process.
inline const Provider<ProductMediaService> productMediaServiceProvider{
    [](Ref& ref) { return makeProductMediaService(ref); }};

// Starts deleting the objects, each on its own: clean-up must not hold up a screen, and it
// outlives it; failures are ignored.
void deleteProductObjectsLater(ProviderContainer& container, const QStringList& keys);

}  // namespace brelvo
