/*
 * Shows one campaign, found by its tag in the shared campaign list, and writes changes to it. A
 * change in the list leads to showCampaigns, which picks the loading page, the notice page or
 * showView; showView builds a new page and listens to that campaign's activity, and showResults
 * fills the results part of it. Edits go the other way: each handler copies the current campaign,
 * makes a changed copy and passes both to save, which writes them and invalidates the list so that
 * the first path runs again. m_campaign is the version on screen and the base for the next edit.
 */
#include "features/online/ui/campaign_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/campaigns_repository.h"
#include "features/online/data/online_activity_repository.h"
#include "features/online/ui/campaign_channels.h"
#include "features/online/ui/offer/campaign_cards.h"
#include "features/online/ui/offer/campaign_destination_picker.h"
#include "features/online/ui/online_page.h"
#include "features/online/ui/online_tables.h"
#include "features/online/ui/online_tap_card.h"
#include "features/online/ui/online_text.h"
#include "routing/screen_names.h"
#include "utils/double_extensions.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace brelvo {

namespace {

// Given both to the table and to the code that fills it, so the two agree on the height of a row.
constexpr int kCampaignDayRowHeight = 34;

// A large value over its small label.
QWidget* campaignFigure(const QString& label, const QString& value)
{
    // Created without a parent: the layout it is added to passes ownership to the widget that
    // layout sits on. The minimum width keeps a short value such as "3" from shrinking its box
    // below 120 pixels.
    auto* box = new QWidget;
    box->setMinimumWidth(120);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 16, 8);
    column->setSpacing(0);
    column->addWidget(onlineText(value, TextRole::headlineSmall));
    column->addWidget(onlineText(label, TextRole::bodySmall, TextTone::muted));
    return box;
}

}  // namespace

CampaignEditDialog::CampaignEditDialog(const Campaign& campaign, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("campaign-edit-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Edit campaign"), 360);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(campaign.name);
    m_name->setObjectName(QStringLiteral("campaign-edit-name"));
    frame.content->addWidget(m_name);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("What it cost (optional)")));
    auto* costRow = new QHBoxLayout;
    costRow->addWidget(onlineText(QStringLiteral("$"), TextRole::bodyLarge));
    // This tests whether a cost is present, not its amount, so a cost of 0 fills the field while a
    // campaign without a cost leaves it blank.
    m_cost = new QLineEdit(campaign.cost ? twoDecimalText(*campaign.cost) : QString());
    m_cost->setObjectName(QStringLiteral("campaign-edit-cost"));
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    costRow->addWidget(m_cost, 1);
    frame.content->addLayout(costRow);
    frame.content->addWidget(onlineText(QStringLiteral("The tag stays ") + campaign.tag
                                              + QStringLiteral(": printed codes depend on it."),
                                          TextRole::bodySmall, TextTone::muted));
    m_message = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("campaign-edit-message"));
    m_message->hide();
    frame.content->addWidget(m_message);
    QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("campaign-edit-cancel"),
                                            SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("campaign-edit-save"), SetupButtonLook::filled);
    // A cost that is not an amount would be stored as no cost: it is refused here instead.
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Blank text skips the check because it means no cost. "120" and "0" go through, "-5"
        // parses but is below zero, and "abc" gives no number; the last two show the message and
        // leave the dialog open with the typed text.
        const QString text = m_cost->text().trimmed();
        const std::optional<double> read = parseDecimal(text);
        if (!text.isEmpty() && (!read || *read < 0)) {
            m_message->setText(QStringLiteral("The cost should be an amount, like 120."));
            m_message->show();
            return;
        }
        accept();
    });
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(m_save);
}

QString CampaignEditDialog::name() const { return m_name->text().trimmed(); }

// Blank text and unreadable text both come back as nullopt, so the result alone cannot tell them
// apart. The Save handler has already refused unreadable text, which makes nullopt mean "no cost"
// once the dialog is accepted. Both places trim the text in the same way and have to stay in step.
std::optional<double> CampaignEditDialog::cost() const
{
    const QString text = m_cost->text().trimmed();
    return text.isEmpty() ? std::nullopt : parseDecimal(text);
}

