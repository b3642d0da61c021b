/*
 * Builds the form for a new campaign, keeps its state and saves it. Clicks change a member and
 * then call `redraw`, which works out from those members what is visible and how it is worded; the
 * name, tag and cost stay in their fields until `save` reads them. `save` checks the input, stores
 * the campaign, has the list read again and opens the new campaign's page. Picking a day and
 * saving both suspend, so each takes a cancellation token first and looks at it before touching
 * the form again.
 */
#include "features/online/ui/campaign_create_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/setup_dialog_frame.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/campaigns_repository.h"
#include "features/online/model/offer_draft.h"
#include "features/online/services/campaign_create_view.h"
#include "features/online/ui/campaign_channels.h"
#include "features/online/ui/offer/campaign_destination_picker.h"
#include "features/online/ui/offer/campaign_offer_fields.h"
#include "features/online/ui/online_page.h"
#include "features/online/ui/online_text.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/area_navigation.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

namespace brelvo {

namespace {

// A step's number on an accent disc.
class CampaignStepNumber : public QWidget {
public:
    explicit CampaignStepNumber(int number) : m_number(number)
    {
        setObjectName(QStringLiteral("campaign-step-number"));
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint instead of being stored, so the disc takes the colours that
        // apply at that moment.
        const auto tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.accent);
        painter.drawEllipse(rect());
        painter.setFont(textFont(TextRole::indicatorBadge, painter.font()));
        // Text is drawn with the pen, which was switched off above to keep an outline off the
        // disc.
        painter.setPen(tokens.onAccent);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// A numbered step: the number in a small circle, the title beside it, the content under them.
QWidget* createStep(int number, const QString& title, QWidget* content)
{
    // Made without a parent: the layout that the caller adds it to gives it one, as the column
    // here does for the content.
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new CampaignStepNumber(number));
    head->addWidget(onlineText(title, TextRole::titleMedium), 1);
    column->addLayout(head);
    column->addWidget(content);
    return step;
}

QPushButton* channelCardButton(CampaignChannel channel)
{
    const CampaignChannelLook& look = campaignChannelLook(channel);
    // Title and description are one button text split by a line break, so the whole card is a
    // single click target.
    auto* card = new QPushButton(posIcon(look.icon, TextTone::accent), look.title + QStringLiteral("\n") + look.description);
    card->setObjectName(QStringLiteral("campaign-channel-") + campaignChannelName(channel));
    card->setProperty("variant", "outlined");
    card->setMinimumHeight(64);
    card->setIconSize(QSize(24, 24));
    card->setProperty("choiceCard", true);
    return card;
}

// The subtitle belongs to the row, so callers hide the returned row and not just the box, or the
// explanation would stay behind on its own.
QWidget* tickRow(QCheckBox* box, const QString& subtitle)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(box);
    column->addWidget(onlineText(subtitle, TextRole::bodySmall, TextTone::muted));
    return row;
}

}  // namespace

