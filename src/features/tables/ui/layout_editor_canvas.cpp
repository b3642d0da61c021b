/*
 * Draws the floor plan and turns mouse, wheel and pinch input into callbacks or view changes.
 * EditorCanvas holds one box per key and a draw order that is walked forwards to paint and
 * backwards to find what a press hits. A press that hits a box hands the pointer to it until
 * release, and a press that hits none pans the view or counts as a floor tap. Boxes keep their
 * rectangles in world units and divide screen pixels by their scale, which they get from the
 * canvas in setElements. No box changes its own rectangle during a drag: it reports the
 * displacement and shows the result once new elements are set.
 */
#include "features/tables/ui/layout_editor_canvas.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "features/tables/model/layout_geometry.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace brelvo {

namespace {

// How far a press moves before it is a drag, in screen pixels.
constexpr double kDragSlop = 3;
const QColor kAroundWorld = QColor::fromRgba(0xFFF2F4F7);

// Box sizes and displacements are divided by the scale, so zero, a negative number or NaN becomes
// 1 here.
double positiveScale(double scale)
{
    return scale > 0 ? scale : 1;
}

// Multiplies the alpha the colour already has instead of replacing it: 0.5 faded by 0.2 gives 0.1.
QColor canvasFaded(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

}  // namespace

CanvasElementBox::CanvasElementBox(QRectF rect, double rotation, double scale, Figure figure, bool selected,
                                   CanvasCallbacks callbacks)
{
    update(rect, rotation, scale, std::move(figure), selected, std::move(callbacks));
}

// Leaves the pressed part, start point and moving flag alone. The callbacks are replaced even in
// mid-drag, so the next pointer step calls the new ones.
void CanvasElementBox::update(QRectF rect, double rotation, double scale, Figure figure, bool selected,
                              CanvasCallbacks callbacks)
{
    m_rect = rect;
    m_rotation = rotation;
    m_scale = positiveScale(scale);
    m_figure = std::move(figure);
    m_selected = selected;
    m_callbacks = std::move(callbacks);
}

double CanvasElementBox::margin() const
{
    return m_selected ? kHandleMargin / m_scale : 0;
}

// Hit testing and painting both ask this method, so a handle that is not shown cannot be grabbed.
// A side handle depends on the length of the edge it sits on: for a left or right handle on a box
// 80 units high, scale 1 gives 80 pixels and hides it, scale 1.5 gives 120 and shows it.
QList<ResizeHandle> CanvasElementBox::handles() const
{
    if (!m_selected)
        return {};
    QList<ResizeHandle> shown;
    for (const ResizeHandle handle : kResizeHandles) {
        if (isCornerHandle(handle))
            shown.append(handle);
        else if (handleDx(handle) != 0 && m_rect.height() * m_scale >= kSideHandleLength)
            shown.append(handle);
        else if (handleDy(handle) != 0 && m_rect.width() * m_scale >= kSideHandleLength)
            shown.append(handle);
    }
    return shown;
}

double CanvasElementBox::touchSize() const
{
    // About a third of the shorter side, kept between 18 and 40 pixels. A 100 by 60 box gives 20.4
    // at scale 1; at scale 0.5 the 10.2 is raised to 18, and at scale 2 the 40.8 is cut to 40.
    return std::clamp(0.34 * std::min(m_rect.width(), m_rect.height()) * m_scale, 18.0, 40.0);
}

QPointF CanvasElementBox::handleCentre(ResizeHandle handle) const
{
    // A direction of -1, 0 or 1 becomes the fraction 0, 0.5 or 1 of the side, so -1 lies on the
    // left or top edge and 1 on the right or bottom one.
    return QPointF(m_rect.left() + m_rect.width() * (handleDx(handle) + 1) / 2,
                   m_rect.top() + m_rect.height() * (handleDy(handle) + 1) / 2);
}

QPointF CanvasElementBox::rotateHandleCentre() const
{
    return QPointF(m_rect.center().x(), m_rect.top() - kRotateLift / m_scale);
}

// The inverse of turned(). Taking the turn off the point lets hitAt compare it with an upright
// rectangle, whatever the rotation.
QPointF CanvasElementBox::unturned(QPointF world) const
{
    const QPointF centre = m_rect.center();
    return centre + rotateOffset(world - centre, -m_rotation * std::numbers::pi / 180);
}

QPointF CanvasElementBox::turned(QPointF local) const
{
    const QPointF centre = m_rect.center();
    return centre + rotateOffset(local - centre, m_rotation * std::numbers::pi / 180);
}

// Tests the rotate knob, then the resize handles, then the body. The handles come before the body
// because their touch squares reach into it, and a body test made first would swallow those
// presses.
CanvasElementBox::Hit CanvasElementBox::hitAt(QPointF world) const
{
    const QPointF local = unturned(world);
    // A box whose handles() is empty, as a label's is, skips the rotate knob too, even when
    // selected.
    if (m_selected && !handles().isEmpty()) {
        // Drawn last, so it wins where handles overlap.
        const double rotateHalf = kRotateTouch / m_scale / 2;
        const QPointF knob = rotateHandleCentre();
        if (std::abs(local.x() - knob.x()) <= rotateHalf && std::abs(local.y() - knob.y()) <= rotateHalf)
            return {Part::rotate};
        const double half = touchSize() / m_scale / 2;
        // Walked in reverse, so of two overlapping handles the one painted later takes the press.
        const QList<ResizeHandle> shown = handles();
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            const QPointF at = handleCentre(*it);
            if (std::abs(local.x() - at.x()) <= half && std::abs(local.y() - at.y()) <= half)
                return {Part::resize, *it};
        }
    }
    if (m_rect.contains(local))
        return {Part::body};
    return {};
}

