/*
 * Carries the line drawer over a dimmed layer and animates two things apart from each other: the
 * dimming (`m_dim`) and the drawers on their way in or out (`m_moving`). `setDrawer` starts both;
 * every animation step goes through `place`, which sets geometry, and `update`, which repaints
 * dimming and shadows. A drawer in `m_moving` is placed and shadowed by its progress, while the
 * current one outside that list rests in its slot. The widget hides itself once there is no
 * drawer, nothing moves and the dimming has reached 0, whichever fade ends last.
 */
#include "features/pos/ui/line_drawer_scrim.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brelvo {

// A drawer on its way in or out: how far it has come (1: in place).
struct LineDrawerScrim::Moving {
    // Guarded, because the drawer can be deleted elsewhere while its animation still runs; `place`
    // and the animation callbacks test it before use.
    QPointer<QWidget> drawer;
    bool coming = true;
    double progress = 0;
    QVariantAnimation* animation = nullptr;
};

LineDrawerScrim::LineDrawerScrim(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("LineDrawerScrim"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// The animations are children of this widget, so the base destructor deletes them after `m_moving`
// has gone. Their callbacks point into its entries, hence the stop here.
LineDrawerScrim::~LineDrawerScrim()
{
    for (const auto& moving : m_moving)
        if (moving->animation)
            moving->animation->stop();
}

void LineDrawerScrim::setDrawer(QWidget* drawer)
{
    if (m_drawer == drawer)
        return;
    // The old drawer stays a child while it fades out, but its layout requests no longer matter.
    // The `finish` step of `animate` deletes it.
    if (m_drawer) {
        m_drawer->removeEventFilter(this);
        animate(m_drawer, false);
    }
    m_drawer = drawer;
    setAttribute(Qt::WA_TransparentForMouseEvents, drawer == nullptr);
    if (drawer) {
        drawer->setParent(this);
        drawer->installEventFilter(this);
        // Shown before `animate`, which skips straight to the end state when the scrim is not
        // visible.
        show();
        raise();
        drawer->show();
        place();
        animate(drawer, true);
    }
    // Comes after `m_drawer` is set: with reduced motion this settles at once and reads `m_drawer`
    // to decide whether to hide.
    setDimTarget(drawer ? 1 : 0);
}

void LineDrawerScrim::setDimTarget(double target)
{
    if (m_dimming) {
        m_dimming->stop();
        m_dimming->deleteLater();
        m_dimming = nullptr;
    }
    // Fading out and sliding out end separately, so this end and the one in `animate` test the
    // same three conditions, and the later one hides the scrim.
    const auto settled = [this] {
        if (m_dim == 0 && !m_drawer && m_moving.empty())
            hide();
        update();
    };
    if (ReducedMotion::requested() || !isVisible()) {
        m_dim = target;
        settled();
        return;
    }
    m_dimming = new QVariantAnimation(this);
    m_dimming->setDuration(transitionMs);
    // Starts from the present dimming, not from 0 or 1: a drawer closed when `m_dim` is 0.6 fades
    // from 0.6 to 0 without a jump.
    m_dimming->setStartValue(m_dim);
    m_dimming->setEndValue(target);
    connect(m_dimming, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dim = value.toDouble();
        update();
    });
    connect(m_dimming, &QVariantAnimation::finished, this, settled);
    m_dimming->start();
}

void LineDrawerScrim::animate(QWidget* drawer, bool coming)
{
    auto moving = std::make_unique<Moving>();
    moving->drawer = drawer;
    moving->coming = coming;
    moving->progress = coming ? 0 : 1;
    Moving* state = moving.get();
    const auto finish = [this, state] {
        // Copied out first, since erasing the entry below frees `state`.
        QWidget* drawer = state->drawer;
        const bool coming = state->coming;
        const auto found = std::find_if(m_moving.begin(), m_moving.end(),
                                        [state](const std::unique_ptr<Moving>& m) { return m.get() == state; });
        if (found != m_moving.end()) {
            (*found)->animation->deleteLater();
            m_moving.erase(found);
        }
        if (drawer) {
            // Dropping the effect lets a drawer that has arrived paint directly again instead of
            // through an offscreen pixmap.
            drawer->setGraphicsEffect(nullptr);
            if (!coming)
                drawer->deleteLater();
        }
        if (!m_drawer && m_dim == 0 && m_moving.empty())
            hide();
        place();
        update();
    };
    state->animation = new QVariantAnimation(this);
    // Listed with its animation set before the early `finish`, which looks the entry up and
    // deletes that animation.
    m_moving.push_back(std::move(moving));
    if (ReducedMotion::requested() || !isVisible()) {
        finish();
        return;
    }
    auto* fade = new QGraphicsOpacityEffect(drawer);
    fade->setOpacity(coming ? 0 : 1);
    drawer->setGraphicsEffect(fade);
    state->animation->setDuration(transitionMs);
    state->animation->setEasingCurve(coming ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    state->animation->setStartValue(coming ? 0.0 : 1.0);
    state->animation->setEndValue(coming ? 1.0 : 0.0);
    connect(state->animation, &QVariantAnimation::valueChanged, this, [this, state](const QVariant& value) {
        state->progress = value.toDouble();
        if (state->drawer) {
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(state->drawer->graphicsEffect()))
                effect->setOpacity(state->progress);
        }
        place();
        update();
    });
    connect(state->animation, &QVariantAnimation::finished, this, finish);
    state->animation->start();
}

// Right-aligned and centred vertically, shrunk to fit the margins. In a scrim of 800 by 600, a
// drawer with minimum width 460 that wants a height of 700 gets 584 (600 - 2 * 8), at x = 800 - 6
// - 460 = 334 and y = 8. Without a minimum width the size hint decides.
QRect LineDrawerScrim::slotFor(const QWidget* drawer) const
{
    const int width = std::min(drawer->minimumWidth() > 0 ? drawer->minimumWidth() : drawer->sizeHint().width(),
                               std::max(0, this->width() - margin - rightMargin));
    const int available = std::max(0, height() - 2 * margin);
    const int wanted = drawer->hasHeightForWidth() ? drawer->heightForWidth(width) : drawer->sizeHint().height();
    const int height = std::min(wanted > 0 ? wanted : available, available);
    return QRect(this->width() - rightMargin - width, (this->height() - height) / 2, width, height);
}

void LineDrawerScrim::place()
{
    for (const auto& moving : m_moving) {
        if (!moving->drawer)
            continue;
        QRect slot = slotFor(moving->drawer);
        // The slide is 4% of the width: a drawer 460 wide starts 18 pixels to the right of its
        // slot, is 9 away at half progress and reaches it at 1.
        slot.translate(int(std::round((1 - moving->progress) * 0.04 * slot.width())), 0);
        moving->drawer->setGeometry(slot);
    }
    if (m_drawer && std::none_of(m_moving.begin(), m_moving.end(), [this](const std::unique_ptr<Moving>& m) {
            return m->drawer == m_drawer;
        }))
        m_drawer->setGeometry(slotFor(m_drawer));
}

bool LineDrawerScrim::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the request before the drawer has handled it, so placing waits for the next
    // turn of the event loop, when the size hints are up to date.
    if (watched == m_drawer && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { place(); });
    return QWidget::eventFilter(watched, event);
}

