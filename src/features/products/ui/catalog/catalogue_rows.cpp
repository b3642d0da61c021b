/*
 * Turns products into flat row records and paints them in a list whose rows share one height. The
 * delegate takes each record from the model and asks the view for what the record lacks: ticks,
 * selection mode, the online column and stock figures. Painting drives the stock watches: a paint
 * queues a pass that works out which rows lie in the viewport, drops the watches of rows that left
 * and opens watches for rows that came in. A stock answer lands in a hash and repaints its own
 * row. A press is followed by product id until release, so a gesture ends as a tap, a long press
 * or neither.
 */
#include "features/products/ui/catalog/catalogue_rows.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/product_image.h"
#include "core/theme/category_paint.h"
#include "core/theme/text_role.h"
#include "features/products/model/product.h"
#include "features/products/services/catalogue_view.h"
#include "features/settings/model/category.h"
#include "utils/currency_formatter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kCatalogueRowPadX = 16;
constexpr int kCatalogueRowGap = 12;
constexpr int kCatalogueGlobeSide = 18;
constexpr int kCatalogueTickSide = 24;

// Without a context widget the role is applied to a default `QFont`, so the fonts here do not
// depend on `option.widget` being set.
QFont catalogueRowFont(const QWidget* context, TextRole role, std::optional<QFont::Weight> weight = std::nullopt)
{
    return textFont(role, context ? context->font() : QFont(), weight);
}

}  // namespace

// Settles the optional parts once, so that painting only has to choose colours. The swatch is kept
// as a pointer, not a copy: what `resolvedSwatch` refers to has to outlive the record, and the
// defaulted comparison compares its address.
CatalogueRowLook CatalogueRowLook::of(const Product& product, const Category* category, const CurrencyFormatter& money)
{
    CatalogueRowLook look;
    look.id = product.id;
    look.name = product.name;
    look.noCategory = category == nullptr;
    look.subtitle = category ? category->name : QStringLiteral("No category");
    look.noPrice = !product.price;
    look.price = product.price ? money.format(*product.price) : QStringLiteral("No price");
    look.listed = product.visibleToCustomer;
    look.thumbB64 = product.thumbB64;
    // A photo key alone is enough. Such a row has no thumbnail text, so `paint` passes a null
    // image to `paintProductPicture` instead of drawing the category's square.
    look.hasPhoto = (product.thumbB64 && !product.thumbB64->isEmpty()) || !product.imageKeys.isEmpty();
    if (category) {
        look.swatch = &category->resolvedSwatch();
        look.tone = category->tone;
    }
    return look;
}

// Serves just the name and the id. The delegate does not go through roles; it reads the whole
// record with `record`, which is why the row is checked against `rowCount` before that call here.
QVariant CatalogueRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CatalogueRowLook& row = record(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.name;
    case Qt::UserRole:
        return row.id;
    default:
        return {};
    }
}

