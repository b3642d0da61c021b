/*
 * Builds the card payments screen and the dialog that walks through connecting Stripe. The site
 * decides which pay config is watched, and a change to either ends in redraw, which sets the
 * controls from one OnlinePaymentsView. A click starts a coroutine in m_tasks that writes through
 * the repository or the site service; writes to the pay config then invalidate it so that it is
 * read again. m_saving covers the settings, and m_connecting covers connecting and disconnecting.
 * After a wait, the token taken from m_tasks tells whether the screen may still be touched.
 */
#include "features/online/ui/online_payments_screen.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/decimal_input.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/qr_on_white.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/theme/text_role.h"
#include "features/online/data/pay_config_providers.h"
#include "features/online/data/pay_config_repository.h"
#include "features/online/services/online_payments_view.h"
#include "features/online/ui/offer/campaign_cards.h"
#include "features/online/ui/online_page.h"
#include "features/online/ui/online_text.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "features/online/ui/setting_save.h"
#include "features/settings/services/site_service.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"
#include "utils/url_opener.h"
#include "utils/url_opener_provider.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>

#include <chrono>

namespace brelvo {

namespace {

// Entries of the stored prepayFor list, and also the words that prepayMessage shows, so changing
// one changes both the data and the text.
const QString kPaymentsPickup = QStringLiteral("pickup");
const QString kPaymentsDelivery = QStringLiteral("delivery");
constexpr auto kMessageTime = std::chrono::seconds(4);

// A section of `parts` under `heading` with its muted line, kept in `text`.
QVBoxLayout* sectionOf(QList<QWidget*>& parts, const QString& heading, QLabel** text, const QString& textName)
{
    // The line starts empty and is handed back through `text`, because redraw rewrites it whenever
    // the view changes.
    QVBoxLayout* column = addSection(parts, heading);
    column->setSpacing(6);
    *text = onlineText({}, TextRole::bodySmall, TextTone::muted, textName);
    column->addWidget(*text);
    return column;
}

// A dense choice line: the box or dot first, its title over a muted line.
template <typename Button>
QWidget* choiceLine(Button* button, const QString& subtitle)
{
    auto* line = new QWidget;
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    button->setMinimumHeight(48);   // a thumb's target
    column->addWidget(button);
    QLabel* under = onlineText(subtitle, TextRole::bodySmall, TextTone::muted);
    // The left margin of 28 moves the line past the box or dot, so it sits under the title.
    under->setContentsMargins(28, 0, 0, 4);
    column->addWidget(under);
    return line;
}

// Opens the address outside the program; false when the platform refuses or fails.
QCoro::Task<bool> tryLaunch(UrlOpener& opener, QString link)
{
    // Turning an exception into false lets connectStripe carry on to its dialog, where the code
    // and the copy button still offer a way to finish. The link is a copy because the coroutine
    // may outlive its caller's string; the opener is a reference and has to last until the wait
    // ends.
    try {
        co_return co_await opener.openExternal(QUrl(link));
    } catch (...) {
        co_return false;
    }
}

QString prepayMessage(const QStringList& kinds)
{
    // With ["pickup", "delivery"] this gives "Payment up front required for: pickup, delivery"; an
    // empty list gives the pay on collection sentence.
    return kinds.isEmpty() ? QStringLiteral("Customers can pay on collection for everything")
                           : QStringLiteral("Payment up front required for: ") + kinds.join(QStringLiteral(", "));
}

}  // namespace

OnlinePaymentsScreen::OnlinePaymentsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                           QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_saveLook{m_saving, [this] { redraw(); },
                 [this](const QString& text, bool failed) {
                     report(text, failed ? SnackBar::Tone::danger : SnackBar::Tone::plain);
                 }},
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "OnlinePaymentsScreen"))
{
    const ScreenColumn frame = screenColumn(this, screens::onlinePaymentsScreen, QStringLiteral("Payments"), leading);
    m_bar = frame.bar;

    QList<QWidget*> parts;
    // The returned column is not needed: this section is just its heading and text, and
    // setupConnection appends the connection and the switch as parts below it.
    addSection(parts, QStringLiteral("Online payments"),
               QStringLiteral("Let customers pay by card when they order, instead of paying when they collect. "
                              "Money goes straight into your own Stripe account — we never hold it and we take "
                              "no cut of your sales."));

    setupConnection(parts);
    setupFee(parts);
    setupPrepay(parts);
    setupTablePay(parts);
    frame.column->addWidget(new OnlinePage(parts), 1);

    // watchSettings has to run before redraw, since redraw reads the config of m_watchedSite. The
    // other way round, a change of site would be drawn with the previous site's settings. The
    // watch is set up last because redraw touches widgets from all four setup methods.
    m_consumer.watch(currentSiteProvider, [this](const auto&) {
        watchSettings();
        redraw();
    });
}

