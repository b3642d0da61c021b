#pragma once

#include "common_widgets/frame_ticker.h"
#include "common_widgets/keyed_widgets.h"
#include "features/pos/services/cart_panel_view.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace brelvo {

class IconView;

// Everything one tile shows: the line's view, in its category's colour of the theme.
struct CartLineTileLook : CartLineView {
    QColor accent;
    bool highlighted = false;   // open in the drawer, or just added
    bool swipeEnabled = true;

    bool operator==(const CartLineTileLook&) const = default;
};

// One line of the cart panel, "cart-line-" + the line's id. A tap hands the line to `onTap`; a
// swipe from the end towards the start hands it to `onSwiped`, which answers later through
// `springBack` (the line stays) or by the line leaving the cart.
class CartLineTile : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const CartItem&)> onTap;
        std::function<void(const CartItem&)> onSwiped;
        std::function<void(const CartItem&, bool ticked)> onTicked;
    };

    static constexpr double highlightSeconds = 0.36;
    static constexpr double swipeShare = 0.4;   // of the width, to let a line go

    CartLineTile(Clock& clock, Actions actions, QWidget* parent = nullptr);

    void setLook(const CartLineTileLook& look);
    const CartLineTileLook& look() const { return m_look; }
    const CartItem& line() const { return m_look.line; }
    // How far the body is swiped, in pixels (0 at rest, negative towards the start).
    double swipeOffset() const { return m_offset; }
    // Puts a swiped line back in place.
    void springBack();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Body;
    void placeBody();
    void animateOffset(double target, std::function<void()> done = {});
    void rebuildExtras();

    Actions m_actions;
    CartLineTileLook m_look;
    bool m_hasLook = false;
    Body* m_body;
    QHBoxLayout* m_row;
    QWidget* m_markerBox;
    QCheckBox* m_tick;
    IconView* m_markerIcon;
    QLabel* m_title;
    IconView* m_sentMark;
    QLabel* m_price;
    QVBoxLayout* m_extras;   // pill, options, note and adjustments
    // One row under the line's name: a row whose look stays is kept.
    struct Extra {
        enum class Kind { stock, options, note, adjustment };
        QString key;
        Kind kind = Kind::options;
        QString text;
        QString amount;     // an adjustment's
        bool flag = false;  // the stock is out; the adjustment takes off
        bool operator==(const Extra&) const = default;
    };
    std::optional<KeyedLooks<QWidget, Extra>> m_extraRows;
    QWidget* extraRow(const Extra& extra);
    double m_highlight = 0;
    double m_highlightFrom = 0;
    FrameTicker m_highlightTicker;
    double m_offset = 0;
    double m_offsetFrom = 0;
    double m_offsetTo = 0;
    std::function<void()> m_offsetDone;
    FrameTicker m_offsetTicker;
    std::optional<double> m_pressX;
    bool m_dragging = false;
    bool m_pressed = false;
};

}  // namespace brelvo
