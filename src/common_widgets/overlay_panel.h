#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QVBoxLayout;

namespace brelvo {

// A surface panel laid over one edge of its parent, above a dimming scrim that closes it.
// The bottom sheet and the drawer are its two forms. It slides in from its edge and back out
// (at once when the person asked for reduced motion); it counts as closed from the moment it
// starts to leave.
class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    enum class Edge { bottom, start };
    static constexpr int kDrawerSlideMs = 246;
    static constexpr int kSheetEnterMs = 250;
    static constexpr int kSheetExitMs = 200;

    OverlayPanel(Edge edge, QWidget* parent);
    ~OverlayPanel() override;

    void setContent(QWidget* content);
    // A bottom sheet that leaves the page live: no scrim, only its own strip takes the pointer,
    // at most `maxHeight` high, and a press beside it does not close it.
    void setModeless(bool modeless, int maxHeight = 0);
    bool modeless() const { return m_modeless; }
    void open();
    void close();
    bool isOpen() const { return m_open; }
    QWidget* panel() const { return m_panel; }
    // 0 off its edge, 1 in place.
    double shown() const { return m_shown; }
    bool sliding() const { return m_slide.state() == QAbstractAnimation::Running; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    void slideTo(double target);
    void watchKeys(bool watch);

    Edge m_edge;
    QVariantAnimation m_slide;
    double m_shown = 0;
    QWidget* m_panel;
    QVBoxLayout* m_layout;
    bool m_open = false;
    bool m_modeless = false;
    int m_maxHeight = 0;
    bool m_watchingKeys = false;
};

}  // namespace brelvo