void OnlinePaymentsScreen::setupConnection(QList<QWidget*>& parts)
{
    // The connection: a bar while it is read, a warning when it cannot be, else the card.
    m_connection = new QStackedWidget;
    m_connection->setObjectName(QStringLiteral("payments-connection"));
    m_loadingBar = loadingBar();
    m_connection->addWidget(m_loadingBar);
    m_readError = new StatusBanner(StatusTone::actionRequired, QStringLiteral("Pull to refresh, or try again shortly."),
                                   {.title = QStringLiteral("Could not check your Stripe connection"),
                                    .glyph = PosIcon::errorOutline});
    m_readError->setObjectName(QStringLiteral("payments-read-error"));
    m_connection->addWidget(m_readError);
    m_card = new OnlineCard;
    m_card->setObjectName(QStringLiteral("payments-card"));
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    // The tick belongs to a connected account; redraw hides it otherwise, along with the
    // Disconnect button.
    m_cardIcon = new QLabel;
    m_cardIcon->setPixmap(posIcon(PosIcon::checkCircle, TextTone::statusPass).pixmap(24, 24));
    titleRow->addWidget(m_cardIcon, 0, Qt::AlignTop);
    m_cardTitle = onlineText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("payments-card-title"));
    titleRow->addWidget(m_cardTitle, 1);
    cardColumn->addLayout(titleRow);
    auto* badge = new StatusBanner(StatusTone::actionRequired, QStringLiteral("TEST MODE — no real payments"));
    badge->setObjectName(QStringLiteral("payments-test-badge"));
    badge->messageLabel()->setWordWrap(false);   // a badge, one line
    m_testBadge = badge;
    cardColumn->addWidget(badge, 0, Qt::AlignLeft);
    m_cardText = onlineText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("payments-card-text"));
    cardColumn->addWidget(m_cardText);
    // Has no text yet: redraw sets it from the view while there is no connection, which is also
    // when the button is visible.
    m_connect = new QPushButton(posIcon(PosIcon::openInNew, TextTone::onAccent), QString());
    m_connect->setObjectName(QStringLiteral("payments-connect"));
    m_connect->setMinimumHeight(48);
    connect(m_connect, &QPushButton::clicked, this, [this] { m_tasks.start(connectStripe()); });
    cardColumn->addWidget(m_connect, 0, Qt::AlignLeft);
    m_disconnect = new QPushButton(posIcon(PosIcon::block, TextTone::accent), QStringLiteral("Disconnect"));
    m_disconnect->setObjectName(QStringLiteral("payments-disconnect"));
    m_disconnect->setProperty("variant", "text");
    m_disconnect->setMinimumHeight(48);
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_tasks.start(confirmDisconnect()); });
    cardColumn->addWidget(m_disconnect, 0, Qt::AlignLeft);
    m_connection->addWidget(m_card);
    m_unavailable = new StatusBanner(StatusTone::info, QStringLiteral("Online payments are not set up for this version."),
                                     {.title = QStringLiteral("Not available in this build"), .glyph = PosIcon::info});
    m_unavailable->setObjectName(QStringLiteral("payments-unavailable"));
    m_connection->addWidget(m_unavailable);
    parts.append(m_connection);

    m_payments = new PosSwitch;
    parts.append(switchRow(m_payments, QStringLiteral("Accept card payments online"), QString(),
                           QStringLiteral("payments-on"), &m_paymentsSubtitle));
    // clicked is sent for a user's press and not for setChecked, so redraw can set the switches
    // and boxes without starting a save. The controls below rely on this too.
    connect(m_payments, &QAbstractButton::clicked, this, [this](bool on) { m_tasks.start(setOnlinePayments(on)); });
    parts.append(sectionDivider());
}

