/*
 * Offers the repeating Walkthrough reminder and creates it. The suggestion card and the offer
 * dialog are two layers over one function that writes the task: the card opens the dialog, the
 * dialog turns the pressed button into a recurrence, and createWalkthroughSchedule() saves it.
 * Providers hold the shared state, so the card decides whether to show itself by reading them
 * again whenever one of them changes. A failed save travels up through the dialog's coroutine to
 * the card's task scope, which logs it.
 */
#include "features/food_safety/ui/orientation/walkthrough_offer.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/ui/orientation/orientation_state.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUuid>

namespace brelvo {

namespace {

constexpr char16_t kEyeGlyph = 0xe8f4;

// The button has no parent until a layout takes it in. A null variant leaves the property unset,
// so the button keeps the style sheet's default look.
QPushButton* choiceButton(const QString& text, const char* variant, const QString& key)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    if (variant)
        button->setProperty("variant", variant);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // pick a choice the user had not meant to make.
    button->setAutoDefault(false);
    button->setMinimumHeight(48);
    return button;
}

}  // namespace

QCoro::Task<bool> createWalkthroughSchedule(ProviderContainer& container, ScheduledRecurrence recurrence)
{
    // Site and form are copied into the coroutine, so a provider that changes during the save
    // cannot alter the task halfway through.
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    const std::optional<FoodSafetyForm> form = container.read(walkthroughFormProvider);
    if (!siteId || !form)
        co_return false;
    // The hour stays 6 while the schedule settings have no value yet, or when they loaded without
    // a config. The outer pointer covers the first case and the inner optional the second.
    int hour = 6;
    if (const std::optional<ScheduleConfig>* config = container.read(scheduleConfigProvider).latestValue();
        config && *config)
        hour = (*config)->reminderHour;
    const QDateTime now = container.read(clockProvider).now();
    ScheduledTask task;
    // Each call makes a new id, so a second call writes a second reminder rather than replacing
    // the first.
    task.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    task.siteId = *siteId;
    task.type = ScheduledTaskType::formReminder;
    task.title = form->name;
    // Seven days are added to the date alone and the hour is passed separately, so the present
    // time of day plays no part. Accepting on the 4th gives a first reminder on the 11th at the
    // chosen hour.
    task.dueAt = buildDueAt(now.date().addDays(7), hour);
    task.recurrence = recurrence;
    task.channels = TaskChannels{.email = true, .inApp = true};
    // The payload carries the form's id together with its name at this moment, as a list holding
    // one entry.
    task.payload =
        QJsonObject{{QStringLiteral("targetForms"),
                     QJsonArray{QJsonObject{{QStringLiteral("id"), form->id}, {QStringLiteral("name"), form->name}}}}};
    task.status = ScheduledTaskStatus::pending;
    task.createdAt = now;
    // One put of a new task, straight to the cloud: nothing queued, so nothing sends it again.
    co_await container.read(scheduledTaskRepositoryProvider).saveTask(task);
    // Comes after the save so that the reload can find the new task. If the save throws, this line
    // is not reached and the pending list stays as it was.
    container.invalidate(pendingScheduledTasksProvider);
    co_return true;
}

