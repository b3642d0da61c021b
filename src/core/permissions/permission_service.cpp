/*
 * Holds the permission rules as plain functions over values, with no waiting and no side effects.
 * A required level comes from the site's entries or a default, and evaluate compares it with the
 * level held. PermissionService::can uses the level stored in the service, while the free canNow
 * looks it up in the staff list first; both refuse everybody but an operator while the site is
 * loading.
 */
#include "core/permissions/permission_service.h"

#include <QRegularExpression>

#include <algorithm>

namespace brelvo {

QString StaffEntry::displayName() const
{
    if (!name.isEmpty())
        return name;
    return initials.isEmpty() ? username : initials;
}

std::optional<QString> StaffEntry::initialsOrDefault() const
{
    if (!initials.isEmpty())
        return initials;
    // Runs of blanks and blanks at the ends make no empty words, so no word lacks a letter.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    // "anna maria berg" gives "AM": the third word is not used, and a single word gives one
    // letter.
    QString letters = words[0].left(1).toUpper();
    if (words.size() >= 2)
        letters += words[1].left(1).toUpper();
    return letters;
}

Permissions requiredFor(Capability capability, const CapabilityRequirements& requirements)
{
    const auto entry = requirements.find(capability);
    return entry == requirements.end() ? Permissions::staff : entry->second;
}

Permissions requiredForPayRates(const CapabilityRequirements& requirements)
{
    const auto entry = requirements.find(Capability::viewPayRates);
    return entry == requirements.end() ? Permissions::admin : entry->second;
}

// With enforcement on and manager required, held staff fails (0 against 1), admin passes (2
// against 1) and no level fails. A requirement of staff passes even with nobody signed in.
bool evaluate(bool isAdmin, bool enforced, Permissions required, std::optional<Permissions> held)
{
    if (!enforced || isAdmin || required == Permissions::staff)
        return true;
    return held.has_value() && atLeast(*held, required);
}

// Pay rates need their own path because without an entry they default to admin, where the other
// capabilities fall to staff and so are open.
Permissions PermissionService::requiredLevelFor(Capability capability) const
{
    return capability == Capability::viewPayRates ? requiredForPayRates(requirements)
                                                  : requiredFor(capability, requirements);
}

bool PermissionService::can(Capability capability) const
{
    if (siteLoading && !isAdmin)
        return false;
    return evaluate(isAdmin, enforced, requiredLevelFor(capability), level);
}

bool canNow(const PermissionService& service, Capability capability,
            const std::optional<QString>& currentStaffId, const QList<StaffEntry>& staffList)
{
    if (service.siteLoading && !service.isAdmin)
        return false;
    std::optional<Permissions> held;
    if (currentStaffId) {
        const auto member = std::find_if(staffList.begin(), staffList.end(),
                                          [&](const StaffEntry& entry) { return entry.id == *currentStaffId; });
        // A member missing from the list keeps the service's level; with no staff id at all, held
        // stays none.
        held = member != staffList.end() ? std::optional(member->level()) : service.level;
    }
    return evaluate(service.isAdmin, service.enforced, service.requiredLevelFor(capability), held);
}

QList<Capability> unsatisfiableBars(const CapabilityRequirements& requirements,
                                    const QList<StaffEntry>& staffList)
{
    QList<Permissions> approvers;
    for (const StaffEntry& member : staffList) {
        if (member.enabled && member.hasPin)
            approvers.push_back(member.level());
    }
    QList<Capability> bars;
    for (const auto& [capability, required] : requirements) {
        // With no approvers this is false for every entry, so even an entry at staff level is
        // listed.
        const bool approvable = std::any_of(approvers.begin(), approvers.end(),
                                            [required = required](Permissions level) { return atLeast(level, required); });
        if (!approvable)
            bars.push_back(capability);
    }
    return bars;
}

}  // namespace brelvo
