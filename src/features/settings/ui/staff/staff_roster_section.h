#pragma once

// The rostering part of the user dialog: on the roster or not, roles, employment, the weekly hour
// limit, weekly availability and dated exceptions, all changed in the shared draft.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "features/settings/model/staff_roster_draft.h"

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
    StaffRosterSection(std::shared_ptr<StaffRosterDraft> draft, QStringList siteRoles, QWidget* parent = nullptr);
    ~StaffRosterSection() override;

    const StaffRosterDraft& draft() const { return *m_draft; }
    void addTypedRole();

private:
    // A row of a list by its place: its buttons act on that place, so a row moved up is built again.
    template <typename Record>
    struct Placed {
        int index = 0;
        Record record;
        bool operator==(const Placed&) const = default;
    };

    void setupRosterSwitch(QVBoxLayout* layout);
    void setupRoles(QVBoxLayout* layout);
    void setupTerms(QVBoxLayout* layout);
    void setupAvailability(QVBoxLayout* layout);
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
    // The role chips, the weekly rows and the dated exceptions, each kept while it reads the same.
    QWidget* m_chipRow;
    std::optional<KeyedWidgets<QPushButton>> m_chips;
    std::optional<KeyedLooks<QWidget, Placed<AvailabilityWindow>>> m_windows;
    std::optional<KeyedLooks<QWidget, Placed<AvailabilityException>>> m_exceptions;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