CampaignScreen::CampaignScreen(ProviderContainer& container, QString tag, std::function<QWidget*(QWidget*)> leading,
                               QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_tag(std::move(tag)),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "CampaignScreen"))
{
    setObjectName(screens::campaignScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callback is tested first because calling an empty std::function throws. The title starts
    // blank, as the name is not known until the campaign has been found in the list.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QString(), this);
    m_edit = new QToolButton;
    m_edit->setObjectName(QStringLiteral("campaign-edit"));
    m_edit->setIcon(posIcon(PosIcon::edit, TextTone::barInk));
    m_edit->setToolTip(QStringLiteral("Rename or change cost"));
    m_edit->setAutoRaise(true);
    m_edit->setMinimumSize(48, 48);
    connect(m_edit, &QToolButton::clicked, this, [this] { m_tasks.start(edit()); });
    m_bar->addTrailing(m_edit);
    m_menu = new QToolButton;
    m_menu->setObjectName(QStringLiteral("campaign-menu"));
    m_menu->setIcon(posIcon(PosIcon::moreVert, TextTone::barInk));
    m_menu->setAutoRaise(true);
    m_menu->setMinimumSize(48, 48);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_menu);
    QAction* archive = menu->addAction(QStringLiteral("Archive"));
    archive->setObjectName(QStringLiteral("archive"));
    connect(archive, &QAction::triggered, this, [this] {
        if (!m_campaign)
            return;
        // The old state is read once, so the new flag and the message agree: from archived = false
        // it saves true and says "Archived", from true it saves false and says "Back in your
        // campaigns". Both campaigns are passed by value, so the coroutine has its own copies if
        // m_campaign is replaced while it waits.
        const bool was = m_campaign->archived;
        m_tasks.start(
            save(*m_campaign, m_campaign->copyWith({.archived = !was}),
                 was ? QStringLiteral("Back in your campaigns") : QStringLiteral("Archived. It still counts.")));
    });
    // The menu is built once, while the campaign can change under it, so the label is worked out
    // each time the menu is about to open.
    connect(menu, &QMenu::aboutToShow, this, [this, archive] {
        archive->setText(m_campaign && m_campaign->archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"));
    });
    m_menu->setMenu(menu);
    m_bar->addTrailing(m_menu);
    outer->addWidget(m_bar);

    m_states = new QStackedWidget;
    m_loading = new QWidget;
    (new QVBoxLayout(m_loading))->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    // The first page added to a QStackedWidget becomes the current one, so the screen starts on
    // the spinner before any data has arrived.
    m_states->addWidget(m_loading);
    m_noticePage = new QWidget;
    m_notice = onlineText({}, TextRole::bodyMedium, TextTone::muted, QStringLiteral("campaign-notice"));
    m_notice->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(m_noticePage))->addWidget(m_notice, 0, Qt::AlignCenter);
    m_states->addWidget(m_noticePage);
    outer->addWidget(m_states, 1);
    // Owned by the screen and not by a page, so the pointer from dayRows() stays valid when
    // showView replaces the page.
    m_days = new QStandardItemModel(this);

    // Last in the constructor because the callback uses the bar, both buttons, the stack, the
    // notice and the day model, which all have to exist by then.
    m_consumer.watch(campaignsProvider, [this](const auto&) { showCampaigns(); });
}

CampaignScreen::~CampaignScreen() = default;

QString CampaignScreen::shownState() const
{
    QWidget* shown = m_states->currentWidget();
    if (shown == m_loading)
        return QStringLiteral("loading");
    if (shown == m_noticePage)
        return m_campaign ? QStringLiteral("error") : QStringLiteral("missing");
    return QStringLiteral("shown");
}

// QHash::value returns an empty string for a label it does not hold, so an unknown label gives
// blank text and no error.
QString CampaignScreen::figure(const QString& label) const { return m_figures.value(label); }

void CampaignScreen::showCampaigns()
{
    const CampaignScreenView view = CampaignScreenView::of(m_container.read(campaignsProvider), m_tag);
    if (view.body == CampaignScreenView::Body::loading) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    // Clearing m_campaign does two jobs: the handlers that test it stop acting, and the comparison
    // further down cannot match, so a campaign that comes back gets a new page. The buttons are
    // hidden because there is nothing left to edit.
    if (!view.campaign) {
        m_campaign.reset();
        m_bar->setTitle(QString());
        m_edit->hide();
        m_menu->hide();
        m_notice->setText(view.notice);
        m_states->setCurrentWidget(m_noticePage);
        return;
    }
    // A list refresh that leaves this campaign as it was keeps the built page. Without this test,
    // a change to some other campaign would also rebuild the page and start a new activity
    // subscription.
    if (m_campaign && *m_campaign == *view.campaign && m_view)
        return;
    showView(*view.campaign);
}

