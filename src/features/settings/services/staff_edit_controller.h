#pragma once

// The one writer of staff records for the settings pages and the roster: each change starts from
// the member as stored now, keeps its id and date, and makes the site's staff list load again.

#include "base/async/cancellation_token.h"
#include "base/di/provider.h"
#include "features/settings/model/staff.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace brelvo {

// What the user dialog saves. `pin` is a newly chosen PIN; none keeps the stored one. The other
// optional fields keep the stored value when none; the clear flags win over a value.
struct StaffEdit {
    std::optional<Staff> staff;   // none adds a member
    QString username;
    QString name;
    QString initials;
    QString email;
    QString phone;
    std::optional<QString> pin{};
    bool enabled = false;
    std::optional<bool> onRoster{};
    std::optional<QList<Permissions>> permissions{};
    std::optional<QStringList> roles{};
    std::optional<EmploymentType> employmentType{};
    bool clearEmploymentType = false;
    std::optional<int> maxHoursPerWeek{};
    bool clearMaxHours = false;
    std::optional<QList<AvailabilityWindow>> availability{};
    std::optional<QList<AvailabilityException>> availabilityExceptions{};
};

class StaffEditController {
public:
    enum class Status { done, loading, failed };
    struct State {
        Status status = Status::done;
        std::exception_ptr error;
    };

    explicit StaffEditController(ProviderContainer& container);
    ~StaffEditController();
    StaffEditController(const StaffEditController&) = delete;
    StaffEditController& operator=(const StaffEditController&) = delete;

    // The member as written, or none when the write failed or the level rules refused it (the
    // failure is in `state`).
    QCoro::Task<std::optional<Staff>> upsertStaff(StaffEdit edit);
    // Exact names, letter case counts; throws when the staff list has no value yet.
    bool isUsernameUnique(const std::optional<Staff>& staff, const QString& name) const;
    // Never throws: a failure ends in `state`.
    QCoro::Task<void> deleteStaff(Staff staff);
    // True once written to the cloud table; false, with nothing changed here, when that failed.
    QCoro::Task<bool> setOnRoster(Staff staff, bool onRoster);

    const State& state() const { return m_state; }

private:
    QCoro::Task<Staff> freshest(Staff staff);

    ProviderContainer& m_container;
    State m_state;
    CancellationSource m_mounted;   // cancelled when the container disposes the controller
};

extern const Provider<StaffEditController> staffEditControllerProvider;

}  // namespace brelvo
