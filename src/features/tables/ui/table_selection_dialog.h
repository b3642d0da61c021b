#pragma once

// The table choice for the current sale. The floor plans are not drawn here yet: the tables of
// every plan show as one button each.

#include "base/di/provider_container.h"
#include "features/tables/model/restaurant_table.h"
#include "features/tables/ui/table_selection_hooks.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class QToolButton;
class QPushButton;

namespace brelvo {

class TableSelectionDialog : public QDialog {
    Q_OBJECT
public:
    TableSelectionDialog(const QList<RestaurantTable>& tables, const std::optional<QString>& currentTableId,
                         QWidget* parent);

    // The button of a table, named "table-" and its id.
    QPushButton* tableButton(const QString& tableId) const;
    QToolButton* closeButton() const { return m_close; }
    const std::optional<RestaurantTable>& picked() const { return m_picked; }

private:
    void pick(const RestaurantTable& table);

    QToolButton* m_close;
    std::optional<RestaurantTable> m_picked;
};

}  // namespace brelvo
