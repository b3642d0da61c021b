/*
 * Builds the two cards that show a campaign's discount and its link with a QR code, and the dialog
 * that edits the discount. The offer card shows the campaign it was built with and never updates
 * its copy: a flip of the switch or a dialog result goes out through the callback as the old
 * campaign, the changed one and a short text. The code card follows the store part of the link and
 * redraws when it changes. Slow work runs as coroutines in each card's task scope, and code after
 * a wait checks its cancellation token before it touches the card again.
 */
#include "features/online/ui/offer/campaign_cards.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/site_categories.h"
#include "common_widgets/snack_bar.h"
#include "core/order_qr_links.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/online/model/offer_draft.h"
#include "features/online/model/web_order.h"
#include "features/online/ui/offer/campaign_offer_fields.h"
#include "features/online/ui/online_text.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/product.h"
#include "features/settings/services/pub_profile_provider.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

// The button is made without a parent; the layout it is added to gives it one. The object name
// also sets it apart from the other buttons of the card.
QPushButton* cardButton(const QString& text, const QString& name, std::optional<PosIcon> icon = std::nullopt)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", "outlined");
    button->setMinimumHeight(44);
    if (icon)
        button->setIcon(posIcon(*icon, TextTone::accent));
    return button;
}

}  // namespace

// Both parts are joined as they stand, with no escaping, so they must already be fit for a URL.
QString campaignLink(const QString& storeLinkPart, const QString& tag)
{
    return QStringLiteral("https://") + orderHost() + QLatin1Char('/') + storeLinkPart + QStringLiteral("?ref=") + tag;
}

// The value can change while a card is open: it is the site id while the profile loads and becomes
// the slug once that arrives. This is why the code card watches it instead of reading it once.
const Provider<QString> storeLinkPartProvider{AutoDispose, [](Ref& ref) {
                                                  const AsyncValue<std::optional<PubProfile>> profile =
                                                      ref.watch(pubProfileFutureProvider);
                                                  // Four things must hold for the slug to win: the
                                                  // profile has loaded, there is one, it has a slug,
                                                  // and the slug is not empty. If one fails, control
                                                  // drops to the site id below, which is watched only
                                                  // in that case.
                                                  if (const std::optional<PubProfile>* loaded = profile.valueOrNull())
                                                      if (*loaded && (*loaded)->slug && !(*loaded)->slug->isEmpty())
                                                          return *(*loaded)->slug;
                                                  return ref.watch(currentSiteIdProvider).value_or(QString());
                                              }};

OnlineCard::OnlineCard(QWidget* parent) : QFrame(parent) {}

