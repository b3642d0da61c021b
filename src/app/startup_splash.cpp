/*
 * Paints the start-up logo as a faint copy with a full-ink copy revealed over it from left to
 * right as progress grows. Start-up sets a floor and a ceiling through step(), which reaches the
 * live splashes through a list shared by the file; a repeating timer creeps towards the ceiling in
 * between. Both go through moveTo(), which animates the value that painting reads. All of this
 * belongs on the interface thread.
 */
#include "startup_splash.h"

#include "common_widgets/platform_brightness.h"
#include "common_widgets/reduced_motion.h"
#include "core/theme/pos_preset.h"

#include "common_widgets/version_stamp.h"

#include <QApplication>
#include <QEasingCurve>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <vector>

// Stays outside the namespace, because Q_INIT_RESOURCE cannot be used inside one. It has to run
// before the logo is loaded.
static void loadAssets()
{
    // The resources live in a static library: nothing else would pull them into the program.
    Q_INIT_RESOURCE(assets);
}

namespace brelvo {

namespace {

// Floor and ceiling of the current step, as fractions of the whole. They are kept apart from any
// splash, so one created later starts from the same step.
std::pair<double, double> g_step{0.04, 0.55};
std::vector<StartupSplash*> g_splashes;

bool reducedMotion()
{
    return ReducedMotion::requested();
}

// The default preset for the platform's brightness: "paper" when light, "dusk" when dark.
StartupSplash::Colours splashColours(bool dark)
{
    const PosTokensPtr tokens = presetFor(dark ? QStringLiteral("dusk") : QStringLiteral("paper"), dark).tokens();
    return {tokens->canvas, tokens->ink, tokens->inkMuted, dark};
}

}  // namespace

QCoro::Task<StartupSplash*> StartupSplash::show(QWidget* view, Clock& clock)
{
    loadAssets();
    QImage logo(logoAsset);
    if (logo.isNull())
        logo = QImage(192, 192, QImage::Format_ARGB32_Premultiplied);
    QPointer<StartupSplash> splash = new StartupSplash(logo.convertToFormat(QImage::Format_ARGB32_Premultiplied), clock, view);
    QLayout* layout = view->layout();
    if (!layout) {
        layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(splash);
    // Start-up's next step waits here until the logo has been painted once, so slow work cannot
    // begin over a blank window.
    co_await qCoro(splash.data(), &StartupSplash::firstFrameDrawn);
    co_return splash.data();
}

void StartupSplash::step(double floor, double ceiling)
{
    g_step = {floor, ceiling};
    for (StartupSplash* splash : std::vector<StartupSplash*>(g_splashes))
        splash->applyFloor();
}

std::pair<double, double> StartupSplash::currentStep()
{
    return g_step;
}

StartupSplash::StartupSplash(QImage logo, Clock& clock, QWidget* parent)
    : QWidget(parent), m_logo(std::move(logo)), m_colours(splashColours(PlatformBrightness::isDark()))
{
    setObjectName(QStringLiteral("startupSplash"));
    setAutoFillBackground(false);
    m_animation = new QVariantAnimation(this);
    // Longer than the 300 ms between creeps, so a creep usually interrupts a running animation;
    // moveTo() allows for that.
    m_animation->setDuration(450);
    QEasingCurve standard(QEasingCurve::BezierSpline);
    standard.addCubicBezierSegment(QPointF(0.2, 0), QPointF(0, 1), QPointF(1, 1));
    m_animation->setEasingCurve(standard);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_animated = value.toDouble();
        update();
    });
    m_stamp = new VersionStamp(m_colours.inkMuted, this);
    g_splashes.push_back(this);
    // Needs the animation created above, since moveTo() uses it at once.
    applyFloor();
    m_creep = clock.repeating(std::chrono::milliseconds(300), [this] { creep(); });
}

StartupSplash::~StartupSplash()
{
    std::erase(g_splashes, this);
}

void StartupSplash::applyFloor()
{
    // Progress only moves forward: a splash that has crept past the new floor stays where it is.
    if (m_progress < g_step.first)
        moveTo(g_step.first);
}

void StartupSplash::creep()
{
    const double ceiling = g_step.second;
    // Each creep covers a tenth of what is left, so it slows down and does not overshoot. With a
    // ceiling of 0.55, 0.04 becomes 0.091 and then 0.1369.
    if (m_progress < ceiling)
        moveTo(m_progress + (ceiling - m_progress) * 0.1);
}

void StartupSplash::moveTo(double progress)
{
    m_progress = progress;
    m_animation->stop();
    if (reducedMotion()) {
        m_animated = progress;
        update();
        return;
    }
    // Starts from the value on screen, not the previous target, so an interrupted animation
    // carries on without a jump.
    m_animation->setStartValue(m_animated);
    m_animation->setEndValue(progress);
    m_animation->start();
}

QImage StartupSplash::tinted(const QColor& colour, QSize size, qreal ratio) const
{
    return tintedLogo(m_logo, colour, size, ratio);
}

void StartupSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colours.canvas);

    // The height follows the image's proportions; the lower bound of 1 avoids dividing by zero for
    // an image without width.
    const QSize size(logoWidth, qRound(logoWidth * double(m_logo.height()) / std::max(1, m_logo.width())));
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal ratio = devicePixelRatioF();

    QColor faint = m_colours.ink;
    faint.setAlphaF(m_colours.dark ? 0.12 : 0.10);
    painter.drawImage(target, tinted(faint, size, ratio));

    // The full-ink copy shows up to the progress, with a short soft edge.
    QImage revealed = tinted(m_colours.ink, size, ratio);
    // The soft edge is 0.08 of the width: at 0.5 the logo is opaque up to 0.48 and clear from
    // 0.56. Near the end the mask must be skipped, because both stops would land on 1.0, the
    // transparent one would replace the black one, and the whole logo would vanish.
    if (m_animated * 1.08 - 0.06 < 1.0) {
        QPainter mask(&revealed);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), 0));
        const double p = m_animated;
        const double opaqueUntil = std::clamp(p * 1.08 - 0.06, 0.0, 1.0);
        const double clearFrom = std::clamp(p * 1.08 + 0.02, 0.0, 1.0);
        gradient.setColorAt(opaqueUntil, Qt::black);
        gradient.setColorAt(clearFrom, Qt::transparent);
        mask.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), gradient);
    }
    painter.drawImage(target, revealed);

    if (!m_drawn) {
        m_drawn = true;
        // Heard once this frame is finished, not from inside its painting.
        QTimer::singleShot(0, this, &StartupSplash::firstFrameDrawn);
    }
}

void StartupSplash::resizeEvent(QResizeEvent*)
{
    const int height = m_stamp->height();
    // Pins the stamp 16 pixels from the left, right and bottom edges; a view narrower than 32
    // pixels gives it zero width, not a negative one.
    m_stamp->setGeometry(16, this->height() - 16 - height, std::max(0, width() - 32), height);
}

}  // namespace brelvo
