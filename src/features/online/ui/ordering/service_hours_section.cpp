/*
 * Edits the schedules that limit when items can be ordered online, and which category follows
 * which. ServiceHoursSection draws itself from the pub profile and the current site; a change goes
 * to a service through run(), which disables the controls until it ends and then redraws. Adding
 * or editing opens a ScheduleDialog, which holds a WindowEditor for each set of hours and gives a
 * result only when the schedule has no problem. WindowDraft converts between stored text and
 * QTime. Dialogs are awaited in coroutines, so a cancellation token is checked after a wait before
 * widgets are touched again.
 */
#include "features/online/ui/ordering/service_hours_section.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/online/services/service_hours_view.h"
#include "features/online/ui/online_text.h"
#include "features/online/ui/ordering/ordering_parts.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/services/pub_service.h"
#include "features/settings/services/site_service.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// Both the field's maximum length and the right-hand side of its counter: "Kitchen" shows as 7/40.
constexpr int kScheduleNameLimit = 40;

// For display only. The text varies with the default locale, so what is stored or compared goes
// through WindowDraft::wire instead.
QString localTime(QTime time) { return QLocale().toString(time, QLocale::ShortFormat); }

// A time of day picked on its own card, headed by what it is for.
class TimePickDialog : public QDialog {
public:
    TimePickDialog(const QString& heading, QTime start, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("hours-time-picker"));
        const SetupDialogFrame frame = buildSetupDialogFrame(this, heading, 240);
        m_time = new QTimeEdit(start);
        m_time->setObjectName(QStringLiteral("hours-time"));
        // The picker always shows 24-hour time, while the buttons that open it show the locale's
        // form.
        m_time->setDisplayFormat(QStringLiteral("HH:mm"));
        m_time->setMinimumHeight(44);
        frame.content->addWidget(m_time);
        QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("hours-time-cancel"),
                                                SetupButtonLook::text);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        frame.actions->addWidget(cancel);
        QPushButton* ok = setupDialogButton(QStringLiteral("OK"), QStringLiteral("hours-time-ok"), SetupButtonLook::filled);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        frame.actions->addWidget(ok);
    }
    QTime time() const { return m_time->time(); }

private:
    QTimeEdit* m_time;
};

}  // namespace

WindowDraft WindowDraft::fresh() { return WindowDraft{{1, 2, 3, 4, 5, 6, 7}, QTime(9, 0), QTime(17, 0)}; }

// A time that cannot be read falls back to the one fresh() uses, 09:00 or 17:00, so the row can
// still be shown and edited. A day listed twice collapses into one in the set.
WindowDraft WindowDraft::from(const ServiceWindow& window)
{
    return WindowDraft{QSet<int>(window.days.begin(), window.days.end()), parse(window.open).value_or(QTime(9, 0)),
                       parse(window.last).value_or(QTime(17, 0))};
}

std::optional<QTime> WindowDraft::parse(const QString& text)
{
    // Minutes counted from midnight, negative when the text is not a time: 1050 becomes 17:30, as
    // 1050 / 60 is 17 and the remainder is 30.
    const int minutes = wallClockMinutes(text);
    if (minutes < 0)
        return std::nullopt;
    return QTime(minutes / 60, minutes % 60);
}

// Two digits each and 24-hour, as the format has no AM/PM part. The leading zero matters beyond
// storage: it makes plain text comparison agree with the order of the times.
QString WindowDraft::wire(QTime time) { return time.toString(QStringLiteral("HH:mm")); }

// Compares the stored forms, so seconds play no part. 09:00 to 17:00 stays within the day; 17:00
// to 01:00 wraps. Equal times wrap too: 09:00 to 09:00 counts as running into the next day.
bool WindowDraft::runsPastMidnight() const { return !(wire(last) > wire(opens)); }

ServiceWindow WindowDraft::toWindow() const
{
    // A QSet has no fixed order, so the days are sorted to make the same choice always give the
    // same list.
    QList<int> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    return ServiceWindow{sorted, wire(opens), wire(last)};
}

