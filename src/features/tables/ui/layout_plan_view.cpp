/*
 * Draws one floor plan through a single zoom-and-shift transform and turns input back into plan
 * coordinates by inverting it. The wheel, pinches and drags end in zoomBy or panBy, which halt a
 * running fit, clamp the result and store it through setTransform; fit stores its target there
 * too, at once or frame by frame. Content units are plan units less the corner of m_content, so
 * painting and hit testing must subtract and add that same corner. m_moved decides whether a
 * resize fits the plan again or leaves the user's view alone, and fit must have a view size before
 * it does anything.
 */
#include "features/tables/ui/layout_plan_view.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "features/tables/model/layout_geometry.h"
#include "features/tables/ui/plan_figures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brelvo {

namespace {

constexpr double kFitSeconds = 0.26;
constexpr int kButtonSize = 48;
constexpr int kButtonInset = 12;
constexpr double kMaxFitScale = 1.6;
constexpr double kMinFitScale = 0.05;
// The icon font's "fit screen".
constexpr QChar kFitScreenGlyph(0xea10);

// The round, raised button that brings the whole plan back.
class ShowAllButton : public QAbstractButton {
public:
    explicit ShowAllButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("plan-show-all"));
        setToolTip(QStringLiteral("Show all tables"));
        setAccessibleName(QStringLiteral("Show all tables"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kButtonSize, kButtonSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 48-pixel button this leaves a 42-pixel circle from (3, 2) to (45, 44), with the
        // larger gap below as room for the shade.
        const QRectF disc = QRectF(rect()).adjusted(3, 2, -3, -4);
        // The lift: a soft shade below the disc.
        for (int step = 3; step >= 1; --step) {
            // Widest and faintest first: step 3 has alpha 14, step 1 alpha 42. Step 3 reaches 44 +
            // 2.1 + 1.5 = 47.6, just inside the button's 48, so the shade isn't cut off.
            QColor shade(0, 0, 0, 14 * (4 - step));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawEllipse(disc.translated(0, step * 0.7).adjusted(-step * 0.5, -step * 0.5, step * 0.5, step * 0.5));
        }
        painter.setBrush(isDown() ? tokens.well : tokens.surface);
        painter.setPen(QPen(tokens.rule, 1));
        painter.drawEllipse(disc);
        if (iconFontAvailable()) {
            painter.setFont(iconFont(24));
            painter.setPen(tokens.ink);
            painter.drawText(disc, Qt::AlignCenter, QString(kFitScreenGlyph));
        }
    }
};

// A view point in plan units.
QPointF toPlan(const PlanTransform& transform, const QRectF& content, QPointF viewPoint)
{
    // Undoes PlanTransform::map and then adds the corner that painting takes off.
    return (viewPoint - transform.shift) / transform.zoom + content.topLeft();
}

// Whether `point` (plan units) lies on the table, its turn and its round corners counted.
bool tableHolds(const RestaurantTable& table, QPointF point)
{
    // Turns the point back by the table's rotation instead of turning the table. A 100 × 40 table
    // at (0, 0) turned 90° has its centre at (50, 20); the point (50, 60) is (0, 40) from it,
    // which turns back to local (90, 20), inside the box although the unturned table ends at y =
    // 40.
    const QPointF centre(table.x + table.width / 2, table.y + table.height / 2);
    const double radians = -table.rotation * std::numbers::pi / 180;
    const QPointF d = point - centre;
    const QPointF local(d.x() * std::cos(radians) - d.y() * std::sin(radians) + table.width / 2,
                        d.x() * std::sin(radians) + d.y() * std::cos(radians) + table.height / 2);
    const CornerRadii radii = tableRadius(table.shape, table.width, table.height);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, table.width, table.height), radii.x, radii.y);
    return path.contains(local);
}

// Places the painter at an element's corner (content units), turned about its box centre.
void placeAt(QPainter& painter, QPointF corner, QSizeF size, double rotation)
{
    // The calls add to the painter's current transform, so callers wrap each element in save and
    // restore. Afterwards (0, 0) is the element's own unturned corner.
    painter.translate(corner);
    if (rotation != 0) {
        painter.translate(size.width() / 2, size.height() / 2);
        painter.rotate(rotation);
        painter.translate(-size.width() / 2, -size.height() / 2);
    }
}

}  // namespace

