/*
 * Draws one product of the till as a button and turns mouse input into a tap or a long press.
 * Provider callbacks registered in the constructor keep the tile style, the favourites view and
 * the stock records in members and ask for a repaint, so painting works from the last values
 * received. paintEvent derives colours and font anew from category, size and tokens, then hands
 * the content to the photo label, the action drawing or the name-and-price drawing. Measuring and
 * painting share one line breaker, so the room reserved for a name matches the lines drawn.
 */
#include "features/pos/ui/product_button.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/product_image.h"
#include "core/theme/category_paint.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/pos/services/products_grid_state.h"
#include "features/products/model/system_products.h"
#include "features/settings/services/appearance_settings.h"
#include "utils/currency_formatter.h"

#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace brelvo {

namespace {

const QColor kFavouriteAmber{0xFF, 0xB3, 0x00};

QColor tileAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Picks the icon paintAction puts over the name. Whatever is neither the voucher nor the refund
// falls through to the wallet, so a further system product would show the wallet until it gets a
// branch here.
PosIcon actionIcon(const QString& productId)
{
    if (productId == SystemProducts::giftVoucher().id)
        return PosIcon::giftCard;
    if (productId == SystemProducts::refund().id)
        return PosIcon::undo;
    return PosIcon::wallet;
}

constexpr double kActionIconSize = 24;

}  // namespace

// Decodes just the text half of the key. The id half gives two products with the same thumbnail
// text an entry each.
const ProviderFamily<std::optional<QByteArray>, ProductThumbKey> productThumbBytesProvider{
    [](Ref&, const ProductThumbKey& key) { return ProductImage::decodeDataUri(key.second); }};

ProductPhotoLabel::ProductPhotoLabel(const QByteArray& bytes, QString name, QSizeF tileSize, int pixelWidth)
    : m_name(std::move(name))
{
    // The reader opens the buffer itself and pulls from it lazily, so the buffer has to live until
    // read() is done.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Shrinking is set up before the read so the decoder can do it. An image whose size is not
    // known beforehand, or that is no wider than the tile, is read at its stored size.
    if (stored.isValid() && stored.width() > pixelWidth && pixelWidth > 0 && tileSize.width() > 0) {
        // Cover: the shorter scale of the two decides, at the tile's pixel width.
        const double ratio = tileSize.height() / tileSize.width();
        // An 800x600 photo for a 100x80 tile at 200 device pixels has ratio 0.8 and scale
        // max(200/800, 160/600) = 0.267. It is read at 213x160, which still covers the 200x160
        // tile.
        const double scale = std::max(double(pixelWidth) / stored.width(),
                                      pixelWidth * ratio / stored.height());
        // A wide but low photo can need enlarging: 400x100 for the same tile gives max(0.5, 1.6) =
        // 1.6. It is read as stored, and paint() does the stretching.
        if (scale < 1)
            reader.setScaledSize((QSizeF(stored) * scale).toSize());
    }
    m_image = reader.read();
}

void ProductPhotoLabel::paint(QPainter& painter, const QRectF& box, const QFont& font, const QColor& fallbackInk) const
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, 6, 6);
    painter.setClipPath(clip);
    // Bytes that are no readable image leave m_image null. Returning here also keeps the divisions
    // by the image size below away from zero.
    if (m_image.isNull()) {
        painter.setPen(fallbackInk);
        paintClampedText(painter, box.adjusted(4, 1, -4, -1), m_name, font, 3);
        painter.restore();
        return;
    }
    const QSizeF image = m_image.size();
    // The larger ratio fills the box both ways, and the clip cuts what sticks out. A 213x160 image
    // in an 86x78 box takes max(0.404, 0.488), is drawn about 104 px wide and loses some 9 px on
    // the left and right.
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF drawn = image * scale;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                             drawn.width(), drawn.height()),
                      m_image);
    QLinearGradient scrim(box.topLeft(), box.bottomLeft());
    // The same colour at zero alpha, so between the 0.25 and 0.62 stops the scrim changes in
    // opacity and not in hue.
    QColor clear = kPhotoScrim();
    clear.setAlpha(0);
    scrim.setColorAt(0, clear);
    scrim.setColorAt(0.25, clear);
    scrim.setColorAt(0.62, kPhotoScrim());
    scrim.setColorAt(1, kPhotoScrim());
    painter.fillRect(box, scrim);
    painter.setPen(kPhotoInk());
    paintClampedText(painter, box.adjusted(4, 0, -4, -3), m_name, font, 2, Qt::AlignBottom);
    painter.restore();
}

