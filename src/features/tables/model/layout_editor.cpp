/*
 * Holds the state of a floor plan being edited: the plan shown, the undo history, the selection,
 * the current gesture and the progress of a save. Each change builds a new immutable Layout from
 * the shown one and passes it to commit, which records it; preview shows a plan without recording
 * it. Gestures start with beginGesture, whose stored values movedTo, resized and rotated work
 * from. A save runs from beginSave to saveSucceeded or saveFailed, and editing may go on in
 * between. The free functions at the end compute the canvas's zoom and pan.
 */
#include "features/tables/model/layout_editor.h"

#include "features/tables/model/layout_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brelvo {

namespace {

double editorRadians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Gives the position of the first element with this id, or -1; T needs just an id member.
template <typename T>
qsizetype indexOf(const QList<T>& list, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// The list is taken by value, so the caller's plan is untouched. An id that is not in the list
// returns it unchanged: nothing is added.
template <typename T>
QList<T> withReplaced(QList<T> list, const T& element)
{
    const qsizetype at = indexOf(list, element.id);
    if (at >= 0)
        list[at] = element;
    return list;
}

}  // namespace

// Tells which vertical edge the handle drags: -1 the left, 1 the right, 0 neither. resized
// multiplies the drag by it, so pulling a left handle to the left (a negative x) makes the width
// grow.
int handleDx(ResizeHandle handle)
{
    switch (handle) {
    case ResizeHandle::topLeft:
    case ResizeHandle::bottomLeft:
    case ResizeHandle::left:
        return -1;
    case ResizeHandle::topRight:
    case ResizeHandle::right:
    case ResizeHandle::bottomRight:
        return 1;
    case ResizeHandle::top:
    case ResizeHandle::bottom:
        return 0;
    }
    return 0;
}

// The same for the horizontal edges, with y growing downwards: -1 the top, 1 the bottom, 0
// neither.
int handleDy(ResizeHandle handle)
{
    switch (handle) {
    case ResizeHandle::topLeft:
    case ResizeHandle::top:
    case ResizeHandle::topRight:
        return -1;
    case ResizeHandle::bottomRight:
    case ResizeHandle::bottom:
    case ResizeHandle::bottomLeft:
        return 1;
    case ResizeHandle::right:
    case ResizeHandle::left:
        return 0;
    }
    return 0;
}

// Takes radians. A quarter turn maps (1, 0) to (0, 1), which is clockwise on a canvas whose y
// grows downwards; a negative angle undoes the turn.
QPointF rotateOffset(QPointF vector, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {vector.x() * c - vector.y() * s, vector.x() * s + vector.y() * c};
}

QString elementId(const LayoutElement& element)
{
    return std::visit([](const auto& shown) { return shown.id; }, element);
}

QRectF elementBounds(const LayoutElement& element)
{
    // A label stores no width or height, so its box comes from labelBounds instead of its fields.
    if (const auto* label = std::get_if<LayoutLabel>(&element))
        return labelBounds(*label);
    if (const auto* table = std::get_if<RestaurantTable>(&element))
        return rotatedBounds(QRectF(table->x, table->y, table->width, table->height), table->rotation);
    // This takes the one kind left. A fourth kind added to LayoutElement without a branch above
    // would make std::get throw.
    const auto& shape = std::get<LayoutObject>(element);
    return rotatedBounds(QRectF(shape.x, shape.y, shape.width, shape.height), shape.rotation);
}

LayoutEditor::LayoutEditor(std::optional<Layout> layout, const Clock& clock, RandomSource& random)
    : m_clock(clock), m_random(random)
{
    // A plan made here exists nowhere else yet, so it starts as unsaved; one that was passed in
    // starts as saved.
    m_dirty = !layout;
    Layout start = layout ? std::move(*layout) : Layout::create(QStringLiteral("Floor plan"), clock, random);
    // The version is kept apart from the plans because those in the history hold whatever version
    // they were made with; see beginSave.
    m_version = start.version;
    m_shown = std::make_shared<const Layout>(std::move(start));
    m_history = {m_shown};
}

// Returns whether the state changed, so a caller can skip its update when it did not.
bool LayoutEditor::setPanSuppressed(bool suppressed)
{
    if (m_panEnabled == !suppressed)
        return false;
    m_panEnabled = !suppressed;
    return true;
}

void LayoutEditor::commit(std::shared_ptr<const Layout> plan, std::optional<QString> coalesceKey)
{
    const bool valid = m_index >= 0 && m_index < m_history.size();
    // Compares pointers, not contents. The overload taking a Layout wraps it in a new object, so
    // an equal plan committed that way still becomes a step.
    if (valid && m_history[m_index] == plan)
        return;
    m_shown = plan;
    m_dirty = true;
    // Consecutive commits with the same key share one undo step: typing "B", "Ba", "Bar" into one
    // field replaces the same entry, and a single undo removes it all. A commit without a key does
    // not merge. Entries after the current one are dropped, as they no longer follow from it.
    if (coalesceKey && coalesceKey == m_lastCoalesceKey && valid) {
        m_history[m_index] = plan;
        m_history.resize(m_index + 1);
        return;
    }
    m_lastCoalesceKey = coalesceKey;
    // A new change ends the possibility of redo. With four entries and the index back at 1, the
    // list is cut to two, the plan is appended as the third and the index becomes 2.
    m_history.resize(std::min(m_index + 1, m_history.size()));
    m_history.append(plan);
    // At the limit the oldest step is given up, which moves the others down by one; the index is
    // therefore set from the size afterwards.
    if (m_history.size() > historyLimit)
        m_history.removeFirst();
    m_index = m_history.size() - 1;
}

void LayoutEditor::commit(Layout plan, std::optional<QString> coalesceKey)
{
    commit(std::make_shared<const Layout>(std::move(plan)), std::move(coalesceKey));
}

void LayoutEditor::preview(Layout plan)
{
    // Neither the history nor the dirty flag changes, so a drag can show many intermediate plans
    // and leave one undo step, made by the commit at its end.
    m_shown = std::make_shared<const Layout>(std::move(plan));
}

void LayoutEditor::undo()
{
    if (!canUndo())
        return;
    --m_index;
    m_shown = m_history[m_index];
    // Set even when the step leads back to the plan last saved; contents are not compared.
    m_dirty = true;
    // Without this, the next edit of the same field would merge into the restored entry and
    // overwrite it.
    m_lastCoalesceKey.reset();
    // The selected element may not exist in the restored plan, for example after undoing its
    // creation.
    if (m_selectedId && !hasElement(*m_shown, *m_selectedId))
        m_selectedId.reset();
}

void LayoutEditor::redo()
{
    if (!canRedo())
        return;
    ++m_index;
    m_shown = m_history[m_index];
    m_dirty = true;
    m_lastCoalesceKey.reset();
    if (m_selectedId && !hasElement(*m_shown, *m_selectedId))
        m_selectedId.reset();
}

bool LayoutEditor::hasElement(const Layout& plan, const QString& id) const
{
    return indexOf(plan.tables, id) >= 0 || indexOf(plan.objects, id) >= 0 || indexOf(plan.labels, id) >= 0;
}

// Returns a copy, which stays valid after a commit replaces the shown plan.
std::optional<LayoutElement> LayoutEditor::selected() const
{
    if (!m_selectedId)
        return std::nullopt;
    const Layout& plan = *m_shown;
    if (const qsizetype at = indexOf(plan.tables, *m_selectedId); at >= 0)
        return plan.tables[at];
    if (const qsizetype at = indexOf(plan.objects, *m_selectedId); at >= 0)
        return plan.objects[at];
    if (const qsizetype at = indexOf(plan.labels, *m_selectedId); at >= 0)
        return plan.labels[at];
    return std::nullopt;
}

bool LayoutEditor::select(std::optional<QString> id)
{
    if (id == m_selectedId)
        return false;
    // Picking another element ends the current run of merged edits, so coming back to the same
    // field later starts a new undo step.
    m_lastCoalesceKey.reset();
    m_selectedId = std::move(id);
    return true;
}

void LayoutEditor::addTable(TableShape shape, QPointF centre)
{
    // A reference into the shown plan. It must not be used after commit, which replaces m_shown
    // and may release the old plan.
    const Layout& plan = *m_shown;
    // The size given for placement has to match the one set on the table below.
    const QPointF at = placeNewElement(plan, QSizeF(80, 80), m_snapToGrid, centre);
    const RestaurantTable table =
        RestaurantTable::create(nextTableName(plan.tables), at.x(), at.y(), std::nullopt, m_clock, m_random)
            .copyWith({.width = 80, .height = 80, .shape = shape});
    QList<RestaurantTable> tables = plan.tables;
    tables.append(table);
    // The table is committed before it is selected, so that its id is found in the shown plan.
    commit(plan.copyWith({.tables = tables}));
    select(table.id);
}

void LayoutEditor::addShape(LayoutShapeForm form, QPointF centre)
{
    const Layout& plan = *m_shown;
    const QSizeF size = form == LayoutShapeForm::rectangle ? QSizeF(320, 220)
                        : form == LayoutShapeForm::circle  ? QSizeF(60, 60)
                                                           : QSizeF(320, 8);
    const QPointF at = placeNewElement(plan, size, m_snapToGrid, centre);
    const LayoutObject shape =
        LayoutObject::create(QString(), at.x(), at.y(), size.width(), size.height(), form, m_clock, m_random);
    QList<LayoutObject> objects = plan.objects;
    // A room goes under everything drawn before it; a pillar or a wall over it.
    if (form == LayoutShapeForm::rectangle)
        objects.prepend(shape);
    else
        objects.append(shape);
    commit(plan.copyWith({.objects = objects}));
    select(shape.id);
}

void LayoutEditor::addLabel(QPointF centre)
{
    const Layout& plan = *m_shown;
    // A label has no size of its own yet; this one serves only to place it.
    const QPointF at = placeNewElement(plan, QSizeF(120, 32), m_snapToGrid, centre);
    const LayoutLabel label = LayoutLabel::create(QString(), at.x(), at.y(), m_clock, m_random);
    QList<LayoutLabel> labels = plan.labels;
    labels.append(label);
    commit(plan.copyWith({.labels = labels}));
    select(label.id);
}

void LayoutEditor::duplicateSelected()
{
    const std::optional<LayoutElement> element = selected();
    if (!element)
        return;
    const Layout& plan = *m_shown;
    QString copyId;
    // In each branch, create gives the copy a new id and time stamp. A table also gets the next
    // table name, whereas shapes and labels keep their text.
    if (const auto* table = std::get_if<RestaurantTable>(&*element)) {
        RestaurantTable copy = RestaurantTable::create(nextTableName(plan.tables), table->x + duplicateOffset,
                                                       table->y + duplicateOffset, std::nullopt, m_clock, m_random);
        copy = copy.copyWith({.width = table->width, .height = table->height, .shape = table->shape,
                              .rotation = table->rotation, .seats = table->seats});
        // Assigned directly because neither create nor the call above passes the colour on.
        copy.colorKey = table->colorKey;
        copyId = copy.id;
        QList<RestaurantTable> tables = plan.tables;
        tables.append(copy);
        commit(plan.copyWith({.tables = tables}));
    } else if (const auto* shape = std::get_if<LayoutObject>(&*element)) {
        LayoutObject copy = LayoutObject::create(shape->name, shape->x + duplicateOffset, shape->y + duplicateOffset,
                                                 shape->width, shape->height, shape->form, m_clock, m_random);
        copy = copy.copyWith({.rotation = shape->rotation});
        copy.colorKey = shape->colorKey;
        copyId = copy.id;
        QList<LayoutObject> objects = plan.objects;
        objects.append(copy);
        commit(plan.copyWith({.objects = objects}));
    } else {
        const auto& label = std::get<LayoutLabel>(*element);
        LayoutLabel copy = LayoutLabel::create(label.text, label.x + duplicateOffset, label.y + duplicateOffset,
                                               m_clock, m_random);
        copy = copy.copyWith({.fontSize = label.fontSize, .bold = label.bold, .rotation = label.rotation});
        copy.colorKey = label.colorKey;
        copyId = copy.id;
        QList<LayoutLabel> labels = plan.labels;
        labels.append(copy);
        commit(plan.copyWith({.labels = labels}));
    }
    select(copyId);
}

void LayoutEditor::deleteSelected()
{
    if (!m_selectedId)
        return;
    const Layout& plan = *m_shown;
    const QString id = *m_selectedId;
    // The same filter runs over all three lists, so the kind of the selected element need not be
    // known; the lists without the id come out unchanged.
    const auto without = [&id](auto list) {
        list.removeIf([&id](const auto& element) { return element.id == id; });
        return list;
    };
    commit(plan.copyWith({.tables = without(plan.tables), .objects = without(plan.objects),
                          .labels = without(plan.labels)}));
    select(std::nullopt);
}

void LayoutEditor::reorderShape(bool toBack)
{
    if (!m_selectedId)
        return;
    const Layout& plan = *m_shown;
    // Only shapes can be reordered; with a table or a label selected this finds nothing and the
    // method returns.
    const qsizetype at = indexOf(plan.objects, *m_selectedId);
    if (at < 0)
        return;
    QList<LayoutObject> objects = plan.objects;
    // Taking the shape out before putting it back keeps the order of the others: sending B to the
    // back turns A, B, C into B, A, C.
    const LayoutObject shape = objects.takeAt(at);
    if (toBack)
        objects.prepend(shape);
    else
        objects.append(shape);
    commit(plan.copyWith({.objects = objects}));
}

void LayoutEditor::rename(const QString& name)
{
    // A blank name is ignored, so the plan keeps its former one.
    if (name.trimmed().isEmpty())
        return;
    commit(m_shown->copyWith({.name = name.trimmed()}));
}

// The replace methods return a changed copy and leave the editor as it is, so the result can go to
// preview or to commit.
Layout LayoutEditor::replaceTable(const RestaurantTable& table) const
{
    return m_shown->copyWith({.tables = withReplaced(m_shown->tables, table)});
}

Layout LayoutEditor::replaceShape(const LayoutObject& shape) const
{
    return m_shown->copyWith({.objects = withReplaced(m_shown->objects, shape)});
}

Layout LayoutEditor::replaceLabel(const LayoutLabel& label) const
{
    return m_shown->copyWith({.labels = withReplaced(m_shown->labels, label)});
}

Layout LayoutEditor::replaced(const LayoutElement& element) const
{
    if (const auto* table = std::get_if<RestaurantTable>(&element))
        return replaceTable(*table);
    if (const auto* shape = std::get_if<LayoutObject>(&element))
        return replaceShape(*shape);
    return replaceLabel(std::get<LayoutLabel>(element));
}

void LayoutEditor::edit(const LayoutElement& element, const QString& field)
{
    // The key joins id and field, so edits merge only within one field of one element; going from
    // a table's name to its seats starts a new undo step.
    commit(replaced(element), elementId(element) + u':' + field);
}

// Must run before movedTo, resized or rotated, which take the total change since the start of the
// gesture. Working from the start values keeps rounding and snapping from adding up over many
// small moves.
void LayoutEditor::beginGesture(const LayoutElement& element)
{
    std::visit(
        [this](const auto& shown) {
            m_gestureStartRotation = shown.rotation;
            m_gestureStartPosition = QPointF(shown.x, shown.y);
        },
        element);
    if (const auto* table = std::get_if<RestaurantTable>(&element))
        m_gestureStartSize = QSizeF(table->width, table->height);
    else if (const auto* shape = std::get_if<LayoutObject>(&element))
        m_gestureStartSize = QSizeF(shape->width, shape->height);
    else
        m_gestureStartSize = QSizeF(0, 0);
}

QPointF LayoutEditor::movedTo(QPointF offset, QSizeF size) const
{
    // Clamping comes after snapping, so the world's limits win over the grid.
    return clampToWorld(snapOffset(m_gestureStartPosition + offset, m_snapToGrid), size);
}

QRectF LayoutEditor::resized(ResizeHandle handle, QPointF offset, double minSize) const
{
    const double a = editorRadians(m_gestureStartRotation);
    const double w0 = m_gestureStartSize.width();
    const double h0 = m_gestureStartSize.height();
    const int hx = handleDx(handle);
    const int hy = handleDy(handle);
    // Turns the drag into the element's own axes. With an element rotated by 90 degrees, a drag of
    // (0, 20) becomes (20, 0), so pulling its right handle down the canvas widens it by 20.
    const QPointF local = rotateOffset(offset, -a);
    const double w = snapSize(m_snapToGrid, w0 + hx * local.x(), kLayoutWorldSize.width(), minSize);
    const double h = snapSize(m_snapToGrid, h0 + hy * local.y(), kLayoutWorldSize.height(), minSize);
    const QPointF startCentre = m_gestureStartPosition + QPointF(w0 / 2, h0 / 2);
    // The corner or the middle of the edge opposite the handle, which must not move. The new
    // centre is then worked out back from it with the new size. For an unrotated 80 by 40 element
    // at (100, 100), the left handle dragged by -20 gives a width of 100 before snapping and
    // limits; the fixed point is (180, 120), the new centre (130, 120), and the element starts at
    // x = 80.
    const QPointF fixed = startCentre + rotateOffset(QPointF(-hx * w0 / 2, -hy * h0 / 2), a);
    const QPointF centre = fixed - rotateOffset(QPointF(-hx * w / 2, -hy * h / 2), a);
    // The rectangle is the unrotated frame, as elements store it; the rotation is applied about
    // its centre.
    return QRectF(centre - QPointF(w / 2, h / 2), QSizeF(w, h));
}

double LayoutEditor::rotated(double degrees) const
{
    double r = m_gestureStartRotation + degrees;
    if (m_snapToGrid)
        r = std::round(r / 15) * 15;
    // Brings the angle into 0 up to, but not including, 360. fmod keeps the sign, hence the added
    // turn: -30 becomes 330. With snapping, 350 plus 20 rounds to 375 and ends as 15.
    r = std::fmod(std::fmod(r, 360) + 360, 360);
    return r == 0 ? 0 : r;   // no negative zero
}

// Gives nothing while another save is running. Each plan handed out must be answered by
// saveSucceeded or saveFailed, or no later save can start.
std::optional<Layout> LayoutEditor::beginSave()
{
    if (m_saving)
        return std::nullopt;
    m_saving = true;
    m_savingPlan = m_shown;
    Layout plan = *m_shown;
    // Undo can show a plan made before the last save, still holding an older version. Saving it
    // under that version would be refused as a conflict, so the latest known one is put in.
    plan.version = m_version;
    return plan;
}

void LayoutEditor::saveSucceeded(const Layout& saved)
{
    m_saving = false;
    // Taken even when newer edits are waiting, because the next save has to be made over the
    // version just written.
    m_version = saved.version;
    // Edits made during the save put another object in m_shown, and the plan then stays dirty.
    if (m_shown == m_savingPlan)
        m_dirty = false;
    m_savingPlan.reset();
}

void LayoutEditor::saveFailed()
{
    // The dirty flag and the version stay, so the same save can be tried again. After a version
    // conflict a retry is refused too, until reload brings in the stored version.
    m_saving = false;
    m_savingPlan.reset();
}

void LayoutEditor::reload(const Layout& stored)
{
    m_shown = std::make_shared<const Layout>(stored);
    // The history starts afresh, so undo cannot bring back plans from before the reload.
    m_history = {m_shown};
    m_index = 0;
    m_lastCoalesceKey.reset();
    m_version = stored.version;
    m_dirty = false;
    if (m_selectedId && !hasElement(stored, *m_selectedId))
        m_selectedId.reset();
}

// Zooms about the middle of the viewport and gives nothing when the scale would hardly change, as
// at either limit. From scale 1 without translation, doubling in an 800 by 600 viewport keeps
// (400, 300) in the middle with a translation of (-400, -300), if the limits allow that scale.
std::optional<EditorViewTransform> zoomedAbout(const EditorViewTransform& view, double factor, QSizeF viewport)
{
    const double current = view.scale;
    const double target = std::clamp(current * factor, kEditorMinScale, kEditorMaxScale);
    if (std::abs(target - current) < 0.001)
        return std::nullopt;
    const QPointF middle(viewport.width() / 2, viewport.height() / 2);
    const QPointF p = view.unmap(middle);
    // q shows where p + (t / c)(q - p) showed: the point under the middle stays.
    return EditorViewTransform{target, middle - p * target};
}

EditorViewTransform fittedTo(const Layout& plan, QSizeF viewport)
{
    // Where there are no bounds to fit, a fixed starting area is shown instead.
    const QRectF content = computeLayoutBounds(plan).value_or(kLayoutStartViewport);
    const FitTransform fit = fitTransform(content, viewport, 1.4, kEditorMinScale);
    // The offset is in plan units, while the translation is in viewport units, hence the
    // multiplication.
    return EditorViewTransform{fit.scale, fit.offset * fit.scale};
}

std::optional<EditorViewTransform> followed(const EditorViewTransform& view, const QRectF& bounds, QSizeF viewport,
                                            double obstruction)
{
    // Without a visible area there is nothing to bring the element into.
    if (viewport.width() <= 0 || viewport.height() <= 0 || viewport.height() - obstruction <= 0)
        return std::nullopt;
    const QPointF corner = view.unmap(QPointF(0, 0));
    // The part of the plan not covered, with the obstruction taken off the bottom. An 800 by 600
    // viewport with 200 covered shows 400 by 200 plan units at scale 2.
    const QRectF visible(corner, QSizeF(viewport.width() / view.scale, (viewport.height() - obstruction) / view.scale));
    const std::optional<QPointF> shift = recentreDelta(bounds, visible);
    if (!shift)
        return std::nullopt;
    // Moving the view one way moves the content the other way, so the shift is subtracted: 50 plan
    // units to the right at scale 2 lower the x translation by 100.
    return EditorViewTransform{view.scale, view.translation - *shift * view.scale};
}

EditorViewTransform clampedPan(const EditorViewTransform& view, QSizeF viewport)
{
    // A viewport without a size yet uses 400 in its place, so the margin does not collapse to
    // zero.
    const double marginX = 0.6 * (viewport.width() > 0 ? viewport.width() : 400);
    const double marginY = 0.6 * (viewport.height() > 0 ? viewport.height() : 400);
    const double s = view.scale;
    // The world's edges may leave the canvas's edges by the margin, no further.
    const auto held = [](double t, double span, double canvas, double margin) {
        // For a world 2000 wide on an 800 canvas, the margin is 480 and the translation stays
        // between -1680 and 480.
        const double low = canvas - margin - span;   // the world's far edge margin short of the canvas's
        const double high = margin;
        // std::clamp requires low not to exceed high, so that case is answered first, with the
        // midpoint.
        if (low > high)
            return (low + high) / 2;
        return std::clamp(t, low, high);
    };
    return EditorViewTransform{s, QPointF(held(view.translation.x(), kLayoutWorldSize.width() * s, viewport.width(), marginX),
                                          held(view.translation.y(), kLayoutWorldSize.height() * s, viewport.height(), marginY))};
}

}  // namespace brelvo
