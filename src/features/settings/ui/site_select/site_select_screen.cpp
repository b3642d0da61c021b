#include "features/settings/ui/site_select/site_select_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/text_buttons.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/site_session.h"
#include "base/di/provider_container.h"
#include "core/theme/text_role.h"
#include "features/auth/services/authentication_service.h"
#include "features/settings/data/site_remote_repository.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kSiteListWidth = 600;

enum class SiteRecord { present, missing };

// Only a read that answers "no such site" counts as missing: offline, a site opens as it is.
QCoro::Task<SiteRecord> siteRecordOf(ProviderContainer& container, QString accountId, QString siteId)
{
    try {
        QCoro::Task<std::optional<Site>> reading =
            container.read(siteRemoteRepositoryProvider).fetchSite(std::move(accountId), std::move(siteId));
        const std::optional<Site> site = co_await std::move(reading);
        co_return site ? SiteRecord::present : SiteRecord::missing;
    } catch (...) {
        co_return SiteRecord::present;
    }
}

QWidget* centred(QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

}  // namespace

SiteSelectScreen::SiteSelectScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "SiteSelectScreen"); })
{
    setObjectName(QStringLiteral("SiteSelectScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBarFrame(nullptr, tr("Choose site"), this);
    auto* logout = new ActionTextButton(
        tr("Logout"),
        [this] {
            ProviderContainer& container = m_container;
            m_tasks.start([&container]() -> QCoro::Task<void> {
                QCoro::Task<void> signingOut = container.read(authenticationServiceProvider).signOut();
                co_await std::move(signingOut);
            }());
        },
        m_bar);
    logout->setObjectName(QStringLiteral("logout"));
    m_bar->addTrailing(logout);
    layout->addWidget(m_bar);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body, 1);

    m_consumer.watch(currentUserProvider, [this](const AsyncValue<std::optional<AppUser>>& value) {
        const std::optional<AppUser>* user = value.latestValue();
        if (user)
            m_user = *user;
        else if (value.latestError())
            m_user = std::optional<AppUser>();
        else
            m_user.reset();
        rebuild();
    });
}

QString SiteSelectScreen::unavailableText(qsizetype count)
{
    if (count == 1)
        return tr("One of your sites no longer exists. It was probably deleted. Nothing you can do here - contact "
                  "support if you think that is wrong.");
    return QString::number(count) +
           tr(" of your sites no longer exist. They were probably deleted. Nothing you can do here - contact support "
              "if you think that is wrong.");
}

QString SiteSelectScreen::bannerText() const
{
    return m_unavailable.isEmpty() ? QString() : unavailableText(m_unavailable.size());
}

QPushButton* SiteSelectScreen::openButton(const QString& siteId) const
{
    return m_body->findChild<QPushButton*>(QStringLiteral("open:") + siteId);
}

void SiteSelectScreen::rebuild()
{
    // The old rows may be in the middle of their own click: taken off the screen now, deleted later.
    clearLayout(m_bodyLayout);
    if (!m_user) {
        m_bodyLayout->addWidget(centred(new ProgressSpinner(36), m_body));
        return;
    }
    if (!*m_user) {
        auto* none = new QLabel(tr("No user"));
        setTextRole(none, TextRole::bodyLarge);
        m_bodyLayout->addWidget(centred(none, m_body));
        return;
    }
    const AppUser& user = **m_user;
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    if (!m_unavailable.isEmpty()) {
        auto* banner = new StatusBanner(StatusTone::fail, bannerText(), {}, column);
        banner->setObjectName(QStringLiteral("unavailableBanner"));
        list->addWidget(banner);
    }
    for (const UserSite& site : user.sites)
        list->addWidget(siteRow(site, column));

    auto* add = new QPushButton(posIcon(PosIcon::addBusiness), tr("Add New Site"), column);
    add->setObjectName(QStringLiteral("addSite"));
    add->setEnabled(false);
    list->addWidget(add);
    if (m_container.read(currentUserIsAdminProvider)) {
        auto* line = new QFrame(column);
        line->setFrameShape(QFrame::HLine);
        list->addWidget(line);
        auto* admin = new QPushButton(tr("Admin: All sites"), column);
        admin->setObjectName(QStringLiteral("adminSites"));
        connect(admin, &QPushButton::clicked, this,
                [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminDashboard")); });
        list->addWidget(admin);
        auto* debug = new QPushButton(tr("debug"), column);
        debug->setObjectName(QStringLiteral("debug"));
        connect(debug, &QPushButton::clicked, this,
                [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("debug")); });
        list->addWidget(debug);
    }
    list->addStretch();

    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, kSiteListWidth, QMargins(16, 16, 16, 16)));
    // A scroll area already on screen leaves a new widget hidden.
    scroll->widget()->show();
    m_bodyLayout->addWidget(scroll);
}

