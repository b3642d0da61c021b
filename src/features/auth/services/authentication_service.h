#pragma once

#include "core/di/provider.h"

#include <QCoro/QCoroTask>

namespace brelvo {

class ProviderContainer;

// Signing the user out of this device.
class AuthenticationService {
public:
    explicit AuthenticationService(ProviderContainer& container) : m_container(container) {}

    // Forgets the cloud session, the cached site and the stored session keys, then clears the
    // staff member (no audit entry: the session ends, not a shift), the user and the operator
    // flag. A failing step stops there and reaches the caller, so nothing claims a sign-out
    // that did not happen.
    QCoro::Task<void> signOut();

private:
    ProviderContainer& m_container;
};

inline const Provider<AuthenticationService> authenticationServiceProvider{
    [](Ref& ref) { return std::make_unique<AuthenticationService>(ref.container()); }};

}  // namespace brelvo