CampaignCreateScreen::CampaignCreateScreen(ProviderContainer& container, CampaignDraftSeed seed,
                                           std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_seed(std::move(seed)),
      m_start(container.read(clockProvider).now()),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "CampaignCreateScreen"))
{
    // An empty seed counts as none. Kept, it would make the tag field read-only with nothing in
    // it, and the name would no longer fill it.
    if (m_seed.tag && m_seed.tag->isEmpty())
        m_seed.tag.reset();
    setObjectName(screens::campaignCreateScreen);
    // Has to exist before `offerStep`, which hands it by reference to the offer fields.
    m_offer = new OfferDraft(std::nullopt, container.read(clockProvider).timeZone(), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("New campaign"), this);
    outer->addWidget(m_bar);

    setupChannels();
    QVBoxLayout* steps = setupFilling();
    // A braced list is evaluated left to right, so the steps are built and added as 2, 3 and 4.
    for (QWidget* step : {offerStep(), linkStep(), nameStep()})
        steps->addWidget(step);
    // Comes after `nameStep`, since it connects to the name and tag fields made there, and puts
    // the error line and the save button below the last step.
    setupSave(steps);

    auto* firstStep = new QWidget;
    auto* firstColumn = new QVBoxLayout(firstStep);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    // Both halves sit in step 1 and `redraw` shows one of them. The later steps are inside the
    // second half, so they stay hidden until a channel is chosen.
    firstColumn->addWidget(m_choosing);
    firstColumn->addWidget(m_filling);
    outer->addWidget(new OnlinePage({createStep(1, QStringLiteral("Where will people see it?"), firstStep)}), 1);

    // A seeded tag skips the choice of channel and suggests a name: "spring-sale" gives "spring
    // sale". This runs after `setupSave` because setting the name fires its handler, which uses
    // the error line; that handler leaves a seeded tag alone.
    if (m_seed.tag) {
        m_channel = CampaignChannel::other;
        m_tag->setText(*m_seed.tag);
        m_name->setText(QString(*m_seed.tag).replace(QLatin1Char('-'), QLatin1Char(' ')));
    }
    m_tag->setReadOnly(m_seed.tag.has_value());
    m_error->hide();
    // Several labels and the start button were made with empty text and get their words here for
    // the first time.
    redraw();
}

// Step 1, before a channel is chosen: a card per channel.
void CampaignCreateScreen::setupChannels()
{
    m_choosing = new QWidget;
    auto* choices = new QVBoxLayout(m_choosing);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(8);
    for (const CampaignChannel channel : campaignChannelsInOrder()) {
        QPushButton* card = channelCardButton(channel);
        // The channel is captured by value, as the loop variable is gone by the time of a click.
        connect(card, &QPushButton::clicked, this, [this, channel] { pickChannel(channel); });
        choices->addWidget(card);
        // Appended in the order of offering, which `channelCard` relies on to find a card by
        // index.
        m_channelCards.append(card);
    }
}

// Step 1 once a channel is chosen: the channel and its change button, then the later steps.
QVBoxLayout* CampaignCreateScreen::setupFilling()
{
    m_filling = new QWidget;
    auto* steps = new QVBoxLayout(m_filling);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(12);
    auto* chosen = new QWidget;
    chosen->setObjectName(QStringLiteral("campaign-channel-chosen"));
    auto* chosenRow = new QHBoxLayout(chosen);
    chosenRow->setContentsMargins(0, 0, 0, 0);
    auto* chosenWords = new QVBoxLayout;
    m_chosenTitle = onlineText({}, TextRole::titleMedium, TextTone::accent, QStringLiteral("campaign-channel-title"));
    m_chosenText = onlineText({}, TextRole::bodySmall, TextTone::muted);
    chosenWords->addWidget(m_chosenTitle);
    chosenWords->addWidget(m_chosenText);
    chosenRow->addLayout(chosenWords, 1);
    auto* change = new QPushButton(QStringLiteral("Change"));
    change->setObjectName(QStringLiteral("campaign-channel-change"));
    change->setProperty("variant", "text");
    // Going back to the cards clears the channel only. The name, offer, link and cost already
    // entered are still there when another channel is picked.
    connect(change, &QPushButton::clicked, this, [this] { pickChannel(std::nullopt); });
    chosenRow->addWidget(change);
    steps->addWidget(chosen);

    // The constructor adds the later steps and the save button to this layout, which is why it is
    // returned.
    return steps;
}