void CampaignScreen::showView(const Campaign& campaign)
{
    // Set before the page is built, because showResults, called at the end, reads m_campaign and
    // would otherwise work out results for the previous version.
    m_campaign = campaign;
    m_bar->setTitle(campaign.name);
    m_edit->show();
    m_menu->show();
    // Three layouts follow from the two flags. Code and link: code card, destination, offer and
    // tips. Code without link: the card with the text to type, then the offer. No code: just the
    // explanation, whatever hasLink says. The results come in all three.
    const bool codeAndLink = campaign.hasCode && campaign.hasLink;
    const CampaignChannelLook& look = campaignChannelLook(campaign.channel);
    QList<QWidget*> parts;
    auto* line = new QWidget;
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->addWidget(new IconView(posIcon(look.icon, TextTone::muted), 20));
    // The C locale gives English day and month names whatever the device's language, for example
    // "since Tue 4 Mar 2025". The ?ref= part is added just for a campaign with both a code and a
    // link.
    lineRow->addWidget(onlineText(look.title + QStringLiteral(" · since ")
                                        + QLocale::c().toString(campaign.start, QStringLiteral("ddd d MMM yyyy"))
                                        + (codeAndLink ? QStringLiteral(" · ?ref=") + campaign.tag : QString()),
                                    TextRole::bodyMedium, TextTone::muted, QStringLiteral("campaign-line")),
                       1);
    parts.append(line);
    // Lets the offer card write through this screen's save, so its changes get the same messages,
    // list refresh and version stamp as the screen's own. It captures this, so the card must not
    // call it after the screen is gone.
    const CampaignChange onChange = [this](Campaign read, Campaign changed, QString message) {
        return save(std::move(read), std::move(changed), std::move(message));
    };
    if (campaign.hasCode && !campaign.hasLink) {
        auto* card = new OnlineTapCard(PosIcon::textFields, QStringLiteral("No link: people type ") + campaign.code(),
                                       QStringLiteral("They type it at checkout. Capitals do not matter."), false);
        card->setObjectName(QStringLiteral("campaign-no-link"));
        QPushButton* make = card->addAction(QStringLiteral("Make a link too"), QStringLiteral("campaign-make-link"));
        // Drops every connection from the button to the card, so a click does not also act as a
        // signal to the card. The connection made next has the screen as its receiver and runs the
        // lambda below.
        disconnect(make, nullptr, card, nullptr);
        // The campaign is read from m_campaign at the click and not captured when the page is
        // built, so the link is added to the newest known version, including a stamp that save has
        // written since.
        connect(make, &QPushButton::clicked, this, [this] {
            if (m_campaign)
                m_tasks.start(save(*m_campaign, m_campaign->copyWith({.hasLink = true}),
                                   QStringLiteral("The QR code and link are ready")));
        });
        parts.append(card);
        parts.append(new CampaignOfferCard(campaign, onChange, m_container));
    }
    if (codeAndLink) {
        parts.append(new CampaignCodeCard(campaign, m_container));
        auto* destination = new OnlineTapCard(PosIcon::openInNew, QStringLiteral("Takes people to"),
                                              campaign.to.describe()
                                                  + QStringLiteral("\nChange it any time. The code stays the same."),
                                              false);
        destination->setObjectName(QStringLiteral("campaign-destination"));
        QPushButton* change = destination->addAction(QStringLiteral("Change"), QStringLiteral("campaign-destination-change"));
        // The same cut as for the button that makes a link: after it, a click on "Change" opens
        // the dialog without also reaching the card.
        disconnect(change, nullptr, destination, nullptr);
        connect(change, &QPushButton::clicked, this, [this] { m_tasks.start(changeDestination()); });
        parts.append(destination);
        parts.append(new CampaignOfferCard(campaign, onChange, m_container));
    }
    if (!campaign.hasCode)
        parts.append(onlineText(
            QStringLiteral("This ad went out without a code, so its visits show under \"No tag\" with everyone else's. "
                           "The numbers below are all visits since it started, and its start day is marked on your "
                           "dashboard."),
            TextRole::bodySmall, TextTone::muted, QStringLiteral("campaign-no-code")));
    // An empty holder, filled by showResults. Results can then change without rebuilding the cards
    // above and the tips below.
    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("campaign-results"));
    new QVBoxLayout(m_results);
    m_results->layout()->setContentsMargins(0, 0, 0, 0);
    // emplace destroys the previous KeyedLooks first. The old page is still alive at that moment,
    // so the old object does not outlast the layout it was given.
    m_resultsShown.emplace(m_results->layout());
    parts.append(m_results);
    if (codeAndLink) {
        parts.append(onlineText(QStringLiteral("Getting the most from it"), TextRole::titleMedium));
        for (const QString& tip : look.tips) {
            auto* row = new QWidget;
            auto* tipRow = new QHBoxLayout(row);
            tipRow->setContentsMargins(0, 0, 0, 0);
            tipRow->addWidget(new IconView(posIcon(PosIcon::lightbulb, TextTone::accent), 18), 0, Qt::AlignTop);
            tipRow->addWidget(onlineText(tip, TextRole::bodyMedium), 1);
            parts.append(row);
        }
    }
    QWidget* view = new OnlinePage(parts);
    // removeWidget takes the page off the stack but does not delete it. deleteLater waits for the
    // event loop, so a button on the old page can finish its signal if that is what led here.
    if (m_view) {
        m_states->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = view;
    m_states->addWidget(m_view);
    m_states->setCurrentWidget(m_view);

    // The key comes from the campaign and the time zone. showResults builds it again in the same
    // way, and the two must match, or the screen would listen to one activity entry and read
    // another.
    const CampaignActivityKey key = campaignActivityKeyOf(campaign, m_container.read(clockProvider).timeZone());
    // Assigning replaces the subscription held for the previous page, so the screen follows one
    // activity entry at a time.
    m_activity = m_container.listen(campaignActivityProvider(key), [this](const auto&) { showResults(); });
    // The new results holder is still empty, so it is filled at once from what the provider holds
    // now, be that loading, a failure or figures.
    showResults();
}

