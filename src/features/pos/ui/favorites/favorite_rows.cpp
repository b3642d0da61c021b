/*
 * Builds and paints the rows of the favourites editor and turns pointer gestures on them into
 * requests to the owner. FavoriteRowLook::of makes the records, the model serves them by role, and
 * the delegate reads the same records directly to draw the cards. Neither gesture changes the rows
 * here: a drop ends in the model's move callback and a swipe in the rowSwiped signal, and new rows
 * appear once the owner sets new records. The view keeps the sliding row and its offset, which the
 * delegate asks for at each paint.
 */
#include "features/pos/ui/favorites/favorite_rows.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/category_paint.h"
#include "core/theme/text_role.h"
#include "features/pos/ui/favorites/favorites_look.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brelvo {

// The children are made without a parent and become children of the returned widget when its
// layout takes them. The stretches at both ends keep the group in the middle of whatever height it
// gets.
QWidget* favoritesEmptyState(const QString& objectName, TextRole hintRole, TextTone hintTone, QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(objectName);
    auto* column = new QVBoxLayout(empty);
    column->addStretch();
    column->addWidget(new IconView(posIcon(PosIcon::starOutline, TextTone::muted), 64), 0, Qt::AlignHCenter);
    auto* none = new QLabel(QStringLiteral("No favorites yet"));
    none->setAlignment(Qt::AlignCenter);
    setTextRole(none, TextRole::titleMedium, TextTone::muted);
    column->addWidget(none);
    auto* how = new QLabel(QStringLiteral("Tap the star in a product's edit screen to add it here"));
    how->setAlignment(Qt::AlignCenter);
    how->setWordWrap(true);
    setTextRole(how, hintRole, hintTone);
    column->addWidget(how);
    column->addStretch();
    return empty;
}

IconView* favoriteStarBeside(int size)
{
    auto* star = new IconView(posIcon(PosIcon::star, kFavoriteStarAmber), size);
    star->setProperty("decorative", true);
    return star;
}

namespace {

constexpr double kSwipeShare = 0.4;   // of the row's width, to take it out
constexpr int kCardGapY = 4;          // above and below each card
constexpr int kCardInsetX = 16;       // a list row's sides
constexpr int kCardPadX = 13;         // the card's border and padding
constexpr int kAvatarSize = 40;
constexpr int kHandleSize = 24;
constexpr int kGap = 12;
constexpr int kTrashSize = 24;

QFont roleFont(const QWidget* context, TextRole role)
{
    return textFont(role, context ? context->font() : QFont());
}

}  // namespace

// Keeps the order of the given products, so a row's number is also its place in that list, which
// the dialog relies on when it turns a dropped row into a move of ids.
QList<FavoriteRowLook> FavoriteRowLook::of(const QList<Product>& shown, const QList<Category>& categories)
{
    QList<FavoriteRowLook> rows;
    rows.reserve(shown.size());
    for (const Product& product : shown)
        rows.append({.productId = product.id, .name = product.name, .category = favoriteCategory(product, categories)});
    return rows;
}

QVariant FavoriteRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FavoriteRowLook& row = record(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.name;
    case Qt::UserRole: return row.productId;
    case Qt::AccessibleDescriptionRole: return row.category ? QVariant(row.category->name) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags FavoriteRowsModel::flags(const QModelIndex& index) const
{
    // Rows are dropped between rows, never onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// Asks for the move and leaves the model's own rows as they are; true means the request was passed
// on. It takes one row at a time, at the top level.
bool FavoriteRowsModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                 const QModelIndex& destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || !m_onMove)
        return false;
    if (sourceRow < 0 || sourceRow >= rowCount() || destinationChild < 0 || destinationChild > rowCount())
        return false;
    // `destinationChild` is the row it goes before, counted before the move.
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    // Row 0 dropped before row 3 lands at 2, and row 3 dropped before row 1 lands at 1. Dropping
    // row 1 before itself or before row 2 gives 1 again, so nothing is asked.
    if (to == sourceRow)
        return false;
    m_onMove(sourceRow, to);
    return true;
}

FavoritesListView::FavoritesListView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("favorites-list"));
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because the delegate gives every row the same height; a height that varied by row
    // would need this off.
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    // The view does not own its delegate, so the delegate gets the view as its parent to be
    // deleted with it.
    setItemDelegate(new FavoriteRowDelegate(this));
}

double FavoritesListView::swipeOffset(const QModelIndex& index) const
{
    return index.isValid() && index == m_row ? m_offset : 0;
}

void FavoritesListView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->position().toPoint();
    m_row = indexAt(m_pressed);
    m_offset = 0;
    m_gesture = m_row.isValid() && event->button() == Qt::LeftButton ? Gesture::undecided : Gesture::none;
    QListView::mousePressEvent(event);
}