// Expects a painter already in world coordinates and restores its state at the end.
void CanvasElementBox::paint(QPainter& painter, const FigureInk& ink) const
{
    painter.save();
    const QPointF centre = m_rect.center();
    painter.translate(centre);
    painter.rotate(m_rotation);
    // After this the origin is the box's top left corner in its turned frame. The figure draws
    // from (0, 0), and the handle points below have the rectangle's corner subtracted to match.
    painter.translate(-m_rect.width() / 2, -m_rect.height() / 2);
    if (m_figure)
        m_figure(painter, ink);
    const QList<ResizeHandle> shown = handles();
    if (!shown.isEmpty()) {
        // The painter is already scaled by the view, so each pixel size below is divided by the
        // scale to come out the same on screen at any zoom.
        const double s = m_scale;
        const QColor blue = QColor::fromRgba(kPlanSelectionBlue);
        for (const ResizeHandle handle : shown) {
            const QPointF at = handleCentre(handle) - m_rect.topLeft();
            // A faint shadow, then the knob.
            painter.setPen(Qt::NoPen);
            painter.setBrush(canvasFaded(ink.ink, 0.2));
            const double knob = isCornerHandle(handle) ? kCornerKnob / s : kSideKnob / s;
            const QRectF box(at - QPointF(knob / 2, knob / 2), QSizeF(knob, knob));
            const double blur = 3 / s;
            if (isCornerHandle(handle))
                painter.drawRoundedRect(box.adjusted(-blur / 2, -blur / 2, blur / 2, blur / 2), 3 / s + blur / 2,
                                        3 / s + blur / 2);
            else
                painter.drawEllipse(box.adjusted(-blur / 2, -blur / 2, blur / 2, blur / 2));
            painter.setPen(QPen(blue, 2 / s));
            painter.setBrush(ink.surface);
            if (isCornerHandle(handle))
                painter.drawRoundedRect(box, 3 / s, 3 / s);
            else
                painter.drawEllipse(box);
        }
        const QPointF knobAt = rotateHandleCentre() - m_rect.topLeft();
        const double knob = kRotateKnob / s;
        const QRectF box(knobAt - QPointF(knob / 2, knob / 2), QSizeF(knob, knob));
        painter.setPen(Qt::NoPen);
        painter.setBrush(canvasFaded(ink.ink, 0.25));
        painter.drawEllipse(box.adjusted(-1.5 / s, -1.5 / s, 1.5 / s, 1.5 / s));
        painter.setBrush(blue);
        painter.drawEllipse(box);
        const double pad = 2 / s;
        paintPosIcon(painter, PosIcon::rotateRight, box.adjusted(pad, pad, -pad, -pad), ink.surface);
    }
    painter.restore();
}

// Only records the press. The start callbacks wait for the first drag() call, so a plain tap
// starts no move, resize or rotation. The pan suppression set here is lifted in release().
void CanvasElementBox::press(const Hit& hit, QPointF pointer, QPointF centre)
{
    m_pressed = hit;
    m_start = pointer;
    m_centre = centre;
    m_moving = false;
    if (m_callbacks.onPanSuppressed)
        m_callbacks.onPanSuppressed(true);
}

