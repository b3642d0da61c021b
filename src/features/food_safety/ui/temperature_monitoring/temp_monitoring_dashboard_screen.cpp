/*
 * Shows the live state of a site's hubs and sensors, and lets the user connect a hub, name who
 * gets alerts and open a sensor. The data comes from latestSensorReadingsProvider: the timer, the
 * refresh button and a saved recipients card invalidate it, and the watch set up in the screen's
 * constructor answers with onData and then rebuild. m_pending holds the code of a hub that was
 * added but has not reported yet; it sets the timer's pace and what the setup panel and the list
 * show. Saves run as tasks that check a token after waiting, as their widget may be gone by then.
 */
#include "features/food_safety/ui/temperature_monitoring/temp_monitoring_dashboard_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/small_controls.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/model/email_list.h"
#include "features/food_safety/ui/temperature_monitoring/dashboard_cards.h"
#include "features/food_safety/ui/temperature_monitoring/dashboard_panels.h"
#include "features/food_safety/ui/temperature_monitoring/device_form_dialog.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

constexpr char16_t kBellOffGlyph = 0xe7f6;
constexpr char16_t kRadarGlyph = 0xf04e;
constexpr int kSetupWidth = 520;

// A record's key in a card list: its id and what it shows, so a changed record gets a new card
// and an unchanged one keeps its own.
QString contentKey(const QString& id, const OrderedJsonObject& record)
{
    // The whole record is part of the key, so a change in a field that no card displays also gives
    // a new card.
    return id + QLatin1Char('|')
           + QString::fromUtf8(QJsonDocument(record.toObject()).toJson(QJsonDocument::Compact));
}

QString sensorKey(const SensorWithReading& sensor)
{
    // Joins the config, the reading if there is one, and the status. The status is added by itself
    // because it sits beside the other two, so a sensor whose status alone changes still gets a
    // fresh card.
    QString key = contentKey(sensor.config.sensorId, sensor.config.toOrderedJson());
    if (sensor.reading)
        key += QString::fromUtf8(QJsonDocument(sensor.reading->toOrderedJson().toObject()).toJson(QJsonDocument::Compact));
    return key + QString::number(static_cast<int>(sensor.status));
}

QString supportAddress(ProviderContainer& container)
{
    return AppConfig(boundCredentialProvider(container)).monitoringSupportEmail();
}

}  // namespace

// ---- first-hub panel ----

