/*
 * Draws the AI form-building conversation beside a live preview and feeds the user's messages to
 * the chat controller. Text goes from the message box through sendMessage() to the controller, and
 * the answer returns as whole state snapshots to show(), which compares each with m_last and the
 * m_shown counters and adds only what is new. A running turn has a temporary block below the
 * entries, dropped once the turn is over or the entries have moved on. Dictation changes arrive by
 * a second watch and touch only the composer. Widgets are built before either watch begins,
 * because both callbacks use them.
 */
#include "features/food_safety/ui/forms/form_builder_chat_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/chat_bubble.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/text_buttons.h"
#include "core/theme/text_role.h"
#include "features/ai/services/dictation_controller.h"
#include "features/ai/ui/dictation_hooks.h"
#include "features/food_safety/ui/forms/form_preview_panel.h"
#include "features/food_safety/ui/forms/fs_ai_pieces.h"
#include "features/food_safety/ui/forms/tool_review_card.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace brelvo {

namespace {

// Stands in for a step's wording when the running turn has none, and is the box's placeholder
// while a turn runs.
const QString kThinking = QStringLiteral("Thinking\u2026");

using fsai::label;

ChatBubble* bubbleOf(bool fromUser)
{
    auto* bubble = new ChatBubble(fromUser);
    bubble->setObjectName(fromUser ? QStringLiteral("userBubble") : QStringLiteral("assistantBubble"));
    return bubble;
}

// Puts the child in a row with a stretch on its other side. The factors 5 and 1 leave the child
// about five sixths of the width, so roughly 500 of a 600 wide row, and the order of the two items
// decides which edge it hugs.
QWidget* aligned(QWidget* child, bool right)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (right)
        layout->addStretch(1);
    layout->addWidget(child, 5);
    if (!right)
        layout->addStretch(1);
    return row;
}

// Returns the whole aligned row, not the bubble shape inside it, so the result can go straight
// into an entry's column.
QWidget* bubble(const QString& text, bool fromUser)
{
    auto* shape = bubbleOf(fromUser);
    auto* layout = new QVBoxLayout(shape);
    layout->setContentsMargins(14, 10, 14, 10);
    QLabel* shown = label(text, TextRole::bodyMedium, fromUser ? TextTone::onAccent : TextTone::ink);
    // QLabel would otherwise detect rich text by itself; plain text shows any markup in a message
    // or answer literally.
    shown->setTextFormat(Qt::PlainText);
    layout->addWidget(shown);
    return aligned(shape, fromUser);
}

}  // namespace

// The task scope's handler drops exceptions because send() reports a failed turn as an error entry
// in the state, which show() then draws. The bar, preview and panel must exist before
// MasterDetailPage is made, since it is handed all three.
FormBuilderChatScreen::FormBuilderChatScreen(ProviderContainer& container, ShellLinks links, Clock& clock,
                                             std::function<void(const QString&)> openEditor, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(clock), m_openEditor(std::move(openEditor)), m_consumer(container),
      m_tasks([](std::exception_ptr) {})
{
    setObjectName(QStringLiteral("formBuilderChatScreen"));
    setupBar(links);
    m_preview = new FormPreviewPanel(container, std::nullopt);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("buildWithAiChat"));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    setupMessages(panelColumn);
    setupComposer(panelColumn);
    m_page = new MasterDetailPage({.master = m_preview, .panel = panel, .appBar = m_bar}, clock);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_page);

    // Index 0 places the banner above the stretch that setupMessages() added. It stays until
    // show() sees a first entry or a running turn, and is not brought back afterwards.
    m_welcome = welcomeBanner();
    m_entries->insertWidget(0, m_welcome);
    // The size signal connected in setupComposer() reports changes only, so the empty box gets its
    // first height here.
    fitBox();
    // Only these two statuses matter to the composer; with any other, both flags are false and it
    // returns to its idle look.
    m_consumer.watch(dictationControllerProvider, [this](const DictationState& state) {
        m_dictating = state.status == DictationStatus::recording;
        m_transcribing = state.status == DictationStatus::transcribing;
        showComposer();
    });
    m_consumer.watch(formBuilderChatControllerProvider, [this](const FormBuilderChatState& state) { show(state); });
}

