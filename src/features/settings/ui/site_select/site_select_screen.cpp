/*
 * Shows the signed-in user's sites and turns a tap on one into the device's open site. A watch on
 * the current user stores its answer in m_user and calls refresh(), which picks one of three
 * stacked pages (loading, no user, list) and rebuilds the row records from the user, m_unavailable
 * and m_opening. Opening a site runs as a task: credentials are re-scoped for non-admins, the
 * site's record is read, and then either the site is marked unavailable or the session is opened
 * and the router goes home. The stacked pages must keep the order they are added in, because the
 * list is selected by its index.
 */
#include "features/settings/ui/site_select/site_select_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/row_list_view.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/text_buttons.h"
#include "core/connectivity/offline_error.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/session/site_session.h"
#include "base/di/provider_container.h"
#include "core/theme/text_role.h"
#include "features/auth/services/authentication_service.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/ui/site_select/site_rows.h"
#include "routing/app_router_provider.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kSiteListWidth = 600;

// The two outcomes openSite() acts on: present lets the site open, missing moves it to the
// unavailable ones.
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

// The equal stretches above and below the child share the spare height, which keeps it in the
// middle. The box has no parent here; adding it to the stacked widget gives it one.
QWidget* centred(QWidget* child)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

}  // namespace

// Builds the bar and all three pages before watching the user, since the watch callback ends in
// refresh(), which uses the stack, both placeholder pages, the column and the list. Errors that
// escape a task started on m_tasks are reported under this screen's name.
SiteSelectScreen::SiteSelectScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_rows(std::make_unique<SiteRowsModel>()),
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
            // The sign-out works through the container reference and not through this screen, so
            // nothing after the wait depends on the screen. No navigation follows here; the screen
            // itself only reacts when the watched user changes.
            m_tasks.start([&container]() -> QCoro::Task<void> {
                QCoro::Task<void> signingOut = container.read(authenticationServiceProvider).signOut();
                co_await std::move(signingOut);
            }());
        },
        m_bar);
    logout->setObjectName(QStringLiteral("logout"));
    m_bar->addTrailing(logout);
    layout->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    m_loading = centred(new ProgressSpinner(36));
    m_body->addWidget(m_loading);
    auto* none = new QLabel(tr("No user"));
    setTextRole(none, TextRole::bodyLarge);
    m_noUser = centred(none);
    m_body->addWidget(m_noUser);
    // Third page added, so it has index 2, the number refresh() uses to show it.
    m_body->addWidget(listPage());
    layout->addWidget(m_body, 1);

    m_consumer.watch(currentUserProvider, [this](const AsyncValue<std::optional<AppUser>>& value) {
        // A value wins over an error, so a user already known stays on screen when a later load
        // fails. An error with no value counts as "no user", and neither of them means still
        // loading, which clears the outer optional.
        const std::optional<AppUser>* user = value.latestValue();
        if (user)
            m_user = *user;
        else if (value.latestError())
            m_user = std::optional<AppUser>();
        else
            m_user.reset();
        refresh();
    });
}

// Defined here and not in the header because m_rows is a unique_ptr to a type the header only
// forward-declares; destroying it needs the full definition included above.
SiteSelectScreen::~SiteSelectScreen() = default;

// Builds the scrolling page and sets m_column and m_list, which refresh() and
// showOperatorButtons() later add to and fill. The banner and the operator's buttons are not made
// here but on first need.
QWidget* SiteSelectScreen::listPage()
{
    auto* column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    m_list = new RowListView;
    m_list->setObjectName(QStringLiteral("site-rows"));
    m_list->setFitsRows(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The view does not take ownership of its model; m_rows keeps it.
    m_list->setModel(m_rows.get());
    m_list->setItemDelegate(new SiteRowDelegate([this](const UserSite& site) { openSite(site); }, m_list));
    m_column->addWidget(m_list);

    auto* add = new QPushButton(posIcon(PosIcon::addBusiness), tr("Add New Site"), column);
    add->setObjectName(QStringLiteral("addSite"));
    add->setEnabled(false);
    m_column->addWidget(add);
    // This stretch has to stay the last item of the column: showOperatorButtons() finds its place
    // by counting back from it.
    m_column->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, kSiteListWidth, QMargins(16, 16, 16, 16)));
    return scroll;
}

// One site has its own sentence; any other count goes in front of the plural text, so 3 gives "3
// of your sites no longer exist. ...". The second text starts with a space because the number is
// joined straight onto it.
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

// Looks up the widget attached to the site's row index, so it finds something only after refresh()
// has placed the buttons. The cast turns a missing widget, or one that is not a push button, into
// null.
QPushButton* SiteSelectScreen::openButton(const QString& siteId) const
{
    return qobject_cast<QPushButton*>(m_list->indexWidget(m_rows->indexOf(siteId)));
}

