#pragma once

// Opening a register, as a site change through the site service, and the choice of the register
// this device sells on, which is the device's own. A register is closed only together with its
// cash-up (`CashupService::addCashup`, `SiteService::closeRegister`).

#include "base/di/provider.h"
#include "base/di/provider_container.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class RegisterService {
public:
    explicit RegisterService(ProviderContainer& container) : m_container(container) {}

    // Opened now by the signed-in user with that float and note. A register the stored site
    // holds open already (another till opened it, this till's copy was stale) keeps its session:
    // its time, user and float. Throws RegisterNotFoundException or NoSignedInUserException
    // before anything is written.
    QCoro::Task<void> openRegister(QString registerId, double openingFloat, QString note);

    // None clears the choice. The site record is not touched.
    void switchRegister(std::optional<QString> registerId);

private:
    ProviderContainer& m_container;
};

inline const Provider<RegisterService> registerServiceProvider{
    [](Ref& ref) { return std::make_unique<RegisterService>(ref.container()); }};

}  // namespace brelvo
