#pragma once

// One floor plan shown read-only for selling: fitted into the view, panned by dragging, zoomed
// by the wheel or a pinch about the pointer, and a tap on a table reported. Once the user has
// moved the view, a round "Show all tables" button brings the whole plan back.

#include "common_widgets/frame_ticker.h"
#include "features/tables/model/layout.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace brelvo {

struct PlanBadge {
    QColor color;
    QString text;

    bool operator==(const PlanBadge&) const = default;
};

// Maps a content point p (plan units, the content rectangle's corner at 0) to zoom × p + shift.
struct PlanTransform {
    double zoom = 1;
    QPointF shift{};

    QPointF map(QPointF p) const { return p * zoom + shift; }
    bool operator==(const PlanTransform&) const = default;
};

class LayoutPlanView : public QWidget {
    Q_OBJECT
public:
    // The fit's 260 ms motion runs on `clock`.
    LayoutPlanView(Clock& clock, std::function<void(const RestaurantTable&)> onTableTap, QWidget* parent = nullptr);
    ~LayoutPlanView() override;

    // Another plan (another id) is fitted afresh; a new version of the same one keeps the view.
    void setPlan(const Layout& plan);
    const Layout& plan() const { return m_plan; }
    void setSelectedTableId(std::optional<QString> tableId);
    const std::optional<QString>& selectedTableId() const { return m_selectedTableId; }
    void setBadges(QHash<QString, PlanBadge> badges);
    std::optional<PlanBadge> badge(const QString& tableId) const;

    // Fits the whole plan into the view: centred, at most 1.6 plan units to a pixel.
    void fit(bool animate = true);

    PlanTransform transform() const { return m_transform; }
    double fitScale() const { return m_fitScale; }
    double textScale() const { return m_textScale; }
    bool moved() const { return m_moved; }
    bool fitting() const { return m_ticker.isActive(); }
    // Whether a fit has run since the view was given a size.
    bool fitted() const { return m_fitted; }
    QAbstractButton* showAllButton() const;
    // Where the content rectangle's corner sits in plan units.
    QRectF contentRect() const { return m_content; }

    // Where a table's centre shows in the view; none for a table not on the plan.
    std::optional<QPointF> tableCentre(const QString& tableId) const;

    // Zooms by `factor` about the view point `anchor`, as the wheel and a pinch do.
    void zoomBy(double factor, QPointF anchor);
    void panBy(QPointF delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void userMoves();
    void setTransform(PlanTransform transform);
    PlanTransform clamped(PlanTransform transform) const;
    double maxZoom() const;
    void fitAfterFrame();
    void fitFrame(double elapsedSeconds);
    // The table under a view point, topmost first.
    std::optional<qsizetype> tableAt(QPointF viewPoint) const;
    void placeButton();

    std::function<void(const RestaurantTable&)> m_onTableTap;
    Layout m_plan;
    QRectF m_content;
    std::optional<QString> m_selectedTableId;
    QHash<QString, PlanBadge> m_badges;

    PlanTransform m_transform;
    std::optional<QSizeF> m_viewSize;
    double m_fitScale = 1;
    bool m_moved = false;
    bool m_fitted = false;
    double m_textScale = 1;
    FrameTicker m_ticker;
    PlanTransform m_fitFrom;
    PlanTransform m_fitTo;
    QAbstractButton* m_showAll;

    std::optional<QPointF> m_pressAt;
    std::optional<QPointF> m_lastDrag;
    std::optional<qsizetype> m_pressedTable;
    bool m_dragging = false;
};

}  // namespace brelvo