// Step 2: the offer.
QWidget* CampaignCreateScreen::offerStep()
{
    auto* offerStep = new QWidget;
    auto* offerColumn = new QVBoxLayout(offerStep);
    offerColumn->setContentsMargins(0, 0, 0, 0);
    auto* switchRow = new QHBoxLayout;
    auto* switchWords = new QVBoxLayout;
    switchWords->addWidget(onlineText(QStringLiteral("Give an offer with a code"), TextRole::bodyLarge));
    switchWords->addWidget(onlineText(
        QStringLiteral("Customers type the code at checkout. Anyone who comes in on the link gets it without typing."),
        TextRole::bodySmall, TextTone::muted));
    switchRow->addLayout(switchWords, 1);
    m_withOfferSwitch = new PosSwitch;
    m_withOfferSwitch->setObjectName(QStringLiteral("campaign-with-offer"));
    m_withOfferSwitch->setCheckable(true);
    m_withOfferSwitch->setMinimumSize(48, 48);   // a thumb's target
    // `clicked` comes from the user only and not from `setChecked`, so `redraw` can set the switch
    // without running this again.
    connect(m_withOfferSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        m_withOffer = on;
        // Ticks made under the other answer must not reach `save` unseen. With "No link" ticked,
        // switching the offer off brings the link back, and the "already out" tick is dropped on a
        // change in either direction.
        m_alreadyOut = false;
        if (!on)
            m_noLink = false;
        redraw();
    });
    switchRow->addWidget(m_withOfferSwitch, 0, Qt::AlignVCenter);
    offerColumn->addLayout(switchRow);
    m_offerFields = new CampaignOfferFields(*m_offer, m_container);
    offerColumn->addWidget(m_offerFields);
    return createStep(2, QStringLiteral("Does it give a discount?"), offerStep);
}

// Step 3: where the link goes.
QWidget* CampaignCreateScreen::linkStep()
{
    auto* linkStep = new QWidget;
    auto* linkColumn = new QVBoxLayout(linkStep);
    linkColumn->setContentsMargins(0, 0, 0, 0);
    m_noLinkBox = new QCheckBox(QStringLiteral("No link: people will type the code"));
    m_noLinkBox->setObjectName(QStringLiteral("campaign-no-link"));
    // The tick is copied to a member because `redraw` sets the box from that member; without the
    // copy the tick would be undone.
    connect(m_noLinkBox, &QCheckBox::clicked, this, [this](bool ticked) {
        m_noLink = ticked;
        redraw();
    });
    m_noLinkRow = tickRow(m_noLinkBox, QStringLiteral("For a radio ad or an event. You will not get a QR code."));
    linkColumn->addWidget(m_noLinkRow);
    m_destinationBox = new QWidget;
    auto* destinationColumn = new QVBoxLayout(m_destinationBox);
    destinationColumn->setContentsMargins(0, 0, 0, 0);
    m_destination = new CampaignDestinationPicker(
        m_to,
        [this](CampaignDestination to) {
            // The new destination is stored for `save` and handed back to the picker. No `redraw`
            // is needed, as nothing it works out depends on the destination. The picker must not
            // call this from its constructor: `m_destination` is assigned only once that returns.
            m_to = std::move(to);
            m_destination->setDestination(m_to);
        },
        m_container);
    destinationColumn->addWidget(m_destination);
    destinationColumn->addWidget(onlineText(QStringLiteral("You can change this later, even after it is printed."),
                                            TextRole::bodySmall, TextTone::muted));
    linkColumn->addWidget(m_destinationBox);
    return createStep(3, QStringLiteral("Where should the code take them?"), linkStep);
}

