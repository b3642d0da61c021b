#pragma once

// Sends the new password with the proven reset code, then signs the user in with it.

#include "base/async/cancellation_token.h"
#include "base/di/provider_family.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct ResetPasswordState {
    bool isLoading = false;
    std::optional<QString> error;
};

enum class ResetOutcome {
    failed,        // the state's error says why; the code is kept unless it expired
    signedIn,      // the new password is in force and the user is signed in with it
    resetOnly,     // the new password is in force and the code spent, but the sign-in failed
};

class ResetPasswordController : public QObject {
    Q_OBJECT
public:
    ResetPasswordController(ProviderContainer& container, QString identifier);
    ~ResetPasswordController() override;

    const ResetPasswordState& state() const { return m_state; }
    // The password goes as typed.
    QCoro::Task<ResetOutcome> resetPassword(QString newPassword);

signals:
    void changed();

private:
    // Every change clears the error unless it sets one.
    void update(bool loading, std::optional<QString> error = std::nullopt);

    ProviderContainer& m_container;
    QString m_identifier;
    ResetPasswordState m_state;
    CancellationSource m_alive;   // cancelled when the controller goes, so its coroutines stop
};

// One controller per identifier, dropped with the page that shows it.
extern const ProviderFamily<ResetPasswordController, QString> resetPasswordControllerProvider;

}  // namespace brelvo
