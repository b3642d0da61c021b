#pragma once

// The favourites editor's rows as data, their model and the delegate that paints them, with the
// list view that drags rows up and down and swipes them (end to start) out.

#include "common_widgets/keyed_list_model.h"
#include "core/theme/text_role.h"
#include "features/products/model/product.h"
#include "features/settings/model/category.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace brelvo {

// The empty star with "No favorites yet" and how to add one; the hint's role and tone differ
// between the till's view and the editor.
QWidget* favoritesEmptyState(const QString& objectName, TextRole hintRole, TextTone hintTone,
                             QWidget* parent = nullptr);

class IconView;

// The amber star beside the "Favorites" titles. It only marks the title next to it, so it says
// it is decorative: its light amber need not stand out against the surface as a control would.
IconView* favoriteStarBeside(int size);

struct FavoriteRowLook {
    QString productId{};
    QString name{};
    std::optional<Category> category{};

    // The shown favourites, each with its category among the site's.
    static QList<FavoriteRowLook> of(const QList<Product>& shown, const QList<Category>& categories);
    bool operator==(const FavoriteRowLook&) const = default;
};

// Rows move only by asking: a drop (or any `moveRow`) calls `onMove` with the row's place and
// the place it lands at, and the owner gives the list in its new order.
class FavoriteRowsModel : public KeyedListModel<FavoriteRowLook> {
public:
    FavoriteRowsModel() : KeyedListModel([](const FavoriteRowLook& row) { return row.productId; }) {}

    void setOnMove(std::function<void(int from, int to)> onMove) { m_onMove = std::move(onMove); }

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    std::function<void(int, int)> m_onMove;
};

class FavoritesListView : public QListView {
    Q_OBJECT
public:
    explicit FavoritesListView(QWidget* parent = nullptr);

    // How far the row is slid towards its start (zero or less).
    double swipeOffset(const QModelIndex& index) const;

signals:
    void rowSwiped(const QString& productId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void slide(double by);

    enum class Gesture { none, undecided, swipe, other };
    Gesture m_gesture = Gesture::none;
    QPoint m_pressed;
    QPersistentModelIndex m_row;
    double m_offset = 0;
};

// A card over the danger-coloured ground that a swipe uncovers.
class FavoriteRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 66;   // a card above the touch row's height, and the gap between cards

    explicit FavoriteRowDelegate(FavoritesListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FavoritesListView* m_view;
};

}  // namespace brelvo