// The stripe is filled as a plain rectangle and gets its rounded corners from the clip. The save
// and restore pair keeps the clip, pen and brush from leaking into the rest of paintEvent.
void LeadingBand::paint(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip);
    const double x = direction == Qt::RightToLeft ? rect.right() - ProductButtonStyle::kBandWidth : rect.left();
    painter.fillRect(QRectF(x, rect.top(), ProductButtonStyle::kBandWidth, rect.height()), band);
    painter.setClipping(false);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the half-pixel inset puts the whole 1 px line inside rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

// The one place where the tile style turns into colours, border or band, and padding. A null
// category takes the swatch that CategoryPaint gives for none. Sizing and painting both go through
// here, which keeps their fonts and paddings in step.
ProductButtonStyle ProductButtonStyle::of(const Category* category, double tileWidth, double tileHeight,
                                          ProductButtonStyleKind kind, double labelSize, const PosTokens& tokens)
{
    const PaintedSwatch& paint = category ? CategoryPaint::paint(&category->resolvedSwatch(), category->tone, tokens)
                                          : CategoryPaint::paint(nullptr, std::nullopt, tokens);
    ProductButtonStyle style;
    style.accent = paint.edge;
    style.width = tileWidth;
    style.height = tileHeight;
    if (kind == ProductButtonStyleKind::tint) {
        style.background = paint.fill;
        style.text = paint.ink;
        style.borderWidth = 2;
        style.padding = QMarginsF(4, 1, 4, 1);
    } else {
        style.background = tokens.surface;
        style.text = tokens.ink;
        style.band = LeadingBand{7, paint.edge, tokens.rule};
        // The left 10 is the 6 px band plus the 4 px margin used on the right. The values are for
        // left-to-right, and paintEvent swaps the sides for the other direction.
        style.padding = QMarginsF(10, 1, 4, 1);
    }
    style.font = QFont(QString::fromLatin1(kTextFamily));
    // QFont refuses a pixel size of zero or less, so a label size that rounds to 0 becomes 1.
    style.font.setPixelSize(std::max(1, int(std::lround(labelSize))));
    style.font.setWeight(QFont::Weight(550));
    return style;
}

std::optional<QColor> ProductButtonStyle::categoryOverlay(const QColor& colour, bool pressed, bool focused, bool hovered)
{
    // Press and focus are tested before hover, because a pressed tile is normally under the mouse
    // too and should get the stronger tint.
    if (pressed || focused)
        return tileAlpha(colour, 0.16);
    if (hovered)
        return tileAlpha(colour, 0.08);
    return std::nullopt;
}

OnHandPillLook OnHandPillLook::of(double onHand, const StockItem& item, const QString& siteId, const PosTokens& tokens)
{
    OnHandPillLook look;
    // Zero or less is tested first, so an empty product is in the danger tone even though it is
    // also below its reorder point. With a reorder point of 5, 3 on hand warns and 8 leaves the
    // tone unset. Without settings for the site or without a reorder point there is no warning
    // either.
    if (onHand <= 0) {
        look.tone = tokens.danger;
    } else if (const StockSiteSettings* settings = item.settingsFor(siteId);
               settings && settings->reorderPoint && onHand <= *settings->reorderPoint) {
        look.tone = tokens.warn;
    }
    look.text = Units::format(item.baseUnit, onHand, item.displayUnit);
    return look;
}