CatalogueRowDelegate::CatalogueRowDelegate(CatalogueListView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize CatalogueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

// Decodes a thumbnail on its first paint and keeps it under the product id with the text it came
// from, so a changed thumbnail is noticed and decoded again. A text that fails to decode is stored
// as a null image and is not retried on each paint. The result refers into the hash, so use it
// before another row's thumbnail is inserted.
const QImage& CatalogueRowDelegate::thumbnailOf(const CatalogueRowLook& row) const
{
    static const QImage none;
    if (!row.thumbB64)
        return none;
    auto found = m_thumbs.find(row.id);
    if (found == m_thumbs.end() || found->first != *row.thumbB64) {
        QImage decoded;
        if (const std::optional<QByteArray> bytes = ProductImage::decodeDataUri(row.thumbB64))
            decoded.loadFromData(*bytes);
        found = m_thumbs.insert(row.id, {*row.thumbB64, decoded});
    }
    return found->second;
}

void CatalogueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the index must come straight from a `CatalogueRowsModel`, so a proxy
    // model cannot be put between it and the view.
    const auto* model = static_cast<const CatalogueRowsModel*>(index.model());
    const CatalogueRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    const PosTokens& tokens = PosTokensContext::of(context);
    const bool ticked = m_view->ticked(row.id);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect(option.rect);
    // A tick wins over hover, so a ticked row keeps its wash under the mouse.
    if (ticked)
        painter->fillRect(rect, tokens.accentWash);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, tokens.well);
    painter->setPen(QPen(tokens.rule, 1));
    painter->drawLine(QPointF(rect.left() + kCatalogueRowPadX, rect.bottom() + 0.5),
                      QPointF(rect.right() - kCatalogueRowPadX, rect.bottom() + 0.5));

    const double centreY = rect.center().y();
    double left = rect.left() + kCatalogueRowPadX;
    if (m_view->selecting()) {
        // The 24 pixel box is centred in the 40 pixel picture column, which puts it 8 pixels in
        // from the padding.
        const QRectF box(left + (pictureSide - kCatalogueTickSide) / 2.0, centreY - kCatalogueTickSide / 2.0,
                         kCatalogueTickSide, kCatalogueTickSide);
        paintPosIcon(*painter, ticked ? PosIcon::checkBox : PosIcon::checkBoxOutline, box,
                     ticked ? tokens.accent : tokens.inkMuted);
    } else {
        const QRectF box(left, centreY - pictureSide / 2.0, pictureSide, pictureSide);
        if (row.hasPhoto) {
            paintProductPicture(*painter, box, thumbnailOf(row), ImageFit::cover, 8, tokens);
        } else {
            const PaintedSwatch& paint = CategoryPaint::paint(row.swatch, row.tone, tokens);
            painter->setPen(QPen(paint.edge, 1));
            painter->setBrush(paint.fill);
            // The half pixel inset keeps the one pixel outline inside the box and on the pixel
            // grid.
            painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
    }
    // Both modes advance by the same 40 + 12 pixels, so the text starts 68 pixels from the row's
    // left edge and does not shift when selecting begins.
    left += pictureSide + kCatalogueRowGap;

    // Trailing, from the right edge inwards: the globe, the price, the stock figures.
    double right = rect.right() - kCatalogueRowPadX;
    if (m_view->onlineShown()) {
        QColor faint = tokens.inkMuted;
        faint.setAlphaF(0.45);
        paintPosIcon(*painter, PosIcon::globe,
                     QRectF(right - kCatalogueGlobeSide, centreY - kCatalogueGlobeSide / 2.0, kCatalogueGlobeSide,
                            kCatalogueGlobeSide),
                     row.listed ? tokens.accent : faint);
        // Each trailing part moves `right` inwards only when it is drawn. In a row 400 wide it
        // starts at 384, the globe takes 366 to 384, and the price then ends at 354.
        right -= kCatalogueGlobeSide + kCatalogueRowGap;
    }
    // Roboto's figures are tabular, so prices line up down the list.
    const QFont priceFont = catalogueRowFont(context, TextRole::bodyLarge, QFont::DemiBold);
    const QFontMetrics priceMetrics(priceFont);
    const int priceWidth = priceMetrics.horizontalAdvance(row.price);
    painter->setFont(priceFont);
    painter->setPen(row.noPrice ? tokens.danger : tokens.ink);
    painter->drawText(QRectF(right - priceWidth, rect.top(), priceWidth, rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, row.price);
    right -= priceWidth + kCatalogueRowGap;
    if (const std::optional<CatalogueStockFigures> stock = m_view->stockOf(row.id)) {
        const QString text = stock->onHandText + QStringLiteral(" · ") + daysOfCover(stock->onHand, stock->vel7);
        const QFont small = catalogueRowFont(context, TextRole::bodySmall);
        const int width = QFontMetrics(small).horizontalAdvance(text);
        painter->setFont(small);
        painter->setPen(tokens.inkMuted);
        painter->drawText(QRectF(right - width, rect.top(), width, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                          text);
        right -= width + kCatalogueRowGap;
    }

    // What the trailing parts leave over goes to the name. The clamp stops a narrow row from
    // giving a negative width.
    const double width = std::max(0.0, right - left);
    const QFont titleFont = catalogueRowFont(context, TextRole::bodyLarge, QFont::Medium);
    const QFont subtitleFont = catalogueRowFont(context, TextRole::bodyMedium);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Centres the two lines as one block. With line heights of 24 and 20 in a 60 pixel row, the
    // name starts at 30 - 22 = 8 and the subtitle at 32.
    const double top = centreY - (titleMetrics.height() + subtitleMetrics.height()) / 2.0;
    painter->setFont(titleFont);
    painter->setPen(tokens.ink);
    painter->drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(row.name, Qt::ElideRight, int(width)));
    painter->setFont(subtitleFont);
    painter->setPen(row.noCategory ? tokens.danger : tokens.inkMuted);
    painter->drawText(QRectF(left, top + titleMetrics.height(), width, subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(row.subtitle, Qt::ElideRight, int(width)));
    painter->restore();
}

CatalogueListView::CatalogueListView(WatchCatalogueStock watchStock, Clock& clock, QWidget* parent)
    : QListView(parent), m_watchStock(std::move(watchStock)), m_clock(clock)
{
    setObjectName(QStringLiteral("catalog-list"));
    setModel(&m_model);
    // `setItemDelegate` takes no ownership; the delegate is freed as a child of this view.
    setItemDelegate(new CatalogueRowDelegate(this));
    // Holds because `sizeHint` gives the same height for every row. Rows of differing heights
    // would need this turned off.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Moves now also arrive with no button down, so `mouseMoveEvent` has to check that a press is
    // open.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

void CatalogueListView::setOnlineShown(bool shown)
{
    if (m_online == shown)
        return;
    m_online = shown;
    viewport()->update();
}

// The new set replaces the old one whole. A tap does not change it: ticks change through this call
// alone.
void CatalogueListView::setTicked(bool selecting, const QSet<QString>& ticked)
{
    m_selecting = selecting;
    m_ticked = ticked;
    viewport()->update();
}

std::optional<CatalogueStockFigures> CatalogueListView::stockOf(const QString& id) const
{
    const auto found = m_stock.constFind(id);
    return found == m_stock.constEnd() ? std::nullopt : std::optional<CatalogueStockFigures>(*found);
}

QStringList CatalogueListView::watchedIds() const
{
    return m_watches.keys();
}

QRect CatalogueListView::rowRect(const QString& id) const
{
    const QModelIndex index = m_model.indexOf(id);
    return index.isValid() ? visualRect(index) : QRect();
}

void CatalogueListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // The rows painted are the rows built: their stock is watched from the next turn of the loop,
    // not inside the paint.
    if (!m_watchQueued) {
        // Folds several paints in one turn into a single pass. The flag is cleared before the pass
        // runs, so a paint that follows can queue the next one.
        m_watchQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_watchQueued = false;
            watchShownRows();
        });
    }
}