// Decides the page from m_user first and touches the rows only when there is a user. Call it after
// each change to m_user, m_unavailable or m_opening, since the rows hold copies of that state and
// do not follow it by themselves.
void SiteSelectScreen::refresh()
{
    if (!m_user) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    // The outer optional is set at this point, so an empty inner one means the load ended without
    // a user.
    if (!*m_user) {
        m_body->setCurrentWidget(m_noUser);
        return;
    }
    const AppUser& user = **m_user;
    // The banner is made the first time a site turns out to be missing and goes in at position 0,
    // above the list. After that the same banner is kept and only its text and visibility change.
    if (!m_unavailable.isEmpty() && !m_banner) {
        m_banner = new StatusBanner(StatusTone::fail, bannerText());
        m_banner->setObjectName(QStringLiteral("unavailableBanner"));
        m_column->insertWidget(0, m_banner);
    }
    if (m_banner) {
        m_banner->messageLabel()->setText(bannerText());
        m_banner->setVisible(!m_unavailable.isEmpty());
    }
    QList<SiteRowLook> looks;
    looks.reserve(user.sites.size());
    for (const UserSite& site : user.sites)
        looks.append({.site = site, .unavailable = m_unavailable.contains(site.id), .opening = m_opening == site.id});
    m_rows->setRecords(std::move(looks));
    // Buttons are placed after setRecords(), because they belong to the rows the model now has.
    SiteRowDelegate::placeButtons(*m_list, *m_rows);
    showOperatorButtons(m_container.read(currentUserIsAdminProvider));
    m_body->setCurrentIndex(2);
}

// Creates the buttons on the first call with true and afterwards only shows or hides them, so
// their connections are made once. A first call with false builds nothing.
void SiteSelectScreen::showOperatorButtons(bool shown)
{
    if (m_operator || !shown) {
        if (m_operator)
            m_operator->setVisible(shown);
        return;
    }
    m_operator = new QWidget;
    auto* buttons = new QVBoxLayout(m_operator);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    buttons->addWidget(line);
    auto* admin = new QPushButton(tr("Admin: All sites"));
    admin->setObjectName(QStringLiteral("adminSites"));
    connect(admin, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("adminDashboard")); });
    buttons->addWidget(admin);
    auto* debug = new QPushButton(tr("debug"));
    debug->setObjectName(QStringLiteral("debug"));
    connect(debug, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).goNamed(QStringLiteral("debug")); });
    buttons->addWidget(debug);
    // After the rows and "Add New Site", before the stretch.
    m_column->insertWidget(m_column->count() - 1, m_operator);
}

// Opens one site at a time. m_opening is set and drawn before any waiting starts, so the row shows
// its progress and a second tap meanwhile returns at the guard.
void SiteSelectScreen::openSite(const UserSite& site)
{
    if (m_opening)
        return;
    m_opening = site.id;
    refresh();
    ProviderContainer& container = m_container;
    m_tasks.start([this, &container, site](CancellationToken alive) -> QCoro::Task<void> {
        std::exception_ptr rescopeFailure;
        try {
            // Only users who are not admins have their credentials narrowed to the site; an admin
            // goes straight on to the record check.
            if (!container.read(currentUserIsAdminProvider)) {
                QCoro::Task<void> rescoping = container.read(awsCredentialProviderProvider).rescopeToSite(site.id);
                co_await std::move(rescoping);
            }
        } catch (...) {
            rescopeFailure = std::current_exception();
        }
        // Without a connection the site still opens: its changes wait in the queue until the
        // re-scope is answered. Any other failure leaves the row ready for another try.
        if (rescopeFailure && !isOfflineError(rescopeFailure)) {
            // The screen may have gone during the wait, so its members are touched only while the
            // token holds. The error is rethrown either way, to reach the handler given to
            // m_tasks.
            if (alive) {
                m_opening.reset();
                refresh();
            }
            std::rethrow_exception(rescopeFailure);
        }
        QCoro::Task<SiteRecord> reading = siteRecordOf(container, site.accountId, site.id);
        const SiteRecord record = co_await std::move(reading);
        // Leaving the screen during the read also abandons the opening: neither the session nor
        // the route changes after that.
        if (!alive)
            co_return;
        m_opening.reset();
        if (record == SiteRecord::missing) {
            // The id stays in the set for the life of this screen, so the row is drawn as
            // unavailable on each later refresh and the banner counts it.
            m_unavailable.insert(site.id);
            refresh();
            co_return;
        }
        // The session is given its site before the router moves, so the home route is entered with
        // the chosen site already set.
        container.read(siteSessionProvider).openSite(site.accountId, site.id);
        container.read(appRouterProvider).goNamed(QStringLiteral("home"));
    });
}

}  // namespace brelvo