void FavoritesListView::mouseMoveEvent(QMouseEvent* event)
{
    // The direction is settled once, when the pointer has gone the drag distance. With a distance
    // of 10, a move of (-8, 3) becomes a swipe, while (-5, 6) and (8, 3) go to the base class as a
    // drag. Until then moves are held back, so no drag starts under a coming swipe.
    const QPoint moved = event->position().toPoint() - m_pressed;
    if (m_gesture == Gesture::undecided && moved.manhattanLength() >= QApplication::startDragDistance())
        m_gesture = std::abs(moved.x()) > std::abs(moved.y()) && moved.x() < 0 ? Gesture::swipe : Gesture::other;
    if (m_gesture == Gesture::swipe) {
        slide(moved.x());
        return;
    }
    if (m_gesture != Gesture::undecided)
        QListView::mouseMoveEvent(event);
}

void FavoritesListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_gesture == Gesture::swipe && m_row.isValid()) {
        const int moved = event->position().toPoint().x() - m_pressed.x();
        // Read before the signal goes out, because the handler may replace the records. The row is
        // also put back in place first, so that the owner's redraw starts from an unslid view.
        const QString id = m_row.data(Qt::UserRole).toString();
        m_gesture = Gesture::none;
        slide(0);
        // In a viewport 500 wide the pointer must have gone more than 200 to the left; a shorter
        // swipe just springs back.
        if (-moved > viewport()->width() * kSwipeShare)
            emit rowSwiped(id);
        return;
    }
    m_gesture = Gesture::none;
    QListView::mouseReleaseEvent(event);
}

void FavoritesListView::slide(double by)
{
    // A pointer that turns back past its starting point leaves the card at 0 and does not push it
    // to the right.
    m_offset = std::min(0.0, by);
    if (m_row.isValid())
        viewport()->update(visualRect(m_row));
}

FavoriteRowDelegate::FavoriteRowDelegate(FavoritesListView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize FavoriteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

void FavoriteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast needs the view's own model to be a FavoriteRowsModel; a proxy in between would
    // break it.
    const auto* model = static_cast<const FavoriteRowsModel*>(index.model());
    const FavoriteRowLook& row = model->record(index.row());
    const QWidget* context = option.widget;
    const PosTokens& tokens = PosTokensContext::of(context);
    const double offset = m_view->swipeOffset(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, tokens.accentWash);
    const QRect band = option.rect.adjusted(kCardInsetX, kCardGapY, -kCardInsetX, -kCardGapY);
    painter->setClipRect(band);
    if (offset < 0) {
        painter->fillRect(band, tokens.danger);
        paintPosIcon(*painter, PosIcon::trash,
                     QRectF(band.right() - 40, band.center().y() - kTrashSize / 2.0, kTrashSize, kTrashSize),
                     tokens.onAccent);
    }

    const QRectF card = QRectF(band).translated(offset, 0).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(tokens.rule, 1));
    painter->setBrush(tokens.well);
    painter->drawRect(card);

    const QRectF inner = card.adjusted(kCardPadX, 0, -kCardPadX, 0);
    const QRectF avatar(inner.left(), inner.center().y() - kAvatarSize / 2.0, kAvatarSize, kAvatarSize);
    const PaintedSwatch& swatch = row.category
                                      ? CategoryPaint::paint(&row.category->resolvedSwatch(), row.category->tone, tokens)
                                      : CategoryPaint::paint(nullptr, std::nullopt, tokens);
    painter->setPen(QPen(swatch.edge, 2));
    painter->setBrush(swatch.fill);
    painter->drawEllipse(avatar.adjusted(1, 1, -1, -1));

    const QRectF handle(inner.right() - kHandleSize, inner.center().y() - kHandleSize / 2.0, kHandleSize, kHandleSize);
    paintPosIcon(*painter, PosIcon::dragIndicator, handle, tokens.inkMuted);

    const double left = avatar.right() + kGap;
    // In a row 400 wide that starts at 0, the text begins at 81.5, the handle at 346.5, and 253 is
    // left for the text. A very narrow row gives 0 and not a negative width.
    const double width = std::max(0.0, handle.left() - kGap - left);
    const QFont nameFont = roleFont(context, TextRole::bodyLarge);
    const QFont categoryFont = roleFont(context, TextRole::bodySmall);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics categoryMetrics(categoryFont);
    const double block = nameMetrics.height() + (row.category ? categoryMetrics.height() : 0);
    double y = inner.center().y() - block / 2;
    painter->setFont(nameFont);
    painter->setPen(tokens.ink);
    painter->drawText(QRectF(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(row.name, Qt::ElideRight, int(width)));
    if (row.category) {
        y += nameMetrics.height();
        painter->setFont(categoryFont);
        painter->setPen(tokens.inkMuted);
        painter->drawText(QRectF(left, y, width, categoryMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          categoryMetrics.elidedText(row.category->name, Qt::ElideRight, int(width)));
    }
    painter->restore();
}

}  // namespace brelvo