QWidget* SiteSelectScreen::siteRow(const UserSite& site, QWidget* parent)
{
    const bool unavailable = m_unavailable.contains(site.id);
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("site:") + site.id);
    row->setProperty("card", !unavailable);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new IconView(posIcon(unavailable ? PosIcon::searchOff : PosIcon::storefront, TextTone::ink),
                                   32, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(site.name, row);
    name->setTextFormat(Qt::PlainText);
    setTextRole(name, TextRole::titleMedium);
    texts->addWidget(name);
    if (unavailable) {
        auto* missing = new QLabel(tr("Site not found"), row);
        setTextRole(missing, TextRole::bodySmall, TextTone::danger);
        texts->addWidget(missing);
    }
    layout->addLayout(texts, 1);
    if (unavailable) {
        auto* label = new QLabel(tr("Unavailable"), row);
        setTextRole(label, TextRole::labelLarge, TextTone::muted);
        layout->addWidget(label);
        return row;
    }
    const bool opening = m_opening == site.id;
    auto* open = new QPushButton(tr("Open"), row);
    open->setObjectName(QStringLiteral("open:") + site.id);
    open->setLayoutDirection(Qt::RightToLeft);   // the arrow after the text
    if (opening) {
        open->setEnabled(false);
        auto* ring = new QHBoxLayout(open);
        ring->setContentsMargins(8, 0, 8, 0);
        ring->addWidget(new ProgressSpinner(16, Clock::system(), open), 0, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        open->setIcon(posIcon(PosIcon::arrowForward, TextTone::accent));
    }
    connect(open, &QPushButton::clicked, this, [this, site] { openSite(site); });
    layout->addWidget(open);
    return row;
}

void SiteSelectScreen::openSite(const UserSite& site)
{
    if (m_opening)
        return;
    m_opening = site.id;
    rebuild();
    ProviderContainer& container = m_container;
    m_tasks.start([this, &container, site](CancellationToken alive) -> QCoro::Task<void> {
        try {
            if (!container.read(currentUserIsAdminProvider)) {
                QCoro::Task<void> rescoping = container.read(awsCredentialProviderProvider).rescopeToSite(site.id);
                co_await std::move(rescoping);
            }
        } catch (...) {
            // Not one the credential provider absorbs: the site is not opened, and the row is
            // ready for another try.
            if (alive) {
                m_opening.reset();
                rebuild();
            }
            throw;
        }
        QCoro::Task<SiteRecord> reading = siteRecordOf(container, site.accountId, site.id);
        const SiteRecord record = co_await std::move(reading);
        if (!alive)
            co_return;
        m_opening.reset();
        if (record == SiteRecord::missing) {
            m_unavailable.insert(site.id);
            rebuild();
            co_return;
        }
        container.read(siteSessionProvider).openSite(site.accountId, site.id);
        container.read(appRouterProvider).goNamed(QStringLiteral("home"));
    });
}

}  // namespace brelvo
