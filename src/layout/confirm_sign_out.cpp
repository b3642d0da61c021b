/*
 * Asks in an alert dialog whether to sign out, runs the passed-in sign-out only after a yes, and
 * turns an incomplete sign-out into a message for the user.
 */
#include "layout/confirm_sign_out.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_messenger.h"
#include "exceptions/session_exceptions.h"

namespace brelvo {

QCoro::Task<void> confirmSignOut(QWidget* context, std::function<QCoro::Task<void>()> signOut)
{
    const QString title = QStringLiteral("Are you sure?");
    const std::optional<QString> cancel = QStringLiteral("Cancel");
    const std::optional<QString> confirm = QStringLiteral("Sign out");
    QCoro::Task<std::optional<bool>> asking = showAlertDialog(context, title, std::nullopt, cancel, confirm);
    const std::optional<bool> answer = co_await asking;
    // An empty optional also differs from true, so a dismissed dialog ends here just as a false
    // answer does.
    if (answer != true)
        co_return;
    QCoro::Task<void> signingOut = signOut();
    try {
        co_await signingOut;
    } catch (const SignOutIncompleteException& incomplete) {
        // The menu has gone with the signed-in screens; the sentence shows over the window.
        appMessengerKey.showSnackBar(incomplete.userMessage());
    }
}

}  // namespace brelvo