void OnlinePaymentsScreen::setupFee(QList<QWidget*>& parts)
{
    QVBoxLayout* feeColumn =
        addSection(parts, QStringLiteral("Card payment fee"),
                   QStringLiteral("Pass on part of what it costs you to accept a card. Customers see the fee itemised "
                                  "before they pay, and it is only added when they choose to pay by card — an order "
                                  "paid on collection never has one."));
    feeColumn->setSpacing(6);
    m_fee = new PosSwitch;
    feeColumn->addWidget(switchRow(m_fee, QStringLiteral("Add a card payment fee"), QString(), QStringLiteral("payments-fee"),
                                   &m_feeSubtitle));
    connect(m_fee, &QAbstractButton::clicked, this, [this](bool on) { m_tasks.start(setCardFee(on)); });
    // Kept in a widget of its own so that redraw can hide label, field and hint together while the
    // fee is off.
    m_feeBox = new QWidget;
    m_feeBox->setFixedWidth(220);
    auto* feeBoxColumn = new QVBoxLayout(m_feeBox);
    feeBoxColumn->setContentsMargins(0, 0, 0, 0);
    feeBoxColumn->setSpacing(4);
    feeBoxColumn->addWidget(setupFieldLabel(QStringLiteral("Fee")));
    auto* feeLine = new QHBoxLayout;
    m_feeField = new QLineEdit;
    m_feeField->setObjectName(QStringLiteral("payments-fee-pct"));
    m_feeField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_feeField->setMinimumHeight(44);
    feeLine->addWidget(m_feeField, 1);
    feeLine->addWidget(onlineText(QStringLiteral("%"), TextRole::bodyLarge));
    feeBoxColumn->addLayout(feeLine);
    // The limit in the hint comes from the repository's constant, so the text follows when the
    // limit changes.
    feeBoxColumn->addWidget(onlineText(QStringLiteral("Up to %1%. Press enter to save.")
                                           .arg(QString::number(PayConfigRepository::kMaxFeePct, 'f', 0)),
                                       TextRole::bodySmall, TextTone::muted));
    // Enter saves with the fee on. The box is visible only while the fee is on, so this changes
    // the percentage and does not switch the fee.
    connect(m_feeField, &QLineEdit::returnPressed, this, [this] { m_tasks.start(setCardFee(true)); });
    feeColumn->addWidget(m_feeBox);
    parts.append(sectionDivider());
}

void OnlinePaymentsScreen::setupPrepay(QList<QWidget*>& parts)
{
    QVBoxLayout* prepayColumn = sectionOf(parts, QStringLiteral("Require payment up front"), &m_prepayText,
                                          QStringLiteral("payments-prepay-text"));
    m_prepayPickup = new QCheckBox(QStringLiteral("Pickup"));
    m_prepayPickup->setObjectName(QStringLiteral("payments-prepay-pickup"));
    m_prepayDelivery = new QCheckBox(QStringLiteral("Delivery"));
    m_prepayDelivery->setObjectName(QStringLiteral("payments-prepay-delivery"));
    prepayColumn->addWidget(choiceLine(m_prepayPickup, QStringLiteral("Collected in store")));
    prepayColumn->addWidget(choiceLine(m_prepayDelivery, QStringLiteral("Taken to the customer")));
    // Each box sends its own kind, and setPrepayFor combines it with the stored list, so the other
    // box's state is not read from the screen.
    connect(m_prepayPickup, &QCheckBox::clicked, this, [this](bool ticked) { m_tasks.start(setPrepayFor(ticked, kPaymentsPickup)); });
    connect(m_prepayDelivery, &QCheckBox::clicked, this,
            [this](bool ticked) { m_tasks.start(setPrepayFor(ticked, kPaymentsDelivery)); });
    parts.append(sectionDivider());
}

