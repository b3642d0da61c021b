#pragma once

#include "base/di/provider.h"

#include <QString>

namespace brelvo {

// The one writer of the account and site this device works for. The site choice and a sign-in
// link that names a site open one; changing site, a site that no longer exists and signing out
// leave it. The bookkeeping (current_session.h) then clears the account and the register.
class SiteSession {
public:
    explicit SiteSession(ProviderContainer& container) : m_container(container) {}

    // The account first: whatever follows the site id reads the matching account.
    void openSite(const QString& accountId, const QString& siteId);
    void leaveSite();

private:
    ProviderContainer& m_container;
};

inline const Provider<SiteSession> siteSessionProvider{[](Ref& ref) { return SiteSession(ref.container()); }};

}  // namespace brelvo