namespace {

// Breaks the text into at most maxLines lines and elides the last. Counting and painting both call
// this, so a count holds for a later paint as long as width, font and limit are the same.
QStringList clampedLines(double width, const QString& text, const QFont& font, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    QStringList lines;
    layout.beginLayout();
    for (int n = 0; n < maxLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line has no extent until its width is set. Both textLength() below and the start of
        // the next createLine() depend on this call.
        line.setLineWidth(width);
        if (n == maxLines - 1) {
            // The last line takes the whole remaining text and not just its own share, because the
            // elision needs to see what is cut off. simplified() turns inner line breaks into
            // spaces so the result stays on one line. Text that fits comes back without an
            // ellipsis.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
        } else {
            lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    layout.endLayout();
    return lines;
}

}  // namespace

int clampedLineCount(double width, const QString& text, const QFont& font, int maxLines)
{
    return std::max(1, int(clampedLines(width, text, font, maxLines).size()));
}

void paintClampedText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, int maxLines,
                      Qt::Alignment vertical)
{
    const QStringList lines = clampedLines(box.width(), text, font, maxLines);
    const QFontMetricsF metrics(font);
    // Lines are stacked by height(), without leading. nameLinesWithPrice, paintLabel and
    // paintAction reserve room with the same measure, so a change here has to be made there too.
    const double lineHeight = metrics.height();
    const double total = lineHeight * lines.size();
    double y = box.top();
    // Two 15 px lines in a 40 px box start at 20 - 15 = 5. A block taller than the box spills over
    // the top and bottom equally, as nothing is clipped here. Any alignment besides centre and
    // bottom means top.
    if (vertical & Qt::AlignVCenter)
        y = box.center().y() - total / 2;
    else if (vertical & Qt::AlignBottom)
        y = box.bottom() - total;
    painter.setFont(font);
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

// The category is copied into the tile, so the caller's pointer need not outlive the constructor.
// The watches are owned by m_consumer, and their callbacks write members of this tile.
ProductButton::ProductButton(ProviderContainer& container, Product product, const Category* category,
                             QSizeF tileSize, double labelSize, TapAction onTap,
                             std::function<void(const QString&)> onLongPress, bool favourite, QWidget* parent)
    : QAbstractButton(parent), m_consumer(container), m_product(std::move(product)),
      m_category(category ? std::optional<Category>(*category) : std::nullopt), m_tileSize(tileSize),
      m_labelSize(labelSize), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress)),
      m_favourite(favourite)
{
    setObjectName(QStringLiteral("product-button-") + m_product.id);
    setText(m_product.name);
    // Makes Qt repaint on enter and leave; the hover overlay reads underMouse() while painting and
    // would otherwise go stale.
    setAttribute(Qt::WA_Hover);
    // Focus comes by the Tab key and not by a click, so a tapped tile does not stay tinted by the
    // focus overlay afterwards.
    setFocusPolicy(Qt::TabFocus);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // The flag is set before the handler runs, so a release delivered meanwhile is already
        // swallowed. setDown(false) alone would not do: QAbstractButton presses itself again when
        // the pointer moves over the held button, and the release would then click.
        m_longPressed = true;
        setDown(false);
        if (m_onLongPress)
            m_onLongPress(m_product.id);
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The rectangle is worked out at the click, so a tile moved by a new grid layout reports
        // its present place.
        if (m_onTap)
            m_onTap(windowRect());
    });
    m_consumer.watch(appearanceSettingsProvider, [this](const Appearance& look) {
        m_kind = look.buttonStyle;
        update();
    });
    m_consumer.watch(showFavoritesViewProvider, [this](bool on) {
        m_favouritesView = on;
        update();
    });
    m_consumer.watch(stockSummaryFutureProvider(m_product.id), [this](const AsyncValue<std::optional<StockSummary>>& v) {
        // Two kinds of absence meet here: no value at all, and a value saying there is no record.
        // Both end as an empty member, and updatePill then hides the pill.
        const auto* value = v.valueOrNull();
        m_summary = value ? *value : std::nullopt;
        updatePill();
    });
    m_consumer.watch(stockItemFutureProvider(m_product.id), [this](const AsyncValue<std::optional<StockItem>>& v) {
        const auto* value = v.valueOrNull();
        m_item = value ? *value : std::nullopt;
        updatePill();
    });
}

