/*
 * Lets one staff member's clock records be corrected: a list dialog watches the records of a date
 * range, and an entry form opens over it to add or change one. The list does not alter its own
 * copy after a write; it redraws when the watched provider delivers again. In the form the pickers
 * change a draft, refresh() writes the draft onto the buttons, and confirm() turns draft and note
 * into a record to store. Questions, pickers and writes run as coroutines on each dialog's task
 * scope, and the member coroutines take a cancellation token before their first wait and ask it
 * before touching the dialog again.
 */
#include "features/settings/ui/payroll/staff_times_dialogs.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

// The label is made without a parent; the layout it is added to hands it to a widget, which then
// owns it.
QLabel* staffTimesLabel(const QString& text, TextRole role = TextRole::bodyMedium, TextTone tone = TextTone::ink,
                        std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone, weight);
    return label;
}

QPushButton* staffTimesButton(const QString& text, const QString& key, const char* variant = "outlined")
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", variant);
    button->setMinimumHeight(48);
    return button;
}

// A time of day over `context`'s window, `shown` chosen; none when dismissed.
QCoro::Task<std::optional<QTime>> staffTimesPickTime(QWidget* context, QTime shown, CancellationToken alive)
{
    // A QPointer, because the window that owns the dialog can be destroyed during the wait and
    // would take the dialog with it. The dialog is not set to delete itself on closing, as the
    // chosen time is still read from its editor afterwards.
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("timePicker"));
    QFrame* card = inWindowCard(dialog);
    auto* column = new QVBoxLayout(card);
    auto* edit = new QTimeEdit(shown);
    edit->setObjectName(QStringLiteral("timeOfDay"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setMinimumHeight(48);
    column->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* cancel = staffTimesButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), "text");
    QPushButton* ok = staffTimesButton(QStringLiteral("OK"), QStringLiteral("ok"), "filled");
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layInWindow(dialog, card);
    const int result = co_await awaitDialog(dialog, alive);
    // This check must come before edit is used: the editor lives inside the dialog and is gone
    // when the dialog is.
    if (!dialog)
        co_return std::nullopt;
    const QTime chosen = edit->time();
    dialog->deleteLater();
    // The editor shows hours and minutes but can still hold the seconds of the time it was given,
    // so the result is rebuilt from hour and minute: 09:15:42 confirmed unchanged comes back as
    // 09:15:00.
    co_return result == QDialog::Accepted ? std::optional(QTime(chosen.hour(), chosen.minute())) : std::nullopt;
}

}  // namespace

// ---- the list ----

