#pragma once

// What the storefront screen shows of the stored profile: the two photos' keys, the layout
// chosen, the text of each details field by its name and the listing switch.

#include "features/settings/model/pub_profile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// The layouts customers browse by, in the screen's order; the first, stored as none, is automatic.
struct StorefrontLayout {
    const char* title;
    const char* subtitle;
    std::optional<QString> stored;
};
const QList<StorefrontLayout>& storefrontLayouts();

// The address fields' names, in the form's order.
const QStringList& storefrontAddressFields();

struct StorefrontView {
    std::optional<QString> logoKey;
    std::optional<QString> heroKey;
    int layout = -1;  // in `storefrontLayouts`; -1 for a stored layout of another name
    // "tagline", "blurb", "phone", "hours", then the address fields; empty for none stored.
    QList<std::pair<QString, QString>> fields;
    bool listed = false;

    static StorefrontView of(const PubProfile& profile);
};

}  // namespace brelvo
