#pragma once

#include "core/permissions/permissions.h"

#include <QString>

#include <optional>

namespace brelvo {

// Access an override opened for one part of the application, at the approver's level.
struct ElevatedAccess {
    QString pathPrefix;
    Permissions level = Permissions::staff;

    bool operator==(const ElevatedAccess&) const = default;
};

// Holds at most one elevated access. It never outlives the staff member it was granted to.
class ElevatedAccessHolder {
public:
    const std::optional<ElevatedAccess>& current() const { return m_access; }
    void set(ElevatedAccess access) { m_access = std::move(access); }
    void clear() { m_access.reset(); }

    // Told of every change of the current staff member; any change drops the access.
    void followStaff(const std::optional<QString>& staffId)
    {
        if (staffId != m_staffId)
            m_access.reset();
        m_staffId = staffId;
    }

private:
    std::optional<ElevatedAccess> m_access;
    std::optional<QString> m_staffId;
};

}  // namespace brelvo
