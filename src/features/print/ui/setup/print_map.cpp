/*
 * Draws the print setup as a map the user can drag and zoom, with card terminals, registers,
 * printers and print jobs as boxes joined by wires. rebuild() turns the watched setup into m_view,
 * and painting, hit testing and tooltips all read the layout held there, so a point finds the box
 * that was drawn at it. Two values place the map on the widget, m_scale and m_shift, and fitting,
 * dragging and zooming change them. Lighting a register fades the other values in m_opacity and
 * recolours the wires. Pointer input passes through toMap() before it is compared with any box,
 * and what a tap opens runs as a task in m_tasks.
 */
#include "features/print/ui/setup/print_map.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/print/services/setup/print_map_view.h"
#include "features/print/ui/registers/register_cards.h"
#include "features/print/ui/setup/setup_sheets.h"
#include "features/print/ui/setup/setup_status_marks.h"
#include "features/tables/model/layout_geometry.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Durations in seconds, compared with the elapsed time that the two tickers hand to their
// callbacks.
constexpr double kFadeSeconds = 0.15;
constexpr double kFitSeconds = 0.26;
// Floor for a fit that need not show the whole map: a wide map then runs past the edge of the
// widget instead of shrinking until its text cannot be read.
constexpr double kAutoFitLeast = 0.8;
// Limits for zooming by wheel or pinch. The lower one also sets the margin in keepInBounds(), so
// lowering it lets the map be dragged further away.
constexpr double kMinZoom = 0.1, kMaxZoom = 4;

// No tone means the status is not known yet, and it shares the muted ink of a neutral one;
// paintMark() tells the two apart by shape.
QColor toneColour(const PosTokens& tokens, const std::optional<StatusTone>& tone)
{
    if (!tone)
        return tokens.inkMuted;
    switch (*tone) {
    case StatusTone::pass: return tokens.success;
    case StatusTone::actionRequired: return tokens.warn;
    case StatusTone::fail: return tokens.danger;
    case StatusTone::neutral: return tokens.inkMuted;
    case StatusTone::info: return tokens.accent;
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler can warn when a new tone is added without a colour.
    return tokens.inkMuted;
}

void paintMark(QPainter& painter, const PosTokens& tokens, const SetupStatus& status, const QRectF& box)
{
    const QColor colour = toneColour(tokens, status.tone);
    if (status.tone) {
        paintPosIcon(painter, statusToneIcon(*status.tone), box, colour);
        return;
    }
    // Still checking: an open ring.
    painter.save();
    // The pen and brush are changed between save and restore, so the caller's own survive.
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The ring
    // starts at twelve and runs 270 degrees, which leaves the upper right quarter open.
    painter.drawArc(box.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
    painter.restore();
}

void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    // Cut to the width of the rectangle with an ellipsis, so a long name cannot run into the mark
    // to its right. The width is measured with the same font that draws it.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// The size is in map units, because paintEvent() scales the painter first: 15 at a zoom of 2
// appears 30 pixels tall. Pixel sizes are whole numbers in QFont, hence the rounding.
QFont mapFont(const QWidget* widget, double pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(int(std::round(pixels)));
    font.setBold(bold);
    return font;
}

// The box of a terminal, register or job row: content 10 from the left, then the mark.
void paintBox(QPainter& painter, const PosTokens& tokens, const QRectF& rect, bool selected)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? tokens.accentWash : tokens.surface);
    painter.drawRoundedRect(rect, 6, 6);
}

// An upright stretch of wire or bus that level wires hop over; top is the smaller y.
struct Vertical {
    double x, top, bottom;
};

// The lines of the map: outlines, wires with hops where they cross a lane, and their end dots.
class MapPainter {
public:
    // These are references, so a painter must not outlive the view and the two sets it was given.
    // paintEvent() makes one for a single call and drops it.
    const PrintMapView& view;
    const PrintMapLayout& layout;
    // An absent set means that no choice is in force and every wire counts as lit; an empty set
    // means that none is.
    const std::optional<QSet<int>>& litWires;          // indexes into layout.wires
    const std::optional<QSet<int>>& litTerminalWires;  // indexes into layout.terminalWires
    const PosTokens& tokens;

    // A key the view does not hold gives a default look here, not an error.
    bool failing(const QString& terminal) const { return view.terminals.value(terminal).failing; }
    bool unreachable(const QString& printer) const { return view.printers.value(printer).unreachable; }