void CampaignScreen::showResults()
{
    // Results need both a campaign and a holder. After the campaign has disappeared from the list
    // the activity subscription is still held, and a late callback stops here.
    if (!m_campaign || !m_results)
        return;
    const CampaignResultsView look =
        CampaignResultsView::of(*m_campaign,
                                m_container.read(campaignActivityProvider(
                                    campaignActivityKeyOf(*m_campaign, m_container.read(clockProvider).timeZone()))));
    // Rebuilt from nothing on each call, so no label from earlier results remains. The map is
    // flat: if two sections shared a label, the later value would replace the earlier one.
    m_figures.clear();
    for (const auto& [heading, shown] : look.sections)
        for (const auto& [label, value] : shown)
            m_figures.insert(label, value);
    // A list of one look under a fixed key: the results are handled as a single unit, not section
    // by section. results() is the builder for that unit.
    m_resultsShown->set(
        {look}, [](const CampaignResultsView&) { return QStringLiteral("results"); },
        [this](const CampaignResultsView& shown) { return results(shown); });
}

QWidget* CampaignScreen::results(const CampaignResultsView& look)
{
    auto* shown = new QWidget;
    auto* column = new QVBoxLayout(shown);
    column->setContentsMargins(0, 0, 0, 0);
    // Loading and failure return early with one widget each. They do not touch m_days, so the
    // model keeps the rows of the last results that were shown.
    switch (look.state) {
    case CampaignResultsView::State::loading: column->addWidget(new ProgressSpinner(28)); return shown;
    case CampaignResultsView::State::failed:
        column->addWidget(onlineText(look.failure, TextRole::bodyMedium, TextTone::danger,
                                     QStringLiteral("campaign-results-failure")));
        return shown;
    case CampaignResultsView::State::shown: break;
    }
    for (const auto& [heading, figures] : look.sections) {
        column->addWidget(onlineText(heading, TextRole::titleMedium));
        auto* box = new QWidget;
        auto* flow = new FlowLayout(8, 4, box);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const auto& [label, value] : figures)
            flow->addWidget(campaignFigure(label, value));
        column->addWidget(box);
    }
    column->addWidget(onlineText(QStringLiteral("By day"), TextRole::titleMedium));
    QTableView* table = onlineTable(m_days, QStringLiteral("campaign-days"), kCampaignDayRowHeight);
    fillOnlineTable(table, m_days,
                    {QStringLiteral("Day"), QStringLiteral("Visits"), QStringLiteral("Orders"),
                     QStringLiteral("Order value")},
                    look.days, kCampaignDayRowHeight);
    column->addWidget(table);
    return shown;
}

