/*
 * Shows one form as a loading, problem, intro or step-by-step page, while a controller holds the
 * answers and decides what happens. Presses and edits go to the controller; render() reads its
 * view back and rebuilds the page, except when the wizard's structure is unchanged, where
 * updateWizard() only refreshes the existing widgets. Redraws are queued, since a rebuild drops
 * the editors and one of them may be the caller. Dialogs and saves run as coroutines on m_tasks,
 * whose token tells them whether the screen may still be touched. Every way out ends in leave(),
 * which stops rendering and pops the route on a later event-loop turn.
 */
#include "features/food_safety/ui/forms/form_entry_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/eased_scroll.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/window_overlay.h"
#include "core/connectivity/offline_error.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/ai/services/dictation_controller.h"
#include "features/food_safety/services/status_rules.h"
#include "routing/router.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPainter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Widest the intro and the wizard's step column may grow; on a wider window the column stops here,
// so lines of text stay readable.
constexpr int kColumnWidth = 600;

// Wrapping is switched on for each label, so a label's height depends on the width it is given.
// Layouts that hold these labels have to let them grow downwards.
QLabel* entryLabel(const QString& text, TextRole role, TextTone tone = TextTone::inherit, QWidget* parent = nullptr)
{
    auto* shown = new QLabel(text, parent);
    shown->setWordWrap(true);
    setTextRole(shown, role, tone);
    return shown;
}

// Keeps the end of a long transcript, because the newest words are the ones being spoken. A text
// of 300 characters becomes the ellipsis plus its last 240; one of exactly 240 is returned whole.
QString transcriptShown(const QString& text)
{
    return text.size() > 240 ? QStringLiteral("…") + text.right(240) : text;
}

// A question laid over the window with its own buttons; the index of the one pressed, none when
// it was closed another way.
QCoro::Task<std::optional<int>> askChoice(QWidget* context, CancellationToken alive, const QString& title,
                                          const QString& text, const QStringList& buttons, QLineEdit* input = nullptr,
                                          int needsInput = -1)
{
    // The dialog deletes itself once closed, and everything parented to the card goes with it,
    // including a caller's input field. A caller that reads the input afterwards has to hold it
    // through a QPointer.
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QFrame* card = inWindowCard(dialog);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(entryLabel(title, TextRole::titleLarge, TextTone::ink, card));
    column->addWidget(entryLabel(text, TextRole::bodySmall, TextTone::ink, card));
    if (input) {
        // Ownership of the input passes to the card here; until then the caller's widget has no
        // parent.
        input->setParent(card);
        column->addWidget(input);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int index = 0; index < buttons.size(); ++index) {
        auto* button = new QPushButton(buttons[index], card);
        button->setObjectName(QStringLiteral("choice-%1").arg(index));
        button->setMinimumHeight(40);
        // Results are shifted by one because QDialog uses 0 for a rejected dialog. Button 0
        // finishes with 1 and Escape with 0, so the first button can be told from closing without
        // an answer.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, index] { dialog->done(index + 1); });
        // The default needsInput of -1 matches no index, so no button is gated. The gated button
        // starts from the text already in the field and then follows every change; spaces alone do
        // not enable it.
        if (input && index == needsInput) {
            button->setEnabled(!input->text().trimmed().isEmpty());
            QObject::connect(input, &QLineEdit::textChanged, button,
                             [button](const QString& typed) { button->setEnabled(!typed.trimmed().isEmpty()); });
        }
        row->addWidget(button);
    }
    column->addLayout(row);
    layInWindow(dialog, card);
    QPointer<QLineEdit> typed = input;
    const int result = co_await awaitDialog(dialog, alive);
    // Cancellation counts as no answer, even if a button was pressed. Otherwise the shift is
    // undone: a result of 2 comes back as index 1.
    if (alive.isCancelled() || result <= 0)
        co_return std::nullopt;
    co_return result - 1;
}

// One step of the indicator: a 28-across circle inside a 48-square touch target.
class StepNode : public QAbstractButton {
public:
    enum class Look { current, gap, pass, todo };
    StepNode(int number, Look look, QWidget* parent) : QAbstractButton(parent), m_number(number), m_look(look)
    {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setProperty("paintsOwnText", true);
        // The mark is also stored as the button's text, although paintEvent() draws it itself, so
        // text() agrees with what is on screen.
        setText(markText());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred in the 48-square widget: 10 of margin, 28 of circle, 10 of margin. Changing the
        // fixed size means changing this rectangle too.
        const QRectF circle(10, 10, 28, 28);
        QColor fill = tokens.well;
        QColor border = tokens.rule;
        QColor ink = tokens.ink;
        switch (m_look) {
        case Look::current:
            fill = border = tokens.accent;
            ink = tokens.onAccent;
            break;
        case Look::gap:
            fill = tokens.danger.lighter(190);
            fill.setAlpha(60);
            border = ink = tokens.danger;
            break;
        case Look::pass:
            fill = tokens.success;
            fill.setAlpha(40);
            border = ink = tokens.success;
            break;
        case Look::todo:
            break;
        }
        painter.setPen(QPen(border, 1.5));
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        painter.setPen(ink);
        QFont shown = font();
        shown.setWeight(QFont::DemiBold);
        painter.setFont(shown);
        painter.drawText(circle, Qt::AlignCenter, markText());
    }

private:
    QString markText() const
    {
        if (m_look == Look::gap)
            return QStringLiteral("!");
        if (m_look == Look::pass)
            return QStringLiteral("✓");
        return QString::number(m_number);
    }
    int m_number;
    Look m_look;
};

}  // namespace