// The editor works on its own draft, and each chip or time change goes straight into it. The
// dialog is told through changed() and reads the draft back when it saves.
WindowEditor::WindowEditor(WindowDraft draft, QWidget* parent) : QWidget(parent), m_draft(std::move(draft))
{
    setObjectName(QStringLiteral("hours-window"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    m_divider = new QFrame;
    m_divider->setFrameShape(QFrame::HLine);
    outer->addWidget(m_divider);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    outer->addLayout(column);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new PosChip(describeDays({day}));
        chip->setObjectName(QStringLiteral("hours-day-%1").arg(day));
        chip->setCheckable(true);
        chip->setShowsTick(false);
        // Set before the connection below, so filling in the chips neither edits the draft nor
        // emits changed().
        chip->setChecked(m_draft.days.contains(day));
        connect(chip, &QAbstractButton::toggled, this, [this, day](bool on) {
            if (on)
                m_draft.days.insert(day);
            else
                m_draft.days.remove(day);
            emit changed();
        });
        chips->addWidget(chip);
        m_days.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* times = new QHBoxLayout;
    m_opens = new QPushButton(posIcon(PosIcon::timeClock, TextTone::accent), QString());
    m_opens->setObjectName(QStringLiteral("hours-opens"));
    m_opens->setProperty("variant", "outlined");
    // The editor does not open the picker itself; the dialog does, under its own task scope. True
    // asks for the opening time, false for last orders.
    connect(m_opens, &QPushButton::clicked, this, [this] { emit pickRequested(true); });
    times->addWidget(m_opens);
    m_last = new QPushButton(posIcon(PosIcon::hourglass, TextTone::accent), QString());
    m_last->setObjectName(QStringLiteral("hours-last"));
    m_last->setProperty("variant", "outlined");
    connect(m_last, &QPushButton::clicked, this, [this] { emit pickRequested(false); });
    times->addWidget(m_last);
    times->addStretch(1);
    m_remove = new QPushButton(posIcon(PosIcon::close, TextTone::muted), QStringLiteral("Remove these hours"));
    m_remove->setObjectName(QStringLiteral("hours-remove-row"));
    m_remove->setProperty("variant", "text");
    connect(m_remove, &QPushButton::clicked, this, [this] { emit removeRequested(); });
    times->addWidget(m_remove);
    column->addLayout(times);
    m_midnight = onlineText(QStringLiteral("Runs past midnight into the next day."), TextRole::bodySmall, TextTone::muted,
                            QStringLiteral("hours-midnight"));
    column->addWidget(m_midnight);
    showTimes();
}

// Depends on the row's neighbours, so the dialog calls it for every row after each change to the
// list.
void WindowEditor::setPlace(bool first, bool removable)
{
    m_divider->setVisible(!first);
    m_remove->setVisible(removable);
}

QPushButton* WindowEditor::removeButton() const
{
    // isHidden() looks at whether the button itself was hidden. isVisible() would also be false
    // for a removable row whose dialog is not on screen yet.
    return m_remove->isHidden() ? nullptr : m_remove;
}

// Called with the picked time. The draft is updated first, because showTimes() reads it to decide
// whether the row now wraps.
void WindowEditor::setTime(bool opens, QTime time)
{
    (opens ? m_draft.opens : m_draft.last) = time;
    showTimes();
    emit changed();
}

void WindowEditor::showTimes()
{
    // Decides both hints together: last orders at 01:00 after opening at 17:00 gets " (next day)"
    // on its button and the midnight line below.
    const bool wraps = m_draft.runsPastMidnight();
    m_opens->setText(QStringLiteral("Opens ") + localTime(m_draft.opens));
    m_last->setText(QStringLiteral("Last orders ") + localTime(m_draft.last)
                    + (wraps ? QStringLiteral(" (next day)") : QString()));
    m_midnight->setVisible(wraps);
}

// Without `editing` the dialog adds a schedule. `ids` are those already in use and matter only
// then, for minting the new id.
ScheduleDialog::ScheduleDialog(std::optional<ServiceSchedule> editing, QStringList ids, QWidget* parent)
    : QDialog(parent),
      m_editing(std::move(editing)),
      m_ids(std::move(ids)),
      m_tasks(logFailureTo(lcOnline(), "ScheduleDialog"))
{
    setObjectName(QStringLiteral("schedule-dialog"));
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, m_editing ? QStringLiteral("Edit schedule") : QStringLiteral("Add schedule"), 460);
    setupName(frame.content);
    // Must run before showRows(), which needs the row holder and the add button made here. The
    // name field above can be connected earlier, since its handler touches the error label only
    // once the text changes.
    setupHours(frame.content);

    QPushButton* cancel =
        setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("schedule-cancel"), SetupButtonLook::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    frame.actions->addWidget(cancel);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("schedule-save"), SetupButtonLook::filled);
    connect(m_save, &QPushButton::clicked, this, &ScheduleDialog::submit);
    frame.actions->addWidget(m_save);

    QList<WindowDraft> drafts;
    // A schedule stored without windows yields no drafts, so the dialog opens with no rows and the
    // user adds the first one.
    if (m_editing)
        for (const ServiceWindow& window : m_editing->windows)
            drafts.append(WindowDraft::from(window));
    else
        drafts.append(WindowDraft::fresh());
    for (WindowDraft& draft : drafts)
        m_rowKeys.append(makeRow(std::move(draft)));
    showRows();
    if (!m_editing)
        m_name->setFocus();
}