QCoro::Task<void> CampaignScreen::save(Campaign read, Campaign changed, QString message)
{
    // Taken before the first wait and kept in the coroutine's own frame, so whether the screen is
    // still shown can be asked without going through m_tasks again.
    const CancellationToken shown = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // Without a current site there is nothing to write to, so the call ends with no message and no
    // refresh.
    if (!siteId)
        co_return;
    std::optional<QString> stamp;
    try {
        // read is the version the change was made from and is given up to the call. changed is
        // passed without a move because its tag is compared further down.
        stamp = co_await m_container.read(campaignsRepositoryProvider).update(*siteId, std::move(read), changed);
    } catch (...) {
        // What another device saved is read again, so the screen shows what was refused against.
        m_container.invalidate(campaignsProvider);
        if (!shown.isCancelled())
            SnackBar::showOn(this, failureAfterLead(QStringLiteral("Could not save: "), std::current_exception()),
                             SnackBar::Tone::danger);
        co_return;
    }
    // The screen's next change is made on the version it just wrote, even before the list is back.
    if (!shown.isCancelled() && m_campaign && m_campaign->tag == changed.tag)
        m_campaign->updatedAt = stamp;
    m_container.invalidate(campaignsProvider);
    if (!shown.isCancelled())
        SnackBar::showOn(this, message);
}

QCoro::Task<void> CampaignScreen::edit()
{
    // The campaign can leave the list between the click and this line, so its presence is tested
    // before it is copied.
    if (!m_campaign)
        co_return;
    const CancellationToken shown = m_tasks.token();
    // A copy, because the list may refresh while the dialog is open. Saving then names the version
    // the user was looking at as the one read, and not a newer one they have not seen.
    const Campaign campaign = *m_campaign;
    QPointer<CampaignEditDialog> dialog = new CampaignEditDialog(campaign, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(dialog, shown);
    // The token is tested first, so nothing else is looked at once the screen is going. The dialog
    // deletes itself on closing, and the QPointer turns null if that has happened, which must be
    // known before its fields are read.
    if (shown.isCancelled() || answer != QDialog::Accepted || !dialog)
        co_return;
    const QString name = dialog->name();
    const std::optional<double> cost = dialog->cost();
    // name() is trimmed, so a name made of spaces counts as empty here, and neither the name nor
    // the cost is written.
    if (name.isEmpty())
        co_return;
    co_await save(campaign, campaign.copyWith({.name = name, .cost = cost}), QStringLiteral("Saved"));
}

QCoro::Task<void> CampaignScreen::changeDestination()
{
    if (!m_campaign)
        co_return;
    const CancellationToken shown = m_tasks.token();
    const Campaign campaign = *m_campaign;
    QPointer<QDialog> dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("campaign-destination-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Where should the code take them?"), 420);
    // Shared between this coroutine and the picker's callback, so the choice can still be read
    // after the dialog and its picker have been deleted. It starts as the current destination, so
    // saving without a change writes the same one back.
    auto choice = std::make_shared<CampaignDestination>(campaign.to);
    // The callback needs a pointer to the picker that is still being constructed, so it captures
    // this holder, which is filled on return; the null test covers a call made before that. The
    // QPointer does not own the picker, so the two do not keep each other alive.
    auto picker = std::make_shared<QPointer<CampaignDestinationPicker>>();
    // The picker shows what its owner gives back.
    *picker = new CampaignDestinationPicker(campaign.to, [choice, picker](CampaignDestination to) {
        *choice = std::move(to);
        if (*picker)
            (*picker)->setDestination(*choice);
    }, m_container);
    frame.content->addWidget(*picker);
    QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("campaign-destination-cancel"),
                                            SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPushButton* keep = setupDialogButton(QStringLiteral("Save"), QStringLiteral("campaign-destination-save"),
                                          SetupButtonLook::filled);
    connect(keep, &QPushButton::clicked, dialog, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(keep);
    const int answer = co_await awaitDialog(dialog, shown);
    // Unlike edit(), this does not test the dialog pointer: the answer is in choice, and the
    // dialog is not read again.
    if (shown.isCancelled() || answer != QDialog::Accepted)
        co_return;
    co_await save(campaign, campaign.copyWith({.to = *choice}),
                  QStringLiteral("Saved. Scans land there within a minute."));
}

}  // namespace brelvo