FormEntryScreen::FormEntryScreen(ProviderContainer& container, FormEntryOpening opening, Leading leading, RouterOf router,
                                 QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_controller(FormEntryController::make(container, std::move(opening))),
      m_leading(std::move(leading)),
      m_routerOf(std::move(router)),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "form entry"); })
{
    setObjectName(QStringLiteral("form-entry-screen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The member is tested and called here because the parameter was moved from in the initialiser
    // list. Without a leading builder the bar gets a null widget.
    m_bar = new AppBarFrame(m_leading ? m_leading(this) : nullptr, QStringLiteral("Loading…"), this);
    outer->addWidget(m_bar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    outer->addLayout(m_body, 1);
    m_window = window();
    // The voice strip, the speak hint and the Speak button depend on the dictation state, which
    // changes outside the form controller, so it needs its own watch to trigger a redraw.
    m_consumer.watch(dictationControllerProvider, [this](const DictationState&) { redraw(); });
    // Attached before open() is started, so the controller already knows its screen when that work
    // has something to show. The direct render() afterwards puts up a first page without waiting
    // for a queued redraw.
    m_controller->attach(this);
    m_tasks.start(m_controller->open());
    render();
}

FormEntryScreen::~FormEntryScreen()
{
    // Detaching in the destructor body happens before any member is destroyed, so the controller
    // lets go of the screen while it is still whole.
    m_controller->detach();
}

bool FormEntryScreen::dictationIdle() const
{
    return m_container.read(dictationControllerProvider).status == DictationStatus::idle;
}

// Several requests in one event-loop turn end in a single render. For example, an edit that calls
// setValue() and then textsChanged() queues one pass, and that pass reads the controller's view as
// it stands by then.
void FormEntryScreen::redraw()
{
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    // Out of the caller's step: an editor that stored an answer lives on until it returns.
    QTimer::singleShot(0, this, [this] {
        // Cleared before render(), so a redraw requested while rendering queues another pass
        // instead of being swallowed.
        m_renderQueued = false;
        render();
    });
}

// Builds the key that decides between rebuilding and updating. On the wizard with step 1 showing
// fields a and b it ends in "|1|a|b"; if an answer hides b it ends in "|1|a", which differs and
// forces a rebuild. Answers themselves are left out, so typing does not replace the editor being
// typed in.
QString FormEntryScreen::structureOf(const FormEntryView& view) const
{
    QString key = QString::number(static_cast<int>(view.page)) + QLatin1Char('|') + view.title;
    if (view.page != FormEntryView::Page::wizard)
        return key;
    key += QLatin1Char('|') + QString::number(view.step);
    for (const FormElement& element : m_controller->visibleElements())
        key += QLatin1Char('|') + element.id;
    return key;
}

void FormEntryScreen::render()
{
    // Once the screen is leaving, the page stays as it was until the route is popped. m_window
    // also keeps its last value from here on.
    if (m_closing)
        return;
    m_window = window();
    const FormEntryView view = m_controller->view();
    const QString structure = structureOf(view);
    // Just the wizard takes the shortcut. The other pages are rebuilt on every render, which is
    // why buildIntro() can read its busy state once while building and never update it.
    if (structure == m_structure && view.page == FormEntryView::Page::wizard) {
        updateWizard(view);
        return;
    }
    m_structure = structure;
    // All pointers into the old page are cleared before it is dropped. updateWizard() and
    // scrollToField() treat null as "not on this page", so a pointer left behind would lead them
    // to a widget about to be deleted. A new widget member belonging to the page needs clearing
    // here as well.
    m_editors.clear();
    m_speakHint = m_voiceStrip = m_completedByError = m_lateLine = nullptr;
    m_completedBy = nullptr;
    m_recordDay = m_mainButton = nullptr;
    m_recordDayText = m_lateTag = nullptr;
    m_scroll = nullptr;
    m_stepHost = m_bottomHost = nullptr;
    // These two work on layouts inside the old page's hosts, so they are discarded with it and
    // created again by the next updateWizard().
    m_steps.reset();
    m_bottomBar.reset();
    if (m_page) {
        // Hidden at once so that old and new page are not visible together; deletion waits for the
        // event loop, because a widget of the old page may still have a call in progress.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = new QWidget(this);
    m_body->addWidget(m_page);
    m_bar->setTitle(view.title);
    switch (view.page) {
    case FormEntryView::Page::loading: {
        auto* column = new QVBoxLayout(m_page);
        column->addStretch();
        column->addWidget(new ProgressSpinner(36, m_container.read(clockProvider), m_page), 0, Qt::AlignCenter);
        column->addStretch();
        break;
    }
    case FormEntryView::Page::problem:
        buildProblem(view);
        break;
    case FormEntryView::Page::intro:
        buildIntro();
        break;
    case FormEntryView::Page::wizard:
        buildWizard(view);
        break;
    }
    // The bar outlives the pages, so the dot is looked up first; otherwise every rebuild would add
    // another one.
    if (m_bar->findChild<ConnectivityDot*>() == nullptr)
        m_bar->addTrailing(new ConnectivityDot(m_container, m_bar));
}

void FormEntryScreen::buildProblem(const FormEntryView& view)
{
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    auto* box = new QWidget(m_page);
    box->setMaximumWidth(480);
    auto* inner = new QVBoxLayout(box);
    inner->setSpacing(12);
    // Being offline gets its own explanation in place of the error texts. Otherwise the
    // controller's message serves as the title, and the advice to try again is added just when
    // there is no such message.
    if (view.error && isOfflineError(view.error)) {
        inner->addWidget(new NeedsInternet(QStringLiteral("open this form"), false, box), 0, Qt::AlignCenter);
    } else {
        QLabel* title = entryLabel(view.problemMessage.value_or(QStringLiteral("This form couldn't open.")), TextRole::titleMedium,
                              TextTone::ink, box);
        title->setAlignment(Qt::AlignCenter);
        inner->addWidget(title);
        if (!view.problemMessage) {
            QLabel* help = entryLabel(QStringLiteral("Try again. If it still won't open, send a screenshot of this screen to "
                                                "Brelvo support."),
                                 TextRole::bodyMedium, TextTone::muted, box);
            help->setAlignment(Qt::AlignCenter);
            inner->addWidget(help);
        }
        // The failure's own sentence when it has one; the technical text goes to the log.
        if (const QString why = view.error ? staffSentence(view.error, QString(), lcFoodSafety()) : QString();
            !why.isEmpty()) {
            QLabel* error = entryLabel(why, TextRole::bodySmall, TextTone::muted, box);
            error->setTextInteractionFlags(Qt::TextSelectableByMouse);
            error->setAlignment(Qt::AlignCenter);
            inner->addWidget(error);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new PageTextButton(QStringLiteral("Back"), [this] { leave(std::nullopt); }, box));
    if (view.canRetry)
        buttons->addWidget(new PageTextButton(QStringLiteral("Try again"), [this] { m_tasks.start(m_controller->retry()); }, box));
    buttons->addStretch();
    inner->addLayout(buttons);
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addStretch();
}

void FormEntryScreen::buildIntro()
{
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(16, 24, 16, 24);
    auto* box = new QWidget(m_page);
    box->setMaximumWidth(kColumnWidth);
    auto* inner = new QVBoxLayout(box);
    inner->setSpacing(16);
    // A missing description and one of nothing but spaces both end up empty here, and neither
    // leaves a blank label at the top.
    const QString description = form().description.value_or(QString()).trimmed();
    if (!description.isEmpty())
        inner->addWidget(entryLabel(description, TextRole::titleMedium, TextTone::ink, box));
    inner->addWidget(entryLabel(QStringLiteral("No wrong answers."), TextRole::bodyMedium, TextTone::muted, box));
    auto* card = new QFrame(box);
    card->setObjectName(QStringLiteral("form-entry-head-start"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* cardRow = new QHBoxLayout(card);
    auto* words = new QVBoxLayout;
    words->addWidget(entryLabel(QStringLiteral("✨ Want a head start?"), TextRole::titleMedium, TextTone::ink, card));
    words->addWidget(entryLabel(QStringLiteral("I'll look over your recent records and pencil in what I notice. You check every "
                                          "line before anything is saved."),
                           TextRole::bodyMedium, TextTone::muted, card));
    cardRow->addLayout(words, 1);
    // While the records are being read both ways forward are disabled, so the intro cannot be
    // closed under the running head start, nor a second one be begun.
    const bool busy = m_controller->view().headStartBusy;
    auto* look = new QPushButton(busy ? QStringLiteral("Reading your records…") : QStringLiteral("✨ Take a look"), card);
    look->setObjectName(QStringLiteral("form-entry-take-a-look"));
    look->setEnabled(!busy);
    look->setMinimumHeight(48);
    connect(look, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller->onHeadStart()); });
    cardRow->addWidget(look);
    inner->addWidget(card);
    auto* myself = new PageTextButton(QStringLiteral("I'll do it myself  →"), [this] { m_controller->closeIntro(); }, box);
    myself->setEnabled(!busy);
    inner->addWidget(myself, 0, Qt::AlignHCenter);
    // The box takes the page's whole height and keeps to the top: beside a stretch it would get
    // the height its words need at the page's full width, not at the column's, and be cut.
    column->addWidget(box, 0, Qt::AlignHCenter | Qt::AlignTop);
}

// Creates the widgets for one step and leaves everything that changes without a new structure to
// updateWizard(), called at the end. A state that can change while the same step is shown belongs
// there, as this method does not run again for it.
void FormEntryScreen::buildWizard(const FormEntryView& view)
{
    m_bar->setTitle(view.title);
    // Looked up by object name because the bar survives page rebuilds: moving from step 0 to step
    // 1 would otherwise add a second menu. It is not offered when a filed record is being edited.
    if (!view.editing && !m_bar->findChild<QToolButton*>(QStringLiteral("form-entry-menu"))) {
        auto* more = new QToolButton(m_bar);
        more->setObjectName(QStringLiteral("form-entry-menu"));
        more->setText(QStringLiteral("⋮"));
        more->setFixedSize(56, 48);
        more->setToolTip(QStringLiteral("More"));
        auto* menu = new QMenu(more);
        menu->addAction(QStringLiteral("Copy last entry"), this, [this] { m_tasks.start(m_controller->copyLastEntry()); });
        connect(more, &QToolButton::clicked, menu, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
        m_bar->addTrailing(more);
    }
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_voiceStrip = entryLabel(QString(), TextRole::bodyMedium, TextTone::ink, m_page);
    m_voiceStrip->setObjectName(QStringLiteral("form-entry-voice-strip"));
    m_voiceStrip->setContentsMargins(16, 8, 16, 8);
    column->addWidget(m_voiceStrip);

    m_stepHost = new QWidget(m_page);
    // The layout is installed on the host by its constructor, which is why the result is not kept;
    // updateWizard() fetches it back through layout().
    new QHBoxLayout(m_stepHost);
    m_stepHost->layout()->setContentsMargins(16, 8, 16, 8);
    column->addWidget(m_stepHost);

    m_scroll = new QScrollArea(m_page);
    m_scroll->setObjectName(QStringLiteral("form-entry-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 16, 16, 24);
    auto* step = new QWidget(content);
    step->setObjectName(QStringLiteral("form-entry-step"));
    step->setMaximumWidth(kColumnWidth);
    auto* fields = new QVBoxLayout(step);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(16);
    centre->addWidget(step, 1, Qt::AlignTop);

    m_speakHint = entryLabel(QStringLiteral("Rather talk? Tap Speak and say your answers. You check them before you submit."),
                        TextRole::bodyMedium, TextTone::muted, step);
    m_speakHint->setObjectName(QStringLiteral("form-entry-speak-hint"));
    fields->addWidget(m_speakHint);

    auto* completed = new QWidget(step);
    completed->setObjectName(QStringLiteral("form-entry-completed-by"));
    auto* completedColumn = new QVBoxLayout(completed);
    completedColumn->setContentsMargins(0, 0, 0, 0);
    completedColumn->setSpacing(4);
    completedColumn->addWidget(entryLabel(QStringLiteral("Completed by *"), TextRole::bodySmall, TextTone::muted, completed));
    m_completedBy = new QLineEdit(m_controller->text(FormEntryController::completedByKey), completed);
    m_completedBy->setPlaceholderText(QStringLiteral("Name of person doing this check"));
    m_completedBy->setMinimumHeight(48);
    addFieldIcon(m_completedBy, posIcon(PosIcon::personOutline, TextTone::muted), QLineEdit::LeadingPosition);
    // textEdited fires for typing but not for setText(), so when updateWizard() writes the stored
    // name into the field it is not sent back to the controller as an edit.
    connect(m_completedBy, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_controller->setText(FormEntryController::completedByKey, typed); });
    completedColumn->addWidget(m_completedBy);
    m_completedByError = entryLabel(QStringLiteral("Required"), TextRole::bodySmall, TextTone::danger, completed);
    completedColumn->addWidget(m_completedByError);
    fields->addWidget(completed);

    // When the day is not shown, its button stays null from render(). updateWizard() tests just
    // the button before using the day text, tag and line, so the four must be created together.
    if (view.recordDayShown) {
        auto* dayBox = new QWidget(step);
        auto* dayColumn = new QVBoxLayout(dayBox);
        dayColumn->setContentsMargins(0, 0, 0, 0);
        dayColumn->setSpacing(4);
        dayColumn->addWidget(entryLabel(QStringLiteral("Record for"), TextRole::bodySmall, TextTone::muted, dayBox));
        m_recordDay = new QPushButton(dayBox);
        m_recordDay->setObjectName(QStringLiteral("form-entry-record-day"));
        m_recordDay->setProperty("variant", "outlined");
        m_recordDay->setMinimumHeight(48);
        // The calendar, the day, a late entry's tag and the drop-down arrow, inside the box.
        auto* inside = new QHBoxLayout(m_recordDay);
        inside->setContentsMargins(12, 0, 8, 0);
        inside->setSpacing(8);
        // Child widgets would take the mouse presses themselves; made transparent to them, the
        // whole box works as one button.
        const auto decoration = [](QWidget* widget) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            return widget;
        };
        inside->addWidget(decoration(new IconView(posIcon(PosIcon::calendarToday, TextTone::muted), 20)));
        m_recordDayText = entryLabel(QString(), TextRole::bodyLarge, TextTone::ink, m_recordDay);
        inside->addWidget(decoration(m_recordDayText), 1);
        m_lateTag = entryLabel(QStringLiteral("Late entry"), TextRole::labelMedium, TextTone::accent, m_recordDay);
        m_lateTag->setObjectName(QStringLiteral("form-entry-late-tag"));
        inside->addWidget(decoration(m_lateTag));
        inside->addWidget(decoration(new IconView(posIcon(PosIcon::arrowDropDown, TextTone::muted), 24)));
        connect(m_recordDay, &QPushButton::clicked, this, [this] { m_tasks.start(pickRecordDay()); });
        dayColumn->addWidget(m_recordDay);
        m_lateLine = entryLabel(QString(), TextRole::bodySmall, TextTone::accent, dayBox);
        dayColumn->addWidget(m_lateLine);
        fields->addWidget(dayBox);
    }

    // value() gives a default-made section when the step is out of range, for example on a form
    // with no sections, where indexing would be invalid.
    const FormSection section = form().sections.value(view.step);
    if (!section.title.isEmpty()) {
        QLabel* title = entryLabel(section.title, TextRole::titleMedium, TextTone::ink, step);
        title->setObjectName(QStringLiteral("form-entry-section-title"));
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        fields->addWidget(title);
        // Help text depends on the title: a section without a title shows neither.
        if (section.helpText)
            fields->addWidget(entryLabel(*section.helpText, TextRole::bodyMedium, TextTone::muted, step));
    }
    for (const FormElement& element : m_controller->visibleElements()) {
        // The screen passes itself to each editor, which gives the editor the way back for its
        // answers. The map built here is how missing marks, refreshes and scrolling later find an
        // editor by field id.
        FieldEditor* editor = buildFieldEditor(*this, element, step);
        editor->setObjectName(QStringLiteral("form-field-") + element.id);
        m_editors.insert(element.id, editor);
        fields->addWidget(editor);
    }
    fields->addStretch();
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    auto* divider = new QFrame(m_page);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    m_bottomHost = new QWidget(m_page);
    new QVBoxLayout(m_bottomHost);
    m_bottomHost->layout()->setContentsMargins(16, 8, 16, 8);
    column->addWidget(m_bottomHost);
    // Fills in the texts and visibility before the page is first seen; the strip, hint and error
    // labels were created visible and with placeholder content.
    updateWizard(view);
}

FormEntryScreen::StepsLook FormEntryScreen::stepsLook(const FormEntryView& view) const
{
    StepsLook shown;
    const QList<FormSection>& sections = form().sections;
    for (int index = 0; index < sections.size(); ++index) {
        StepNode::Look look = StepNode::Look::todo;
        if (index == view.step)
            look = StepNode::Look::current;
        else if (view.gapSections.contains(index))
            look = StepNode::Look::gap;
        else if (SectionStatusEvaluator::evaluate(sections[index], m_controller->valuesWithTexts()) == FormStatus::pass)
            look = StepNode::Look::pass;
        // Kept as an int because StepNode is private to this source file; buildStepIndicator()
        // casts it back.
        shown.looks.append(static_cast<int>(look));
        shown.titles.append(sections[index].title);
    }
    return shown;
}

QWidget* FormEntryScreen::buildStepIndicator(const StepsLook& shown)
{
    auto* row = new QWidget(m_stepHost);
    row->setObjectName(QStringLiteral("form-entry-steps"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    for (int index = 0; index < shown.looks.size(); ++index) {
        // Connectors go between nodes, so three steps get two of them.
        if (index > 0) {
            auto* connector = new QFrame(row);
            connector->setFrameShape(QFrame::HLine);
            connector->setFixedWidth(16);
            line->addWidget(connector);
        }
        auto* node = new StepNode(index + 1, static_cast<StepNode::Look>(shown.looks[index]), row);
        node->setObjectName(QStringLiteral("form-entry-step-%1").arg(index));
        node->setToolTip(shown.titles[index]);
        // The node displays index + 1, but the controller is given the index counted from zero.
        connect(node, &QAbstractButton::clicked, this, [this, index] { m_controller->goToStep(index); });
        line->addWidget(node);
    }
    line->addStretch();
    return row;
}

QString FormEntryScreen::mainButtonText() const
{
    const FormEntryView view = m_controller->view();
    // Saving takes precedence over the rest, so the last step reads "Saving…" and not "Submit"
    // while the work runs.
    if (view.saving)
        return QStringLiteral("Saving…");
    if (view.isLast)
        return view.editing ? QStringLiteral("Save") : QStringLiteral("Submit");
    return QStringLiteral("Next");
}

QWidget* FormEntryScreen::buildBottomBar(const BarLook& view)
{
    auto* bar = new QWidget(m_bottomHost);
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // The upper row holds what the main button does not offer. A new entry has "Save for later"
    // and, before the last step, "Submit now"; a correction has "Save" before the last step. On
    // the last step of a correction the main button already says "Save", so the row is left out.
    if (!view.editing || !view.isLast) {
        auto* first = new QHBoxLayout;
        if (!view.editing) {
            auto* later = new QPushButton(QStringLiteral("Save for later"), bar);
            later->setObjectName(QStringLiteral("form-entry-save-for-later"));
            later->setProperty("variant", "outlined");
            later->setMinimumHeight(48);
            later->setEnabled(!view.saving);
            connect(later, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller->saveDraftAndClose()); });
            first->addWidget(later);
        }
        first->addStretch();
        if (!view.isLast) {
            auto* now = new QPushButton(view.editing ? QStringLiteral("Save") : QStringLiteral("Submit now"), bar);
            now->setObjectName(QStringLiteral("form-entry-submit-now"));
            now->setProperty("variant", "outlined");
            now->setMinimumHeight(48);
            now->setEnabled(!view.saving);
            connect(now, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller->submit()); });
            first->addWidget(now);
        }
        rows->addLayout(first);
    }
    auto* nav = new QHBoxLayout;
    if (view.step > 0) {
        auto* back = new QPushButton(posIcon(PosIcon::arrowBack), QStringLiteral("Back"), bar);
        back->setObjectName(QStringLiteral("form-entry-back"));
        back->setProperty("variant", "text");
        back->setMinimumHeight(48);
        connect(back, &QPushButton::clicked, this, [this] { m_controller->back(); });
        nav->addWidget(back);
    }
    nav->addStretch();
    const auto status = static_cast<DictationStatus>(view.dictation);
    auto* speak = new QPushButton(bar);
    speak->setObjectName(QStringLiteral("form-entry-speak"));
    speak->setMinimumHeight(48);
    // Voice work in progress outranks the recording state, so the button shows a spinner and
    // cannot be pressed. It has no text then, hence the minimum width that keeps it from
    // shrinking.
    if (view.voiceBusy || status == DictationStatus::transcribing) {
        speak->setEnabled(false);
        speak->setMinimumWidth(96);
        auto* ring = new QHBoxLayout(speak);
        ring->addWidget(new ProgressSpinner(18, m_container.read(clockProvider), speak), 0, Qt::AlignCenter);
    } else if (status == DictationStatus::recording) {
        speak->setText(QStringLiteral("Done"));
        speak->setProperty("tone", QStringLiteral("danger"));
    } else {
        speak->setText(QStringLiteral("Speak"));
        speak->setEnabled(!view.saving);
    }
    // Speak and Done share one handler; which of the two a press means is left to the controller.
    connect(speak, &QPushButton::clicked, this, [this] { m_tasks.start(m_controller->onVoiceMic()); });
    nav->addWidget(speak);
    nav->addStretch();
    // Every rebuild of the bar makes a new main button and points the member at it, so the pointer
    // should not be kept elsewhere.
    m_mainButton = new QPushButton(mainButtonText(), bar);
    m_mainButton->setObjectName(QStringLiteral("form-entry-next"));
    m_mainButton->setMinimumHeight(48);
    m_mainButton->setEnabled(!view.saving);
    if (view.saving) {
        auto* ring = new QHBoxLayout(m_mainButton);
        ring->setContentsMargins(12, 0, 0, 0);
        ring->addWidget(new ProgressSpinner(16, m_container.read(clockProvider), m_mainButton), 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_mainButton->setMinimumWidth(140);
    }
    if (!view.isLast)
        m_mainButton->setIcon(posIcon(PosIcon::arrowForward));
    // Also the handler when the button reads "Submit" or "Save": the screen always asks for
    // next(), and what that means on the last step is up to the controller.
    connect(m_mainButton, &QPushButton::clicked, this, [this] { m_controller->next(); });
    nav->addWidget(m_mainButton);
    rows->addLayout(nav);
    return bar;
}

// Brings the existing wizard widgets in line with the view without replacing the editors, so focus
// and cursor survive. It runs after every rebuild as well as on its own, so each step must give
// the same result when repeated.
void FormEntryScreen::updateWizard(const FormEntryView& view)
{
    m_bar->setTitle(view.title);
    const DictationState dictation = m_container.read(dictationControllerProvider);
    // The strip stays up after dictation has gone idle for as long as the controller is still
    // working on the spoken text; in that phase it says the form is being filled.
    const bool voiceOn = dictation.status != DictationStatus::idle || view.voiceBusy;
    if (m_voiceStrip) {
        m_voiceStrip->setVisible(voiceOn);
        QString shown = dictation.status == DictationStatus::recording
                            ? QStringLiteral("Listening… tap Done when you have finished")
                            : QStringLiteral("Filling the form…");
        if (!dictation.liveText.isEmpty())
            shown += QLatin1Char('\n') + transcriptShown(dictation.liveText);
        m_voiceStrip->setText(shown);
    }
    if (m_speakHint)
        m_speakHint->setVisible(m_controller->showSpeakHint(dictation.status == DictationStatus::idle));
    if (m_completedByError)
        m_completedByError->setVisible(view.missingIds.contains(FormEntryController::completedByKey));
    if (m_completedBy) {
        m_completedBy->setProperty("error", view.missingIds.contains(FormEntryController::completedByKey));
        const QString stored = m_controller->text(FormEntryController::completedByKey);
        // Written only when different, because setText() moves the cursor to the end; doing it on
        // every redraw would throw the cursor there while somebody corrects the middle of a name.
        if (m_completedBy->text() != stored)
            m_completedBy->setText(stored);
    }
    if (m_recordDay) {
        m_recordDay->setAccessibleName(view.recordDayLabel);
        m_recordDayText->setText(view.recordDayLabel);
        m_lateTag->setVisible(view.late);
        m_lateLine->setVisible(view.late);
        m_lateLine->setText(QStringLiteral("Filed today, recorded against ") + view.recordDayLabel);
    }
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it)
        if (it.value())
            it.value()->setMissing(view.missingIds.contains(it.key()));
    // One constant key is enough, since both lists below hold at most one item.
    const auto body = [](const auto&) { return QStringLiteral("body"); };
    if (m_stepHost) {
        if (!m_steps)
            m_steps.emplace(m_stepHost->layout());
        m_stepHost->setVisible(view.sectionCount >= 2);
        // A form with a single section has nothing to navigate, so it gets an empty list and no
        // indicator; the host is hidden too, so its margins leave no gap.
        m_steps->set(view.sectionCount >= 2 ? QList<StepsLook>{stepsLook(view)} : QList<StepsLook>{}, body,
                     [this](const StepsLook& look) { return buildStepIndicator(look); });
    }
    if (m_bottomHost) {
        if (!m_bottomBar)
            m_bottomBar.emplace(m_bottomHost->layout());
        // Gathers the state the bar is built from into one value. Anything new that should alter
        // the bar belongs in BarLook, so that set() is given it along with the rest.
        const BarLook look{.editing = view.editing,
                           .isLast = view.isLast,
                           .saving = view.saving,
                           .voiceBusy = view.voiceBusy,
                           .step = view.step,
                           .dictation = static_cast<int>(dictation.status)};
        m_bottomBar->set({look}, body, [this](const BarLook& shown) { return buildBottomBar(shown); });
    }
}

// For texts changed other than by typing in the editor: the editors reload immediately, and the
// rest of the screen follows in the queued redraw.
void FormEntryScreen::textsChanged()
{
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it)
        if (it.value())
            it.value()->refresh();
    redraw();
}

// Stores the answer at once but draws later. An answer can change which fields are visible and so
// cause a rebuild, which would remove the editor that is calling.
void FormEntryScreen::setValue(const QString& fieldId, const QJsonValue& value)
{
    m_controller->setAnswer(fieldId, value);
    redraw();
}

void FormEntryScreen::setMediaBusy(const QString& fieldId, bool busy)
{
    if (busy)
        m_mediaBusy.insert(fieldId);
    else
        m_mediaBusy.remove(fieldId);
}

// Gives null for a field that is not on the step being shown, and for an editor already destroyed.
FieldEditor* FormEntryScreen::shownEditor(const QString& fieldId) const
{
    return m_editors.value(fieldId).data();
}

void FormEntryScreen::showMessage(const FormEntryMessage& message)
{
    QWidget* on = m_window ? m_window.data() : window();
    SnackBar* bar = SnackBar::showOn(on, message.text,
                                     message.tone == FormEntryMessage::Tone::success ? SnackBar::Tone::success
                                                                                      : SnackBar::Tone::plain);
    if (!message.actionLabel.isEmpty()) {
        // Copied out because the message is a reference and the button may be pressed long after
        // this returns. The lambda does not capture the screen, so the action still works when the
        // screen has gone.
        std::function<void()> action = message.action;
        const std::optional<QString> record = message.openRecordId;
        // The router is found now, while the screen can still ask for it, and held weakly. At the
        // press the message's own action runs first, then the record is opened if the router still
        // exists.
        QPointer<Router> router = m_router ? m_router : QPointer<Router>(m_routerOf ? m_routerOf() : nullptr);
        bar->withAction(message.actionLabel, [action, record, router] {
            if (action)
                action();
            if (record && router)
                router->pushNamed(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), *record}});
        });
    }
    if (message.keptUntilDismissed)
        bar->keepUntilDismissed();
    else
        bar->lastFor(message.shownFor, m_container.read(clockProvider));
}

