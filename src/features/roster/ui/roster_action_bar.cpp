/*
 * Runs the week actions as coroutines started from button clicks. State comes in through setInput,
 * which stores the week, the view and the flags and sets the buttons from them. The four action
 * methods copy what they need from m_input before the first wait, do the change inside
 * guardRosterChange, and then tell the outcome in a snack bar or, for a finished AI draft, in a
 * dialog. A flag set inside the guarded lambda separates work that began from work that did not,
 * which ends without a message. After a wait the token is checked before the widget is used again.
 */
#include "features/roster/ui/roster_action_bar.h"

#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/ai/services/llm_provider.h"
#include "features/roster/services/roster_controller.h"
#include "features/roster/ui/roster_guard.h"
#include "features/roster/ui/roster_sharing.h"
#include "utils/error_handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr char16_t kMagicWandGlyph = 0xe663;   // the icon font's "auto fix high"

// The button is made without text: the constructor labels two of the five, and setInput labels the
// others because their words change with the state.
QPushButton* rosterBarButton(const QString& key, const QIcon& icon, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(icon, QString(), parent);
    button->setObjectName(key);
    button->setProperty("variant", variant);
    button->setMinimumHeight(48);
    return button;
}

}  // namespace

// The buttons exist before the body runs, so the layout and the connections can rely on them. An
// exception that leaves a started task ends up in the handler given to m_tasks. As the last
// member, m_tasks is destroyed before the buttons and m_input that its tasks use.
RosterActionBar::RosterActionBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_copy(rosterBarButton(QStringLiteral("roster-copy-last-week"), posIcon(PosIcon::copy, TextTone::ink), "outlined", this)),
      m_autofill(rosterBarButton(QStringLiteral("roster-autofill"), glyphIcon(kMagicWandGlyph, TextTone::ink), "outlined", this)),
      m_draft(rosterBarButton(QStringLiteral("roster-draft-ai"), posIcon(PosIcon::autoAwesome, TextTone::ink), "outlined", this)),
      m_share(rosterBarButton(QStringLiteral("roster-share"), posIcon(PosIcon::share, TextTone::ink), "outlined", this)),
      m_publish(rosterBarButton(QStringLiteral("roster-publish"), posIcon(PosIcon::send, TextTone::onAccent), "filled", this)),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "RosterActionBar"); })
{
    setObjectName(QStringLiteral("roster-action-bar"));
    auto* flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(12, 9, 12, 8);
    m_copy->setText(QStringLiteral("Copy last week"));
    m_autofill->setText(QStringLiteral("Auto-fill"));
    for (QPushButton* button : {m_copy, m_autofill, m_draft, m_share, m_publish})
        flow->addWidget(button);
    connect(m_copy, &QPushButton::clicked, this, [this] { m_tasks.start(copyLastWeek()); });
    connect(m_autofill, &QPushButton::clicked, this, [this] { m_tasks.start(autofill()); });
    connect(m_draft, &QPushButton::clicked, this, [this] { m_tasks.start(draftWithAi()); });
    // Sharing gets the week and view as they stand at the click. It has no method of its own here,
    // and this class shows no message for it.
    connect(m_share, &QPushButton::clicked, this, [this] {
        m_tasks.start(shareRosterWeek(m_container, this, m_input.week, m_input.view));
    });
    connect(m_publish, &QPushButton::clicked, this, [this] { m_tasks.start(publish()); });
    // Gives Draft, Share and Publish their first labels before real input arrives.
    setInput({});
}

// Works out the whole look from the input, so a caller passes the full state each time and not
// just what changed. With 5 shifts, no drafts and nothing running, Share is enabled while Publish
// is disabled and reads "Published".
void RosterActionBar::setInput(RosterActionBarInput input)
{
    m_input = std::move(input);
    // Read from m_input, because the parameter has been moved from by now.
    const bool hasShifts = !m_input.view.shifts().isEmpty();
    const int drafts = m_input.view.draftCount();
    m_copy->setEnabled(!m_input.busy);
    m_autofill->setEnabled(!m_input.busy);
    // Depends on the drafting flag alone; a busy roster controller does not disable this button.
    m_draft->setEnabled(!m_input.drafting);
    m_draft->setText(m_input.drafting ? QStringLiteral("Drafting...") : QStringLiteral("Draft with AI"));
    m_draft->setIcon(m_input.drafting ? posIcon(PosIcon::hourglass, TextTone::muted) : posIcon(PosIcon::autoAwesome, TextTone::ink));
    m_share->setEnabled(!m_input.busy && !m_input.sharing && hasShifts);
    m_share->setText(m_input.sharing ? QStringLiteral("Preparing...") : QStringLiteral("Share or print"));
    m_share->setIcon(m_input.sharing ? posIcon(PosIcon::hourglass, TextTone::muted) : posIcon(PosIcon::share, TextTone::ink));
    m_publish->setEnabled(!m_input.busy && drafts > 0);
    m_publish->setText(drafts > 0 ? QStringLiteral("Publish") : QStringLiteral("Published"));
}