void FormBuilderChatScreen::setupBar(const ShellLinks& links)
{
    m_bar = new AppBarFrame(links.leading ? links.leading(this) : nullptr, QStringLiteral("Build with AI"), this);
    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto* sparkle = new IconView(posIcon(PosIcon::autoAwesome, TextTone::barInk), 22);
    sparkle->setProperty("decorative", true);
    titleRow->addWidget(sparkle);
    QLabel* titleText = label(QStringLiteral("Build with AI"), TextRole::appBarTitle, TextTone::barInk);
    titleText->setWordWrap(false);
    titleRow->addWidget(titleText);
    m_bar->setTitleWidget(title);
    // Reads m_last at the moment of the click, so it opens the form the chat is on by then. The
    // conditions match those show() uses to reveal and enable the button.
    m_done = new ActionTextButton(QStringLiteral("Done"), [this] {
        if (m_last.activeFormId && !m_last.isSending && m_openEditor)
            m_openEditor(*m_last.activeFormId);
    });
    m_done->setObjectName(QStringLiteral("build-with-ai-done"));
    // A bar shows every widget it holds: "Done" comes and goes inside a holder of its own.
    auto* doneHolder = new QWidget;
    auto* doneRow = new QHBoxLayout(doneHolder);
    doneRow->setContentsMargins(0, 0, 0, 0);
    doneRow->addWidget(m_done);
    m_bar->addTrailing(doneHolder);
    m_bar->addTrailing(new ConnectivityDot(m_container));
}

void FormBuilderChatScreen::setupMessages(QVBoxLayout* panelColumn)
{
    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("buildWithAiMessages"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget;
    m_entries = new QVBoxLayout(m_listContent);
    m_entries->setContentsMargins(12, 12, 12, 12);
    m_entries->setSpacing(10);
    // This stretch must remain the last item: blocks are inserted relative to it, and it keeps a
    // short conversation at the top of the pane.
    m_entries->addStretch(1);
    m_list->setWidget(m_listContent);
    panelColumn->addWidget(m_list, 1);
}

void FormBuilderChatScreen::setupComposer(QVBoxLayout* panelColumn)
{
    auto* composer = new QWidget;
    composer->setObjectName(QStringLiteral("buildWithAiComposer"));
    auto* row = new QHBoxLayout(composer);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    m_box = new QPlainTextEdit;
    m_box->setObjectName(QStringLiteral("buildWithAiBox"));
    // Tab moves the focus on to the buttons instead of typing a tab character into the message.
    m_box->setTabChangesFocus(true);
    m_box->installEventFilter(this);
    // Fires when a line is added or removed, wrapped lines included, so the box grows and shrinks
    // while typing.
    connect(m_box->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitBox(); });
    row->addWidget(m_box, 1);
    m_dictation = dictateInto(m_container, m_box, composer, m_clock);
    row->addWidget(m_dictation->micButton(), 0, Qt::AlignBottom);
    m_send = new ChatSendButton;
    m_send->setObjectName(QStringLiteral("buildWithAiSend"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setFixedSize(48, 48);
    connect(m_send, &QToolButton::clicked, this, [this] { sendMessage(); });
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_cancel = new QToolButton;
    m_cancel->setObjectName(QStringLiteral("buildWithAiCancelDictation"));
    m_cancel->setToolTip(QStringLiteral("Cancel"));
    m_cancel->setIcon(posIcon(PosIcon::close, TextTone::ink));
    m_cancel->setIconSize(QSize(24, 24));
    m_cancel->setFixedSize(48, 48);
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_dictation->cancel(); });
    row->addWidget(m_cancel, 0, Qt::AlignBottom);
    panelColumn->addWidget(composer);
}

// Defined here rather than in the header because the header only forward-declares BoxDictation,
// and unique_ptr needs the complete type to delete it.
FormBuilderChatScreen::~FormBuilderChatScreen() = default;

// Makes Enter send and leaves Shift+Enter to the editor, which inserts a line break. The key is
// swallowed even if nothing is sent, so a plain Enter never adds a blank line.
bool FormBuilderChatScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_box->isEnabled())
                sendMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A QPlainTextEdit's document reports its height in lines, not pixels, hence the clamp to 1 to 4.
// With a line spacing of 20, a document margin of 4 and no contents margins, one line needs 20 + 8
// + 4 = 32 and is raised to 48, while four lines give 92. Longer text scrolls inside the box.
void FormBuilderChatScreen::fitBox()
{
    const int lines = std::clamp(static_cast<int>(m_box->document()->size().height()), 1, 4);
    const int lineHeight = m_box->fontMetrics().lineSpacing();
    const QMargins margins = m_box->contentsMargins();
    const int frame = static_cast<int>(m_box->document()->documentMargin() * 2);
    m_box->setFixedHeight(std::max(48, lines * lineHeight + frame + margins.top() + margins.bottom() + 4));
}