void FormEntryScreen::hideMessage()
{
    QWidget* on = m_window ? m_window.data() : window();
    if (SnackBar* bar = on->findChild<SnackBar*>())
        bar->dismiss();
}

// Sets m_closing first: from then on render() does nothing and mayClose() answers true, so no
// further question is asked. With a record id the route is popped with that id as its result,
// otherwise with none.
void FormEntryScreen::leave(std::optional<QString> recordId)
{
    m_closing = true;
    if (!m_router && m_routerOf)
        m_router = m_routerOf();
    if (!m_router)
        return;
    // Out of the running step: the pop takes this screen down.
    QTimer::singleShot(0, m_router.data(), [router = m_router, recordId] {
        if (!router || !router->canPop())
            return;
        if (recordId)
            router->popWith(QVariant(*recordId));
        else
            router->pop();
    });
}

void FormEntryScreen::close(std::optional<QString> recordId)
{
    m_window = window();
    leave(std::move(recordId));
}

void FormEntryScreen::scrollToField(const QString& id)
{
    // Delayed so that a rebuild queued earlier can put the field's editor in place first; the
    // target is looked up when the timer fires, not when the call is made.
    QTimer::singleShot(0, this, [this, id] {
        if (!m_scroll)
            return;
        // The name field is scrolled to by its surrounding box, which brings the label above it
        // and the "Required" line below it into view.
        QWidget* target = id == FormEntryController::completedByKey
                              ? (m_completedBy ? m_completedBy->parentWidget() : nullptr)
                              : static_cast<QWidget*>(m_editors.value(id).data());
        // A field on another step has no editor here, and the request is then dropped quietly. The
        // ancestor test guards the position calculation, which makes sense only for a widget
        // inside the scrolled content.
        if (!target || !m_scroll->widget() || !m_scroll->widget()->isAncestorOf(target))
            return;
        m_tasks.start(easeScrollTo(m_scroll, tenthFromTop(*m_scroll, *target), std::chrono::milliseconds(250),
                                   m_container.read(clockProvider), m_tasks.token()));
    });
}

