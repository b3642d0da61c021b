/*
 * Tells the user that the typed address has no account and offers ways onward. The constructor
 * reads the held address once and builds the page around that copy. Going back to the welcome
 * page, with the same address or a corrected one, runs through backToWelcome, while sign-up
 * navigates directly and leaves the held address in place.
 */
#include "features/auth/ui/no_account/no_account_screen.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "base/di/provider_container.h"
#include "features/auth/services/sign_in_holders.h"
#include "features/auth/ui/frame/auth_frame.h"
#include "features/auth/ui/frame/auth_page_parts.h"
#include "features/auth/ui/identifier_input/email_suggestion.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace brelvo {

NoAccountScreen::NoAccountScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("NoAccountScreen"));
    QVBoxLayout* layout = authPageColumn(this);
    QWidget* content = layout->parentWidget();

    // A missing value and an empty one are treated alike: both take the redirect below, where the
    // accessors for the page's widgets keep returning null.
    const QString address = container.read(signupCandidateEmailProvider).value_or(QString());
    if (address.isEmpty()) {
        layout->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
        // Navigation waits for the event loop, so the router is not called while this page is
        // still being constructed. With this as context, the call is dropped if the page is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome)); });
        return;
    }

    layout->addWidget(new AuthLogo(40, content), 0, Qt::AlignHCenter);
    layout->addWidget(authHeading(tr("We can't find an account for"), content));
    m_address = new AuthToneBox(StatusTone::info, PosIcon::email, address, std::nullopt, content);
    // The box is a button type, but nothing is connected to it here, so it is kept out of the tab
    // order.
    m_address->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_address);
    if (const std::optional<QString> suggestion = suggestEmailCorrection(address)) {
        m_suggestion = new AuthToneBox(StatusTone::actionRequired, PosIcon::lightbulb,
                                       tr("Did you mean ") + *suggestion + QStringLiteral("?"), std::nullopt, content);
        m_suggestion->setCursor(Qt::PointingHandCursor);
        // The correction is captured by value because the optional ends with this block, long
        // before a click.
        connect(m_suggestion, &QAbstractButton::clicked, this, [this, corrected = *suggestion] { backToWelcome(corrected); });
        layout->addWidget(m_suggestion);
    }
    m_signUp = new AuthPrimaryButton(tr("Create an account"), content);
    connect(m_signUp, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(routeName(AppRoute::signUp)); });
    layout->addWidget(m_signUp);
    m_differentEmail = authOutlinedButton(tr("Use a different email"), content);
    m_differentEmail->setIcon(posIcon(PosIcon::arrowBack));
    connect(m_differentEmail, &QPushButton::clicked, this, [this, address] { backToWelcome(address); });
    layout->addWidget(m_differentEmail);
}

void NoAccountScreen::backToWelcome(const QString& address)
{
    // Both held values are set before navigating, so a page built by goNamed already finds the
    // prefill and no leftover candidate.
    setHeld(m_container, welcomePrefillProvider, address);
    setHeld(m_container, signupCandidateEmailProvider, std::nullopt);
    m_container.read(appRouterProvider).goNamed(routeName(AppRoute::welcome));
}

}  // namespace brelvo