void ScheduleDialog::setupName(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Name")));
    m_name = new QLineEdit(m_editing ? m_editing->name : QString());
    m_name->setObjectName(QStringLiteral("schedule-name"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Kitchen"));
    m_name->setMaxLength(kScheduleNameLimit);
    content->addWidget(m_name);
    auto* help = new QHBoxLayout;
    help->addWidget(onlineText(QStringLiteral("Customers see this: \"Kitchen opens at 5:00 pm\"."), TextRole::bodySmall,
                               TextTone::muted),
                    1);
    QLabel* count = onlineText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("schedule-name-count"));
    count->setWordWrap(false);
    help->addWidget(count);
    content->addLayout(help);
    const auto showCount = [this, count] { count->setText(QStringLiteral("%1/%2").arg(m_name->text().size()).arg(kScheduleNameLimit)); };
    showCount();
    // An error describes the schedule as it was when Save was pressed, so editing the name takes
    // it down until the next attempt.
    connect(m_name, &QLineEdit::textChanged, this, [this, showCount] {
        showCount();
        clearError();
    });
}

void ScheduleDialog::setupHours(QVBoxLayout* content)
{
    content->addWidget(onlineText(QStringLiteral("Hours"), TextRole::titleMedium));
    content->addWidget(
        onlineText(QStringLiteral(
                       "One row per service. Lunch and dinner are two rows. Last orders is the last minute an order is "
                       "accepted — set it earlier than closing if the kitchen needs the lead. A last orders before "
                       "opening means it runs past midnight."),
                   TextRole::bodySmall, TextTone::muted));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    content->addLayout(rows);
    m_rowEditors = std::make_unique<KeyedWidgets<WindowEditor>>(rows);
    m_addRow = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add another set of hours"));
    m_addRow->setObjectName(QStringLiteral("schedule-add-row"));
    m_addRow->setProperty("variant", "text");
    connect(m_addRow, &QPushButton::clicked, this, &ScheduleDialog::addRow);
    content->addWidget(m_addRow, 0, Qt::AlignLeft);
    m_error = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("schedule-error"));
    m_error->hide();
    content->addWidget(m_error);
}

void ScheduleDialog::clearError()
{
    m_error->clear();
    m_error->hide();
}

// Parks the draft under a new key until showRows() builds its editor. The counter only goes up, so
// a key is not reused: after rows 1 and 2, removing 1 and adding another gives 3, which cannot be
// mistaken for the removed row.
QString ScheduleDialog::makeRow(WindowDraft draft)
{
    const QString key = QString::number(++m_madeRows);
    m_drafts.insert(key, std::move(draft));
    return key;
}

// Brings the editors in line with m_rowKeys, which holds the order. Callers change the keys first
// and then call this.
void ScheduleDialog::showRows()
{
    m_editors = m_rowEditors->set(m_rowKeys, [this](const QString& key) {
        // take() removes the parked draft, so an editor may be built only once per key; a second
        // build would start from a default-made draft. From here on the editor holds the row's
        // values.
        auto* editor = new WindowEditor(m_drafts.take(key));
        connect(editor, &WindowEditor::changed, this, &ScheduleDialog::clearError);
        // The row can be removed while its picker is open, so the task gets a QPointer, which
        // turns null, rather than a bare pointer.
        connect(editor, &WindowEditor::pickRequested, this,
                [this, shown = QPointer(editor)](bool opens) { m_tasks.start(pick(shown, opens)); });
        connect(editor, &WindowEditor::removeRequested, this, [this, key] {
            m_rowKeys.removeOne(key);
            showRows();
        });
        return editor;
    });
    // Every row is placed again, not just the changed one: removing the first makes another row
    // first, and going from two rows to one takes the remove button off the row that stays.
    for (qsizetype i = 0; i < m_editors.size(); ++i)
        m_editors[i]->setPlace(i == 0, m_editors.size() > 1);
    m_addRow->setEnabled(m_editors.size() < kMaxRows);
}

