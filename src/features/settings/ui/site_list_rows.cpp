/*
 * Assembles the fixed frame around a reorderable list and hands back the still empty list for the
 * caller to fill and connect.
 */
#include "features/settings/ui/site_list_rows.h"

#include "features/settings/ui/settings_page_parts.h"

#include <QLabel>
#include <QPushButton>

namespace brelvo {

DisplayOrderList* addSiteListFrame(QVBoxLayout* stack, const QString& name, QWidget* beforeAdd, std::function<void()> add)
{
    QLabel* hint = settingsText(QStringLiteral("(tap to edit, drag to reorder)"), TextRole::bodyMedium, TextTone::muted);
    hint->setAlignment(Qt::AlignCenter);
    stack->addWidget(hint);
    auto* list = new DisplayOrderList;
    list->setObjectName(name + QStringLiteral("-list"));
    stack->addWidget(list);
    if (beforeAdd)
        stack->addWidget(beforeAdd);
    QPushButton* adding = settingsAddButton(QStringLiteral("Add new"), name + QStringLiteral("-add"));
    // The list is the context object, so the connection ends with it and `add` is not called once
    // the list is gone.
    QObject::connect(adding, &QPushButton::clicked, list, std::move(add));
    stack->addWidget(adding, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    return list;
}

}  // namespace brelvo
