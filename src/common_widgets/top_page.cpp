/*
 * Answers questions about focus and stacking for code that handles keys for a whole window. The
 * page test walks from a widget up to its window and looks for covering siblings at each step; the
 * entry tests walk the same way, looking for a matching widget.
 */
#include "common_widgets/top_page.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace brelvo {

namespace {

// Qt keeps children in stacking order, so only siblings after `level` in the list can lie over it.
// `level` must have a parent, which the caller ensures by stopping at the window.
bool coveredAtItsLevel(const QWidget* level)
{
    const QWidget* parent = level->parentWidget();
    const QObjectList& siblings = parent->children();
    // Both geometries are in the parent's coordinates. A 400 by 600 page at the origin has its
    // centre at (199, 299): a sheet from y 250 down covers it, a 48 pixel bar at y 552 does not.
    const QPoint centre = level->geometry().center();
    bool above = false;
    for (const QObject* sibling : siblings) {
        if (sibling == level) {
            above = true;
            continue;
        }
        if (!above || !sibling->isWidgetType())
            continue;
        const auto* widget = static_cast<const QWidget*>(sibling);
        // A sheet or drawer on its way out lets input through to the page under it.
        if (!widget->isWindow() && widget->isVisible() && !widget->testAttribute(Qt::WA_TransparentForMouseEvents)
            && widget->geometry().contains(centre))
            return true;
    }
    return false;
}

template <typename Test>
bool selfOrAncestor(const QWidget* widget, Test test)
{
    // The window itself is still tested, but the walk does not cross into the window that owns it.
    for (; widget != nullptr; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (test(widget))
            return true;
    return false;
}

}  // namespace

bool isOnTopPage(const QWidget* widget)
{
    if (widget == nullptr || !widget->isVisible())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != widget->window() && !modal->isAncestorOf(widget))
        return false;
    // Each ancestor is checked too, as a sheet may lie over the page that holds the widget and not
    // be its sibling.
    for (const QWidget* level = widget; !level->isWindow(); level = level->parentWidget())
        if (coveredAtItsLevel(level))
            return false;
    return true;
}

// Typing in a spin box lands in its inner line edit, hence the walk upwards. A read-only entry
// does not end the search.
bool isEditableTextEntry(const QWidget* focus)
{
    return selfOrAncestor(focus, [](const QWidget* w) {
        if (const auto* line = qobject_cast<const QLineEdit*>(w))
            return !line->isReadOnly();
        if (const auto* text = qobject_cast<const QTextEdit*>(w))
            return !text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            return !plain->isReadOnly();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            return !spin->isReadOnly();
        return false;
    });
}

bool isSecretEntry(const QWidget* focus)
{
    return selfOrAncestor(focus, [](const QWidget* w) {
        if (const auto* line = qobject_cast<const QLineEdit*>(w); line && line->echoMode() != QLineEdit::Normal)
            return true;
        // Hints on a container count for whatever has focus inside it.
        return (w->inputMethodHints() & (Qt::ImhHiddenText | Qt::ImhSensitiveData)) != 0;
    });
}

// `type` must be a key event type, since the cast relies on it. The result is the event passed in,
// valid only while that event is being handled.
const QKeyEvent* windowKeyEvent(const QObject* watched, const QEvent* event, int type)
{
    if (event->type() != type || !watched->isWindowType())
        return nullptr;
    return static_cast<const QKeyEvent*>(event);
}

}  // namespace brelvo
