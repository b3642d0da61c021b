#pragma once

// What runs past a screen's right edge at a narrow width: a card, a field or a line cut off.

#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace brelvo::test {

// Visible widgets under `root` whose right edge lies past the root's, as "Class name"; those
// inside an area that scrolls sideways are meant to run past it.
inline QStringList cutAtTheRight(QWidget& root)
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
        const int right = widget->mapTo(&root, QPoint(widget->width(), 0)).x();
        if (right > root.width() + 1)
            cut << QString::fromUtf8(widget->metaObject()->className()) + QStringLiteral(" ") + widget->objectName();
    }
    return cut;
}

}  // namespace brelvo::test
