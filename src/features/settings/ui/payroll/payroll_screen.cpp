/*
 * Shows the hours worked by each staff member over the last few days up to an end date, as rows
 * that open onto the single records. The day count and the end date together make the period;
 * changing either ends in watchPeriod, which drops the old watch and starts one for the new
 * period, and showData turns its results into a spinner, an error, an empty notice or rows. The
 * staff list is watched apart from that, for the whole life of the screen, and feeds the menu that
 * opens the edit dialog for the same period.
 */
#include "features/settings/ui/payroll/payroll_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/small_controls.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/staff_list.h"
#include "core/theme/text_role.h"
#include "features/settings/ui/payroll/staff_time_row.h"
#include "features/settings/ui/payroll/staff_times_dialogs.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The label has no parent yet; the layout it is added to gives it one.
QLabel* payrollLabel(const QString& text, TextRole role = TextRole::bodyMedium, TextTone tone = TextTone::ink,
                     std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text);
    setTextRole(label, role, tone, weight);
    return label;
}

// Two decimals in all cases, so that the figures line up: 7.5 gives "7.50" and 0 gives "0.00".
QString payrollDecimal(std::chrono::seconds duration)
{
    return QString::number(durationAsTimeDec(duration), 'f', 2);
}

}  // namespace

// One member's row: the name and totals, opening onto the member's records.
class PayrollMemberRow : public QWidget {
public:
    // Works out the totals once from the records it is given and never updates them; changed
    // records need a new row.
    PayrollMemberRow(const QString& name, const QList<StaffTime>& times)
    {
        setObjectName(QStringLiteral("payrollRow"));
        const std::chrono::seconds total = getTotalDuration(times);
        bool noted = false;
        // One record with a non-empty note is enough to mark the member; a note that is present
        // but empty does not count.
        for (const StaffTime& time : times)
            noted = noted || (time.note && !time.note->isEmpty());
        // The order is fixed: the labels below take the decimal total from index 1 and the time
        // from index 2, and rowTexts() joins all three. The star is part of the text here but a
        // separate coloured label in the header.
        m_texts = QStringList{name + (noted ? QStringLiteral(" *") : QString()), payrollDecimal(total),
                              durationAsTimeString(total)};
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_header = new QPushButton;
        m_header->setObjectName(QStringLiteral("memberHeader"));
        m_header->setProperty("variant", "text");
        m_header->setMinimumHeight(48);
        // The button has no text of its own, only labels laid out inside it, so a screen reader
        // needs the name from here.
        m_header->setAccessibleName(name);
        auto* line = new QHBoxLayout(m_header);
        line->setContentsMargins(8, 0, 8, 0);
        line->addWidget(new IconView(posIcon(PosIcon::person, TextTone::muted), 20));
        line->addWidget(payrollLabel(name));
        if (noted)
            line->addWidget(payrollLabel(QStringLiteral("*"), TextRole::bodyLarge, TextTone::statusActionRequired, QFont::Bold));
        line->addStretch(1);
        QLabel* decimal = payrollLabel(m_texts[1], TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
        // Same width as the column headings made in setupBody, and the same 8 pixel margin at the
        // right, so headings and figures line up. Change them together.
        decimal->setFixedWidth(64);
        decimal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(decimal);
        QLabel* time = payrollLabel(m_texts[2], TextRole::bodyMedium, TextTone::ink, QFont::DemiBold);
        time->setFixedWidth(64);
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(time);
        column->addWidget(m_header);

        // The records are all built now and only hidden, so opening a row later just shows them.
        // The left margin of 36 sets them in under the name, which follows the 20 pixel icon.
        m_entries = new QWidget;
        auto* entries = new QVBoxLayout(m_entries);
        entries->setContentsMargins(36, 0, 8, 8);
        entries->setSpacing(2);
        for (const StaffTime& entry : times)
            entries->addWidget(new StaffTimeRow(entry));
        m_entries->hide();
        column->addWidget(m_entries);
        // isHidden() tells whether this widget itself was hidden, whatever its parents do.
        // isVisible() would also be false while the screen is not shown, and the toggle would go
        // wrong then.
        QObject::connect(m_header, &QPushButton::clicked, this, [this] { m_entries->setVisible(m_entries->isHidden()); });
    }
    const QStringList& texts() const { return m_texts; }
    // Only ever opens, unlike a click on the header, so calling it on an open row changes nothing.
    void open() { m_entries->show(); }

private:
    QStringList m_texts;
    QPushButton* m_header;
    QWidget* m_entries;
};

// The controls and the body are complete before the first watch, because showStaff and showData
// write to them. The end date starts as the beginning of today and stays a start of day from then
// on, as setEndDate rounds it too.
PayrollScreen::PayrollScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_staffReads(container),
      m_endDate(startOfDay(container.read(clockProvider).now())),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "PayrollScreen"); })
{
    setObjectName(QStringLiteral("PayrollScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Timesheets"), this));

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(12, 8, 12, 0);
    setupControls(column);
    // Has to exist before setupBody(), which puts the stacked pages into it.
    m_area = new QVBoxLayout;
    m_area->setContentsMargins(0, 8, 0, 0);
    column->addLayout(m_area, 1);
    setupBody();
    outer->addWidget(new ResponsiveCenter(inner, 600), 1);

    m_staffReads.watch(staffListFutureProvider, [this](const AsyncValue<QList<Staff>>& staff) { showStaff(staff); });
    showControls();
    watchPeriod();
}

