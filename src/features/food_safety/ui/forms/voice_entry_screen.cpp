/*
 * Draws the voice entry screen from two watched providers and turns clicks into calls on the entry
 * controller. A new controller state goes to showState, which picks a view, builds its widgets
 * from that state and puts them in place of the old ones. Dictation updates go to showDictation,
 * which only refreshes the widgets of the capture view. The builders' buttons do not switch views
 * themselves: the view follows the state their calls lead to. Pointers into a view hold only while
 * it is shown, so clearView nulls them before the next is built.
 */
#include "features/food_safety/ui/forms/voice_entry_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/pos_tokens.h"
#include "features/ai/services/dictation_controller.h"
#include "features/food_safety/ui/forms/entry_review_card.h"
#include "features/food_safety/ui/forms/fs_ai_pieces.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace brelvo {

namespace {

using fsai::label;

constexpr int kBodyWidth = 560;
constexpr int kLiveTextShown = 240;

// The reply and the kept words: plain text in a rounded box of the well colour.
class WordsBox : public QWidget {
public:
    explicit WordsBox(const QString& text, const QString& name)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 12, 14, 12);
        QLabel* shown = label(text, TextRole::bodyMedium, TextTone::ink);
        // The words come from a model or from dictation, so anything in them that looks like
        // markup is shown as typed, not rendered.
        shown->setTextFormat(Qt::PlainText);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(shown);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint rather than stored, so a repaint picks up the tokens then in
        // force.
        painter.setBrush(PosTokensContext::of(this).well);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Has no parent until the caller adds it to a layout. A null `variant` leaves the property unset,
// which is how the filled main buttons are made here; the quieter ones pass "text".
QPushButton* button(const QString& text, PosIcon icon, TextTone iconTone, const char* variant, const QString& name)
{
    auto* made = new QPushButton(text);
    made->setObjectName(name);
    if (variant)
        made->setProperty("variant", variant);
    made->setIcon(posIcon(icon, iconTone));
    made->setMinimumHeight(48);
    return made;
}

QLabel* centredLabel(const QString& text, TextRole role, TextTone tone)
{
    QLabel* shown = label(text, role, tone);
    shown->setAlignment(Qt::AlignHCenter);
    return shown;
}

// The body's column: centred, at most 560 wide.
QWidget* limited(QWidget* content)
{
    // The cap works on the content while the holder takes the full width, and the two stretches
    // share what is left. At 800 wide, 768 remain inside the margins, the content takes 560 and
    // about 104 falls on each side; below 592 the content just fills the row.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 16, 16, 16);
    row->addStretch(0);
    content->setMaximumWidth(kBodyWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    return holder;
}

// For the views whose height depends on the words or the number of cards. The area takes ownership
// of the holder and resizes it to the viewport, so the column keeps to the visible width and only
// scrolls vertically.
QWidget* scrolling(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setProperty("clear", true);
    area->setWidget(limited(content));
    return area;
}

}  // namespace

BigMicButton::BigMicButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("voiceEntryMic"));
    setFixedSize(160, 160);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Sets the accessible name and tooltip from the start, which the member defaults alone would
    // not.
    setRecording(false, 0);
}

void BigMicButton::setRecording(bool recording, double level)
{
    m_recording = recording;
    // The level is forced to 0 when not recording, so a level left over from dictation cannot tint
    // the idle button. The clamp keeps the alpha worked out in paintEvent within range.
    m_level = recording ? std::clamp(level, 0.0, 1.0) : 0.0;
    // Names what a press will do next, not the current state, for screen readers and the tooltip
    // alike.
    setAccessibleName(recording ? QStringLiteral("Stop and review") : QStringLiteral("Start recording"));
    setToolTip(accessibleName());
    update();
}

void BigMicButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const QColor ink = m_recording ? tokens.danger : tokens.accent;
    QColor wash = ink;
    // A silent recording still has a wash of 0.15, and the loudest reaches 0.65: a level of 0.4
    // gives 0.15 + 0.2 = 0.35.
    wash.setAlphaF(m_recording ? std::min(1.0, 0.15 + 0.5 * m_level) : 0.12);
    QColor edge = ink;
    edge.setAlphaF(0.70);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the widest pen, the 3 used with focus, so the outline is not cut at the
    // widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(edge, hasFocus() ? 3 : 2));
    painter.setBrush(wash);
    painter.drawEllipse(circle);
    const QRectF glyph(width() / 2.0 - 36, height() / 2.0 - 36, 72, 72);
    paintPosIcon(painter, m_recording ? PosIcon::mic : PosIcon::micNone, glyph, ink);
}