HubSetup::HubSetup(ProviderContainer& container, FsNav nav, std::function<void(const QString&)> onAdded,
                   std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_onAdded(std::move(onAdded)),
      m_onCancel(std::move(onCancel)),
      m_steps(nullptr),
      m_form(new QWidget),
      m_code(hubCodeField(QStringLiteral("hub-setup-code"))),
      m_codeError(fieldMessage(QStringLiteral("hub-setup-code-error"))),
      m_errorLabel(fieldMessage(QStringLiteral("hub-setup-error"))),
      m_connect(new QPushButton(QStringLiteral("Connect"))),
      m_tasks(logFailureTo(lcFoodSafety(), "HubSetup"))
{
    setObjectName(QStringLiteral("hub-setup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SensorsPitch(nav));
    column->addSpacing(12);
    column->addWidget(new CheckByHandRow(nav));
    column->addSpacing(24);
    column->addWidget(monitoringText(QStringLiteral("Got a hub? Set it up"), TextRole::titleLarge, TextTone::ink,
                                  QStringLiteral("hub-setup-heading"), QFont::Bold));
    column->addSpacing(6);
    column->addWidget(monitoringText(QStringLiteral("Two steps, then your sensors show up here by themselves."),
                                  TextRole::bodyMedium, TextTone::muted, QStringLiteral("hub-setup-lead")));
    column->addSpacing(20);
    m_steps = new QVBoxLayout;
    m_steps->setSpacing(0);
    m_steps->addWidget(new SetupStep(1, QStringLiteral("Plug it in"),
                                     monitoringText(QStringLiteral("Plug the hub into power, and into your router with "
                                                                "the network cable."),
                                                 TextRole::bodyMedium, TextTone::ink,
                                                 QStringLiteral("hub-setup-plug"))));
    column->addLayout(m_steps);
    column->addStretch(1);

    // The form is built once and outlives the step around it: setPending moves it into step two
    // and out again, so its fields and connections are never made twice.
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    m_code->setPlaceholderText(QStringLiteral("Hub code"));
    m_code->setAccessibleName(QStringLiteral("Hub code"));
    form->addWidget(setupFieldLabel(QStringLiteral("Hub code")));
    form->addWidget(m_code);
    form->addWidget(m_codeError);
    form->addWidget(m_errorLabel);
    m_connect->setObjectName(QStringLiteral("hub-setup-connect"));
    m_connect->setMinimumHeight(48);
    addBusyRing(m_connect, BusyRingPlace::label, container.read(clockProvider));
    form->addWidget(m_connect, 0, Qt::AlignLeft);
    // The button and the Return key start the same task. Disabling the button does not stop
    // Return, which is why connectHub checks m_saving itself.
    connect(m_connect, &QPushButton::clicked, this, [this] { m_tasks.start(connectHub()); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { m_tasks.start(connectHub()); });
    // Puts step two in place for the first time. No code is pending yet, so this relies on
    // m_second still being null to get past the early return in setPending.
    setPending(std::nullopt);
}

void HubSetup::setPending(const std::optional<QString>& code)
{
    // showView calls this on every rebuild, so an unchanged code must leave the step alone;
    // otherwise each reload would swap the form out while someone types in it.
    if (m_second && code == m_pending)
        return;
    m_pending = code;
    if (m_second) {
        // The form is kept for the next time; only the step around it goes.
        m_form->hide();
        // Moved back to the panel before the step is discarded: a Qt parent deletes its children,
        // and the code field and the button would go with the step.
        m_form->setParent(this);
        m_steps->removeWidget(m_second);
        discardWidget(m_second);
    }
    // The old body belonged to the step just discarded, so the pointer is cleared before either
    // branch runs and stays null while the form shows.
    m_connecting = nullptr;
    if (code) {
        m_connecting = new ConnectingBody(*code, m_onCancel, m_container.read(clockProvider));
        m_second = new SetupStep(2, QStringLiteral("Connecting your hub"), m_connecting);
    } else {
        m_second = new SetupStep(2, QStringLiteral("Type the code from the sticker"), m_form);
        // The form was hidden explicitly when it was last put away, and such a widget stays hidden
        // inside a visible parent until it is shown again.
        m_form->show();
    }
    m_steps->addWidget(m_second);
    refresh();
}

QString HubSetup::codeMessage() const
{
    // isHidden looks at the label's own flag, so the answer also holds while the panel itself is
    // not on screen.
    return m_codeError->isHidden() ? QString() : m_codeError->text();
}

QString HubSetup::errorText() const
{
    return m_error.value_or(QString());
}

QStringList HubSetup::stepTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_steps->count(); ++i)
        if (auto* step = dynamic_cast<SetupStep*>(m_steps->itemAt(i)->widget()))
            titles.append(step->titleText());
    return titles;
}

void HubSetup::refresh()
{
    // Draws m_saving and m_error. The message under the code field is not handled here: connectHub
    // sets it when it checks the code.
    m_connect->setEnabled(!m_saving);
    setButtonBusy(m_connect, m_saving);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

QCoro::Task<void> HubSetup::connectHub()
{
    // Drops a second press or Return while a save is running, so a hub is not sent twice.
    if (m_saving)
        co_return;
    const std::optional<QString> problem = validateHubCode(m_code->text());
    // Runs with no problem too, so the field's mark follows the latest check and not an earlier
    // one.
    markField(m_code, m_codeError, problem);
    if (problem)
        co_return;
    m_saving = true;
    m_error.reset();
    refresh();
    // Taken before the wait, while the panel surely exists. After the wait it is the one thing
    // that tells whether members may still be touched.
    const CancellationToken alive = m_tasks.token();
    // A local copy, so the code that is saved and the code handed to m_onAdded are the same even
    // if the field is edited meanwhile.
    const QString code = m_code->text().trimmed();
    std::exception_ptr failure;
    try {
        co_await addHub(m_container, code);
    } catch (...) {
        // Kept beyond the catch because it is used twice: for the log, which needs no panel, and
        // for the message, which does.
        failure = std::current_exception();
    }
    if (failure)
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("hub setup: save failed (") + ErrorLogger::errorText(failure)
                                               + QStringLiteral(")");
    // Up to here only locals were used after the wait; everything below touches members and needs
    // the panel alive.
    if (!alive)
        co_return;
    if (failure)
        m_error = hubSaveFailureText(failure);
    m_saving = false;
    refresh();
    // Last on purpose: the callback makes the screen rebuild, which puts this form away for later
    // use. By now m_saving is cleared and the button is drawn idle, so the form does not come back
    // busy.
    if (!failure && m_onAdded)
        m_onAdded(code);
}

// ---- alert recipients card ----

AlertRecipientsCard::AlertRecipientsCard(ProviderContainer& container, const DeviceRecord& device, QWidget* parent)
    : ToneCard([](const PosTokens& tokens) { return StatusToneX::solveFor(StatusTone::actionRequired, tokens)->fill; },
               [](const PosTokens& tokens) { return StatusToneX::solveFor(StatusTone::actionRequired, tokens)->ink; },
               1.5, 12, parent),
      m_container(container),
      m_deviceId(device.deviceId),
      m_email(new QLineEdit),
      m_errorLabel(fieldMessage(QStringLiteral("alert-recipients-error"))),
      m_save(new QPushButton(QStringLiteral("Send alerts here"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "AlertRecipientsCard"))
{
    // The card keeps the hub's id and not the record, since the id is all that save needs and the
    // record passed in belongs to the caller.
    setObjectName(QStringLiteral("alert-recipients-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* bell = new ToneGlyph(kBellOffGlyph, 22, [](const PosTokens& tokens) {
        return StatusToneX::solveFor(StatusTone::actionRequired, tokens)->ink;
    });
    bell->setProperty("decorative", true);
    head->addWidget(bell, 0, Qt::AlignVCenter);
    head->addWidget(monitoringText(QStringLiteral("Nobody gets alerts yet"), TextRole::titleMedium,
                                TextTone::statusActionRequired, QStringLiteral("alert-recipients-title"),
                                QFont::DemiBold),
                    1);
    column->addLayout(head);
    column->addWidget(monitoringText(QStringLiteral("Who should we email when a fridge goes out of range? Put a comma "
                                                 "between addresses to send to more than one person."),
                                  TextRole::bodyMedium, TextTone::statusActionRequired,
                                  QStringLiteral("alert-recipients-text")));
    m_email->setObjectName(QStringLiteral("alert-recipients-email"));
    m_email->setPlaceholderText(QStringLiteral("Email address"));
    m_email->setAccessibleName(QStringLiteral("Email address"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_email->setMinimumHeight(48);
    addFieldIcon(m_email, posIcon(PosIcon::email, TextTone::muted), QLineEdit::LeadingPosition);
    column->addWidget(m_email);
    column->addWidget(m_errorLabel);
    m_save->setObjectName(QStringLiteral("alert-recipients-save"));
    m_save->setMinimumHeight(48);
    addBusyRing(m_save, BusyRingPlace::label, container.read(clockProvider));
    column->addWidget(m_save, 0, Qt::AlignLeft);
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    connect(m_email, &QLineEdit::returnPressed, this, [this] { m_tasks.start(save()); });

    // The signed-in user's address is put in once; a field cleared afterwards stays empty.
    m_consumer.watch(currentUserProvider, [this](const AsyncValue<std::optional<AppUser>>& user) {
        if (m_prefilled)
            return;
        // No value yet, an empty user and an empty address all return without setting m_prefilled,
        // so a later value can still fill the field.
        const std::optional<AppUser>* known = user.latestValue();
        if (!known || !*known || (*known)->email.isEmpty())
            return;
        m_email->setText((*known)->email);
        m_prefilled = true;
    });
    refresh();
}

QString AlertRecipientsCard::errorText() const
{
    return m_error.value_or(QString());
}

void AlertRecipientsCard::refresh()
{
    // The one place that draws m_saving and m_error; the methods change those two and then call
    // this. Resetting m_error before the call takes the mark off the field.
    m_save->setEnabled(!m_saving);
    setButtonBusy(m_save, m_saving);
    markField(m_email, m_errorLabel, m_error);
}

QCoro::Task<void> AlertRecipientsCard::save()
{
    if (m_saving)
        co_return;
    // The checks go from nothing typed to the first bad piece. If firstInvalidEmail gives "x", the
    // message reads: "x" does not look like an email address. Both returns come before m_saving is
    // set, so the button stays usable.
    const QStringList pieces = emailPieces(m_email->text());
    if (pieces.isEmpty()) {
        m_error = QStringLiteral("Type at least one email address");
        refresh();
        co_return;
    }
    if (const std::optional<QString> bad = firstInvalidEmail(m_email->text())) {
        m_error = QStringLiteral("\"") + *bad + QStringLiteral("\" does not look like an email address");
        refresh();
        co_return;
    }
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    m_saving = true;
    m_error.reset();
    refresh();
    const CancellationToken alive = m_tasks.token();
    // Bound before the wait so that the code after it can reach the container without going
    // through the card, which may be gone.
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    try {
        co_await container.read(foodSafetyRemoteRepositoryProvider)
            .updateDeviceAlertRecipientEmails(*siteId, m_deviceId, pieces.join(QLatin1Char(',')));
        // The card stays busy: the reloaded hub has recipients, so the card goes.
        container.invalidate(latestSensorReadingsProvider);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success ends here without touching a member, so it needs no check of the token.
    if (!failure)
        co_return;
    // Logged before the token is checked, so a failure still reaches the log when the card has
    // gone.
    qCDebug(lcFoodSafety).noquote() << QStringLiteral("alert recipients: save failed (")
                                           + ErrorLogger::errorText(failure) + QStringLiteral(")");
    if (!alive)
        co_return;
    m_saving = false;
    m_error = hubSaveFailureText(failure);
    refresh();
}

// ---- the screen ----

TempMonitoringDashboardScreen::TempMonitoringDashboardScreen(
    ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav, AddSensor addSensor,
    QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(container.read(clockProvider)),
      m_nav(std::move(nav)),
      m_addSensor(std::move(addSensor)),
      m_refresh(iconButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("temp-monitor-refresh"),
                           TextTone::barInk)),
      m_ring(new ProgressSpinner(20, m_clock)),
      m_area(clearScrollArea(QStringLiteral("temp-monitor-scroll"), Qt::Vertical)),
      m_spinner(new ProgressSpinner(36, m_clock)),
      m_error(new ErrorState),
      m_setupHolder(nullptr),
      m_setup(nullptr),
      m_list(new QWidget),
      m_checkByHand(new CheckByHandRow(m_nav)),
      m_connectingBox(nullptr),
      m_waiting(new WaitingForSensors(supportAddress(container), m_clock)),
      m_discoveryHeader(new QWidget),
      m_discoveryCount(new QLabel),
      m_addHub(new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add another hub"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "TempMonitoringDashboardScreen"))
{
    // The initialisers lean on one another: the spinners use m_clock, and CheckByHandRow uses
    // m_nav, so those members must be initialised first. By here nav has been moved from, so the
    // code below reads m_nav. Most of the widgets were made without a parent and get one when they
    // are put into a layout.
    setObjectName(screens::tempMonitoringDashboardScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Temperature Monitoring"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    // The ring stands in the refresh button's place while the data loads.
    auto* refreshSlot = new QWidget;
    auto* slot = new QHBoxLayout(refreshSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_ring->setObjectName(QStringLiteral("temp-monitor-loading-ring"));
    // Both share one slot, and showView shows exactly one of them, so the bar's other items keep
    // their order.
    slot->addWidget(m_ring, 0, Qt::AlignCenter);
    slot->addWidget(m_refresh);
    m_bar->addTrailing(refreshSlot);
    connect(m_refresh, &QToolButton::clicked, this, [this] { refresh(); });
    column->addWidget(m_bar);

    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    m_spinner->setObjectName(QStringLiteral("temp-monitor-loading"));
    lines->addWidget(m_spinner, 0, Qt::AlignHCenter);
    lines->addWidget(m_error);

    // Both callbacks lead back to the screen, which owns the pending code; the panel is told of a
    // change through setPending in showView.
    m_setup = new HubSetup(
        container, m_nav, [this](const QString& code) { onHubAdded(code); }, [this] { cancelPending(); });
    m_setupHolder = new FsContentWidth(m_setup, kSetupWidth);
    lines->addWidget(m_setupHolder);

    // Has to run before the watch below, because showView uses the card lists made here.
    setupList();
    lines->addWidget(m_list);
    lines->addStretch(1);

    m_area->setWidget(new FsContentWidth(body, 1100, QMargins(12, 12, 12, 12)));
    column->addWidget(m_area, 1);

    // The pace for when no hub is awaited; onHubAdded swaps it for connectingInterval until the
    // hub arrives or is cancelled.
    startTimer(watchingInterval);
    // Set up last: the callback touches nearly every widget above, so all of them must exist
    // before it can run.
    m_consumer.watch(latestSensorReadingsProvider, [this](const auto&) {
        // Comes before rebuild so that a hub found in this data has already left m_pending when
        // the view is drawn; the other way round, its connecting card would stay until the next
        // rebuild.
        onData();
        rebuild();
    });
}

// The list: checking by hand, who gets alerts, the hubs, those connecting, the sensors, those heard but not yet added, and "Add hub".
void TempMonitoringDashboardScreen::setupList()
{
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(m_checkByHand);
    list->addSpacing(10);
    // Adds a named holder to the list and returns the layout inside it. The holder is what
    // showView hides, reached by its object name for the alert cards and through parentWidget()
    // for the connecting box.
    const auto box = [&list](const QString& key) {
        auto* holder = new QWidget;
        holder->setObjectName(key);
        auto* cards = new QVBoxLayout(holder);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(10);
        list->addWidget(holder);
        return cards;
    };
    QVBoxLayout* alertBox = box(QStringLiteral("temp-monitor-alert-cards"));
    // The gap below lies inside the holder, so it disappears with the holder when there are no
    // alert cards; spacing added to the list would remain.
    alertBox->setContentsMargins(0, 0, 0, 10);
    m_alertCards = std::make_unique<KeyedWidgets<AlertRecipientsCard>>(alertBox);
    QVBoxLayout* deviceBox = box(QStringLiteral("temp-monitor-hubs"));
    deviceBox->setSpacing(0);
    m_deviceCards = std::make_unique<KeyedWidgets<DeviceCard>>(deviceBox);
    m_connectingBox = box(QStringLiteral("temp-monitor-connecting"));
    list->addWidget(m_waiting);
    list->addSpacing(10);
    m_sensorCards = std::make_unique<KeyedWidgets<SensorCard>>(box(QStringLiteral("temp-monitor-sensors")));

    m_discoveryHeader->setObjectName(QStringLiteral("temp-monitor-discovery-header"));
    auto* header = new QHBoxLayout(m_discoveryHeader);
    header->setContentsMargins(4, 12, 4, 8);
    header->setSpacing(8);
    auto* radar = new ToneGlyph(kRadarGlyph, 20, [](const PosTokens& tokens) { return tokens.accentOnSurface(); });
    radar->setProperty("decorative", true);
    header->addWidget(radar);
    m_discoveryCount->setObjectName(QStringLiteral("temp-monitor-discovery-count"));
    setTextRole(m_discoveryCount, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    header->addWidget(m_discoveryCount);
    header->addStretch(1);
    QLabel* hint = monitoringText(QStringLiteral("Tap Add to say which fridge"), TextRole::bodySmall, TextTone::muted,
                               QStringLiteral("temp-monitor-discovery-hint"));
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(hint, 1);
    list->addWidget(m_discoveryHeader);
    m_discoveredCards =
        std::make_unique<KeyedWidgets<DiscoveredSensorCard>>(box(QStringLiteral("temp-monitor-discoveries")));

    list->addSpacing(10);
    m_addHub->setObjectName(QStringLiteral("temp-monitor-add-hub"));
    m_addHub->setProperty("variant", QStringLiteral("text"));
    m_addHub->setMinimumHeight(48);
    list->addWidget(m_addHub, 0, Qt::AlignLeft);
    connect(m_addHub, &QPushButton::clicked, this, [this] { m_tasks.start(openAddHub()); });
}

// Defined here, where the card types held by the unique_ptr lists are complete, as deleting them
// needs.
TempMonitoringDashboardScreen::~TempMonitoringDashboardScreen() = default;

bool TempMonitoringDashboardScreen::showsLoadingRing() const
{
    // isVisibleTo leaves the screen's own visibility out, so this also answers correctly before
    // the screen is shown.
    return m_ring->isVisibleTo(this);
}

QString TempMonitoringDashboardScreen::discoveryHeaderText() const
{
    // The header sits inside m_list, so this gives "" when the list as a whole is hidden as well
    // as when nothing was discovered.
    return m_discoveryHeader->isVisibleTo(this) ? m_discoveryCount->text() : QString();
}

void TempMonitoringDashboardScreen::refresh()
{
    m_container.invalidate(latestSensorReadingsProvider);
}

void TempMonitoringDashboardScreen::startTimer(std::chrono::seconds interval)
{
    // The old timer is stopped first, so that a change of pace does not leave two of them
    // reloading side by side.
    m_timer.cancel();
    m_interval = interval;
    m_timer = m_clock.repeating(interval, [this] { m_container.invalidate(latestSensorReadingsProvider); });
}

void TempMonitoringDashboardScreen::onHubAdded(const QString& code)
{
    // Set before rebuild, which reads it. A second hub added while one is still awaited takes its
    // place, as there is room for one code.
    m_pending = code;
    startTimer(connectingInterval);
    rebuild();
}

void TempMonitoringDashboardScreen::cancelPending()
{
    // Stops the waiting and nothing more: the code is forgotten and the usual pace returns, while
    // the hub that was saved stays saved.
    m_pending.reset();
    startTimer(watchingInterval);
    rebuild();
}

void TempMonitoringDashboardScreen::onData()
{
    if (!m_pending)
        return;
    // Uses the latest value there is; with none yet, or with data in which the hub has not
    // arrived, the wait goes on at the same pace.
    const TempMonitoringData* data = m_container.read(latestSensorReadingsProvider).latestValue();
    if (!data || !hubArrived(*data, *m_pending))
        return;
    // Does not redraw by itself: the watch that calls this runs rebuild straight afterwards.
    m_pending.reset();
    startTimer(watchingInterval);
}

void TempMonitoringDashboardScreen::rebuild()
{
    // Works from the provider's present state and not from a value passed in, so a change of
    // m_pending can redraw the screen without waiting for new data.
    showView(tempMonitoringViewOf(m_container.read(latestSensorReadingsProvider)));
}

void TempMonitoringDashboardScreen::showView(const TempMonitoringView& view)
{
    m_body = tempMonitoringBodyName(view.body);
    m_ring->setVisible(view.reading);
    m_refresh->setVisible(!view.reading);
    m_spinner->setVisible(view.body == TempMonitoringBody::loading);
    m_error->setVisible(view.body == TempMonitoringBody::error);
    if (view.body == TempMonitoringBody::error)
        m_error->setMessage(view.error);
    m_setupHolder->setVisible(view.body == TempMonitoringBody::setup);
    m_list->setVisible(view.body == TempMonitoringBody::list);
    // Called even while the panel is hidden, so that it already shows the right second step if the
    // view changes to setup.
    m_setup->setPending(m_pending);
    const TempMonitoringData& shown = view.shown;

    QStringList alertKeys;
    for (const DeviceRecord& device : view.withoutRecipients)
        alertKeys.append(device.deviceId);
    // Keyed by the hub alone, so a reload keeps what is being typed.
    m_alertCards->set(alertKeys, [&](const QString& key) {
        // The key's position in alertKeys is the record's position in the view. The builder holds
        // both by reference, so it has to run inside set and must not be kept; the other builders
        // below work the same way.
        return new AlertRecipientsCard(m_container, view.withoutRecipients[alertKeys.indexOf(key)]);
    });
    findChild<QWidget*>(QStringLiteral("temp-monitor-alert-cards"))->setVisible(!alertKeys.isEmpty());

    const bool severalHubs = view.severalHubs;
    QStringList deviceKeys;
    // The "+" or "-" ties the key to severalHubs, which is passed to each card when it is made.
    // When a second hub appears, the first one's key goes from "-" to "+", so its card is rebuilt
    // too although its record is the same.
    for (const DeviceRecord& device : shown.devices)
        deviceKeys.append(contentKey(device.deviceId, device.toOrderedJson()) + (severalHubs ? "+" : "-"));
    m_deviceCards->set(deviceKeys, [&](const QString& key) {
        const DeviceRecord& device = shown.devices[deviceKeys.indexOf(key)];
        auto* card = new DeviceCard(device, severalHubs, m_clock,
                                    [this](const DeviceRecord& tapped) { m_tasks.start(openHubSettings(tapped)); });
        // A hub whose record changed gets a new card, which would forget that it was open;
        // m_openHubs remembers that by hub id across rebuilds.
        card->setOpen(m_openHubs.contains(device.deviceId));
        // The id is copied into the lambda because device refers to the view's list, which may be
        // gone by the time the header is tapped.
        connect(card->header(), &QAbstractButton::toggled, card, [this, id = device.deviceId](bool open) {
            if (open)
                m_openHubs.insert(id);
            else
                m_openHubs.remove(id);
        });
        return card;
    });

    // An empty string stands for no hub awaited. A card for the same code is kept across reloads;
    // with another code, or none, it is removed first and the next step makes a new one if needed.
    const QString connectingFor = m_pending.value_or(QString());
    if (m_connectingCard && connectingFor != m_connectingFor) {
        m_connectingBox->removeWidget(m_connectingCard);
        discardWidget(m_connectingCard);
        m_connectingCard = nullptr;
    }
    if (m_pending && !m_connectingCard) {
        m_connectingCard = new ConnectingCard(*m_pending, [this] { cancelPending(); }, m_clock);
        m_connectingBox->addWidget(m_connectingCard);
    }
    m_connectingFor = connectingFor;
    m_connectingBox->parentWidget()->setVisible(m_pending.has_value());

    m_waiting->setVisible(view.waiting);

    QStringList sensorKeys;
    for (const SensorWithReading& sensor : shown.sensors)
        sensorKeys.append(sensorKey(sensor));
    m_sensorCards->set(sensorKeys, [&](const QString& key) {
        // Passes the whole tapped record along with the id in the route, so the record does not
        // have to be looked up from the id here.
        return new SensorCard(shown.sensors[sensorKeys.indexOf(key)], m_clock, [this](const SensorWithReading& tapped) {
            m_nav.to(QStringLiteral("foodSafetySensorDetail"), {{QStringLiteral("sensorId"), tapped.config.sensorId}},
                     {}, tapped);
        });
    });

    QStringList discoveryKeys;
    for (const SensorDiscovery& discovery : shown.discoveries)
        discoveryKeys.append(contentKey(discovery.sensorId, discovery.toOrderedJson()));
    m_discoveredCards->set(discoveryKeys, [&](const QString& key) {
        return new DiscoveredSensorCard(shown.discoveries[discoveryKeys.indexOf(key)], m_clock,
                                        [this](const SensorDiscovery& heard) {
                                            // m_addSensor may be empty, and calling an empty
                                            // std::function throws, so a tap then does nothing.
                                            if (m_addSensor)
                                                m_tasks.start(m_addSensor(this, heard));
                                        });
    });
    m_discoveryCount->setText(view.discoveryCount);
    // Shown only with discoveries to head; the spacing and the "Add another hub" button below it
    // stay either way.
    m_discoveryHeader->setVisible(!shown.discoveries.isEmpty());
}

QCoro::Task<void> TempMonitoringDashboardScreen::openAddHub()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> code = co_await showAddDeviceDialog(this, m_container);
    // The token comes first because onHubAdded touches the screen, which may have closed while the
    // dialog was open. No code means nothing was added, so the pending hub and the pace stay as
    // they were.
    if (!alive || !code)
        co_return;
    onHubAdded(*code);
}

// Takes the record by value: the coroutine waits while the dialog is open, and a reload in that
// time can discard the card whose record was tapped.
QCoro::Task<void> TempMonitoringDashboardScreen::openHubSettings(DeviceRecord device)
{
    co_await showEditDeviceDialog(this, m_container, std::move(device));
}

}  // namespace brelvo
