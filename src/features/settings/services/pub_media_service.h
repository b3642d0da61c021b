#pragma once

// The storefront's logo and hero images and the categories' cover photos in object storage,
// under the site's own folder of the bucket "productMediaBucket".

#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "utils/s3_client.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// An image that could not be read or prepared.
class PubMediaException : public AppException {
public:
    using AppException::AppException;
};

enum class ImageSource { camera, gallery };

// The platform's image picker: the path of the file picked, none when the user cancelled.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickImage(ImageSource source) = 0;
};

inline const Provider<ImagePicker> imagePickerProvider{MustOverride{"ImagePicker must be provided by the shell"}};

QString logoKeyBase(const QString& siteId);
QString heroKeyBase(const QString& siteId);
QString categoryCoverKeyBase(const QString& siteId, const QString& categoryId);

class PubMediaService {
public:
    // Each call opens its own client; `bucket` throws AppConfigMissingException when unset.
    PubMediaService(std::function<std::unique_ptr<S3Client>()> openClient, std::function<QString()> bucket,
                    Clock& clock, std::function<ImagePicker&()> picker = {});

    // The picked file's bytes; none when the user cancelled.
    QCoro::Task<std::optional<QByteArray>> pickImageBytes(ImageSource source);
    // Uploads JPEG bytes under `keyBase` + "-" + milliseconds + ".jpg"; that key.
    QCoro::Task<QString> uploadJpeg(QByteArray bytes, QString keyBase);
    // Picks, re-encodes as JPEG and uploads a category's cover; none when cancelled. `onPicked`
    // runs once an image is chosen, before the slow work.
    QCoro::Task<std::optional<QString>> pickAndUploadCategoryCover(QString categoryId, std::function<void()> onPicked,
                                                                   QString siteId, ImageSource source);
    // Deletes one image of the site; never fails. A key outside the site's folder, or one with
    // an empty, "." or ".." segment, deletes nothing.
    QCoro::Task<void> deleteQuietly(QString key, QString siteId);

    static bool isKeyOfSite(const QString& key, const QString& siteId);

private:
    QString keyFor(const QString& keyBase) const;
    QCoro::Task<void> uploadToS3(QByteArray bytes, QString key);

    std::function<std::unique_ptr<S3Client>()> m_openClient;
    std::function<QString()> m_bucket;
    Clock& m_clock;
    std::function<ImagePicker&()> m_picker;
};

std::unique_ptr<PubMediaService> makePubMediaService(Ref& ref);

inline const Provider<PubMediaService> pubMediaServiceProvider{[](Ref& ref) { return makePubMediaService(ref); }};

}  // namespace brelvo