void ScheduleDialog::addRow()
{
    // The button is already disabled at the limit; this holds the limit however the method is
    // called.
    if (m_editors.size() >= kMaxRows)
        return;
    // With no rows at all (a schedule stored without hours) the new row runs every day.
    const QSet<int> days = m_editors.isEmpty() ? WindowDraft::fresh().days : m_editors.last()->draft().days;
    // The days come from the last row as it stands on screen, unsaved edits included. If that row
    // runs on days 1 to 5, so does the new one, from 17:00 to 20:00.
    m_rowKeys.append(makeRow(WindowDraft{days, QTime(17, 0), QTime(20, 0)}));
    showRows();
}

QCoro::Task<void> ScheduleDialog::pick(QPointer<WindowEditor> editor, bool opens)
{
    // Lives in the coroutine's frame, so it can be asked after the wait even when this dialog has
    // been destroyed.
    const CancellationToken open = m_tasks.token();
    if (!editor)
        co_return;
    QPointer<TimePickDialog> picker = new TimePickDialog(opens ? QStringLiteral("OPENS") : QStringLiteral("LAST ORDERS"),
                                                         opens ? editor->draft().opens : editor->draft().last, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(picker, open);
    // The token comes first, since nothing of `this` may be used once it is cancelled. The
    // pointers are tested because the picker deletes itself on closing and the row may have been
    // removed meanwhile.
    if (open.isCancelled() || answer != QDialog::Accepted || !picker || !editor)
        co_return;
    // The closed picker is about to be deleted, so its time has to be read now, before anything
    // else is awaited.
    editor->setTime(opens, picker->time());
}

// Builds the whole schedule from the fields before checking it, so a refused attempt changes
// nothing but the error label and the dialog stays open.
void ScheduleDialog::submit()
{
    const QString name = m_name->text().trimmed();
    ServiceSchedule schedule;
    // An edit keeps its id even when the name changes, because categories refer to the schedule by
    // id. A new schedule has its id minted from the name and the ids in use.
    schedule.id = m_editing ? m_editing->id : ServiceHours::mintId(name, m_ids);
    schedule.name = name;
    // The dialog has no control for pausing, so the flag is carried over; otherwise editing the
    // hours of a paused schedule would set it running again.
    schedule.paused = m_editing && m_editing->paused;
    for (const WindowEditor* row : std::as_const(m_editors))
        schedule.windows.append(row->draft().toWindow());
    if (const std::optional<QString> problem = schedule.problem()) {
        m_error->setText(*problem);
        m_error->show();
        return;
    }
    // Stored before accept(), which ends the caller's wait; the caller then reads result().
    m_result = schedule;
    accept();
}

ServiceHoursSection::ServiceHoursSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks(logFailureTo(lcOnline(), "ServiceHoursSection"))
{
    setObjectName(QStringLiteral("service-hours"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    addSectionHeading(
        column, QStringLiteral("Service hours"),
        QStringLiteral("When made-to-order items can be ordered online. Add a schedule (\"Kitchen\"), give it its hours, "
                       "and choose which categories follow it. Anything that follows no schedule can be ordered any time "
                       "and waits for you to open — right for shelf goods and gift vouchers. Outside the hours, customers "
                       "can still browse; they just cannot add those items."));
    m_loading = loadingBar();
    column->addWidget(m_loading);
    m_loadError = onlineText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("hours-load-error"));
    column->addWidget(m_loadError);
    auto* rowLines = new QVBoxLayout;
    rowLines->setSpacing(4);
    column->addLayout(rowLines);
    m_rows = std::make_unique<KeyedLooks<QWidget, ScheduleRowLook>>(rowLines);
    m_add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add schedule"));
    m_add->setObjectName(QStringLiteral("hours-add"));
    m_add->setProperty("variant", "outlined");
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, [this] { m_tasks.start(addOrEdit(std::nullopt)); });
    column->addWidget(m_add, 0, Qt::AlignLeft);

    m_bindings = new QWidget;
    auto* bindings = new QVBoxLayout(m_bindings);
    bindings->setContentsMargins(0, 8, 0, 0);
    bindings->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(onlineText(QStringLiteral("Which categories follow a schedule"), TextRole::titleMedium), 1);
    m_setAll = new QToolButton;
    m_setAll->setObjectName(QStringLiteral("hours-set-all"));
    m_setAll->setText(QStringLiteral("Set all to"));
    m_setAll->setToolTip(QStringLiteral("Set every category at once"));
    m_setAll->setPopupMode(QToolButton::InstantPopup);
    // Left empty here. redrawBindings() fills it from the current schedules.
    m_setAll->setMenu(new QMenu(m_setAll));
    head->addWidget(m_setAll);
    bindings->addLayout(head);
    bindings->addWidget(onlineText(QStringLiteral("Set the kitchen's categories to its schedule and leave the rest on "
                                                  "Always. A new category starts on Always."),
                                   TextRole::bodySmall, TextTone::muted));
    m_noCategories = onlineText(QStringLiteral("No categories yet."), TextRole::bodyMedium, TextTone::muted);
    m_noCategories->hide();
    bindings->addWidget(m_noCategories);
    auto* bindingLines = new QVBoxLayout;
    bindingLines->setSpacing(4);
    bindings->addLayout(bindingLines);
    m_bindingRows = std::make_unique<KeyedLooks<QWidget, BindingRowLook>>(bindingLines);
    column->addWidget(m_bindings);

    // Watched last, since redraw() uses the widgets created above. Either source triggers the same
    // redraw, which reads both, so it does not matter which arrives first.
    m_consumer.watch(pubProfileFutureProvider, [this](const auto&) { redraw(); });
    m_consumer.watch(currentSiteProvider, [this](const auto&) { redraw(); });
}

ServiceHoursSection::~ServiceHoursSection() = default;

// Reads the stored hours at the time of the call. Writers ask for them just before saving instead
// of keeping a set from when the rows were drawn.
ServiceHours ServiceHoursSection::hours() const
{
    return storedServiceHours(m_container.read(pubProfileFutureProvider));
}

QList<Category> ServiceHoursSection::categories() const
{
    return siteCategoriesRead(m_container.read(currentSiteProvider));
}

// Runs when either source changes and at both ends of a save, so it has to cope with data that is
// loading, failed or present, and with m_busy either way.
void ServiceHoursSection::redraw()
{
    const ServiceHoursView view =
        ServiceHoursView::of(m_container.read(pubProfileFutureProvider), m_container.read(currentSiteProvider));
    m_loading->setVisible(view.loading);
    m_loadError->setVisible(view.loadFailure != nullptr);
    if (view.loadFailure)
        m_loadError->setText(failureAfterLead(QStringLiteral("Could not load service hours: "), view.loadFailure));
    // The looks do not include m_busy, so a row kept from an earlier draw learns of it here. That
    // covers the switch as well as the edit and remove buttons.
    for (QWidget* row : m_rows->set(
             view.rows, [](const ScheduleRowLook& look) { return look.schedule.id; },
             [this](const ScheduleRowLook& look) { return scheduleRow(look); }))
        for (QAbstractButton* control : row->findChildren<QAbstractButton*>())
            control->setEnabled(!m_busy);
    m_add->setVisible(view.loaded);
    m_add->setEnabled(!m_busy && view.canAdd);
    m_bindings->setVisible(view.showsBindings);
    if (view.showsBindings)
        redrawBindings(view);
}

QWidget* ServiceHoursSection::bindingRow(const BindingRowLook& look)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(onlineText(look.name, TextRole::bodyMedium), 1);
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("hours-follows-") + look.categoryId);
    // Added without item data, unlike the schedules, and that is how the handler below recognises
    // it: no data means no schedule to follow.
    choice->addItem(QStringLiteral("Always"));
    for (const ServiceSchedule& schedule : look.schedules)
        choice->addItem(schedule.name, schedule.id);
    // A followed id has to be among look.schedules: findData() gives -1 for one that is not, and
    // the box would then show no choice.
    choice->setCurrentIndex(look.followed ? choice->findData(*look.followed) : 0);
    // activated comes only from the user's pick, not from setCurrentIndex(), so drawing a row
    // never starts a save. The id is copied because `look` is a reference that need not outlast
    // this call.
    connect(choice, &QComboBox::activated, this, [this, choice, id = look.categoryId](int index) {
        const QVariant picked = choice->itemData(index);
        m_tasks.start(setOne(id, picked.isValid() ? std::optional<QString>(picked.toString()) : std::nullopt));
    });
    line->addWidget(choice);
    return row;
}

