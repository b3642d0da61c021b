#pragma once

#include <QWidget>

#include <functional>

namespace brelvo {

// A rounded surface with a rule outline; given an action, the whole card is a tap target.
class SurfaceCard : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceCard(std::function<void()> onTap = {}, QWidget* parent = nullptr);
    bool isTappable() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace brelvo