void CanvasElementBox::drag(QPointF pointer)
{
    if (m_pressed.part == Part::none)
        return;
    // Measured from the press point, not from where the drag was recognised, so the first report
    // already includes the few pixels of slop.
    const QPointF start = m_start.value_or(pointer);
    if (!m_moving) {
        m_moving = true;
        switch (m_pressed.part) {
        case Part::body:
            if (m_callbacks.onMoveStart)
                m_callbacks.onMoveStart();
            break;
        case Part::resize:
            if (m_callbacks.onResizeStart)
                m_callbacks.onResizeStart(m_pressed.handle);
            break;
        case Part::rotate:
            // The angle of the press point around the centre is the zero that later angles are
            // measured from, so the element does not jump to the pointer when the turn begins.
            m_startAngle = std::atan2(start.y() - m_centre.y(), start.x() - m_centre.x());
            if (m_callbacks.onRotateStart)
                m_callbacks.onRotateStart();
            break;
        case Part::none:
            break;
        }
    }
    // The total since the press, not the step since the last call. Moving 30 pixels right at scale
    // 1.5 gives 20 world units. It stays along the world's axes, also for a turned element.
    const QPointF displacement = (pointer - start) / m_scale;
    switch (m_pressed.part) {
    case Part::body:
        if (m_callbacks.onMove)
            m_callbacks.onMove(displacement);
        break;
    case Part::resize:
        if (m_callbacks.onResize)
            m_callbacks.onResize(m_pressed.handle, displacement);
        break;
    case Part::rotate: {
        // With the centre at (100, 100), a press at (100, 60) starts at -90 degrees, and a pointer
        // at (140, 100) is at 0, so 90 is reported. Screen y grows downwards, which makes positive
        // angles clockwise.
        const double angle = std::atan2(pointer.y() - m_centre.y(), pointer.x() - m_centre.x());
        if (m_callbacks.onRotate)
            m_callbacks.onRotate((angle - m_startAngle) * 180 / std::numbers::pi);
        break;
    }
    case Part::none:
        break;
    }
}

// The press is copied and cleared before any callback runs, so a callback that rebuilds the
// elements finds this box idle. A drag that moved reports its end whatever `tapped` says; only a
// tap on the body selects.
void CanvasElementBox::release(bool tapped)
{
    const Hit pressed = m_pressed;
    const bool moved = m_moving;
    m_pressed = {};
    m_start.reset();
    m_moving = false;
    if (m_callbacks.onPanSuppressed)
        m_callbacks.onPanSuppressed(false);
    if (moved) {
        if (pressed.part == Part::body && m_callbacks.onMoveEnd)
            m_callbacks.onMoveEnd();
        else if (pressed.part == Part::resize && m_callbacks.onResizeEnd)
            m_callbacks.onResizeEnd();
        else if (pressed.part == Part::rotate && m_callbacks.onRotateEnd)
            m_callbacks.onRotateEnd();
    } else if (tapped && pressed.part == Part::body && m_callbacks.onSelect) {
        m_callbacks.onSelect();
    }
}

CanvasLabelBox::CanvasLabelBox(QPointF topLeft, QSizeF size, double rotation, double scale, Figure figure,
                               bool selected, CanvasCallbacks callbacks)
    : CanvasElementBox(QRectF(topLeft, size), rotation, scale, std::move(figure), selected, std::move(callbacks))
{
}

