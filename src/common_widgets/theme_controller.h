#pragma once

#include "core/theme/pos_theme.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <vector>

class QWidget;

namespace brelvo {

// Puts a theme on the whole application and changes it without restarting anything: the new
// look is applied once, and a snapshot of the old one fades out over it (200 ms, linear), so no
// frame regenerates a style sheet.
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;

    explicit ThemeController(QObject* parent = nullptr);
    ~ThemeController() override;

    // Applies at once, without a transition: for the first theme of a run.
    void install(const PosTheme& theme);
    // Applies, then cross-fades from the snapshot of every visible window.
    void change(const PosTheme& theme);

    const PosTheme& theme() const { return m_theme; }
    // The tokens at the current point of a change: the old ones blended into the new.
    PosTokens blendedTokens() const;
    QVariantAnimation& transition() { return m_transition; }
    bool transitioning() const { return m_transition.state() == QAbstractAnimation::Running; }

signals:
    void themeChanged();

private:
    void apply(const PosTheme& theme);
    void clearOverlays();

    PosTheme m_theme;
    PosTokensPtr m_from;
    QVariantAnimation m_transition;
    std::vector<QPointer<QWidget>> m_overlays;
};

}  // namespace brelvo