// The body and its column must exist before the watches are set, since showState adds views to
// that column. Exceptions from tasks are dropped by the scope's handler; what the user is told
// comes through the state's `error`.
VoiceEntryScreen::VoiceEntryScreen(ProviderContainer& container, ShellLinks links, Clock& clock, VoiceEntryNav nav,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(clock), m_nav(std::move(nav)), m_consumer(container),
      m_tasks([](std::exception_ptr) {})
{
    setObjectName(QStringLiteral("voiceEntryScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBarFrame(links.leading ? links.leading(this) : nullptr, QStringLiteral("Dictate entry"), this);
    bar->addTrailing(new ConnectivityDot(container));
    root->addWidget(bar);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("voiceEntryBody"));
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_body, 1);

    m_consumer.watch(voiceEntryControllerProvider, [this](const VoiceEntryState& state) { showState(state); });
    m_consumer.watch(dictationControllerProvider, [this](const DictationState&) { showDictation(); });
    // Builds the first view from whatever phase the controller is in, without waiting for a
    // change.
    showState(m_container.read(voiceEntryControllerProvider));
}

VoiceEntryScreen::~VoiceEntryScreen() = default;

// Looked up at each use rather than kept as a reference, because the provider disposes its
// controller when nobody watches it.
VoiceEntryController& VoiceEntryScreen::controller()
{
    return m_container.read(voiceEntryControllerProvider.notifier());
}

// Keeps the newest words in sight as the text grows. Exactly 240 is returned whole; 300 gives the
// ellipsis and the last 240. The count is in QString's UTF-16 units.
QString VoiceEntryScreen::shownLiveText(const QString& words)
{
    if (words.size() <= kLiveTextShown)
        return words;
    return QStringLiteral("\u2026") + words.right(kLiveTextShown);
}

QList<EntryReviewCard*> VoiceEntryScreen::cards() const
{
    // Searches only the view on show, so cards of a replaced view still waiting for deletion are
    // not returned.
    return m_shown ? m_shown->findChildren<EntryReviewCard*>() : QList<EntryReviewCard*>{};
}

void VoiceEntryScreen::clearView()
{
    // All of these belong to the view about to go; showDictation tests m_mic before touching the
    // others.
    m_mic = nullptr;
    m_hint = nullptr;
    m_live = nullptr;
    m_cancel = nullptr;
    m_cancelSlot = nullptr;
    m_confirmAll = nullptr;
    if (m_shown) {
        // Hidden now so it takes no room beside its successor, but deleted later: the change may
        // come from a click inside this very view, whose handler is still running. edit(), for
        // one, reads its entry again after the controller has dropped the card.
        m_shown->hide();
        m_shown->deleteLater();
        m_shown = nullptr;
    }
}

void VoiceEntryScreen::showState(const VoiceEntryState& state)
{
    // A message shows once: only when the error differs from the one before.
    if (state.error && state.error != m_lastError)
        SnackBar::showOn(this, *state.error, SnackBar::Tone::danger);
    // Stored even when there is none, so the same message shows again if a state without an error
    // came between.
    m_lastError = state.error;

    View next = View::capture;
    switch (state.phase) {
    case VoiceEntryPhase::idle:
        // Idle has two faces: kept words mean the last turn failed and can be sent again, none
        // means a fresh start.
        next = state.transcript ? View::failedTurn : View::capture;
        break;
    case VoiceEntryPhase::recording:
        next = View::capture;
        break;
    case VoiceEntryPhase::transcribing:
        next = View::working;
        break;
    case VoiceEntryPhase::reviewing:
        next = View::reviewing;
        break;
    case VoiceEntryPhase::confirmed:
        next = View::confirmed;
        break;
    }
    // The capture view stays as it is between idle and recording; the others follow the state.
    if (m_shownOnce && next == m_view && next == View::capture) {
        showDictation();
        return;
    }
    // Needed because m_view begins as capture with nothing built; without the flag the first call
    // would take the shortcut above and leave the body empty.
    m_shownOnce = true;
    // From here the view is rebuilt even when it is the same one. In review this is how a saved,
    // discarded or refused card and the count on the button come up to date.
    clearView();
    m_view = next;
    switch (next) {
    case View::capture:
        m_shown = captureView();
        break;
    case View::working:
        m_shown = workingView();
        break;
    case View::reviewing:
        m_shown = reviewingView(state);
        break;
    case View::failedTurn:
        m_shown = failedView(state);
        break;
    case View::confirmed:
        m_shown = confirmedView(state);
        break;
    }
    m_column->addWidget(m_shown, 1);
    // Must follow both m_view and the builder, as showDictation returns early without them.
    // captureView leaves the hint empty and the cancel button unhidden, and this call settles
    // both.
    if (next == View::capture)
        showDictation();
}

void VoiceEntryScreen::showDictation()
{
    // Dictation can change under any view, and outside capture these widgets do not exist.
    if (m_view != View::capture || !m_mic)
        return;
    // Asked of the entry controller, not of the dictation, which is shared and could be running
    // for another user of it.
    const bool recording = m_container.read(voiceEntryControllerProvider).phase == VoiceEntryPhase::recording;
    const DictationState& dictation = m_container.read(dictationControllerProvider);
    m_mic->setRecording(recording, dictation.level);
    m_hint->setText(recording ? QStringLiteral("Listening\u2026 tap to stop")
                              : QStringLiteral("Tap and say the form name, then each field and its value\n\u2014 or just talk."));
    // Words are taken only while recording, so text remaining from an earlier dictation does not
    // appear under the idle microphone.
    const QString words = recording ? dictation.liveText.trimmed() : QString();
    m_live->setText(shownLiveText(words));
    m_live->setVisible(!words.isEmpty());
    m_cancel->setVisible(recording);
}

QWidget* VoiceEntryScreen::captureView()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceEntryCapture"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addStretch(1);
    m_mic = new BigMicButton;
    // The phase is read at the click, not when the button is built, because the same button serves
    // both idle and recording.
    connect(m_mic, &QAbstractButton::clicked, this, [this] {
        if (m_container.read(voiceEntryControllerProvider).phase == VoiceEntryPhase::recording)
            m_tasks.start(controller().stopAndProcess());
        else
            m_tasks.start(controller().startRecording());
    });
    column->addWidget(m_mic, 0, Qt::AlignHCenter);
    m_hint = centredLabel(QString(), TextRole::bodyLarge, TextTone::muted);
    m_hint->setObjectName(QStringLiteral("voiceEntryHint"));
    column->addWidget(m_hint);
    m_live = centredLabel(QString(), TextRole::bodyLarge, TextTone::ink);
    m_live->setObjectName(QStringLiteral("voiceEntryLiveWords"));
    m_live->setTextFormat(Qt::PlainText);
    m_live->hide();
    column->addWidget(m_live);
    column->addStretch(1);
    // The cancel button's slot keeps its height while it is hidden, so nothing jumps.
    m_cancelSlot = new QWidget;
    auto* slot = new QHBoxLayout(m_cancelSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_cancel = button(QStringLiteral("Cancel"), PosIcon::close, TextTone::accent, "text", QStringLiteral("voiceEntryCancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_tasks.start(controller().cancelRecording()); });
    // The same 48 as the button's minimum height, so showing it does not stretch the slot.
    m_cancelSlot->setFixedHeight(48);
    slot->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addWidget(m_cancelSlot);
    return limited(content);
}

// Offers no control of its own; it stays until the controller leaves the transcribing phase.
QWidget* VoiceEntryScreen::workingView()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceEntryWorking"));
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new ProgressSpinner(36, m_clock), 0, Qt::AlignHCenter);
    column->addWidget(centredLabel(QStringLiteral("Reading your entry\u2026"), TextRole::bodyLarge, TextTone::muted));
    column->addStretch(1);
    return limited(content);
}

QWidget* VoiceEntryScreen::reviewingView(const VoiceEntryState& state)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceEntryReviewing"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (state.reply)
        column->addWidget(new WordsBox(*state.reply, QStringLiteral("voiceEntryReply")));
    for (const ProposedEntry& entry : state.proposals) {
        // Each action holds its own copy of the entry, since `state` is only borrowed for this
        // call. The copy still shares the proposal pointer by which the controller tells cards
        // apart.
        EntryReviewActions actions{
            .save =
                [this, entry] {
                    // A failed or refused save keeps its card; the card says what it needs.
                    m_tasks.start([this, entry]() -> QCoro::Task<void> {
                        try {
                            co_await controller().confirm(entry);
                        } catch (...) {
                        }
                    });
                },
            .edit = [this, entry] { edit(entry); },
            .discard = [this, entry] { controller().discard(entry); }};
        column->addWidget(new EntryReviewCard(entry, std::move(actions)));
    }
    // With a single card its own save is enough. The number counts every card on show, refused
    // ones included, while confirmAll stops at the first that is not filed, so fewer may be saved.
    if (state.proposals.size() >= 2) {
        m_confirmAll = button(QStringLiteral("Confirm all (") + QString::number(state.proposals.size()) + QLatin1Char(')'),
                              PosIcon::doneAll, TextTone::onAccent, nullptr, QStringLiteral("voiceEntryConfirmAll"));
        connect(m_confirmAll, &QPushButton::clicked, this, [this] {
            m_tasks.start([this]() -> QCoro::Task<void> {
                try {
                    co_await controller().confirmAll();
                } catch (...) {
                }
            });
        });
        column->addWidget(m_confirmAll);
    }
    QPushButton* over = button(QStringLiteral("Start over"), PosIcon::refresh, TextTone::accent, "text",
                               QStringLiteral("voiceEntryStartOver"));
    connect(over, &QPushButton::clicked, this, [this] { controller().reset(); });
    column->addWidget(over, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scrolling(content);
}

QWidget* VoiceEntryScreen::failedView(const VoiceEntryState& state)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceEntryFailed"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(12);
    column->addWidget(new IconView(posIcon(PosIcon::errorOutline, TextTone::danger), 48), 0, Qt::AlignHCenter);
    column->addWidget(centredLabel(QStringLiteral("That did not go through"), TextRole::titleLarge, TextTone::ink));
    column->addWidget(centredLabel(QStringLiteral("Your words were captured. Try again without repeating yourself."),
                                   TextRole::bodyMedium, TextTone::muted));
    column->addWidget(new WordsBox(state.transcript.value_or(QString()), QStringLiteral("voiceEntryTranscript")));
    QPushButton* again = button(QStringLiteral("Try again"), PosIcon::refresh, TextTone::onAccent, nullptr,
                                QStringLiteral("voiceEntryTryAgain"));
    // Copied for the click, which comes after `state` has gone. Trying again sends these words
    // straight to a new turn, with no recording or transcription.
    const QString words = state.transcript.value_or(QString());
    connect(again, &QPushButton::clicked, this, [this, words] { m_tasks.start(controller().processTranscript(words)); });
    column->addWidget(again);
    QPushButton* other = button(QStringLiteral("Record something else"), PosIcon::mic, TextTone::accent, "text",
                                QStringLiteral("voiceEntryRecordElse"));
    connect(other, &QPushButton::clicked, this, [this] { controller().reset(); });
    column->addWidget(other, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scrolling(content);
}

QWidget* VoiceEntryScreen::confirmedView(const VoiceEntryState& state)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceEntryConfirmed"));
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addStretch(1);
    // Taken from the screen, because `content` has no parent yet to find tokens through.
    const QColor success = PosTokensContext::of(this).success;
    column->addWidget(new IconView(posIcon(PosIcon::checkCircle, success), 88), 0, Qt::AlignHCenter);
    // Three wordings: 0 gives "Nothing saved", 1 gives "1 entry saved" and 3 gives "3 entries
    // saved".
    const QString headline = state.savedCount == 0
                                 ? QStringLiteral("Nothing saved")
                                 : QString::number(state.savedCount) +
                                       (state.savedCount == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries")) +
                                       QStringLiteral(" saved");
    QLabel* title = centredLabel(headline, TextRole::headlineSmall, TextTone::ink);
    title->setObjectName(QStringLiteral("voiceEntryHeadline"));
    column->addWidget(title);
    QPushButton* another = button(QStringLiteral("Record another"), PosIcon::mic, TextTone::onAccent, nullptr,
                                  QStringLiteral("voiceEntryRecordAnother"));
    connect(another, &QPushButton::clicked, this, [this] { controller().reset(); });
    column->addWidget(another, 0, Qt::AlignHCenter);
    // Made by hand because button() always sets an icon and this one has none.
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("voiceEntryDone"));
    done->setProperty("variant", "text");
    done->setMinimumHeight(48);
    connect(done, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a screen made without this link ignores the
        // click.
        if (m_nav.leave)
            m_nav.leave();
    });
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return limited(content);
}

// Hands a card over to the form. The card leaves the review without being saved, and its answers
// travel on as `values`.
void VoiceEntryScreen::edit(const ProposedEntry& entry)
{
    VoiceEntryController& entries = controller();
    const QJsonObject values = entries.reviseInForm(entry);
    // Must be read after reviseInForm has dropped the card. If it was the last, the form takes
    // this screen's place; with three cards, two are left and the form opens over them, so they
    // are there on return.
    const bool instead = m_container.read(voiceEntryControllerProvider).proposals.isEmpty();
    if (m_nav.openForm)
        m_nav.openForm(entry.formId, values, instead);
}

}  // namespace brelvo
