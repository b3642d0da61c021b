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
    // flag. Every step runs: one that fails goes to the error log and the rest go on, so a
    // failure never leaves the user signed in.
    QCoro::Task<void> signOut();

private:
    ProviderContainer& m_container;
};

inline const Provider<AuthenticationService> authenticationServiceProvider{
    [](Ref& ref) { return std::make_unique<AuthenticationService>(ref.container()); }};

}  // namespace brelvo
