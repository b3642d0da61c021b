/*
 * Turns three per-site providers into one of two cards, or nothing. A change in any of them runs
 * follow(), which picks a look and hands it to showCard(); the builders called there refill the
 * pointers that the accessors read. Taps do not alter the card directly: they navigate, store a
 * flag or start a coroutine in m_tasks, and the card changes once a provider reports back to
 * follow(). m_checklistShown separates a site completed while this widget was showing the steps,
 * which gets the graduation card, from one already complete at first look, which is retired
 * unseen.
 */
#include "features/food_safety/ui/orientation/getting_set_up_card.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/orientation/place_dialog.h"
#include "features/food_safety/ui/orientation/walkthrough_offer.h"
#include "utils/log_categories.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace brelvo {

namespace {

constexpr char16_t kFlagGlyph = 0xe153;

// Returns a function, not a colour, so the fill is solved from whatever tokens the frame passes in
// when it asks.
FsToneFrame::Fill toneFillOf(StatusTone tone)
{
    return [tone](const PosTokens& tokens) { return StatusToneX::solveFor(tone, tokens)->fill; };
}

// One checklist row in both of its states: doneTitle or openTitle is shown by the done flag, and a
// non-empty explanation appears only while the step is open.
struct Step {
    bool done;
    QString doneTitle;
    QString openTitle;
    QString explanation;
};

}  // namespace

