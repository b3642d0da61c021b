/*
 * Lists the site's campaigns with their visit figures, and the tagged sources that have no
 * campaign yet. Two watched providers, the campaign list and the 30-day activity, both lead to
 * redraw, which joins them by tag and builds a new page each time in place of updating the old
 * one. The list decides between spinner, error and page; activity just adds figures and extra
 * cards, so campaigns appear without waiting for it. Taps leave through the router, to one
 * campaign, a new one or the dashboard.
 */
#include "features/online/ui/campaigns_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/model/campaign_draft_seed.h"
#include "features/online/services/online_activity_view.h"
#include "features/online/ui/campaign_channels.h"
#include "features/online/ui/online_page.h"
#include "features/online/ui/online_tap_card.h"
#include "features/online/ui/online_text.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/area_navigation.h"
#include "routing/screen_names.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QStackedWidget>

namespace brelvo {

namespace {

// A campaign without a code has no visits of its own to count, so its tile shows the date alone,
// such as "No code: went out 4 Mar". Otherwise the figures come first, and summary is nullopt when
// no source in the activity carries the campaign's tag.
QString campaignTileText(const Campaign& campaign, const std::optional<SourceSummary>& summary)
{
    const QString since = QLocale::c().toString(campaign.start, QStringLiteral("d MMM"));
    if (!campaign.hasCode)
        return QStringLiteral("No code: went out ") + since;
    return sourceNumbers(summary) + QStringLiteral("\nSince ") + since + campaignOfferWords(campaign);
}

}  // namespace

CampaignsScreen::CampaignsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(screens::campaignsScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Campaigns"), this);
    outer->addWidget(m_bar);
    m_states = new QStackedWidget;
    m_loading = new QWidget;
    (new QVBoxLayout(m_loading))->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    m_states->addWidget(m_loading);
    m_error = new QWidget;
    m_failure = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("campaigns-failure"));
    m_failure->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(m_error))->addWidget(m_failure, 0, Qt::AlignCenter);
    m_states->addWidget(m_error);
    outer->addWidget(m_states, 1);

    // A child of the screen and not part of the layout, so it can float over the pages;
    // placeNewButton sets its position by hand. It stays hidden until redraw has a list with at
    // least one campaign.
    auto* fab = new FloatingActionButton(QStringLiteral("New campaign"), this);
    fab->setObjectName(QStringLiteral("campaigns-new"));
    fab->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(fab, &QAbstractButton::clicked, this, [this] { startNew(std::nullopt); });
    m_new = fab;
    m_new->hide();

    // Both callbacks end in redraw, which uses the stack, the failure label and the button, so
    // they are registered after all of those exist.
    m_consumer.watch(campaignsProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(onlineActivityProvider(30), [this](const AsyncValue<OnlineActivity>& activity) {
        // The last known activity is kept while a reload is running or has failed, so the tiles
        // hold on to their figures instead of going blank.
        if (const OnlineActivity* known = activity.valueOrNull())
            m_lastActivity = *known;
        redraw();
    });
}

CampaignsScreen::~CampaignsScreen() = default;

QString CampaignsScreen::shownState() const
{
    QWidget* shown = m_states->currentWidget();
    return shown == m_loading ? QStringLiteral("loading") : shown == m_error ? QStringLiteral("error") : QStringLiteral("loaded");
}

QList<OnlineTapCard*> CampaignsScreen::cards(const QString& kind) const { return m_cards.value(kind); }

void CampaignsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNewButton();
}

// Puts the button 16 pixels from the right and bottom edges. On a 900 by 600 screen, a button of
// 160 by 56 goes to x = 900 - 160 - 16 = 724 and y = 600 - 56 - 16 = 528. No layout does this, so
// it has to run after each resize. raise() keeps the button above the stack, its sibling.
void CampaignsScreen::placeNewButton()
{
    const QSize size = m_new->sizeHint();
    m_new->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    m_new->raise();
}

