/*
 * Edits one staff member's rostering details: roles, employment terms, weekly stretches of hours
 * and single-date exceptions. The controls write straight into the shared draft, and nothing is
 * saved from here. Whenever the chips or rows may have changed, redraw() derives a view from the
 * draft and hands it to the three keyed lists. Rows know their entry only by its index, so each
 * handler looks the entry up in the draft when it runs. The time and date pickers run as tasks,
 * which test the token and the index again after their dialog closes.
 */
#include "features/settings/ui/staff/staff_roster_section.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/time_of_day_picker.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Days are numbered 1 to 7 from Monday, so day 1 is read at index 0 and day 7, Sunday, at index 6.
const char* const kRosterDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Splits minutes since midnight into a time: 570 becomes 9:30. A negative count means the text
// gave no time, and the fallback is used.
QTime rosterTimeOf(const QString& text, QTime fallback)
{
    const int minutes = rosterClockMinutes(text);
    return minutes < 0 ? fallback : QTime(minutes / 60, minutes % 60);
}

QLabel* rosterText(const QString& text, TextRole role, TextTone tone = TextTone::inherit)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    return label;
}

QPushButton* rosterButton(const QString& text, const QString& key, PosIcon icon)
{
    auto* button = new QPushButton(posIcon(icon), text);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    return button;
}

// The button shows only an icon, so the tip also serves as its accessible name.
QToolButton* rosterRemoveButton(const QString& key, const QString& tip)
{
    auto* remove = new QToolButton;
    remove->setObjectName(key);
    remove->setIcon(posIcon(PosIcon::close));
    remove->setToolTip(tip);
    remove->setAccessibleName(tip);
    return remove;
}

// From 1 January of last year to 31 December of next year.
QCoro::Task<std::optional<QDate>> pickRosterDate(QWidget* context, QDate initial, QDate today)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("roster-date-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Pick a date"), 320);
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("roster-date"));
    calendar->setDateRange(QDate(today.year() - 1, 1, 1), QDate(today.year() + 1, 12, 31));
    // An invalid initial date is allowed and opens the calendar on today; pickExceptionDate() uses
    // this when an exception has no readable date.
    calendar->setSelectedDate(initial.isValid() ? initial : today);
    frame.content->addWidget(calendar);
    auto* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("roster-date-cancel"), SetupButtonLook::text);
    auto* ok = setupDialogButton(QStringLiteral("OK"), QStringLiteral("roster-date-ok"), SetupButtonLook::filled);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(ok);
    // The date is copied out when the dialog is accepted, while the calendar still exists; the
    // dialog deletes itself after closing and takes the calendar with it.
    auto chosen = std::make_shared<QDate>();
    QObject::connect(dialog, &QDialog::accepted, calendar, [chosen, calendar] { *chosen = calendar->selectedDate(); });
    if (co_await awaitDialog(dialog) != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

}  // namespace