void OnlinePaymentsScreen::setupTablePay(QList<QWidget*>& parts)
{
    QVBoxLayout* tableColumn = sectionOf(parts, QStringLiteral("Customers at a table pay"), &m_tableText,
                                         QStringLiteral("payments-table-text"));
    // Each radio sits in a line widget of its own, and Qt makes radios exclusive by themselves
    // only among siblings. The group is what keeps a single one checked.
    auto* tableGroup = new QButtonGroup(this);
    // tableChoice uses the number of the TablePay value as an index into m_tableChoices, so these
    // rows have to stay in the order of the enumerators. A row moved here would check the wrong
    // radio.
    const std::pair<TablePay, std::pair<QString, QString>> choices[] = {
        {TablePay::counter, {QStringLiteral("At the counter"), QStringLiteral("One bill at the till. No card payment at the table.")}},
        {TablePay::whenOrdering,
         {QStringLiteral("When they order"), QStringLiteral("By card at checkout, before the order reaches you.")}},
        {TablePay::either, {QStringLiteral("Either"), QStringLiteral("They choose: card now, or at the counter.")}},
    };
    for (const auto& [choice, words] : choices) {
        auto* radio = new QRadioButton(words.first);
        radio->setObjectName(QStringLiteral("payments-table-") + toString(choice));
        tableGroup->addButton(radio);
        tableColumn->addWidget(choiceLine(radio, words.second));
        connect(radio, &QRadioButton::clicked, this, [this, choice] { m_tasks.start(setTablePay(choice)); });
        m_tableChoices.append(radio);
    }
}

OnlinePaymentsScreen::~OnlinePaymentsScreen() = default;

QString OnlinePaymentsScreen::siteId() const
{
    // Empty while no site is loaded; watchSettings then listens under that empty id until a site
    // arrives.
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    return site ? site->id : QString();
}

void OnlinePaymentsScreen::watchSettings()
{
    const QString id = siteId();
    // The active check matters on the first run: with no site loaded both ids are empty and equal,
    // and comparing them alone would return without ever listening. Later, a change to the site
    // that keeps its id leaves the subscription as it is.
    if (m_settingsWatch.isActive() && id == m_watchedSite)
        return;
    // Set before listening, because the callback's redraw reads the config through m_watchedSite.
    // Assigning the new subscription then replaces the one for the previous site.
    m_watchedSite = id;
    m_settingsWatch = m_container.listen(sitePayConfigProvider(id), [this](const auto&) { redraw(); });
}

std::optional<PayConfig> OnlinePaymentsScreen::settings() const
{
    // Reads the config afresh on each call, so two calls with a wait between them can give
    // different answers.
    return storedPayConfig(m_container.read(sitePayConfigProvider(m_watchedSite)));
}

QString OnlinePaymentsScreen::connectionState() const
{
    // Derived from the visible page and not from the view, so it tells what is really on screen.
    // The unavailable page is the remaining case.
    QWidget* shown = m_connection->currentWidget();
    return shown == m_loadingBar ? QStringLiteral("loading")
           : shown == m_readError ? QStringLiteral("error")
           : shown == m_card      ? QStringLiteral("card")
                                  : QStringLiteral("unavailable");
}

QCheckBox* OnlinePaymentsScreen::prepayBox(const QString& kind) const
{
    // Null for a kind other than these two, so a caller with an unknown kind has to check.
    return kind == kPaymentsPickup ? m_prepayPickup : kind == kPaymentsDelivery ? m_prepayDelivery : nullptr;
}

QRadioButton* OnlinePaymentsScreen::tableChoice(TablePay choice) const
{
    // value() gives null for an index outside the list, where indexing directly would not be
    // allowed.
    return m_tableChoices.value(static_cast<int>(choice));
}