// With nullopt the new campaign starts without a tag. With a tag, the seed carries it along, so
// the visits already seen under that tag can be matched to the campaign once it is saved.
void CampaignsScreen::startNew(const std::optional<QString>& tag)
{
    m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::onlineCampaignNew), {}, {}, CampaignDraftSeed{tag});
}

void CampaignsScreen::redraw()
{
    const AsyncValue<QList<Campaign>> campaigns = m_container.read(campaignsProvider);
    // Just the first load shows the spinner. During a reload the earlier value is still there, so
    // the list stays on screen.
    if (campaigns.isLoading() && !campaigns.hasValue()) {
        m_states->setCurrentWidget(m_loading);
        m_new->hide();
        return;
    }
    // Tested before value() is read. The error page replaces the list, but the old page stays in
    // the stack and m_cards still points into it, so both are left as they are.
    if (campaigns.hasError()) {
        m_failure->setText(failureAfterLead(QStringLiteral("Could not load campaigns: "), campaigns.error()));
        m_states->setCurrentWidget(m_error);
        m_new->hide();
        return;
    }
    // A reference into the local campaigns value, which lives until the end of this function.
    // Anything that outlives the call, such as a tap handler, has to copy what it needs.
    const QList<Campaign>& list = campaigns.value();
    QHash<QString, SourceSummary> byTag;
    std::optional<SourceSummary> untagged;
    QList<SourceSummary> sources = m_lastActivity ? m_lastActivity->sources : QList<SourceSummary>{};
    for (const SourceSummary& source : sources) {
        // Sources with a tag are looked up by it later; the one without a tag gets its own card at
        // the end. Should a tag occur twice, the later source replaces the earlier.
        if (source.tag)
            byTag.insert(*source.tag, source);
        else
            untagged = source;
    }
    QList<Campaign> active;
    QList<Campaign> archived;
    QSet<QString> tags;
    for (const Campaign& campaign : list) {
        (campaign.archived ? archived : active).append(campaign);
        // Archived tags go in as well. Otherwise visits on an archived campaign's link would be
        // listed under "Seen, not a campaign yet".
        tags.insert(campaign.tag);
    }
    const auto summaryOf = [&byTag](const Campaign& campaign) -> std::optional<SourceSummary> {
        const auto found = byTag.constFind(campaign.tag);
        return found == byTag.constEnd() ? std::nullopt : std::optional<SourceSummary>(*found);
    };

    // These point to widgets of the page that is about to be replaced, so they are emptied before
    // the new cards are collected.
    m_cards.clear();
    m_empty = nullptr;
    QList<QWidget*> parts;
    // Used for both active and archived campaigns; kind is the key under which cards() finds them.
    // summaryOf is captured by reference, which holds because the lambda is not kept after redraw
    // returns.
    const auto tile = [this, &summaryOf](const Campaign& campaign, const QString& kind) {
        auto* card = new OnlineTapCard(campaignChannelLook(campaign.channel).icon, campaign.name,
                                       campaignTileText(campaign, summaryOf(campaign)));
        card->setObjectName(QStringLiteral("campaign-tile-") + campaign.tag);
        // The tag is copied into the handler, since the campaign it came from is gone by the time
        // of a tap.
        connect(card, &OnlineTapCard::tapped, this, [this, tag = campaign.tag] {
            m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::onlineCampaign), {{QStringLiteral("tag"), tag}});
        });
        m_cards[kind].append(card);
        return card;
    };
    if (list.isEmpty()) {
        m_empty = new QWidget;
        m_empty->setObjectName(QStringLiteral("campaigns-empty"));
        auto* column = new QVBoxLayout(m_empty);
        column->setSpacing(12);
        column->addWidget(new IconView(posIcon(PosIcon::qrCode, TextTone::accent), 56), 0, Qt::AlignHCenter);
        QLabel* heading = onlineText(QStringLiteral("No campaigns yet"), TextRole::headlineSmall);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        QLabel* words = onlineText(
            QStringLiteral("Give each ad, flyer or post its own QR code or discount code, and see the visits, orders and "
                           "sales each one brings in. You can change where a code takes people even after it is printed."),
            TextRole::bodyMedium, TextTone::muted);
        words->setAlignment(Qt::AlignCenter);
        column->addWidget(words);
        auto* create = new PrimaryButton(QStringLiteral("Create your first campaign"), [this] { startNew(std::nullopt); });
        create->setObjectName(QStringLiteral("campaigns-create-first"));
        create->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
        column->addWidget(create, 0, Qt::AlignHCenter);
        parts.append(m_empty);
    } else if (!active.isEmpty()) {
        parts.append(onlineText(QStringLiteral("Last 30 days"), TextRole::labelLarge, TextTone::muted,
                                   QStringLiteral("campaigns-period")));
        for (const Campaign& campaign : active)
            parts.append(tile(campaign, QStringLiteral("campaign")));
    }
    QList<SourceSummary> unsaved;
    for (const SourceSummary& source : sources)
        if (source.tag && !tags.contains(*source.tag))
            unsaved.append(source);
    if (!unsaved.isEmpty()) {
        parts.append(onlineText(QStringLiteral("Seen, not a campaign yet"), TextRole::titleMedium));
        parts.append(onlineText(
            QStringLiteral("Visits that came in on a tagged link nobody saved here. Save one to give it a name."),
            TextRole::bodySmall, TextTone::muted));
        for (const SourceSummary& source : unsaved) {
            auto* card = new OnlineTapCard(PosIcon::sell, *source.tag, sourceNumbers(source), false);
            card->setObjectName(QStringLiteral("campaigns-unsaved-") + *source.tag);
            card->addAction(QStringLiteral("Save as campaign"), QStringLiteral("campaigns-save-") + *source.tag);
            // Tapping opens a new campaign seeded with this tag. The action button gets no handler
            // of its own here; the card's tapped signal is the one connected.
            connect(card, &OnlineTapCard::tapped, this, [this, tag = *source.tag] { startNew(tag); });
            m_cards[QStringLiteral("unsaved")].append(card);
            parts.append(card);
        }
    }
    if (untagged) {
        auto* card = new OnlineTapCard(PosIcon::globe, QStringLiteral("No tag"),
                                       sourceNumbers(untagged)
                                           + QStringLiteral("\nTyped your address, a plain link, or a code made without "
                                                            "a tag. Day by day on your dashboard."));
        card->setObjectName(QStringLiteral("campaigns-untagged"));
        connect(card, &OnlineTapCard::tapped, this, [this] {
            // Where to go is decided at the tap, so a change of site since the page was built is
            // respected. If no site is loaded, the till's home is used.
            const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
            goInArea(m_container.read(appRouterProvider),
                     site && site->opensOnFoodSafety() ? kFoodSafetyHomeRoute : kTillHomeRoute,
                     routeName(AppRoute::online));
        });
        m_cards[QStringLiteral("untagged")].append(card);
        parts.append(card);
    }
    if (!archived.isEmpty()) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (const Campaign& campaign : archived)
            column->addWidget(tile(campaign, QStringLiteral("archived")));
        // The number in the title is the count of archived campaigns, so three of them read
        // "Archived (3)". The section starts closed on every redraw, even if it was open on the
        // page being replaced.
        auto* section = new CollapsibleSection(QStringLiteral("Archived (%1)").arg(archived.size()), holder);
        section->setObjectName(QStringLiteral("campaigns-archived"));
        section->setOpen(false);
        parts.append(section);
    }
    auto* room = new QWidget;   // so the floating button covers nothing
    room->setFixedHeight(88);
    parts.append(room);

    QWidget* page = new OnlinePage(parts);
    // The old page is taken off the stack and deleted from the event loop, so a card on it can
    // finish its signal first. On the first pass there is no old page.
    if (m_loaded) {
        m_states->removeWidget(m_loaded);
        m_loaded->deleteLater();
    }
    m_loaded = page;
    m_states->addWidget(m_loaded);
    m_states->setCurrentWidget(m_loaded);
    // An empty list has its own "Create your first campaign" button, so the floating one is hidden
    // there. It is placed again after showing, because the new page must not cover it.
    m_new->setVisible(!list.isEmpty());
    placeNewButton();
}

}  // namespace brelvo
