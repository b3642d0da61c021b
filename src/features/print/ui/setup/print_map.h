#pragma once

// The print map: a shop's printing drawn as a wiring diagram (card terminals, registers,
// printer boxes with their jobs, and the wires between), which pans and zooms, lights up what one
// register prints, and opens the same windows and sheets as the lists. Its motion runs on frames
// of the injected clock.

#include "base/async/task_scope.h"
#include "common_widgets/frame_ticker.h"
#include "features/print/model/print_map_layout.h"
#include "features/print/services/setup/print_map_view.h"
#include "features/print/services/setup/setup_watch.h"

#include <QHash>
#include <QSet>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace brelvo {

class ProviderContainer;

// A round button over the map, with a count badge when given.
class MapButton : public QToolButton {
    Q_OBJECT
public:
    MapButton(std::function<void()> onPressed, int icon, QString tooltip, std::optional<int> badge = std::nullopt,
              QWidget* parent = nullptr);
    std::optional<int> badge() const { return m_badge; }
    void setBadge(std::optional<int> badge, const QString& tooltip);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_icon;
    std::optional<int> m_badge;
};

class PrintMap : public QWidget {
    Q_OBJECT
public:
    // `extra` goes first in the button row; the map takes it.
    PrintMap(ProviderContainer& container, std::function<void()> onFullScreen = {}, QWidget* extra = nullptr,
             QWidget* parent = nullptr);
    ~PrintMap() override;

    const PrintMapLayout& layout() const { return m_view.layout; }
    std::optional<QString> litRegister() const { return m_lit; }
    void setLitRegister(std::optional<QString> registerId);
    // How strongly a box is drawn now: "r:" register id, "t:" terminal key, "p:" printer key,
    // "j:" job id "@" printer id.
    double opacityOf(const QString& key) const;
    double scale() const { return m_scale; }
    QPointF shift() const { return m_shift; }
    bool userMoved() const { return m_userMoved; }
    // Fits the map into the view; `whole` lets it go below 0.8 to show all of it.
    void fit(bool animate = true, bool whole = false);
    // What a tap at this point of the view would do, as the key of the box it lands on.
    QString boxAt(const QPointF& viewPoint) const;
    void tapAt(const QPointF& viewPoint);
    // Zooms by `factor` about a point of the view, as a pinch or the wheel does.
    void zoomAbout(const QPointF& viewPoint, double factor);
    // What the tooltip at this point of the view says; empty where none shows.
    QString tooltipAt(const QPointF& viewPoint) const;
    void showKey();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild();
    void startFade();
    void userMoves();
    void keepInBounds();
    QPointF toMap(const QPointF& viewPoint) const;

    ProviderContainer& m_container;
    SetupWatch m_watch;
    PrintMapView m_view;
    std::optional<QString> m_lit;
    bool m_litChosen = false;
    double m_scale = 1;
    QPointF m_shift;  // in map units, before scaling
    bool m_userMoved = false;
    std::optional<QSize> m_lastSize;
    QHash<QString, double> m_opacity;
    QHash<QString, double> m_fadeFrom;
    std::unique_ptr<FrameTicker> m_fade;
    std::unique_ptr<FrameTicker> m_fitting;
    double m_fitFromScale = 1, m_fitToScale = 1;
    QPointF m_fitFromShift, m_fitToShift;
    std::optional<QPointF> m_pressAt;
    QPointF m_lastDrag;
    bool m_dragging = false;
    QHBoxLayout* m_buttons = nullptr;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