// m_content is worked out from m_plan, which works because the header declares m_plan first; keep
// that order. The button is a child of the view, so Qt deletes it.
LayoutPlanView::LayoutPlanView(Clock& clock, std::function<void(const RestaurantTable&)> onTableTap, QWidget* parent)
    : QWidget(parent)
    , m_onTableTap(std::move(onTableTap))
    , m_content(planContentRect(m_plan))
    , m_ticker(clock, [this](double elapsed) { fitFrame(elapsed); })
    , m_showAll(new ShowAllButton(this))
{
    setObjectName(QStringLiteral("layout-plan-view"));
    // Without tracking, move events come only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    m_showAll->hide();
    connect(m_showAll, &QAbstractButton::clicked, this, [this] { fit(true); });
}

LayoutPlanView::~LayoutPlanView() = default;

QAbstractButton* LayoutPlanView::showAllButton() const
{
    return m_showAll;
}

void LayoutPlanView::setPlan(const Layout& plan)
{
    // Compared before m_plan is overwritten. The content rectangle is renewed in either case, but
    // only another id drops the user's pan and zoom.
    const bool another = plan.id != m_plan.id;
    m_plan = plan;
    m_content = planContentRect(m_plan);
    if (another) {
        m_moved = false;
        m_showAll->hide();
        fitAfterFrame();
    }
    update();
}

void LayoutPlanView::setSelectedTableId(std::optional<QString> tableId)
{
    m_selectedTableId = std::move(tableId);
    update();
}

void LayoutPlanView::setBadges(QHash<QString, PlanBadge> badges)
{
    m_badges = std::move(badges);
    update();
}

std::optional<PlanBadge> LayoutPlanView::badge(const QString& tableId) const
{
    const auto found = m_badges.constFind(tableId);
    return found == m_badges.cend() ? std::nullopt : std::optional(*found);
}

void LayoutPlanView::fit(bool animate)
{
    if (!m_viewSize || m_viewSize->width() <= 0 || m_viewSize->height() <= 0)
        return;
    const FitTransform fitted = fitTransform(QRectF(QPointF(0, 0), m_content.size()), *m_viewSize, kMaxFitScale,
                                             kMinFitScale, 0);
    // The offset is multiplied by the scale because PlanTransform adds its shift after zooming, in
    // view pixels.
    const PlanTransform target{fitted.scale, fitted.offset * fitted.scale};
    // Set before the motion starts, so a zoom that interrupts it is already held to the new lower
    // limit.
    m_fitScale = fitted.scale;
    m_fitted = true;
    m_moved = false;
    m_showAll->hide();
    // Needed on the instant path as well: a frame of an earlier fit would otherwise overwrite the
    // target.
    m_ticker.stop();
    if (!animate || ReducedMotion::requested()) {
        setTransform(target);
        return;
    }
    // Starts from whatever shows now, so a fit begun during another one carries on without a jump.
    m_fitFrom = m_transform;
    m_fitTo = target;
    m_ticker.start();
}

void LayoutPlanView::fitFrame(double elapsedSeconds)
{
    // Capped at 1 so that a late frame can't overshoot: 0.13 s gives 0.5, and 0.3 s gives 1, which
    // also stops the ticker.
    const double t = std::min(elapsedSeconds / kFitSeconds, 1.0);
    if (t >= 1)
        m_ticker.stop();
    const double eased = easeOutCubic(t);
    setTransform(PlanTransform{m_fitFrom.zoom + (m_fitTo.zoom - m_fitFrom.zoom) * eased,
                               m_fitFrom.shift + (m_fitTo.shift - m_fitFrom.shift) * eased});
}

void LayoutPlanView::fitAfterFrame()
{
    // Runs from the event loop, so it reads the size and plan as they are by then, and Qt drops it
    // if the view is destroyed first. A view hidden at that moment is left as it is.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            fit(false);
    });
}

