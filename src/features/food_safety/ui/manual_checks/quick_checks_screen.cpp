/*
 * Walks through the fridges by index, over a list that is fixed once it has loaded. go() is the
 * way from page to page: it stores what was typed, brings back what the target page held, and ends
 * in follow(), which sets the controls from the current state. Handlers therefore change members
 * first and call follow() after. save() checks the input and leaves the filing to saveCurrent();
 * onSpeak() records, then fills the temperature box. Both are coroutines started in m_tasks, and
 * after a co_await they look at the cancellation token before touching a member, since the screen
 * may be gone by then.
 */
#include "features/food_safety/ui/manual_checks/quick_checks_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/ai/services/dictation_controller.h"
#include "features/food_safety/services/food_safety_service.h"
#include "features/food_safety/services/spoken_temperature.h"
#include "features/food_safety/ui/temperature_input_field.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimeZone>
#include <QToolButton>

#include <array>
#include <cmath>

namespace brelvo {

namespace {

constexpr char16_t kQuickChecksGlyph = 0xeb47;

// The order counts twice: the chips are laid out in it, and follow() matches m_chips[index] to the
// action at the same index. Both sides come from this one array, so an action added here gets its
// chip and its checked state together.
constexpr std::array kQuickCheckActions{CorrectiveActionType::recheck,     CorrectiveActionType::adjustUnit,
                                        CorrectiveActionType::moveFood,    CorrectiveActionType::callService,
                                        CorrectiveActionType::discard,     CorrectiveActionType::other};

}  // namespace

// The button is created in the call to the base class, so no pointer to it is at hand here.
// findChild() gets it back, which relies on the guide having made it its child by the time this
// body runs and on it being the first push button found.
NoFridges::NoFridges(FsNav nav, QWidget* parent)
    : FsEmptyGuide(kQuickChecksGlyph, QStringLiteral("Add your fridges first"),
                   QStringLiteral("This form asks for each fridge and freezer in turn, with its safe range. Add them "
                                  "once and they are here every time."),
                   {}, new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("Add fridges")), parent)
{
    setObjectName(QStringLiteral("fridge-none"));
    m_add = findChild<QPushButton*>();
    m_add->setObjectName(QStringLiteral("fridge-add-units"));
    m_add->setMinimumHeight(48);
    connect(m_add, &QPushButton::clicked, this, [nav = std::move(nav)] { nav.to(QStringLiteral("foodSafetyUnits")); });
}

OutOfRange::OutOfRange(QWidget* parent)
    : QWidget(parent),
      m_banner(new StatusBanner(StatusTone::fail, QStringLiteral("Outside the safe range."),
                                {.icon = StatusIcon::warningTriangle}))
{
    setObjectName(QStringLiteral("fridge-out-of-range"));
    auto* line = new QVBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    // The banner is created without a parent; adding it to the layout makes it a child of this
    // widget, which then deletes it.
    line->addWidget(m_banner);
}