    void paint(QPainter& painter) const
    {
        // Separates "all wires lit because nothing is chosen", drawn thin and muted, from "this
        // wire belongs to the choice", drawn thick and in the accent colour.
        const bool anyLit = litWires.has_value();
        for (const auto& [id, rect] : layout.registers) {
            const bool warned = view.registers.value(id).warned;
            outline(painter, rect, warned ? tokens.warn : tokens.rule, warned ? 2 : 1);
        }
        for (const auto& [key, rect] : layout.terminals)
            outline(painter, rect, failing(key) ? tokens.danger : tokens.rule, failing(key) ? 2 : 1);
        for (int i = 0; i < layout.terminalWires.size(); ++i) {
            const TerminalWire& wire = layout.terminalWires[i];
            const bool lit = !litTerminalWires || litTerminalWires->contains(i);
            // The order of the cases matters: an unlit wire stays pale even when its terminal is
            // failing, and among lit wires a failure outranks the accent colour.
            const QColor colour = !lit                     ? tokens.rule
                                  : failing(wire.terminal) ? tokens.danger
                                  : anyLit                 ? tokens.accent
                                                           : tokens.inkMuted;
            // Every wire needs at least one point, since first() and last() may not be called on
            // an empty list.
            QPainterPath path(wire.points.first());
            for (int p = 1; p < wire.points.size(); ++p)
                path.lineTo(wire.points[p]);
            stroke(painter, path, colour, lit && anyLit ? 2.6 : 1.6);
            dot(painter, wire.points.last(), 3, colour);
            if (wire.points.size() >= 3)
                dot(painter, wire.points[1], 2.5, colour);
        }
        for (const auto& [key, rect] : layout.printers)
            outline(painter, rect, unreachable(key) ? tokens.danger : tokens.rule, unreachable(key) ? 2 : 1,
                    view.printers.value(key).notConnected);
        if (layout.bus) {
            // With nothing chosen the bus is lit. Otherwise it is lit as soon as one lit wire is
            // shared, and the loop does not run at all when nothing is chosen.
            bool busLit = !anyLit;
            for (int i = 0; anyLit && i < layout.wires.size(); ++i)
                busLit = busLit || (layout.wires[i].shared && litWires->contains(i));
            painter.setPen(Qt::NoPen);
            painter.setBrush(busLit ? tokens.ink : tokens.rule);
            painter.drawRoundedRect(*layout.bus, 2, 2);
        }
        // Two passes, unlit wires first, so that a pale wire never covers a lit one where they
        // cross or share a lane.
        for (const bool litPass : {false, true})
            for (int i = 0; i < layout.wires.size(); ++i) {
                const bool lit = !litWires || litWires->contains(i);
                if (lit != litPass)
                    continue;
                const MapWire& wire = layout.wires[i];
                const QColor colour = !lit                          ? tokens.rule
                                      : unreachable(wire.printerId) ? tokens.danger
                                      : anyLit                      ? tokens.accent
                                                                    : tokens.inkMuted;
                stroke(painter, withHops(wire.points), colour, lit && anyLit ? 2.6 : 1.6);
                dot(painter, wire.points.last(), 3, colour);
                if (wire.points.size() >= 3)
                    dot(painter, wire.points[2], 2.5, colour);
                if (wire.shared)
                    dot(painter, wire.points.first(), 3, colour);
            }
    }

    // Builds the path of one wire and puts a small half circle wherever a level stretch crosses an
    // upright one, so that crossing wires do not look joined. A wire at y 50 from x 0 to 100 that
    // meets a lane at x 40 runs to 36, arcs up over y 46 and comes down at 44.
    QPainterPath withHops(const QList<QPointF>& points) const
    {
        QPainterPath path(points.first());
        for (int i = 1; i < points.size(); ++i) {
            const QPointF p = points[i - 1], q = points[i];
            // Only exactly level stretches get hops; any other goes straight to its next point.
            if (p.y() != q.y()) {
                path.lineTo(q);
                continue;
            }
            const double lo = std::min(p.x(), q.x()), hi = std::max(p.x(), q.x()), y = p.y();
            const int direction = q.x() >= p.x() ? 1 : -1;
            QList<double> crossings;
            for (const Vertical& v : verticals())
                if (lo + 8 < v.x && v.x < hi - 8 && v.top + 1 < y && y < v.bottom - 1 && !crossings.contains(v.x))
                    crossings.append(v.x);
            // The path is drawn from p to q, so the hops must come in the order of travel: falling
            // x for a wire that runs to the left.
            std::sort(crossings.begin(), crossings.end(),
                      [direction](double a, double b) { return direction > 0 ? a < b : a > b; });
            for (const double x : crossings) {
                // Stops 4 short of the lane on the side the wire comes from, which is where the
                // arc begins.
                path.lineTo(x - 4 * direction, y);
                // Over the top, whichever way the wire runs.
                path.arcTo(QRectF(x - 4, y - 4, 8, 8), direction > 0 ? 180 : 0, direction > 0 ? -180 : 180);
            }
            path.lineTo(q);
        }
        return path;
    }