double LayoutPlanView::maxZoom() const
{
    // A large plan fitted at 0.5 may still be zoomed to 3, while a small one fitted at 1.6 may go
    // to 6.4. The result stays above the fit scale, as the clamps that use both need.
    return std::max(3.0, 4 * m_fitScale);
}

PlanTransform LayoutPlanView::clamped(PlanTransform transform) const
{
    transform.zoom = std::clamp(transform.zoom, m_fitScale, maxZoom());
    if (!m_viewSize)
        return transform;
    // Half the view, in content units at the fit scale, may lie past the content's edge.
    const double marginX = m_viewSize->width() / 2 / m_fitScale;
    const double marginY = m_viewSize->height() / 2 / m_fitScale;
    // With a 600-wide view, content 1000 wide and a fit scale of 0.5, the margin is 600 units. At
    // zoom 0.5 the shift may run from -200 to 300, so either edge of the content can reach the
    // middle of the view; at zoom 1 it runs from -1000 to 600.
    const double z = transform.zoom;
    const double highX = z * marginX;
    const double lowX = m_viewSize->width() - z * (m_content.width() + marginX);
    const double highY = z * marginY;
    const double lowY = m_viewSize->height() - z * (m_content.height() + marginY);
    // std::clamp is undefined when its lower bound exceeds the upper, hence the min and max.
    transform.shift.setX(std::clamp(transform.shift.x(), std::min(lowX, highX), std::max(lowX, highX)));
    transform.shift.setY(std::clamp(transform.shift.y(), std::min(lowY, highY), std::max(lowY, highY)));
    return transform;
}

void LayoutPlanView::setTransform(PlanTransform transform)
{
    // Every change of the transform goes through here, which keeps the text scale in step with the
    // zoom.
    m_transform = transform;
    m_textScale = planTextScale(transform.zoom);
    update();
}

void LayoutPlanView::userMoves()
{
    // A fit still running would pull the view away from the user on its next frame. The view stays
    // where that motion had got to.
    m_ticker.stop();
    if (!m_moved) {
        m_moved = true;
        placeButton();
        m_showAll->show();
        m_showAll->raise();
    }
}

void LayoutPlanView::zoomBy(double factor, QPointF anchor)
{
    userMoves();
    // Clamped before the shift is derived; if clamped() alone cut the zoom, the shift would belong
    // to another zoom and the anchor would drift. At zoom 1, shift 20 and anchor 100, the point
    // under it is 80; a factor of 1.2 gives shift 100 - 96 = 4, and 80 × 1.2 + 4 is 100 again.
    const double zoom = std::clamp(m_transform.zoom * factor, m_fitScale, maxZoom());
    // The content point under the anchor stays under it.
    const QPointF under = (anchor - m_transform.shift) / m_transform.zoom;
    setTransform(clamped(PlanTransform{zoom, anchor - under * zoom}));
}

void LayoutPlanView::panBy(QPointF delta)
{
    userMoves();
    setTransform(clamped(PlanTransform{m_transform.zoom, m_transform.shift + delta}));
}

void LayoutPlanView::placeButton()
{
    m_showAll->move(width() - kButtonInset - m_showAll->width(), height() - kButtonInset - m_showAll->height());
}

void LayoutPlanView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
    const bool first = !m_viewSize;
    // Stays empty until the first resize, and fit and clamped() both check for that. A view the
    // user has moved keeps its transform here.
    m_viewSize = QSizeF(size());
    if ((first || !m_moved) && width() > 0 && height() > 0)
        fitAfterFrame();
}

std::optional<qsizetype> LayoutPlanView::tableAt(QPointF viewPoint) const
{
    const QPointF point = toPlan(m_transform, m_content, viewPoint);
    // Backwards, because paintEvent draws later tables over earlier ones. Objects and labels
    // aren't looked at, so one drawn over a table doesn't block its tap.
    for (qsizetype i = m_plan.tables.size() - 1; i >= 0; --i)
        if (tableHolds(m_plan.tables[i], point))
            return i;
    return std::nullopt;
}

