/*
 * Shows visits and orders for the last 7 or 30 days, under a banner that tells whether the site
 * has online checkout. m_days decides which onlineActivityProvider is read, listened to and
 * refreshed; setDays changes it and watchPeriod moves the listener over. News of the activity or
 * of the campaigns leads to showActivity, which reads the current state afresh and brings the
 * loading, error or loaded page to the front. The constructor builds the widgets before it starts
 * watching, because the callbacks write straight into them.
 */
#include "features/online/ui/online_activity_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/status_banner.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/services/online_activity_view.h"
#include "features/online/ui/online_tables.h"
#include "features/online/ui/online_text.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/area_navigation.h"
#include "routing/screen_names.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace brelvo {

namespace {

// Passed both when a table is made and when it is filled, so the two must use the same value.
constexpr int kActivityRowHeight = 40;

}  // namespace

OnlineActivityScreen::OnlineActivityScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(screens::onlineActivityScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The bar goes into the outer layout, above the scroll area, so it stays in place while the
    // page scrolls.
    setupBar(leading, outer);
    auto* page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);

    // The order matters: the controls go into m_column, and setupStates creates the stack that
    // m_loaded joins once setupLoaded has made it.
    setupControls();
    setupStates();
    setupLoaded();
    m_states->addWidget(m_loaded);
    m_column->addWidget(m_states);
    m_column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("online-activity-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(new ResponsiveCenter(page, ResponsiveCenter::usualWidth, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);

    // A site that is not loaded counts as not taking orders, so the banner then looks as it does
    // for a site without the feature.
    m_consumer.watch(currentSiteProvider, [this](const auto& site) {
        const std::optional<Site> loadedNow = loadedSite(site);
        showBanner(loadedNow && loadedNow->hasFeature(SiteFeature::onlineCheckout));
    });
    // The campaigns go into the view of the sources, so a change in them redraws the tables even
    // when the activity is the same.
    m_consumer.watch(campaignsProvider, [this](const auto&) { showActivity(); });
    watchPeriod();
}

void OnlineActivityScreen::setupBar(const std::function<QWidget*(QWidget*)>& leading, QVBoxLayout* outer)
{
    // The leading widget is optional, and calling an empty std::function would throw, hence the
    // test.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Visits and orders"), this);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("online-activity-refresh"));
    m_refresh->setIcon(posIcon(PosIcon::refresh, TextTone::barInk));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setMinimumSize(48, 48);
    // m_days is read at the click, so the refresh reaches the period chosen by then and not the
    // one at setup.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_container.invalidate(onlineActivityProvider(m_days)); });
    m_bar->addTrailing(m_refresh);
    outer->addWidget(m_bar);
}

void OnlineActivityScreen::setupControls()
{
    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    auto* period = new QButtonGroup(this);
    const auto periodChoice = [&](const QString& text, int days) {
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("online-activity-%1-days").arg(days));
        button->setCheckable(true);
        button->setProperty("variant", "outlined");
        button->setMinimumHeight(48);
        // The number of days doubles as the button's id in the group: a click on "Last 30 days"
        // arrives as idClicked(30) and goes into setDays unchanged.
        period->addButton(button, days);
        controls->addWidget(button);
        // The chosen period is filled, the other outlined.
        connect(button, &QPushButton::toggled, button, [button](bool chosen) {
            // Qt does not restyle a widget when a dynamic property changes, so the style is taken
            // off and put on again for the new variant to show.
            button->setProperty("variant", chosen ? "tonal" : "outlined");
            button->style()->unpolish(button);
            button->style()->polish(button);
        });
        return button;
    };
    m_week = periodChoice(QStringLiteral("Last 7 days"), 7);
    m_month = periodChoice(QStringLiteral("Last 30 days"), 30);
    // Comes after the toggled handlers are connected, so the week button gets its filled look from
    // the start.
    m_week->setChecked(true);
    period->setExclusive(true);
    connect(period, &QButtonGroup::idClicked, this, [this](int days) { setDays(days); });
    controls->addStretch(1);
    m_campaigns = new QPushButton(posIcon(PosIcon::qrCode, TextTone::ink), QStringLiteral("Campaigns"));
    m_campaigns->setObjectName(QStringLiteral("online-activity-campaigns"));
    m_campaigns->setProperty("variant", "tonal");
    m_campaigns->setMinimumHeight(48);
    connect(m_campaigns, &QPushButton::clicked, this, [this] {
        // The site is read at the click. It decides which area's home route goes along with the
        // campaigns route; with no loaded site the till's home is used.
        const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
        goInArea(m_container.read(appRouterProvider),
                 site && site->opensOnFoodSafety() ? kFoodSafetyHomeRoute : kTillHomeRoute,
                 routeName(AppRoute::onlineCampaigns));
    });
    controls->addWidget(m_campaigns);
    m_column->addLayout(controls);
}

