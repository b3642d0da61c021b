#include "features/settings/model/site_permissions.h"

#include "utils/dynamo_attributes.h"

namespace brelvo {

CapabilityRequirements siteCapabilityRequirements(const Site& site)
{
    CapabilityRequirements requirements;
    const QJsonObject perms = ddbValueToJson(site.storedItem.value(QStringLiteral("perms"))).toObject();
    for (auto entry = perms.begin(); entry != perms.end(); ++entry) {
        const std::optional<Capability> capability = capabilityFromDbCode(entry.key());
        const std::optional<Permissions> level = permissionsFromDbCode(entry.value().toString());
        if (capability && level)
            requirements[*capability] = *level;
    }
    return requirements;
}

}  // namespace brelvo