std::optional<QPointF> LayoutPlanView::tableCentre(const QString& tableId) const
{
    // The table's rotation can be ignored, since it turns about this very centre.
    for (const RestaurantTable& table : m_plan.tables)
        if (table.id == tableId)
            return m_transform.map(QPointF(table.x + table.width / 2, table.y + table.height / 2) - m_content.topLeft());
    return std::nullopt;
}

void LayoutPlanView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    m_lastDrag = event->position();
    m_dragging = false;
    m_pressedTable = tableAt(event->position());
    update();
    event->accept();
}

void LayoutPlanView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return QWidget::mouseMoveEvent(event);
    // With a drag distance of 10, a move of (6, 4) is enough. From then on the press can't become
    // a tap, even if the pointer returns to the table.
    if (!m_dragging && (event->position() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_pressedTable.reset();
    }
    if (m_dragging) {
        // m_lastDrag still holds the press point on the first pan, so the distance covered before
        // the threshold isn't lost.
        panBy(event->position() - *m_lastDrag);
        m_lastDrag = event->position();
    }
    event->accept();
}

void LayoutPlanView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    const std::optional<qsizetype> pressed = m_pressedTable;
    // The release must hit the same index in the present plan, which also keeps the lookup below
    // in range if setPlan came in between.
    const bool tapped = !m_dragging && pressed && tableAt(event->position()) == pressed;
    m_pressAt.reset();
    m_lastDrag.reset();
    m_pressedTable.reset();
    m_dragging = false;
    update();
    event->accept();
    if (tapped && m_onTableTap) {
        // Copied, with the press state already cleared, because the callback may call setPlan and
        // replace the list the table lives in.
        const RestaurantTable table = m_plan.tables[*pressed];
        m_onTableTap(table);
    }
}

void LayoutPlanView::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one ordinary wheel notch. The power makes part steps add up: two events
    // of 60 zoom by 1.2 together, as one of 120 does, and -120 undoes it. Purely sideways
    // scrolling is accepted without effect.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

bool LayoutPlanView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The native value is a change, not a factor: 0.05 becomes 1.05.
            zoomBy(1 + gesture->value(), gesture->position());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // scaleFactor is the step since the last update, so it multiplies the current zoom;
            // totalScaleFactor would count earlier steps again.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void LayoutPlanView::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const FigureInk ink{.surface = tokens.surface, .ink = tokens.ink};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), tokens.canvas);
    // Shift before scale gives zoom × p + shift; the other way round the shift would be zoomed
    // too.
    painter.translate(m_transform.shift);
    painter.scale(m_transform.zoom, m_transform.zoom);
    const QPointF origin = m_content.topLeft();

    for (const LayoutObject& object : m_plan.objects) {
        painter.save();
        placeAt(painter, QPointF(object.x, object.y) - origin, QSizeF(object.width, object.height), object.rotation);
        paintShape(painter, object, false);
        painter.restore();
    }
    for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
        const RestaurantTable& table = m_plan.tables[i];
        painter.save();
        placeAt(painter, QPointF(table.x, table.y) - origin, QSizeF(table.width, table.height), table.rotation);
        TableFigure figure{.table = table, .selected = m_selectedTableId == table.id, .textScale = m_textScale};
        if (const auto badge = m_badges.constFind(table.id); badge != m_badges.constEnd()) {
            figure.badgeText = badge->text;
            figure.badgeColor = badge->color;
        }
        paintTable(painter, figure, ink);
        // An empty m_pressedTable equals no index, so the tint shows only during a press that
        // hasn't become a drag.
        if (m_pressedTable == i) {
            const CornerRadii radii = tableRadius(table.shape, table.width, table.height);
            QColor press = tokens.ink;
            press.setAlphaF(0.12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(press);
            painter.drawRoundedRect(QRectF(0, 0, table.width, table.height), radii.x, radii.y);
        }
        painter.restore();
    }
    for (const LayoutLabel& label : m_plan.labels) {
        painter.save();
        placeAt(painter, QPointF(label.x, label.y) - origin, labelFigureSize(label), label.rotation);
        paintLabel(painter, label, false, ink);
        painter.restore();
    }
}

}  // namespace brelvo