EditStaffTimesDialog* showEditStaffTimesDialog(QWidget* context, ProviderContainer& container, QDateTime fromDate,
                                               Staff staff, QDateTime toDate)
{
    // The constructor takes the member first and then both dates, unlike this function. open()
    // returns at once, and the dialog deletes itself on closing, so a caller must not use the
    // returned pointer after that.
    auto* dialog = new EditStaffTimesDialog(container, std::move(staff), std::move(fromDate), std::move(toDate),
                                            context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Builds the card from top to bottom and starts watching the records last. The staff argument has
// been moved into m_staff by the time the body runs, so everything below reads m_staff.
EditStaffTimesDialog::EditStaffTimesDialog(ProviderContainer& container, Staff staff, QDateTime fromDate,
                                           QDateTime toDate, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_staff(std::move(staff)),
      m_reads(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "EditStaffTimesDialog"); })
{
    setObjectName(QStringLiteral("EditStaffTimesDialog"));
    QFrame* card = inWindowCard(this);
    m_card = card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto* title = new QHBoxLayout;
    QLabel* heading = staffTimesLabel(QStringLiteral("Edit times: ") + m_staff.displayName(), TextRole::dialogTitle,
                                      TextTone::ink, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("title"));
    title->addWidget(heading, 1);
    QToolButton* close = iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("closeIcon"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    title->addWidget(close);
    column->addLayout(title);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    // The widths 84, 56, 56 and 48 and the spacing of 4 repeat those in timeRow(); change them in
    // both places or the headings no longer stand over their columns.
    const auto headerCell = [header](const char* text, int width) {
        QLabel* label = staffTimesLabel(QString::fromLatin1(text), TextRole::labelMedium, TextTone::muted, QFont::DemiBold);
        label->setFixedWidth(width);
        header->addWidget(label);
    };
    headerCell("Date", 84);
    headerCell("Time In", 56);
    headerCell("Time Out", 56);
    header->addStretch(1);
    headerCell("Hours", 48);
    // Leaves 96 pixels free above the edit and delete buttons that end each row.
    header->addSpacing(2 * 48);
    column->addLayout(header);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    column->addWidget(setupList(), 1);

    auto* actions = new QHBoxLayout;
    m_add = staffTimesButton(QStringLiteral("Add Entry"), QStringLiteral("addEntry"), "text");
    m_add->setIcon(posIcon(PosIcon::add, TextTone::accent));
    connect(m_add, &QPushButton::clicked, this, [this] { openAdd(); });
    actions->addWidget(m_add);
    actions->addStretch(1);
    QPushButton* done = staffTimesButton(QStringLiteral("Close"), QStringLiteral("close"), "text");
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(done);
    column->addLayout(actions);
    layInWindow(this, card);

    // Comes last because showTimes() uses the spinner, message and rows that setupList() creates,
    // and they must exist whenever the first value arrives.
    m_reads.watch(staffTimeListFutureProvider(StaffTimeRange{m_staff.id, fromDate, toDate}),
                  [this](const AsyncValue<QList<StaffTime>>& times) { showTimes(times); });
}

EditStaffTimesDialog::~EditStaffTimesDialog() = default;

// Sizes card and list from the dialog's own size. It uses m_card and m_scroll unchecked, so both
// must be set before the first resize event arrives.
void EditStaffTimesDialog::resizeEvent(QResizeEvent* event)
{
    // 600 by 500 of content where the window has room, so the list stays in sight around the
    // narrower entry form opened over it; less on a small window.
    constexpr int kMargins = 2 * 40;
    constexpr int kCardPadding = 2 * 16;
    constexpr int kTitleAndActions = 2 * 48 + 3 * 6 + 2 * 12;
    constexpr int kHeaderAndRule = 24 + 6;
    // The card is at most 632 wide: a dialog 1024 wide gives 632, one 600 wide gives 520. The
    // outer max keeps the width from going negative when the dialog is narrower than the margins.
    m_card->setFixedWidth(std::max(0, std::min(600 + kCardPadding, width() - kMargins)));
    // What remains after margins, title, actions and header goes to the list, between 120 and 470.
    // A height of 600 leaves 600 - 80 - 138 - 30 = 352; 800 would leave 552 and is held at 470;
    // 360 would leave 112 and is raised to 120, so the list stays usable.
    m_scroll->setFixedHeight(
        std::clamp(height() - kMargins - kTitleAndActions - kHeaderAndRule, 120, 500 - kHeaderAndRule));
    QDialog::resizeEvent(event);
}

// Makes the spinner, the message and the rows as neighbours in one scrolled column, and
// showTimes() switches their visibility. It starts with the spinner alone, matching a read that
// has not answered yet.
QWidget* EditStaffTimesDialog::setupList()
{
    auto* scroll = clearScrollArea(QStringLiteral("times"), Qt::Vertical);
    auto* listHolder = new QWidget;
    auto* list = new QVBoxLayout(listHolder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_spinner = new ProgressSpinner(36, m_container.read(clockProvider));
    list->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_message = staffTimesLabel(QString());
    m_message->setObjectName(QStringLiteral("timesMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->hide();
    list->addWidget(m_message);
    m_rowsBox = new QWidget;
    auto* rowsColumn = new QVBoxLayout(m_rowsBox);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // The rows get a layout of their own inside rowsColumn, so the stretch that pushes a short
    // list to the top is not among the items m_rows manages.
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rowsColumn->addLayout(rows);
    rowsColumn->addStretch(1);
    m_rows.emplace(rows);
    m_rowsBox->hide();
    list->addWidget(m_rowsBox);
    scroll->setWidget(listHolder);
    m_scroll = scroll;
    return scroll;
}

// Builds the widget for one record. A row can outlive many reads, so its buttons must not rely on
// anything that belongs to the read it was built in.
QWidget* EditStaffTimesDialog::timeRow(const StaffTimeRowLook& look)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("timeRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    const auto cell = [line](const QString& text, int width) {
        QLabel* label = staffTimesLabel(text);
        label->setFixedWidth(width);
        line->addWidget(label);
    };
    cell(look.date, 84);
    cell(look.timeIn, 56);
    cell(look.timeOut, 56);
    line->addStretch(1);
    cell(look.hours, 48);
    // The handlers hold a copy of the key, not the look, which is a reference, nor a position,
    // which shifts when records are added or removed. The position is looked up at the click.
    const QString key = look.key;
    QToolButton* edit = iconButton(PosIcon::edit, QStringLiteral("Edit"), QStringLiteral("edit"));
    connect(edit, &QToolButton::clicked, this, [this, key] { openEdit(rowOf(key)); });
    line->addWidget(edit);
    QToolButton* remove =
        iconButton(PosIcon::trash, QStringLiteral("Delete"), QStringLiteral("delete"), TextTone::danger);
    connect(remove, &QToolButton::clicked, this, [this, key] { askDelete(rowOf(key)); });
    line->addWidget(remove);
    return row;
}

// Finds where a record stands in the latest read, or gives -1 when it is no longer there.
int EditStaffTimesDialog::rowOf(const QString& key) const
{
    for (int i = 0; i < m_times.size(); ++i)
        if (m_times[i].recordId() == key)
            return i;
    return -1;
}

// Takes over each state of the watched read: m_times is replaced first, since the row buttons and
// rowTexts() work from it, then the parts of the list are shown or hidden to suit.
void EditStaffTimesDialog::showTimes(const AsyncValue<QList<StaffTime>>& times)
{
    const StaffTimesView view = StaffTimesView::of(times);
    m_times = view.times;
    m_spinner->setVisible(view.body == StaffTimesView::Body::loading);
    m_message->setText(view.message);
    m_message->setVisible(!view.message.isEmpty());
    m_rowsBox->setVisible(view.body == StaffTimesView::Body::rows);
    // Read again, the rows wait hidden: a record that stays keeps its row, and the rows stay in
    // their order among the children too, as they are read by position.
    if (view.body == StaffTimesView::Body::loading)
        return;
    // Rows are matched by record key, and timeRow() is called for looks that need a new widget.
    const QList<QWidget*> rows =
        m_rows->set(view.rows, &StaffTimeRowLook::key, [this](const StaffTimeRowLook& look) { return timeRow(look); });
    // raise() moves a widget to the end of its parent's children, so raising all in list order
    // leaves the children in that order. If A and C were kept and B was made last, the children
    // stand as A, C, B; raising A, B, C in turn puts B back in the middle.
    for (QWidget* row : rows)
        row->raise();
}

// Built from m_times and not from the labels, through the same look type that the rows are drawn
// from.
QStringList EditStaffTimesDialog::rowTexts() const
{
    QStringList texts;
    for (const StaffTime& time : m_times)
        texts << StaffTimeRowLook::of(time).texts().join(QStringLiteral(" | "));
    return texts;
}

// The form is a child of this dialog, so it goes when the list goes, and its messages appear on
// the list, which is its parent widget. It works on its own copy of the record, so a new read
// behind it does not change what is being edited.
TimeEntryFormDialog* EditStaffTimesDialog::openEdit(int row)
{
    auto* form = new TimeEntryFormDialog(m_container, m_staff, m_times.value(row), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    return form;
}

// Passing no record is what puts the form into adding mode.
TimeEntryFormDialog* EditStaffTimesDialog::openAdd()
{
    auto* form = new TimeEntryFormDialog(m_container, m_staff, std::nullopt, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    return form;
}

void EditStaffTimesDialog::askDelete(int row)
{
    // rowOf() gives -1 for a record that has gone since its row was drawn; then nothing is asked.
    if (row < 0 || row >= m_times.size())
        return;
    // The record is handed over by value: if a new read replaces m_times while the question is
    // open, the answer still applies to the record that was clicked.
    m_tasks.start(deleteEntry(m_times[row]));
}

// Asks first, then removes, then reports. There are two waits, and this dialog may be closed
// during either, so the token is asked after each before any member or widget is used.
QCoro::Task<void> EditStaffTimesDialog::deleteEntry(StaffTime time)
{
    const CancellationToken alive = m_tasks.token();
    auto* ask = new AlertDialog(QStringLiteral("Delete Time Entry"),
                                QStringLiteral("Are you sure you want to delete this time entry?"), QStringLiteral("Cancel"),
                                QStringLiteral("Delete"), this);
    ask->setObjectName(QStringLiteral("deleteTimeEntry"));
    ask->defaultButton()->setProperty("tone", QStringLiteral("danger"));
    // The question deletes itself on closing, so after the wait only its answer may be used, not
    // the pointer.
    ask->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(ask, alive);
    // Any answer but yes, dismissal included, leaves the record alone. The cancellation check
    // stands first because the next line already uses this dialog.
    if (alive.isCancelled() || answer != AlertDialog::yes)
        co_return;
    QWidget* beneath = parentWidget() ? parentWidget() : this;
    bool deleted = false;
    try {
        // A false result is neither success nor failure and ends without a message.
        deleted = co_await removeStaffTime(m_container, m_staff, std::move(time));
    } catch (const TimeEntryRefused& refusal) {
        // A refusal carries its own wording for the user and is shown as it is. Its handler must
        // stand before the catch-all, which puts a lead such as "Error deleting time entry: " in
        // front of other failures.
        if (!alive.isCancelled())
            SnackBar::showOn(beneath, refusal.userMessage(), SnackBar::Tone::danger);
        co_return;
    } catch (...) {
        if (!alive.isCancelled())
            SnackBar::showOn(beneath,
                             failureAfterLead(QStringLiteral("Error deleting time entry: "), std::current_exception()),
                             SnackBar::Tone::danger);
        co_return;
    }
    if (deleted && !alive.isCancelled())
        SnackBar::showOn(beneath, QStringLiteral("Time entry deleted"));
}

// ---- the form ----

TimeEntryFormDialog::TimeEntryFormDialog(ProviderContainer& container, Staff staff, std::optional<StaffTime> editing,
                                         QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_staff(std::move(staff)),
      m_editing(std::move(editing)),
      m_draft(m_editing ? TimeEntryDraft::of(*m_editing) : TimeEntryDraft::startingAt(container.read(clockProvider).now())),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "TimeEntryFormDialog"); })
{
    // The absence of a record to edit means adding, and decides the titles, the labels and, in
    // confirm(), which write is made. The draft is initialised from m_editing, so m_editing must
    // stay declared before m_draft: members are initialised in declaration order, not in the order
    // of the list above.
    const bool adding = !m_editing;
    setObjectName(adding ? QStringLiteral("AddStaffTimeEntryDialog") : QStringLiteral("EditSingleTimeEntryDialog"));
    QFrame* card = inWindowCard(this);
    card->setFixedWidth(400);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->addWidget(staffTimesLabel(adding ? QStringLiteral("Add Time Entry") : QStringLiteral("Edit Time Entry"),
                                     TextRole::dialogTitle, TextTone::ink, QFont::DemiBold));
    auto* scroll = clearScrollArea(QStringLiteral("form"), Qt::Vertical);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    // Makes a heading with a day and a time button, and stores the buttons in the members passed
    // by reference. The click handlers outlive this constructor, so they capture timeOut by value.
    const auto pair = [&](const QString& label, QPushButton*& day, QPushButton*& time, bool timeOut) {
        column->addWidget(staffTimesLabel(label, TextRole::bodyMedium, TextTone::ink, QFont::Bold));
        auto* row = new QHBoxLayout;
        day = staffTimesButton(QString(), timeOut ? QStringLiteral("outDay") : QStringLiteral("inDay"));
        time = staffTimesButton(QString(), timeOut ? QStringLiteral("outTime") : QStringLiteral("inTime"));
        connect(day, &QPushButton::clicked, this, [this, timeOut] { m_tasks.start(pick(timeOut, true)); });
        connect(time, &QPushButton::clicked, this, [this, timeOut] { m_tasks.start(pick(timeOut, false)); });
        row->addWidget(day, 1);
        row->addWidget(time, 1);
        column->addLayout(row);
    };
    pair(QStringLiteral("Time In:"), m_inDay, m_inTime, false);
    pair(adding ? QStringLiteral("Time Out (optional):") : QStringLiteral("Time Out:"), m_outDay, m_outTime, true);
    m_clear = staffTimesButton(QStringLiteral("Clear time out"), QStringLiteral("clearTimeOut"), "text");
    // Changes the draft and lets refresh() bring the buttons into line; "Clear time out" then
    // hides itself, as there is nothing left to clear.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_draft.clearTimeOut();
        refresh();
    });
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    column->addWidget(staffTimesLabel(QStringLiteral("Note (optional):"), TextRole::bodyMedium, TextTone::ink, QFont::Bold));
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setPlaceholderText(QStringLiteral("e.g., \"Late due to traffic\" or other notes"));
    // The note lives in this text box and not in the draft; confirm() joins the two.
    m_note->setPlainText(m_editing ? m_editing->note.value_or(QString()) : QString());
    // Room for three lines of text and 16 pixels around them: a line spacing of 17 gives 67.
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * 3 + 16);
    column->addWidget(m_note);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = staffTimesButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), "text");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_confirm = staffTimesButton(adding ? QStringLiteral("Add") : QStringLiteral("Save"), QStringLiteral("confirm"), "filled");
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_tasks.start(confirm()); });
    actions->addWidget(m_confirm);
    outer->addLayout(actions);
    layInWindow(this, card);
    // The buttons were made without text, so this first call fills them. It needs all four and
    // m_clear to exist.
    refresh();
}

