/*
 * Lets a person edit the site's reminder settings and writes them through the repository. The
 * constructor turns the given config, or a default, into members, builds the widgets from them and
 * calls refresh, which draws the hour, the error and the busy state. Picks change the members,
 * while the recipients stay in their field until save checks them. save then writes, invalidates
 * the config provider and closes the dialog, or shows a sentence and lets the person try again.
 * The function at the end opens the dialog and turns its outcome into a bool.
 */
#include "features/food_safety/ui/scheduling/schedule_config_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/time_of_day_picker.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/email_list.h"
#include "features/food_safety/ui/scheduling/scheduling_parts.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kConfigDialogWidth = 400;

// Built once, on the first call. Callers get a const reference, so they copy the list before
// changing it.
const QStringList& usualTimezones()
{
    static const QStringList zones{"Pacific/Auckland",
                                   "Australia/Sydney",
                                   "Australia/Brisbane",
                                   "Australia/Perth",
                                   "Europe/London",
                                   "Europe/Dublin",
                                   "America/New_York",
                                   "America/Chicago",
                                   "America/Los_Angeles",
                                   "America/Toronto",
                                   "Asia/Singapore",
                                   "Africa/Johannesburg",
                                   "UTC"};
    return zones;
}

}  // namespace

// An empty `current` adds nothing. A zone outside the usual ones is added so that the box can show
// it: "Asia/Tokyo" gives fourteen entries and sorts in right after "Asia/Singapore".
QStringList scheduleTimezones(const QString& current)
{
    QStringList zones = usualTimezones();
    if (!current.isEmpty() && !zones.contains(current))
        zones.append(current);
    std::sort(zones.begin(), zones.end());
    return zones;
}

ScheduleConfigDialog::ScheduleConfigDialog(ProviderContainer& container, std::optional<ScheduleConfig> config,
                                           QWidget* parent)
    : QDialog(parent), m_container(container), m_tasks(logFailureTo(lcFoodSafety(), "ScheduleConfigDialog"))
{
    setObjectName(QStringLiteral("schedule-config-dialog"));
    // Nothing is awaited here. The pointer is null while no user value is there, and the optional
    // inside it can be empty too; either way defaultFor gets no country.
    if (!config) {
        std::optional<QString> country;
        if (const std::optional<AppUser>* user = container.read(currentUserProvider).valueOrNull(); user && *user)
            country = (*user)->country;
        config = ScheduleConfig::defaultFor(country);
    }
    // Keeps the hour one that QTime accepts, as pickTime builds a QTime from it: 24 becomes 23 and
    // -1 becomes 0. Hour and zone are set before the setup calls because the zone box is filled
    // from m_timezone.
    m_sendHour = std::clamp(config->reminderHour, 0, 23);
    m_timezone = config->timezone;

    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Schedule setup"), kConfigDialogWidth);
    frame.content->setSpacing(12);
    setupRecipients(frame.content, config->recipientEmails);
    setupSendTime(frame.content);
    setupError(frame.content);
    setupActions(frame.actions);
    // Comes last, since it touches the time row, both buttons and the error label, which the setup
    // calls create.
    refresh();
}

void ScheduleConfigDialog::setupRecipients(QVBoxLayout* column, const QString& emails)
{
    auto* lead = new QLabel(
        QStringLiteral("Who receives scheduled reminder emails, and when they send (in the site’s timezone)."));
    lead->setWordWrap(true);
    setTextRole(lead, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(lead);

    const EmailListField recipients =
        emailListField(QStringLiteral("Recipient email(s)"), QStringLiteral("schedule-config-recipients"), emails,
                       QStringLiteral("Multiple addresses separated by commas. Leave blank for in-app reminders only."),
                       true);
    m_recipientsBox = recipients.box;
    m_recipients = recipients.field;
    m_recipientsError = recipients.message;
    column->addWidget(m_recipientsBox);
}

void ScheduleConfigDialog::setupSendTime(QVBoxLayout* column)
{
    m_timeRow = new PickerRow(
        PosIcon::timeClock, QStringLiteral("Send time"), QString(), [this] { m_tasks.start(pickTime()); },
        QStringLiteral("schedule-config-time"));
    column->addWidget(m_timeRow);

    auto* zone = new QVBoxLayout;
    zone->setSpacing(4);
    zone->addWidget(setupFieldLabel(QStringLiteral("Timezone")));
    m_zones = new QComboBox;
    m_zones->setObjectName(QStringLiteral("schedule-config-timezone"));
    m_zones->addItems(scheduleTimezones(m_timezone));
    m_zones->setCurrentText(m_timezone);
    for (int i = 0; i < m_zones->count(); ++i)
        m_zones->setItemIcon(i, posIcon(PosIcon::globe, TextTone::muted));
    // activated fires for a person's choice and not for setCurrentText, so filling the box above
    // leaves m_timezone as it was given.
    connect(m_zones, &QComboBox::activated, this, [this](int index) { m_timezone = m_zones->itemText(index); });
    zone->addWidget(m_zones);
    column->addLayout(zone);
}

void ScheduleConfigDialog::setupError(QVBoxLayout* column)
{
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("schedule-config-error"));
    m_errorLabel->setWordWrap(true);
    setTextRole(m_errorLabel, TextRole::bodySmall, TextTone::danger);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    column->addStretch(1);
}

