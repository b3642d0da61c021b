#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace brelvo {

// The one sign-out question, shared by the account button and the menu. Only a yes signs out,
// and the sign-out is awaited; a no or a dismissal leaves everyone signed in. A sign-out that
// could not finish says so in a snack bar over the window.
QCoro::Task<void> confirmSignOut(QWidget* context, std::function<QCoro::Task<void>()> signOut);

}  // namespace brelvo
