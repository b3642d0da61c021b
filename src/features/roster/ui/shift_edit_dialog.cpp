/*
 * Builds the shift form and runs it as a dialog that ends in an outcome. The controls write what
 * the user enters into m_state, and refresh() then brings the times, the next-day mark, the
 * availability warning, the chips and the error line in step with it. The setup steps run in the
 * order shown on screen, and refresh() touches widgets from several of them, so it may run only
 * once they are all built. Picking a time and confirming a delete are coroutines started in
 * m_tasks, which check its token after each wait. showShiftEditDialog() waits for the dialog to
 * close and passes its outcome on.
 */
#include "features/roster/ui/shift_edit_dialog.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/time_of_day_picker.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/settings/model/service_hours.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kShiftDialogWidth = 440;

// Gives the picker a time to start from: 825 minutes become 13:45, and text that does not parse (a
// negative result) becomes 09:00.
QTime shiftDialogTimeOf(const QString& text)
{
    const int minutes = wallClockMinutes(text);
    return minutes < 0 ? QTime(9, 0) : QTime(minutes / 60, minutes % 60);
}

QLabel* shiftDialogLabel(const QString& text, QWidget* parent)
{
    QLabel* label = setupFieldLabel(text);
    label->setParent(parent);
    return label;
}

}  // namespace

// Exceptions that escape the coroutines started in m_tasks go to reportInterfaceError(), since no
// caller waits for those coroutines.
ShiftEditDialog::ShiftEditDialog(ShiftEditState state, QWidget* parent)
    : QDialog(parent), m_state(std::move(state)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "ShiftEditDialog"); })
{
    setObjectName(QStringLiteral("shift-edit-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(
        this, m_state.isAdding() ? QStringLiteral("Add shift") : QStringLiteral("Edit shift"), kShiftDialogWidth);
    m_card = frame.card;
    // The widget that holds the content layout, used as the parent of the controls built below.
    QWidget* body = frame.content->parentWidget();
    QVBoxLayout* column = frame.content;
    column->setSpacing(8);

    setupDay(column, body);
    setupRepeat(column, body);
    setupWho(column, body);
    setupTimes(column, body);
    setupRoles(column, body);
    setupExtras(column, body);

    m_errorLine = new QLabel(body);
    m_errorLine->setObjectName(QStringLiteral("shift-error"));
    m_errorLine->setWordWrap(true);
    setTextRole(m_errorLine, TextRole::bodyMedium, TextTone::danger);
    column->addWidget(m_errorLine);

    setupActions(frame);
    refresh();
}

void ShiftEditDialog::setupDay(QVBoxLayout* column, QWidget* body)
{
    column->addWidget(shiftDialogLabel(QStringLiteral("Day"), body));
    m_day = new QComboBox(body);
    m_day->setObjectName(QStringLiteral("shift-day"));
    // Each entry shows a readable date but carries the day key as its data. The lookup below and
    // the change handler work with that key, never with the shown text.
    for (const QDate& day : m_state.days())
        m_day->addItem(formatDate(day.startOfDay(), QStringLiteral("EEEE d MMM")), dayKey(day));
    if (const int at = m_day->findData(m_state.date); at >= 0)
        m_day->setCurrentIndex(at);
    else {
        // A date outside the week still shows as itself.
        m_day->insertItem(0, m_state.date, m_state.date);
        m_day->setCurrentIndex(0);
    }
    // Connected only after the first index is set. Otherwise filling the box would call refresh()
    // while the widgets of later steps are still null.
    connect(m_day, &QComboBox::currentIndexChanged, this, [this] {
        m_state.date = m_day->currentData().toString();
        refresh();
    });
    column->addWidget(m_day);
}

void ShiftEditDialog::setupRepeat(QVBoxLayout* column, QWidget* body)
{
    // Only a new shift can be repeated. When editing, m_repeat stays empty, so the chip loop in
    // refresh() does nothing and repeatChip() returns null.
    if (m_state.isAdding()) {
        column->addWidget(shiftDialogLabel(QStringLiteral("Same again on"), body));
        auto* chipsBox = new QWidget(body);
        auto* chips = new FlowLayout(6, 6, chipsBox);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const QDate& day : m_state.days()) {
            auto* chip = new PosChip(formatDate(day.startOfDay(), QStringLiteral("EEE")), chipsBox);
            chip->setObjectName(QStringLiteral("repeat-") + dayKey(day));
            chip->setShowsTick(false);
            // The day is captured by value, so each chip toggles its own. The chip's tick is then
            // set from m_state in refresh(), which keeps the state as the one source.
            connect(chip, &PosChip::clicked, this, [this, day] {
                m_state.toggleRepeat(day);
                refresh();
            });
            chips->addWidget(chip);
            // Appended in the order of m_state.days(); refresh() and repeatChip() rely on the two
            // lists sharing their indexes.
            m_repeat.append(chip);
        }
        column->addWidget(chipsBox);
    }
}