void LayoutFloorPainter::paint(QPainter& painter) const
{
    const QRectF world(QPointF(0, 0), kLayoutWorldSize);
    painter.fillRect(world, floorColour);
    if (showGrid) {
        painter.setPen(QPen(lineColour, 1));
        for (double x = 0; x <= world.width(); x += 100)
            painter.drawLine(QPointF(x, 0), QPointF(x, world.height()));
        for (double y = 0; y <= world.height(); y += 100)
            painter.drawLine(QPointF(0, y), QPointF(world.width(), y));
        // Dots are left out only where two grid lines cross: (100, 200) gets none, while (20, 100)
        // gets one on the line. The step must be above 0 or these loops would not end.
        QPolygonF dots;
        for (double x = 0; x <= world.width(); x += dotStep)
            for (double y = 0; y <= world.height(); y += dotStep)
                if (std::fmod(x, 100) != 0 || std::fmod(y, 100) != 0)
                    dots.append(QPointF(x, y));
        QPen dot(dotColour, 2);
        // The round cap is what makes each drawn point a disc instead of a square.
        dot.setCapStyle(Qt::RoundCap);
        painter.setPen(dot);
        painter.drawPoints(dots);
    }
    // Drawn last, over the grid lines that run along the world's edges.
    painter.setPen(QPen(borderColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(world);
}

struct EditorCanvas::Animation {
    QVariantAnimation motion;
    EditorViewTransform from;
    EditorViewTransform to;
};

EditorCanvas::EditorCanvas(QWidget* parent) : QWidget(parent), m_animation(std::make_unique<Animation>())
{
    setObjectName(QStringLiteral("layout-editor-canvas"));
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    m_animation->motion.setDuration(kTransformMs);
    m_animation->motion.setEasingCurve(QEasingCurve::OutCubic);
    m_animation->motion.setStartValue(0.0);
    m_animation->motion.setEndValue(1.0);
    connect(&m_animation->motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        const Animation& a = *m_animation;
        // Scale and translation are blended with the same eased fraction: from scale 1 to 2, a
        // fraction of 0.25 gives 1.25.
        setView(EditorViewTransform{a.from.scale + (a.to.scale - a.from.scale) * t,
                                    a.from.translation + (a.to.translation - a.from.translation) * t});
    });
}

// Defined here because the unique_ptr needs the complete Animation type to delete it, and the
// header only declares that type.
EditorCanvas::~EditorCanvas() = default;

// The given list replaces the whole plan: a known key has its box updated in place, a new key gets
// a new box, and a key not in the list is dropped.
void EditorCanvas::setElements(QList<Element> elements)
{
    QHash<QString, std::shared_ptr<CanvasElementBox>> kept;
    QStringList order;
    for (Element& element : elements) {
        std::shared_ptr<CanvasElementBox> box = m_elements.value(element.key);
        if (box) {
            box->update(element.rect, element.rotation, m_viewScale, std::move(element.figure), element.selected,
                        std::move(element.callbacks));
        } else if (element.label) {
            box = std::make_shared<CanvasLabelBox>(element.rect.topLeft(), element.rect.size(), element.rotation,
                                                   m_viewScale, std::move(element.figure), element.selected,
                                                   std::move(element.callbacks));
        } else {
            box = std::make_shared<CanvasElementBox>(element.rect, element.rotation, m_viewScale,
                                                     std::move(element.figure), element.selected,
                                                     std::move(element.callbacks));
        }
        kept.insert(element.key, box);
        order.append(element.key);
    }
    // An element that went away mid-drag ends its drag with it.
    if (m_grabbed && !kept.values().contains(m_grabbed))
        m_grabbed.reset();
    m_elements = std::move(kept);
    m_order = std::move(order);
    update();
}

// Null for an unknown key. The canvas owns the box, so the pointer should not be kept across a
// setElements call that may drop the key.
CanvasElementBox* EditorCanvas::element(const QString& key) const
{
    return m_elements.value(key).get();
}

void EditorCanvas::setFloor(LayoutFloorPainter floor)
{
    m_floor = std::move(floor);
    update();
}

void EditorCanvas::animateTo(const EditorViewTransform& target, bool animate)
{
    m_animation->motion.stop();
    if (!animate || ReducedMotion::requested()) {
        setView(target);
        return;
    }
    // Starts from the view as it is now, so a new target in mid-animation carries on without a
    // jump. Both ends are set before the clock is reset because the value handler reads them.
    m_animation->from = m_view;
    m_animation->to = target;
    m_animation->motion.setCurrentTime(0);
    m_animation->motion.start();
}

bool EditorCanvas::animating() const
{
    return m_animation->motion.state() == QAbstractAnimation::Running;
}

QPointF EditorCanvas::viewportCentreWorld() const
{
    if (width() <= 0 || height() <= 0)
        return QPointF(kLayoutWorldSize.width() / 2, kLayoutWorldSize.height() / 2);
    return m_view.unmap(QPointF(width() / 2.0, height() / 2.0));
}

// Applies the view as given; callers that need limits clamp it first.
void EditorCanvas::setView(const EditorViewTransform& view)
{
    m_view = view;
    const double s = view.scale;
    // Compared with the last reported scale, not the previous view, so slow zooming adds up: from
    // 1, a view at 1.009 stays quiet and one at 1.02 is reported.
    if (std::abs(s - m_viewScale) > 0.01 * m_viewScale) {
        m_viewScale = s;
        if (m_onScale)
            m_onScale(s);
    }
    update();
}

void EditorCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filled in widget coordinates before the view is applied, so it also covers what lies outside
    // the world.
    painter.fillRect(rect(), kAroundWorld);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_view.translation);
    painter.scale(m_view.scale, m_view.scale);
    m_floor.paint(painter);
    const PosTokens& tokens = PosTokensContext::of(this);
    const FigureInk ink{.surface = tokens.surface, .ink = tokens.ink};
    for (const QString& key : m_order)
        m_elements.value(key)->paint(painter, ink);
}

void EditorCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_onSized)
        m_onSized();
}

void EditorCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Stops a running view animation so the content does not slide away under the pressed pointer.
    m_animation->motion.stop();
    const QPointF at = event->position();
    m_pressAt = at;
    m_dragged = false;
    m_grabbed.reset();
    const QPointF world = m_view.unmap(at);
    // Backwards through the drawing order, so the element painted on top gets the press.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        const std::shared_ptr<CanvasElementBox>& box = m_elements.value(*it);
        const CanvasElementBox::Hit hit = box->hitAt(world);
        if (hit.part == CanvasElementBox::Part::none)
            continue;
        m_grabbed = box;
        box->press(hit, at, m_view.map(box->rect().center()));
        return;
    }
    // Set only when no element was hit, which is what lets later moves pan.
    m_lastPan = at;
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF at = event->position();
    // Once the pointer has travelled 3 pixels the flag stays set, so coming back to the press
    // point still counts as a drag and not as a tap.
    if (!m_dragged && QLineF(at, *m_pressAt).length() < kDragSlop)
        return;
    m_dragged = true;
    if (m_grabbed) {
        m_grabbed->drag(at);
        return;
    }
    if (m_lastPan && m_panEnabled) {
        setView(clampedPan(EditorViewTransform{m_view.scale, m_view.translation + (at - *m_lastPan)}, size()));
        m_lastPan = at;
    }
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    endPointer(false);
}

// Ends the press for a button release or a lost mouse grab. A cancelled drag still reports its
// end, but a cancelled tap neither selects nor reaches the floor.
void EditorCanvas::endPointer(bool cancelled)
{
    const bool tapped = !m_dragged && !cancelled;
    // The local pointer keeps the box alive while its callbacks run, even if one of them calls
    // setElements without its key.
    std::shared_ptr<CanvasElementBox> grabbed = std::move(m_grabbed);
    const bool onFloor = m_pressAt && !grabbed;
    const std::optional<QPointF> pressAt = m_pressAt;
    m_pressAt.reset();
    m_lastPan.reset();
    m_dragged = false;
    if (grabbed) {
        grabbed->release(tapped);
        return;
    }
    // Tests the press point, and ignores taps on the area around the world.
    if (onFloor && tapped && pressAt && m_onFloorTap
        && QRectF(QPointF(0, 0), kLayoutWorldSize).contains(m_view.unmap(*pressAt)))
        m_onFloorTap();
}

void EditorCanvas::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120 units and zooms by 1.2, two notches by 1.44. A purely horizontal
    // scroll gives 0 and is passed on.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        event->ignore();
        return;
    }
    m_animation->motion.stop();
    const double target = std::clamp(m_view.scale * std::pow(1.2, steps), kEditorMinScale, kEditorMaxScale);
    const QPointF anchor = event->position();
    const QPointF world = m_view.unmap(anchor);
    // Picks the translation that keeps the world point under the pointer in place, unless
    // clampedPan shifts it. From scale 1 and no translation, zooming to 1.2 at (120, 60) gives
    // (-24, -12).
    setView(clampedPan(EditorViewTransform{target, anchor - world * target}, size()));
}

bool EditorCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative change: 0.1 at scale 1 asks for 1.1.
            const double target = std::clamp(m_view.scale * (1 + gesture->value()), kEditorMinScale, kEditorMaxScale);
            const QPointF anchor = gesture->position();
            setView(clampedPan(EditorViewTransform{target, anchor - m_view.unmap(anchor) * target}, size()));
            return true;
        }
    }
    // When the grab is lost no release may follow, so the press is ended here. After a normal
    // release m_pressAt is already empty and this does nothing.
    if (event->type() == QEvent::UngrabMouse && m_pressAt)
        endPointer(true);
    return QWidget::event(event);
}

}  // namespace brelvo