// Reached from the Enter key, the send button and outside callers, so it checks for itself that
// there is text and that no turn is running. When it declines, the box keeps its content;
// otherwise the text is copied out before the box is cleared.
void FormBuilderChatScreen::sendMessage()
{
    const QString text = m_box->toPlainText().trimmed();
    if (text.isEmpty() || m_last.isSending)
        return;
    m_box->clear();
    m_tasks.start(m_container.read(formBuilderChatControllerProvider.notifier()).send(text));
}

QWidget* FormBuilderChatScreen::welcomeBanner()
{
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("buildWithAiWelcome"));
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, 24, 0, 12);
    column->setSpacing(10);
    column->addWidget(new IconView(posIcon(PosIcon::autoAwesome, TextTone::accent), 44), 0, Qt::AlignHCenter);
    for (QLabel* line : {label(QStringLiteral("Build a form with AI"), TextRole::titleLarge, TextTone::ink),
                         label(QStringLiteral("Describe the form you need and watch it build on the left."),
                               TextRole::bodyMedium, TextTone::muted)}) {
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
    }
    for (const QString& suggestion : {QStringLiteral("Create a cooling log form"), QStringLiteral("Add a delivery check form"),
                                      QStringLiteral("Update my site rules")}) {
        auto* chip = new QPushButton(suggestion);
        chip->setObjectName(QStringLiteral("buildWithAiSuggestion"));
        chip->setProperty("variant", "outlined");
        chip->setMinimumHeight(48);
        setTextRole(chip, TextRole::labelLarge, TextTone::ink);
        // A suggestion only fills the box, with the cursor at its end, so the user can adapt it
        // before sending. The string is captured by value because the loop variable is gone by the
        // time of the click.
        connect(chip, &QPushButton::clicked, this, [this, suggestion] {
            m_box->setPlainText(suggestion);
            m_box->moveCursor(QTextCursor::End);
            m_box->setFocus();
        });
        column->addWidget(chip, 0, Qt::AlignHCenter);
    }
    return banner;
}

// Serves both finished answers and the running turn. Calls that did not execute and tools that
// change nothing get no view.
void FormBuilderChatScreen::addChangeViews(const QList<ToolOutcome>& outcomes, QVBoxLayout* into)
{
    for (const ToolOutcome& outcome : outcomes)
        if (outcome.executed && isChangeTool(outcome.call.name))
            into->addWidget(new ToolChangeView(m_container, outcome.call));
}

// Builds one block per entry, in the order text, applied changes, early-stop note, error. A failed
// answer shows its text in the banner instead of a bubble, yet still lists the changes that ran
// before the failure, since those remain applied.
void FormBuilderChatScreen::appendEntry(const ChatEntry& entry)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (const auto* user = std::get_if<UserChatEntry>(&entry)) {
        block->setObjectName(QStringLiteral("buildWithAiUserEntry"));
        column->addWidget(bubble(user->text, true));
    } else {
        const auto& answer = std::get<AssistantChatEntry>(entry);
        block->setObjectName(QStringLiteral("buildWithAiAnswer"));
        if (!answer.isError && !answer.text.isEmpty())
            column->addWidget(bubble(answer.text, false));
        addChangeViews(answer.appliedChanges(), column);
        if (!answer.isError && answer.truncated)
            column->addWidget(label(QStringLiteral("The assistant stopped early (too many steps). Ask it to continue."),
                                    TextRole::bodySmall, TextTone::muted));
        if (answer.isError) {
            auto* banner = new StatusBanner(StatusTone::fail, answer.text, {.selectable = true});
            banner->setObjectName(QStringLiteral("buildWithAiError"));
            column->addWidget(banner);
        }
    }
    // The last index belongs to the stretch, so a new block goes just above it: with two blocks
    // and the stretch, count() is 3 and the block lands at index 2.
    m_entries->insertWidget(m_entries->count() - 1 - (m_running ? 1 : 0), block);
}