void OnlineActivityScreen::setupStates()
{
    m_states = new QStackedWidget;
    m_loading = new QWidget;
    auto* ring = new QVBoxLayout(m_loading);
    ring->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    // The first page added to a stack becomes the current one, so the spinner is up until
    // showActivity picks a page.
    m_states->addWidget(m_loading);
    m_error = new QWidget;
    auto* error = new QVBoxLayout(m_error);
    m_failure = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("online-activity-failure"));
    error->addWidget(m_failure);
    auto* again = new QPushButton(QStringLiteral("Try again"));
    again->setObjectName(QStringLiteral("online-activity-again"));
    again->setProperty("variant", "outlined");
    again->setMinimumHeight(48);
    connect(again, &QPushButton::clicked, this, [this] { m_container.invalidate(onlineActivityProvider(m_days)); });
    error->addWidget(again, 0, Qt::AlignLeft);
    error->addStretch(1);
    m_states->addWidget(m_error);
}

void OnlineActivityScreen::setupLoaded()
{
    m_loaded = new QWidget;
    auto* loaded = new QVBoxLayout(m_loaded);
    loaded->setContentsMargins(0, 0, 0, 0);
    loaded->setSpacing(8);
    m_headline = onlineText({}, TextRole::headlineSmall, TextTone::ink, QStringLiteral("online-activity-headline"));
    loaded->addWidget(m_headline);
    loaded->addSpacing(8);
    loaded->addWidget(onlineText(QStringLiteral("Where they came from"), TextRole::titleMedium, TextTone::ink));
    loaded->addWidget(onlineText(
        QStringLiteral("Each campaign has its own row. \"No tag\" is everyone else: people who typed your address, "
                       "followed a plain link, or scanned a code made without a tag."),
        TextRole::bodySmall, TextTone::muted));
    // This line and the source table stand in for each other: showActivity shows one and hides the
    // other, depending on whether there are sources.
    m_noVisits = onlineText(QStringLiteral("No visits yet in this period."), TextRole::bodyMedium, TextTone::muted,
                              QStringLiteral("online-activity-no-visits"));
    loaded->addWidget(m_noVisits);
    // A table view does not own its model, so the screen is made the parent of both models.
    m_sources = new QStandardItemModel(this);
    m_sourceTable = onlineTable(m_sources, QStringLiteral("online-activity-sources"), kActivityRowHeight);
    loaded->addWidget(m_sourceTable);
    loaded->addSpacing(8);
    loaded->addWidget(onlineText(QStringLiteral("By day"), TextRole::titleMedium, TextTone::ink));
    loaded->addWidget(onlineText(QStringLiteral("Handy for spotting the day an ad came out, even if its code had no tag."),
                                   TextRole::bodySmall, TextTone::muted));
    m_dayModel = new QStandardItemModel(this);
    m_dayTable = onlineTable(m_dayModel, QStringLiteral("online-activity-days"), kActivityRowHeight);
    loaded->addWidget(m_dayTable);
}

OnlineActivityScreen::~OnlineActivityScreen() = default;