void ShiftEditDialog::setupWho(QVBoxLayout* column, QWidget* body)
{
    column->addWidget(shiftDialogLabel(QStringLiteral("Who"), body));
    m_who = new QComboBox(body);
    m_who->setObjectName(QStringLiteral("shift-who"));
    // An empty id as the data stands for an open shift; the change handler turns it back into no
    // staffId.
    m_who->addItem(QStringLiteral("Open - nobody yet"), QString());
    for (const Staff& member : m_state.staff())
        m_who->addItem(member.displayName(), member.id);
    if (m_state.staffId) {
        int at = m_who->findData(*m_state.staffId);
        if (at < 0) {
            // Someone no longer offered keeps their shift until the manager changes it.
            m_who->addItem(QStringLiteral("Someone who has left"), *m_state.staffId);
            // addItem() appends, so the new entry is the last one.
            at = m_who->count() - 1;
        }
        m_who->setCurrentIndex(at);
    }
    // Connected after the starting person is selected, so opening an existing shift does not count
    // as a change and does not refresh a half-built form.
    connect(m_who, &QComboBox::currentIndexChanged, this, [this] {
        const QString id = m_who->currentData().toString();
        m_state.staffId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        refresh();
    });
    column->addWidget(m_who);
}

void ShiftEditDialog::setupTimes(QVBoxLayout* column, QWidget* body)
{
    auto* times = new QHBoxLayout;
    times->setSpacing(8);
    // Makes the start or the end button. The flag is captured by value because the click handler
    // outlives this function.
    const auto timeButton = [this, body](const QString& key, bool end) {
        auto* button = new QPushButton(body);
        button->setObjectName(key);
        button->setProperty("variant", "outlined");
        button->setIcon(glyphIcon(0xe8b5, TextTone::ink));   // the icon font's "schedule"
        button->setMinimumHeight(48);
        // The picker is awaited, so the click starts a task in m_tasks and returns at once.
        connect(button, &QPushButton::clicked, this, [this, end] { m_tasks.start(pick(end)); });
        return button;
    };
    m_start = timeButton(QStringLiteral("shift-start"), false);
    m_end = timeButton(QStringLiteral("shift-end"), true);
    m_nextDay = new QLabel(QStringLiteral("(next day)"), body);
    setTextRole(m_nextDay, TextRole::bodySmall, TextTone::muted);
    times->addWidget(m_start);
    times->addWidget(m_end);
    times->addWidget(m_nextDay);
    times->addStretch(1);
    column->addLayout(times);

    // The icon and the text sit in one row so that they hide together; warningText() goes by the
    // row's visibility.
    m_warningRow = new QWidget(body);
    auto* warningLayout = new QHBoxLayout(m_warningRow);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->addWidget(new IconView(posIcon(PosIcon::infoOutline, TextTone::muted), 18, m_warningRow), 0,
                             Qt::AlignTop);
    m_warning = new QLabel(m_warningRow);
    m_warning->setObjectName(QStringLiteral("shift-availability"));
    m_warning->setWordWrap(true);
    setTextRole(m_warning, TextRole::bodySmall, TextTone::muted);
    warningLayout->addWidget(m_warning, 1);
    column->addWidget(m_warningRow);
}