QWidget* ServiceHoursSection::scheduleRow(const ScheduleRowLook& look)
{
    const ServiceSchedule& schedule = look.schedule;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("hours-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = new QHBoxLayout;
    QLabel* name = onlineText(schedule.name, TextRole::bodyLarge, TextTone::ink, QStringLiteral("hours-title"));
    name->setWordWrap(false);
    title->addWidget(name);
    if (schedule.paused) {
        auto* paused = new StatusPill(StatusTone::fail, QStringLiteral("Paused"));
        paused->setObjectName(QStringLiteral("hours-paused"));
        title->addWidget(paused);
    }
    title->addStretch(1);
    words->addLayout(title);
    QLabel* subtitle =
        onlineText(look.subtitle, TextRole::bodySmall, TextTone::muted, QStringLiteral("hours-subtitle"));
    words->addWidget(subtitle);
    line->addLayout(words, 1);
    auto* running = new PosSwitch;
    running->setObjectName(QStringLiteral("hours-running"));
    running->setCheckable(true);
    running->setMinimumSize(48, 48);
    running->setChecked(!schedule.paused);
    running->setToolTip(schedule.paused
                            ? QStringLiteral("Paused: not taking orders. Switch on to resume the timetable.")
                            : QStringLiteral("Running. Switch off to pause orders without changing the hours."));
    // `on` is the state after the click, the opposite of paused, hence !on. The handler keeps its
    // own copy of the schedule but puts it into hours read at the click, so the other schedules
    // are written as they are stored then.
    connect(running, &QAbstractButton::clicked, this, [this, schedule](bool on) {
        m_tasks.start(writeHours(hours().withSchedule(schedule.copyWith(!on))));
    });
    line->addWidget(running, 0, Qt::AlignVCenter);
    // Captures by reference, which is fine only while scheduleRow() runs. Each `action` is copied
    // into its connection and so must capture by value what it needs later.
    const auto button = [&](PosIcon icon, const QString& tip, const QString& key, auto action) {
        QToolButton* tool = rowToolButton(icon, tip, key, !m_busy);
        connect(tool, &QToolButton::clicked, this, action);
        line->addWidget(tool);
    };
    button(PosIcon::edit, QStringLiteral("Edit"), QStringLiteral("hours-edit"),
           [this, schedule] { m_tasks.start(addOrEdit(schedule)); });
    button(PosIcon::trash, QStringLiteral("Remove"), QStringLiteral("hours-remove"),
           [this, schedule] { m_tasks.start(remove(schedule)); });
    return row;
}

void ServiceHoursSection::redrawBindings(const ServiceHoursView& view)
{
    QMenu* menu = m_setAll->menu();
    // Clearing also deletes the old actions with their connections, so repeated redraws neither
    // pile up entries nor run one choice several times.
    menu->clear();
    connect(menu->addAction(QStringLiteral("Always")), &QAction::triggered, this,
            [this] { m_tasks.start(setAll(std::nullopt)); });
    for (const ServiceSchedule& schedule : view.hours.schedules)
        connect(menu->addAction(schedule.name), &QAction::triggered, this,
                [this, id = schedule.id] { m_tasks.start(setAll(id)); });
    m_setAll->setEnabled(!m_busy && !view.bindings.isEmpty());

    m_noCategories->setVisible(view.bindings.isEmpty());
    const QList<BindingRowLook>& looks = view.bindings;
    // The loop below pairs rows[i] with looks[i], so the rows must come back in the order of the
    // looks, one for each.
    const QList<QWidget*> rows = m_bindingRows->set(looks, &BindingRowLook::categoryId,
                                                    [this](const BindingRowLook& look) { return bindingRow(look); });
    // Filled again on every draw, as a row may have been replaced and the box noted for it before
    // would then be gone.
    m_choices.clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto* choice = rows[i]->findChild<QComboBox*>();
        choice->setEnabled(!m_busy);
        m_choices.insert(looks[i].categoryId, choice);
    }
}