    // The list is kept for the life of the painter, so the layout must not change in between.
    // Without it, each level stretch would walk all the wires again.
    const QList<Vertical>& verticals() const
    {
        if (!m_verticals) {
            m_verticals.emplace();
            for (const MapWire& wire : layout.wires)
                for (int i = 1; i < wire.points.size(); ++i) {
                    const QPointF a = wire.points[i - 1], b = wire.points[i];
                    if (a.x() == b.x() && a.y() != b.y())
                        m_verticals->append({a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y())});
                }
            // The bus counts as one lane along its centre line, so wires that pass over it hop as
            // well.
            if (layout.bus)
                m_verticals->append({layout.bus->center().x(), layout.bus->top(), layout.bus->bottom()});
        }
        return *m_verticals;
    }

    static void stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, double width)
    {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    static void dot(QPainter& painter, const QPointF& at, double radius, const QColor& colour)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(at, radius, radius);
    }
    static void outline(QPainter& painter, const QRectF& rect, const QColor& colour, double width, bool dashed = false)
    {
        QPen pen(colour, width);
        // Qt measures dashes in pen widths, so dividing by the width keeps them 5 units long: at
        // width 2 the pattern is 2.5, and 2.5 times 2 is 5.
        if (dashed)
            pen.setDashPattern({5 / width, 5 / width});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect, 6, 6);
    }

    // Worked out on first use, for every wire's hops.
    mutable std::optional<QList<Vertical>> m_verticals{};
};

// Where a register box's edit pencil, status mark and "you are here" mark sit.
QRectF menuRect(const QRectF& box)
{
    // Painting, tapping and tooltips all take the place from these functions, so a mark moves for
    // all three at once. From the right edge the pencil covers 26 to 10, the status mark 46 to 30
    // and the "here" mark 70 to 52, so none overlap.
    return QRectF(box.right() - 26, box.center().y() - 8, 16, 16);
}

QRectF registerMarkRect(const QRectF& box)
{
    return QRectF(box.right() - 46, box.center().y() - 8, 16, 16);
}

QRectF hereRect(const QRectF& box)
{
    return QRectF(box.right() - 52 - 18, box.center().y() - 9, 18, 18);
}

// The status mark of a terminal box or a job row, and of a printer's head band.
QRectF rowMarkRect(const QRectF& box)
{
    return QRectF(box.right() - 26, box.center().y() - 8, 16, 16);
}

QRectF printerMarkRect(const QRectF& band)
{
    return QRectF(band.right() - 28, band.center().y() - 8, 16, 16);
}

}  // namespace

