/*
 * Runs the step that tailors a site's starter forms to its place. The coroutine at the end drives
 * it: it puts up a wait dialog while the service works out a proposal, shows that proposal as a
 * tick list, and hands the service what stayed ticked. The tick list keeps its checkboxes in the
 * same order as the proposal's suggestions, and that shared index links a row's words, its tick
 * and its suggestion. Widgets can vanish during each wait, so the coroutine holds them through
 * QPointer and looks again before it uses them.
 */
#include "features/food_safety/ui/orientation/tailoring_dialog.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/orientation/orientation_state.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

// Since reject() does nothing here, Escape and a window close leave the dialog up; whoever opens
// it has to end it through done(), which does not pass through reject().
ThinkingDialog::ThinkingDialog(QWidget* parent) : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("fs-thinking-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);
    row->addWidget(new ProgressSpinner(18), 0, Qt::AlignVCenter);
    row->addWidget(fsWrappedText(QStringLiteral("Looking at your forms…"), TextRole::dialogBody, TextTone::ink,
                                 QStringLiteral("fs-thinking-text")),
                   1);
    layInWindow(this, card);
}

// The buttons start without a parent and get one when setupActions() lays them out. Suggestions go
// into the column before the actions, which puts the buttons below the list.
TailoringDialog::TailoringDialog(TailoringProposal proposal, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_proposal(std::move(proposal)),
      m_apply(new QPushButton(QStringLiteral("Apply"))),
      m_leave(new QPushButton(QStringLiteral("Leave as is")))
{
    setObjectName(QStringLiteral("fs-tailoring-dialog"));
    const auto [card, column] =
        fsTitledCard(this, QStringLiteral("Your place, your forms"), QStringLiteral("fs-tailoring-title"));
    setupSuggestions(column);
    setupActions(column);
    layInWindow(this, card);
}

// A tick for each suggestion, with its reason; a press on the words flips it too.
void TailoringDialog::setupSuggestions(QVBoxLayout* column)
{
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(
        fsWrappedText(QStringLiteral("Here's what I'd change. Untick anything; nothing happens until you say so."),
                      TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-tailoring-lead")));
    for (const TailoringSuggestion& suggestion : m_proposal.suggestions) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("fs-tailoring-tick"));
        tick->setChecked(suggestion.action == TailoringAction::add);
        const QString title =
            (suggestion.action == TailoringAction::add ? QStringLiteral("Add") : QStringLiteral("Hide"))
            + QStringLiteral(": ") + suggestion.name;
        tick->setAccessibleName(title);
        tick->setMinimumSize(48, 48);
        row->addWidget(tick, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        QLabel* name = fsWrappedText(title, TextRole::bodyLarge, TextTone::ink, QStringLiteral("fs-tailoring-name"));
        QLabel* reason = fsWrappedText(suggestion.reason, TextRole::bodySmall, TextTone::muted,
                                       QStringLiteral("fs-tailoring-reason"));
        // A press on the words flips the tick as a press on the box does.
        for (QLabel* label : {name, reason}) {
            label->setCursor(Qt::PointingHandCursor);
            // The tick is appended at the end of this pass, so the current size is the index it is
            // about to get: 0 for the first row, 1 for the second. Appending it earlier would make
            // the words flip the next row's tick.
            label->setProperty("fsTick", int(m_ticks.size()));
            label->installEventFilter(this);
        }
        words->addWidget(name);
        words->addWidget(reason);
        words->setContentsMargins(0, 12, 0, 4);
        row->addLayout(words, 1);
        lines->addLayout(row);
        m_ticks.append(tick);
    }
    lines->addWidget(
        fsWrappedText(QStringLiteral("Hidden forms stay in your book — you can bring one back from Forms any time."),
                      TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-tailoring-note")));
    QScrollArea* area = clearScrollArea(QStringLiteral("fs-tailoring-scroll"), Qt::Vertical);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setMinimumWidth(280);
    column->addWidget(area, 1);
}

// "Leave as is" changes nothing; "Apply" answers with what is ticked.
void TailoringDialog::setupActions(QVBoxLayout* column)
{
    m_leave->setObjectName(QStringLiteral("fs-tailoring-leave"));
    m_apply->setObjectName(QStringLiteral("fs-tailoring-apply"));
    fsDialogActions(column, m_leave, m_apply);
    // An empty list is still an answer, unlike the nullopt that remains after a press outside. The
    // answer is set before accept(), because accept() ends the wait and the waiting side then
    // reads it.
    connect(m_leave, &QPushButton::clicked, this, [this] {
        m_answer = QList<TailoringSuggestion>{};
        accept();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_answer = ticked();
        accept();
    });
}

// The filter sits on the name and reason labels alone, and their fsTick property leads back to the
// checkbox. An object without the property gives an invalid QVariant and falls through to the base
// class. A handled release is swallowed here.
bool TailoringDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant index = watched->property("fsTick");
        if (index.isValid() && index.toInt() < m_ticks.size()) {
            m_ticks[index.toInt()]->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Relies on tick i belonging to suggestion i. With three suggestions and only the first and third
// ticked, it returns suggestions 0 and 2, in that order.
QList<TailoringSuggestion> TailoringDialog::ticked() const
{
    QList<TailoringSuggestion> chosen;
    for (qsizetype index = 0; index < m_ticks.size(); ++index)
        if (m_ticks[index]->isChecked())
            chosen.append(m_proposal.suggestions[index]);
    return chosen;
}

// A count of zero leaves its part out, so (2, 0) gives "Forms updated: 2 added." and (0, 3) gives
// "Forms updated: 3 hidden."
QString tailoringOutcome(int added, int hidden)
{
    QStringList parts;
    if (added > 0)
        parts.append(QString::number(added) + QStringLiteral(" added"));
    if (hidden > 0)
        parts.append(QString::number(hidden) + QStringLiteral(" hidden"));
    if (parts.isEmpty())
        return QStringLiteral("Nothing changed.");
    return QStringLiteral("Forms updated: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QCoro::Task<void> runStarterSetTailoring(QWidget* context, ProviderContainer& container, CancellationToken alive)
{
    // The context pointer is used only up to the first co_await. After that the window is reached
    // through this QPointer, which turns null if the window is destroyed during a wait.
    QPointer<QWidget> window = context->window();
    StarterSetTailoringService& service = container.read(starterSetTailoringServiceProvider);
    Clock& clock = container.read(clockProvider);
    QPointer<ThinkingDialog> thinking = new ThinkingDialog(context);
    thinking->open();
    // The wait dialog goes in every case: left up, nothing could ever close it.
    const auto closeThinking = [&thinking] {
        if (thinking) {
            thinking->done(QDialog::Accepted);
            thinking->deleteLater();
        }
    };
    std::optional<TailoringProposal> proposal;
    // Any failure is logged at debug level and leaves the proposal unset. The code then goes on to
    // close the wait dialog, just as it does after a success.
    try {
        proposal = co_await service.propose();
    } catch (...) {
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("tailoring: no proposal (")
                                               + ErrorLogger::errorText(std::current_exception()) + QLatin1Char(')');
    }
    closeThinking();
    // This check comes after closeThinking(), so a cancelled run takes its wait dialog down too.
    if (!proposal || alive.isCancelled() || !window)
        co_return;
    if (proposal->isEmpty()) {
        SnackBar::showOn(window, QStringLiteral("Your forms already match what you told us."))
            ->lastFor(std::chrono::seconds(4), clock);
        co_return;
    }
    QPointer<TailoringDialog> dialog = new TailoringDialog(*proposal, window);
    co_await awaitDialog(dialog, alive);
    // The answer is copied out before the dialog is scheduled for deletion. If the dialog has gone
    // with its window, that counts as no answer.
    const std::optional<QList<TailoringSuggestion>> answer = dialog ? dialog->answer() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    // No answer, "Leave as is" and "Apply" with nothing ticked all end here, without a call to the
    // service and without a message.
    if (alive.isCancelled() || !answer || answer->isEmpty())
        co_return;
    // Unlike propose(), this call has no catch around it: a failure goes to the caller, and
    // neither the invalidation nor the message happens.
    const auto counts = co_await service.apply(*answer);
    container.invalidate(siteRulesDocProvider);
    // The changes are already applied by now; a window that has closed only costs the message.
    if (window)
        SnackBar::showOn(window, tailoringOutcome(counts.added, counts.hidden))
            ->lastFor(std::chrono::seconds(4), clock);
}

}  // namespace brelvo