// The setup methods run in the order the parts appear on screen, and redraw() comes last because
// it needs the chip row and all three keyed lists. The switch, employment and hours fields are
// filled once during setup and are not touched by redraw(), so a later change to the draft from
// elsewhere would not show in them.
StaffRosterSection::StaffRosterSection(std::shared_ptr<StaffRosterDraft> draft, QStringList siteRoles,
                                       const Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_draft(std::move(draft)),
      m_siteRoles(std::move(siteRoles)),
      m_clock(clock),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "StaffRosterSection"); })
{
    setObjectName(QStringLiteral("staff-roster-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(rosterText(QStringLiteral("Rostering"), TextRole::titleMedium));
    layout->addWidget(rosterText(QStringLiteral("What this person can be rostered as, and when they can work. Leave the "
                                                "hours empty and they can be rostered any time."),
                                 TextRole::bodySmall, TextTone::muted));

    setupRosterSwitch(layout);
    setupRoles(layout);
    setupTerms(layout);
    setupAvailability(layout);
    redraw();
}

void StaffRosterSection::setupRosterSwitch(QVBoxLayout* layout)
{
    auto* rosterRow = new QHBoxLayout;
    auto* rosterWords = new QVBoxLayout;
    rosterWords->addWidget(rosterText(QStringLiteral("Show on the roster"), TextRole::bodyLarge));
    rosterWords->addWidget(rosterText(QStringLiteral("Turn off for someone who can sign in but is never rostered."),
                                      TextRole::bodySmall, TextTone::muted));
    rosterRow->addLayout(rosterWords, 1);
    m_onRoster = new PosSwitch;
    m_onRoster->setObjectName(QStringLiteral("roster-on"));
    // Set before the signal is connected, so showing the draft's value does not write it back.
    m_onRoster->setChecked(m_draft->onRoster);
    connect(m_onRoster, &PosSwitch::toggled, this, [this](bool on) { m_draft->onRoster = on; });
    rosterRow->addWidget(m_onRoster);
    layout->addLayout(rosterRow);
}

void StaffRosterSection::setupRoles(QVBoxLayout* layout)
{
    m_chipRow = new QWidget;
    auto* chipLine = new QHBoxLayout(m_chipRow);
    chipLine->setContentsMargins(0, 0, 0, 0);
    // The chips get a layout of their own inside the line. The stretch that pushes them to the
    // left stays outside it, so m_chips manages a layout holding nothing but chips.
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    m_chips.emplace(chips);
    chipLine->addLayout(chips);
    chipLine->addStretch(1);
    layout->addWidget(m_chipRow);
    auto* roleRow = new QHBoxLayout;
    m_role = new QLineEdit;
    m_role->setObjectName(QStringLiteral("roster-role"));
    m_role->setPlaceholderText(QStringLiteral("e.g. Bar, Kitchen, Front"));
    m_role->setAccessibleName(QStringLiteral("Add a role"));
    // Enter and the add button lead to the same method, so both treat the typed text alike.
    connect(m_role, &QLineEdit::returnPressed, this, &StaffRosterSection::addTypedRole);
    roleRow->addWidget(m_role, 1);
    auto* addRole = new QToolButton;
    addRole->setObjectName(QStringLiteral("roster-role-add"));
    addRole->setIcon(posIcon(PosIcon::add));
    addRole->setToolTip(QStringLiteral("Add"));
    connect(addRole, &QToolButton::clicked, this, &StaffRosterSection::addTypedRole);
    roleRow->addWidget(addRole);
    layout->addWidget(setupFieldLabel(QStringLiteral("Add a role")));
    layout->addLayout(roleRow);
}

void StaffRosterSection::setupTerms(QVBoxLayout* layout)
{
    auto* terms = new QHBoxLayout;
    auto* employment = new QVBoxLayout;
    employment->addWidget(setupFieldLabel(QStringLiteral("Employment")));
    m_employment = new QComboBox;
    m_employment->setObjectName(QStringLiteral("roster-employment"));
    // -1 stands for "no employment type" in the item data, as an item needs some number to be
    // found by. An unset draft selects this item through the same findData() call that finds a
    // real type.
    m_employment->addItem(QStringLiteral("Not set"), -1);
    for (EmploymentType type : {EmploymentType::casual, EmploymentType::partTime, EmploymentType::fullTime})
        m_employment->addItem(label(type), static_cast<int>(type));
    m_employment->setCurrentIndex(m_employment->findData(m_draft->employmentType ? static_cast<int>(*m_draft->employmentType) : -1));
    // Only a choice made by the user arrives here. A negative value clears the draft's type; any
    // other is cast back to the type it was stored from.
    connect(m_employment, &QComboBox::activated, this, [this](int index) {
        const int value = m_employment->itemData(index).toInt();
        m_draft->employmentType = value < 0 ? std::nullopt : std::optional(static_cast<EmploymentType>(value));
    });
    employment->addWidget(m_employment);
    terms->addLayout(employment, 1);
    auto* hours = new QVBoxLayout;
    hours->addWidget(setupFieldLabel(QStringLiteral("Max hrs/week")));
    // An unset limit is shown as an empty field with the "No limit" placeholder. The text is given
    // at construction, before the signal is connected, so it is not sent back to the draft.
    m_maxHours = new QLineEdit(m_draft->maxHoursPerWeek ? QString::number(*m_draft->maxHoursPerWeek) : QString());
    m_maxHours->setObjectName(QStringLiteral("roster-max-hours"));
    m_maxHours->setPlaceholderText(QStringLiteral("No limit"));
    m_maxHours->setInputMethodHints(Qt::ImhDigitsOnly);
    // Each edit is passed on as raw text, and the draft does the reading of it. The digits hint
    // above only suggests a keyboard to the input method.
    connect(m_maxHours, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft->setMaxHoursText(text); });
    hours->addWidget(m_maxHours);
    terms->addLayout(hours, 1);
    layout->addLayout(terms);
}

// Creates the two keyed lists for stretches and exceptions, each on a layout of its own, with its
// add button outside that layout so that redrawing the rows leaves the button alone.
void StaffRosterSection::setupAvailability(QVBoxLayout* layout)
{
    layout->addWidget(rosterText(QStringLiteral("Available"), TextRole::titleMedium));
    layout->addWidget(rosterText(QStringLiteral("One row per stretch. No rows at all means any time — an end time before "
                                                "the start runs past midnight."),
                                 TextRole::bodySmall, TextTone::muted));
    auto* windows = new QVBoxLayout;
    m_windows.emplace(windows);
    layout->addLayout(windows);
    auto* addHours = rosterButton(QStringLiteral("Add hours"), QStringLiteral("roster-add-hours"), PosIcon::add);
    // Redraws directly, unlike the handlers inside the rows: this button is not part of a keyed
    // list, so it is not at risk of being replaced while its own click is still being handled.
    connect(addHours, &QPushButton::clicked, this, [this] {
        m_draft->addHours();
        redraw();
    });
    layout->addWidget(addHours, 0, Qt::AlignLeft);

    layout->addWidget(rosterText(QStringLiteral("Exceptions"), TextRole::titleMedium));
    layout->addWidget(rosterText(QStringLiteral("One date at a time, and it wins over the hours above: a day off, or a "
                                                "one-off stretch on a day they normally do not work."),
                                 TextRole::bodySmall, TextTone::muted));
    auto* exceptions = new QVBoxLayout;
    m_exceptions.emplace(exceptions);
    layout->addLayout(exceptions);
    auto* addDate = rosterButton(QStringLiteral("Add a date"), QStringLiteral("roster-add-date"), PosIcon::history);
    connect(addDate, &QPushButton::clicked, this, [this] { m_tasks.start(addException()); });
    layout->addWidget(addDate, 0, Qt::AlignLeft);
}

StaffRosterSection::~StaffRosterSection() = default;

// Taken from the clock passed in and not from the system date, so the date picker's range and
// starting day follow that clock.
QDate StaffRosterSection::today() const
{
    return m_clock.now().date();
}

// Surrounding spaces are dropped, so "  Bar " becomes "Bar", and a blank entry does nothing. The
// role is switched on in the draft, and redraw() then shows it among the chips.
void StaffRosterSection::addTypedRole()
{
    const QString typed = m_role->text().trimmed();
    if (typed.isEmpty())
        return;
    m_role->clear();
    m_draft->toggleRole(typed, true);
    redraw();
}

// The one place where the draft is turned into chips and rows. It reads the draft and never
// changes it, so it can be called after any edit.
void StaffRosterSection::redraw()
{
    const StaffRosterView view = StaffRosterView::of(*m_draft, m_siteRoles);
    QStringList names;
    for (const RosterRoleLook& role : view.roles)
        names.append(role.name);
    // With no roles to offer, the whole line is hidden.
    m_chipRow->setVisible(!names.isEmpty());
    m_chips->set(names, [this](const QString& name) {
        auto* chip = new QPushButton(name);
        chip->setObjectName(QStringLiteral("roster-chip-") + name);
        chip->setCheckable(true);
        // clicked is emitted for the user's press and not by setChecked(), so the loop below that
        // sets the chips does not come back here.
        connect(chip, &QPushButton::clicked, this, [this, name](bool on) {
            m_draft->toggleRole(name, on);
            // The redraw waits until the event loop runs again, because it may remove the very
            // chip whose click is being handled. Having this section as the timer's context
            // cancels the call if the section goes first. The handlers inside the rows do the
            // same.
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        return chip;
    });
    // The checked state is set in a separate pass over all the roles, so it always comes from the
    // draft and not from what a click left on the chip.
    for (const RosterRoleLook& role : view.roles)
        m_chips->widget(role.name)->setChecked(role.held);
    // Rows are keyed by their place in the draft's list, since the entries are identified by
    // nothing else here. After a removal, a later entry therefore takes over the key of the one
    // before it.
    const auto placeKey = [](const auto& look) { return QString::number(look.index); };
    m_windows->set(view.windows, placeKey, [this](const RosterWindowLook& look) { return windowRow(look); });
    m_exceptions->set(view.exceptions, placeKey,
                      [this](const RosterExceptionLook& look) { return exceptionRow(look); });
}

// Builds the row for one weekly stretch: day chips on top, times and the remove button below. The
// handlers capture the index and not the look, which is only a snapshot of the draft at the time
// of the redraw.
QWidget* StaffRosterSection::windowRow(const RosterWindowLook& look)
{
    const int index = look.index;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("roster-window-%1").arg(index));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 4, 0, 4);
    auto* days = new QHBoxLayout;
    days->setSpacing(4);
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new QPushButton(QString::fromLatin1(kRosterDayNames[day - 1]));
        chip->setObjectName(QStringLiteral("roster-day-%1").arg(day));
        chip->setCheckable(true);
        chip->setChecked(look.days.contains(day));
        connect(chip, &QPushButton::clicked, this, [this, index, day](bool on) {
            // Starts from the draft's days, takes the day out in every case and puts it back only
            // when the chip is on, so a day can never be listed twice. With 1, 3 and 5 held,
            // switching on 2 gives 1, 3, 5, 2.
            QList<int> next = m_draft->availability.at(index).days;
            next.removeAll(day);
            if (on)
                next.append(day);
            // Restores weekday order after the append: 1, 3, 5, 2 becomes 1, 2, 3, 5.
            std::sort(next.begin(), next.end());
            // Edits a copy of the list and then assigns it back as a whole, the pattern used by
            // the other row handlers too.
            QList<AvailabilityWindow> windows = m_draft->availability;
            windows[index] = windows[index].copyWith(next);
            m_draft->availability = windows;
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        days->addWidget(chip);
    }
    days->addStretch(1);
    stack->addLayout(days);
    auto* times = new QHBoxLayout;
    auto* from = rosterButton(look.from, QStringLiteral("roster-from"), PosIcon::timeClock);
    // Both time buttons share one method; the flag says whether the start or the end is being set.
    connect(from, &QPushButton::clicked, this, [this, index] { m_tasks.start(pickWindowTime(index, true)); });
    auto* to = rosterButton(look.until, QStringLiteral("roster-until"), PosIcon::timeClock);
    connect(to, &QPushButton::clicked, this, [this, index] { m_tasks.start(pickWindowTime(index, false)); });
    times->addWidget(from);
    times->addWidget(to);
    // Marks a stretch that ends on the following day, such as 22:00 to 02:00, so the earlier end
    // time is not taken for a mistake.
    if (look.nextDay) {
        auto* next = rosterText(QStringLiteral("(next day)"), TextRole::bodySmall, TextTone::muted);
        next->setObjectName(QStringLiteral("roster-next-day"));
        times->addWidget(next);
    }
    times->addStretch(1);
    auto* remove = rosterRemoveButton(QStringLiteral("roster-window-remove"), QStringLiteral("Remove"));
    connect(remove, &QToolButton::clicked, this, [this, index] {
        QList<AvailabilityWindow> windows = m_draft->availability;
        // Later stretches move down one place: with three rows, removing index 1 makes the old 2
        // the new 1. The handlers hold fixed indexes, so the rows have to be set again afterwards.
        windows.removeAt(index);
        m_draft->availability = windows;
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    times->addWidget(remove);
    stack->addLayout(times);
    return row;
}

// Builds the row for one date. The off flag decides its shape: a day off has only the date and the
// choice, while an available day also gets its time buttons. That is why changing the flag needs a
// redraw.
QWidget* StaffRosterSection::exceptionRow(const RosterExceptionLook& look)
{
    const int index = look.index;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("roster-exception-%1").arg(index));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 4, 0, 4);
    auto* top = new QHBoxLayout;
    auto* date = rosterButton(look.date, QStringLiteral("roster-exception-date"), PosIcon::history);
    connect(date, &QPushButton::clicked, this, [this, index] { m_tasks.start(pickExceptionDate(index)); });
    top->addWidget(date);
    top->addStretch(1);
    auto* remove = rosterRemoveButton(QStringLiteral("roster-exception-remove"), QStringLiteral("Remove"));
    connect(remove, &QToolButton::clicked, this, [this, index] {
        QList<AvailabilityException> exceptions = m_draft->availabilityExceptions;
        exceptions.removeAt(index);
        m_draft->availabilityExceptions = exceptions;
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    top->addWidget(remove);
    stack->addLayout(top);
    auto* choice = new QHBoxLayout;
    // Shared by both radio buttons. The three empty arguments stand for the date and the two
    // times, which are not being set; only the off flag is given.
    const auto setOff = [this, index](bool off) {
        QList<AvailabilityException> exceptions = m_draft->availabilityExceptions;
        exceptions[index] = exceptions[index].copyWith(std::nullopt, std::nullopt, std::nullopt, off);
        m_draft->availabilityExceptions = exceptions;
        QTimer::singleShot(0, this, [this] { redraw(); });
    };
    auto* notWorking = new QRadioButton(QStringLiteral("Not working"));
    notWorking->setObjectName(QStringLiteral("roster-exception-off"));
    auto* available = new QRadioButton(QStringLiteral("Available"));
    available->setObjectName(QStringLiteral("roster-exception-available"));
    // Both buttons are set from the same flag, so exactly one of them is on. Radio buttons exclude
    // each other among those with the same parent, and here that is the row, so separate
    // exceptions do not affect one another.
    notWorking->setChecked(look.off);
    available->setChecked(!look.off);
    connect(notWorking, &QRadioButton::clicked, this, [setOff] { setOff(true); });
    connect(available, &QRadioButton::clicked, this, [setOff] { setOff(false); });
    choice->addWidget(notWorking);
    choice->addWidget(available);
    choice->addStretch(1);
    stack->addLayout(choice);
    if (!look.off) {
        auto* times = new QHBoxLayout;
        auto* from = rosterButton(look.from, QStringLiteral("roster-exception-from"), PosIcon::timeClock);
        connect(from, &QPushButton::clicked, this, [this, index] { m_tasks.start(pickExceptionTime(index, true)); });
        auto* to = rosterButton(look.until, QStringLiteral("roster-exception-until"), PosIcon::timeClock);
        connect(to, &QPushButton::clicked, this, [this, index] { m_tasks.start(pickExceptionTime(index, false)); });
        times->addWidget(from);
        times->addWidget(to);
        // The button for going back to the whole day is offered only while the exception has times
        // to drop.
        if (look.timed) {
            auto* allDay = rosterRemoveButton(QStringLiteral("roster-exception-all-day"), QStringLiteral("All day"));
            connect(allDay, &QToolButton::clicked, this, [this, index] {
                QList<AvailabilityException> exceptions = m_draft->availabilityExceptions;
                // The last argument asks for the times to be cleared. It is needed because an
                // empty value in the time places means "leave as it is" and so cannot remove one.
                exceptions[index] = exceptions[index].copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
                m_draft->availabilityExceptions = exceptions;
                QTimer::singleShot(0, this, [this] { redraw(); });
            });
            times->addWidget(allDay);
        }
        times->addStretch(1);
        stack->addLayout(times);
    }
    return row;
}

// Asks for the start or the end of a stretch and writes it into the draft. The picker opens on the
// time already set, or on 9:00 for a start and 17:00 for an end when there is none to read.
// Cancelling leaves the draft as it was.
QCoro::Task<void> StaffRosterSection::pickWindowTime(int index, bool start)
{
    const CancellationToken alive = m_tasks.token();
    // value() gives a default-made stretch for an index out of range, where at() would not accept
    // it.
    const AvailabilityWindow window = m_draft->availability.value(index);
    const std::optional<QTime> chosen = co_await pickTimeOfDay(
        this, start ? QStringLiteral("FROM") : QStringLiteral("UNTIL"),
        rosterTimeOf(start ? window.from : window.to, start ? QTime(9, 0) : QTime(17, 0)));
    // The token comes first, because m_draft may be read only while the section exists. The index
    // is compared with the list's present size, as the draft is shared and may have become shorter
    // while the picker was open.
    if (!alive || !chosen || index >= m_draft->availability.size())
        co_return;
    const QString text = chosen->toString(QStringLiteral("HH:mm"));
    // The list is read from the draft again after the wait, so edits made in the meantime are kept
    // and only this one time is replaced.
    QList<AvailabilityWindow> windows = m_draft->availability;
    // Times are kept as 24-hour text with leading zeros, so five past nine is "09:05". The empty
    // places before the text belong to the fields that stay unchanged.
    windows[index] = start ? windows[index].copyWith(std::nullopt, text) : windows[index].copyWith(std::nullopt, std::nullopt, text);
    m_draft->availability = windows;
    redraw();
}

// The counterpart of pickWindowTime() for a single date, with the same starting times and the same
// tests after the wait. An exception's times are optional, so a missing one is turned into a text
// before it is read.
QCoro::Task<void> StaffRosterSection::pickExceptionTime(int index, bool start)
{
    const CancellationToken alive = m_tasks.token();
    const AvailabilityException exception = m_draft->availabilityExceptions.value(index);
    const std::optional<QTime> chosen = co_await pickTimeOfDay(
        this, start ? QStringLiteral("FROM") : QStringLiteral("UNTIL"),
        rosterTimeOf((start ? exception.from : exception.to).value_or(QString()), start ? QTime(9, 0) : QTime(17, 0)));
    if (!alive || !chosen || index >= m_draft->availabilityExceptions.size())
        co_return;
    const QString text = chosen->toString(QStringLiteral("HH:mm"));
    QList<AvailabilityException> exceptions = m_draft->availabilityExceptions;
    exceptions[index] = start ? exceptions[index].copyWith(std::nullopt, text)
                              : exceptions[index].copyWith(std::nullopt, std::nullopt, text);
    m_draft->availabilityExceptions = exceptions;
    redraw();
}

// Changes the date of an existing exception and leaves its times and its off flag alone. A date
// that cannot be read is passed on as an invalid one, and the picker then opens on today.
QCoro::Task<void> StaffRosterSection::pickExceptionDate(int index)
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QDate> day = m_draft->availabilityExceptions.value(index).day();
    const std::optional<QDate> chosen = co_await pickRosterDate(this, day.value_or(QDate()), today());
    if (!alive || !chosen || index >= m_draft->availabilityExceptions.size())
        co_return;
    QList<AvailabilityException> exceptions = m_draft->availabilityExceptions;
    // Stored as ISO text, year first, then month and day, the same form that addException()
    // writes.
    exceptions[index] = exceptions[index].copyWith(chosen->toString(Qt::ISODate));
    m_draft->availabilityExceptions = exceptions;
    redraw();
}

// The date is asked for before anything is added, so cancelling leaves no half-made entry behind.
// No index test is needed after the wait, because the new entry goes at the end of whatever list
// there is by then.
QCoro::Task<void> StaffRosterSection::addException()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QDate> chosen = co_await pickRosterDate(this, today(), today());
    if (!alive || !chosen)
        co_return;
    QList<AvailabilityException> exceptions = m_draft->availabilityExceptions;
    // A new exception starts as a day off without times. Choosing "Available" in its row then
    // brings up the time buttons.
    exceptions.append(AvailabilityException{.date = chosen->toString(Qt::ISODate), .off = true});
    m_draft->availabilityExceptions = exceptions;
    redraw();
}

}  // namespace brelvo