// The watches come last because follow() works through m_card, which has to exist by the time a
// first callback can arrive.
GettingSetUpCard::GettingSetUpCard(ProviderContainer& container, FsNav nav, PlaceSavedAction afterPlace,
                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_nav(std::move(nav)),
      m_afterPlace(std::move(afterPlace)),
      m_column(new QVBoxLayout(this)),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "GettingSetUpCard"))
{
    setObjectName(QStringLiteral("fs-getting-set-up"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_card = std::make_unique<KeyedLooks<QWidget, CardLook>>(m_column);
    // Starts hidden, as nothing can be decided until the done flag and the steps both have a
    // value.
    hide();
    // The three callbacks ignore the value they are given. follow() reads the providers afresh, so
    // it does not matter which one changed or in what order.
    m_consumer.watch(setupCardDoneProvider, [this](const auto&) { follow(); });
    m_consumer.watch(setupStepsProvider, [this](const auto&) { follow(); });
    m_consumer.watch(setupCardFoldedProvider, [this](const auto&) { follow(); });
}

QString GettingSetUpCard::countText() const
{
    return m_count ? m_count->text() : QString();
}

// Looks each label up by object name, so every row must hold a QLabel with the name that
// checklistCard() gives it.
QStringList GettingSetUpCard::stepTitles() const
{
    QStringList titles;
    for (const QAbstractButton* row : m_rows)
        titles.append(row->findChild<QLabel*>(QStringLiteral("fs-setup-step-title"))->text());
    return titles;
}

// Matches the shown text exactly, such as "Not now"; null when no button has it.
QPushButton* GettingSetUpCard::graduationButton(const QString& text) const
{
    for (QPushButton* button : m_choices)
        if (button->text() == text)
            return button;
    return nullptr;
}

// Three outcomes, tested in order. With 3 of 4 steps done the checklist shows; when the fourth is
// ticked, m_checklistShown is already true and the graduation card replaces it; the answer stores
// the done flag and the next run hides everything. A widget that meets 4 of 4 at its first look
// hides and queues retire().
void GettingSetUpCard::follow()
{
    // Null while the flag has no value. That hides the card just as a stored true does, so it
    // cannot flash up before the earlier answer is known.
    const bool* done = m_container.read(setupCardDoneProvider).valueOrNull();
    const std::optional<SetupSteps> steps = m_container.read(setupStepsProvider);
    const auto hideAll = [this] {
        // An empty look drops the built card. showCard() returns early for it, so m_shown and the
        // visibility are set here.
        showCard({});
        m_shown = QStringLiteral("hidden");
        hide();
    };
    if (!done || *done || !steps) {
        hideAll();
        return;
    }
    if (!steps->complete()) {
        // Held in memory only and never set back in this class: a new widget over a site that is
        // already complete takes the retire path instead of the graduation one.
        m_checklistShown = true;
        const bool* storedFold = m_container.read(setupCardFoldedProvider).valueOrNull();
        // A fold flag without a value counts as unfolded, so the steps show while it loads.
        showCard({.kind = QStringLiteral("checklist"), .steps = *steps, .folded = storedFold && *storedFold});
        return;
    }
    // Has to be tested before the retire path below. Nothing is stored here; the card stays until
    // graduate() writes the done flag.
    if (m_checklistShown) {
        showCard({.kind = QStringLiteral("graduation")});
        return;
    }
    hideAll();
    // After this turn: every build of a complete card asks, the flag lets one retire it.
    QTimer::singleShot(0, this, [this] { retire(); });
}

// Stores the same two flags as an answered graduation card, so a site that needed no setup is not
// offered the Walkthrough suggestion either.
void GettingSetUpCard::retire()
{
    // follow() can queue several of these before the stored flag is read back; the first one
    // through does the work and the others return.
    if (m_retiring)
        return;
    // Set before the writes, because each write invalidates a provider and can bring follow()
    // round to queue another call.
    m_retiring = true;
    markSetupCardDone(m_container);
    dismissWalkthroughSuggestion(m_container);
}

// Passes on a list of one look, or of none to clear the card. CardLook compares by all its fields,
// so a ticked step or a changed fold counts as a new look even though the kind, used as the key,
// stays the same.
void GettingSetUpCard::showCard(const CardLook& look)
{
    const QList<CardLook> looks = look.kind.isEmpty() ? QList<CardLook>() : QList<CardLook>{look};
    m_card->set(looks, &CardLook::kind, [this](const CardLook& made) {
        // These point into the card being replaced, so they are cleared before the next one is
        // built. checklistCard() then sets the header, count and rows, and graduationCard() the
        // choices.
        m_header = nullptr;
        m_count = nullptr;
        m_rows.clear();
        m_choices.clear();
        return made.kind == QLatin1String("checklist") ? checklistCard(made.steps, made.folded) : graduationCard();
    });
    if (look.kind.isEmpty())
        return;
    m_shown = look.kind;
    show();
}

// Builds the header always and the rows only when unfolded, so m_rows stays empty on a folded
// card.
QWidget* GettingSetUpCard::checklistCard(const SetupSteps& steps, bool folded)
{
    auto* card = new FsToneFrame(toneFillOf(StatusTone::info));
    card->setObjectName(QStringLiteral("fs-setup-checklist"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);

    auto* header = new FsTapRow;
    header->setObjectName(QStringLiteral("fs-setup-header"));
    // Names what a tap will do, not the present state: a folded card reads "Show steps".
    header->setAccessibleName(folded ? QStringLiteral("Show steps") : QStringLiteral("Hide steps"));
    auto* headLine = new QHBoxLayout(header);
    headLine->setContentsMargins(8, 6, 4, 6);
    headLine->setSpacing(12);
    auto* flag = new IconView(glyphIcon(kFlagGlyph, TextTone::statusInfo), 22);
    flag->setProperty("decorative", true);
    headLine->addWidget(flag, 0, Qt::AlignVCenter);
    QLabel* title = fsText(QStringLiteral("Getting set up"), TextRole::titleMedium, TextTone::ink,
                           QStringLiteral("fs-setup-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    headLine->addWidget(title, 1);
    // The total is written out, so two steps done reads "2 of 4 done". A fifth step would need
    // this text, both arrays, the loop bound and SetupSteps changed together.
    m_count = fsText(QStringLiteral("%1 of 4 done").arg(steps.doneCount()), TextRole::labelLarge, TextTone::ink,
                     QStringLiteral("fs-setup-count"));
    headLine->addWidget(m_count, 0, Qt::AlignVCenter);
    auto* expand = new IconView(posIcon(folded ? PosIcon::expandMore : PosIcon::expandLess, TextTone::statusInfo), 24);
    expand->setObjectName(QStringLiteral("fs-setup-expand"));
    expand->setAccessibleName(folded ? QStringLiteral("Show steps") : QStringLiteral("Hide steps"));
    headLine->addWidget(expand, 0, Qt::AlignVCenter);
    // Captures the fold state this card was built with and stores its opposite. Storing
    // invalidates the fold provider, follow() runs again and a card with the new state is built.
    connect(header, &QAbstractButton::clicked, this, [this, folded] { setSetupCardFolded(m_container, !folded); });
    column->addWidget(header);
    m_header = header;

    if (!folded) {
        // Goes by index together with the taps array below, so both must keep the same order:
        // index 2 is the place in each.
        const Step table[] = {
            {steps.formsReady, QStringLiteral("Your forms are ready"), QStringLiteral("Add your first form"), {}},
            {steps.fridgesAdded, QStringLiteral("Fridges added"), QStringLiteral("Add your fridges"), {}},
            {steps.placeKnown, QStringLiteral("The app knows your place"),
             QStringLiteral("Tell the app about your place"),
             QStringLiteral(
                 "A café, a bakery or a takeaway needs different checks. The app uses this to suggest the right "
                 "forms, and to help better when you speak a form in.")},
            {steps.remindersSet, QStringLiteral("Reminders set"), QStringLiteral("Set your reminders"), {}},
        };
        // Three steps open a screen through m_nav. The place step runs a coroutine instead, held
        // in m_tasks so that it is bound to the life of this widget.
        const std::function<void()> taps[] = {
            [this] { m_nav.to(QStringLiteral("foodSafetyForms")); },
            [this] { m_nav.to(QStringLiteral("foodSafetyUnits")); },
            [this] { m_tasks.start(tellUsAboutYourPlace()); },
            [this] { m_nav.to(QStringLiteral("foodSafetyScheduling")); },
        };
        for (int index = 0; index < 4; ++index) {
            const Step& step = table[index];
            auto* row = new FsTapRow;
            row->setObjectName(QStringLiteral("fs-setup-step"));
            row->setAccessibleName(step.done ? step.doneTitle : step.openTitle);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 8, 4, 8);
            line->setSpacing(12);
            auto* mark = new IconView(step.done ? posIcon(PosIcon::checkCircle, TextTone::statusPass)
                                                : posIcon(PosIcon::emptyCircle, TextTone::statusInfo),
                                      22);
            mark->setObjectName(step.done ? QStringLiteral("fs-setup-step-done")
                                          : QStringLiteral("fs-setup-step-open"));
            line->addWidget(mark, 0, Qt::AlignTop);
            auto* text = new QVBoxLayout;
            text->setSpacing(2);
            QLabel* stepTitle = fsWrappedText(step.done ? step.doneTitle : step.openTitle, TextRole::bodyLarge,
                                              TextTone::ink, QStringLiteral("fs-setup-step-title"));
            text->addWidget(stepTitle);
            if (!step.done && !step.explanation.isEmpty())
                text->addWidget(fsWrappedText(step.explanation, TextRole::bodySmall, TextTone::ink,
                                              QStringLiteral("fs-setup-step-explanation")));
            line->addLayout(text, 1);
            // Only open steps get the arrow, yet the tap below is connected for done ones too, so
            // a ticked row still opens its screen.
            if (!step.done) {
                auto* chevron = new IconView(posIcon(PosIcon::chevronRight, TextTone::statusInfo), 22);
                chevron->setProperty("decorative", true);
                line->addWidget(chevron, 0, Qt::AlignVCenter);
            }
            connect(row, &QAbstractButton::clicked, this, taps[index]);
            column->addWidget(row);
            m_rows.append(row);
        }
    }
    return card;
}

QWidget* GettingSetUpCard::graduationCard()
{
    auto* card = new FsToneFrame(toneFillOf(StatusTone::pass));
    card->setObjectName(QStringLiteral("fs-setup-graduation"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 12, 10);
    column->setSpacing(8);
    QLabel* title = fsWrappedText(QStringLiteral("You're set up 🎉"), TextRole::titleMedium, TextTone::ink,
                                  QStringLiteral("fs-graduation-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    column->addWidget(title);
    column->addWidget(
        fsWrappedText(QStringLiteral("One last thing: want the app to invite you to a Walkthrough — a five-minute "
                                     "check on your place and your paperwork?"),
                      TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-graduation-text")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    // An empty recurrence means that no schedule is made. A null variant leaves the button's
    // property unset.
    const struct {
        QString text;
        const char* variant;
        std::optional<ScheduledRecurrence> recurrence;
    } choices[] = {{QStringLiteral("Not now"), "text", std::nullopt},
                   {QStringLiteral("Monthly"), "tonal", ScheduledRecurrence::monthly},
                   {QStringLiteral("Weekly"), nullptr, ScheduledRecurrence::weekly}};
    for (const auto& choice : choices) {
        auto* button = new QPushButton(choice.text);
        button->setObjectName(QStringLiteral("fs-graduation-choice"));
        if (choice.variant)
            button->setProperty("variant", choice.variant);
        button->setMinimumHeight(48);
        // The recurrence is copied into the lambda because the array is a local that is gone by
        // the time a button is clicked.
        connect(button, &QPushButton::clicked, this,
                [this, recurrence = choice.recurrence] { m_tasks.start(graduate(recurrence)); });
        actions->addWidget(button);
        m_choices.append(button);
    }
    column->addLayout(actions);
    return card;
}

QCoro::Task<void> GettingSetUpCard::tellUsAboutYourPlace()
{
    // Taken before the first await, so that it can still be asked once the widget itself may have
    // been destroyed.
    const CancellationToken alive = m_tasks.token();
    const bool saved = co_await showPlaceDialog(this, m_container, alive);
    // Cancellation is tested first on purpose: m_afterPlace is a member, and the short circuit
    // keeps it from being read after the widget has gone.
    if (alive.isCancelled() || !saved || !m_afterPlace)
        co_return;
    co_await m_afterPlace(this, alive);
}

QCoro::Task<void> GettingSetUpCard::graduate(std::optional<ScheduledRecurrence> recurrence)
{
    const CancellationToken alive = m_tasks.token();
    // A local reference lets the writes after the await go ahead without touching this.
    ProviderContainer& container = m_container;
    // "Not now" carries no recurrence and goes straight to the flags.
    if (recurrence) {
        // A failed write is not caught: the card stays, to be answered again.
        const bool created = co_await createWalkthroughSchedule(container, *recurrence);
        // The message needs a living widget to show on. When nothing was created there is no
        // message, but the flags below are still stored.
        if (created && !alive.isCancelled())
            SnackBar::showOn(this, QStringLiteral("Walkthrough scheduled — first invite next week."))
                ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
    }
    // The answer stands even when the card went meanwhile.
    markSetupCardDone(container);
    dismissWalkthroughSuggestion(container);
}

}  // namespace brelvo
