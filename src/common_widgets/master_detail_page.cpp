/*
 * Lays out a master area and a side panel from one number, m_openness, running from 0 (shut) to 1
 * (open). Drags and timed motion change it and m_width, and relayout() turns both into geometry,
 * fade and visibility. A gesture runs dragStart, dragUpdate, dragEnd; dragEnd either saves a new
 * width or hands over to a spring in settle(), while open, collapse and setPanel use the tween of
 * animateTo(). Both motions share one ticker and onFrame(), so stopMotion() comes before each new
 * one. open, collapse and settle set m_collapsed at once, and m_openness follows over the motion.
 */
#include "common_widgets/master_detail_page.h"

#include "common_widgets/panel_handle.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/widget_fade.h"

#include <QEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

constexpr double flingSpeed = 700;       // logical pixels per second
constexpr double closeDragPast = 200;    // dragged this far, releasing toggles an open panel
constexpr double openDragPast = 120;     // and a collapsed one
// Measured in openness, for the offset and for the speed per second: on a panel 400 pixels wide,
// 0.001 is less than half a pixel.
constexpr double springTolerance = 1e-3;

// A spring from `distance` away from its rest with `velocity`, after t seconds: offset and speed.
std::pair<double, double> springAt(const PosMotion::Spring& s, double distance, double velocity, double t)
{
    const double m = s.mass, k = s.stiffness, c = s.damping;
    // The sign picks the branch: about 0 is critically damped, positive overdamped, negative
    // swings past the rest. With m = 1, k = 100, c = 20 it is 400 - 400 = 0; with c = 10 it is
    // -300. The tolerance below also keeps the other two branches from dividing by almost nothing.
    const double disc = c * c - 4 * m * k;
    const auto at = [&](double time) -> double {
        if (std::abs(disc) < 1e-9) {
            const double r = -c / (2 * m);
            return (distance + (velocity - r * distance) * time) * std::exp(r * time);
        }
        if (disc > 0) {
            const double r1 = (-c - std::sqrt(disc)) / (2 * m), r2 = (-c + std::sqrt(disc)) / (2 * m);
            // Splits the start between the two decays so that at(0) is `distance` and the slope
            // there is `velocity`.
            const double c2 = (velocity - r1 * distance) / (r2 - r1);
            return (distance - c2) * std::exp(r1 * time) + c2 * std::exp(r2 * time);
        }
        const double w = std::sqrt(-disc) / (2 * m), r = -c / (2 * m);
        const double c2 = (velocity - r * distance) / w;
        return std::exp(r * time) * (distance * std::cos(w * time) + c2 * std::sin(w * time));
    };
    // The speed is a difference over a tiny step, which serves all three branches without a
    // derivative for each.
    constexpr double h = 1e-5;
    return {at(t), (at(t + h) - at(t)) / h};
}

}  // namespace

// The panel's surface: docked, a strip with a rule on its left; floating, a raised sheet that
// takes horizontal drags itself.
class PanelSheet : public QWidget {
public:
    PanelSheet(MasterDetailPage* page, QWidget* parent) : QWidget(parent), m_page(page) {}
    bool floating = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), t.surface);
        if (!floating)
            painter.fillRect(QRect(0, 0, 1, height()), t.rule);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Docked, the sheet starts no drag of its own; resizing is then the handle's work.
        if (floating && event->button() == Qt::LeftButton)
            m_drag.press(*event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!floating)
            return;
        if (const auto update = m_drag.move(*event)) {
            // Must precede the first dragUpdate: it zeroes the travelled distance and fixes the
            // width and state the whole gesture is measured from.
            if (update->started)
                m_page->dragStart();
            m_page->dragUpdate(update->delta, m_page->floatingWidth());
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // release() runs before `floating` is looked at, so m_drag hears of the release even if
        // the sheet was docked after the press.
        if (const auto velocity = m_drag.release(*event); velocity && floating)
            m_page->dragEnd(*velocity, m_page->floatingWidth());
    }

private:
    MasterDetailPage* m_page;
    HorizontalDrag m_drag;
};

constexpr double kFloatingShadowReach = 24;