void OnlinePaymentsScreen::redraw()
{
    // Everything shown comes from one view built here, so the parts agree with each other. Because
    // it sets the checked states as well as the texts, calling it also undoes a click that was
    // refused or failed. m_saving goes into the view; m_connecting is applied separately to the
    // two connection buttons.
    const OnlinePaymentsView view =
        OnlinePaymentsView::of(loadedSite(m_container.read(currentSiteProvider)),
                               m_container.read(payConfigRepositoryProvider).isConfigured(),
                               m_container.read(sitePayConfigProvider(m_watchedSite)), m_saving);
    switch (view.connection) {
    case PaymentsConnectionBody::unavailable: m_connection->setCurrentWidget(m_unavailable); break;
    case PaymentsConnectionBody::readError: m_connection->setCurrentWidget(m_readError); break;
    case PaymentsConnectionBody::loading: m_connection->setCurrentWidget(m_loadingBar); break;
    case PaymentsConnectionBody::card: m_connection->setCurrentWidget(m_card); break;
    }
    m_cardIcon->setVisible(view.connected);
    m_testBadge->setVisible(view.testOnly);
    m_connect->setVisible(!view.connected);
    m_disconnect->setVisible(view.connected);
    m_connect->setEnabled(!m_connecting);
    m_disconnect->setEnabled(!m_connecting);
    m_cardTitle->setText(view.cardTitle);
    m_cardText->setText(view.cardText);
    if (!view.connected)
        m_connect->setText(view.connectText);

    m_payments->setChecked(view.paymentsOn);
    m_payments->setEnabled(view.paymentsEnabled);
    m_paymentsSubtitle->setText(view.paymentsSubtitle);

    // A fee typed and not yet saved stays in its box.
    if (m_feeField->text().isEmpty())
        m_feeField->setText(view.feePct);
    // The switch follows the view and not the last click, so a fee that could not be saved goes
    // back to its stored state.
    m_fee->setChecked(view.feeOn);
    m_fee->setEnabled(view.settingsEnabled);
    m_feeSubtitle->setText(view.feeSubtitle);
    m_feeBox->setVisible(view.feeOn);
    m_feeField->setEnabled(view.settingsEnabled);

    m_prepayText->setText(view.prepayText);
    m_prepayPickup->setChecked(view.prepayPickup);
    m_prepayDelivery->setChecked(view.prepayDelivery);
    for (QCheckBox* box : {m_prepayPickup, m_prepayDelivery})
        box->setEnabled(view.settingsEnabled);

    m_tableText->setText(view.tableText);
    for (QRadioButton* radio : m_tableChoices) {
        // In an exclusive group, Qt ignores setChecked(false) on the radio that is checked. Going
        // from the first choice to the third, the first stays checked on its turn and is cleared
        // when the third gets setChecked(true), so the loop ends right whatever the order.
        radio->setChecked(radio == tableChoice(view.tablePay));
        radio->setEnabled(view.settingsEnabled);
    }
}

void OnlinePaymentsScreen::report(const QString& text, SnackBar::Tone tone)
{
    // The time is measured with the container's clock, so whoever provides the clock also controls
    // when the message goes.
    SnackBar::showOn(this, text, tone)->lastFor(kMessageTime, m_container.read(clockProvider));
}

QCoro::Task<void> OnlinePaymentsScreen::setOnlinePayments(bool on)
{
    // Writes to the site and not to the pay config, so unlike the savers below it does not
    // invalidate the config. The busy flag, the redraw and the messages are left to saveSetting.
    return saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, on] { return container.read(siteServiceProvider).updateOnlinePaymentsEnabled(on); },
        on ? QStringLiteral("Online payments turned on") : QStringLiteral("Online payments turned off"),
        QStringLiteral("Error updating online payments: "));
}