// The base class's painting is not called, so a frame style set on the card would not show. The
// colours are looked up at each paint and not kept.
void OnlineCard::paintEvent(QPaintEvent*)
{
    const auto tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    // The half pixel inset puts the centre of the one pixel pen in the middle of the outermost
    // pixels. On a card 300 wide the line runs from 0.5 to 299.5, so it stays sharp and none of it
    // is cut off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Without an offer the card has only a title, a description and the add button; the switch and the
// state and use lines stay null. The watches are set up only in the branch with an offer, because
// describe() reads the offer without checking for it.
CampaignOfferCard::CampaignOfferCard(Campaign campaign, CampaignChange onChange, ProviderContainer& container,
                                     QWidget* parent)
    : OnlineCard(parent),
      m_campaign(std::move(campaign)),
      m_onChange(std::move(onChange)),
      m_container(container),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "CampaignOfferCard"))
{
    setObjectName(QStringLiteral("campaign-offer-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    first->addWidget(new IconView(posIcon(PosIcon::sell, TextTone::accent), 24), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    first->addLayout(words, 1);
    column->addLayout(first);

    if (!m_campaign.offer) {
        m_title = onlineText(QStringLiteral("No offer"), TextRole::titleMedium, TextTone::ink,
                           QStringLiteral("campaign-offer-title"));
        words->addWidget(m_title);
        m_description = onlineText(QStringLiteral("Add a discount people get with the code ") + m_campaign.code()
                                     + QStringLiteral("."),
                                 TextRole::bodyMedium, TextTone::muted, QStringLiteral("campaign-offer-description"));
        words->addWidget(m_description);
        m_change = cardButton(QStringLiteral("Add an offer"), QStringLiteral("campaign-offer-add"));
        first->addWidget(m_change, 0, Qt::AlignVCenter);
    } else {
        const CampaignOffer& offer = *m_campaign.offer;
        m_title = onlineText(offer.headline() + QStringLiteral(" with the code ") + m_campaign.code(), TextRole::titleMedium,
                           TextTone::ink, QStringLiteral("campaign-offer-title"));
        words->addWidget(m_title);
        // Starts empty: describe() writes the text, since it needs the names of categories and
        // products.
        m_description = onlineText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("campaign-offer-description"));
        words->addWidget(m_description);
        m_change = cardButton(QStringLiteral("Change"), QStringLiteral("campaign-offer-change"));
        first->addWidget(m_change, 0, Qt::AlignVCenter);

        setupOfferState(column);
        // Both watches ignore the value they are handed, as describe() reads both sources afresh.
        // The lists can thus arrive in either order.
        m_consumer.watch(currentSiteProvider, [this](const auto&) { describe(); });
        m_consumer.watch(productsListFutureProvider, [this](const auto&) { describe(); });
    }
    // The same handler serves adding and changing, as change() hands the dialog whatever offer
    // there is, or none.
    connect(m_change, &QPushButton::clicked, this, [this] { m_tasks.start(change()); });
}

// The offer's switch, with its state and uses beside it.
void CampaignOfferCard::setupOfferState(QVBoxLayout* column)
{
    // Call this only when the campaign has an offer; the optional is read without a check.
    const CampaignOffer& offer = *m_campaign.offer;
    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    m_switch = new PosSwitch;
    m_switch->setObjectName(QStringLiteral("campaign-offer-switch"));
    m_switch->setCheckable(true);
    m_switch->setMinimumSize(48, 48);  // a thumb's target
    m_switch->setChecked(offer.on);
    second->addWidget(m_switch, 0, Qt::AlignTop);
    auto* stateWords = new QVBoxLayout;
    stateWords->setSpacing(2);
    // The state is worked out once, from the clock at the moment the card is built. Nothing here
    // rewrites it later, so a new state shows with a new card.
    const Clock& clock = m_container.read(clockProvider);
    m_state = onlineText(stateText(offer, m_campaign.offerUses, clock.now(), clock.timeZone()), TextRole::bodyMedium,
                         TextTone::ink, QStringLiteral("campaign-offer-state"));
    stateWords->addWidget(m_state);
    // Without a limit on uses there is no use line, so useLine() can be null for a campaign that
    // has an offer too.
    if (offer.maxUses) {
        m_uses = onlineText(QStringLiteral("Used %1 of ").arg(m_campaign.offerUses)
                                + countOf(*offer.maxUses, QStringLiteral("time")) + QStringLiteral("."),
                            TextRole::bodySmall, TextTone::muted, QStringLiteral("campaign-offer-uses"));
        stateWords->addWidget(m_uses);
    }
    second->addLayout(stateWords, 1);
    column->addLayout(second);
    // The clicked signal comes from the user's click and not from setChecked() above, so building
    // the card saves nothing. Its argument is the switch's state after the click.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        Campaign changed = m_campaign.copyWith({.offer = std::optional<CampaignOffer>(m_campaign.offer->copyWith(on))});
        m_tasks.start(
            m_onChange(m_campaign, changed, on ? QStringLiteral("Offer on") : QStringLiteral("Offer paused")));
    });
}

CampaignOfferCard::~CampaignOfferCard() = default;