// Step 4: name, tag, start and cost.
QWidget* CampaignCreateScreen::nameStep()
{
    auto* nameStep = new QWidget;
    auto* nameColumn = new QVBoxLayout(nameStep);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(6);
    nameColumn->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("campaign-name"));
    m_name->setMinimumHeight(44);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(
        onlineText(QStringLiteral("For you. Shows on your campaigns and reports."), TextRole::bodySmall, TextTone::muted));
    m_tagLabel = setupFieldLabel(QStringLiteral("Tag"));
    nameColumn->addWidget(m_tagLabel);
    auto* tagRow = new QHBoxLayout;
    m_tagPrefix = onlineText(QStringLiteral("?ref="), TextRole::bodyLarge, TextTone::muted);
    // Kept on one line, as it reads as the start of the text in the field beside it.
    m_tagPrefix->setWordWrap(false);
    tagRow->addWidget(m_tagPrefix);
    m_tag = new QLineEdit;
    m_tag->setObjectName(QStringLiteral("campaign-tag"));
    m_tag->setMinimumHeight(44);
    tagRow->addWidget(m_tag, 1);
    nameColumn->addLayout(tagRow);
    m_tagHelp = onlineText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("campaign-tag-help"));
    nameColumn->addWidget(m_tagHelp);
    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(12);
    m_startButton = new QPushButton(posIcon(PosIcon::history, TextTone::accent), QString());
    m_startButton->setObjectName(QStringLiteral("campaign-start"));
    m_startButton->setProperty("variant", "outlined");
    m_startButton->setMinimumHeight(44);
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_tasks.start(pickStart()); });
    startRow->addWidget(m_startButton, 0, Qt::AlignBottom);
    auto* costBox = new QWidget;
    costBox->setFixedWidth(180);
    auto* costColumn = new QVBoxLayout(costBox);
    costColumn->setContentsMargins(0, 0, 0, 0);
    costColumn->addWidget(setupFieldLabel(QStringLiteral("What it cost (optional)")));
    auto* costRow = new QHBoxLayout;
    costRow->addWidget(onlineText(QStringLiteral("$"), TextRole::bodyLarge));
    m_cost = new QLineEdit;
    m_cost->setObjectName(QStringLiteral("campaign-cost"));
    // The hint steers an on-screen keyboard and does not filter what is typed, so `save` still has
    // to parse the text.
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_cost->setMinimumHeight(44);
    costRow->addWidget(m_cost, 1);
    costColumn->addLayout(costRow);
    startRow->addWidget(costBox);
    startRow->addStretch(1);
    nameColumn->addLayout(startRow);
    m_alreadyOutBox = new QCheckBox(QStringLiteral("This ad is already out, without a code"));
    m_alreadyOutBox->setObjectName(QStringLiteral("campaign-already-out"));
    connect(m_alreadyOutBox, &QCheckBox::clicked, this, [this](bool ticked) {
        m_alreadyOut = ticked;
        redraw();
    });
    m_alreadyOutRow = tickRow(
        m_alreadyOutBox,
        QStringLiteral("Its visits cannot be told apart, but the day it went out is marked on your dashboard."));
    nameColumn->addWidget(m_alreadyOutRow);
    return createStep(4, QStringLiteral("Name it"), nameStep);
}

// The failure line and the save button, and what typing a name or a tag clears.
void CampaignCreateScreen::setupSave(QVBoxLayout* steps)
{
    m_error = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("campaign-create-error"));
    steps->addWidget(m_error);
    m_save = new PrimaryButton(QStringLiteral("Save and get the code"), [this] { m_tasks.start(save()); });
    m_save->setObjectName(QStringLiteral("campaign-create-save"));
    steps->addWidget(m_save, 0, Qt::AlignLeft);
    steps->addSpacing(24);

    // The tag follows the name until the tag is edited by hand or when it was seeded.
    // `textChanged` also fires for text set from code, so a name filled in by the constructor
    // passes through here too.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& name) {
        if (!m_tagEdited && !m_seed.tag)
            m_tag->setText(campaignTagFrom(name));
        m_error->clear();
        m_error->hide();
    });
    // `textEdited` is for the user's typing only. With `textChanged`, the tag filled in from the
    // name would count as an edit and stop following after the first letter.
    connect(m_tag, &QLineEdit::textEdited, this, [this] {
        // Never set back, so a tag that was typed and then emptied stays as the user left it.
        m_tagEdited = true;
        m_error->clear();
        m_error->hide();
    });
}

CampaignCreateScreen::~CampaignCreateScreen() = default;