void ScheduleConfigDialog::setupActions(QHBoxLayout* actions)
{
    m_cancel =
        setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("schedule-config-cancel"), SetupButtonLook::text);
    // Calls done directly because the header overrides reject to do nothing, which also keeps
    // Escape from closing the dialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("schedule-config-save"), SetupButtonLook::filled);
    addBusyRing(m_save, BusyRingPlace::label, m_container.read(clockProvider));
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
}

// isHidden looks at the label's own flag, so the answer does not depend on the dialog being on
// screen.
QString ScheduleConfigDialog::recipientsMessage() const
{
    return m_recipientsError->isHidden() ? QString() : m_recipientsError->text();
}

// Keeps the hour and drops the minutes: 14:45 is stored as 14 and shown as "14:00".
void ScheduleConfigDialog::setSendTime(const QTime& time)
{
    m_sendHour = time.hour();
    refresh();
}

void ScheduleConfigDialog::refresh()
{
    // Pads the hour to two digits, so 6 reads "06:00".
    m_timeRow->setValue(QStringLiteral("%1:00").arg(m_sendHour, 2, 10, QLatin1Char('0')));
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
    setButtonBusy(m_save, m_saving);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

// Runs as a task of m_tasks. A second start while one write is under way ends at once, and so does
// one whose addresses fail the check or that has no current site; none of these sets m_saving.
QCoro::Task<void> ScheduleConfigDialog::save()
{
    if (m_saving)
        co_return;
    const QString typed = m_recipients->text();
    if (!checkEmailList({m_recipientsBox, m_recipients, m_recipientsError}))
        co_return;
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    m_saving = true;
    m_error.reset();
    refresh();
    // Token and container reference are taken before the wait, so the code after it can run up to
    // the `alive` check without reading a member of a dialog that may be gone.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const ScheduleConfig config{.timezone = m_timezone,
                                .recipientEmails = normalizedEmailList(typed),
                                .reminderHour = m_sendHour};
    // The failure is kept and handled further down, because showing it needs the dialog and so has
    // to follow the `alive` check.
    std::exception_ptr failure;
    try {
        co_await container.read(scheduledTaskRepositoryProvider).saveConfig(*siteId, config);
    } catch (...) {
        failure = std::current_exception();
    }
    // Done before the `alive` check: the settings were written even if the dialog has gone, and
    // readers of the provider need the new ones.
    if (!failure)
        container.invalidate(scheduleConfigProvider);
    if (!alive)
        co_return;
    if (failure) {
        // Cleared before refresh so that both buttons work again and the person can retry with the
        // input still in place.
        m_saving = false;
        m_error = staffSentence(failure, QStringLiteral("Could not save the schedule setup."), lcFoodSafety());
        refresh();
        co_return;
    }
    // Set before done, because the opener reads saved() once the dialog has finished.
    m_saved = true;
    done(QDialog::Accepted);
}

QCoro::Task<void> ScheduleConfigDialog::pickTime()
{
    const CancellationToken alive = m_tasks.token();
    // The picker opens at the current hour. A cancelled pick, or a dialog that went away
    // meanwhile, changes nothing.
    const std::optional<QTime> picked = co_await pickTimeOfDay(this, QStringLiteral("Send time"), QTime(m_sendHour, 0));
    if (!alive || !picked)
        co_return;
    setSendTime(*picked);
}

QCoro::Task<bool> showEditScheduleConfigDialog(QWidget* context, ProviderContainer& container,
                                               std::optional<ScheduleConfig> config)
{
    // A QPointer, as the parent window can delete the dialog during the wait; the pointer then
    // reads null and the result is false.
    QPointer<ScheduleConfigDialog> dialog =
        new ScheduleConfigDialog(container, std::move(config), context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return false;
    const bool saved = dialog->saved();
    // Deletion is left to the event loop, since the dialog's own done may still be running when
    // this resumes.
    dialog->deleteLater();
    co_return saved;
}

}  // namespace brelvo