QCoro::Task<void> OnlinePaymentsScreen::setCardFee(bool on)
{
    // Checked before the field is read, so a press during another save does not bring up a message
    // about the percentage.
    if (m_saving)
        co_return;
    const QString typed = m_feeField->text().trimmed();
    // An empty field counts as 0, which the range check refuses when turning the fee on; a typo
    // is refused here rather than stored as 0.
    const std::optional<double> pct = typed.isEmpty() ? std::optional<double>(0) : parseDecimal(typed);
    if (!pct) {
        // The click has already flipped the switch, and nothing will be saved that would redraw
        // it, so redraw sets it back here. The typed text stays, as redraw fills the field only
        // when it is empty.
        report(QStringLiteral("The fee should be a percentage, like 2.5."), SnackBar::Tone::danger);
        redraw();
        co_return;
    }
    // The site id and the percentage are copied into the lambda and the container is taken by
    // reference, so the write does not use the screen and goes to the site that was shown when it
    // started. As the lambda is a coroutine, its captures live in the lambda object, which has to
    // last until it finishes.
    co_await saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, id = m_watchedSite, on, pct = *pct]() -> QCoro::Task<void> {
            // The percentage is sent whether the fee is turned on or off. Typing 2.5 sends 2.5 and
            // reports "Card payment fee set to 2.50%".
            co_await container.read(payConfigRepositoryProvider).updateCardFee(id, on, pct);
            // Has to follow the write: invalidated earlier, the config could be read again with
            // the old fee.
            container.invalidate(sitePayConfigProvider(id));
        },
        on ? QStringLiteral("Card payment fee set to ") + QString::number(*pct, 'f', 2) + QStringLiteral("%")
           : QStringLiteral("Card payment fee turned off"),
        {QStringLiteral("Could not save the card payment fee."), SettingFailure::Form::staffSentence});
}

QCoro::Task<void> OnlinePaymentsScreen::setPrepayFor(bool ticked, QString kind)
{
    if (m_saving)
        co_return;
    const std::optional<PayConfig> stored = settings();
    // Starts from the stored list, or from an empty one when no config has been read. With
    // ["pickup"] stored, ticking delivery gives ["pickup", "delivery"], and unticking pickup after
    // that leaves ["delivery"].
    QStringList next = stored ? stored->prepayFor : QStringList();
    // Removing before appending keeps a kind from appearing twice when it is ticked while already
    // stored.
    next.removeAll(kind);
    if (ticked)
        next.append(kind);
    // The repository gets the kinds as a set, where order has no meaning; the message uses the
    // list, so its words keep their order.
    co_await saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, id = m_watchedSite,
         kinds = QSet<QString>(next.begin(), next.end())]() -> QCoro::Task<void> {
            co_await container.read(payConfigRepositoryProvider).updatePrepayFor(id, kinds);
            container.invalidate(sitePayConfigProvider(id));
        },
        prepayMessage(next), QStringLiteral("Error updating prepayment rules: "));
}

QCoro::Task<void> OnlinePaymentsScreen::setTablePay(TablePay choice)
{
    // The choice can be saved only for a loaded site that has both online payments and online
    // checkout, and whose pay config has been read and is active.
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    const bool live = site && site->enabledFeatures.contains(SiteFeature::onlinePayments)
                      && site->enabledFeatures.contains(SiteFeature::onlineCheckout) && settings()
                      && settings()->status == PayConnectionStatus::active;
    // Refused without a message: redraw puts the dot back on the stored choice, and the section's
    // own line is set from the view.
    if (m_saving || !live) {
        redraw();
        co_return;
    }
    // Reading the value without a check is allowed because `live` has just required a config and
    // nothing waits in between. The prepay kinds are sent along unchanged, since updateTablePay
    // takes them together with the choice.
    const QStringList prepayFor = settings()->prepayFor;
    co_await saveSetting(
        m_tasks.token(), m_saveLook,
        [&container = m_container, id = m_watchedSite, choice,
         kinds = QSet<QString>(prepayFor.begin(), prepayFor.end())]() -> QCoro::Task<void> {
            co_await container.read(payConfigRepositoryProvider).updateTablePay(id, choice, kinds);
            container.invalidate(sitePayConfigProvider(id));
        },
        QString(), QStringLiteral("Could not save how tables pay: "));
}