MapButton::MapButton(std::function<void()> onPressed, int icon, QString tooltip, std::optional<int> badge,
                     QWidget* parent)
    : QToolButton(parent), m_icon(icon), m_badge(badge)
{
    setObjectName(QStringLiteral("map-button"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // The callback may be empty; the button then does nothing when pressed.
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

// The tooltip is set even when the number is unchanged, because its wording may differ; only a new
// number needs a repaint.
void MapButton::setBadge(std::optional<int> badge, const QString& tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    if (m_badge == badge)
        return;
    m_badge = badge;
    update();
}

void MapButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    painter.drawEllipse(circle);
    paintPosIcon(painter, PosIcon(m_icon), circle.adjusted(10, 10, -10, -10), tokens.ink);
    // A badge of zero is still painted. Only an absent one leaves the button bare.
    if (m_badge) {
        const QRectF badge(width() - 18, 0, 18, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.warn);
        painter.drawRoundedRect(badge, 8, 8);
        painter.setFont(textFont(TextRole::menuBadge, font()));
        painter.setPen(tokens.onAccent);
        painter.drawText(badge, Qt::AlignCenter, QString::number(*m_badge));
    }
}

// The tickers must exist before the rebuild() at the end, which asks m_fade whether it is running.
// Their callbacks reach the map through this, and it owns them both.
PrintMap::PrintMap(ProviderContainer& container, std::function<void()> onFullScreen, QWidget* extra, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_watch(container, this, [this] { rebuild(); }),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PrintMap"); })
{
    setObjectName(QStringLiteral("print-map"));
    // Move events then arrive only while a button is held, which is all that dragging needs.
    setMouseTracking(false);
    grabGesture(Qt::PinchGesture);   // a touch screen's pinch; a touchpad's comes as a native gesture
    auto* overlay = new QVBoxLayout(this);
    overlay->setContentsMargins(12, 12, 12, 12);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);
    if (extra)
        m_buttons->addWidget(extra);
    m_buttons->addWidget(new MapButton([this] { showKey(); }, int(PosIcon::help), QStringLiteral("What the map shows")));
    if (onFullScreen)
        m_buttons->addWidget(new MapButton(std::move(onFullScreen), int(PosIcon::openInNew), QStringLiteral("Full screen")));
    m_buttons->addWidget(new MapButton([this] { fit(true, true); }, int(PosIcon::fitScreen),
                                       QStringLiteral("Show the whole map")));
    // The buttons were made without a parent. Adding their row to the layout installed on the map
    // makes them its children, so Qt deletes them with it.
    overlay->addLayout(m_buttons);
    overlay->addStretch(1);
    Clock& clock = container.read(clockProvider);
    m_fade = std::make_unique<FrameTicker>(clock, [this](double elapsed) {
        const double t = std::min(elapsed / kFadeSeconds, 1.0);
        // The target is worked out again on each frame, so a rebuild in the middle of a fade
        // changes where it ends. A box that was not there at the start fades from 1. Going from 1
        // to 0.4, halfway through gives 0.7.
        const QHash<QString, double> target = m_view.opacities(m_lit);
        for (auto it = target.begin(); it != target.end(); ++it)
            m_opacity[it.key()] = m_fadeFrom.value(it.key(), 1.0) + (it.value() - m_fadeFrom.value(it.key(), 1.0)) * t;
        if (t >= 1)
            m_fade->stop();
        update();
    });
    m_fitting = std::make_unique<FrameTicker>(clock, [this](double elapsed) {
        // The eased share runs from 0 to 1, quick at first and slow at the end, and moves scale
        // and shift together.
        const double t = easeOutCubic(std::min(elapsed / kFitSeconds, 1.0));
        m_scale = m_fitFromScale + (m_fitToScale - m_fitFromScale) * t;
        m_shift = m_fitFromShift + (m_fitToShift - m_fitFromShift) * t;
        if (elapsed >= kFitSeconds)
            m_fitting->stop();
        update();
    });
    rebuild();
}

PrintMap::~PrintMap() = default;

// Runs when the watched setup changes and when the widget is resized. It replaces the whole view
// but leaves scale, shift and the lit register alone, so an update does not move the map under the
// user.
void PrintMap::rebuild()
{
    const SetupSnapshot now = m_watch.snapshot();
    m_view = printMapView(
        now, [this](const Register& till) { return terminalName(m_container, till); },
        width() > 0 ? width() : INFINITY);
    // The first lit register is chosen once, when a site has arrived. Later rebuilds keep the
    // user's choice, including the choice of none.
    if (!m_litChosen && now.site) {
        m_litChosen = true;
        m_lit = m_view.firstLit;
    }
    // A running fade owns m_opacity and heads for the new view by itself; writing here would make
    // it jump.
    if (!m_fade->isActive())
        m_opacity = m_view.opacities(m_lit);
    update();
}

double PrintMap::opacityOf(const QString& key) const
{
    return m_opacity.value(key, 1.0);
}

// Lighting the register that is already lit changes nothing and starts no fade.
void PrintMap::setLitRegister(std::optional<QString> registerId)
{
    if (m_lit == registerId)
        return;
    m_lit = std::move(registerId);
    startFade();
}

void PrintMap::startFade()
{
    // Starts from what is on screen now, so a second tap during a fade carries on smoothly from
    // the half-faded state.
    m_fadeFrom = m_opacity;
    m_fade->stop();
    m_fade->start();
}

// Places the map in the widget, centred on each axis where it fits and otherwise 16 pixels from
// the left or top edge. With whole set, the scale may fall below kAutoFitLeast. It also clears
// m_userMoved, so later resizes fit the map again.
void PrintMap::fit(bool animate, bool whole)
{
    const QSizeF viewport = size();
    // A widget without a size gives no scale to work with; resizeEvent() fits once there is one.
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return;
    const QSizeF mapSize = m_view.layout.size;
    double scale = fitTransform(QRectF(QPointF(), mapSize), viewport, 1, 0.05, 16).scale;
    if (!whole)
        scale = std::max(scale, kAutoFitLeast);
    const auto along = [scale](double view, double map) {
        // The shift is in map units, hence the divisions by the scale. At scale 1 in a view of
        // 400, a map of 300 gets (400 - 300) / 2 = 50, while one of 390 lacks room for two margins
        // of 16 and gets 16.
        return map * scale + 32 <= view ? (view / scale - map) / 2 : 16 / scale;
    };
    const QPointF shift(along(viewport.width(), mapSize.width()), along(viewport.height(), mapSize.height()));
    m_userMoved = false;
    // A fit still in progress would overwrite the new scale and shift on its next frame.
    m_fitting->stop();
    if (!animate) {
        m_scale = scale;
        m_shift = shift;
        update();
        return;
    }
    m_fitFromScale = m_scale;
    m_fitFromShift = m_shift;
    m_fitToScale = scale;
    m_fitToShift = shift;
    m_fitting->start();
}

void PrintMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool first = !m_lastSize;
    if (m_lastSize == size())
        return;
    m_lastSize = size();
    // The layout comes first, because it depends on the width and fit() reads the size of the map
    // from it.
    rebuild();
    // Once the user has dragged or zoomed, a resize leaves the position alone until something
    // calls fit() again.
    if ((first || !m_userMoved) && width() > 0 && height() > 0)
        fit(false);
}

// Undoes the transform of paintEvent(), which draws a map point at (point + shift) * scale. With
// scale 2 and shift 10, map 40 is drawn at 100, and 100 / 2 - 10 gives 40 again.
QPointF PrintMap::toMap(const QPointF& viewPoint) const
{
    return viewPoint / m_scale - m_shift;
}

// Names what lies under a point by a prefixed key: "p:" for a printer, "m:" for a register's
// pencil, "r:" for a register, "t:" for a terminal, or the row's own key. An empty string means
// bare canvas. m_opacity uses the same keys, except that the pencil has none of its own.
QString PrintMap::boxAt(const QPointF& viewPoint) const
{
    const QPointF at = toMap(viewPoint);
    // A printer with an empty key is passed over, so a tap inside it goes on to the rows below.
    for (const auto& [key, rect] : m_view.layout.printers)
        if (!key.isEmpty() && rect.contains(at))
            return QStringLiteral("p:") + key;
    for (const MapRow& row : m_view.layout.rows)
        if (!row.printer && row.rect.adjusted(2, 2, -2, -2).contains(at))
            return mapRowKey(row);
    for (const auto& [id, rect] : m_view.layout.registers) {
        // The pencil lies inside the register's box, so it has to be tested first.
        if (menuRect(rect).contains(at))
            return QStringLiteral("m:") + id;
        if (rect.contains(at))
            return QStringLiteral("r:") + id;
    }
    for (const auto& [key, rect] : m_view.layout.terminals)
        if (rect.contains(at))
            return QStringLiteral("t:") + key;
    return {};
}

// Changes the light first and then opens what the tap asks for; one tap may do both.
void PrintMap::tapAt(const QPointF& viewPoint)
{
    const MapTap tap = m_view.tapOf(boxAt(viewPoint));
    if (tap.light)
        setLitRegister(tap.light);
    else if (tap.unlights)
        setLitRegister(std::nullopt);
    // Each case reads the optional that goes with it without a check, so tapOf() must fill
    // printer, job, till or light for the action it names.
    switch (tap.opens) {
    case MapTap::Opens::nothing: return;
    case MapTap::Opens::printerSheet: m_tasks.start(showPrinterSheet(this, m_container, *tap.printer)); return;
    case MapTap::Opens::printSlot: m_tasks.start(openPrintSlot(this, m_container, *tap.job)); return;
    case MapTap::Opens::registerEdit: m_tasks.start(showRegisterEditDialog(this, m_container, *tap.till)); return;
    case MapTap::Opens::registerWindow: m_tasks.start(showRegisterWindow(this, m_container, *tap.light)); return;
    case MapTap::Opens::terminal: m_tasks.start(openTerminal(this, m_container, *tap.till)); return;
    }
}

void PrintMap::showKey()
{
    m_tasks.start(showAlertDialog(
        this, QStringLiteral("What the map shows"),
        QStringLiteral(
            "Drag to move; pinch or scroll to zoom.\n\n"
            "Card terminals are on the left, wired to the registers that use them. Two registers can share one.\n\n"
            "Tap a register to light up everything it prints. Tap a card terminal, a receipt or docket, or a printer "
            "to see how it stands and what to do next, the same as on the list.\n\n"
            "The mark on each box: a tick works, orange is worth a look, a red cross does not work, an empty ring "
            "is none or cannot tell, and a spinner is still checking.\n\n"
            "Dashed: not connected yet. Red: this device cannot reach it. A browser cannot check printers, so none "
            "is red there."),
        std::nullopt, QStringLiteral("OK")));
}

// Called at the start of a drag and on every zoom. Stopping the fit keeps its next frame from
// undoing the user's move, and the flag keeps resizes from refitting.
void PrintMap::userMoves()
{
    m_fitting->stop();
    m_userMoved = true;
}

void PrintMap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A set m_pressAt means that a left press is under way; moves and releases without one are
    // ignored.
    m_pressAt = event->position();
    m_lastDrag = event->position();
    m_dragging = false;
}

