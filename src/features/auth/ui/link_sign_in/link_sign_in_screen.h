#pragma once

#include "base/async/task_scope.h"

#include <QWidget>

namespace brelvo {

class ProviderContainer;

// The page of a sign-in link ("/link?t=…"): signs in with the token once it is shown, then goes
// home, or to the welcome page with a notice when the link is used, expired or unknown. A user
// already signed in goes home and the token is not used.
class LinkSignInScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString linkFailed = QStringLiteral("That link has been used or has expired.");

    LinkSignInScreen(ProviderContainer& container, QString token, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> signIn();

    ProviderContainer& m_container;
    QString m_token;
    bool m_started = false;
    TaskScope m_tasks;
};

}  // namespace brelvo