void RosterActionBar::say(const QString& text)
{
    SnackBar::showOn(this, text);
}

// Ends in one of three ways: silence if the guard did not run the lambda or the user declined, a
// failure sentence if `copied` stayed empty, or the number of shifts. The lambda captures by
// reference, which holds because the locals live in this coroutine's frame until the guarded wait
// is over.
QCoro::Task<void> RosterActionBar::copyLastWeek()
{
    // Taken before the first wait and kept as a local, so it can still be asked when the widget
    // may be gone.
    const CancellationToken alive = m_tasks.token();
    // Copied because setInput may replace m_input during a wait; the copy must go to the week that
    // was on screen at the click.
    const QDate week = m_input.week;
    const bool hasShifts = !m_input.view.shifts().isEmpty();
    ProviderContainer& container = m_container;
    std::optional<int> copied;
    bool asked = false;
    co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
        if (hasShifts) {
            const std::optional<bool> answer = co_await showAlertDialog(
                this, QStringLiteral("This week already has shifts"),
                QStringLiteral("Copying last week adds to what is here rather than replacing it."),
                QStringLiteral("Cancel"), QStringLiteral("Copy anyway"));
            // An empty answer and false both differ from true, so closing the dialog without a
            // choice counts as Cancel. The token is tested too, since the dialog may have been
            // open for a long time.
            if (answer != true || alive.isCancelled())
                co_return;
        }
        // Set after the question, not before it, so that declining leaves no message behind.
        asked = true;
        copied = co_await container.read(rosterControllerProvider.notifier()).copyLastWeek(week);
    });
    if (!asked || alive.isCancelled())
        co_return;
    if (!copied)
        this->say(QStringLiteral("Could not copy last week"));
    else if (*copied == 0)
        this->say(QStringLiteral("Last week had no shifts to copy"));
    else if (*copied == 1)
        this->say(QStringLiteral("Copied 1 shift from last week"));
    else
        this->say(QStringLiteral("Copied ") + QString::number(*copied) + QStringLiteral(" shifts from last week"));
}

// The number of open shifts is taken at the click and decides both whether the controller is
// called and which sentence follows.
QCoro::Task<void> RosterActionBar::autofill()
{
    const CancellationToken alive = m_tasks.token();
    const QDate week = m_input.week;
    const int open = m_input.view.openCount();
    ProviderContainer& container = m_container;
    bool ran = false;
    std::optional<AutofillResult> result;
    co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
        // Set even when there is nothing to fill, so the hint about open shifts still appears, but
        // not when the guard held the action back.
        ran = true;
        if (open == 0)
            co_return;
        result = co_await container.read(rosterControllerProvider.notifier()).autofill(week);
    });
    if (!ran || alive.isCancelled())
        co_return;
    if (open == 0)
        this->say(QStringLiteral("Auto-fill assigns open shifts. Add one on the Open shifts row first, then it will "
                                 "pick who works it."));
    else
        this->say(result ? result->summary() : QStringLiteral("Could not fill the roster"));
}

// Checks the AI setup before entering the guard, then drafts. A result opens the dialog; without
// one, the reason is looked up in the draft controller's state.
QCoro::Task<void> RosterActionBar::draftWithAi()
{
    const CancellationToken alive = m_tasks.token();
    const QDate week = m_input.week;
    ProviderContainer& container = m_container;
    // A value here is the sentence to show; an empty optional means drafting can go on.
    if (const std::optional<QString> refused = aiEntryNotSetUp(container)) {
        this->say(*refused);
        co_return;
    }
    bool ran = false;
    std::optional<RosterDraftResult> result;
    co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
        ran = true;
        result = co_await container.read(rosterDraftControllerProvider.notifier()).draft(week);
    });
    if (!ran || alive.isCancelled())
        co_return;
    if (result) {
        // The dialog takes the result by value, so it has its own copy. This task stays in m_tasks
        // until the dialog is closed.
        co_await showRosterDraftedDialog(this, *result);
        co_return;
    }
    // With neither a result nor an error in the state, the method ends silently.
    const AsyncValue<std::monostate>& state = container.read(rosterDraftControllerProvider);
    if (state.hasError())
        this->say(failureAfterLead(QStringLiteral("Could not draft the roster: "), state.error()));
}