void PrintMap::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    // Up to 4 pixels, sideways and down added together, still counts as a tap: 2 and 2 is a tap, 3
    // and 2 a drag.
    if (!m_dragging && (event->position() - *m_pressAt).manhattanLength() > 4) {
        m_dragging = true;
        userMoves();
    }
    if (m_dragging) {
        // Screen pixels become map units, so the map keeps up with the pointer: 30 pixels at scale
        // 2 shift it by 15. The first step covers the whole way from the press, as m_lastDrag
        // still holds that point.
        m_shift += (event->position() - m_lastDrag) / m_scale;
        keepInBounds();
        m_lastDrag = event->position();
        update();
    }
}

void PrintMap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    if (!m_dragging)
        tapAt(event->position());
    m_pressAt.reset();
    m_dragging = false;
}

void PrintMap::wheelEvent(QWheelEvent* event)
{
    // A power makes equal steps cancel out: 120 up enlarges by about 1.2, and 120 down shrinks by
    // the same factor.
    zoomAbout(event->position(), std::pow(1.0015, event->angleDelta().y()));
}

void PrintMap::zoomAbout(const QPointF& viewPoint, double factor)
{
    // A gesture's 1 + value can be zero or less, and a scale of zero would make toMap() divide by
    // zero.
    if (!std::isfinite(factor) || factor <= 0)
        return;
    userMoves();
    // Must be read before m_scale changes. With scale 1, shift 0 and the pointer at 100, doubling
    // gives a shift of 100 / 2 - 100 = -50, and (100 - 50) * 2 is 100 again.
    const QPointF mapAt = toMap(viewPoint);
    m_scale = std::clamp(m_scale * factor, kMinZoom, kMaxZoom);
    m_shift = viewPoint / m_scale - mapAt;   // the point under the fingers stays put
    keepInBounds();
    update();
}

