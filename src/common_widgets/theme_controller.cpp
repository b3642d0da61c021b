/*
 * Switches the application's theme in one step and hides the jump under fading pictures of the old
 * look. A change grabs the visible windows, applies the new theme, lays an overlay on each grabbed
 * window and starts the animation, whose values drive the overlays' opacity. The overlays belong
 * to their windows, so the controller holds them through guarded pointers.
 */
#include "common_widgets/theme_controller.h"

#include "common_widgets/platform_brightness.h"
#include "common_widgets/pos_style.h"
#include "common_widgets/pos_tokens_context.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace brelvo {

namespace {

// The old look, laid over a window and faded out; clicks go through to the new look below.
class CrossFadeOverlay : public QWidget {
public:
    // Takes the window's size once and is shown explicitly, since a child added to a visible
    // window stays hidden until then.
    CrossFadeOverlay(QWidget* window, QPixmap snapshot) : QWidget(window), m_snapshot(std::move(snapshot))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        raise();
        show();
    }

    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_snapshot);
    }

private:
    QPixmap m_snapshot;
    double m_opacity = 1;
};

}  // namespace

ThemeController::ThemeController(QObject* parent) : QObject(parent)
{
    m_transition.setDuration(kTransitionMs);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setEasingCurve(QEasingCurve::Linear);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // A pointer is null here if its window was destroyed during the fade.
        for (const QPointer<QWidget>& overlay : m_overlays) {
            if (overlay)
                static_cast<CrossFadeOverlay*>(overlay.data())->setOpacity(1.0 - value.toDouble());
        }
    });
    // Reached only when the fade runs to its end: `stop()` does not emit `finished`, so `install`
    // and `change` clear the overlays themselves.
    connect(&m_transition, &QVariantAnimation::finished, this, [this] { clearOverlays(); });
}

ThemeController::~ThemeController()
{
    clearOverlays();
}

void ThemeController::install(const PosTheme& theme)
{
    m_transition.stop();
    clearOverlays();
    m_from = nullptr;
    apply(theme);
}

void ThemeController::change(const PosTheme& theme)
{
    if (theme == m_theme)
        return;
    // A change during a fade drops the old overlays first, or the new snapshots would include
    // them.
    m_transition.stop();
    clearOverlays();
    // Kept before `apply` overwrites `m_theme`; the snapshots below must also come before it,
    // while the old look still shows.
    m_from = m_theme.tokens;
    std::vector<std::pair<QWidget*, QPixmap>> snapshots;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->size().isEmpty())
            snapshots.emplace_back(window, window->grab());
    }
    apply(theme);
    for (auto& [window, snapshot] : snapshots)
        m_overlays.emplace_back(new CrossFadeOverlay(window, std::move(snapshot)));
    m_transition.setCurrentTime(0);
    m_transition.start();
}

PosTokens ThemeController::blendedTokens() const
{
    const PosTokensPtr to = m_theme.tokens ? m_theme.tokens : PosTokensContext::tokens(nullptr);
    if (!m_from || !transitioning())
        return *to;
    // 50 ms into the 200 ms the value is 0.25: the blend is asked for at 0.25 while the overlays
    // stand at 0.75 opacity. `m_from` outlives the fade, hence the running check above.
    return m_from->lerp(to.get(), m_transition.currentValue().toDouble());
}

void ThemeController::apply(const PosTheme& theme)
{
    m_theme = theme;
    PlatformBrightness::instance();   // first read while the platform's palette still shows
    // One proxy style for the life of the application; it reads the tokens as it paints.
    static QPointer<PosStyle> style;
    if (!style) {
        style = new PosStyle;
        QApplication::setStyle(style);
    }
    // The tokens are attached before `themeChanged` goes out, so its slots find the new ones.
    PosTokensContext::attach(qApp, theme.tokens);
    applyToApplication(theme);
    emit themeChanged();
}

void ThemeController::clearOverlays()
{
    for (const QPointer<QWidget>& overlay : m_overlays)
        delete overlay.data();
    m_overlays.clear();
}

}  // namespace brelvo
