/*
 * Draws the forms due today and those already filed, opens a form by hand or by voice, and
 * dismisses the whole due list after a confirmation. Three providers feed the section: news from
 * any of them asks for a rebuild on a later turn, and rebuild() reads all three again, so a
 * drawing never depends on which one changed. setupSection() makes the fixed widgets once, before
 * the first rebuild; later drawings show, hide and refill them. A running dismissal is shared
 * through m_busy, which rebuild() turns into a spinner in place of the button.
 */
#include "features/food_safety/ui/forms/due_today_section.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/forms_due_today_provider.h"
#include "features/food_safety/services/todays_forms.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <stdexcept>

namespace brelvo {

namespace {

// Shared by the tiles and the dismissal dialog, so a form without a name reads the same in both.
QString dueShownName(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Form") : name;
}

// The query is what tells the two ways in apart: "Speak it" passes voice=1, while "Fill", "Resume"
// and a tap on the tile pass none.
void openForm(const FsNav& nav, const QString& formId, const QueryParameters& query = {})
{
    nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), formId}}, query);
}

}  // namespace

// Any count but 1 takes the plural, so 0 would read "Dismissed 0 forms for today".
QString dismissedMessage(int count)
{
    return QStringLiteral("Dismissed %1 form%2 for today").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QToolButton* speakItButton(const QString& formId, const FsNav& nav)
{
    QToolButton* button = iconButton(PosIcon::mic, QStringLiteral("Speak it"), QStringLiteral("fs-speak-it"), TextTone::ink);
    // The lambda holds copies of nav and formId because it runs long after this call has returned.
    // The button is its own connection context, so the connection ends with it.
    QObject::connect(button, &QToolButton::clicked, button,
                     [nav, formId] { openForm(nav, formId, {{QStringLiteral("voice"), QStringLiteral("1")}}); });
    return button;
}

// In progress is tested before overdue, here and for the subtitle below: a form that is both gets
// the notStarted tone, the edit glyph and the in-progress note, never "Overdue". The draft is a
// separate input that decides the button's word alone, so a form with a draft but no inProgress
// value still offers "Resume".
DueFormTile::DueFormTile(const FormDueToday& item, bool hasDraft, const QDateTime& now, FsNav nav, QWidget* parent)
    : FsToneFrame({}, parent),
      m_status(item.inProgress ? FormStatus::notStarted : item.overdue ? FormStatus::fail : FormStatus::actionRequired),
      m_icon(item.inProgress ? kEditNoteGlyph : item.overdue ? kWarningAmberGlyph : kScheduleGlyph),
      m_title(new ElidedLabel(dueShownName(item.formName))),
      m_fill(new QPushButton(hasDraft ? QStringLiteral("Resume") : QStringLiteral("Fill")))
{
    setObjectName(QStringLiteral("fs-due-tile"));
    setFill(toneFill(m_status));
    setCursor(Qt::PointingHandCursor);
    // One action for both the fill button and a tap on the tile. It keeps its own copy of the id,
    // since the item belongs to the caller.
    m_open = [nav, formId = item.formId] { openForm(nav, formId); };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    const TextTone tone = textToneOf(FormStatusX::tone(m_status));
    row->addWidget(new IconView(glyphIcon(m_icon, tone), 24), 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    setTextRole(m_title, TextRole::titleMedium, tone, QFont::Bold);
    m_title->setObjectName(QStringLiteral("fs-due-tile-title"));
    // An ignored width hint lets the row squeeze the title, so a long name is cut short instead of
    // pushing the buttons out.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setProperty("elides", true);
    words->addWidget(m_title);
    QString subtitle;
    if (item.inProgress)
        subtitle = inProgressNote(*item.inProgress, now);
    else if (item.overdue)
        subtitle = QStringLiteral("Overdue");
    // A form that is merely due gets no second line, and m_subtitle then stays null;
    // subtitleText() relies on that.
    if (!subtitle.isEmpty()) {
        m_subtitle = new ElidedLabel(subtitle);
        setTextRole(m_subtitle, TextRole::bodySmall, tone);
        m_subtitle->setObjectName(QStringLiteral("fs-due-tile-subtitle"));
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_subtitle->setProperty("elides", true);
        words->addWidget(m_subtitle);
    }
    row->addLayout(words, 1);
    row->addWidget(speakItButton(item.formId, nav));
    m_fill->setObjectName(QStringLiteral("fs-due-tile-fill"));
    connect(m_fill, &QPushButton::clicked, this, [this] { m_open(); });
    row->addWidget(m_fill);
}

QString DueFormTile::titleText() const
{
    return m_title->text();
}

QString DueFormTile::subtitleText() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

// Counts as a tap only when the left button is let go inside the tile, so a press can be called
// off by dragging away. The buttons on the tile take their own clicks.
void DueFormTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_open();
}

DueTodaySection::DueTodaySection(ProviderContainer& container, FsNav nav, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_nav(std::move(nav)),
      m_column(new QVBoxLayout(this)),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "DueTodaySection"))
{
    setObjectName(QStringLiteral("fs-due-today"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // Must come before the watches and the first rebuild(), which use the labels, rows and keyed
    // lists made here without checking them for null.
    setupSection();
    // Drawn on the next turn: reading one list while drawing can bring another up to date, and its
    // news, drawn at once, would leave the first drawing's tiles behind in the column.
    m_consumer.watch(formsDueTodayProvider, [this](const auto&) { m_rebuildSoon.ask(); });
    m_consumer.watch(formsFiledTodayDetailProvider, [this](const auto&) { m_rebuildSoon.ask(); });
    m_consumer.watch(formIdsWithDraftProvider, [this](const auto&) { m_rebuildSoon.ask(); });
    rebuild();
}

DueTodaySection::~DueTodaySection() = default;

// Asks m_shown first, because rebuild() sets the label in every state: with nothing due the hidden
// header still holds "Due today (0)".
QString DueTodaySection::headerText() const
{
    return m_shown == QLatin1String("due") ? m_header->text() : QString();
}

QPushButton* DueTodaySection::dismissAllButton() const
{
    return m_shown == QLatin1String("due") && !m_busy ? m_dismiss : nullptr;
}

void DueTodaySection::setupSection()
{
    const auto rowOf = [](QWidget* holder, int spacing) {
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(spacing);
        return row;
    };
    m_none = new QWidget;
    QHBoxLayout* noneRow = rowOf(m_none, 8);
    noneRow->addWidget(new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 20));
    QLabel* none = new QLabel(QStringLiteral("Nothing due today"));
    none->setObjectName(QStringLiteral("fs-nothing-due"));
    setTextRole(none, TextRole::bodyMedium, TextTone::muted);
    noneRow->addWidget(none, 1);
    m_column->addWidget(m_none);

    m_headerRow = new QWidget;
    QHBoxLayout* header = rowOf(m_headerRow, 8);
    header->addWidget(new IconView(glyphIcon(kNotificationsActiveGlyph, TextTone::accent), 22));
    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("fs-due-today-header"));
    setTextRole(m_header, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    header->addWidget(m_header, 1);
    m_dismissing = new ProgressSpinner(20, m_container.read(clockProvider));
    header->addWidget(m_dismissing);
    m_dismiss = new QPushButton(QStringLiteral("Dismiss all"));
    m_dismiss->setObjectName(QStringLiteral("fs-dismiss-all"));
    m_dismiss->setProperty("variant", QStringLiteral("text"));
    setTextTone(m_dismiss, TextTone::muted);
    // The list is passed by value at the moment of the click, so what the dialog names is what
    // gets dismissed, even if a rebuild changes m_due while the dialog is open.
    connect(m_dismiss, &QPushButton::clicked, this, [this] { m_tasks.start(confirmAndDismiss(m_due)); });
    header->addWidget(m_dismiss);
    m_column->addWidget(m_headerRow);

    m_tileBox = new QWidget;
    auto* tiles = new QVBoxLayout(m_tileBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    m_tiles = std::make_unique<KeyedLooks<DueFormTile, TileLook>>(tiles);
    m_column->addWidget(m_tileBox);

    m_filedRow = new QWidget;
    QHBoxLayout* filedLine = rowOf(m_filedRow, 12);
    QLabel* label = noteLabel(QStringLiteral("Done today"));
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("fs-done-today"));
    filedLine->addWidget(label, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* group = new QWidget;
    m_chips = std::make_unique<KeyedLooks<FiledTodayChip, FiledTodaySummary>>(new FlowLayout(8, 4, group));
    filedLine->addWidget(group, 1);
    m_column->addWidget(m_filedRow);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("fs-due-today-divider"));
    m_divider = divider;
    m_column->addWidget(m_divider);
}

// Sets every widget from the providers' present values and m_busy, so it can run at any time and
// any number of times once setupSection() is done.
void DueTodaySection::rebuild()
{
    const AsyncValue<QList<FormDueToday>>& due = m_container.read(formsDueTodayProvider);
    // Null means there is no due list to show, which hides the whole section; an empty list is a
    // real answer and shows "Nothing due today".
    const QList<FormDueToday>* items = due.valueOrNull();
    m_shown = !items ? QStringLiteral("hidden") : items->isEmpty() ? QStringLiteral("none") : QStringLiteral("due");
    setVisible(items != nullptr);
    const auto* drafts = m_container.read(formIdsWithDraftProvider).latestValue();
    const auto* filedValue = m_container.read(formsFiledTodayDetailProvider).latestValue();
    // Filed forms wait for the due list: without it the chips are emptied too. With nothing due,
    // the "Done today" row can still show under the "none" line.
    const QList<FiledTodaySummary> filed = items && filedValue ? *filedValue : QList<FiledTodaySummary>{};
    const bool dueShown = m_shown == QLatin1String("due");
    m_due = dueShown ? *items : QList<FormDueToday>{};
    m_none->setVisible(m_shown == QLatin1String("none"));
    m_headerRow->setVisible(dueShown);
    m_tileBox->setVisible(dueShown);
    m_divider->setVisible(dueShown);
    m_header->setText(QStringLiteral("Due today (%1)").arg(m_due.size()));
    m_dismissing->setVisible(m_busy);
    m_dismiss->setVisible(!m_busy);
    const QDateTime now = m_container.read(clockProvider).now();
    QList<TileLook> looks;
    // Until the drafts have been read, every form counts as having none. The minute is whole
    // minutes since the epoch, so seconds 60 to 119 give 1 and 120 gives 2: a rebuild within the
    // same minute leaves an equal look, one in a later minute a different look and so a fresh
    // note.
    for (const FormDueToday& item : std::as_const(m_due))
        looks.append({.item = item, .hasDraft = drafts && drafts->contains(item.formId), .minute = now.toSecsSinceEpoch() / 60});
    m_tiles->set(looks, [](const TileLook& look) { return look.item.formId; }, [this, now](const TileLook& look) {
        return new DueFormTile(look.item, look.hasDraft, now, m_nav);
    });
    m_filedRow->setVisible(!filed.isEmpty());
    m_chips->set(filed, &FiledTodaySummary::formId,
                 [this](const FiledTodaySummary& item) { return new FiledTodayChip(item, m_nav); });
}

// Runs in m_tasks and can outlive the section's widgets. After each wait, members are touched only
// once the token shows that the section is still there.
QCoro::Task<void> DueTodaySection::confirmAndDismiss(QList<FormDueToday> items)
{
    // The token, the window and the container are taken before the first wait, since afterwards
    // this object may no longer be there to ask.
    const CancellationToken alive = m_tasks.token();
    // The message goes to the window, so it shows even when the section went meanwhile.
    QWidget* top = window();
    // The window can go during the wait as well; the pointer then turns null and the message is
    // skipped.
    QPointer<QWidget> shownOn(top);
    ProviderContainer& container = m_container;
    const int count = int(items.size());
    const bool yes = co_await fsConfirm(
        this, QStringLiteral("Dismiss %1 due today?").arg(count),
        QStringLiteral("Use this when the forms genuinely were not needed today — a closed day, for instance. Nothing is "
                       "filed, and today will show no records for:"),
        QStringLiteral("Cancel"), QStringLiteral("Dismiss all"), false, [&items](AlertDialog&, QVBoxLayout& column) {
            for (const FormDueToday& item : items) {
                auto* line = new QLabel(QStringLiteral("• ") + dueShownName(item.formName));
                line->setObjectName(QStringLiteral("fs-dismiss-line"));
                setTextRole(line, TextRole::bodyMedium, TextTone::ink, QFont::Bold);
                line->setWordWrap(true);
                column.addWidget(line);
            }
            QLabel* note = noteLabel(QStringLiteral("Recorded in the audit history against your name. Schedules are "
                                                    "unchanged — these are due again on their next scheduled day."));
            column.addWidget(note);
        });
    if (!yes || alive.isCancelled())
        co_return;
    // Set only after the answer is yes, so a cancelled dialog leaves the button as it was. The
    // rebuild swaps the button for the spinner, which keeps a second dismissal from being started
    // meanwhile.
    m_busy = true;
    rebuild();
    std::exception_ptr failure;
    try {
        co_await dismissDueToday(container, items);
    } catch (const std::logic_error&) {
        // A logic error is kept for the end: the user sees neither message, the button comes back,
        // and the error then goes on to the task scope's failure handler.
        failure = std::current_exception();
    } catch (...) {
        if (shownOn)
            SnackBar::showOn(shownOn, failureAfterLead(QStringLiteral("Could not dismiss: "), std::current_exception()),
                             SnackBar::Tone::danger)
                ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
        failure = nullptr;
        // The flag is cleared before rebuild(), which reads it to choose between spinner and
        // button.
        if (!alive.isCancelled()) {
            m_busy = false;
            rebuild();
        }
        co_return;
    }
    if (!failure && shownOn)
        SnackBar::showOn(shownOn, dismissedMessage(count), SnackBar::Tone::success)
            ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
    if (!alive.isCancelled()) {
        m_busy = false;
        rebuild();
    }
    // Thrown last, so that m_busy is already reset and the section is usable again.
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace brelvo