void PrintMap::keepInBounds()
{
    // The view may leave the map by ten viewports on each side, never further, so it can be found again.
    const double marginX = width() / kMinZoom, marginY = height() / kMinZoom;
    const auto clampAxis = [this](double shift, double view, double map, double margin) {
        // The smallest shift leaves the far edge of the map one margin before the far edge of the
        // view. A view of 400 at scale 1 has a margin of 4000, so a map of 1000 may shift from
        // -4600 to 4000.
        const double least = view / m_scale - map - margin;
        // std::clamp requires that its lower bound is not above the upper one.
        return least > margin ? shift : std::clamp(shift, least, margin);
    };
    m_shift = QPointF(clampAxis(m_shift.x(), width(), m_view.layout.size.width(), marginX),
                      clampAxis(m_shift.y(), height(), m_view.layout.size.height(), marginY));
}

// Takes the events that have no handler of their own among the overrides here. Anything not
// handled falls through to QWidget, including native gestures other than zoom.
bool PrintMap::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture)
            break;
        // The gesture reports the change in scale, so 0.1 means a factor of 1.1.
        zoomAbout(gesture->position(), 1 + gesture->value());
        return true;
    }
    case QEvent::Gesture: {
        auto* gestures = static_cast<QGestureEvent*>(event);
        auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture));
        if (!pinch)
            break;
        if (pinch->changeFlags().testFlag(QPinchGesture::ScaleFactorChanged))
            zoomAbout(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
        gestures->accept(pinch);
        // A pinch is no tap or drag of its own fingers.
        m_pressAt.reset();
        m_dragging = false;
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tooltipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // With no tip to show, the old one is hidden and the event is marked as ignored.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    default: break;
    }
    return QWidget::event(event);
}

