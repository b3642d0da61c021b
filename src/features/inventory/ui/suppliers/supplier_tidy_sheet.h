#pragma once

// Turns the supplier names typed on receiving checks into suppliers in one step: each group of
// spellings becomes one supplier (found or made) carrying them as other names, so its old
// records count for it. Note-like names start unticked.

#include "base/async/task_scope.h"
#include "features/food_safety/services/supplier_checks.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace brelvo {

class ProviderContainer;

// "1 record", or "3 records, written as "Fresh Co", "fresh  co"" for several spellings.
QString tidySpellings(const NameGroup& group);
// The supplier's other names with the group's spellings added: trimmed, none equal by key to
// the supplier's name, none twice.
QStringList mergedOtherNames(const QString& supplierName, QStringList otherNames, const QStringList& spellings);

class SupplierTidySheet : public QWidget {
    Q_OBJECT
public:
    // `done` is called once the groups are added, with how many.
    SupplierTidySheet(ProviderContainer& container, QList<NameGroup> groups, std::function<void(int)> done,
                      QWidget* parent = nullptr);

    QCheckBox* tick(int index) const { return m_ticks.value(index); }
    QLineEdit* nameBox(int index) const { return m_names.value(index); }
    QPushButton* addButton() const { return m_add; }
    bool busy() const { return m_busy; }
    void add();

private:
    void redraw();
    QCoro::Task<void> runAdd();

    ProviderContainer& m_container;
    QList<NameGroup> m_groups;
    std::function<void(int)> m_done;
    QList<QCheckBox*> m_ticks;
    QList<QLineEdit*> m_names;
    QPushButton* m_add = nullptr;
    bool m_busy = false;
    TaskScope m_tasks;  // last: goes first
};

// Opens the sheet over `context`'s window; a finished add closes it and says how many it added.
QCoro::Task<void> showSupplierTidySheet(ProviderContainer& container, QWidget* context, QList<NameGroup> groups);

}  // namespace brelvo
