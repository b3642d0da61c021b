#pragma once

// What runs past a screen's right edge at a narrow width: a card, a field or a line cut off.

#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace brelvo::test {

namespace rightEdge {

// The visible widgets under `root` (those inside an area that scrolls sideways are meant to run
// past it) for which `past` holds, as "Class name".
template <typename Past>
QStringList widgetsPast(QWidget& root, Past past)
{
    QList<const QWidget*> sideways;
    for (const QScrollArea* area : root.findChildren<QScrollArea*>())
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && area->widget()
            && area->widget()->width() > area->viewport()->width())
            sideways.append(area->viewport());
    QStringList cut;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root) || widget->isWindow())
            continue;
        if (std::any_of(sideways.begin(), sideways.end(), [&](const QWidget* area) { return area->isAncestorOf(widget); }))
            continue;
        if (past(widget))
            cut << QString::fromUtf8(widget->metaObject()->className()) + QStringLiteral(" ") + widget->objectName();
    }
    return cut;
}

inline bool pastTheRightOf(const QWidget* widget, const QWidget* holder)
{
    return widget->mapTo(holder, QPoint(widget->width(), 0)).x() > holder->width() + 1;
}

}  // namespace rightEdge

// Visible widgets under `root` whose right edge lies past the root's, as "Class name"; those
// inside an area that scrolls sideways are meant to run past it.
inline QStringList cutAtTheRight(QWidget& root)
{
    return rightEdge::widgetsPast(root, [&root](const QWidget* widget) { return rightEdge::pastTheRightOf(widget, &root); });
}

// The same against everything that holds each widget up to the root: a field cut at the edge of
// a dialog's card or of the scrolling body it lies in, which the window's edge does not show
// when the card is narrower than the window.
inline QStringList cutByWhatHoldsThem(QWidget& root)
{
    return rightEdge::widgetsPast(root, [&root](const QWidget* widget) {
        for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
            if (rightEdge::pastTheRightOf(widget, holder))
                return true;
            if (holder == &root)
                break;
        }
        return false;
    });
}

}  // namespace brelvo::test