QCoro::Task<void> RosterActionBar::publish()
{
    const CancellationToken alive = m_tasks.token();
    const QDate week = m_input.week;
    // The drafts on screen at the click. Their ids go along with the week, so the controller knows
    // which ones the user was looking at even if the view changes during the wait.
    const QSet<QString> shown = m_input.view.draftIds();
    ProviderContainer& container = m_container;
    bool ran = false;
    std::optional<int> published;
    co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
        ran = true;
        published = co_await container.read(rosterControllerProvider.notifier()).publish(week, shown);
    });
    if (!ran || alive.isCancelled())
        co_return;
    if (!published)
        this->say(QStringLiteral("Could not publish the roster"));
    else if (*published == 0)
        this->say(QStringLiteral("Already published"));
    else if (*published == 1)
        this->say(QStringLiteral("Published 1 shift. Staff can see it now."));
    else
        this->say(QStringLiteral("Published ") + QString::number(*published) +
                  QStringLiteral(" shifts. Staff can see them now."));
}

void RosterActionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(PosTokensContext::of(this).rule, 1));
    painter.drawLine(0, 0, width(), 0);
}

// Shows the outcome of a draft and returns once the dialog has closed. Without a context the
// dialog has no parent window.
QCoro::Task<void> showRosterDraftedDialog(QWidget* context, RosterDraftResult result)
{
    // The parent window may delete the dialog during the wait below; the QPointer then turns null,
    // which the check at the end relies on.
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roster-drafted-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(dialog, QStringLiteral("Drafted"), 460);
    // Either count is enough for the chips, and then both are shown: 0 created and 3 assigned
    // gives "0 shifts added" and "3 filled". The open count adds a third chip when above zero but
    // does not bring up the chips by itself.
    if (result.created > 0 || result.assigned > 0) {
        auto* chips = new QWidget;
        auto* row = new FlowLayout(8, 8, chips);
        row->setContentsMargins(0, 0, 0, 0);
        const auto chip = [chips, row](int count, const QString& label, TextTone tone) {
            auto* text = new QLabel(QString::number(count) + QLatin1Char(' ') + label, chips);
            text->setObjectName(QStringLiteral("drafted-chip"));
            setTextRole(text, TextRole::labelLarge, tone);
            text->setMinimumHeight(32);
            row->addWidget(text);
        };
        chip(result.created, QStringLiteral("shifts added"), TextTone::ink);
        chip(result.assigned, QStringLiteral("filled"), TextTone::ink);
        if (result.stillOpen > 0)
            chip(result.stillOpen, QStringLiteral("left open"), TextTone::statusActionRequired);
        frame.content->addWidget(chips);
    } else {
        auto* nothing = new QLabel(QStringLiteral("Nothing was added."));
        setTextRole(nothing, TextRole::bodyMedium, TextTone::ink);
        frame.content->addWidget(nothing);
    }
    auto* reply = new QLabel(result.reply);
    reply->setObjectName(QStringLiteral("drafted-reply"));
    reply->setWordWrap(true);
    // The reply is free text from the AI. Left to guess the format, a QLabel would render anything
    // that looks like markup.
    reply->setTextFormat(Qt::PlainText);
    setTextRole(reply, TextRole::bodyMedium, TextTone::ink);
    frame.content->addWidget(reply);
    auto* note = new QWidget;
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->addWidget(new IconView(posIcon(PosIcon::edit, TextTone::muted), 18, note), 0, Qt::AlignTop);
    auto* noteText = new QLabel(QStringLiteral("All of it is a draft. Look it over, change what you want, then Publish."), note);
    noteText->setWordWrap(true);
    setTextRole(noteText, TextRole::bodySmall, TextTone::muted);
    noteRow->addWidget(noteText, 1);
    frame.content->addWidget(note);
    QPushButton* review = setupDialogButton(QStringLiteral("Review the week"), QStringLiteral("drafted-review"),
                                            SetupButtonLook::filled);
    QObject::connect(review, &QPushButton::clicked, dialog, &QDialog::accept);
    frame.actions->addWidget(review);
    co_await awaitDialog(dialog);
    // Deferred, so that events still being handled for the dialog can finish first.
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