QCoro::Task<std::optional<QString>> FormEntryScreen::askAmendmentReason(int changedFields)
{
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("form-entry-reason"));
    box->setPlaceholderText(QStringLiteral("e.g. dry goods, temperature not applicable"));
    // askChoice() gives the field to a dialog that deletes itself on closing, so it is watched
    // through a QPointer instead of being relied on afterwards.
    QPointer<QLineEdit> typed = box;
    const std::optional<int> choice = co_await askChoice(
        this, m_tasks.token(), QStringLiteral("Why the correction?"),
        QString::number(changedFields) + (changedFields == 1 ? QStringLiteral(" field") : QStringLiteral(" fields")) +
            QStringLiteral(" changed. The record keeps what it said before, with your name, the time and this reason "
                           "beside it."),
        {QStringLiteral("Cancel"), QStringLiteral("Save correction")}, box, 1);
    // An empty optional also differs from 1, so Cancel, Escape and cancellation all lead to no
    // reason. Choice 1 can be pressed only with text in the field, so the trimmed reason is not
    // empty.
    if (choice != 1 || !typed)
        co_return std::nullopt;
    co_return typed->text().trimmed();
}

// Answers whether the screen may be closed right now. False means "not yet": the question is put
// to the user, and an agreeing answer closes the screen later through leave(). Pages other than
// the wizard close freely.
bool FormEntryScreen::mayClose()
{
    if (m_closing || m_controller->view().page != FormEntryView::Page::wizard)
        return true;
    if (m_controller->mayLeaveAtOnce())
        return true;
    // Repeated attempts to close while the question is open do not stack a second dialog on the
    // first.
    if (!m_asking)
        m_tasks.start(confirmLeave());
    return false;
}

