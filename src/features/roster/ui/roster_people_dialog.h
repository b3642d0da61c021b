#pragma once

// "Who is on the roster": a tick per enabled member, each saved as it is ticked.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/settings/model/staff.h"

#include <QDialog>
#include <QHash>

#include <QCoro/QCoroTask>

class QCheckBox;
class QVBoxLayout;

namespace brelvo {

class RosterPeopleDialog : public QDialog {
    Q_OBJECT
public:
    RosterPeopleDialog(ProviderContainer& container, QWidget* parent);

    // The box of a member's id, null when the member is not listed.
    QCheckBox* boxFor(const QString& staffId) const;
    int rowCount() const { return m_boxes.size(); }

private:
    void showRows();

    ProviderContainer& m_container;
    QList<Staff> m_staff;
    QHash<QString, bool> m_pending;
    QVBoxLayout* m_rows = nullptr;
    QHash<QString, QCheckBox*> m_boxes;
    ProviderConsumer m_reads;
};

// Opens the dialog over `context`'s window; completes when it closes.
QCoro::Task<void> showRosterPeopleDialog(ProviderContainer& container, QWidget* context);

}  // namespace brelvo