// Builds the bar and connects it. Texts and visibility that depend on state are left to
// showControls and showStaff.
void PayrollScreen::setupControls(QVBoxLayout* column)
{
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(payrollLabel(QStringLiteral("Last")));
    m_daysBox = new QComboBox;
    m_daysBox->setObjectName(QStringLiteral("days"));
    m_daysBox->setMinimumHeight(48);
    // The entries run from 1 to 10 in order, so an index is the day count less one: index 6 stands
    // for 7 days. setDays clamps to the same limits, and the two have to agree.
    for (int days = 1; days <= 10; ++days)
        m_daysBox->addItem(QString::number(days));
    m_daysBox->setCurrentIndex(m_days - 1);
    // activated comes only from a choice by the user, not from setCurrentIndex, so setDays can set
    // the box without calling itself again.
    connect(m_daysBox, &QComboBox::activated, this, [this](int index) { setDays(index + 1); });
    controls->addWidget(m_daysBox);
    controls->addWidget(payrollLabel(QStringLiteral("days")));
    controls->addWidget(payrollLabel(QStringLiteral("to")));
    m_endButton = new QPushButton;
    m_endButton->setObjectName(QStringLiteral("endDate"));
    m_endButton->setProperty("variant", "outlined");
    m_endButton->setMinimumHeight(48);
    connect(m_endButton, &QPushButton::clicked, this, [this] { m_tasks.start(pickEndDate()); });
    controls->addWidget(m_endButton);
    m_reset = iconButton(PosIcon::history, QStringLiteral("Reset to now"), QStringLiteral("resetToNow"));
    connect(m_reset, &QToolButton::clicked, this,
            [this] { setEndDate(startOfDay(m_container.read(clockProvider).now())); });
    controls->addWidget(m_reset);
    controls->addWidget(payrollLabel(QStringLiteral("|"), TextRole::bodyMedium, TextTone::muted));
    m_editStaff = new QPushButton(QStringLiteral("Edit staff"));
    m_editStaff->setObjectName(QStringLiteral("editStaff"));
    m_editStaff->setProperty("variant", "outlined");
    m_editStaff->setIcon(posIcon(PosIcon::edit, TextTone::ink));
    m_editStaff->setMinimumHeight(48);
    connect(m_editStaff, &QPushButton::clicked, this, [this] {
        // Built anew on each click, so it lists the staff as they are now, and deleted when it
        // closes. popup() returns at once, which is why the menu cannot be a local object.
        auto* menu = new QMenu(m_editStaff);
        menu->setObjectName(QStringLiteral("editStaffMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString& name : editableNames())
            menu->addAction(name, this, [this, name] { editStaff(name); });
        menu->popup(m_editStaff->mapToGlobal(QPoint(0, m_editStaff->height())));
    });
    controls->addWidget(m_editStaff);
    m_staffSpinner = new ProgressSpinner(24, m_container.read(clockProvider));
    controls->addWidget(m_staffSpinner);
    m_staffError = payrollLabel(QString(), TextRole::bodySmall, TextTone::danger);
    controls->addWidget(m_staffError);
    controls->addStretch(1);
    column->addLayout(controls);
}

PayrollScreen::~PayrollScreen() = default;

// Out-of-range counts are pulled in rather than refused: 12 becomes 10 and selects index 9, 0
// becomes 1. The box is set as well, for calls that do not come from it.
void PayrollScreen::setDays(int days)
{
    m_days = std::clamp(days, 1, 10);
    m_daysBox->setCurrentIndex(m_days - 1);
    watchPeriod();
}

// Any time of day is cut off, so the same date gives the same end of period however it was chosen.
void PayrollScreen::setEndDate(const QDateTime& day)
{
    m_endDate = startOfDay(day);
    showControls();
    watchPeriod();
}

// Today is shown as a bold "Now" without the reset button, which would have nothing to do. Any
// other end date is written out and can be reset.
void PayrollScreen::showControls()
{
    const bool today = isSameDate(m_endDate, m_container.read(clockProvider).now());
    m_endButton->setText(today ? QStringLiteral("Now") : formatDate(m_endDate, QStringLiteral("dd MMM yyyy")));
    QFont font = m_endButton->font();
    font.setBold(today);
    m_endButton->setFont(font);
    m_reset->setVisible(!today);
}

void PayrollScreen::showStaff(const AsyncValue<QList<Staff>>& staff)
{
    // The spinner is for the first read only. When the list is read again and an earlier value is
    // still held, the edit button stays.
    const bool loading = staff.isLoading() && !staff.hasValue();
    m_staffSpinner->setVisible(loading);
    m_editStaff->setVisible(staff.hasValue());
    m_staffError->setVisible(staff.hasError());
    if (staff.hasError())
        m_staffError->setText(staffSentence(staff.error(), QStringLiteral("Couldn't load the staff."), lcSettings()));
    // Without a value the list is emptied, so editableNames() and editStaff() do not work with
    // staff from an earlier read.
    m_staff = staff.hasValue() ? staff.value() : QList<Staff>{};
}

QStringList PayrollScreen::editableNames() const
{
    QStringList names;
    for (const Staff& member : m_staff)
        if (member.enabled)
            names << member.displayName();
    return names;
}

// Finds the member by the name from the menu when the entry is chosen, with the same test as
// editableNames(). Someone who has left the list or been disabled since the menu opened is not
// found, and no dialog opens.
void PayrollScreen::editStaff(const QString& name)
{
    for (const Staff& member : m_staff) {
        if (member.enabled && member.displayName() == name) {
            const StaffTimePeriod period = range();
            // Both ends are read without a check, so range() must set both of them.
            showEditStaffTimesDialog(this, m_container, *period.fromDate, member, *period.toDate);
            return;
        }
    }
}

void PayrollScreen::watchPeriod()
{
    // The old period's data goes once nothing watches it.
    m_periodReads = std::make_unique<ProviderConsumer>(m_container);
    // The former consumer is already destroyed here, so a late result for an earlier period cannot
    // reach showData and replace the new one's.
    m_periodReads->watch(payrollScreenDataProvider(range()),
                         [this](const AsyncValue<PayrollScreenData>& data) { showData(data); });
}

// Makes the four pages that showData chooses from: loading, error, no entries and rows.
void PayrollScreen::setupBody()
{
    m_body = new QStackedWidget;
    m_area->addWidget(m_body, 1);
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    loadingColumn->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 1,
                             Qt::AlignHCenter | Qt::AlignTop);
    m_loading = loading;
    m_body->addWidget(m_loading);
    m_failed = payrollLabel(QString(), TextRole::bodyMedium, TextTone::danger);
    m_failed->setWordWrap(true);
    m_failed->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_failed);
    m_none = payrollLabel(QStringLiteral("No recent entries found"), TextRole::titleMedium);
    m_none->setObjectName(QStringLiteral("noEntries"));
    m_none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_body->addWidget(m_none);

    m_list = clearScrollArea(QStringLiteral("payrollRows"), Qt::Vertical);
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    header->addStretch(1);
    for (const char* name : {"decimal", "time"}) {
        QLabel* label = payrollLabel(QString::fromLatin1(name), TextRole::labelSmall, TextTone::muted);
        label->setFixedWidth(64);
        label->setAlignment(Qt::AlignRight);
        header->addWidget(label);
    }
    column->addLayout(header);
    auto* members = new QVBoxLayout;
    members->setContentsMargins(0, 0, 0, 0);
    members->setSpacing(0);
    column->addLayout(members);
    // Given only the inner layout, so the headings above and the stretch below are not among the
    // widgets it manages.
    m_rows.emplace(members);
    column->addStretch(1);
    m_list->setWidget(rows);
    m_body->addWidget(m_list);
    // Nothing shows until the first result reaches showData, which makes the body visible.
    m_body->hide();
}

