/*
 * Shows a spinner while a sign-in link's token is exchanged for a session, then routes the user
 * on. The first show event queues one task through the event loop. That task either leaves at once
 * because a user is already signed in, or awaits the authentication service and picks the next
 * route from its answer. The work runs in the page's task scope, whose token tells the coroutine
 * after the wait whether the page is still there.
 */
#include "features/auth/ui/link_sign_in/link_sign_in_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/progress_spinner.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/auth/services/authentication_service.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

LinkSignInScreen::LinkSignInScreen(ProviderContainer& container, QString token, QWidget* parent)
    : QWidget(parent), m_container(container), m_token(std::move(token)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "LinkSignInScreen"); })
{
    setObjectName(QStringLiteral("LinkSignInScreen"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ProgressSpinner(36, Clock::system(), this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* text = new QLabel(tr("Signing you in…"), this);
    setTextRole(text, TextRole::bodyLarge);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LinkSignInScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps the token from being
    // sent twice.
    if (m_started)
        return;
    m_started = true;
    // After the first frame, so the page is on screen before anything moves on.
    QTimer::singleShot(0, this, [this] { m_tasks.start(signIn()); });
}

QCoro::Task<void> LinkSignInScreen::signIn()
{
    const CancellationToken shown = m_tasks.token();
    ProviderContainer& container = m_container;
    if (container.read(currentUserIdProvider).has_value()) {
        container.read(appRouterProvider).go(QStringLiteral("/"));
        co_return;
    }
    bool signedIn = false;
    try {
        signedIn = co_await container.read(authenticationServiceProvider).signInWithLink(m_token);
    } catch (...) {
        signedIn = false;   // a network failure reads like a spent link
    }
    // With the page gone during the wait, neither the notice nor the navigation happens, so a late
    // answer cannot pull the user off another page.
    if (!shown)
        co_return;
    if (!signedIn)
        appMessengerKey.showSnackBar(linkFailed);
    // go, not push: Back never returns to this page.
    container.read(appRouterProvider).go(signedIn ? QStringLiteral("/") : QStringLiteral("/welcome"));
}

}  // namespace brelvo
