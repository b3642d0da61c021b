#include "features/food_safety/ui/forms/due_today_section.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/staff_sentence.h"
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

QString dueShownName(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Form") : name;
}

void openForm(const FsNav& nav, const QString& formId, const QueryParameters& query = {})
{
    nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), formId}}, query);
}

}  // namespace

QString dismissedMessage(int count)
{
    return QStringLiteral("Dismissed %1 form%2 for today").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QToolButton* speakItButton(const QString& formId, const FsNav& nav)
{
    QToolButton* button = iconButton(PosIcon::mic, QStringLiteral("Speak it"), QStringLiteral("fs-speak-it"), TextTone::ink);
    QObject::connect(button, &QToolButton::clicked, button,
                     [nav, formId] { openForm(nav, formId, {{QStringLiteral("voice"), QStringLiteral("1")}}); });
    return button;
}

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
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setProperty("elides", true);
    words->addWidget(m_title);
    QString subtitle;
    if (item.inProgress)
        subtitle = inProgressNote(*item.inProgress, now);
    else if (item.overdue)
        subtitle = QStringLiteral("Overdue");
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
    // Drawn on the next turn: reading one list while drawing can bring another up to date, and its
    // news, drawn at once, would leave the first drawing's tiles behind in the column.
    m_consumer.watch(formsDueTodayProvider, [this](const auto&) { m_rebuildSoon.ask(); });
    m_consumer.watch(formsFiledTodayDetailProvider, [this](const auto&) { m_rebuildSoon.ask(); });
    m_consumer.watch(formIdsWithDraftProvider, [this](const auto&) { m_rebuildSoon.ask(); });
    rebuild();
}

DueTodaySection::~DueTodaySection() = default;

QString DueTodaySection::headerText() const
{
    return m_header ? m_header->text() : QString();
}

void DueTodaySection::rebuild()
{
    clearLayout(m_column);
    m_header = nullptr;
    m_dismiss = nullptr;
    m_tiles.clear();
    m_chips.clear();
    const AsyncValue<QList<FormDueToday>>& due = m_container.read(formsDueTodayProvider);
    const QList<FormDueToday>* items = due.valueOrNull();
    if (!items) {
        m_shown = QStringLiteral("hidden");
        setVisible(false);
        return;
    }
    setVisible(true);
    const auto* drafts = m_container.read(formIdsWithDraftProvider).latestValue();
    const auto* filedValue = m_container.read(formsFiledTodayDetailProvider).latestValue();
    const QList<FiledTodaySummary> filed = filedValue ? *filedValue : QList<FiledTodaySummary>{};
    const auto addFiledRow = [&] {
        if (filed.isEmpty())
            return;
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel* label = noteLabel(QStringLiteral("Done today"));
        label->setWordWrap(false);
        label->setObjectName(QStringLiteral("fs-done-today"));
        row->addWidget(label, 0, Qt::AlignTop | Qt::AlignLeft);
        auto* group = new QWidget;
        auto* flow = new FlowLayout(8, 4, group);
        for (const FiledTodaySummary& item : filed) {
            auto* chip = new FiledTodayChip(item, m_nav);
            flow->addWidget(chip);
            m_chips.append(chip);
        }
        row->addWidget(group, 1);
        m_column->addLayout(row);
    };
    if (items->isEmpty()) {
        m_shown = QStringLiteral("none");
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 20));
        QLabel* none = new QLabel(QStringLiteral("Nothing due today"));
        none->setObjectName(QStringLiteral("fs-nothing-due"));
        setTextRole(none, TextRole::bodyMedium, TextTone::muted);
        row->addWidget(none, 1);
        m_column->addLayout(row);
        addFiledRow();
        return;
    }
    m_shown = QStringLiteral("due");
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconView(glyphIcon(kNotificationsActiveGlyph, TextTone::accent), 22));
    m_header = new QLabel(QStringLiteral("Due today (%1)").arg(items->size()));
    m_header->setObjectName(QStringLiteral("fs-due-today-header"));
    setTextRole(m_header, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    header->addWidget(m_header, 1);
    if (m_busy) {
        header->addWidget(new ProgressSpinner(20, m_container.read(clockProvider)));
    } else {
        m_dismiss = new QPushButton(QStringLiteral("Dismiss all"));
        m_dismiss->setObjectName(QStringLiteral("fs-dismiss-all"));
        m_dismiss->setProperty("variant", QStringLiteral("text"));
        setTextTone(m_dismiss, TextTone::muted);
        connect(m_dismiss, &QPushButton::clicked, this, [this, list = *items] { m_tasks.start(confirmAndDismiss(list)); });
        header->addWidget(m_dismiss);
    }
    m_column->addLayout(header);
    const QDateTime now = m_container.read(clockProvider).now();
    for (const FormDueToday& item : *items) {
        auto* tile = new DueFormTile(item, drafts && drafts->contains(item.formId), now, m_nav);
        m_column->addWidget(tile);
        m_tiles.append(tile);
    }
    addFiledRow();
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("fs-due-today-divider"));
    m_column->addWidget(divider);
}

QCoro::Task<void> DueTodaySection::confirmAndDismiss(QList<FormDueToday> items)
{
    const CancellationToken alive = m_tasks.token();
    // The message goes to the window, so it shows even when the section went meanwhile.
    QWidget* top = window();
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
    m_busy = true;
    rebuild();
    std::exception_ptr failure;
    try {
        co_await dismissDueToday(container, items);
    } catch (const std::logic_error&) {
        failure = std::current_exception();
    } catch (...) {
        if (shownOn)
            SnackBar::showOn(shownOn,
                             staffSentence(std::current_exception(), QStringLiteral("Could not dismiss."),
                                           lcFoodSafety()),
                             SnackBar::Tone::danger)
                ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
        failure = nullptr;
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
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace brelvo