// Dims the master under a floating panel; a tap on it collapses the panel.
class PanelScrim : public QWidget {
public:
    PanelScrim(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {}
    double opacity = 0;
    int sheetEdge = -1;   // the floating sheet's left edge, where its shadow falls

protected:
    // The sheet's shadow is painted here rather than as a graphics effect on the sheet: an
    // effect renders the whole panel through a pixmap on every repaint, and grabs it offset.
    void paintEvent(QPaintEvent*) override
    {
        QColor ink = PosTokensContext::of(this).ink;
        QPainter painter(this);
        QColor dim = ink;
        dim.setAlphaF(float(0.3 * opacity));
        painter.fillRect(rect(), dim);
        if (sheetEdge < 0 || opacity <= 0)
            return;
        // Reach and darkness both follow the opacity, so the shadow grows with the panel: at 0.5
        // it is 12 pixels wide and its alpha at the sheet's edge is 0.2.
        const double reach = kFloatingShadowReach * opacity;
        QLinearGradient shade(sheetEdge - reach, 0, sheetEdge, 0);
        QColor clear = ink;
        clear.setAlphaF(0);
        QColor dark = ink;
        dark.setAlphaF(float(0.4 * opacity));
        shade.setColorAt(0, clear);
        shade.setColorAt(1, dark);
        painter.fillRect(QRectF(sheetEdge - reach, 0, reach, height()), shade);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Builds every child once; later changes only move, show or reparent them. Geometry waits for the
// first show, when initialise() has chosen the starting openness.
MasterDetailPage::MasterDetailPage(Config config, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_config(config),
      m_prefs(PanelPrefs::shared()),
      m_body(new QWidget),
      m_width(m_prefs->width()),
      m_ticker(clock, [this](double elapsed) { onFrame(elapsed); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_config.appBar)
        column->addWidget(m_config.appBar);
    column->addWidget(m_body, 1);
    // The children of m_body have no layout, so its resizes have to be caught here to place them
    // again.
    m_body->installEventFilter(this);

    m_config.master->setParent(m_body);
    m_scrim = new PanelScrim([this] { collapse(); }, m_body);
    m_strip = new QWidget(m_body);
    // Starts in its docked place inside the strip; relayout() moves it to m_body when it floats
    // and back again.
    m_sheet = new PanelSheet(this, m_strip);
    m_content = new QWidget(m_sheet);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    if (m_config.panel)
        contentLayout->addWidget(m_config.panel);

    // A child of the body rather than of the sheet, so it stays reachable when the panel is shut
    // and the sheet hidden.
    m_handle = new PanelHandle(clock, m_body);
    connect(m_handle, &PanelHandle::openRequested, this, &MasterDetailPage::open);
    connect(m_handle, &PanelHandle::collapseRequested, this, &MasterDetailPage::collapse);
    connect(m_handle, &PanelHandle::dragStarted, this, &MasterDetailPage::dragStart);
    // The handle works in both forms, so the scale is looked up at each step; the sheet drags only
    // while floating and passes floatingWidth() itself.
    connect(m_handle, &PanelHandle::dragUpdated, this, [this](double delta) { dragUpdate(delta, dragScale()); });
    connect(m_handle, &PanelHandle::dragEnded, this, [this](double velocity) { dragEnd(velocity, dragScale()); });
}

MasterDetailPage::~MasterDetailPage() = default;

bool MasterDetailPage::isDocked() const
{
    return windowWidth() >= wideFrom;
}

double MasterDetailPage::windowWidth() const
{
    return window()->width();
}

QWidget* MasterDetailPage::shownPanel() const
{
    // While a removed panel slides shut, its content still counts as shown; null means the master
    // stands alone.
    return m_config.panel ? m_config.panel : m_closingPanel.data();
}

QWidget* MasterDetailPage::scrim() const
{
    return m_scrim;
}

QWidget* MasterDetailPage::sheet() const
{
    return m_sheet;
}

void MasterDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    initialise();
    relayout();
}

bool MasterDetailPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

// Runs once, on the first show, because the docked test reads the width of the window the page
// sits in. A remembered collapse wins; otherwise a docked panel starts open and a narrow one
// follows collapsedWhenNarrow.
void MasterDetailPage::initialise()
{
    if (std::exchange(m_initialised, true))
        return;
    if (m_config.rememberCollapsed && m_prefs->collapsed())
        m_collapsed = true;
    else
        m_collapsed = isDocked() ? false : m_config.collapsedWhenNarrow;
    // Without a panel the openness is 0 even when m_collapsed is false, which lets a panel set
    // later pass the guard in open() and slide in.
    m_openness = (!m_config.panel || m_collapsed) ? 0 : 1;
}

// Derives the whole geometry from the body's size, m_openness and m_width, and keeps no progress
// of its own, so it may be called at any time, on each frame or drag step.
void MasterDetailPage::relayout()
{
    const int w = m_body->width(), h = m_body->height();
    QWidget* panel = shownPanel();
    if (!panel) {
        m_config.master->setGeometry(0, 0, w, h);
        m_strip->hide();
        m_scrim->hide();
        m_handle->hide();
        return;
    }
    // The content shows only in the second half of the way: openness 0.5 gives 0, 0.75 gives 0.5,
    // 1 gives 1.
    setWidgetFade(m_content, m_openness <= 0.5 ? 0.0 : (m_openness - 0.5) / 0.5);
    double visible;
    if (isDocked()) {
        // The strip shrinks while the sheet inside keeps its full width, so the content is clipped
        // and not squeezed. With a body of 1000, a width of 400 and openness 0.5, the master gets
        // 800, the strip 200 and the sheet stays 400.
        const int strip = int(std::round(m_width * m_openness));
        visible = m_width * m_openness;
        m_config.master->setGeometry(0, 0, w - strip, h);
        m_scrim->hide();
        // Reparenting hides a widget in Qt, hence the show() further down; the floating branch
        // likewise sets the visibility after its setParent.
        if (m_sheet->parentWidget() != m_strip) {
            m_sheet->setParent(m_strip);
            m_sheet->setGraphicsEffect(nullptr);
        }
        m_sheet->floating = false;
        m_strip->setGeometry(w - strip, 0, strip, h);
        m_sheet->setGeometry(0, 0, int(std::round(m_width)), h);
        // Starts one pixel in, leaving the rule on the sheet's left edge uncovered.
        m_content->setGeometry(1, 0, int(std::round(m_width)) - 1, h);
        m_strip->setVisible(strip > 0);
        m_sheet->show();
    } else {
        const double sheetWidth = floatingWidth();
        visible = sheetWidth * m_openness;
        m_config.master->setGeometry(0, 0, w, h);
        m_scrim->opacity = m_openness;
        // At openness 0 the scrim is still shown but invisible, so it must let taps through to the
        // master.
        m_scrim->setAttribute(Qt::WA_TransparentForMouseEvents, m_openness == 0);
        m_scrim->setGeometry(0, 0, w, h);
        m_scrim->show();
        m_scrim->raise();
        m_scrim->update();
        m_strip->hide();
        if (m_sheet->parentWidget() != m_body)
            m_sheet->setParent(m_body);
        m_sheet->floating = true;
        const int width = int(std::round(sheetWidth));
        // Floating, the sheet slides in from the right at full width: in a body 500 wide with a
        // sheet of 450, openness 0.5 puts its left edge at 275.
        m_sheet->setGeometry(int(std::round(w - visible)), 0, width, h);
        m_scrim->sheetEdge = m_sheet->x();
        m_content->setGeometry(0, 0, width, h);
        m_sheet->setVisible(m_openness > 0);
        // Raised after the scrim, and the handle after both, so that the dimming covers the master
        // alone.
        m_sheet->raise();
    }
    // Distance from the body's right edge to the handle's right edge. With 400 visible it is 384,
    // so the handle overlaps the panel by 16 pixels; with nothing visible it stays 16 pixels
    // inside the body.
    const double right = std::max(16.0, visible - 16);
    m_handle->move(int(std::round(w - right - PanelHandle::hitWidth)), (h - PanelHandle::hitHeight) / 2);
    m_handle->show();
    m_handle->raise();
    updateHandle();
}

void MasterDetailPage::updateHandle()
{
    PanelHandle::State state;
    state.collapsed = m_collapsed;
    state.armed = m_armed;
    state.cursor = isDocked() && !m_collapsed ? Qt::SplitHCursor : Qt::OpenHandCursor;
    state.label = m_collapsed ? m_config.collapsedLabel : std::nullopt;
    state.canOpen = m_collapsed;
    state.canCollapse = !m_collapsed;
    m_handle->setState(state);
}

void MasterDetailPage::setCollapsedLabel(std::optional<QString> label)
{
    m_config.collapsedLabel = std::move(label);
    updateHandle();
}

void MasterDetailPage::open()
{
    // Passes for a panel that is collapsed or still on its way open; a fully open one needs
    // neither a save nor a motion.
    if (!m_config.panel || (!m_collapsed && m_openness >= 1))
        return;
    m_collapsed = false;
    m_armed = false;
    if (m_config.rememberCollapsed) {
        m_prefs->setCollapsed(false);
        PanelPrefs::startSave(m_prefs);
    }
    animateTo(1, true);
}

void MasterDetailPage::collapse()
{
    m_collapsed = true;
    m_armed = false;
    if (m_config.rememberCollapsed) {
        m_prefs->setCollapsed(true);
        PanelPrefs::startSave(m_prefs);
    }
    animateTo(0, false);
}

// Takes three ways: a new panel in place of another is swapped without motion and keeps the
// openness, a first panel slides in, and null slides the old one shut before deleting it. Replaced
// and closed panels are deleted here, so callers must not keep using them.
void MasterDetailPage::setPanel(QWidget* panel)
{
    QWidget* current = m_config.panel;
    if (panel == current)
        return;
    auto* contentLayout = m_content->layout();
    if (panel) {
        if (current) {
            contentLayout->removeWidget(current);
            current->deleteLater();
        }
        // The panel may arrive while the previous one is still closing; that one goes now, as
        // open() drops the callback that would have removed it.
        if (m_closingPanel) {
            contentLayout->removeWidget(m_closingPanel);
            m_closingPanel->deleteLater();
            m_closingPanel = nullptr;
        }
        m_config.panel = panel;
        contentLayout->addWidget(panel);
        if (!current) {
            // Before the first show there is nothing to animate; initialise() will choose the
            // openness with this panel in place.
            if (!m_initialised) {
                relayout();
                return;
            }
            open();
        }
        relayout();
        return;
    }
    m_config.panel = nullptr;
    // `current` is not null here, since two nulls returned at the top. m_closingPanel keeps it on
    // screen until the motion ends.
    m_closingPanel = current;
    animateTo(0, false, [this] {
        if (m_config.panel || !m_closingPanel)
            return;
        m_content->layout()->removeWidget(m_closingPanel);
        m_closingPanel->deleteLater();
        m_closingPanel = nullptr;
        relayout();
    });
}

void MasterDetailPage::animateTo(double target, bool easeOut, std::function<void()> done)
{
    // Comes first because it clears m_done; called after the assignments below it would wipe the
    // new callback.
    stopMotion();
    // Asked for less motion, the panel stands where it goes at once.
    if (m_openness == target || ReducedMotion::requested()) {
        m_openness = target;
        relayout();
        if (done)
            done();
        return;
    }
    m_motion = Motion::tween;
    m_from = m_openness;
    m_target = target;
    m_easeOut = easeOut;
    m_done = std::move(done);
    m_ticker.start();
}

void MasterDetailPage::stopMotion()
{
    m_ticker.stop();
    m_motion = Motion::none;
    m_done = nullptr;
}

// `elapsed` is the time in seconds since the motion began, so each frame is computed from the
// start and not from the frame before.
void MasterDetailPage::onFrame(double elapsed)
{
    bool finished = false;
    if (m_motion == Motion::tween) {
        // A shorter way takes its share of the full time, as the toolkit's animations do.
        const double duration = openSeconds * std::abs(m_target - m_from);
        const double t = std::min(1.0, elapsed / duration);
        const double eased = m_easeOut ? easeOutCubic(t) : easeInCubic(t);
        m_openness = m_from + (m_target - m_from) * eased;
        finished = t >= 1;
    } else if (m_motion == Motion::spring) {
        const auto [offset, speed] = springAt(PosMotion::settle, m_from - m_target, m_velocity, elapsed);
        // Clamped because the spring may overshoot; the end test uses the unclamped offset and
        // speed, so passing the target quickly does not stop it.
        m_openness = std::clamp(m_target + offset, 0.0, 1.0);
        finished = std::abs(offset) < springTolerance && std::abs(speed) < springTolerance;
    }
    if (finished) {
        // Lands exactly on the target, as open() and animateTo() compare the openness with it.
        m_openness = m_target;
        m_ticker.stop();
        m_motion = Motion::none;
    }
    relayout();
    if (finished)
        if (auto done = std::exchange(m_done, nullptr))
            done();
}

void MasterDetailPage::dragStart()
{
    stopMotion();
    m_dragDx = 0;
    m_dragStartWidth = m_width;
    // Fixed for the whole gesture; it decides which way the drag counts and which threshold
    // applies.
    m_dragFromOpen = !m_collapsed;
    m_armed = false;
    updateHandle();
}

void MasterDetailPage::dragUpdate(double delta, double scale)
{
    m_dragDx += delta;
    if (m_dragFromOpen && isDocked()) {
        // Taken from the start width and the total travel, not from the last m_width, so travel
        // beyond a limit has to be undone before the edge moves again.
        const double c = m_dragStartWidth - m_dragDx;
        if (c < PanelPrefs::minWidth) {
            // Below minWidth the width holds and the rest of the drag shuts the panel: a quarter
            // of minWidth too far gives openness 0.75. Arming is worked out at each step, so
            // dragging back disarms.
            m_width = PanelPrefs::minWidth;
            m_openness = std::clamp(1 - (PanelPrefs::minWidth - c) / PanelPrefs::minWidth, 0.0, 1.0);
            m_armed = PanelPrefs::minWidth - c > closeDragPast;
        } else {
            // At most half the window, so 500 of 1000, unless minWidth is larger.
            m_width = std::min(c, std::max(windowWidth() / 2, PanelPrefs::minWidth));
            m_openness = 1;
            m_armed = false;
        }
    } else if (m_dragFromOpen) {
        // In a window 500 wide the scale is 450: 90 to the right gives openness 0.8, and beyond
        // 200 the release collapses the panel.
        m_openness = std::clamp(1 - m_dragDx / scale, 0.0, 1.0);
        m_armed = m_dragDx > closeDragPast;
    } else {
        // Opening drags go left, so the travel is negative: -150 at a scale of 450 gives a third
        // open, already past the 120 that arms it.
        m_openness = std::clamp(-m_dragDx / scale, 0.0, 1.0);
        m_armed = -m_dragDx > openDragPast;
    }
    relayout();
}

void MasterDetailPage::dragEnd(double velocity, double scale)
{
    const bool flingRight = velocity > flingSpeed;
    const bool flingLeft = velocity < -flingSpeed;
    if (m_dragFromOpen && isDocked()) {
        // A docked panel stays open unless armed or flung right at its smallest width; a fling
        // from a wider one only ends the resize.
        if (!m_armed && (!flingRight || m_width > PanelPrefs::minWidth)) {
            // Fully open means the drag only changed the width, so that is saved and no spring is
            // needed.
            if (m_openness >= 1) {
                m_prefs->setWidth(m_width);
                PanelPrefs::startSave(m_prefs);
                m_armed = false;
                updateHandle();
            } else {
                settle(1, velocity, PanelPrefs::minWidth);
            }
        } else {
            settle(0, velocity, scale);
        }
    } else if (m_dragFromOpen) {
        // A fling overrides the distance: 210 to the right arms the collapse, but a release at
        // -800 still opens. The collapsed case below mirrors this.
        settle((!m_armed && !flingRight) || flingLeft ? 1 : 0, velocity, scale);
    } else {
        settle((!m_armed && !flingLeft) || flingRight ? 0 : 1, velocity, scale);
    }
}

void MasterDetailPage::settle(double target, double velocity, double scale)
{
    // An exact comparison works because callers pass the literals 0 and 1.
    m_collapsed = target == 0;
    m_armed = false;
    if (m_config.rememberCollapsed)
        m_prefs->setCollapsed(m_collapsed);
    if (!m_collapsed)
        m_prefs->setWidth(m_width);
    PanelPrefs::startSave(m_prefs);
    stopMotion();
    m_motion = Motion::spring;
    m_from = m_openness;
    m_target = target;
    // Turns pixels per second into openness per second, with the sign reversed because moving
    // right closes: 800 at a scale of 400 becomes -2.
    m_velocity = -velocity / scale;
    m_ticker.start();
    updateHandle();
}

}  // namespace brelvo
