#pragma once

#include <QWidget>

class QVBoxLayout;

namespace brelvo {

// A surface panel laid over one edge of its parent, above a dimming scrim that closes it.
// The bottom sheet and the drawer are its two forms.
class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    enum class Edge { bottom, start };

    OverlayPanel(Edge edge, QWidget* parent);

    void setContent(QWidget* content);
    void open();
    void close();
    bool isOpen() const { return m_open; }
    QWidget* panel() const { return m_panel; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();

    Edge m_edge;
    QWidget* m_panel;
    QVBoxLayout* m_layout;
    bool m_open = false;
};

}  // namespace brelvo