// Builds the photo label on first use and keeps it in mutable members so const painting can share
// it. The pointer stays good until a later call finds another pixel width and replaces the label.
// Null means another tile style or no thumbnail bytes.
const ProductPhotoLabel* ProductButton::photoLabel() const
{
    if (m_kind != ProductButtonStyleKind::photo)
        return nullptr;
    const std::optional<QByteArray>& bytes = m_consumer.container().read(
        productThumbBytesProvider(ProductThumbKey{m_product.id, m_product.thumbB64.value_or(QString())}));
    if (!bytes)
        return nullptr;
    // Device pixels, so a 120 px tile on a screen with ratio 1.5 gets a 180 px photo. Moving to a
    // screen with another ratio changes the width and decodes again.
    const int pixelWidth = int(std::lround(width() * devicePixelRatioF()));
    if (!m_photo || m_photoWidth != pixelWidth) {
        m_photo.emplace(*bytes, m_product.name, QSizeF(size()), pixelWidth);
        m_photoWidth = pixelWidth;
    }
    return &*m_photo;
}

bool ProductButton::showsPhoto() const
{
    const ProductPhotoLabel* photo = photoLabel();
    // photoLabel() also hands out a label whose bytes turned out to be no image, hence the second
    // test.
    return photo && photo->decoded();
}

QSize ProductButton::sizeHint() const
{
    return m_tileSize.toSize();
}

bool ProductButton::isAction() const
{
    return SystemProducts::isSystemProduct(m_product.id);
}

QFont ProductButton::priceFont(const ProductButtonStyle& style) const
{
    // Small enough that two lines of the name and the price share a tile at 100 %.
    QFont font = style.font;
    // A 20 px name gives a 12 px price; the labelMedium size is the floor for small tiles.
    font.setPixelSize(
        std::max(styleOf(TextRole::labelMedium).pixelSize, int(std::lround(style.font.pixelSize() * 0.6))));
    font.setWeight(QFont::Medium);
    return font;
}

// Decides whether the price is shown and, if so, returns the number of lines the name takes.
// shownPrice and paintLabel both ask here.
std::optional<int> ProductButton::nameLinesWithPrice(const ProductButtonStyle& style) const
{
    if (!m_product.price || isAction() || showsPhoto())
        return std::nullopt;
    // The name is read first: the price shows only where the whole name still fits above it.
    const QRectF box = QRectF(rect()).marginsRemoved(style.padding);
    // Asks for up to four lines to learn whether three are enough: with a limit of three, a name
    // that was cut short would count as three as well.
    const int lines = clampedLineCount(box.width(), m_product.name, style.font, 4);
    // In a 78 px box with a 12 px price line, three 20 px name lines make 72 and the price shows.
    // At 24 px they make 84 and the name stands alone.
    if (lines > 3 || lines * QFontMetricsF(style.font).height() + priceLineHeight(style) > box.height())
        return std::nullopt;
    return lines;
}

// The price's line without the room its font keeps above the digits (they are no taller than
// capitals), so it sits close under the name.
double ProductButton::priceLineHeight(const ProductButtonStyle& style) const
{
    const QFontMetricsF metrics(priceFont(style));
    // What remains is cap height plus descent: height 19, ascent 15 and cap height 10 give 14.
    return metrics.height() - (metrics.ascent() - metrics.capHeight());
}