void ShiftEditDialog::setupRoles(QVBoxLayout* column, QWidget* body)
{
    // The box starts empty. rebuildRoleChips() fills it on the first refresh() and hides it while
    // there are no roles.
    m_roleChipsBox = new QWidget(body);
    m_roleChips = new FlowLayout(6, 6, m_roleChipsBox);
    m_roleChips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_roleChipsBox);

    auto* typed = new QHBoxLayout;
    m_typedRole = new QLineEdit(body);
    m_typedRole->setObjectName(QStringLiteral("shift-typed-role"));
    m_typedRole->setPlaceholderText(QStringLiteral("e.g. Bar, Kitchen, Front"));
    m_typedRole->setAccessibleName(QStringLiteral("Another role"));
    m_typedRole->setMinimumHeight(48);
    m_useRole = new QToolButton(body);
    m_useRole->setObjectName(QStringLiteral("shift-use-role"));
    m_useRole->setIcon(posIcon(PosIcon::add, TextTone::ink));
    m_useRole->setToolTip(QStringLiteral("Use this role"));
    m_useRole->setAccessibleName(QStringLiteral("Use this role"));
    m_useRole->setMinimumSize(48, 48);
    // Shared by the button and the Return key. The field is cleared only when takeTypedRole()
    // accepts the text; otherwise what was typed stays there to be corrected.
    const auto takeRole = [this] {
        if (m_state.takeTypedRole(m_typedRole->text())) {
            m_typedRole->clear();
            refresh();
        }
    };
    connect(m_useRole, &QToolButton::clicked, this, takeRole);
    connect(m_typedRole, &QLineEdit::returnPressed, this, takeRole);
    column->addWidget(shiftDialogLabel(QStringLiteral("Another role"), body));
    typed->addWidget(m_typedRole, 1);
    typed->addWidget(m_useRole);
    column->addLayout(typed);
}

void ShiftEditDialog::setupExtras(QVBoxLayout* column, QWidget* body)
{
    auto* extras = new QHBoxLayout;
    extras->setSpacing(8);
    auto* breakColumn = new QVBoxLayout;
    breakColumn->addWidget(shiftDialogLabel(QStringLiteral("Break (min)"), body));
    m_break = new QLineEdit(m_state.breakText, body);
    m_break->setObjectName(QStringLiteral("shift-break"));
    m_break->setPlaceholderText(QStringLiteral("None"));
    // The hint only suggests a digit keyboard and does not stop other characters, so
    // m_state.breakText receives the text just as it was typed.
    m_break->setInputMethodHints(Qt::ImhDigitsOnly);
    m_break->setMinimumHeight(48);
    breakColumn->addWidget(m_break);
    auto* noteColumn = new QVBoxLayout;
    noteColumn->addWidget(shiftDialogLabel(QStringLiteral("Note"), body));
    m_note = new QLineEdit(m_state.noteText, body);
    m_note->setObjectName(QStringLiteral("shift-note"));
    m_note->setMinimumHeight(48);
    noteColumn->addWidget(m_note);
    extras->addLayout(breakColumn, 1);
    extras->addLayout(noteColumn, 2);
    column->addLayout(extras);
    // A changed break may settle the problem shown, so the old error goes away at once instead of
    // staying until the next Save.
    connect(m_break, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.breakText = text;
        m_error.reset();
        refresh();
    });
    // A note is only stored: it neither clears the error nor refreshes the form.
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.noteText = text; });
}

