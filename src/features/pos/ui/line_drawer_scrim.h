#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace brelvo {

// Covers the product area while the line drawer lies beside the cart: a dimming layer that
// closes the line when tapped, with the drawer at the middle of its right edge. Drawers come in
// fading and sliding from the right and go the same way, so two lines in quick turn cross-fade.
// Without a drawer every touch passes through to the grid.
class LineDrawerScrim : public QWidget {
    Q_OBJECT
public:
    static constexpr int transitionMs = 240;
    static constexpr double dimOpacity = 0.28;
    static constexpr int margin = 8;
    static constexpr int rightMargin = 6;

    LineDrawerScrim(std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~LineDrawerScrim() override;

    // Takes the drawer, replacing the one carried before (which goes, then is deleted); none
    // lets the dimming fade out.
    void setDrawer(QWidget* drawer);
    QWidget* drawer() const { return m_drawer; }
    double dim() const { return m_dim; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Moving;
    void place();
    QRect slotFor(const QWidget* drawer) const;
    void animate(QWidget* drawer, bool coming);
    void setDimTarget(double target);
    // The raised shadow of a drawer of `size`, drawn once for each size and colour.
    const QPixmap& shadowOf(QSize size, const QColor& ink, qreal pixelRatio);

    std::function<void()> m_onDismiss;
    QPointer<QWidget> m_drawer;
    std::vector<std::unique_ptr<Moving>> m_moving;
    double m_dim = 0;
    QVariantAnimation* m_dimming = nullptr;
    struct Shadow {
        QSize size;
        QColor ink;
        QPixmap pixmap;
    };
    std::vector<Shadow> m_shadows;   // the last two drawn: one drawer going, one coming
};

}  // namespace brelvo