QCoro::Task<void> FormEntryScreen::confirmLeave()
{
    // Taken before the first wait, because the screen may be gone when the coroutine resumes.
    // After each wait the token is checked before any member is touched, and new waits added here
    // need the same check.
    const CancellationToken alive = m_tasks.token();
    const FormEntryController::LeaveQuestion question = m_controller->leaveQuestion();
    if (question == FormEntryController::LeaveQuestion::none) {
        leave(std::nullopt);
        co_return;
    }
    m_asking = true;
    if (question == FormEntryController::LeaveQuestion::discardChanges) {
        const std::optional<int> choice =
            co_await askChoice(this, alive, QStringLiteral("Discard changes?"),
                               QStringLiteral("This record will stay as it was filed."),
                               {QStringLiteral("Keep editing"), QStringLiteral("Discard")});
        if (alive.isCancelled())
            co_return;
        m_asking = false;
        // Button 1 is "Discard". "Keep editing" and closing the dialog without an answer both fall
        // through and leave the correction open.
        if (choice == 1) {
            m_controller->discardCorrection();
            leave(std::nullopt);
        }
        co_return;
    }
    const std::optional<int> choice = co_await askChoice(
        this, alive, QStringLiteral("Finish this later?"),
        QStringLiteral("Your answers are kept as a draft. Nothing is filed and no check is marked done until you submit it."),
        {QStringLiteral("Keep filling"), QStringLiteral("Discard"), QStringLiteral("Save for later")});
    if (alive.isCancelled())
        co_return;
    m_asking = false;
    if (choice == 2) {
        // The screen leaves only if the draft was saved; on a false result it stays open with the
        // answers still in it.
        if (co_await m_controller->saveDraft(true) && !alive.isCancelled())
            leave(std::nullopt);
    } else if (choice == 1) {
        co_await m_controller->discardDraft();
        if (!alive.isCancelled())
            leave(std::nullopt);
    }
}

QCoro::Task<void> FormEntryScreen::pickRecordDay()
{
    const CancellationToken alive = m_tasks.token();
    // Today comes from the clock provider, the same source the spinners and timed messages use, so
    // a replaced clock also governs the day handed to the picker.
    const QDate today = m_container.read(clockProvider).now().date();
    const std::optional<QDate> picked =
        co_await pickDay(this, m_controller->recordDay(), m_controller->earliestRecordDay(), today,
                         QStringLiteral("form-entry-day-picker"));
    if (alive.isCancelled() || !picked)
        co_return;
    m_controller->setRecordDay(*picked);
}

}  // namespace brelvo