// The order of the tests matters: value() is reached only when the data is neither loading nor
// failed. A new period that has no value yet falls through to the spinner, so the old period's
// rows do not stand under the new dates.
void PayrollScreen::showData(const AsyncValue<PayrollScreenData>& data)
{
    if (data.isLoading() && data.hasValue())
        return;  // keep the rows while the same period is read again
    m_body->show();
    if (data.isLoading()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (data.hasError()) {
        m_failed->setText(staffSentence(data.error(), QStringLiteral("Couldn't load the timesheets."), lcSettings()));
        m_body->setCurrentWidget(m_failed);
        return;
    }
    const PayrollScreenData& shown = data.value();
    QList<PayrollMemberLook> looks;
    for (const QList<StaffTime>& times : shown.entries) {
        // A member without records gets no row. The skip is also what allows front() below, which
        // needs at least one record.
        if (times.isEmpty())
            continue;
        // The two reads can differ for a moment: a member not in the list yet keeps the row.
        QString name = QStringLiteral("Unknown staff member");
        for (const Staff& member : shown.staff)
            if (member.id == times.front().staffId) {
                name = member.displayName();
                break;
            }
        looks.append({times.front().staffId, name, times});
    }
    // The staff id is the key rather than the name, because several members can share the name
    // "Unknown staff member" while their names are not known.
    m_rows->set(looks, &PayrollMemberLook::staffId,
                [](const PayrollMemberLook& look) { return new PayrollMemberRow(look.name, look.times); });
    // The cast gives both arms of the choice the same pointer type; the label and the scroll area
    // are different classes.
    m_body->setCurrentWidget(shown.entries.isEmpty() ? static_cast<QWidget*>(m_none) : m_list);
}

// One line per member, such as the name, "7.50" and the time joined by bars. The rows stay in
// m_rows while the spinner or an error covers them, so the current page is checked first.
QStringList PayrollScreen::rowTexts() const
{
    QStringList texts;
    if (m_body->currentWidget() == m_list)
        for (PayrollMemberRow* row : m_rows->widgets())
            texts << row->texts().join(QStringLiteral(" | "));
    return texts;
}

void PayrollScreen::expandAll()
{
    for (PayrollMemberRow* row : m_rows->widgets())
        row->open();
}

// Offers days from 1 January 2020 to 365 days after today, so the period may end in the future.
QCoro::Task<void> PayrollScreen::pickEndDate()
{
    const CancellationToken alive = m_tasks.token();
    const QDateTime now = m_container.read(clockProvider).now();
    const std::optional<QDate> chosen = co_await pickDay(this, m_endDate.date(), QDate(2020, 1, 1),
                                                         now.addDays(365).date(), QStringLiteral("endDatePicker"));
    // The token is tested before any member is used, since the screen may have closed while the
    // dialog was open. A dialog left without a choice keeps the end date.
    if (alive.isCancelled() || !chosen)
        co_return;
    // Midnight in the clock's own time zone, so picking today is recognised as today and the
    // button goes back to "Now".
    setEndDate(QDateTime(*chosen, QTime(0, 0), now.timeZone()));
}

}  // namespace brelvo