std::optional<QString> ProductButton::shownPrice() const
{
    const ProductButtonStyle style = ProductButtonStyle::of(m_category ? &*m_category : nullptr, width(), height(),
                                                            m_kind, m_labelSize, PosTokensContext::of(this));
    if (!nameLinesWithPrice(style))
        return std::nullopt;
    return priceText();
}

QString ProductButton::priceText() const
{
    // The fallback of 0 does not reach the screen, since both callers come here after
    // nameLinesWithPrice has found a price.
    return m_consumer.container().read(currencyFormatterProvider).format(m_product.price.value_or(0));
}

void ProductButton::paintLabel(QPainter& painter, const QRectF& box, const ProductButtonStyle& style) const
{
    painter.setPen(style.text);
    const std::optional<int> lines = nameLinesWithPrice(style);
    if (!lines) {
        paintClampedText(painter, box, m_product.name, style.font, 3);
        return;
    }
    // The name and its price as one block, centred.
    const QFont small = priceFont(style);
    const double lineHeight = QFontMetricsF(style.font).height();
    const double priceHeight = priceLineHeight(style);
    const double top = box.center().y() - (*lines * lineHeight + priceHeight) / 2;
    paintClampedText(painter, QRectF(box.left(), top, box.width(), *lines * lineHeight), m_product.name, style.font,
                     *lines, Qt::AlignTop);
    const QString price = priceText();
    painter.setFont(small);
    const QFontMetricsF metrics(small);
    // This overload takes the baseline, so adding the cap height puts the top of the digits right
    // at the bottom of the name. With top 10, two 20 px lines and cap height 10 the baseline is at
    // 60.
    painter.drawText(QPointF(box.center().x() - metrics.horizontalAdvance(price) / 2,
                             top + *lines * lineHeight + metrics.capHeight()),
                     price);
}

