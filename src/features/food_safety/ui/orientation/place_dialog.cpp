/*
 * Asks what kind of place a site is and adds the answer to its site rules. The chips, the text box
 * and the saving state all feed follow(), which sets the chips, both buttons and the spinner from
 * m_kind, the typed text and m_saving. save() reads the stored rules, appends the new sentences,
 * writes them back and closes the dialog; while it runs, cancelling is refused, so the dialog
 * stays until the write has answered. showPlaceDialog() wraps this for a caller, disposes of the
 * dialog and reports whether it was accepted.
 */
#include "features/food_safety/ui/orientation/place_dialog.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/ui/dictation_hooks.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/ui/orientation/orientation_state.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>

namespace brelvo {

// Kind "Bakery" with the words " We bake at night. " gives "We are a bakery. We bake at night.";
// the kind "Other" adds no sentence of its own and leaves just the typed words.
QString placeSentences(const std::optional<QString>& kind, const QString& words)
{
    QStringList parts;
    if (kind && *kind != QLatin1String("Other"))
        parts.append(QStringLiteral("We are a ") + kind->toLower() + QLatin1Char('.'));
    if (const QString typed = words.trimmed(); !typed.isEmpty())
        parts.append(typed);
    return parts.join(QLatin1Char(' '));
}

// Adds to the rules and never replaces them: "Closed Mondays." and "We are a bakery." end up as
// two paragraphs with a blank line between. Trimming the old text first keeps repeated saves from
// piling up empty lines, but a second save does add its sentences again.
QString placeRulesContent(const QString& existing, const QString& sentences)
{
    const QString kept = existing.trimmed();
    return kept.isEmpty() ? sentences : kept + QStringLiteral("\n\n") + sentences;
}

PlaceDialog::PlaceDialog(ProviderContainer& container, Clock& clock, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_clock(clock),
      m_box(new QPlainTextEdit),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_save(new QPushButton(QStringLiteral("Save"))),
      m_spinner(new ProgressSpinner(16, clock, m_save)),
      m_tasks(logFailureTo(lcFoodSafety(), "PlaceDialog"))
{
    setObjectName(QStringLiteral("fs-place-dialog"));
    const auto [card, column] =
        fsTitledCard(this, QStringLiteral("Tell the app about your place"), QStringLiteral("fs-place-title"));
    column->addWidget(
        fsWrappedText(QStringLiteral("What kind of place are you? The app uses this to suggest forms that fit "
                                     "your kitchen, and to help better when you speak a form in."),
                      TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-place-question")));
    setupKinds(column);
    setupBox(column, card);
    setupActions(column);
    connect(m_box, &QPlainTextEdit::textChanged, this, [this] { follow(); });
    layInWindow(this, card);
    // Brings the controls to their starting state: nothing is picked or typed, so Save is off.
    follow();
}

// A chip for each kind of place.
void PlaceDialog::setupKinds(QVBoxLayout* column)
{
    auto* chipRow = new QWidget;
    auto* flow = new FlowLayout(8, 8, chipRow);
    // Chips are appended in the order of kinds, and follow() relies on it when it compares chip
    // and kind by the same index.
    for (int index = 0; index < kinds.size(); ++index) {
        auto* chip = new PosChip(kinds[index]);
        chip->setObjectName(QStringLiteral("fs-place-kind"));
        chip->setCheckable(true);
        connect(chip, &PosChip::clicked, this, [this, index] { choose(index); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chipRow);
}

// What the place makes, typed or spoken, and where it is kept.
void PlaceDialog::setupBox(QVBoxLayout* column, QWidget* card)
{
    column->addWidget(fsWrappedText(QStringLiteral("What do you make?"), TextRole::bodySmall, TextTone::muted,
                                    QStringLiteral("fs-place-box-label")));
    auto* boxRow = new QHBoxLayout;
    boxRow->setSpacing(4);
    m_box->setObjectName(QStringLiteral("fs-place-box"));
    m_box->setPlaceholderText(QStringLiteral("Anything unusual about your setup?"));
    m_box->setAccessibleName(QStringLiteral("What do you make?"));
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the box.
    m_box->setTabChangesFocus(true);
    // The box grows from two text lines to four. With a line spacing of 18, a document margin of 4
    // and a frame width of 1, frame is 8 + 2 + 8 = 18, so the height runs from 54 to 90.
    const int line = m_box->fontMetrics().lineSpacing();
    const int frame = 2 * int(m_box->document()->documentMargin()) + 2 * m_box->frameWidth() + 8;
    m_box->setMinimumHeight(2 * line + frame);
    m_box->setMaximumHeight(4 * line + frame);
    boxRow->addWidget(m_box, 1);
    // Must be set before micButton() or the destructor runs, as both go through m_dictated.
    m_dictated = dictateInto(m_container, m_box, card, m_clock);
    boxRow->addWidget(m_dictated->micButton(), 0, Qt::AlignTop);
    column->addLayout(boxRow);
    column->addWidget(
        fsWrappedText(QStringLiteral("Saved to Site rules — the notes the app reads whenever it helps you."),
                      TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-place-note")));
}

void PlaceDialog::setupActions(QVBoxLayout* column)
{
    m_cancel->setObjectName(QStringLiteral("fs-place-cancel"));
    m_save->setObjectName(QStringLiteral("fs-place-save"));
    // Keeps the button from shrinking when follow() blanks its label to make room for the spinner.
    m_save->setMinimumWidth(88);
    // The layout sits on the button itself, which centres the spinner where the label was.
    auto* spinnerLine = new QHBoxLayout(m_save);
    spinnerLine->setContentsMargins(0, 0, 0, 0);
    spinnerLine->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    fsDialogActions(column, m_cancel, m_save);
    // Calls done() directly and so bypasses reject(), hence its own check of m_saving.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            done(QDialog::Rejected);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
}

PlaceDialog::~PlaceDialog()
{
    // A recording the dialog started ends with it.
    if (m_container.read(dictationControllerProvider).status == DictationStatus::recording)
        m_dictated->cancel();
}

QWidget* PlaceDialog::micButton() const
{
    return m_dictated->micButton();
}

// Qt sends Escape and the closing of the window here. Both are ignored during a save, so its
// outcome still has a dialog to report to.
void PlaceDialog::reject()
{
    if (!m_saving)
        QDialog::reject();
}

void PlaceDialog::choose(int index)
{
    const QString picked = kinds[index];
    // Picking the chosen kind a second time clears it, so a kind can be taken back without
    // choosing another.
    m_kind = m_kind == picked ? std::nullopt : std::optional(picked);
    follow();
}

void PlaceDialog::follow()
{
    // m_kind decides which chip is checked, whatever a click did to the chip itself. An empty
    // m_kind equals no kind, so all chips go off.
    for (int index = 0; index < m_chips.size(); ++index)
        m_chips[index]->setChecked(m_kind == kinds[index]);
    // A kind or some text is enough; text of only whitespace counts as nothing.
    const bool something = m_kind.has_value() || !m_box->toPlainText().trimmed().isEmpty();
    m_save->setEnabled(!m_saving && something);
    m_cancel->setEnabled(!m_saving);
    m_save->setText(m_saving ? QString() : QStringLiteral("Save"));
    m_spinner->setVisible(m_saving);
}

QCoro::Task<void> PlaceDialog::save()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // Without a site there is nowhere to store the answer, and a second start during a save must
    // not append the sentences twice.
    if (!siteId || m_saving)
        co_return;
    // The token and the container reference are held as locals because the dialog may be gone
    // after any await below.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    m_saving = true;
    follow();
    SiteRulesService& service = container.read(siteRulesServiceProvider);
    // Composed before the first await, so this save holds what was there when Save was pressed,
    // not what is typed while it runs.
    const QString sentences = placeSentences(m_kind, m_box->toPlainText());
    std::optional<QString> failure;
    try {
        // A read that fails stops here: the stored rules are never replaced by the new sentences
        // alone. The save holds only over the version read, so rules saved meanwhile elsewhere
        // are refused, not overwritten.
        const std::optional<SiteRules> read = co_await service.getSiteRules(*siteId);
        // Cancelled between read and write: nothing has been stored yet, and m_clock and m_kind
        // must no longer be touched.
        if (alive.isCancelled())
            co_return;
        const SiteRules base = read ? *read : SiteRules::unsaved(*siteId, m_clock.now());
        co_await service.saveSiteRules(base.copyWith(placeRulesContent(base.content, sentences)));
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Could not save: "), std::current_exception());
    }
    // Comes before either outcome is handled, since both go on to use members of the dialog.
    if (alive.isCancelled())
        co_return;
    if (failure) {
        // Turns the buttons back on with the kind and the text untouched, so the same answer can
        // be saved again.
        m_saving = false;
        follow();
        SnackBar::showOn(this, *failure, SnackBar::Tone::danger)
            ->lastFor(std::chrono::seconds(4), m_clock);
        co_return;
    }
    // Makes the rules text load again, which is what lets the place step of the setup checklist
    // tick. Reached only after a successful write.
    container.invalidate(siteRulesDocProvider);
    m_saving = false;
    done(QDialog::Accepted);
}

QCoro::Task<bool> showPlaceDialog(QWidget* context, ProviderContainer& container, CancellationToken alive)
{
    // A guarded pointer, because the dialog is a child of the window and can be destroyed with it
    // during the await.
    QPointer<PlaceDialog> dialog = new PlaceDialog(container, container.read(clockProvider), context);
    const int answer = co_await awaitDialog(dialog, alive);
    // Deleted later, not at once: save() is what calls done(), and it may still be on the stack
    // when the await resumes.
    if (dialog)
        dialog->deleteLater();
    // A cancelled caller gets false even if the dialog was accepted, though the rules may have
    // been saved by then.
    co_return !alive.isCancelled() && answer == QDialog::Accepted;
}

}  // namespace brelvo
