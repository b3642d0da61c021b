/*
 * Builds two bottom sheets, one listing the shifts of a cluster and one listing who could take a
 * shift, and returns what was tapped as an awaitable answer. The content widgets know nothing of
 * the panel around them: they report a choice through a callback, which stores it and closes the
 * panel. coverageSheetAnswer() makes that link for both and resumes once the panel has closed. An
 * empty answer means that it was dismissed or that its window went away. Nothing is saved here;
 * acting on the answer is left to the caller.
 */
#include "features/roster/ui/coverage_sheets.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/tap_area.h"
#include "core/theme/text_role.h"
#include "features/roster/model/coverage_layout.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QCoro/QCoroSignal>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

// An unreadable date gives an empty text here, whereas describeCoverageShift() falls back to the
// text as stored.
QString coverageSheetDate(const QString& text)
{
    const std::optional<QDate> day = rosterDay(text);
    return day ? formatDate(day->startOfDay(), QStringLiteral("EEE d MMM")) : QString();
}

// The narrow upright mark before a cluster row: the person's colour, or an outline for an open shift.
class ClusterMarker : public QWidget {
public:
    ClusterMarker(std::optional<QString> staffId, QWidget* parent) : QWidget(parent), m_staffId(std::move(staffId))
    {
        setFixedSize(6, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The tokens are looked up at each paint and not kept, so a changed theme shows at the
        // next repaint.
        const PosTokens& t = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the 1.6 pen, and the outline needs at least that much to stay
        // inside a widget only 6 pixels wide.
        const QRectF box = QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8);
        if (!m_staffId) {
            painter.setPen(QPen(t.accent, 1.6));
            painter.drawRoundedRect(box, 3, 3);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(paintSwatch(t.level, swatchForStaff(*m_staffId), SwatchTone::soft).fill);
        painter.drawRoundedRect(box, 3, 3);
    }

private:
    std::optional<QString> m_staffId;
};

// A person's initials in a circle: their colour when free, muted when blocked.
class PersonBadge : public QWidget {
public:
    PersonBadge(QString initials, QString staffId, bool blocked, QWidget* parent)
        : QWidget(parent), m_initials(std::move(initials)), m_staffId(std::move(staffId)), m_blocked(blocked)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& t = PosTokensContext::of(this);
        const PaintedSwatch& paint = paintSwatch(t.level, swatchForStaff(m_staffId), SwatchTone::soft);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Being blocked changes the fill here and the ink below; the two choices belong together,
        // so that the initials stand out from their circle.
        painter.setBrush(m_blocked ? t.well : paint.fill);
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        painter.setFont(textFont(TextRole::labelMedium, font(), QFont::Bold));
        painter.setPen(m_blocked ? t.inkMuted : paint.ink);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    QString m_staffId;
    bool m_blocked;
};

// The short bar at the top of a sheet: 32 by 4, centred in a strip 20 high. In a sheet 360 wide it
// runs from 164 to 196.
class SheetHandle : public QWidget {
public:
    explicit SheetHandle(QWidget* parent) : QWidget(parent) { setFixedHeight(20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PosTokensContext::of(this).rule);
        painter.drawRoundedRect(QRectF(width() / 2.0 - 16, 8, 32, 4), 2, 2);
    }
};

// Labels wrap because the sheets never show a horizontal scroll bar, so a long name would
// otherwise be cut off.
QLabel* coverageSheetLabel(const QString& text, TextRole role, TextTone tone, QWidget* parent,
                           std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, role, tone, weight);
    return label;
}

// Returns the outer column and hands out the scrolling one through `rows`. Whatever is added to
// `rows` scrolls; whatever is added to the returned layout stays fixed below it, as the edit
// button of WhoCanWorkSheet does.
QVBoxLayout* coverageSheetColumn(QWidget* sheet, QVBoxLayout** rows)
{
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->setSpacing(0);
    outer->addWidget(new SheetHandle(sheet));
    auto* scroll = new QScrollArea(sheet);
    scroll->setProperty("clear", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent, as setWidget() below takes ownership of it.
    auto* body = new QWidget;
    *rows = new QVBoxLayout(body);
    (*rows)->setContentsMargins(16, 4, 16, 4);
    (*rows)->setSpacing(4);
    // The layout has to be on the body before this call: Qt does not show a scroll area's widget
    // that gets its layout later.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return outer;
}

}  // namespace

QString describeCoverageShift(const Shift& shift)
{
    const std::optional<QDate> day = rosterDay(shift.date);
    QStringList parts{day ? formatDate(day->startOfDay(), QStringLiteral("EEE d MMM")) : shift.date,
                      shift.from + QLatin1Char('-') + shift.to};
    // A role can be missing or be an empty text; both are left out, so that no separator trails at
    // the end.
    if (shift.role && !shift.role->isEmpty())
        parts.append(*shift.role);
    return parts.join(QStringLiteral("  -  "));
}

// ---- the cluster ----

