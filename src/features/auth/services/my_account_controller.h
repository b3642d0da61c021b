#pragma once

#include "base/di/notifier_provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brelvo {

class ProviderContainer;

// The account page's one state: idle, an operation running, or the last one failed.
struct MyAccountState {
    enum class Kind { idle, loading, failed };
    Kind kind = Kind::idle;
    std::exception_ptr error;   // with `failed` only

    bool isLoading() const { return kind == Kind::loading; }
};

// The signed-in user's own changes: name, e-mail address (after a code the sign-in service sent to
// the new address), password, and signing out. Every operation but the password change shows in
// the state while it runs; each also hands its failure to the caller.
class MyAccountController : public Notifier<MyAccountState> {
public:
    static inline const QString phoneSwitchedOff = QStringLiteral(
        "Text-message codes are switched off, so a phone number cannot be verified for now. Email is the "
        "verification channel.");

    // `currentPassword` none sets a first password. Both go to the service as given.
    QCoro::Task<void> changePassword(std::optional<QString> currentPassword, QString newPassword);
    QCoro::Task<void> sendEmailVerification(QString address);
    QCoro::Task<void> verifyAndUpdateEmail(QString address, QString code);
    QCoro::Task<void> sendPhoneVerification();
    QCoro::Task<void> verifyAndUpdatePhone();
    QCoro::Task<void> updateProfile(QString firstName, QString lastName);
    QCoro::Task<void> signOut();

protected:
    MyAccountState build(Ref& ref) override;

private:
    // Loading while `work` runs, then idle or failed; the failure is rethrown to the caller.
    QCoro::Task<void> tracked(QCoro::Task<void> work);

    ProviderContainer* m_container = nullptr;
};

inline const NotifierProvider<MyAccountController> myAccountControllerProvider{AutoDispose};

}  // namespace brelvo