void ShiftEditDialog::setupActions(const SetupDialogFrame& frame)
{
    // A new shift has nothing to delete, so m_delete stays null when adding.
    if (!m_state.isAdding()) {
        m_delete = new QToolButton(frame.card);
        m_delete->setObjectName(QStringLiteral("shift-delete"));
        m_delete->setIcon(posIcon(PosIcon::trash, TextTone::danger));
        m_delete->setToolTip(QStringLiteral("Delete"));
        m_delete->setAccessibleName(QStringLiteral("Delete"));
        m_delete->setMinimumSize(48, 48);
        connect(m_delete, &QToolButton::clicked, this, [this] { m_tasks.start(confirmDelete()); });
        // Index 0 puts Delete ahead of the other actions, away from Save, which is added last.
        frame.actions->insertWidget(0, m_delete);
    }
    QPushButton* cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("shift-cancel"), SetupButtonLook::text);
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("shift-save"), SetupButtonLook::filled);
    // Cancel closes the dialog without setting m_outcome, which is how the caller sees that
    // nothing was decided.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ShiftEditDialog::submit);
    frame.actions->addWidget(cancel);
    frame.actions->addWidget(m_save);
}

// Takes an index into the days offered and returns null when it is out of range, as every index is
// when editing.
PosChip* ShiftEditDialog::repeatChip(int dayIndex) const
{
    return dayIndex >= 0 && dayIndex < m_repeat.size() ? m_repeat.at(dayIndex) : nullptr;
}

// Reads the chips from the widget tree instead of keeping a list. A chip that has been detached
// from the box is therefore gone from the result at once, even before it is deleted.
QList<PosChip*> ShiftEditDialog::roleChips() const
{
    return m_roleChipsBox->findChildren<PosChip*>(Qt::FindDirectChildrenOnly);
}

QString ShiftEditDialog::errorText() const
{
    return m_error.value_or(QString());
}

// Uses isHidden(), which tells whether the row itself was hidden. isVisible() would also be false
// for a shown row while the dialog is not on screen. showsNextDay() does the same.
QString ShiftEditDialog::warningText() const
{
    return m_warningRow->isHidden() ? QString() : m_warning->text();
}

bool ShiftEditDialog::showsNextDay() const
{
    return !m_nextDay->isHidden();
}

void ShiftEditDialog::setTime(bool end, const QTime& time)
{
    (end ? m_state.to : m_state.from) = time.toString(QStringLiteral("HH:mm"));
    m_error.reset();
    refresh();
}

// The state answers with either a saved shift or a problem text. A problem keeps the dialog open
// and appears in the error line.
void ShiftEditDialog::submit()
{
    std::variant<ShiftSaved, QString> result = m_state.submit();
    if (const QString* problem = std::get_if<QString>(&result)) {
        m_error = *problem;
        refresh();
        return;
    }
    // The outcome is stored before accept(), because closing the dialog lets the waiting caller go
    // on and read it.
    m_outcome = std::get<ShiftSaved>(std::move(result));
    accept();
}

QCoro::Task<void> ShiftEditDialog::pick(bool end)
{
    // The token is taken before the wait, since the dialog may be gone when the coroutine resumes.
    // It is a local copy and can be asked without touching the dialog.
    const CancellationToken alive = m_tasks.token();
    const std::optional<QTime> chosen = co_await pickTimeOfDay(
        this, end ? QStringLiteral("ENDS") : QStringLiteral("STARTS"), shiftDialogTimeOf(end ? m_state.to : m_state.from));
    // No chosen time means the picker was dismissed, and the old time stays.
    if (!alive.isCancelled() && chosen)
        this->setTime(end, *chosen);
}