QAbstractButton* OnlineActivityScreen::periodButton(int days) const { return days == 30 ? m_month : m_week; }

// Told from the page in front, not from a stored state. A page that is neither loading nor error
// counts as loaded.
QString OnlineActivityScreen::shownState() const
{
    QWidget* shown = m_states->currentWidget();
    return shown == m_loading ? QStringLiteral("loading") : shown == m_error ? QStringLiteral("error") : QStringLiteral("loaded");
}

// Choosing the period already shown does nothing. Otherwise m_days must change first, since
// watchPeriod and showActivity both read it. Checking the button matters when the call does not
// come from a click, and it does not emit idClicked, so it cannot call back into here.
void OnlineActivityScreen::setDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    periodButton(days)->setChecked(true);
    watchPeriod();
}

// m_period holds one subscription, so the new one takes the place of that for the former period.
// The direct call draws at once, since a period that is already loaded may have no news to send.
void OnlineActivityScreen::watchPeriod()
{
    m_period = m_container.listen(onlineActivityProvider(m_days), [this](const auto&) { showActivity(); });
    showActivity();
}

void OnlineActivityScreen::showBanner(bool taking)
{
    // Site news that leaves the answer the same keeps the banner. m_bannerTaking means something
    // only once a banner exists, so that is tested first.
    if (m_banner && m_bannerTaking == taking)
        return;
    const OnlineStatusLook look = OnlineStatusLook::of(taking);
    auto* banner = new StatusBanner(taking ? StatusTone::pass : StatusTone::actionRequired, look.text);
    banner->setObjectName(QStringLiteral("online-status-banner"));
    if (m_banner) {
        delete m_column->replaceWidget(m_banner, banner);   // the old banner's layout item is ours
        // Deleting the layout item does not delete the widget it held, so the old banner is
        // deleted separately, before m_banner is pointed at the new one.
        delete m_banner;
    } else {
        m_column->insertWidget(0, banner);
    }
    m_banner = banner;
    m_bannerTaking = taking;
}

// Takes nothing from its callers and reads the provider for m_days itself, so any of the watches
// can call it. The value is used only after loading and error are ruled out.
void OnlineActivityScreen::showActivity()
{
    const AsyncValue<OnlineActivity> activity = m_container.read(onlineActivityProvider(m_days));
    if (activity.isLoading()) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    if (activity.hasError()) {
        m_failure->setText(failureAfterLead(QStringLiteral("Could not load visits: "), activity.error()));
        m_states->setCurrentWidget(m_error);
        return;
    }
    // Campaigns that are still loading or have failed do not hold up the page: the view gets an
    // empty list, and the watch on campaignsProvider runs this again when they come.
    const AsyncValue<QList<Campaign>> campaigns = m_container.read(campaignsProvider);
    const QList<Campaign>* named = campaigns.valueOrNull();
    const OnlineActivityView view = OnlineActivityView::of(activity.value(), named ? *named : QList<Campaign>{});
    m_headline->setText(view.headline);
    m_noVisits->setVisible(activity.value().sources.isEmpty());
    m_sourceTable->setVisible(!activity.value().sources.isEmpty());
    // The headings must stand in the same order as the cells in the rows of the view.
    fillOnlineTable(m_sourceTable, m_sources,
              {QStringLiteral("Came from"), QStringLiteral("Visits"), QStringLiteral("Added to cart"),
               QStringLiteral("Opened checkout"), QStringLiteral("Orders"), QStringLiteral("Order value")},
              view.sources, kActivityRowHeight);
    fillOnlineTable(m_dayTable, m_dayModel,
              {QStringLiteral("Day"), QStringLiteral("Visits"), QStringLiteral("Orders"), QStringLiteral("Order value")},
              view.days, kActivityRowHeight);
    // Turned to last, so the loaded page comes to the front with its texts and tables already
    // filled for this period.
    m_states->setCurrentWidget(m_loaded);
}

}  // namespace brelvo