// The shared path of every save. A failure ends here as a snack bar and is not thrown on, so a
// caller resumes the same way after success and failure and cannot tell them apart.
QCoro::Task<void> ServiceHoursSection::run(QCoro::Task<void> change)
{
    const CancellationToken shown = m_tasks.token();
    // Set before the redraw so that the controls are already disabled when the wait begins, and a
    // second save cannot be started from them.
    m_busy = true;
    redraw();
    try {
        co_await std::move(change);
    } catch (...) {
        // The section may have been destroyed during the save, and the snack bar needs it as its
        // place to show.
        if (!shown.isCancelled())
            SnackBar::showOn(this, failureAfterLead(QStringLiteral("Could not save: "), std::current_exception()),
                             SnackBar::Tone::danger);
    }
    // Has to come before m_busy is written, as that member may no longer exist. Otherwise success
    // and failure both reach the lines below, so the controls come back in either case.
    if (shown.isCancelled())
        co_return;
    m_busy = false;
    redraw();
}

QCoro::Task<void> ServiceHoursSection::writeHours(ServiceHours hours)
{
    co_await run(m_container.read(pubServiceProvider).setServiceHours(std::move(hours)));
}

// No id means Always. Each category still gets an entry, with an empty value, and the categories
// are those present at the click, all passed in one call.
QCoro::Task<void> ServiceHoursSection::setAll(std::optional<QString> scheduleId)
{
    QMap<QString, std::optional<QString>> all;
    for (const Category& category : categories())
        all.insert(category.id, scheduleId);
    co_await run(m_container.read(siteServiceProvider).setCategorySchedules(all));
}