// The first case that fits wins: paused, ended, used up, on. A paused offer that has also ended
// therefore reads as paused. The time and zone are passed in, so the result rests on the arguments
// alone.
QString CampaignOfferCard::stateText(const CampaignOffer& offer, int uses, const QDateTime& now, const QTimeZone& zone)
{
    if (!offer.on)
        return QStringLiteral("Paused. Nobody gets the discount until you turn it back on.");
    // The C locale keeps the day in English whatever the device's language, in the form "Fri 5
    // Jun". If there were no last day, the null date would print as nothing.
    if (offer.endedBy(now))
        return QStringLiteral("Ended. It stopped working after ")
               + QLocale::c().toString(offer.lastDay(zone).value_or(QDate()), QStringLiteral("ddd d MMM"))
               + QStringLiteral(".");
    // The limit itself counts as used up: with a limit of 50, 49 uses still read as on and 50 as
    // used up.
    if (offer.maxUses && uses >= *offer.maxUses)
        return QStringLiteral("Used up: all %1 uses are gone.").arg(*offer.maxUses);
    return QStringLiteral("On. Customers can use it now.");
}

// Turns the ids the offer may hold into names through two lookup tables. A list that has not
// loaded leaves its table empty, and the watch on it calls this again when it changes.
void CampaignOfferCard::describe()
{
    QHash<QString, QString> categories;
    for (const Category& category : siteCategories(m_container.read(currentSiteProvider)).value_or(QList<Category>{}))
        categories.insert(category.id, category.name);
    QHash<QString, QString> products;
    const AsyncValue<QList<Product>> list = m_container.read(productsListFutureProvider);
    if (const QList<Product>* loaded = list.valueOrNull())
        for (const Product& product : *loaded)
            products.insert(product.id, webDisplayName(product));
    m_description->setText(
        describeOffer(*m_campaign.offer, categories, products, m_container.read(clockProvider).timeZone()));
}

QCoro::Task<void> CampaignOfferCard::change()
{
    // Taken before the wait, as a local copy, because the card may be gone when the coroutine goes
    // on.
    const CancellationToken shown = m_tasks.token();
    // The dialog belongs to the window, not the card, and deletes itself on closing. The QPointer
    // turns null if it is destroyed during the wait.
    QPointer<CampaignOfferDialog> dialog = new CampaignOfferDialog(m_campaign.offer, m_container, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(dialog, shown);
    // This check must come before m_campaign, m_onChange or the dialog is used again.
    if (shown.isCancelled() || !dialog)
        co_return;
    // Two layers with two meanings: an empty outer optional means the dialog was cancelled, and an
    // empty inner one means the offer is to be removed. Only the first ends here without a save.
    const std::optional<std::optional<CampaignOffer>> result = dialog->result();
    if (!result)
        co_return;
    const Campaign changed = m_campaign.copyWith({.offer = *result});
    co_await m_onChange(m_campaign, changed, *result ? QStringLiteral("Saved") : QStringLiteral("Offer removed"));
}

CampaignOfferDialog::CampaignOfferDialog(const std::optional<CampaignOffer>& offer, ProviderContainer& container,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("campaign-offer-dialog"));
    // The draft is a child of the dialog and is made before the fields, which are handed a
    // reference to it.
    m_draft = new OfferDraft(offer, container.read(clockProvider).timeZone(), this);
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, offer ? QStringLiteral("Change the offer") : QStringLiteral("Add an offer"), 520);
    m_fields = new CampaignOfferFields(*m_draft, container);
    frame.content->addWidget(m_fields);
    m_message = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("campaign-offer-message"));
    m_message->hide();
    frame.content->addWidget(m_message);
    if (offer) {
        m_remove = setupDialogButton(QStringLiteral("Remove offer"), QStringLiteral("campaign-offer-remove"),
                                     SetupButtonLook::text);
        connect(m_remove, &QPushButton::clicked, this, [this] {
            // Sets the outer optional and leaves the inner one empty. Assigning std::nullopt
            // instead would clear the outer one, and change() would take the removal for a cancel.
            m_result = std::optional<CampaignOffer>();
            accept();
        });
        frame.actions->insertWidget(0, m_remove);
    }
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("campaign-offer-cancel"), SetupButtonLook::text);
    // Rejecting leaves m_result unset, which change() reads as no change.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("campaign-offer-save"), SetupButtonLook::filled);
    connect(m_save, &QPushButton::clicked, this, [this] {
        const OfferBuild built = m_draft->build();
        // A draft that cannot be built keeps the dialog open with the reason shown, and m_result
        // stays unset, so a later cancel still changes nothing.
        if (!built.offer) {
            m_message->setText(built.message);
            m_message->show();
            return;
        }
        m_result = built.offer;
        accept();
    });
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_save);
}

