#pragma once

#include "base/di/provider_consumer.h"
#include "base/di/provider_family.h"
#include "core/theme/pos_tokens.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"
#include "features/products/model/product.h"
#include "features/settings/model/appearance.h"
#include "features/settings/model/category.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QTimer>

#include <functional>
#include <optional>

namespace brelvo {

// The outline of the `band` and `photo` tiles: a stripe along the leading edge inside a thin
// rounded line.
struct LeadingBand {
    double radius = 7;
    QColor band;
    QColor outline;

    LeadingBand scaled(double factor) const { return {radius * factor, band, outline}; }
    void paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const;

    bool operator==(const LeadingBand&) const = default;
};

// A tile's colours and shape from its category and the device's tile style.
struct ProductButtonStyle {
    static constexpr double kBandWidth = 6;

    QColor background;
    QColor text;
    QColor accent;                      // the category accent: the press overlay's colour
    double borderWidth = 0;             // tint: the accent border
    double radius = 7;
    std::optional<LeadingBand> band;    // band and photo
    QMarginsF padding;
    QFont font;
    double width = 0;
    double height = 0;

    static ProductButtonStyle of(const Category* category, double tileWidth, double tileHeight,
                                 ProductButtonStyleKind kind, double labelSize, const PosTokens& tokens);
    // 16 % while pressed or focused, 8 % while hovered, none otherwise.
    static std::optional<QColor> categoryOverlay(const QColor& colour, bool pressed, bool focused, bool hovered);
};

// How much is left of a product: its tone when low or out, and the text.
struct OnHandPillLook {
    std::optional<QColor> tone;   // danger at 0 or below, warning at or below the reorder point
    QString text;

    static OnHandPillLook of(double onHand, const StockItem& item, const QString& siteId, const PosTokens& tokens);
};

// A product's decoded thumbnail by (product id, its `thumbB64` text): none when the text is
// absent, empty or bad. Kept for the life of the container, so scrolling never decodes again; a
// changed thumbnail is a new key.
using ProductThumbKey = std::pair<QString, QString>;
extern const ProviderFamily<std::optional<QByteArray>, ProductThumbKey> productThumbBytesProvider;

// The photo style's content: the photo covering the tile, a scrim rising from a quarter of its
// height and the name at the bottom; the name alone, centred, when the photo does not decode.
class ProductPhotoLabel {
public:
    // Decodes at `pixelWidth`, the tile's width in device pixels.
    ProductPhotoLabel(const QByteArray& bytes, QString name, QSizeF tileSize, int pixelWidth);
    bool decoded() const { return !m_image.isNull(); }
    void paint(QPainter& painter, const QRectF& box, const QFont& font, const QColor& fallbackInk) const;

private:
    QImage m_image;
    QString m_name;
};

// One product tile of the till, "product-button-" + the product id. A tap hands the tile's
// rectangle in window coordinates to `onTap`; a long press opens the product's edit screen
// through `onLongPress`.
class ProductButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    using TapAction = std::function<void(const QRectF& windowRect)>;

    ProductButton(ProviderContainer& container, Product product, const Category* category, QSizeF tileSize,
                  double labelSize, TapAction onTap, std::function<void(const QString& productId)> onLongPress,
                  bool favourite = false, QWidget* parent = nullptr);

    const Product& product() const { return m_product; }
    const std::optional<Category>& category() const { return m_category; }
    // A grid laid out again at another width or scale keeps its tiles at their new size.
    void setTile(QSizeF tileSize, double labelSize)
    {
        m_tileSize = tileSize;
        m_labelSize = labelSize;
        update();
    }
    bool showsFavouriteMark() const { return m_favourite || m_favouritesView; }
    // The on-hand pill's look, when the product has stock records.
    const std::optional<OnHandPillLook>& pill() const { return m_pill; }
    ProductButtonStyleKind styleKind() const { return m_kind; }
    // The photo the tile shows in the photo style, when it has one that decodes.
    bool showsPhoto() const;
    // The price under the name, when the product has one and the tile has room for it.
    std::optional<QString> shownPrice() const;
    // A built-in product (account credit, gift voucher, refund): drawn as an action, not as goods.
    bool isAction() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updatePill();
    void paintAction(QPainter& painter, const QRectF& box, const PosTokens& tokens) const;
    void paintLabel(QPainter& painter, const QRectF& box, const ProductButtonStyle& style) const;
    QFont priceFont(const ProductButtonStyle& style) const;
    std::optional<int> nameLinesWithPrice(const ProductButtonStyle& style) const;
    double priceLineHeight(const ProductButtonStyle& style) const;
    QString priceText() const;
    const ProductPhotoLabel* photoLabel() const;
    QRectF windowRect() const;

    ProviderConsumer m_consumer;
    Product m_product;
    std::optional<Category> m_category;
    QSizeF m_tileSize;
    double m_labelSize;
    TapAction m_onTap;
    std::function<void(const QString&)> m_onLongPress;
    bool m_favourite;
    bool m_favouritesView = false;
    ProductButtonStyleKind m_kind = ProductButtonStyleKind::tint;
    std::optional<StockSummary> m_summary;
    std::optional<StockItem> m_item;
    std::optional<OnHandPillLook> m_pill;
    mutable std::optional<ProductPhotoLabel> m_photo;
    mutable int m_photoWidth = -1;
    QTimer m_longPress;
    bool m_longPressed = false;
};

// Lays out `text` centred in `box` in at most `maxLines` lines, the last ending in an ellipsis
// when the text does not fit.
void paintClampedText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, int maxLines,
                      Qt::Alignment vertical = Qt::AlignVCenter);
// How many lines paintClampedText takes for `text` at `width` (at least one).
int clampedLineCount(double width, const QString& text, const QFont& font, int maxLines);

}  // namespace brelvo