namespace {

constexpr int kShadowRings = 12;

// Where the shadow reaches around a drawer whose top left is the origin.
QRect shadowBounds(QSize size)
{
    // Larger than the drawer on all sides and lowered by 4. For a drawer of 100 by 50 it runs from
    // (-12, -4) to (112, 66), rounded outwards to whole pixels.
    return QRectF(QPointF(0, 4), QSizeF(size))
        .adjusted(-kShadowRings, -kShadowRings * 0.6, kShadowRings, kShadowRings)
        .toAlignedRect();
}

}  // namespace

// The reference points into `m_shadows` and holds until the next call, which may erase or move
// entries. The pixel ratio is part of the match because the pixmap is sized in device pixels.
const QPixmap& LineDrawerScrim::shadowOf(QSize size, const QColor& ink, qreal pixelRatio)
{
    for (const Shadow& shadow : m_shadows)
        if (shadow.size == size && shadow.ink == ink && shadow.pixmap.devicePixelRatio() == pixelRatio)
            return shadow.pixmap;
    const QRect bounds = shadowBounds(size);
    QPixmap pixmap(bounds.size() * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // In a block of its own so that painting has ended before the pixmap is moved into the
        // list.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.translate(-bounds.topLeft());
        const QRectF box = QRectF(QPointF(0, 4), QSizeF(size));
        // The blur is built from stacked translucent shapes: at the drawer's edge all twelve
        // overlap to about 20% ink, while the outermost rim has a single layer of 1.8%.
        for (int ring = kShadowRings; ring >= 1; --ring) {
            QColor shade = ink;
            shade.setAlphaF(0.018f);
            painter.setBrush(shade);
            painter.drawRoundedRect(box.adjusted(-ring, -ring * 0.6, ring, ring), 12 + ring, 12 + ring);
        }
    }
    if (m_shadows.size() >= 2)
        m_shadows.erase(m_shadows.begin());
    m_shadows.push_back(Shadow{size, ink, std::move(pixmap)});
    return m_shadows.back().pixmap;
}

void LineDrawerScrim::paintEvent(QPaintEvent*)
{
    const QColor ink = PosTokensContext::of(this).ink;
    QPainter painter(this);
    QColor dim = ink;
    dim.setAlphaF(float(dimOpacity * m_dim));
    painter.fillRect(rect(), dim);
    // The drawers' raised shadow is painted here: an effect on a drawer would render it through
    // a pixmap on every repaint. It is drawn once a size, so a repaint while a drawer is up
    // (a tap on its stepper) costs one copy.
    const auto paintShadow = [&](const QWidget* drawer, double strength) {
        if (!drawer || !drawer->isVisible() || strength <= 0)
            return;
        const QPixmap& shadow = shadowOf(drawer->size(), ink, devicePixelRatioF());
        painter.setOpacity(std::min(strength, 1.0));
        painter.drawPixmap(drawer->pos() + shadowBounds(drawer->size()).topLeft(), shadow);
    };
    for (const auto& moving : m_moving)
        paintShadow(moving->drawer, moving->progress);
    if (m_drawer && std::none_of(m_moving.begin(), m_moving.end(), [this](const std::unique_ptr<Moving>& m) {
            return m->drawer == m_drawer;
        }))
        paintShadow(m_drawer, 1);
}

void LineDrawerScrim::mousePressEvent(QMouseEvent* event)
{
    event->accept();  // so that the release comes here
}

void LineDrawerScrim::mouseReleaseEvent(QMouseEvent* event)
{
    // The position is checked because a release that the drawer ignores travels up to this widget
    // too.
    if (event->button() == Qt::LeftButton && m_drawer && !m_drawer->geometry().contains(event->position().toPoint())
        && m_onDismiss)
        m_onDismiss();
}

void LineDrawerScrim::resizeEvent(QResizeEvent*)
{
    place();
}

}  // namespace brelvo
