/*
 * Shows the update offer and passes the staff's choice to the update service. The banner keeps no
 * offer of its own: it watches the provider and shows or hides its body to match, so "Later"
 * disappears through the state it changes. Installing first goes through a confirming dialog, run
 * as a task of the widget.
 */
#include "features/app_update/ui/app_update_banner.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "features/app_update/services/app_update_service.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QPushButton>

namespace brelvo {

AppUpdateBanner::AppUpdateBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_body(new QWidget),
      m_banner(new StatusBanner(StatusTone::actionRequired,
                                QStringLiteral("Install it when the till is free. It takes about a minute."),
                                {.title = QStringLiteral("A new version of Brelvo is ready"),
                                 .glyph = PosIcon::systemUpdate})),
      m_later(new QPushButton(QStringLiteral("Later"))),
      m_install(new QPushButton(QStringLiteral("Install now"))),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "AppUpdateBanner"); })
{
    setObjectName(QStringLiteral("AppUpdateBanner"));
    // The outer widget stays shown with no margins, so a hidden body takes no room at all.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(12, 8, 12, 0);
    column->setSpacing(4);
    column->addWidget(m_banner);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_later->setProperty("variant", "text");
    actions->addWidget(m_later);
    actions->addWidget(m_install);
    column->addLayout(actions);
    // Nothing is shown until the watched state holds an offer.
    m_body->hide();

    connect(m_later, &QPushButton::clicked, this,
            [this] { m_container.read(appUpdateProvider.notifier()).later(); });
    connect(m_install, &QPushButton::clicked, this, [this] { m_tasks.start(confirmInstall()); });
    m_consumer.watch(appUpdateProvider, [this](const std::optional<AppUpdateReady>& ready) {
        // Covers three cases: no offer, an offer put off with "Later", and one to show.
        m_body->setVisible(ready && !ready->hidden);
    });
}

bool AppUpdateBanner::offers() const
{
    // isHidden() gives the body's own setting; isVisible() would also be false while a parent
    // window is not shown.
    return !m_body->isHidden();
}

QCoro::Task<void> AppUpdateBanner::confirmInstall()
{
    // Taken before the dialog opens, because the banner may be destroyed while the question is
    // still up.
    const CancellationToken alive = m_tasks.token();
    const std::optional<bool> answer = co_await showAlertDialog(
        this, QStringLiteral("Install the update now?"),
        QStringLiteral("Finish any sale first. Brelvo closes, the installer replaces it, then Brelvo opens again."),
        QStringLiteral("Not now"), QStringLiteral("Install"));
    // A dialog closed without an answer gives none, which counts as "Not now".
    if (!alive || answer != true)
        co_return;
    // None means there is nothing to report: the installer was started, or the offer was already
    // gone.
    if (const std::optional<QString> refusal = m_container.read(appUpdateProvider.notifier()).install())
        SnackBar::showOn(this, QStringLiteral("Update not installed: ") + *refusal, SnackBar::Tone::danger);
}

}  // namespace brelvo