TimeEntryFormDialog::~TimeEntryFormDialog() = default;

// The draft is the truth and the buttons merely show it, so this must follow each change to the
// draft. Without a time out both of its buttons read "Not set".
void TimeEntryFormDialog::refresh()
{
    const QString notSet = QStringLiteral("Not set");
    m_inDay->setText(formatDate(m_draft.timeIn(), QStringLiteral("EEE, dd MMM yyyy")));
    m_inTime->setText(formatDate(m_draft.timeIn(), QStringLiteral("HH:mm")));
    m_outDay->setText(m_draft.timeOut() ? formatDate(*m_draft.timeOut(), QStringLiteral("EEE, dd MMM yyyy")) : notSet);
    m_outTime->setText(m_draft.timeOut() ? formatDate(*m_draft.timeOut(), QStringLiteral("HH:mm")) : notSet);
    m_clear->setVisible(m_draft.timeOut().has_value());
}

// In the order day in, time in, day out, time out.
QStringList TimeEntryFormDialog::buttonTexts() const
{
    return {m_inDay->text(), m_inTime->text(), m_outDay->text(), m_outTime->text()};
}

// Serves all four buttons: timeOut chooses which end of the record, day chooses between date and
// time of day, so pick(true, false) asks for the time out's time. A dismissed picker leaves the
// draft as it was.
QCoro::Task<void> TimeEntryFormDialog::pick(bool timeOut, bool day)
{
    const CancellationToken alive = m_tasks.token();
    if (day) {
        // Today comes from the provided clock, so a replaced clock also moves the upper limit.
        // That limit is tomorrow: on 10 June the picker is given 11 June.
        const QDateTime now = m_container.read(clockProvider).now();
        const std::optional<QDate> chosen = co_await pickDay(this, m_draft.pickerDay(timeOut), QDate(2020, 1, 1),
                                                             now.date().addDays(1), QStringLiteral("datePicker"));
        // The token is asked before the draft is touched, since the draft belongs to a form that
        // may have gone while the picker was open.
        if (alive.isCancelled() || !chosen)
            co_return;
        m_draft.pickDay(timeOut, *chosen);
    } else {
        const std::optional<QTime> chosen = co_await staffTimesPickTime(this, m_draft.pickerTime(timeOut), alive);
        if (alive.isCancelled() || !chosen)
            co_return;
        m_draft.pickTime(timeOut, *chosen);
    }
    refresh();
}