QPushButton* CampaignCreateScreen::channelCard(CampaignChannel channel) const
{
    // A channel missing from the order has index -1, for which `value` returns a null pointer
    // instead of failing.
    return m_channelCards.value(static_cast<int>(campaignChannelsInOrder().indexOf(channel)));
}

void CampaignCreateScreen::pickChannel(std::optional<CampaignChannel> channel)
{
    m_channel = channel;
    redraw();
}

// Brings the widgets in line with the members, and has to run after a change to any member it
// reads. It may run at any time: it leaves the typed name, tag and cost as they are.
void CampaignCreateScreen::redraw()
{
    m_choosing->setVisible(!m_channel);
    m_filling->setVisible(m_channel.has_value());
    if (m_channel) {
        const CampaignChannelLook& look = campaignChannelLook(*m_channel);
        m_chosenTitle->setText(look.title);
        m_chosenText->setText(look.description);
        // A suggestion only: on 5 March a flyer shows "Flyer, 5 Mar", but a name left empty is
        // still refused by `save`. The date is today's and not the chosen start, and the C locale
        // keeps the month in English whatever the device uses.
        m_name->setPlaceholderText(look.nameHint + QStringLiteral(", ")
                                   + QLocale::c().toString(m_container.read(clockProvider).now().date(),
                                                           QStringLiteral("d MMM")));
    }
    const CampaignCreateView view = CampaignCreateView::of({.withOffer = m_withOffer,
                                                            .noLink = m_noLink,
                                                            .alreadyOut = m_alreadyOut,
                                                            .seededTag = m_seed.tag.has_value(),
                                                            .start = m_start.date()});
    m_withOfferSwitch->setChecked(m_withOffer);
    m_offerFields->setVisible(view.showsOfferFields);
    m_noLinkRow->setVisible(view.showsNoLink);
    m_noLinkBox->setChecked(m_noLink);
    m_destinationBox->setVisible(view.showsDestination);
    m_tagLabel->setText(view.tagLabel);
    m_tagPrefix->setVisible(view.showsTagPrefix);
    m_tagHelp->setText(view.tagHelp);
    m_startButton->setText(view.startText);
    m_alreadyOutRow->setVisible(view.showsAlreadyOut);
    m_alreadyOutBox->setChecked(m_alreadyOut);
    m_save->setLoading(m_saving);
    // Disabled while saving, so a second click cannot create the campaign twice.
    m_save->setEnabled(!m_saving);
    m_save->setLabel(view.saveLabel);
}

QCoro::Task<void> CampaignCreateScreen::pickStart()
{
    // A local copy, because after the wait the form may be gone and its members with it.
    const CancellationToken shown = m_tasks.token();
    const QDate today = m_container.read(clockProvider).now().date();
    // The range goes from 1 January of last year to 1 January of next year: on 10 June 2025 that
    // is 1 January 2024 to 1 January 2026.
    const std::optional<QDate> picked = co_await pickDay(this, m_start.date(), QDate(today.year() - 1, 1, 1),
                                                         QDate(today.year() + 1, 1, 1), QStringLiteral("campaign-start-picker"));
    if (shown.isCancelled() || !picked)
        co_return;
    // Only the day changes; the time and the time zone stay those of the earlier start.
    m_start = QDateTime(*picked, m_start.time(), m_start.timeZone());
    redraw();
}