QCoro::Task<void> ShiftEditDialog::confirmDelete()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<bool> answer = co_await showAlertDialog(this, QStringLiteral("Delete this shift?"), std::nullopt,
                                                                QStringLiteral("Cancel"), QStringLiteral("Delete"));
    // The token comes first because the other tests read the dialog. An answer that is missing
    // counts as no, just like Cancel. The visibility test covers a dialog that was closed while
    // the question was open, and existing() must hold a shift because it is dereferenced below.
    if (alive.isCancelled() || answer != true || !isVisible() || !m_state.existing())
        co_return;
    this->m_outcome = ShiftDeleted{*this->m_state.existing()};
    this->accept();
}

// Redraws from m_state whatever depends on it. It sets only buttons, labels and chips, not the
// combo boxes or text fields, so it does not set off the change handlers that call it.
void ShiftEditDialog::refresh()
{
    // The draft is the shift as the form now stands; it is needed here to tell whether the end
    // falls on the next day.
    const Shift draft = m_state.draft();
    m_start->setText(m_state.from);
    m_end->setText(m_state.to);
    m_nextDay->setVisible(draft.wrapsMidnight());
    const std::optional<QString> warning = m_state.availabilityWarning();
    m_warning->setText(warning.value_or(QString()));
    m_warningRow->setVisible(warning.has_value());
    for (int i = 0; i < m_repeat.size(); ++i) {
        const QDate day = m_state.days().at(i);
        m_repeat[i]->setChecked(m_state.repeatsOn(day));
        // The shift's own day always repeats.
        m_repeat[i]->setEnabled(rosterDay(m_state.date) != day);
    }
    rebuildRoleChips();
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

// Makes new chips only when the role names or their order have changed. Otherwise the chips stay,
// and only their ticks are set again. The comparison relies on the box listing its children in the
// order they were made.
void ShiftEditDialog::rebuildRoleChips()
{
    const QStringList roles = m_state.roles();
    QList<PosChip*> chips = roleChips();
    QStringList shown;
    for (const PosChip* chip : chips)
        shown.append(chip->text());
    if (shown != roles) {
        for (PosChip* chip : chips) {
            m_roleChips->removeWidget(chip);
            // This can run inside the click handler of the very chip being removed, so the chip
            // must not be deleted on the spot. Detaching it from the box hides it from roleChips()
            // until the event loop deletes it.
            chip->deleteLater();
            chip->setParent(nullptr);
        }
        for (const QString& role : roles) {
            auto* chip = new PosChip(role, m_roleChipsBox);
            chip->setObjectName(QStringLiteral("role-chip"));
            chip->setShowsTick(false);
            connect(chip, &PosChip::clicked, this, [this, role] {
                m_state.toggleRole(role);
                refresh();
            });
            m_roleChips->addWidget(chip);
        }
    }
    // The chips are fetched again, because after a rebuild the earlier list holds the removed
    // ones. Case is ignored, so the role "bar" ticks the chip "Bar"; without a role no chip is
    // ticked.
    for (PosChip* chip : roleChips())
        chip->setChecked(m_state.role && chip->text().compare(*m_state.role, Qt::CaseInsensitive) == 0);
    m_roleChipsBox->setVisible(!roles.isEmpty());
}

QCoro::Task<std::optional<ShiftDialogOutcome>> showShiftEditDialog(QWidget* context, QStringList roleSuggestions,
                                                                   QList<Staff> staff, QList<QDate> days,
                                                                   std::optional<Shift> existing, ShiftEditStart start)
{
    // A QPointer becomes null if the dialog is destroyed during the wait, for instance along with
    // its parent window; that case ends as no outcome.
    QPointer<ShiftEditDialog> dialog = new ShiftEditDialog(
        ShiftEditState(std::move(roleSuggestions), std::move(staff), std::move(days), std::move(existing), std::move(start)),
        context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Copied out while the dialog still exists, as it is then handed to deleteLater().
    std::optional<ShiftDialogOutcome> outcome = dialog->outcome();
    dialog->deleteLater();
    co_return outcome;
}

}  // namespace brelvo