// Compares the rows in the viewport with the watches held and changes just the difference. A stock
// answer repaints and so queues another pass, but that pass finds the same rows and opens nothing,
// so the cycle ends.
void CatalogueListView::watchShownRows()
{
    QSet<QString> shown;
    const QRect area = viewport()->rect();
    QModelIndex index = indexAt(area.topLeft());
    if (!index.isValid() && m_model.rowCount() > 0)
        index = m_model.index(0);
    // A row cut by the bottom edge still counts. In a viewport 150 high the rows with tops at 0,
    // 60 and 120 are taken and the one at 180 ends the walk.
    for (; index.isValid(); index = m_model.index(index.row() + 1)) {
        if (visualRect(index).top() > area.bottom())
            break;
        shown.insert(m_model.record(index.row()).id);
    }
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // The figures go with the watch, so a row that scrolls back shows no stock until its new
        // watch answers. This comes before the erase, which invalidates `it.key()`.
        m_stock.remove(it.key());
        it = m_watches.erase(it);
    }
    for (const QString& id : std::as_const(shown)) {
        if (m_watches.contains(id))
            continue;
        // The callback looks the row up by id when the answer comes, since the row may have moved
        // by then. It does not touch `m_watches`, so it may also run before the insert below.
        CatalogueStockWatch watch = m_watchStock(id, [this, id](const std::optional<CatalogueStockFigures>& figures) {
            if (figures)
                m_stock.insert(id, *figures);
            else
                m_stock.remove(id);
            const QRect row = rowRect(id);
            if (!row.isNull())
                viewport()->update(row);
        });
        m_watches.insert(id, std::move(watch));
    }
}

void CatalogueListView::mousePressEvent(QMouseEvent* event)
{
    // Any new press first closes the last one. With another button, or off the rows, `m_pressed`
    // stays empty and a timer still pending emits nothing.
    m_pressed.clear();
    m_longPressed = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        m_pressed = m_model.record(index.row()).id;
        m_pressedAt = event->position().toPoint();
        m_pressTimer = m_clock.singleShot(longPress, [this] {
            if (m_pressed.isEmpty())
                return;
            // `m_pressed` is kept and the flag set, so the release that ends this hold is not
            // taken for a tap as well.
            m_longPressed = true;
            emit rowLongPressed(m_pressed);
        });
    }
    QListView::mousePressEvent(event);
}

void CatalogueListView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag scrolls, it neither taps nor holds.
    if (!m_pressed.isEmpty() && (event->position().toPoint() - m_pressedAt).manhattanLength() > 12) {
        // The distance is the sum of both axes: 8 across and 5 down make 13 and end the press,
        // while exactly 12 does not.
        m_pressed.clear();
        m_pressTimer.cancel();
    }
    QListView::mouseMoveEvent(event);
}

void CatalogueListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressTimer.cancel();
    // Taken out at once, so the press is closed whichever way this method returns.
    const QString pressed = std::exchange(m_pressed, QString());
    QListView::mouseReleaseEvent(event);
    if (pressed.isEmpty() || m_longPressed)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Compared by product id, not by row number, so a list that changed during the press cannot
    // report the wrong product.
    if (index.isValid() && m_model.record(index.row()).id == pressed)
        emit rowTapped(pressed);
}

}  // namespace brelvo