// Brings the widgets in line with a new state. The order matters: old state is compared first, the
// running block goes before entries are appended, and m_last is replaced only near the end.
void FormBuilderChatScreen::show(const FormBuilderChatState& state)
{
    // Comparing sizes is enough to notice a new entry or a newly finished call. A change of step
    // wording alone leaves this false, and so does not reload the preview.
    const bool listChanged =
        state.entries.size() != m_last.entries.size() || state.turnOutcomes.size() != m_last.turnOutcomes.size();
    if (m_welcome && (!state.entries.isEmpty() || state.isSending)) {
        m_entries->removeWidget(m_welcome);
        m_welcome->deleteLater();
        m_welcome = nullptr;
    }
    // The running turn ends into its entry: its views go before the entry is shown.
    if (m_running && (!state.isSending || state.entries.size() != m_shownEntries)) {
        // The changes layout and step label live inside this block and die with it, so their
        // pointers are cleared too. The counter returns to 0 because a block built later starts
        // out empty.
        m_entries->removeWidget(m_running);
        m_running->deleteLater();
        m_running = nullptr;
        m_runningChanges = nullptr;
        m_step = nullptr;
        m_shownRunning = 0;
    }
    // Entries already drawn are never redrawn: this relies on the list only growing at its end and
    // on earlier entries staying as they were.
    for (; m_shownEntries < state.entries.size(); ++m_shownEntries)
        appendEntry(state.entries[m_shownEntries]);
    if (state.isSending) {
        if (!m_running) {
            // Built on the first sending state and reused for the rest of the turn. It comes after
            // the loop above so that it sits below the user's newly added message.
            m_running = new QWidget;
            m_running->setObjectName(QStringLiteral("buildWithAiRunning"));
            auto* column = new QVBoxLayout(m_running);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            m_runningChanges = new QVBoxLayout;
            m_runningChanges->setSpacing(6);
            column->addLayout(m_runningChanges);
            auto* shape = bubbleOf(false);
            shape->setObjectName(QStringLiteral("buildWithAiLoading"));
            auto* row = new QHBoxLayout(shape);
            row->setContentsMargins(14, 10, 14, 10);
            row->setSpacing(8);
            row->addWidget(new ProgressSpinner(16, m_clock));
            m_step = label(kThinking, TextRole::bodyMedium, TextTone::muted);
            m_step->setObjectName(QStringLiteral("build-with-ai-step"));
            row->addWidget(m_step, 1);
            column->addWidget(aligned(shape, false));
            m_entries->insertWidget(m_entries->count() - 1, m_running);
        }
        // Adds only the outcomes not yet drawn: with 2 shown and 5 in the state, mid(2) yields the
        // last three.
        if (state.turnOutcomes.size() > m_shownRunning) {
            addChangeViews(state.turnOutcomes.mid(m_shownRunning), m_runningChanges);
            m_shownRunning = state.turnOutcomes.size();
        }
        m_step->setText(state.step.value_or(kThinking));
    }
    // The preview is pointed at the form first; then its data is invalidated if entries or
    // outcomes changed, so that it picks up what the tools just altered under the same id.
    m_preview->setFormId(state.activeFormId);
    if (state.activeFormId && listChanged)
        m_container.invalidate(previewFormProvider(*state.activeFormId));
    m_done->setVisible(state.activeFormId.has_value());
    m_done->setEnabled(!state.isSending);
    // showComposer() takes the sending flag from m_last, so this assignment has to precede it.
    m_last = state;
    showComposer();
    scrollToEnd();
}

// Combines the sending flag with the dictation flags, as either watch can call it. Transcribing
// wins over recording for the placeholder, and both win over the sending text. Send and cancel
// swap places: only one of them is visible at a time.
void FormBuilderChatScreen::showComposer()
{
    const bool enabled = !m_last.isSending;
    m_box->setEnabled(enabled);
    if (m_transcribing)
        m_box->setPlaceholderText(QStringLiteral("Turning speech into text\u2026"));
    else if (m_dictating)
        m_box->setPlaceholderText(QStringLiteral("Listening. Tap the red mic when you are done."));
    else
        m_box->setPlaceholderText(enabled ? QStringLiteral("Describe what you need\u2026") : kThinking);
    const bool idle = !m_dictating && !m_transcribing;
    m_send->setVisible(idle);
    m_send->setEnabled(enabled);
    m_cancel->setVisible(!idle);
}

// Waits for the next pass of the event loop, because the scroll bar's maximum does not yet count
// widgets added in this call. The token is copied now so the delayed step can tell whether the
// screen has gone.
void FormBuilderChatScreen::scrollToEnd()
{
    const CancellationToken alive = m_tasks.token();
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.isCancelled())
            return;
        QScrollBar* bar = m_list->verticalScrollBar();
        if (ReducedMotion::requested()) {
            bar->setValue(bar->maximum());
            return;
        }
        // With no start value set, the slide begins at the bar's current position. The bar is its
        // parent, and it deletes itself when it stops.
        auto* slide = new QPropertyAnimation(bar, "value", bar);
        slide->setDuration(250);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(bar->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

}  // namespace brelvo