// Stores the entry and sorts the result into four outcomes: refused, failed, not written, written.
// The form closes itself on success and on a record changed meanwhile; otherwise it stays open
// with the input intact.
QCoro::Task<void> TimeEntryFormDialog::confirm()
{
    // A second start while a write is under way ends here, so one entry is not stored twice. The
    // disabled button shows the same state to the user.
    if (m_busy)
        co_return;
    const CancellationToken alive = m_tasks.token();
    // The entry is fixed before the wait, so typing during the write does not change what is
    // stored. A changed record keeps its own staff id; a new one takes that of the member the form
    // was opened for.
    const StaffTime entry = m_draft.entry(m_editing ? m_editing->staffId : m_staff.id, m_note->toPlainText());
    // Messages go onto the parent because this form may close right after showing one. The pointer
    // stays good across the wait as long as the form lives, since a parent widget destroys its
    // children with it.
    QWidget* beneath = parentWidget() ? parentWidget() : this;
    m_busy = true;
    m_confirm->setEnabled(false);
    std::optional<QString> refused;
    bool stale = false;
    bool written = false;
    std::exception_ptr failure;
    // The handlers just note what happened, so the cancellation check and the release of the
    // button below are written once for all outcomes.
    try {
        written = m_editing ? co_await saveChangedStaffTime(m_container, m_staff, *m_editing, entry)
                            : co_await addStaffTime(m_container, m_staff, entry);
    } catch (const TimeEntryRefused& refusal) {
        refused = refusal.userMessage();
        // TimeEntryChanged is a kind of refusal, so it arrives in this handler; the cast gives
        // null for the other kinds, which leaves stale false.
        stale = dynamic_cast<const TimeEntryChanged*>(&refusal) != nullptr;
    } catch (...) {
        failure = std::current_exception();
    }
    // Must precede everything below: from here on members of the form are used, and it may have
    // been closed during the write.
    if (alive.isCancelled())
        co_return;
    // Released before the outcome is looked at, so a refusal, a failure or an entry not written
    // leaves the form ready for another try.
    m_busy = false;
    m_confirm->setEnabled(true);
    if (refused) {
        // Says only what to mend; a record changed meanwhile is shown afresh in the list instead.
        SnackBar::showOn(beneath, *refused, SnackBar::Tone::danger);
        // The form still holds the old record as its starting point, so it closes instead of
        // offering another try from it.
        if (stale)
            reject();
        co_return;
    }
    if (failure) {
        SnackBar::showOn(beneath,
                         failureAfterLead(m_editing ? QStringLiteral("Error updating time entry: ")
                                                    : QStringLiteral("Error adding time entry: "),
                                          failure),
                         SnackBar::Tone::danger);
        co_return;
    }
    if (!written)  // the PIN was not given: the form stays as it is
        co_return;
    SnackBar::showOn(beneath, m_editing ? QStringLiteral("Time entry updated") : QStringLiteral("Time entry added"));
    // Closes the form as accepted; the list behind it is not told directly, as it watches its
    // records itself.
    accept();
}

}  // namespace brelvo
