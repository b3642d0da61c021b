#pragma once

// The floor-plan editor's canvas: the world's floor and grid, and every element of the plan as a
// canvas element that turns taps and drags into callbacks in world units. Selected tables and
// shapes carry eight resize handles and a rotate handle, sized in screen pixels so they look the
// same at every zoom. The canvas pans and zooms its view; the editor decides what a gesture does.

#include "features/tables/model/layout_editor.h"
#include "features/tables/ui/plan_figures.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// What a canvas element reports; every callback may be left empty.
struct CanvasCallbacks {
    std::function<void()> onSelect;
    std::function<void()> onMoveStart;
    std::function<void(QPointF displacement)> onMove;
    std::function<void()> onMoveEnd;
    std::function<void(ResizeHandle)> onResizeStart;
    std::function<void(ResizeHandle, QPointF displacement)> onResize;
    std::function<void()> onResizeEnd;
    std::function<void()> onRotateStart;
    std::function<void(double degrees)> onRotate;
    std::function<void()> onRotateEnd;
    std::function<void(bool)> onPanSuppressed;
};

// Screen-pixel sizes of the handles.
inline constexpr double kHandleMargin = 52;
inline constexpr double kRotateTouch = 40;
inline constexpr double kRotateKnob = 13 * 1.3;
inline constexpr double kRotateLift = 30;
inline constexpr double kCornerKnob = 13;
inline constexpr double kSideKnob = 13 * 0.85;
inline constexpr double kSideHandleLength = 110;

// A table or a shape on the canvas: its figure in its box, turned about its centre.
class CanvasElementBox {
public:
    enum class Part { none, body, resize, rotate };
    struct Hit {
        Part part = Part::none;
        ResizeHandle handle = ResizeHandle::topLeft;
    };
    using Figure = std::function<void(QPainter&, const FigureInk&)>;

    CanvasElementBox(QRectF rect, double rotation, double scale, Figure figure, bool selected,
                     CanvasCallbacks callbacks);
    virtual ~CanvasElementBox() = default;

    // The rebuilt element keeps its drag.
    void update(QRectF rect, double rotation, double scale, Figure figure, bool selected, CanvasCallbacks callbacks);

    QRectF rect() const { return m_rect; }
    double rotation() const { return m_rotation; }
    double scale() const { return m_scale; }
    bool selected() const { return m_selected; }
    // In world units: 52 screen pixels when selected, else 0.
    double margin() const;
    // The handles a selected element shows: the corners always, the sides from 110 pixels of length.
    virtual QList<ResizeHandle> handles() const;
    // The side of a resize handle's touch square, in screen pixels.
    double touchSize() const;
    // World points, before the element's turn about its centre is applied.
    QPointF handleCentre(ResizeHandle handle) const;
    QPointF rotateHandleCentre() const;
    // A world point turned into the element's unturned frame.
    QPointF unturned(QPointF world) const;
    QPointF turned(QPointF local) const;

    Hit hitAt(QPointF world) const;
    void paint(QPainter& painter, const FigureInk& ink) const;

    // The pointer, in screen (canvas) points; `centre` is the element's centre on screen.
    void press(const Hit& hit, QPointF pointer, QPointF centre);
    void drag(QPointF pointer);
    void release(bool tapped);
    bool dragging() const { return m_pressed.part != Part::none; }

protected:
    QRectF m_rect;
    double m_rotation = 0;
    double m_scale = 1;
    Figure m_figure;
    bool m_selected = false;
    CanvasCallbacks m_callbacks;

private:
    Hit m_pressed;
    std::optional<QPointF> m_start;
    QPointF m_centre;
    double m_startAngle = 0;
    bool m_moving = false;
};

// A label on the canvas: sized by its figure, no margin and no handles.
class CanvasLabelBox : public CanvasElementBox {
public:
    CanvasLabelBox(QPointF topLeft, QSizeF size, double rotation, double scale, Figure figure, bool selected,
                   CanvasCallbacks callbacks);
    QList<ResizeHandle> handles() const override { return {}; }
};

// The world's floor: its fill, the grid's lines every 100 and dots every 20, and its border.
struct LayoutFloorPainter {
    QColor floorColour;
    QColor dotColour{QColor::fromRgba(0xFFD5DAE3)};
    QColor lineColour{QColor::fromRgba(0xFFE7EAF0)};
    QColor borderColour;
    double dotStep = 20;
    bool showGrid = true;

    void paint(QPainter& painter) const;
};

class EditorCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTransformMs = 260;

    explicit EditorCanvas(QWidget* parent = nullptr);
    ~EditorCanvas() override;

    // The elements in drawing order; a key already shown keeps its element (and its drag).
    struct Element {
        QString key;   // "table-", "shape-" or "label-" and the id
        bool label = false;
        QRectF rect;   // a label's: its corner and its figure's size
        double rotation = 0;
        CanvasElementBox::Figure figure;
        bool selected = false;
        CanvasCallbacks callbacks;
    };
    void setElements(QList<Element> elements);
    CanvasElementBox* element(const QString& key) const;
    QStringList keys() const { return m_order; }

    void setFloor(LayoutFloorPainter floor);
    void setPanEnabled(bool enabled) { m_panEnabled = enabled; }
    // A tap on the floor.
    void setOnFloorTap(std::function<void()> onTap) { m_onFloorTap = std::move(onTap); }
    // Told when the view's scale moved by more than 1 %, and on every other change of the view.
    void setOnScaleChanged(std::function<void(double)> onScale) { m_onScale = std::move(onScale); }
    void setOnSized(std::function<void()> onSized) { m_onSized = std::move(onSized); }

    const EditorViewTransform& view() const { return m_view; }
    // The scale the elements were last given.
    double viewScale() const { return m_viewScale; }
    // Moves the view there, over 260 ms unless `animate` is off or motion is reduced.
    void animateTo(const EditorViewTransform& target, bool animate = true);
    bool animating() const;
    // The world point under the canvas's middle; the world's centre before it has a size.
    QPointF viewportCentreWorld() const;
    QPointF toScreen(QPointF world) const { return m_view.map(world); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setView(const EditorViewTransform& view);
    void endPointer(bool cancelled);

    QHash<QString, std::shared_ptr<CanvasElementBox>> m_elements;
    QStringList m_order;
    LayoutFloorPainter m_floor;
    EditorViewTransform m_view;
    double m_viewScale = 1;
    bool m_panEnabled = true;
    std::function<void()> m_onFloorTap;
    std::function<void(double)> m_onScale;
    std::function<void()> m_onSized;

    std::shared_ptr<CanvasElementBox> m_grabbed;
    std::optional<QPointF> m_pressAt;
    std::optional<QPointF> m_lastPan;
    bool m_dragged = false;

    struct Animation;
    std::unique_ptr<Animation> m_animation;
};

}  // namespace brelvo