QCoro::Task<bool> showWalkthroughOfferDialog(QWidget* context, ProviderContainer& container, CancellationToken alive)
{
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("fs-walkthrough-offer"));
    // The dialog deletes itself once it closes, so nothing after the wait below may touch it; only
    // the integer answer is used from there on.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("The Walkthrough"));
    QFrame* card = inWindowCard(dialog);
    card->setMaximumWidth(520);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* eye = new IconView(glyphIcon(kEyeGlyph, TextTone::accent), 24);
    eye->setProperty("decorative", true);
    heading->addWidget(eye, 0, Qt::AlignVCenter);
    heading->addWidget(fsWrappedText(QStringLiteral("The Walkthrough"), TextRole::dialogTitle, TextTone::ink,
                                     QStringLiteral("fs-walkthrough-offer-title")),
                       1);
    column->addLayout(heading);
    column->addWidget(
        fsWrappedText(QStringLiteral("A five-minute check on your place and your paperwork — the app invites you, "
                                     "you walk the kitchen. No wrong answers."),
                      TextRole::dialogBody, TextTone::ink, QStringLiteral("fs-walkthrough-offer-text")));
    column->addWidget(fsWrappedText(QStringLiteral("How often? Change it any time on Schedules. First one next week."),
                                    TextRole::dialogBody, TextTone::ink, QStringLiteral("fs-walkthrough-offer-text")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    QPushButton* notNow = choiceButton(QStringLiteral("Not now"), "text", QStringLiteral("fs-walkthrough-not-now"));
    QPushButton* monthly = choiceButton(QStringLiteral("Monthly"), "tonal", QStringLiteral("fs-walkthrough-monthly"));
    QPushButton* weekly = choiceButton(QStringLiteral("Weekly"), nullptr, QStringLiteral("fs-walkthrough-weekly"));
    for (QPushButton* button : {notNow, monthly, weekly})
        actions->addWidget(button);
    column->addLayout(actions);
    // 1 for monthly, 2 for weekly; "Not now" and a press outside leave it without a choice.
    QObject::connect(notNow, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });
    QObject::connect(monthly, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(weekly, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
    layInWindow(dialog, card);
    const int answer = co_await awaitDialog(dialog, alive);
    // Cancellation is looked at first, so a choice that arrives as the caller goes away writes
    // nothing. Past this point the answer is positive: 2 means weekly and anything else monthly.
    if (alive.isCancelled() || answer <= 0)
        co_return false;
    co_return co_await createWalkthroughSchedule(container, answer == 2 ? ScheduledRecurrence::weekly
                                                                        : ScheduledRecurrence::monthly);
}

// The scope's failure handler receives whatever setUp() throws, since nobody awaits the task that
// the button starts.
WalkthroughSuggestionCard::WalkthroughSuggestionCard(ProviderContainer& container, QWidget* parent)
    : QFrame(parent),
      m_container(container),
      m_notNow(choiceButton(QStringLiteral("Not now"), "text", QStringLiteral("fs-suggestion-not-now"))),
      m_setUp(choiceButton(QStringLiteral("Set it up"), "tonal", QStringLiteral("fs-suggestion-set-up"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "WalkthroughSuggestionCard"))
{
    setObjectName(QStringLiteral("fs-walkthrough-suggestion"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 12, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    auto* eye = new IconView(glyphIcon(kEyeGlyph, TextTone::accent), 24);
    eye->setProperty("decorative", true);
    line->addWidget(eye, 0, Qt::AlignTop);
    line->addWidget(fsWrappedText(QStringLiteral(
                                      "New: the Walkthrough — five minutes, weekly or monthly, to check your place and "
                                      "your paperwork."),
                                  TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-suggestion-text")),
                    1);
    column->addLayout(line);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(m_notNow);
    actions->addWidget(m_setUp);
    column->addLayout(actions);
    connect(m_notNow, &QPushButton::clicked, this, [this] { dismissWalkthroughSuggestion(m_container); });
    connect(m_setUp, &QPushButton::clicked, this, [this] { m_tasks.start(setUp()); });
    // Starts hidden so that the home leaves no gap for it; follow() shows it once the conditions
    // are met.
    hide();
    // The four watches ignore the value they are handed and call the same function, which reads
    // all the conditions afresh. The order in which the providers load therefore does not matter.
    m_consumer.watch(walkthroughSuggestionDismissedProvider, [this](const auto&) { follow(); });
    m_consumer.watch(setupCardDoneProvider, [this](const auto&) { follow(); });
    m_consumer.watch(walkthroughFormProvider, [this](const auto&) { follow(); });
    m_consumer.watch(walkthroughScheduledProvider, [this](const auto&) { follow(); });
}

// A null pointer means a value is not available, and that counts against showing the card. It
// appears only with dismissed known to be false, setup known to be done, a Walkthrough form
// present and no reminder scheduled. If the dismissed flag is still loading, the card stays hidden
// even when the other three hold, so it does not flash up and vanish.
void WalkthroughSuggestionCard::follow()
{
    const bool* dismissed = m_container.read(walkthroughSuggestionDismissedProvider).valueOrNull();
    const bool* done = m_container.read(setupCardDoneProvider).valueOrNull();
    m_offered = dismissed && !*dismissed && done && *done && m_container.read(walkthroughFormProvider)
                && !m_container.read(walkthroughScheduledProvider);
    setVisible(m_offered);
}

QCoro::Task<void> WalkthroughSuggestionCard::setUp()
{
    // The token is copied into the coroutine and checked before any member is used again, because
    // the card may be destroyed while the dialog is open.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // A failed write is left to the scope's log: the suggestion is not answered and stays.
    const bool created = co_await showWalkthroughOfferDialog(this, container, alive);
    if (alive.isCancelled())
        co_return;
    // Runs for a false result as well, so closing the offer without a choice also counts as an
    // answer and the card does not come back. An exception skips this line.
    dismissWalkthroughSuggestion(container);
    // The card hides itself once answered; it is still there to speak.
    if (created)
        SnackBar::showOn(this, QStringLiteral("Walkthrough scheduled — first invite next week."))
            ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
}

}  // namespace brelvo
