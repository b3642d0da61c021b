#pragma once

#include "common_widgets/frame_ticker.h"
#include "features/pos/ui/cart_list/cart_line_tile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace brelvo {

// The cart's lines, or "No items": one tile per line, kept by line id so a new cart value
// updates them in place and the list keeps its scroll position. While the cart is read-only a
// large lock mark sits behind the list. A tap that no line takes goes to `onListTap`.
// Tiles stay widgets for their swipe, flash and tick: bench_cart_lines updates a 200-line cart
// with one line changed in about 2 ms, well within a frame.
class CartLinesArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 150;
    static constexpr int spacing = 5;

    CartLinesArea(Clock& clock, CartLineTile::Actions actions, std::function<void()> onListTap,
                  QWidget* parent = nullptr);

    // `hidden`: lines that stay off the list (swiped away, their removal still running).
    void setLines(const QList<CartLineTileLook>& looks, const QSet<QString>& hidden, bool readOnly);
    // The tiles on the list, in order.
    QList<CartLineTile*> tiles() const;
    CartLineTile* tile(const QString& lineId) const { return m_tiles.value(lineId); }
    bool showsNoItems() const;
    bool showsLockMark() const { return m_readOnly && !showsNoItems(); }
    QScrollArea* list() const { return m_list; }
    // Scrolls the list to its end over `seconds`, once it is laid out.
    void scrollToEnd(double seconds);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Clock& m_clock;
    CartLineTile::Actions m_actions;
    std::function<void()> m_onListTap;
    QStackedLayout* m_stack;
    QLabel* m_noItems;
    QScrollArea* m_list;
    QVBoxLayout* m_column;
    QHash<QString, CartLineTile*> m_tiles;
    QList<QString> m_order;
    bool m_readOnly = false;
    bool m_pressed = false;
    int m_scrollFrom = 0;
    double m_scrollSeconds = 0;
    FrameTicker m_scroll;
};

}  // namespace brelvo
