/*
 * Shows a product picture from two sources: a thumbnail decoded at once from text, and a stored
 * photo read by a coroutine. Construction and setInputs() decode the thumbnail and start the read;
 * when the read ends it stores the photo and asks for a repaint. Painting picks the photo first,
 * then the thumbnail, then the placeholder. A generation number ties each read to the inputs it
 * was started for.
 */
#include "common_widgets/product_image.h"

#include "base/di/provider_container.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"

#include <QPainter>
#include <QPainterPath>

namespace brelvo {

namespace {

constexpr int kDefaultImageSide = 48;

}  // namespace

ProductImage::ProductImage(ProviderContainer& container, ProductImageInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(container), m_inputs(std::move(inputs)), m_tasks([](std::exception_ptr) {})
{
    // The size is fixed only when both sides are given; otherwise sizeHint() fills a missing side
    // with the default and a layout may stretch the widget.
    if (m_inputs.width && m_inputs.height)
        setFixedSize(*m_inputs.width, *m_inputs.height);
    decodeThumb();
    maybeStartFetch();
}

// Cuts at the first comma and decodes the rest, without looking at the media type:
// "data:image/png;base64,QUJD" gives the bytes "ABC". Text with no comma, or with nothing after
// it, gives none.
std::optional<QByteArray> ProductImage::decodeDataUri(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const qsizetype comma = text->indexOf(QLatin1Char(','));
    if (comma < 0 || comma + 1 >= text->size())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(text->mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

void ProductImage::setInputs(ProductImageInputs inputs)
{
    // Both comparisons must come before the move below, which overwrites the old inputs.
    const bool refetch = inputs.imageKey != m_inputs.imageKey || inputs.fetchStored != m_inputs.fetchStored;
    const bool thumbChanged = inputs.thumbB64 != m_inputs.thumbB64;
    m_inputs = std::move(inputs);
    if (m_inputs.width && m_inputs.height)
        setFixedSize(*m_inputs.width, *m_inputs.height);
    if (thumbChanged)
        decodeThumb();
    if (refetch) {
        // Raising the number makes a read still under way drop its result, so the old key's photo
        // cannot appear under the new key. The thumbnail stands in meanwhile.
        ++m_generation;
        m_hasFetch = false;
        m_fetching = false;
        m_photo = QImage();
        maybeStartFetch();
    }
    update();
}

void ProductImage::decodeThumb()
{
    m_thumb = QImage();
    if (const std::optional<QByteArray> bytes = decodeDataUri(m_inputs.thumbB64))
        m_thumb.loadFromData(*bytes);
}

void ProductImage::maybeStartFetch()
{
    StoredPhotoRead read = m_container.read(storedPhotoReadProvider);
    if (!m_inputs.fetchStored || !m_inputs.imageKey || !read)
        return;
    m_hasFetch = true;
    m_fetching = true;
    const int generation = m_generation;
    m_tasks.start([this, generation, read = std::move(read),
                   key = *m_inputs.imageKey](CancellationToken alive) -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            bytes = co_await read(key);
        } catch (...) {
            // A failed fetch keeps the thumbnail or the placeholder and is not repeated.
        }
        // The token is tested first: once the widget is gone, m_generation must not be read.
        if (!alive || generation != m_generation)
            co_return;
        m_fetching = false;
        // Empty or undecodable bytes leave m_photo null, and shown() then falls back to the
        // thumbnail or placeholder.
        if (!bytes.isEmpty())
            m_photo.loadFromData(bytes);
        update();
    });
}

ProductImage::Shown ProductImage::shown() const
{
    if (m_hasFetch && !m_photo.isNull())
        return Shown::photo;
    return m_thumb.isNull() ? Shown::placeholder : Shown::thumbnail;
}

QSize ProductImage::sizeHint() const
{
    return {m_inputs.width.value_or(kDefaultImageSide), m_inputs.height.value_or(kDefaultImageSide)};
}

void paintProductPicture(QPainter& painter, const QRectF& box, const QImage& picture, ImageFit fit, double radius,
                         const PosTokens& tokens)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // Intersecting keeps a clip the caller already set, so a row painter's own limits still hold.
    painter.setClipPath(clip, Qt::IntersectClip);
    if (picture.isNull()) {
        painter.fillRect(box, tokens.well.isValid() ? tokens.well : tokens.surface);
        const double side = std::min(box.width(), box.height()) * 0.4;
        paintPosIcon(painter, PosIcon::image, QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                     tokens.inkMuted.isValid() ? tokens.inkMuted : tokens.ink);
    } else {
        // A 200 by 100 picture in a 48 by 48 box becomes 96 by 48 with cover, losing 24 at each
        // side to the clip, and 48 by 24 with contain, leaving 12 free above and below.
        const QSizeF drawn = QSizeF(picture.size())
                                 .scaled(box.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding
                                                                            : Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture);
    }
    painter.restore();
}

void ProductImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Shown what = shown();
    const QImage& image = what == Shown::photo ? m_photo : what == Shown::thumbnail ? m_thumb : QImage();
    paintProductPicture(painter, rect(), image, m_inputs.fit, m_inputs.borderRadius.value_or(8.0),
                        PosTokensContext::of(this));
}

}  // namespace brelvo
