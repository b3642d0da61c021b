/*
 * Saves, deletes and re-rosters staff members as coroutines of one shape: fetch the member again,
 * work from that reading, write to the remote repository, then invalidate a provider so that
 * readers load anew. The controller may be destroyed while one is suspended, so each takes a token
 * before its first wait and asks it before touching m_state or m_container again. Saving and
 * deleting report through m_state, while the roster switch reports only through its result.
 */
#include "features/settings/services/staff_edit_controller.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/services/staff_level_gate.h"

#include <algorithm>

namespace brelvo {

StaffEditController::StaffEditController(ProviderContainer& container) : m_container(container) {}

StaffEditController::~StaffEditController()
{
    // Tells suspended coroutines that this object is gone; a write already under way is not called
    // back.
    m_mounted.cancel();
}

// Falls back to the caller's copy both when the read throws and when the repository has no such
// member, so callers get a member to work from either way.
QCoro::Task<Staff> StaffEditController::freshest(Staff staff)
{
    try {
        QCoro::Task<std::optional<Staff>> reading = m_container.read(staffRemoteRepositoryProvider).fetchStaff(staff.id);
        if (std::optional<Staff> stored = co_await std::move(reading))
            co_return *stored;
    } catch (...) {
        // The member as the caller has it is the best there is.
    }
    co_return staff;
}

QCoro::Task<std::optional<Staff>> StaffEditController::upsertStaff(StaffEdit edit)
{
    const CancellationToken mounted = m_mounted.token();
    const QString username = edit.username.trimmed();
    // A new member starts from a created record; from here on edit.staff tells adding from
    // editing.
    Staff base = edit.staff ? co_await freshest(*edit.staff)
                            : Staff::create(StaffFields{.username = username}, m_container.read(clockProvider));
    if (mounted.isCancelled())
        co_return std::nullopt;

    StaffChanges changes;
    changes.username = username;
    changes.name = edit.name.trimmed();
    changes.initials = edit.initials.trimmed();
    changes.email = edit.email.trimmed();
    changes.phone = edit.phone.trimmed();
    if (edit.pin)
        changes.pin = edit.pin->trimmed();
    changes.enabled = edit.enabled;
    changes.onRoster = edit.onRoster;
    changes.permissions = edit.permissions;
    changes.roles = edit.roles;
    changes.employmentType = edit.employmentType;
    changes.clearEmploymentType = edit.clearEmploymentType;
    changes.maxHoursPerWeek = edit.maxHoursPerWeek;
    changes.clearMaxHours = edit.clearMaxHours;
    changes.availability = edit.availability;
    changes.availabilityExceptions = edit.availabilityExceptions;
    // The write carries this whole record, so fields the dialog does not send come from base.
    const Staff record = base.copyWith(changes);

    // Against the member as stored, not only the fields the dialog sends.
    const Permissions stored = edit.staff ? base.level() : Permissions::staff;
    const bool enforced = m_container.read(permissionServiceProvider).enforced;
    const StaffEditor editor = currentStaffEditor(m_container);
    // Compares results, not requests: sending the level the member already has is no change.
    const bool levelOrPin = record.level() != stored || record.pinHash != base.pinHash;
    // The first refusal wins. With PINs enforced, a manager who edits an admin stops here, even
    // for a new phone number; one who edits a staff member goes on to the level rules.
    std::optional<QString> refusal = edit.staff ? memberChangeRefusal(editor, enforced, stored) : std::nullopt;
    if (!refusal)
        refusal = staffLevelRefusal(editor, enforced, edit.staff ? std::optional(base.id) : std::nullopt, stored,
                                    record.level());
    if (!refusal && edit.staff)
        refusal = unguardedChangeRefusal(editor, enforced, levelOrPin);
    // A new member counts as a change only when added above staff level, so adding plain staff
    // passes while PINs are off.
    if (!refusal && !edit.staff)
        refusal = unguardedChangeRefusal(editor, enforced, record.level() != Permissions::staff);
    if (refusal) {
        m_state = State{Status::failed, std::make_exception_ptr(StaffLevelRefusedException(*refusal))};
        co_return std::nullopt;
    }

    // Set only after the rules pass, so a refusal goes straight to failed without showing loading.
    m_state = State{Status::loading, {}};
    std::exception_ptr failure;
    try {
        QCoro::Task<void> writing = m_container.read(staffRemoteRepositoryProvider).upsertStaff(record);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // m_state and m_container are out of reach now, but the caller still learns whether the write
    // went through.
    if (mounted.isCancelled())
        co_return failure ? std::nullopt : std::optional(record);
    if (failure) {
        m_state = State{Status::failed, failure};
        co_return std::nullopt;
    }
    m_container.invalidate(staffRemoteRepositoryProvider);
    m_state = State{Status::done, {}};
    // Only a changed level is logged: a new manager differs from the staff level assumed for
    // newcomers, a new plain staff member does not. m_state is already done, so the page need not
    // wait for the log.
    if (record.level() != stored) {
        QCoro::Task<void> logging = m_container.read(auditServiceProvider)
                                        .logEvent(AuditAction::userUpdated,
                                                  QJsonObject{{"staffId", record.id}, {"level", memberName(record.level())}},
                                                  QStringLiteral("STAFF"), record.id);
        co_await std::move(logging);
    }
    co_return record;
}

bool StaffEditController::isUsernameUnique(const std::optional<Staff>& staff, const QString& name) const
{
    // Keeping one's own name passes even before the list has loaded.
    if (staff && staff->username == name)
        return true;
    const QList<Staff>* list = m_container.read(staffListFutureProvider).valueOrNull();
    if (!list)
        throw AppException(QStringLiteral("The staff list has not loaded yet"));
    return std::none_of(list->begin(), list->end(), [&](const Staff& member) { return member.username == name; });
}

QCoro::Task<void> StaffEditController::deleteStaff(Staff staff)
{
    const CancellationToken mounted = m_mounted.token();
    const Staff stored = co_await freshest(std::move(staff));
    if (mounted.isCancelled())
        co_return;
    // Judged on the stored level, since the caller's copy may predate a promotion.
    if (const std::optional<QString> refusal =
            memberChangeRefusal(currentStaffEditor(m_container), m_container.read(permissionServiceProvider).enforced,
                                stored.level())) {
        m_state = State{Status::failed, std::make_exception_ptr(StaffLevelRefusedException(*refusal))};
        co_return;
    }
    staff = stored;
    m_state = State{Status::loading, {}};
    std::exception_ptr failure;
    try {
        QCoro::Task<void> deleting = m_container.read(staffRemoteRepositoryProvider).deleteStaff(staff);
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted.isCancelled())
        co_return;
    if (!failure)
        m_container.invalidate(staffRemoteRepositoryProvider);
    m_state = State{failure ? Status::failed : Status::done, failure};
}

QCoro::Task<bool> StaffEditController::setOnRoster(Staff staff, bool onRoster)
{
    const CancellationToken mounted = m_mounted.token();
    const Staff base = co_await freshest(std::move(staff));
    if (mounted.isCancelled())
        co_return false;
    const Staff record = base.copyWith(StaffChanges{.onRoster = onRoster});
    try {
        QCoro::Task<void> writing = m_container.read(staffRemoteRepositoryProvider).upsertStaff(record);
        co_await std::move(writing);
    } catch (...) {
        co_return false;
    }
    if (mounted.isCancelled())
        co_return true;
    if (const std::optional<QString> siteId = m_container.read(currentSiteIdProvider)) {
        try {
            StaffLocalRepository& local = m_container.read(staffLocalRepositoryProvider);
            QList<Staff> cached = local.fetchStaff(*siteId);
            // Replaced in place, which keeps the list's order; a member missing from the cache is
            // not added.
            for (Staff& member : cached)
                if (member.id == record.id)
                    member = record;
            local.setStaff(*siteId, cached);
        } catch (...) {
            // The cloud holds the change; the device copy catches up on the next read.
        }
    }
    // Comes after the cache write, so a reload that reads the device copy finds the new value.
    m_container.invalidate(staffListFutureProvider);
    co_return true;
}

const Provider<StaffEditController> staffEditControllerProvider{
    [](Ref& ref) { return std::make_unique<StaffEditController>(ref.container()); }};

}  // namespace brelvo