// Outlined on the surface, its icon over the name: what it does, not something on the shelf.
void ProductButton::paintAction(QPainter& painter, const QRectF& box, const PosTokens& tokens) const
{
    QPainterPath shape;
    // The 1.5 px pen reaches 0.75 px to either side of the path, so an inset of 1 keeps the dashes
    // inside the tile.
    shape.addRoundedRect(box.adjusted(1, 1, -1, -1), ProductButtonStyle{}.radius, ProductButtonStyle{}.radius);
    painter.fillPath(shape, tokens.surface);
    painter.setPen(QPen(tokens.accent, 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    if (const auto overlay = ProductButtonStyle::categoryOverlay(tokens.accent, isDown(), hasFocus(), underMouse()))
        painter.fillPath(shape, *overlay);
    const QFont font = ProductButtonStyle::of(nullptr, width(), height(), m_kind, m_labelSize, tokens).font;
    const QRectF inner = box.adjusted(4, 2, -4, -2);
    const double lineHeight = QFontMetricsF(font).height();
    const int lines = clampedLineCount(inner.width(), m_product.name, font, 2);
    // The icon takes what the name leaves, up to its full size; too small to read, it stays out.
    const double icon = std::min(kActionIconSize, inner.height() - lines * lineHeight);
    // An inner height of 60 with two 20 px lines leaves a 20 px icon, 80 would leave 40 and is
    // capped at 24, and 50 leaves 10, so the icon is dropped. A negative remainder fails the same
    // test.
    const bool withIcon = icon >= 12;
    const double block = (withIcon ? icon : 0) + lines * lineHeight;
    double top = inner.center().y() - block / 2;
    if (withIcon) {
        paintPosIcon(painter, actionIcon(m_product.id), QRectF(inner.center().x() - icon / 2, top, icon, icon),
                     tokens.accent);
        top += icon;
    }
    painter.setPen(tokens.accent);
    paintClampedText(painter, QRectF(inner.left(), top, inner.width(), lines * lineHeight), m_product.name, font, 2,
                     Qt::AlignTop);
}

// Runs after either stock watch, as the two records arrive independently. The summary has the
// amount and the site, the item has the units and the reorder point, and half the pair gives no
// pill.
void ProductButton::updatePill()
{
    if (m_summary && m_item)
        m_pill = OnHandPillLook::of(m_summary->onHand, *m_item, m_summary->siteId, PosTokensContext::of(this));
    else
        m_pill.reset();
    update();
}

QRectF ProductButton::windowRect() const
{
    // A hidden or zero-sized tile has no useful place in the window, so the tap handler gets an
    // empty rectangle and has to cope with it.
    if (!isVisible() || size().isEmpty())
        return {};
    return QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
}

void ProductButton::mousePressEvent(QMouseEvent* event)
{
    // Clears what a long press may have left behind if its release did not arrive here.
    m_longPressed = false;
    if (event->button() == Qt::LeftButton)
        m_longPress.start();
    QAbstractButton::mousePressEvent(event);
}

void ProductButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopping the timer first settles what the gesture was. A release after 300 ms is passed on
    // and clicks; after 700 ms the handler has already run at 500 and the release is swallowed
    // below.
    m_longPress.stop();
    if (m_longPressed) {
        m_longPressed = false;
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ProductButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const ProductButtonStyle style = ProductButtonStyle::of(m_category ? &*m_category : nullptr, width(), height(),
                                                            m_kind, m_labelSize, tokens);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (isAction()) {
        paintAction(painter, box, tokens);
        // Action tiles stop here and so carry no favourite mark and no pill.
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(box, style.radius, style.radius);
    painter.fillPath(shape, style.background);
    if (style.band) {
        style.band->paint(painter, box, layoutDirection());
    } else if (style.borderWidth > 0) {
        painter.setPen(QPen(style.accent, style.borderWidth));
        // Half the pen width: the 2 px tint border runs 1 px inside the edge and is not cut off by
        // the widget.
        const double inset = style.borderWidth / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), style.radius, style.radius);
    }
    // Laid over the background before any content, so text and photo are not tinted.
    if (const auto overlay = ProductButtonStyle::categoryOverlay(style.accent, isDown(), hasFocus(), underMouse()))
        painter.fillPath(shape, *overlay);

    QMarginsF padding = style.padding;
    // The band has moved to the right edge, so its wider padding follows: 10 left and 4 right
    // become 4 left and 10 right.
    if (style.band && layoutDirection() == Qt::RightToLeft)
        padding = QMarginsF(padding.right(), padding.top(), padding.left(), padding.bottom());
    if (const ProductPhotoLabel* photo = photoLabel()) {
        photo->paint(painter, box.marginsRemoved(padding), style.font, style.text);
    } else {
        paintLabel(painter, box.marginsRemoved(padding), style);
    }

    if (showsFavouriteMark()) {
        // On a 120 px tile the dot spans 101 to 117. The faint ring drawn first is 1 px larger all
        // round and sets it off from a light or busy background.
        const QRectF dot(box.right() - 3 - 16, box.top() + 3, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tileAlpha(tokens.ink, 0.15));
        painter.drawEllipse(dot.adjusted(-1, -1, 1, 1));
        painter.setBrush(kFavouriteAmber);
        painter.drawEllipse(dot);
    }
    if (m_pill) {
        QFont font(QString::fromLatin1(kTextFamily));
        font.setPixelSize(9);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        // The text gets 4 px at the left and right and 1 px above and below. The pill is drawn
        // last, over the photo or label, and grows rightwards from the lower left corner.
        const QSizeF size(metrics.horizontalAdvance(m_pill->text) + 8, metrics.height() + 2);
        const QRectF pill(box.left() + 3, box.bottom() - 3 - size.height(), size.width(), size.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(tileAlpha(m_pill->tone.value_or(tokens.ink), 0.12));
        painter.drawRoundedRect(pill, 4, 4);
        painter.setPen(m_pill->tone.value_or(tokens.inkMuted));
        painter.setFont(font);
        painter.drawText(pill, Qt::AlignCenter, m_pill->text);
    }
}

}  // namespace brelvo