// Reads the form, stops at the first problem and shows it, or else creates the campaign. Each
// check runs only while no problem is found, so their order decides which message is seen, with
// the offer's own first. Nothing suspends before the checks are done.
QCoro::Task<void> CampaignCreateScreen::save()
{
    const CancellationToken shown = m_tasks.token();
    const QString name = m_name->text().trimmed();
    // Tags are compared and stored in lower case, so "SPRING10" is saved as "spring10".
    const QString tag = m_tag->text().trimmed().toLower();
    const QString costText = m_cost->text().trimmed();
    // None stands for both an empty field and text that cannot be parsed; the check below tells
    // them apart by the text.
    const std::optional<double> cost = costText.isEmpty() ? std::nullopt : parseDecimal(costText);
    std::optional<CampaignOffer> offer;
    QString problem;
    // The offer is built only with the switch on, so entries left in the fields after it was
    // switched off are neither checked nor saved.
    if (m_withOffer) {
        const OfferBuild built = m_offer->build();
        offer = built.offer;
        problem = built.message;
    }
    const AsyncValue<QList<Campaign>> campaigns = m_container.read(campaignsProvider);
    const QList<Campaign>* known = campaigns.valueOrNull();
    // Compares with the campaigns already read; before there is a list, no tag counts as taken.
    const bool taken = known && std::any_of(known->begin(), known->end(), [&tag](const Campaign& c) { return c.tag == tag; });
    if (problem.isEmpty() && name.isEmpty())
        problem = QStringLiteral("Give it a name.");
    // The same field is called a code with an offer and a tag without one, so the messages follow
    // the switch.
    if (problem.isEmpty() && !QRegularExpression(QString::fromLatin1(campaignTagPattern)).match(tag).hasMatch())
        problem = m_withOffer ? QStringLiteral("The code can only have letters, numbers and dashes.")
                              : QStringLiteral("The tag can only have lowercase letters, numbers and dashes.");
    if (problem.isEmpty() && tag == QLatin1String(reservedCampaignTag))
        problem = QStringLiteral("That tag is used by the app. Pick another.");
    if (problem.isEmpty() && taken)
        problem = m_withOffer ? QStringLiteral("Another campaign already uses that code.")
                              : QStringLiteral("Another campaign already uses that tag.");
    // An empty cost passes and is stored as none, and "0" passes as well; "-5" or text that is no
    // number is refused.
    if (problem.isEmpty() && !costText.isEmpty() && (!cost || *cost < 0))
        problem = QStringLiteral("The cost should be an amount, like 120.");
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        co_return;
    }
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // Left before `m_saving` is set, so the button stays usable.
    if (!siteId)
        co_return;
    m_saving = true;
    redraw();
    // Put together before the wait, so typing during the save does not change what is sent. The
    // two flags are stored the other way round from their ticks: "already out" means no code, "no
    // link" means no link.
    const Campaign campaign{.tag = tag,
                            .name = name,
                            .channel = m_channel.value_or(CampaignChannel::other),
                            .to = m_to,
                            .start = m_start.date(),
                            .cost = cost,
                            .archived = false,
                            .hasCode = !m_alreadyOut,
                            .hasLink = !m_noLink,
                            .offer = offer,
                            .offerUses = 0};
    // The list is refreshed even when the form closed meanwhile: the container outlives it.
    ProviderContainer& container = m_container;
    try {
        co_await container.read(campaignsRepositoryProvider).create(*siteId, campaign);
        // Makes the list be read again, so the new campaign is in it. Up to the check below only
        // locals are used, since the form may have closed during the wait.
        container.invalidate(campaignsProvider);
        if (shown.isCancelled())
            co_return;
        m_saving = false;
        redraw();
        const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
        // The page opens over the home of the area the site starts in, which is the till when no
        // site is loaded. The tag tells the page which campaign to show.
        goInArea(m_container.read(appRouterProvider), site && site->opensOnFoodSafety() ? kFoodSafetyHomeRoute : kTillHomeRoute,
                 routeName(AppRoute::onlineCampaign), {{QStringLiteral("tag"), tag}});
        co_return;
    } catch (...) {
        if (shown.isCancelled())
            co_return;
        // The form keeps its entries after a failure, so the user can try again at once.
        m_error->setText(
            staffSentence(std::current_exception(), QStringLiteral("Could not save the campaign."), lcOnline()));
        m_error->show();
    }
    // Reached only after a failure with the form still open: the other paths have returned by now.
    // It makes the button usable again.
    m_saving = false;
    redraw();
}

}  // namespace brelvo
