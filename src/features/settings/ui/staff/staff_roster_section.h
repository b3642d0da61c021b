#pragma once

// The rostering part of the user dialog: on the roster or not, roles, employment, the weekly hour
// limit, weekly availability and dated exceptions, all changed in the shared draft.

#include "base/async/task_scope.h"
#include "features/settings/model/staff_roster_draft.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace brelvo {

class PosSwitch;

class StaffRosterSection : public QWidget {
    Q_OBJECT
public:
    StaffRosterSection(std::shared_ptr<StaffRosterDraft> draft, QStringList siteRoles, QWidget* parent = nullptr);
    ~StaffRosterSection() override;

    const StaffRosterDraft& draft() const { return *m_draft; }
    void addTypedRole();

private:
    void redraw();
    QWidget* windowRow(int index);
    QWidget* exceptionRow(int index);
    QCoro::Task<void> pickWindowTime(int index, bool start);
    QCoro::Task<void> pickExceptionTime(int index, bool start);
    QCoro::Task<void> pickExceptionDate(int index);
    QCoro::Task<void> addException();

    std::shared_ptr<StaffRosterDraft> m_draft;
    QStringList m_siteRoles;
    PosSwitch* m_onRoster;
    QComboBox* m_employment;
    QLineEdit* m_maxHours;
    QLineEdit* m_role;
    QVBoxLayout* m_chips;
    QVBoxLayout* m_windows;
    QVBoxLayout* m_exceptions;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