// Only the small marks have tips. The first box that holds the point settles the answer, so
// elsewhere in that box the result is empty and the search ends.
QString PrintMap::tooltipAt(const QPointF& viewPoint) const
{
    const QPointF at = toMap(viewPoint);
    for (const auto& [id, rect] : m_view.layout.registers) {
        if (!rect.contains(at))
            continue;
        const MapRegisterLook till = m_view.registers.value(id);
        if (till.here && hereRect(rect).contains(at))
            return QStringLiteral("You are here: this device sells as ") + till.till.name;
        if (registerMarkRect(rect).contains(at))
            return StatusMark::spokenText(till.status, till.till.name);
        if (menuRect(rect).contains(at))
            return QStringLiteral("Edit ") + till.till.name;
        return {};
    }
    for (const auto& [key, rect] : m_view.layout.terminals) {
        if (!rect.contains(at))
            continue;
        const MapTerminalLook terminal = m_view.terminals.value(key);
        // A terminal without a till has no mark painted, so it gets no tip either.
        if (terminal.till && rowMarkRect(rect).contains(at))
            return StatusMark::spokenText(terminal.status, QStringLiteral("Card terminal"));
        return {};
    }
    for (const MapRow& row : m_view.layout.rows) {
        const QRectF rect = row.rect.adjusted(2, 2, -2, -2);
        if (rect.contains(at))
            return rowMarkRect(rect).contains(at)
                       ? StatusMark::spokenText(m_view.rows.value(mapRowKey(row)).status, row.job.label())
                       : QString();
    }
    for (const auto& [key, rect] : m_view.layout.printers) {
        // Only the head band of a printer carries a mark; points further down its box give no tip.
        const QRectF band(rect.left(), rect.top(), rect.width(), PrintMapLayout::headerHeight);
        if (!band.contains(at))
            continue;
        if (!printerMarkRect(band).contains(at))
            return {};
        const MapPrinterLook printer = m_view.printers.value(key);
        return StatusMark::spokenText(printer.status, printer.name);
    }
    return {};
}