QCoro::Task<void> OnlinePaymentsScreen::connectStripe()
{
    // One connection attempt at a time; the same flag also keeps confirmDisconnect from starting.
    if (m_connecting)
        co_return;
    // Token, site id, user id and opener are fetched before the first wait. If the current site
    // changes while the browser or dialog is open, the link, the re-read and the result still
    // belong to the site this began with.
    const CancellationToken shown = m_tasks.token();
    const QString id = m_watchedSite;
    const QString userId = m_container.read(currentUserIdProvider).value_or(QStringLiteral("unknown"));
    UrlOpener& opener = m_container.read(urlOpenerProvider);
    // Followed by redraw, which disables Connect and Disconnect until the end of the method.
    m_connecting = true;
    redraw();
    try {
        const QString link = co_await m_container.read(payConfigRepositoryProvider).buildConnectUrl(id, userId);
        // The result does not end the attempt; it selects which text the dialog opens with.
        const bool opened = co_await tryLaunch(opener, link);
        if (shown.isCancelled())
            co_return;
        // The dialog deletes itself when closed, so after the wait the pointer may be stale;
        // QPointer turns null in that case. It is parented to the window and not to this screen,
        // so it can still be open when the screen goes.
        QPointer<StripeConnectDialog> dialog = new StripeConnectDialog(link, opened, opener, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const int answer = co_await awaitDialog(dialog, shown);
        if (shown.isCancelled() && dialog)
            dialog->done(QDialog::Rejected);   // its screen went: nothing is left to confirm
        // Only the approval button leads to a new read. Cancelling or closing the dialog leaves
        // the config as it was and shows no message.
        if (!shown.isCancelled() && answer == QDialog::Accepted) {
            // The user's word is not taken for it: the config is dropped and read again, and the
            // status found there decides the message.
            m_container.invalidate(sitePayConfigProvider(id));
            const std::optional<PayConfig> fresh = co_await settledValue(m_container, sitePayConfigProvider(id));
            if (!shown.isCancelled()) {
                // With a description of "Corner Cafe" the message is "Connected to Corner Cafe";
                // without one it is "Stripe connected". A missing config or another status gives
                // the warning.
                if (fresh && fresh->status == PayConnectionStatus::active)
                    report(fresh->descr ? QStringLiteral("Connected to ") + *fresh->descr : QStringLiteral("Stripe connected"));
                else
                    report(QStringLiteral("Not connected yet — approve the connection at Stripe, then try again."),
                           SnackBar::Tone::warning);
            }
        }
    } catch (...) {
        // Covers building the link, the dialog and the re-read. When the screen is gone there is
        // nowhere to show the message, so it is dropped.
        if (!shown.isCancelled())
            report(staffSentence(std::current_exception(), QStringLiteral("Could not connect Stripe."), lcOnline()),
                   SnackBar::Tone::danger);
    }
    // Success, cancel and failure all meet here, so the flag is cleared in one place. When the
    // screen has gone, its members must not be touched, and the flag no longer matters.
    if (shown.isCancelled())
        co_return;
    m_connecting = false;
    redraw();
}

QCoro::Task<void> OnlinePaymentsScreen::confirmDisconnect()
{
    if (m_connecting)
        co_return;
    // Token and site id are taken before the question is shown, so the answer applies to the site
    // it was asked about even if another becomes current meanwhile.
    const CancellationToken shown = m_tasks.token();
    const QString id = m_watchedSite;
    const std::optional<bool> yes = co_await showAlertDialog(
        this, QStringLiteral("Disconnect Stripe?"),
        QStringLiteral("Customers will no longer be able to pay online. Orders already paid are unaffected, and pay on "
                       "pickup keeps working.\n\nYou can reconnect at any time."),
        QStringLiteral("Cancel"), QStringLiteral("Disconnect"));
    // The answer is optional: a dialog closed without an answer and an explicit no both differ
    // from true, so only a clear yes goes on.
    if (shown.isCancelled() || yes != true)
        co_return;
    const QString userId = m_container.read(currentUserIdProvider).value_or(QStringLiteral("unknown"));
    // Uses m_connecting as the busy flag in place of m_saving, with the redraw and report of
    // m_saveLook. This way the Connect and Disconnect buttons are the ones held back while it
    // runs.
    co_await saveSetting(
        shown, {.busy = m_connecting, .showBusy = m_saveLook.showBusy, .report = m_saveLook.report},
        [&container = m_container, id, userId]() -> QCoro::Task<void> {
            // The disconnect goes first: if it throws, the site's online payments setting has not
            // been changed and the failure sentence is shown.
            co_await container.read(payConfigRepositoryProvider).disconnect(id, userId);
            co_await container.read(siteServiceProvider).updateOnlinePaymentsEnabled(false);
            container.invalidate(sitePayConfigProvider(id));
        },
        QStringLiteral("Stripe disconnected"),
        {QStringLiteral("Could not disconnect Stripe."), SettingFailure::Form::staffSentence});
}

StripeConnectDialog::StripeConnectDialog(const QString& link, bool opened, UrlOpener& opener, QWidget* parent)
    : QDialog(parent), m_tasks(logFailureTo(lcOnline(), "StripeConnectDialog"))
{
    setObjectName(QStringLiteral("stripe-connect-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Connect your Stripe account"), 320);
    QVBoxLayout* content = frame.content;
    // Both texts lead to the same controls below, so the code and the link can be used even when
    // the browser did open.
    if (opened) {
        content->addWidget(onlineText(QStringLiteral("We opened Stripe in your browser. Sign in there and approve the "
                                                     "connection, then come back to this window."),
                                      TextRole::bodyMedium, TextTone::ink, QStringLiteral("stripe-connect-opened")));
    } else {
        auto* warning = new StatusBanner(StatusTone::actionRequired,
                                         QStringLiteral("This device could not open a web browser. Scan the code below "
                                                        "with your phone to finish there, or copy the link to another "
                                                        "device."));
        warning->setObjectName(QStringLiteral("stripe-connect-no-browser"));
        content->addWidget(warning);
    }
    auto* qr = new QrOnWhite(link, 176);
    qr->setObjectName(QStringLiteral("stripe-connect-qr"));
    content->addWidget(qr, 0, Qt::AlignHCenter);
    QLabel* scan = onlineText(QStringLiteral("Scan to finish on your phone"), TextRole::bodySmall, TextTone::muted);
    scan->setAlignment(Qt::AlignHCenter);
    content->addWidget(scan);
    m_copy = new QPushButton(posIcon(PosIcon::copy, TextTone::accent), QStringLiteral("Copy link"));
    m_copy->setObjectName(QStringLiteral("stripe-connect-copy"));
    m_copy->setProperty("variant", "outlined");
    m_copy->setMinimumHeight(48);
    // The link is copied into the lambda because the constructor's reference ends long before a
    // click. The opener is captured by reference and has to outlive the dialog.
    connect(m_copy, &QPushButton::clicked, this, [this, link, &opener] {
        opener.copyToClipboard(link);
        SnackBar::showOn(this, QStringLiteral("Link copied"));
    });
    content->addWidget(m_copy);
    m_open = new QPushButton(posIcon(PosIcon::openInNew, TextTone::accent), QStringLiteral("Open in browser"));
    m_open->setObjectName(QStringLiteral("stripe-connect-open"));
    m_open->setProperty("variant", "outlined");
    m_open->setMinimumHeight(48);
    // Runs in the dialog's own task scope, so this launch is tied to the dialog and not to the
    // screen that opened it.
    connect(m_open, &QPushButton::clicked, this, [this, link, &opener] { m_tasks.start(tryLaunch(opener, link)); });
    content->addWidget(m_open);
    content->addWidget(onlineText(QStringLiteral("This link works once and expires in 15 minutes. If it stops working, "
                                                 "close this and start again."),
                                  TextRole::bodySmall, TextTone::muted));
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("stripe-connect-cancel"), SetupButtonLook::text);
    m_approved = setupDialogButton(QStringLiteral("I've approved it"), QStringLiteral("stripe-connect-approved"),
                                   SetupButtonLook::filled);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_approved);
    // The result code is all that connectStripe learns from the dialog: Rejected ends the attempt,
    // while Accepted, given by the approval button, makes it check the connection.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_approved, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace brelvo
