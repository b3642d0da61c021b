#pragma once

// The product picture every screen draws: the thumbnail stored with the product as a data
// address, or, when asked, the stored photo read through `storedPhotoReadProvider`; a
// placeholder with an image icon when there is neither.

#include "base/async/task_scope.h"
#include "base/di/provider.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QPainter;
class QRectF;

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

// The bytes of a stored photo by its key. The products module gives its media service's read,
// whose cache means other pictures of the same key do not download it again; without it no
// stored photo is read.
using StoredPhotoRead = std::function<QCoro::Task<QByteArray>(QString key)>;
inline const Provider<StoredPhotoRead> storedPhotoReadProvider{[](Ref&) { return StoredPhotoRead(); }};

enum class ImageFit { cover, contain };

struct ProductImageInputs {
    std::optional<QString> thumbB64;  // "data:" + media type + ";base64," + data
    std::optional<QString> imageKey;  // a stored photo in the product media bucket
    std::optional<int> width;
    std::optional<int> height;
    ImageFit fit = ImageFit::cover;
    std::optional<double> borderRadius;  // none: 8 on every corner
    bool fetchStored = false;
};

struct PosTokens;

// Paints a picture as `ProductImage` shows it: fitted into `box` with its corners rounded, or
// the placeholder when `picture` is null. For painted rows, which decode thumbnails themselves
// (`ProductImage::decodeDataUri`).
void paintProductPicture(QPainter& painter, const QRectF& box, const QImage& picture, ImageFit fit, double radius,
                         const PosTokens& tokens);

class ProductImage : public QWidget {
public:
    enum class Shown { placeholder, thumbnail, photo };

    ProductImage(ProviderContainer& container, ProductImageInputs inputs, QWidget* parent = nullptr);

    // Fetches again only when the key or the fetch flag changed; a failed fetch is not repeated
    // while they stay.
    void setInputs(ProductImageInputs inputs);
    const ProductImageInputs& inputs() const { return m_inputs; }

    // The bytes after the first "," of a Base64 data address; none when absent, empty or bad.
    static std::optional<QByteArray> decodeDataUri(const std::optional<QString>& text);

    Shown shown() const;
    bool fetchPending() const { return m_fetching; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void maybeStartFetch();
    void decodeThumb();

    ProviderContainer& m_container;
    ProductImageInputs m_inputs;
    QImage m_thumb;
    QImage m_photo;
    bool m_hasFetch = false;
    bool m_fetching = false;
    int m_generation = 0;
    TaskScope m_tasks;
};

}  // namespace brelvo