CampaignOfferDialog::~CampaignOfferDialog() = default;

// The link text and the QR slot start empty and are filled by showLink().
CampaignCodeCard::CampaignCodeCard(Campaign campaign, ProviderContainer& container, QWidget* parent)
    : OnlineCard(parent),
      m_campaign(std::move(campaign)),
      m_container(container),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "CampaignCodeCard"))
{
    setObjectName(QStringLiteral("campaign-code-card"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    m_qrSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_qrSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_qrSlot, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    m_linkText = onlineText({}, TextRole::bodyMedium, TextTone::ink, QStringLiteral("campaign-code-link"));
    m_linkText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_linkText);
    m_save = cardButton(QStringLiteral("Save QR code"), QStringLiteral("campaign-code-save"), PosIcon::download);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The flag keeps a second save from starting while one is running; saveQr() also disables
        // the button for that time.
        if (!m_saving)
            m_tasks.start(saveQr());
    });
    m_copy = cardButton(QStringLiteral("Copy link"), QStringLiteral("campaign-code-copy"), PosIcon::copy);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Copies the stored link, the same string the QR code was made from.
        QGuiApplication::clipboard()->setText(m_link);
        if (isVisible())
            SnackBar::showOn(this, QStringLiteral("Link copied"));
    });
    // The buttons go under each other where the card is narrow, so it never runs wider than
    // the page.
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(8, 8, buttons);
    flow->addWidget(m_save);
    flow->addWidget(m_copy);
    column->addWidget(buttons);
    column->addStretch(1);
    row->addLayout(column, 1);
    // Comes last, when the label and the slot that showLink() fills exist.
    m_consumer.watch(storeLinkPartProvider, [this](const QString& part) { showLink(part); });
}

CampaignCodeCard::~CampaignCodeCard() = default;

void CampaignCodeCard::showLink(const QString& storeLinkPart)
{
    const QString link = campaignLink(storeLinkPart, m_campaign.tag);
    // The check on m_qr lets the first call through even if the link equals the stored one. After
    // that an unchanged link keeps its QR code.
    if (m_qr && link == m_link)
        return;
    m_link = link;
    m_linkText->setText(link);
    // Deleting the old code at once also takes it out of the slot's layout, so the slot never
    // holds two.
    delete m_qr;
    m_qr = new QrOnWhite(link, 120);
    m_qr->setObjectName(QStringLiteral("campaign-code-qr"));
    m_qrSlot->layout()->addWidget(m_qr);
}

QCoro::Task<void> CampaignCodeCard::saveQr()
{
    const CancellationToken shown = m_tasks.token();
    m_saving = true;
    m_save->setEnabled(false);
    // Runs its destructor however the coroutine ends, so the button comes back after a failure
    // too. It holds its own copy of the token and leaves the card alone once that is cancelled, as
    // the pointer may then be dangling.
    struct ClearSaving {
        CampaignCodeCard* card;
        CancellationToken shown;
        ~ClearSaving()
        {
            if (shown.isCancelled())
                return;
            card->m_saving = false;
            card->m_save->setEnabled(true);
        }
    } clear{this, shown};
    // saveQrPng never throws: its failure is its own message.
    co_await saveQrPng(m_link,
                       QStringLiteral("qr-") + fileSafe(m_campaign.name.isEmpty() ? m_campaign.tag : m_campaign.name)
                           + QStringLiteral(".png"),
                       m_container.read(shareSheetProvider), [this, shown](const QString& text, bool failed) {
                           // The message can arrive after the card has gone, so the token is
                           // checked before the card is used to show it.
                           if (!shown.isCancelled())
                               SnackBar::showOn(this, text, failed ? SnackBar::Tone::danger : SnackBar::Tone::success);
                       });
}

}  // namespace brelvo
