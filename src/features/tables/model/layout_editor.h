#pragma once

// The floor-plan editor's model: the plan on show, a bounded undo history whose runs of edits to
// one field of one element are one step, the selection, and the geometry of canvas gestures.
// Plans are shared immutable values, so history entries share what they did not change and a
// commit of the plan already recorded is known by identity.

#include "base/clock.h"
#include "base/random_source.h"
#include "features/tables/model/layout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <variant>

namespace brelvo {

// The eight resize handles, with the side each pulls: -1 left or top, +1 right or bottom.
enum class ResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };
inline constexpr std::array<ResizeHandle, 8> kResizeHandles{
    ResizeHandle::topLeft,     ResizeHandle::top,    ResizeHandle::topRight,   ResizeHandle::right,
    ResizeHandle::bottomRight, ResizeHandle::bottom, ResizeHandle::bottomLeft, ResizeHandle::left};
int handleDx(ResizeHandle handle);
int handleDy(ResizeHandle handle);
inline bool isCornerHandle(ResizeHandle handle) { return handleDx(handle) != 0 && handleDy(handle) != 0; }

// The vector turned through `radians` (clockwise on a screen, whose y grows downwards).
QPointF rotateOffset(QPointF vector, double radians);

using LayoutElement = std::variant<RestaurantTable, LayoutObject, LayoutLabel>;
QString elementId(const LayoutElement& element);
// A label's box, or a table's or shape's rectangle turned about its centre.
QRectF elementBounds(const LayoutElement& element);

class LayoutEditor {
public:
    static constexpr int historyLimit = 80;
    static constexpr double duplicateOffset = 40;

    // None: a new plan named "Floor plan", unsaved from the start.
    LayoutEditor(std::optional<Layout> layout, const Clock& clock = Clock::system(),
                 RandomSource& random = RandomSource::secure());

    const Layout& layout() const { return *m_shown; }
    std::shared_ptr<const Layout> shownPlan() const { return m_shown; }
    bool dirty() const { return m_dirty; }
    bool saving() const { return m_saving; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool on) { m_showGrid = on; }
    bool panEnabled() const { return m_panEnabled; }
    // Gives whether the value changed.
    bool setPanSuppressed(bool suppressed);

    qsizetype historySize() const { return m_history.size(); }
    qsizetype historyIndex() const { return m_index; }
    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < m_history.size() - 1; }
    void undo();
    void redo();

    // Records the plan as one step, or as part of the newest one while `coalesceKey` is the key
    // that one was recorded with. The plan already recorded there changes nothing.
    void commit(std::shared_ptr<const Layout> plan, std::optional<QString> coalesceKey = std::nullopt);
    void commit(Layout plan, std::optional<QString> coalesceKey = std::nullopt);
    // The plan shown, as a gesture's end records it.
    void commitShown() { commit(m_shown); }
    // Shows a plan without recording it, as a gesture does while it runs.
    void preview(Layout plan);

    const std::optional<QString>& selectedId() const { return m_selectedId; }
    std::optional<LayoutElement> selected() const;
    // Gives whether the selection changed (the view then brings the element into sight).
    bool select(std::optional<QString> id);

    // New elements about `centre` (the world point under the canvas's middle), then selected.
    void addTable(TableShape shape, QPointF centre);
    void addShape(LayoutShapeForm form, QPointF centre);
    void addLabel(QPointF centre);
    void duplicateSelected();
    void deleteSelected();
    void reorderShape(bool toBack);
    void rename(const QString& name);

    Layout replaceTable(const RestaurantTable& table) const;
    Layout replaceShape(const LayoutObject& shape) const;
    Layout replaceLabel(const LayoutLabel& label) const;
    Layout replaced(const LayoutElement& element) const;
    // An inspector's edit of `field`: a run of them on one field of one element is one step.
    void edit(const LayoutElement& element, const QString& field);

    void beginGesture(const LayoutElement& element);
    // The new top-left corner after a drag of `offset` (world units since the drag began).
    QPointF movedTo(QPointF offset, QSizeF size) const;
    // The new corner and size when `handle` is dragged by `offset`; the opposite side stays.
    QRectF resized(ResizeHandle handle, QPointF offset, double minSize = 24) const;
    // The rotation after turning by `degrees`, in [0, 360).
    double rotated(double degrees) const;

    // Saving: the plan to write, under the version last read or written; none while a save runs.
    std::optional<Layout> beginSave();
    // The plan as stored. Marks the plan saved only while the saved plan is still the one shown.
    void saveSucceeded(const Layout& saved);
    void saveFailed();
    // The stored copy is newer than the one read: further saves go over `version`.
    void overwriteAt(std::optional<qint64> version) { m_version = version; }
    // The stored plan in place of the edits: a fresh history, nothing unsaved.
    void reload(const Layout& stored);
    std::optional<qint64> version() const { return m_version; }

private:
    bool hasElement(const Layout& plan, const QString& id) const;

    const Clock& m_clock;
    RandomSource& m_random;
    std::shared_ptr<const Layout> m_shown;
    QList<std::shared_ptr<const Layout>> m_history;
    qsizetype m_index = 0;
    std::optional<QString> m_lastCoalesceKey;
    std::optional<QString> m_selectedId;
    std::optional<qint64> m_version;
    std::shared_ptr<const Layout> m_savingPlan;
    bool m_dirty = false;
    bool m_saving = false;
    bool m_snapToGrid = true;
    bool m_showGrid = true;
    bool m_panEnabled = true;
    QPointF m_gestureStartPosition;
    QSizeF m_gestureStartSize;
    double m_gestureStartRotation = 0;
};

// How the editor's canvas shows the world: a canvas point is world × scale + translation.
struct EditorViewTransform {
    double scale = 1;
    QPointF translation{};

    QPointF map(QPointF world) const { return world * scale + translation; }
    QPointF unmap(QPointF canvas) const { return (canvas - translation) / scale; }
    bool operator==(const EditorViewTransform&) const = default;
};

inline constexpr double kEditorMinScale = 0.15;
inline constexpr double kEditorMaxScale = 3.0;
inline constexpr double kEditorZoomStep = 1.35;

// Zoomed by `factor` about the canvas centre, the scale held within its limits; none when the
// scale would not change.
std::optional<EditorViewTransform> zoomedAbout(const EditorViewTransform& view, double factor, QSizeF viewport);
// The plan fitted into the canvas, at most 1.4; the start viewport for a plan without elements.
EditorViewTransform fittedTo(const Layout& plan, QSizeF viewport);
// The move that brings `bounds` into the part of the canvas above `obstruction`; none when it
// is in sight.
std::optional<EditorViewTransform> followed(const EditorViewTransform& view, const QRectF& bounds, QSizeF viewport,
                                            double obstruction);
// Panning keeps the world within 0.6 of the canvas of its edges.
EditorViewTransform clampedPan(const EditorViewTransform& view, QSizeF viewport);

}  // namespace brelvo