// Most widgets start without a parent and get one when a layout, the stack or a scroll area takes
// them in. The nav argument is moved into m_nav, so whatever needs it later, such as NoFridges,
// has to read m_nav; that works because m_nav is declared ahead of m_noFridges.
QuickChecksScreen::QuickChecksScreen(ProviderContainer& container, bool startWithVoice, FsNav nav, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_nav(std::move(nav)),
      m_startWithVoice(startWithVoice),
      m_close(iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("fridge-close"), TextTone::barInk)),
      m_body(new QStackedWidget),
      m_error(new QLabel),
      m_noFridges(new NoFridges(m_nav)),
      m_unitBody(new QWidget),
      m_progress(new QProgressBar),
      m_area(clearScrollArea(QStringLiteral("fridge-scroll"), Qt::Vertical)),
      m_positionLine(new QLabel),
      m_name(new QLabel),
      m_location(new QLabel),
      m_range(new QLabel),
      m_last(new QLabel),
      m_speakHolder(new QWidget),
      m_speak(new QPushButton),
      m_actionPart(new QWidget),
      m_actionHeading(new QLabel(QStringLiteral("What did you do?"))),
      m_actionMissing(new QLabel(QStringLiteral("Pick what you did before saving."))),
      m_notes(new QPlainTextEdit),
      m_skip(new QPushButton(QStringLiteral("Skip this one"))),
      m_voiceStrip(new QFrame),
      m_back(new QPushButton(posIcon(PosIcon::arrowBack, TextTone::accent), QStringLiteral("Back"))),
      m_save(new QPushButton),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "QuickChecksScreen"))
{
    setObjectName(screens::quickChecksScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBarFrame(nullptr, QStringLiteral("Fridge temperatures"), this);
    bar->addTrailing(new ConnectivityDot(container));
    bar->addTrailing(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    column->addWidget(bar);
    column->addWidget(m_body, 1);

    // The loading page goes into the stack first, and a QStackedWidget shows its first page until
    // told otherwise.
    setupStates();
    // The unit's page.
    auto* unitColumn = new QVBoxLayout(m_unitBody);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    unitColumn->setSpacing(0);
    m_progress->setObjectName(QStringLiteral("fridge-progress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    unitColumn->addWidget(m_progress);

    auto* page = new QWidget;
    auto* lines = new QVBoxLayout(page);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    setupUnitDetails(lines);
    setupActionPart(lines);
    setupNotes(lines);
    lines->addStretch(1);
    m_area->setWidget(new FsContentWidth(page, 600, QMargins(16, 16, 16, 16)));
    unitColumn->addWidget(m_area, 1);

    setupVoiceStrip(unitColumn);
    setupBottomBar(unitColumn);
    m_body->addWidget(m_unitBody);

    // Watching starts only after the setup methods have run: buildWalk() and follow() use
    // m_temperature, m_transcribing and m_saveSpinner, which have no value before that. The direct
    // buildWalk() call shows whatever state the provider already has instead of waiting for its
    // next change.
    m_consumer.watch(unitCheckStatusesProvider, [this](const AsyncValue<QList<UnitCheckStatus>>&) { buildWalk(); });
    m_consumer.watch(dictationControllerProvider, [this](const DictationState&) { follow(); });
    buildWalk();
}

// The pages before a unit shows: loading, a failure, no fridges yet.
void QuickChecksScreen::setupStates()
{
    auto* loading = new QWidget;
    auto* loadingLine = new QVBoxLayout(loading);
    auto* spinner = new ProgressSpinner(36, m_container.read(clockProvider));
    spinner->setObjectName(QStringLiteral("fridge-loading"));
    loadingLine->addWidget(spinner, 0, Qt::AlignCenter);
    m_loading = loading;
    m_body->addWidget(loading);

    m_error->setObjectName(QStringLiteral("fridge-error"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setContentsMargins(24, 24, 24, 24);
    setTextRole(m_error, TextRole::bodyLarge, TextTone::danger);
    m_body->addWidget(m_error);

    auto* guideHolder = clearScrollArea(QStringLiteral("fridge-none-scroll"), Qt::Vertical);
    guideHolder->setWidget(new FsContentWidth(m_noFridges, 600, QMargins(16, 16, 16, 16)));
    // The stack's page is the scroll area, not the guide inside it, and setCurrentWidget() takes
    // only a direct page. Hence m_empty is kept beside m_noFridges.
    m_empty = guideHolder;
    m_body->addWidget(guideHolder);
}

// The unit's name, place and range, its last reading, the temperature and "Speak it".
void QuickChecksScreen::setupUnitDetails(QVBoxLayout* lines)
{
    m_positionLine->setObjectName(QStringLiteral("fridge-position"));
    setTextRole(m_positionLine, TextRole::bodySmall, TextTone::muted);
    lines->addWidget(m_positionLine);
    m_name->setObjectName(QStringLiteral("fridge-name"));
    m_name->setWordWrap(true);
    setTextRole(m_name, TextRole::headlineSmall, TextTone::ink, QFont::Bold);
    lines->addWidget(m_name);
    m_location->setObjectName(QStringLiteral("fridge-location"));
    m_location->setWordWrap(true);
    setTextRole(m_location, TextRole::bodyMedium, TextTone::muted);
    lines->addWidget(m_location);
    m_range->setObjectName(QStringLiteral("fridge-range"));
    m_range->setWordWrap(true);
    setTextRole(m_range, TextRole::bodyLarge, TextTone::ink);
    lines->addWidget(m_range);
    m_last->setObjectName(QStringLiteral("fridge-last"));
    m_last->setWordWrap(true);
    setTextRole(m_last, TextRole::bodySmall, TextTone::muted);
    lines->addWidget(m_last);

    QFont large = textFont(TextRole::headlineSmall, font());
    large.setWeight(QFont::DemiBold);
    m_temperature = new TemperatureInputField({.label = QStringLiteral("Temperature"),
                                               .validator = [](const QString& text) { return quickCheckTemperatureError(text); },
                                               .textFont = large});
    m_temperature->setObjectName(QStringLiteral("fridge-temperature"));
    lines->addWidget(m_temperature);
    // Each change of the text, typed or set by code, runs follow(), so the corrective action part
    // comes and goes with the reading while it is being typed.
    connect(m_temperature->box(), &QLineEdit::textChanged, this, [this] { follow(); });

    auto* speakLine = new QHBoxLayout(m_speakHolder);
    speakLine->setContentsMargins(0, 0, 0, 0);
    m_speak->setObjectName(QStringLiteral("fridge-speak"));
    m_speak->setMinimumHeight(48);
    m_speak->setAutoDefault(false);
    connect(m_speak, &QPushButton::clicked, this, [this] { speak(); });
    speakLine->addWidget(m_speak);
    m_transcribing = new ProgressSpinner(24, m_container.read(clockProvider));
    m_transcribing->setObjectName(QStringLiteral("fridge-transcribing"));
    speakLine->addWidget(m_transcribing);
    speakLine->addStretch(1);
    lines->addWidget(m_speakHolder);
}

// Out of range: what was done about it.
void QuickChecksScreen::setupActionPart(QVBoxLayout* lines)
{
    m_actionPart->setObjectName(QStringLiteral("fridge-action-part"));
    auto* actionLines = new QVBoxLayout(m_actionPart);
    actionLines->setContentsMargins(0, 4, 0, 4);
    actionLines->setSpacing(8);
    actionLines->addWidget(new OutOfRange);
    m_actionHeading->setObjectName(QStringLiteral("fridge-action-heading"));
    setTextRole(m_actionHeading, TextRole::titleMedium, TextTone::ink);
    actionLines->addWidget(m_actionHeading);
    auto* chipRow = new QWidget;
    auto* flow = new FlowLayout(8, 8, chipRow);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const CorrectiveActionType action : kQuickCheckActions) {
        auto* chip = new PosChip(displayName(action));
        chip->setObjectName(QStringLiteral("fridge-action"));
        chip->setCheckable(true);
        // A checkable chip flips itself on a click. choose() ends in follow(), which sets the
        // checks again from m_action, so one chip at most stays checked and a second tap on the
        // chosen one leaves it chosen.
        connect(chip, &PosChip::clicked, this, [this, action] { choose(action); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    actionLines->addWidget(chipRow);
    m_actionMissing->setObjectName(QStringLiteral("fridge-action-missing"));
    m_actionMissing->setWordWrap(true);
    setTextRole(m_actionMissing, TextRole::bodySmall, TextTone::danger);
    actionLines->addWidget(m_actionMissing);
    lines->addWidget(m_actionPart);
}

void QuickChecksScreen::setupNotes(QVBoxLayout* lines)
{
    auto* notesLabel = new QLabel(QStringLiteral("Notes (optional)"));
    notesLabel->setObjectName(QStringLiteral("fridge-notes-label"));
    setTextRole(notesLabel, TextRole::bodySmall, TextTone::muted);
    lines->addWidget(notesLabel);
    m_notes->setObjectName(QStringLiteral("fridge-notes"));
    m_notes->setAccessibleName(QStringLiteral("Notes (optional)"));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    const int lineHeight = m_notes->fontMetrics().lineSpacing();
    // Room for two lines of text plus the document margin and the frame on both sides, and 8 to
    // spare. With a line spacing of 17, a margin of 4 and a frame of 1 that is 34 + 8 + 2 + 8 =
    // 52.
    m_notes->setFixedHeight(2 * lineHeight + 2 * int(m_notes->document()->documentMargin()) + 2 * m_notes->frameWidth() + 8);
    lines->addWidget(m_notes);

    m_skip->setObjectName(QStringLiteral("fridge-skip"));
    m_skip->setProperty("variant", "text");
    m_skip->setMinimumHeight(48);
    m_skip->setAutoDefault(false);
    connect(m_skip, &QPushButton::clicked, this, [this] { skip(); });
    lines->addWidget(m_skip, 0, Qt::AlignLeft);
}

void QuickChecksScreen::setupVoiceStrip(QVBoxLayout* unitColumn)
{
    m_voiceStrip->setObjectName(QStringLiteral("fridge-listening"));
    m_voiceStrip->setProperty("card", true);
    auto* stripLine = new QHBoxLayout(m_voiceStrip);
    stripLine->setContentsMargins(16, 12, 16, 12);
    auto* stripText = new QLabel(QStringLiteral("Listening… say the temperature, then tap Done"));
    stripText->setObjectName(QStringLiteral("fridge-listening-text"));
    stripText->setWordWrap(true);
    setTextRole(stripText, TextRole::bodyMedium, TextTone::ink);
    stripLine->addWidget(stripText, 1);
    unitColumn->addWidget(m_voiceStrip);
}

// "Back" and "Save" under the unit.
void QuickChecksScreen::setupBottomBar(QVBoxLayout* unitColumn)
{
    auto* bottom = new QWidget;
    auto* bottomLine = new QHBoxLayout(bottom);
    bottomLine->setContentsMargins(0, 0, 0, 0);
    bottomLine->setSpacing(8);
    m_back->setObjectName(QStringLiteral("fridge-back"));
    m_back->setProperty("variant", "text");
    m_back->setMinimumHeight(48);
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!m_saving && m_position > 0)
            go(m_position - 1);
    });
    bottomLine->addWidget(m_back);
    bottomLine->addStretch(1);
    m_save->setObjectName(QStringLiteral("fridge-save"));
    m_save->setMinimumHeight(48);
    m_save->setAutoDefault(false);
    // The spinner lives inside the button, at its left edge. follow() takes the button's icon away
    // while saving and shows the spinner in its stead.
    m_saveSpinner = new ProgressSpinner(18, m_container.read(clockProvider), m_save);
    auto* spinnerLine = new QHBoxLayout(m_save);
    spinnerLine->setContentsMargins(16, 0, 0, 0);
    spinnerLine->addWidget(m_saveSpinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bottomLine->addWidget(m_save, 0);
    unitColumn->addWidget(new FsContentWidth(bottom, 600, QMargins(16, 8, 16, 16)));
}

QuickChecksScreen::~QuickChecksScreen() = default;

// Compares the stack's current page with the known ones; what is left over is the page without
// fridges.
QString QuickChecksScreen::shownBody() const
{
    const QWidget* shown = m_body->currentWidget();
    if (shown == m_loading)
        return QStringLiteral("loading");
    if (shown == m_error)
        return QStringLiteral("error");
    if (shown == m_unitBody)
        return QStringLiteral("unit");
    return QStringLiteral("empty");
}

QString QuickChecksScreen::errorText() const
{
    return m_body->currentWidget() == m_error ? m_error->text() : QString();
}

QString QuickChecksScreen::positionText() const
{
    return m_positionLine->text();
}

QString QuickChecksScreen::unitNameText() const
{
    return m_name->text();
}

QString QuickChecksScreen::locationText() const
{
    // isVisibleTo() tells whether the label would show if the screen did, so the answer is right
    // even before the screen is on display. A label hidden by showUnit() reads as empty.
    return m_location->isVisibleTo(this) ? m_location->text() : QString();
}

QString QuickChecksScreen::rangeText() const
{
    return m_range->text();
}

QString QuickChecksScreen::lastCheckedText() const
{
    return m_last->isVisibleTo(this) ? m_last->text() : QString();
}

// Runs on each change of the unit list until the list has been taken over once. Loading and
// failure leave m_walkBuilt false, so a list that arrives after a failure still opens the walk;
// once it is built, later changes are ignored and the page being filled in stays put.
void QuickChecksScreen::buildWalk()
{
    if (m_walkBuilt)
        return;
    const AsyncValue<QList<UnitCheckStatus>>& statuses = m_container.read(unitCheckStatusesProvider);
    if (statuses.isLoading()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (statuses.hasError()) {
        m_error->setText(failureAfterLead(QStringLiteral("Could not load your fridges: "), statuses.error()));
        m_body->setCurrentWidget(m_error);
        return;
    }
    // Fixed for the visit: saves make the list come again in another order.
    m_walkBuilt = true;
    m_walk = quickCheckWalk(statuses.value(), m_container.read(clockProvider).now());
    if (m_walk.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_body->setCurrentWidget(m_unitBody);
    // For this first call the old and the new page are both 0: go() stores the empty inputs and
    // reads them straight back, then shows the unit.
    go(0);
    // Recording starts only when a unit is on show, so there is a box to take the reading.
    if (m_startWithVoice) {
        m_startWithVoice = false;
        m_tasks.start(onSpeak());
    }
}

// Files the inputs under the page's index, replacing what was stored for it before. m_position
// must still be the page being left when this runs.
void QuickChecksScreen::keepPage()
{
    m_pages.insert(m_position, Page{.temperature = m_temperature->box()->text(),
                                    .notes = m_notes->toPlainText(),
                                    .action = m_action});
}

// The old page is kept before m_position changes, or its text would land under the new index.
// Leaving page 0 with "4" typed stores "4" at 0; page 1, not seen before, yields a default Page
// and so empty inputs; going back to 0 stores page 1 and puts "4" in the box again. The index must
// lie within the walk.
void QuickChecksScreen::go(int index)
{
    keepPage();
    m_position = index;
    const Page page = m_pages.value(index);
    // Setting the text can run follow() at once, while m_action and the labels still belong to the
    // old page. The follow() at the end of this method puts that right.
    m_temperature->box()->setText(page.temperature);
    m_temperature->setErrorText({});
    m_notes->setPlainText(page.notes);
    m_action = page.action;
    m_missingAction = false;
    showUnit();
    follow();
}

void QuickChecksScreen::showUnit()
{
    const QuickCheckUnitView view =
        quickCheckUnitViewOf(m_walk, m_position, m_container.read(clockProvider).now());
    m_progress->setRange(0, int(m_walk.size()));
    // The unit on show counts as reached: the third of five sets 3 of 5, and the last one fills
    // the bar.
    m_progress->setValue(m_position + 1);
    m_positionLine->setText(view.position);
    m_name->setText(view.name);
    m_location->setText(view.location);
    m_location->setVisible(!view.location.isEmpty());
    m_range->setText(view.range);
    m_last->setText(view.lastChecked);
    m_last->setVisible(!view.lastChecked.isEmpty());
    // The pages share one scroll area, so without this a new unit would open as far down as the
    // last one was left.
    m_area->verticalScrollBar()->setValue(0);
}

// Empty or unreadable text counts as not out of range, so the action part stays hidden until there
// is a number to judge. Text that is no reading is left to the field's validator in save().
bool QuickChecksScreen::typedOutOfRange() const
{
    if (m_walk.isEmpty())
        return false;
    const std::optional<double> reading = quickCheckReading(m_temperature->box()->text());
    return reading && !TemperatureCheck::inRange(m_walk.at(m_position).unit, *reading);
}

// Sets the controls from m_position, m_action, m_missingAction, m_saving and the dictation status,
// without changing what the user entered. It runs on each keystroke and each dictation change, so
// it can be called at any time once a walk exists; before that it does nothing.
void QuickChecksScreen::follow()
{
    if (m_walk.isEmpty())
        return;
    const DictationStatus dictation = m_container.read(dictationControllerProvider).status;
    const bool last = m_position == m_walk.size() - 1;

    m_actionPart->setVisible(typedOutOfRange());
    setTextTone(m_actionHeading, m_missingAction ? TextTone::danger : TextTone::ink);
    m_actionMissing->setVisible(m_missingAction);
    // m_action is optional, and an empty one equals no action, so a page without a choice unchecks
    // them all.
    for (int index = 0; index < m_chips.size(); ++index)
        m_chips[index]->setChecked(m_action == kQuickCheckActions[size_t(index)]);

    m_speak->setVisible(dictation != DictationStatus::transcribing);
    m_transcribing->setVisible(dictation == DictationStatus::transcribing);
    // The level moves many times a second while recording; the button changes only with the status.
    const bool recording = dictation == DictationStatus::recording;
    // m_shownRecording starts empty, which differs from both true and false, so the first call
    // always styles the button.
    if (m_shownRecording != recording) {
        m_shownRecording = recording;
        m_speak->setProperty("variant", recording ? QVariant() : QVariant(QStringLiteral("tonal")));
        m_speak->setProperty("tone", recording ? QVariant(QStringLiteral("danger")) : QVariant());
        // A style sheet rule that depends on a dynamic property is not looked up again when the
        // property changes; unpolish and polish make the style do so. An invalid QVariant above
        // removes its property.
        m_speak->style()->unpolish(m_speak);
        m_speak->style()->polish(m_speak);
    }
    if (recording) {
        m_speak->setText(QStringLiteral("Done"));
        m_speak->setIcon(posIcon(PosIcon::stop, TextTone::onAccent));
        m_speak->setEnabled(true);
    } else {
        m_speak->setText(QStringLiteral("Speak"));
        m_speak->setIcon(posIcon(PosIcon::mic, TextTone::ink));
        // While recording the button stays enabled even during a save, so that the recording can
        // be stopped; a new one has to wait until the save is over. speak() keeps to the same
        // rule.
        m_speak->setEnabled(!m_saving);
    }
    m_voiceStrip->setVisible(dictation == DictationStatus::recording);

    m_skip->setEnabled(!m_saving);
    m_back->setVisible(m_position > 0);
    m_back->setEnabled(!m_saving);
    m_save->setText(last ? QStringLiteral("Save and finish") : QStringLiteral("Save and next"));
    m_save->setIcon(m_saving ? QIcon() : posIcon(last ? PosIcon::check : PosIcon::arrowForward, TextTone::onAccent));
    m_save->setEnabled(!m_saving);
    m_saveSpinner->setVisible(m_saving);
}

void QuickChecksScreen::choose(CorrectiveActionType action)
{
    m_action = action;
    m_missingAction = false;
    follow();
}

// The checks run in this order: no second save while one is under way, then a valid temperature,
// then an action if the reading is out of range. saveCurrent() counts on all three having passed.
void QuickChecksScreen::save()
{
    if (m_saving || m_walk.isEmpty())
        return;
    if (!m_temperature->validate())
        return;
    if (typedOutOfRange() && !m_action) {
        m_missingAction = true;
        follow();
        return;
    }
    m_tasks.start(saveCurrent());
}

// Files the page on show and moves on, or stays on it with a message if filing fails. Unit,
// reading, notes and position are copied before the co_await, so what is filed and noted is what
// was there when Save was pressed.
QCoro::Task<void> QuickChecksScreen::saveCurrent()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const FoodSafetyUnit unit = m_walk.at(m_position).unit;
    // Dereferenced without a check because save() let the text through only after validate(). The
    // validator and quickCheckReading() therefore have to agree on what a number is.
    const double reading = *quickCheckReading(m_temperature->box()->text());
    const bool outOfRange = !TemperatureCheck::inRange(unit, reading);
    const QString notes = m_notes->toPlainText().trimmed();
    const int position = m_position;
    // Set only if this page was filed earlier in the visit; it then holds the index of its row in
    // the record.
    const std::optional<qsizetype> filedRow =
        m_rowOf.contains(position) ? std::optional(m_rowOf.value(position)) : std::nullopt;
    m_saving = true;
    follow();
    std::optional<QString> failure;
    try {
        // Each save passes the visit's record on, so the visit files one record with a row a unit;
        // a unit saved again after Back takes its own row's place.
        FoodSafetyService& service = container.read(foodSafetyServiceProvider);
        // The action goes along only for an out-of-range reading. One picked for 9 and left over
        // after the text was corrected to 4 is not filed if 4 is in range.
        FormEntry prepared = service.prepareReading(unit, reading, outOfRange ? m_action : std::nullopt,
                                                    notes.isEmpty() ? std::nullopt : std::optional(notes), m_record);
        // Nothing filed yet, but an earlier attempt failed: the new entry takes over that
        // attempt's id and times, while its reading, action and notes are the present ones. Once a
        // save succeeds, m_record is set and neither branch applies.
        if (!m_record && m_unfiled) {
            prepared.id = m_unfiled->id;
            prepared.submittedAt = m_unfiled->submittedAt;
            prepared.recordedFor = m_unfiled->recordedFor;
        } else if (!m_record) {
            m_unfiled = prepared;
        }
        QJsonArray rows = prepared.fieldValues.value("units").toArray();
        // The new reading is taken to be the last row. On a first save that index is simply
        // remembered: with two rows filed before, the array has three and row is 2.
        const qsizetype row = filedRow.value_or(rows.size() - 1);
        if (filedRow) {
            // For a page filed before, the last row moves into the old place and the surplus end
            // is dropped. With three rows filed and page row 1 saved again, rows has four entries:
            // rows[3] overwrites rows[1] and three remain, so the indexes in m_rowOf stay right.
            rows[row] = rows.last();
            rows.removeLast();
            prepared = prepared.copyWith({.fieldValues = QJsonObject{{"units", rows}}});
        }
        FormEntry record = co_await service.fileReading(std::move(prepared));
        // The filing may end after the screen has gone, so members are written only if it has not.
        // The record is kept for the next unit's save, and the row index is noted only now, so a
        // failed save does not count in savedCount().
        if (!alive.isCancelled()) {
            m_record = std::move(record);
            m_unfiled.reset();
            m_rowOf.insert(position, row);
        }
        // Done even when the screen has gone, because the record is filed all the same. It goes
        // through the local container reference, not through a member.
        container.invalidate(todaysChecksProvider);
        container.invalidate(recentExceptionsProvider);
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Could not save: "), std::current_exception());
    }
    if (alive.isCancelled())
        co_return;
    // Cleared ahead of go() and follow(), which enable the buttons according to it.
    m_saving = false;
    if (failure) {
        follow();
        tell(*failure, true);
        co_return;
    }
    if (m_position < m_walk.size() - 1)
        go(m_position + 1);
    else
        finish();
}

// Moves on without filing. What was typed is kept by go() for Back, and a row filed earlier for
// this page stays in the record.
void QuickChecksScreen::skip()
{
    if (m_saving || !m_walkBuilt || m_walk.isEmpty())
        return;
    if (m_position < m_walk.size() - 1)
        go(m_position + 1);
    else
        finish();
}

void QuickChecksScreen::finish()
{
    // Makes the unit list load anew with the new readings. This screen's own watcher ignores it,
    // as m_walkBuilt is set by now.
    m_container.invalidate(unitCheckStatusesProvider);
    if (savedCount() > 0)
        SnackBar::showLeaving(this, fridgesSavedMessage(savedCount()), SnackBar::Tone::success)
            ->lastFor(std::chrono::seconds(4), m_container.read(clockProvider));
    close();
}

// Pops once however often it is called; a second pop would take away the page beneath as well. The
// queued call has this screen as its context, so Qt drops it if the screen is deleted first, and
// the lambda carries its own copy of the nav.
void QuickChecksScreen::close()
{
    if (m_closing)
        return;
    m_closing = true;
    // Popped after the work of this press is done: the pop deletes the screen.
    QMetaObject::invokeMethod(
        this, [nav = m_nav] { nav.pop(); }, Qt::QueuedConnection);
}

void QuickChecksScreen::speak()
{
    if (m_saving && m_container.read(dictationControllerProvider).status != DictationStatus::recording)
        return;
    m_tasks.start(onSpeak());
}

// One press starts a recording, the next one stops it and reads the result; during transcription a
// press does nothing. The status is read once, before the first co_await, and decides which half
// runs.
QCoro::Task<void> QuickChecksScreen::onSpeak()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    DictationController& dictation = container.read(dictationControllerProvider.notifier());
    const DictationStatus status = container.read(dictationControllerProvider).status;
    if (status == DictationStatus::transcribing)
        co_return;
    if (status == DictationStatus::recording) {
        const std::optional<QString> transcript = co_await dictation.stopAndTranscribe();
        if (alive.isCancelled())
            co_return;
        // No transcript and one of blanks only are treated alike: the controller's own error is
        // shown if it has one, otherwise the plain message.
        if (!transcript || transcript->trimmed().isEmpty()) {
            tell(container.read(dictationControllerProvider).error.value_or(QStringLiteral("Nothing was heard.")));
            co_return;
        }
        // Nothing is saved by voice alone: the reading waits in the box to be checked.
        if (const std::optional<double> heard = spokenTemperature(*transcript)) {
            // Setting the box also runs follow(), so a spoken reading outside the range brings up
            // the action part just as a typed one does. The old error text is cleared because it
            // belonged to the text replaced.
            m_temperature->box()->setText(quickCheckNumber(*heard));
            m_temperature->setErrorText({});
            tell(QStringLiteral("Heard ") + quickCheckDegrees(*heard) + QStringLiteral(". Check it, then save."));
        } else {
            tell(QStringLiteral("Heard \"") + *transcript + QStringLiteral("\" but no temperature. Say it again or type it."));
        }
        co_return;
    }
    co_await dictation.start();
    if (alive.isCancelled())
        co_return;
    // A failed start is read from the controller's state after the wait, since start() gives no
    // result here.
    if (const std::optional<QString> error = container.read(dictationControllerProvider).error)
        tell(*error, true);
}

void QuickChecksScreen::tell(const QString& text, bool failure)
{
    SnackBar::showOn(this, text, failure ? SnackBar::Tone::danger : SnackBar::Tone::plain)
        ->lastFor(std::chrono::seconds(4), m_container.read(clockProvider));
}

}  // namespace brelvo