void PrintMap::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), tokens.canvas);
    // Scale before translate makes the shift count in map units, which toMap() and the dragging
    // rely on. Everything painted after this is in map units too.
    painter.scale(m_scale, m_scale);
    painter.translate(m_shift);

    // Column headings.
    QFont heading = mapFont(this, 11, true);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    const auto headingAt = [&](const QString& text, double x) {
        drawLine(painter, QRectF(x, 8, 300, 16), text.toUpper(), heading, tokens.inkMuted);
    };
    // A column without boxes gets no heading. The others stand above the left edge of their first
    // box and move with the map.
    if (!m_view.layout.terminals.isEmpty())
        headingAt(QStringLiteral("Card terminals"), 0);
    if (!m_view.layout.registers.isEmpty())
        headingAt(QStringLiteral("Registers"), m_view.layout.registers.first().second.left());
    if (!m_view.layout.printers.isEmpty())
        headingAt(QStringLiteral("Printers"), m_view.layout.printers.first().second.left());

    const QFont title = mapFont(this, 15, true);
    const QFont small = mapFont(this, 12, false);
    const QFont rowFont = mapFont(this, 13, false);

    for (const auto& [key, rect] : m_view.layout.terminals) {
        painter.setOpacity(opacityOf(QStringLiteral("t:") + key));
        paintBox(painter, tokens, rect, false);
        const MapTerminalLook terminal = m_view.terminals.value(key);
        paintPosIcon(painter, PosIcon::creditCard, QRectF(rect.left() + 10, rect.center().y() - 11, 22, 22), tokens.ink);
        drawLine(painter, QRectF(rect.left() + 40, rect.top(), rect.width() - 70, rect.height()), terminal.name,
                 mapFont(this, 14, true), tokens.ink);
        if (terminal.till)
            paintMark(painter, tokens, terminal.status, rowMarkRect(rect));
    }
    for (const auto& [id, rect] : m_view.layout.registers) {
        const MapRegisterLook till = m_view.registers.value(id);
        painter.setOpacity(opacityOf(QStringLiteral("r:") + id));
        paintBox(painter, tokens, rect, m_lit == id);
        const double contentOpacity = till.till.switchedOff ? 0.5 : 1.0;
        // A register that is switched off shows its icon and name at half strength, on top of any
        // fade: 0.4 becomes 0.2. The opacity is set back below, so its mark and pencil stay as
        // clear as on other registers.
        painter.setOpacity(painter.opacity() * contentOpacity);
        paintPosIcon(painter, PosIcon::pointOfSale, QRectF(rect.left() + 10, rect.center().y() - 13, 26, 26),
                     tokens.ink);
        double textRight = rect.right() - 52;
        if (till.here) {
            paintPosIcon(painter, PosIcon::store, hereRect(rect), tokens.success);
            // Makes room for the "here" mark: the text then ends 74 from the right edge, 4 before
            // the mark begins.
            textRight -= 22;
        }
        drawLine(painter, QRectF(rect.left() + 46, rect.top(), textRight - rect.left() - 46, rect.height()), till.name,
                 title, tokens.ink);
        painter.setOpacity(opacityOf(QStringLiteral("r:") + id));
        paintMark(painter, tokens, till.status, registerMarkRect(rect));
        paintPosIcon(painter, PosIcon::edit, menuRect(rect), tokens.inkMuted);
    }
    for (const auto& [key, rect] : m_view.layout.printers) {
        painter.setOpacity(opacityOf(QStringLiteral("p:") + key));
        const QRectF band(rect.left(), rect.top(), rect.width(), PrintMapLayout::headerHeight);
        QPainterPath top;
        top.addRoundedRect(band, 6, 6);
        // The plain rectangle starts 6 down, at the corner radius, so only the upper corners come
        // out round.
        top.addRect(band.adjusted(0, 6, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.well);
        painter.drawPath(top.simplified());
        const MapPrinterLook printer = m_view.printers.value(key);
        paintPosIcon(painter, PosIcon::print, QRectF(band.left() + 10, band.center().y() - 12, 24, 24), tokens.ink);
        const double textWidth = band.width() - 44 - 32;
        drawLine(painter, QRectF(band.left() + 44, band.top() + 8, textWidth, 20), printer.name, title, tokens.ink);
        drawLine(painter, QRectF(band.left() + 44, band.top() + 28, textWidth, 18), printer.line, small,
                 printer.unanswered ? tokens.danger : tokens.inkMuted);
        paintMark(painter, tokens, printer.status, printerMarkRect(band));
    }
    for (const MapRow& row : m_view.layout.rows) {
        const QRectF rect = row.rect.adjusted(2, 2, -2, -2);
        const MapRowLook look = m_view.rows.value(mapRowKey(row));
        painter.setOpacity(opacityOf(mapRowKey(row)));
        paintBox(painter, tokens, rect, false);
        // A job that is switched off is dimmed like such a register; its mark is painted at the
        // row's own opacity again.
        painter.setOpacity(painter.opacity() * (row.job.on ? 1.0 : 0.5));
        paintPosIcon(painter, jobKindGlyph(row.job.kind), QRectF(rect.left() + 10, rect.center().y() - 8, 16, 16),
                     tokens.ink);
        drawLine(painter, QRectF(rect.left() + 32, rect.top(), rect.width() - 32 - 34, rect.height()), look.label,
                 rowFont, tokens.ink);
        painter.setOpacity(opacityOf(mapRowKey(row)));
        paintMark(painter, tokens, look.status, rowMarkRect(rect));
    }
    // Wires show that they are unlit by their colour, so the opacity left by the last row must not
    // reach them.
    painter.setOpacity(1);

    // The lines, over the boxes.
    const std::optional<QSet<int>> litWires = m_view.litWires(m_lit);
    const std::optional<QSet<int>> litTerminalWires = m_view.litTerminalWires(m_lit);
    MapPainter{m_view, m_view.layout, litWires, litTerminalWires, tokens}.paint(painter);
}

}  // namespace brelvo