ShiftClusterSheet::ShiftClusterSheet(QHash<QString, QString> names, QList<Shift> shifts,
                                     std::function<void(Shift)> onPick, QWidget* parent)
    : QWidget(parent), m_shifts(std::move(shifts)), m_onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("shift-cluster-sheet"));
    // Sorting has to come before the rows are built, since each row keeps only its index and
    // pick() looks that up in m_shifts. Reordering the list later would make a tap return another
    // shift. With two-digit hours, text order is time order ("09:00" before "10:30"), and equal
    // starts keep the order they came in.
    std::stable_sort(m_shifts.begin(), m_shifts.end(), [](const Shift& a, const Shift& b) { return a.from < b.from; });
    QVBoxLayout* rows = nullptr;
    coverageSheetColumn(this, &rows);
    // The empty case is decided first because front() must not be called on an empty list. The
    // date is that of the earliest row, so the heading fits only shifts of one day.
    m_heading = coverageSheetLabel(
        m_shifts.isEmpty() ? QStringLiteral("Nothing here")
                           : QString::number(m_shifts.size()) + QStringLiteral(" on ") + coverageSheetDate(m_shifts.front().date),
        TextRole::titleMedium, TextTone::ink, this);
    rows->addWidget(m_heading);
    for (int i = 0; i < m_shifts.size(); ++i) {
        // `shift` refers into m_shifts, while the tap handler below captures just the index, which
        // stays valid after the constructor has returned.
        const Shift& shift = m_shifts.at(i);
        const QString title = shift.isOpen() ? QStringLiteral("Open")
                                             : names.value(*shift.staffId, QStringLiteral("Someone"));
        QString line = shift.from + QLatin1Char('-') + shift.to;
        if (shift.role && !shift.role->isEmpty())
            line += QStringLiteral("  -  ") + *shift.role;
        // Keeps the texts as displayed, so that rows() can report them without searching the
        // widgets.
        m_rows.append({title, line});
        auto* row = new TapArea([this, i] { pick(i); });
        row->setObjectName(QStringLiteral("cluster-row-%1").arg(i));
        row->setMinimumHeight(56);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(12);
        layout->addWidget(new ClusterMarker(shift.staffId, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(coverageSheetLabel(title, TextRole::bodyLarge, shift.isOpen() ? TextTone::accent : TextTone::ink,
                                            row, QFont::Medium));
        texts->addWidget(coverageSheetLabel(line, TextRole::bodySmall, TextTone::muted, row));
        layout->addLayout(texts, 1);
        rows->addWidget(row);
    }
    rows->addStretch(1);
}

QString ShiftClusterSheet::heading() const
{
    return m_heading->text();
}

QList<QStringList> ShiftClusterSheet::rows() const
{
    return m_rows;
}

// The callback receives its own copy of the shift, which therefore stays valid if closing the
// sheet destroys this widget. An index out of range or an empty callback does nothing.
void ShiftClusterSheet::pick(int row)
{
    if (row >= 0 && row < m_shifts.size() && m_onPick)
        m_onPick(m_shifts.at(row));
}

// ---- who can work ----

WhoCanWorkSheet::WhoCanWorkSheet(Shift shift, QList<WhoCanWork> people, std::function<void(WhoCanWorkOutcome)> onChoose,
                                 QWidget* parent)
    : QWidget(parent), m_shift(std::move(shift)), m_people(std::move(people)), m_onChoose(std::move(onChoose)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "WhoCanWorkSheet"); })
{
    setObjectName(QStringLiteral("who-can-work-sheet"));
    QVBoxLayout* rows = nullptr;
    QVBoxLayout* outer = coverageSheetColumn(this, &rows);
    m_heading = coverageSheetLabel(m_shift.isOpen() ? QStringLiteral("Who can work this?") : QStringLiteral("Who works this?"),
                                   TextRole::titleMedium, TextTone::ink, this);
    rows->addWidget(m_heading);
    rows->addWidget(coverageSheetLabel(describeCoverageShift(m_shift), TextRole::bodySmall, TextTone::muted, this));
    // With nobody to list, the sheet still opens and the edit button below still works.
    if (m_people.isEmpty())
        rows->addWidget(coverageSheetLabel(QStringLiteral("Nobody is set up to be rostered yet. Add staff first."),
                                           TextRole::bodyMedium, TextTone::muted, this));
    for (int i = 0; i < m_people.size(); ++i) {
        const WhoCanWork& person = m_people.at(i);
        const bool blocked = person.block.has_value();
        // Blocked people get a working row too: their tap leads to the confirmation in choose().
        // The task runs in m_tasks, whose handler reports whatever it throws.
        auto* row = new TapArea([this, i] { m_tasks.start(choose(i)); });
        row->setObjectName(QStringLiteral("who-row-") + person.staff.id);
        row->setMinimumHeight(56);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(12);
        layout->addWidget(new PersonBadge(person.staff.initialsOrDefault().value_or(QStringLiteral("?")), person.staff.id,
                                          blocked, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(coverageSheetLabel(person.staff.displayName(), TextRole::bodyLarge,
                                            blocked ? TextTone::muted : TextTone::ink, row));
        texts->addWidget(coverageSheetLabel(person.reason(), TextRole::bodySmall,
                                            blocked ? TextTone::statusActionRequired : TextTone::muted, row));
        layout->addLayout(texts, 1);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    // The rule and the button go into the outer column and not into `rows`, so they stay in reach
    // however long the list of people is.
    outer->addWidget(rule);
    auto* edit = new QPushButton(posIcon(PosIcon::edit, TextTone::accent), QStringLiteral("Edit the shift"), this);
    edit->setObjectName(QStringLiteral("who-edit-shift"));
    edit->setProperty("variant", "text");
    edit->setMinimumHeight(48);
    connect(edit, &QPushButton::clicked, this, &WhoCanWorkSheet::edit);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 4, 16, 0);
    actions->addWidget(edit);
    actions->addStretch(1);
    outer->addLayout(actions);
}

QString WhoCanWorkSheet::heading() const
{
    return m_heading->text();
}

QStringList WhoCanWorkSheet::names() const
{
    QStringList names;
    for (const WhoCanWork& person : m_people)
        names.append(person.staff.displayName());
    return names;
}

QStringList WhoCanWorkSheet::reasons() const
{
    QStringList reasons;
    for (const WhoCanWork& person : m_people)
        reasons.append(person.reason());
    return reasons;
}

// Someone who is free is answered at once, without a suspension. Someone who is blocked needs a
// confirmation first, and the sheet may be closed while that dialog is open.
QCoro::Task<void> WhoCanWorkSheet::choose(int row)
{
    if (row < 0 || row >= m_people.size())
        co_return;
    // Copied, and the token taken, before the dialog suspends this coroutine, because m_people may
    // no longer exist when it resumes.
    const WhoCanWork person = m_people.at(row);
    const CancellationToken alive = m_tasks.token();
    if (person.block) {
        const std::optional<bool> answer = co_await showAlertDialog(
            this, person.staff.displayName() + QStringLiteral(": ") + person.reason().toLower(),
            QStringLiteral("Roster them on this shift anyway? Nothing about their availability changes."),
            QStringLiteral("Cancel"), QStringLiteral("Roster anyway"));
        // The token is tested first, as isVisible() touches the widget and must not run once that
        // is gone. `answer != true` covers both "Cancel" and a dialog closed without an answer. A
        // sheet hidden in the meantime gives no answer either.
        if (alive.isCancelled() || answer != true || !isVisible())
            co_return;
    }
    if (this->m_onChoose)
        this->m_onChoose(WhoCanWorkAssigned{person.staff});
}

// Answers through the same callback as a chosen person; the caller tells the two apart by the type
// held in the outcome.
void WhoCanWorkSheet::edit()
{
    if (m_onChoose)
        m_onChoose(WhoCanWorkEdit{});
}

// ---- opening them ----

namespace {

// `make` has to be called before the first co_await. A QCoro task starts running at once, so the
// two callers below can pass lambdas that refer to their own parameters, and a suspension before
// that call would leave those references dangling.
template <typename Answer, typename Make>
QCoro::Task<std::optional<Answer>> coverageSheetAnswer(QWidget* context, double heightShare, Make make)
{
    QPointer<BottomSheet> sheet = new BottomSheet(context->window());
    // Shared between the callback and this coroutine, so that the answer can still be read after
    // the content widget and its callback are gone.
    auto answer = std::make_shared<std::optional<Answer>>();
    QWidget* content = make([answer, sheet](Answer chosen) {
        // The first choice counts: a second tap while the panel is closing is ignored. `sheet`
        // turns null when the panel is destroyed, so a late call does not reach it.
        if (answer->has_value() || !sheet)
            return;
        *answer = std::move(chosen);
        sheet->close();
    });
    // In a window 1000 high, a share of 0.7 allows 700, and longer lists scroll. The height is
    // taken once, on opening, and does not follow a later resize.
    content->setMaximumHeight(static_cast<int>(context->window()->height() * heightShare));
    sheet->setObjectName(content->objectName() + QStringLiteral("-panel"));
    sheet->setContent(content);
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    // Still empty when the panel was closed without a choice, which the caller sees just like the
    // case above.
    co_return *answer;
}

}  // namespace

QCoro::Task<std::optional<Shift>> showShiftClusterSheet(QWidget* context, QHash<QString, QString> names,
                                                        QList<Shift> shifts)
{
    return coverageSheetAnswer<Shift>(context, 0.7, [&](std::function<void(Shift)> onPick) {
        return new ShiftClusterSheet(std::move(names), std::move(shifts), std::move(onPick));
    });
}

QCoro::Task<std::optional<WhoCanWorkOutcome>> showWhoCanWorkSheet(QWidget* context, Shift shift, QList<Staff> staff,
                                                                  QList<Shift> weekShifts, QTimeZone zone)
{
    // Worked out before the lambda moves `shift` into the sheet. The list is fixed from here on:
    // roster changes made while the sheet is open do not show in it.
    QList<WhoCanWork> people = whoCanWork(shift, staff, weekShifts, zone);
    return coverageSheetAnswer<WhoCanWorkOutcome>(context, 0.8, [&](std::function<void(WhoCanWorkOutcome)> onChoose) {
        return new WhoCanWorkSheet(std::move(shift), std::move(people), std::move(onChoose));
    });
}

}  // namespace brelvo
