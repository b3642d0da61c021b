#pragma once

// What the customer field's panel lists, as a person reads it: the notes and the customers, up
// to the divider before the "New customer" line.

#include "features/customers/ui/customers/customer_search_field.h"

#include <QListWidget>
#include <QStringList>

namespace brelvo::test {

inline QStringList searchPanelRows(const CustomerSearchField& field)
{
    QStringList shown;
    const QListWidget* list = field.suggestions();
    for (int row = 0; list && list->isVisible() && row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        const QString text = item->data(Qt::AccessibleTextRole).toString();
        if (text.isEmpty() && item->text().isEmpty())
            break;
        shown.append(text.isEmpty() ? item->text() : text);
    }
    return shown;
}

}  // namespace brelvo::test
