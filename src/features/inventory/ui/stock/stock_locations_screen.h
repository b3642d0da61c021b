#pragma once

// The shop's storage locations with how many items each holds: add, rename (the items move with
// it), remove (asking where its items go) and adopt the names items use that the list lacks.
// Every change goes through `StockLocationsService`; the screen only asks and reports.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/services/stock/stock_locations_service.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace brelvo {

class StockRowList;
struct StockRowLook;

// The rows of the locations, in the merged order.
QList<StockRowLook> stockLocationRows(const QList<StockLocation>& locations);
// What a remove reports: "Dry store removed — 3 left with no location".
QString removedLocationMessage(const QString& name, int moved, const std::optional<QString>& destination);
// What a rename reports: "Cool room — 1 item moved with it", or "Renamed to Cool room".
QString renamedLocationMessage(const QString& name, int moved);

class StockLocationsScreen : public QWidget {
    Q_OBJECT
public:
    StockLocationsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent = nullptr);

    StockRowList* list() const { return m_list; }
    QPushButton* adoptButton() const { return m_adopt; }
    QLabel* emptyNote() const { return m_empty; }
    QToolButton* menuButton(const QString& name) const;

    // The add dialog without a name, else the rename dialog for it.
    void addOrRename(const std::optional<QString>& name);
    void remove(const StockLocation& location);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<StockLocation> locations() const;
    void redraw();
    void placeMenus();
    QCoro::Task<void> runAddOrRename(std::optional<QString> name);
    QCoro::Task<void> runRemove(StockLocation location);
    QCoro::Task<void> runAdopt();

    ProviderContainer& m_container;
    StockRowList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_adopt = nullptr;
    QWidget* m_fab = nullptr;
    QList<StockLocation> m_shown;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
