#pragma once

// The rostering part of the user dialog: on the roster or not, roles, employment, the weekly hour
// limit, weekly availability and dated exceptions, all changed in the shared draft.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/staff_roster_draft.h"
#include "features/settings/services/staff_roster_view.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PosSwitch;

class StaffRosterSection : public QWidget {
    Q_OBJECT
public:
    // The date pickers open on today by `clock`, in its zone.
    StaffRosterSection(std::shared_ptr<StaffRosterDraft> draft, QStringList siteRoles, const Clock& clock,
                       QWidget* parent = nullptr);
    ~StaffRosterSection() override;

    const StaffRosterDraft& draft() const { return *m_draft; }
    void addTypedRole();

private:
    void setupRosterSwitch(QVBoxLayout* layout);
    void setupRoles(QVBoxLayout* layout);
    void setupTerms(QVBoxLayout* layout);
    void setupAvailability(QVBoxLayout* layout);
    void redraw();
    QDate today() const;
    QWidget* windowRow(const RosterWindowLook& look);
    QWidget* exceptionRow(const RosterExceptionLook& look);
    QCoro::Task<void> pickWindowTime(int index, bool start);
    QCoro::Task<void> pickExceptionTime(int index, bool start);
    QCoro::Task<void> pickExceptionDate(int index);
    QCoro::Task<void> addException();

    std::shared_ptr<StaffRosterDraft> m_draft;
    QStringList m_siteRoles;
    const Clock& m_clock;
    PosSwitch* m_onRoster;
    QComboBox* m_employment;
    QLineEdit* m_maxHours;
    QLineEdit* m_role;
    // The role chips, the weekly rows and the dated exceptions, each kept while it reads the same.
    QWidget* m_chipRow;
    std::optional<KeyedWidgets<QPushButton>> m_chips;
    std::optional<KeyedLooks<QWidget, RosterWindowLook>> m_windows;
    std::optional<KeyedLooks<QWidget, RosterExceptionLook>> m_exceptions;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