QCoro::Task<void> ServiceHoursSection::setOne(QString categoryId, std::optional<QString> scheduleId)
{
    co_await run(m_container.read(siteServiceProvider).setCategorySchedule(std::move(categoryId), std::move(scheduleId)));
}

QCoro::Task<void> ServiceHoursSection::addOrEdit(std::optional<ServiceSchedule> schedule)
{
    const CancellationToken shown = m_tasks.token();
    const ServiceHours current = hours();
    QStringList ids;
    for (const ServiceSchedule& each : current.schedules)
        ids.append(each.id);
    // Parented to the window, so it can outlive this section. The token, not the dialog, tells
    // whether the section is still there after the wait.
    QPointer<ScheduleDialog> dialog = new ScheduleDialog(schedule, ids, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(dialog, shown);
    if (shown.isCancelled() || answer != QDialog::Accepted || !dialog || !dialog->result())
        co_return;
    // Reads the hours again instead of reusing `current`, which dates from before the dialog
    // opened: a schedule stored in the meantime would be lost if the older set were written back.
    co_await writeHours(hours().withSchedule(*dialog->result()));
}

// Refuses while a category still follows the schedule, naming those that do, and asks for
// confirmation otherwise.
QCoro::Task<void> ServiceHoursSection::remove(ServiceSchedule schedule)
{
    const CancellationToken shown = m_tasks.token();
    QStringList names;
    for (const Category& category : categories())
        if (category.sched == schedule.id)
            names.append(category.name);
    if (!names.isEmpty()) {
        co_await showAlertDialog(this, QStringLiteral("\"") + schedule.name + QStringLiteral("\" is still in use"),
                                 QStringLiteral("These categories follow it: ") + names.join(QStringLiteral(", "))
                                     + QStringLiteral(".\n\nSet them to Always, or to another schedule, and then remove it."),
                                 std::nullopt, QStringLiteral("OK"));
        // Nothing of the section is used after this notice, so the token need not be checked here.
        co_return;
    }
    const std::optional<bool> sure =
        co_await showAlertDialog(this, QStringLiteral("Remove \"") + schedule.name + QStringLiteral("\"?"),
                                 QStringLiteral("No category follows it, so nothing changes for customers."),
                                 QStringLiteral("Cancel"), QStringLiteral("Remove"));
    // The answer is optional: an empty one differs from true just as Cancel does, so only an
    // explicit Remove goes on.
    if (shown.isCancelled() || sure != true)
        co_return;
    co_await writeHours(hours().without(schedule.id));
}

}  // namespace brelvo
