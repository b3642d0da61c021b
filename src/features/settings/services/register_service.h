#pragma once

// Opening and closing a register, site changes made through the site service, and the choice
// of the register this device sells on, which is the device's own.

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

    // Opened now by the signed-in user with that float and note.
    QCoro::Task<void> openRegister(QString registerId, double openingFloat, QString note);
    // Closed now by the signed-in user, linked to the cash-up made for this close.
    QCoro::Task<void> closeRegister(QString registerId, QString note, QString cashupId, double amount);
    // `stateWord` is "OPEN" or "CLOSE". Throws RegisterNotFoundException, NoSignedInUserException
    // or "Unknown register state" from the change, before anything is written.
    QCoro::Task<void> setRegisterState(QString registerId, QString stateWord, QString note, double amount,
                                       std::optional<QString> cashupId);

    // None clears the choice. The site record is not touched.
    void switchRegister(std::optional<QString> registerId);

private:
    ProviderContainer& m_container;
};

inline const Provider<RegisterService> registerServiceProvider{
    [](Ref& ref) { return std::make_unique<RegisterService>(ref.container()); }};

}  // namespace brelvo
