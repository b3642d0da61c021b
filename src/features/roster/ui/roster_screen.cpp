/*
 * Shows one roster week through two lenses, people and coverage, each with a wide and a narrow
 * page, and runs the dialogs that change shifts. Controls write to providers; the watched screen
 * state comes back through showState, which updates the bars and passes the body by way of the
 * async view to showBody, which fills the page that fits. The last state and body are kept, so a
 * resize, a picked day or a busy change can redraw without a reload. Edits run as coroutines on
 * m_tasks and pass the roster guard before changing anything. After an await they test a
 * cancellation token before touching the screen's widgets.
 */
#include "features/roster/ui/roster_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/services/roster_demand.h"
#include "features/roster/services/roster_draft.h"
#include "features/roster/ui/roster_action_bar.h"
#include "features/roster/ui/roster_coverage.h"
#include "features/roster/ui/roster_day_chips.h"
#include "features/roster/ui/roster_guard.h"
#include "features/roster/ui/roster_people_dialog.h"
#include "features/roster/ui/roster_week_grid.h"
#include "features/roster/ui/shift_card.h"
#include "features/roster/ui/shift_edit_dialog.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

constexpr char16_t kPeopleGlyph = 0xe7fb;     // the icon font's "people"
constexpr char16_t kScheduleGlyph = 0xe8b5;   // "schedule"
constexpr char16_t kEventNoteGlyph = 0xe616;  // "event note"

// What the manager is told of a move that failed: another device's change in its own words.
QString rosterMoveRefusal(const std::exception_ptr& failure)
{
    // Rethrowing is how the exception's type is recovered from the pointer. A null pointer, or any
    // other exception, falls through to the general message, so nothing escapes from here.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ShiftChangedElsewhereException& refused) {
        return refused.userMessage();
    } catch (...) {
    }
    return QStringLiteral("Could not move that shift");
}

// What the async view shows once the body has loaded: hands each value to the screen.
class RosterBodySink : public QWidget {
public:
    explicit RosterBodySink(std::function<void(const RosterBody&)> take) : m_take(std::move(take))
    {
        // The sink draws nothing; it exists to receive setData from the async view, so it takes no
        // height.
        setFixedHeight(0);
    }
    void setData(const RosterBody& body) { m_take(body); }

private:
    std::function<void(const RosterBody&)> m_take;
};

// A strip with a rule along its bottom.
class RosterRuledStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The rule covers the last pixel row, y = height - 1. Layouts inside a strip leave room
        // for it with a bottom margin one larger than the top, such as 4 and 5 in the week bar.
        painter.setPen(QPen(PosTokensContext::of(this).rule, 1));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }
};

QToolButton* rosterBarTool(const QString& key, const QIcon& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumSize(48, 48);
    return button;
}

// Builds the name line of a day card, for example "Open - Kitchen" for an unassigned shift with
// that role. The staff id is dereferenced only when the shift is not open, so a shift that is not
// open must carry one. An id missing from the names gets the "has left" text rather than a blank.
QString rosterCardLabel(const Shift& shift, const QHash<QString, QString>& names)
{
    QString label = shift.isOpen() ? QStringLiteral("Open")
                                   : names.value(*shift.staffId, QStringLiteral("Someone who has left"));
    if (shift.role && !shift.role->isEmpty())
        label += QStringLiteral(" - ") + *shift.role;
    return label;
}

}  // namespace

RosterScreen::RosterScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_reads(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "RosterScreen"); })
{
    setObjectName(QStringLiteral("roster-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bars, progress line and body are built before the watches below, since showState and
    // showBody use their widgets without null checks.
    setupBar(column, leading);
    setupWeekBar(column);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("roster-busy"));
    // An empty range makes Qt draw a moving busy bar instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    column->addWidget(m_progress);

    setupBody(column);

    m_reads.watch(rosterScreenStateProvider, [this](const RosterScreenState& state) { showState(state); });
    // Drafting and sharing are read directly by showBody for the action bar, so a change in either
    // has to redraw the last body. Before the first state and body there is nothing to redraw.
    const auto actionBusy = [this](auto&&) {
        if (m_body && m_state)
            showBody(*m_body);
    };
    m_reads.watch(rosterDraftControllerProvider, actionBusy);
    m_reads.watch(rosterSharingProvider, actionBusy);
}

void RosterScreen::setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QString(), this);
    auto* lenses = new QWidget;
    auto* lensRow = new QHBoxLayout(lenses);
    lensRow->setContentsMargins(0, 0, 0, 0);
    lensRow->setSpacing(0);
    for (const RosterLens lens : {RosterLens::people, RosterLens::coverage}) {
        auto* segment = new QPushButton(label(lens), lenses);
        segment->setObjectName(QStringLiteral("lens-") + label(lens).toLower());
        segment->setCheckable(true);
        segment->setProperty("variant", "barSegment");   // on the bar's colour; the chosen one filled
        segment->setMinimumHeight(48);
        connect(segment, &QPushButton::clicked, this, [this, lens] {
            // The click only writes the lens; the pages and the filled look follow when the new
            // state reaches showState.
            m_container.read(rosterLensProvider.notifier()).set(lens);
        });
        lensRow->addWidget(segment);
        (lens == RosterLens::people ? m_peopleLens : m_coverageLens) = segment;
    }
    m_bar->setTitleWidget(lenses);
    m_actuals = rosterBarTool(QStringLiteral("roster-actuals"), glyphIcon(kScheduleGlyph, TextTone::barInk),
                              QStringLiteral("Show clocked hours"), m_bar);
    connect(m_actuals, &QToolButton::clicked, this, [this] {
        RosterToggle& toggle = m_container.read(rosterShowActualsProvider.notifier());
        toggle.set(!m_container.read(rosterShowActualsProvider));
    });
    m_people = rosterBarTool(QStringLiteral("roster-people"), glyphIcon(kPeopleGlyph, TextTone::barInk),
                             QStringLiteral("Who is on the roster"), m_bar);
    connect(m_people, &QToolButton::clicked, this, [this] {
        // The PIN prompt can outlast the screen, so the token is tested before the dialog uses
        // this as its context. The inner lambda may capture by reference because the outer
        // coroutine stays suspended, with its locals alive, until the guard has finished.
        m_tasks.start([this]() -> QCoro::Task<void> {
            ProviderContainer& container = m_container;
            const CancellationToken alive = m_tasks.token();
            co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
                if (!alive.isCancelled())
                    co_await showRosterPeopleDialog(container, this);
            });
        });
    });
    m_refresh = rosterBarTool(QStringLiteral("roster-refresh"), posIcon(PosIcon::refresh, TextTone::barInk),
                              QStringLiteral("Refresh"), m_bar);
    // Shifts, clocked hours and the demand curve come from separate providers, so each has to be
    // invalidated for the whole screen to refresh.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        rosterWeekProvider.invalidateAll(m_container);
        rosterWeekActualsProvider.invalidateAll(m_container);
        m_container.invalidate(rosterDemandCurveProvider);
    });
    m_bar->addTrailing(m_actuals);
    m_bar->addTrailing(m_people);
    m_bar->addTrailing(m_refresh);
    column->addWidget(m_bar);
}

void RosterScreen::setupWeekBar(QVBoxLayout* column)
{
    auto* weekBar = new RosterRuledStrip(this);
    weekBar->setObjectName(QStringLiteral("roster-week-bar"));
    auto* weekRow = new QHBoxLayout(weekBar);
    weekRow->setContentsMargins(8, 4, 8, 5);
    // The week is read at the moment of the click, so repeated presses step on from the latest
    // value and not from the one present when the buttons were built.
    const auto moveWeek = [this](int weeks) {
        RosterWeekStart& start = m_container.read(rosterWeekStartProvider.notifier());
        start.set(shiftRosterWeek(m_container.read(rosterWeekStartProvider), weeks));
    };
    m_previous = rosterBarTool(QStringLiteral("roster-previous-week"), posIcon(PosIcon::chevronLeft, TextTone::ink),
                               QStringLiteral("Previous week"), weekBar);
    connect(m_previous, &QToolButton::clicked, this, [moveWeek] { moveWeek(-1); });
    m_next = rosterBarTool(QStringLiteral("roster-next-week"), posIcon(PosIcon::chevronRight, TextTone::ink),
                           QStringLiteral("Next week"), weekBar);
    connect(m_next, &QToolButton::clicked, this, [moveWeek] { moveWeek(1); });
    m_weekLabel = new QLabel(weekBar);
    m_weekLabel->setObjectName(QStringLiteral("roster-week-label"));
    m_weekLabel->setAlignment(Qt::AlignCenter);
    setTextRole(m_weekLabel, TextRole::titleMedium, TextTone::ink);
    m_thisWeek = new QPushButton(QStringLiteral("This week"), weekBar);
    m_thisWeek->setObjectName(QStringLiteral("roster-this-week"));
    m_thisWeek->setProperty("variant", "text");
    m_thisWeek->setMinimumHeight(48);
    connect(m_thisWeek, &QPushButton::clicked, this, [this] {
        m_container.read(rosterWeekStartProvider.notifier()).set(m_container.read(clockProvider).now().date());
    });
    weekRow->addWidget(m_previous);
    weekRow->addWidget(m_weekLabel, 1);
    weekRow->addWidget(m_thisWeek);
    weekRow->addWidget(m_next);
    column->addWidget(weekBar);
}

void RosterScreen::setupBody(QVBoxLayout* column)
{
    // The async view handles the states without data. Once a value arrives, its sink forwards the
    // body to showBody, which fills m_bodyWidget, a sibling of the view and not its child.
    // showState then shows one of the two and hides the other.
    m_view = new AsyncDataView<RosterBody>(
        [this] { return new RosterBodySink([this](const RosterBody& body) { showBody(body); }); },
        &m_container.read(debugLoggerProvider), AsyncDataViewOptions{.skipLoadingOnReload = true}, {}, this);
    column->addWidget(m_view);

    m_bodyWidget = new QWidget(this);
    m_bodyWidget->setObjectName(QStringLiteral("roster-body"));
    m_bodyWidget->hide();
    auto* body = new QVBoxLayout(m_bodyWidget);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    setupBanner(body);

    m_busyStrip =
        new RosterBusyTimesStrip([this](bool on) { m_container.read(rosterShowDemandProvider.notifier()).set(on); },
                                 [this] { revealFirstGap(); }, m_bodyWidget);
    body->addWidget(m_busyStrip);

    // The stack must exist before setupDayList and setupCoverage, which use it as parent. It holds
    // four pages, one for each pair of lens and width, and showBody chooses among them.
    m_main = new QStackedWidget(m_bodyWidget);
    // Each action starts its coroutine on m_tasks, the scope whose token the coroutines test after
    // waiting. Shifts are passed by value, so a task does not depend on the grid keeping its copy.
    const RosterWeekGridActions gridActions{
        .add = [this](QDate day, std::optional<QString> staffId) { m_tasks.start(addShift(day, std::move(staffId))); },
        .edit = [this](Shift shift) { m_tasks.start(editShift(std::move(shift))); },
        .duplicate = [this](Shift shift) { m_tasks.start(duplicateShift(std::move(shift))); },
    };
    m_grid = new RosterWeekGrid(gridActions, m_main);
    m_main->addWidget(m_grid);

    setupDayList();
    m_main->addWidget(m_dayList);

    setupCoverage();
    body->addWidget(m_main, 1);

    m_actionBar = new RosterActionBar(m_container, m_bodyWidget);
    body->addWidget(m_actionBar);
    column->addWidget(m_bodyWidget, 1);
}

void RosterScreen::setupBanner(QVBoxLayout* body)
{
    auto* banner = new RosterRuledStrip(m_bodyWidget);
    banner->setObjectName(QStringLiteral("roster-banner"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 2, 8, 3);
    bannerRow->addWidget(new IconView(glyphIcon(kEventNoteGlyph, TextTone::muted), 20, banner));
    m_banner = new QLabel(banner);
    m_banner->setObjectName(QStringLiteral("roster-banner-text"));
    m_banner->setWordWrap(true);
    setTextRole(m_banner, TextRole::bodyMedium, TextTone::ink);
    bannerRow->addWidget(m_banner, 1);
    m_openShifts = new QPushButton(banner);
    m_openShifts->setObjectName(QStringLiteral("roster-open-shifts"));
    m_openShifts->setProperty("variant", "text");
    setTextRole(m_openShifts, TextRole::labelLarge, TextTone::statusActionRequired);
    m_openShifts->setMinimumHeight(48);
    connect(m_openShifts, &QPushButton::clicked, this, &RosterScreen::revealFirstOpenShift);
    bannerRow->addWidget(m_openShifts);
    body->addWidget(banner);
}

void RosterScreen::setupDayList()
{
    // The page runs from top to bottom as chips, heading with hours, scrolling cards and the add
    // button. The button sits outside the scroll area, so it stays in reach however many cards the
    // day has.
    m_dayList = new QWidget(m_main);
    m_dayList->setObjectName(QStringLiteral("roster-day-list"));
    auto* dayColumn = new QVBoxLayout(m_dayList);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(0);
    m_dayChips = new RosterDayChips([this](QDate day) { pickDay(day); }, m_dayList);
    dayColumn->addWidget(m_dayChips);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(16, 8, 16, 4);
    m_dayHeading = new QLabel(m_dayList);
    setTextRole(m_dayHeading, TextRole::titleMedium, TextTone::ink);
    m_dayHours = new QLabel(m_dayList);
    setTextRole(m_dayHours, TextRole::labelLarge, TextTone::muted);
    heading->addWidget(m_dayHeading, 1);
    heading->addWidget(m_dayHours);
    dayColumn->addLayout(heading);
    auto* cardsScroll = new QScrollArea(m_dayList);
    cardsScroll->setProperty("clear", true);
    cardsScroll->setFrameShape(QFrame::NoFrame);
    cardsScroll->setWidgetResizable(true);
    auto* cards = new QWidget;
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(16, 4, 16, 4);
    cardColumn->setSpacing(0);
    // Cards get a layout of their own, so m_dayCards can add and remove them without disturbing
    // the empty label and the stretch that follow in the outer column.
    auto* cardLines = new QVBoxLayout;
    cardLines->setSpacing(0);
    cardColumn->addLayout(cardLines);
    m_dayCards = std::make_unique<KeyedLooks<ShiftCard, DayCardLook>>(cardLines);
    m_dayEmpty = new QLabel(QStringLiteral("Nothing rostered."), cards);
    m_dayEmpty->setObjectName(QStringLiteral("roster-day-empty"));
    m_dayEmpty->setAlignment(Qt::AlignCenter);
    m_dayEmpty->setMinimumHeight(96);
    setTextRole(m_dayEmpty, TextRole::bodyMedium, TextTone::muted);
    m_dayEmpty->hide();
    cardColumn->addWidget(m_dayEmpty);
    cardColumn->addStretch(1);
    cardsScroll->setWidget(cards);
    dayColumn->addWidget(cardsScroll, 1);
    m_addShift = new QPushButton(posIcon(PosIcon::add, TextTone::ink), QStringLiteral("Add a shift"), m_dayList);
    m_addShift->setObjectName(QStringLiteral("roster-add-shift"));
    m_addShift->setProperty("variant", "outlined");
    m_addShift->setMinimumHeight(48);
    // The day is worked out when the button is pressed, so the new shift starts on the day shown
    // at that time.
    connect(m_addShift, &QPushButton::clicked, this, [this] { m_tasks.start(addShift(selectedDay(), std::nullopt)); });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 4, 16, 8);
    addRow->addWidget(m_addShift);
    dayColumn->addLayout(addRow);
}

void RosterScreen::setupCoverage()
{
    // Both coverage pages get the same actions, so tapping a shift, a free time or a cluster leads
    // to the same coroutine at either width. Only the day page needs a day callback, as it shows
    // one day at a time.
    const CoverageActions coverageActions{
        .openShift = [this](Shift shift) { m_tasks.start(openShift(std::move(shift))); },
        .addAt = [this](QDate day, int start, std::optional<int> end) { m_tasks.start(addAt(day, start, end)); },
        .openCluster = [this](QList<Shift> shifts) { m_tasks.start(openCluster(std::move(shifts))); },
    };
    m_coverage = new RosterCoverageGrid(m_container.read(clockProvider), coverageActions, m_main);
    m_main->addWidget(m_coverage);
    m_coverageDay = new RosterCoverageDay(coverageActions, [this](QDate day) { pickDay(day); }, m_main);
    m_main->addWidget(m_coverageDay);
}

RosterScreen::~RosterScreen() = default;

QString RosterScreen::weekLabel() const
{
    return m_weekLabel->text();
}

QString RosterScreen::bannerText() const
{
    return m_banner->text();
}

QPushButton* RosterScreen::lensButton(RosterLens lens) const
{
    return lens == RosterLens::people ? m_peopleLens : m_coverageLens;
}

QStringList RosterScreen::dayListCards() const
{
    QStringList texts;
    // Hidden cards are left out, so the list matches what the day shows. Each entry is the start,
    // a dash, the end, a space and the card's second line.
    for (const ShiftCard* card : m_dayCards->widgets())
        if (!card->isHidden())
            texts.append(card->shift().from + QLatin1Char('-') + card->shift().to + QLatin1Char(' ') + card->secondLine());
    return texts;
}

// Turns the remembered weekday into a date in the shown week. With 3 chosen, the result is Monday
// plus 2 days, a Wednesday, whichever week is open. With no choice made, it is today when the
// shown week contains today, and otherwise that week's Monday. Before any state has arrived, the
// clock's current week stands in.
QDate RosterScreen::selectedDay() const
{
    const QDate monday = m_state ? m_state->weekStart : startOfRosterWeek(m_container.read(clockProvider).now().date());
    if (m_chosenWeekday)
        return monday.addDays(*m_chosenWeekday - 1);
    const QDate today = m_container.read(clockProvider).now().date();
    return startOfRosterWeek(today) == monday ? today : monday;
}

void RosterScreen::pickDay(const QDate& day)
{
    // Keeping the weekday number, 1 to 7, and not the date lets the choice carry over when the
    // week changes.
    m_chosenWeekday = day.dayOfWeek();
    if (m_body)
        showBody(*m_body);
}

void RosterScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Redraws only when the width crosses between the narrow and wide layouts; other resizes are
    // left to the Qt layouts. m_wideShown holds the layout showBody last used.
    if (m_body && m_wideShown != wide())
        showBody(*m_body);
}

void RosterScreen::showState(const RosterScreenState& state)
{
    // The comparison needs the old state, so it comes before the assignment. An axis widened for
    // one week must not stretch the next.
    if (m_state && m_state->weekStart != state.weekStart)
        m_axis.reset();
    // Stored before the view gets the body below, because showBody reads the week, lens and busy
    // flag from m_state.
    m_state = state;
    for (QPushButton* segment : {m_peopleLens, m_coverageLens}) {
        // Compares two yes-or-no answers. Under the coverage lens, the people button gives true ==
        // false, so it is not chosen, and the coverage button gives false == false, so it is.
        const bool chosen = (segment == m_peopleLens) == (state.lens == RosterLens::people);
        segment->setChecked(chosen);
        // A look of its own rather than ":checked", so the chosen one's ink is in its palette too.
        segment->setProperty("variant", chosen ? "barSegmentChosen" : "barSegment");
        // Qt does not restyle a widget when a dynamic property changes, so the style is taken off
        // and applied again for the new variant to show.
        segment->style()->unpolish(segment);
        segment->style()->polish(segment);
    }
    m_actuals->setVisible(state.lens == RosterLens::people);
    m_actuals->setToolTip(state.showActuals ? QStringLiteral("Hide clocked hours") : QStringLiteral("Show clocked hours"));
    m_actuals->setIcon(glyphIcon(state.showActuals ? 0xe192 : kScheduleGlyph,   // "access time" filled while shown
                                 state.showActuals ? TextTone::accent : TextTone::barInk));
    m_weekLabel->setText(state.weekLabel);
    m_thisWeek->setVisible(!state.isCurrentWeek);
    // Week changes are blocked while the state is busy; the lens buttons and the bar's tools stay
    // usable.
    for (QWidget* control : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next),
                             static_cast<QWidget*>(m_thisWeek)})
        control->setEnabled(!state.busy);
    m_progress->setVisible(state.busy);
    m_view->setValue(state.body);
    // Asked after setValue, since the answer depends on the value just given. Exactly one of the
    // view and the body widget is left visible.
    const bool data = m_view->shows() == AsyncDataViewBase::Shows::data;
    m_view->setVisible(!data);
    m_bodyWidget->setVisible(data);
}

// Gives the time axis for the coverage pages, joined with the one used before for the same week,
// so removing a late shift does not shrink the grid while that week is open. A different week
// starts afresh. The result is kept in m_axis, where addAt also reads its end.
CoverageAxis RosterScreen::axisFor(const RosterBody& body)
{
    const QDate week = m_state ? m_state->weekStart : QDate();
    if (m_axisWeek != week)
        m_axis.reset();
    m_axisWeek = week;
    const CoverageAxis axis = coverageAxis(body.curve, body.week.shifts()).unite(m_axis);
    m_axis = axis;
    return axis;
}

void RosterScreen::showBody(const RosterBody& body)
{
    // Redraws pass *m_body itself, so body may be the very object assigned to here. Clearing
    // m_body first would leave body referring to a destroyed value.
    m_body = body;
    if (!m_state)
        return;
    const RosterScreenState& state = *m_state;
    // Recorded on every draw, so resizeEvent can tell when the page shown no longer suits the
    // width.
    m_wideShown = wide();
    m_banner->setText(body.banner);
    m_openShifts->setVisible(body.openCount > 0);
    m_openShifts->setText(rosterOpenShiftsText(body.openCount));
    const bool coverage = state.lens == RosterLens::coverage;
    m_busyStrip->setVisible(coverage);
    // A missing curve and an empty one both count as no data. The strip gets its input under
    // either lens, so it is already current when the coverage lens makes it visible.
    m_busyStrip->setInput(BusyStripInput{.on = state.showDemand,
                                         .currentOrFuture = body.currentOrFuture,
                                         .loading = body.curveLoading,
                                         .hasData = body.curve && !body.curve->isEmpty(),
                                         .gaps = static_cast<int>(body.gaps.size())});
    if (!coverage) {
        if (wide()) {
            m_grid->setWeek(body.week, body.actuals, body.rates, body.now.date());
            m_main->setCurrentWidget(m_grid);
        } else {
            showDayList(body);
            m_main->setCurrentWidget(m_dayList);
        }
    } else {
        // The axis is computed only under the coverage lens, so m_axis can still be empty while
        // the people lens is in use.
        CoverageWeekInput input{.week = body.week,
                                .axis = axisFor(body),
                                .curve = body.curve,
                                .busyShown = body.busyActive,
                                .gaps = body.gaps};
        if (wide()) {
            m_coverage->setWeek(std::move(input));
            m_main->setCurrentWidget(m_coverage);
        } else {
            // The narrow page takes the same week input plus the chosen day, so picking a day has
            // to come back through showBody.
            m_coverageDay->setDay(input, selectedDay(), m_container.read(clockProvider).now());
            m_main->setCurrentWidget(m_coverageDay);
        }
    }
    // Set on every draw, whichever page is up. The drafting and sharing flags are read here and
    // not taken from the state, which is why the constructor watches both providers.
    m_actionBar->setInput(RosterActionBarInput{
        .week = state.weekStart,
        .view = body.week,
        .busy = state.busy,
        .drafting = m_container.read(rosterDraftControllerProvider).isLoading(),
        .sharing = m_container.read(rosterSharingProvider),
    });
}

void RosterScreen::showDayList(const RosterBody& body)
{
    const QDate day = selectedDay();
    m_dayChips->setDays(body.week.days(), day);
    m_dayHeading->setText(formatDate(day.startOfDay(), QStringLiteral("EEEE d MMMM")));
    m_dayHours->setText(formatRosterHours(body.week.hoursOn(day)) + QStringLiteral(" h"));
    // Names are gathered once for the day, so labelling a card is a lookup and not a search
    // through the staff.
    QHash<QString, QString> names;
    for (const Staff& member : body.week.staff())
        names.insert(member.id, member.displayName());
    QList<DayCardLook> looks;
    for (const Shift& shift : body.week.onDay(day))
        looks.append(DayCardLook{.shift = shift, .label = rosterCardLabel(shift, names)});
    // Cards are keyed by shift id, which identifies a shift even when its times or role change.
    // The click handlers hold their own copy of the shift, because the list of looks ends with
    // this method.
    m_dayCards->set(looks, [](const DayCardLook& look) { return look.shift.id; }, [this](const DayCardLook& look) {
        return new ShiftCard(
            look.shift, [this, shift = look.shift] { m_tasks.start(editShift(shift)); },
            [this, shift = look.shift] { m_tasks.start(duplicateShift(shift)); }, look.label);
    });
    m_dayEmpty->setVisible(looks.isEmpty());
}

void RosterScreen::say(const QString& text)
{
    // A message about a screen that is no longer visible is dropped and not queued for later.
    if (isVisible())
        SnackBar::showOn(this, text);
}

// Runs the edit dialog and then applies its outcome, both inside one guard, so a single check
// covers opening and saving. Passing guarded as false is for callers already inside a guard, which
// would otherwise ask a second time. An absent shift means a new one is being added, with start
// supplying the first values.
QCoro::Task<void> RosterScreen::shiftDialog(std::optional<Shift> existing, ShiftEditStart start, bool guarded)
{
    if (!m_body)
        co_return;
    // A copy, because m_body may be replaced by a newer one while the PIN prompt or the dialog is
    // open.
    const RosterBody body = *m_body;
    const CancellationToken alive = m_tasks.token();
    const auto run = [this, body, alive, existing, start]() -> QCoro::Task<void> {
        std::optional<ShiftDialogOutcome> outcome = co_await showShiftEditDialog(
            this, body.roleSuggestions, body.week.staff(), body.week.days(), existing, start);
        if (!alive.isCancelled())
            co_await this->apply(std::move(outcome));
    };
    if (!guarded) {
        co_await run();
        co_return;
    }
    co_await guardRosterChange(m_container, run);
}

QCoro::Task<void> RosterScreen::editShift(Shift shift)
{
    // Not a coroutine itself: it hands on the task from shiftDialog, and the shift moves into that
    // task's own parameter.
    return shiftDialog(std::move(shift), {});
}

QCoro::Task<void> RosterScreen::addShift(QDate day, std::optional<QString> staffId)
{
    return shiftDialog(std::nullopt, ShiftEditStart{.date = day, .staffId = std::move(staffId)});
}

// Without an end, the shift gets four hours, cut at the end of the axis but never under 30
// minutes. With the axis ending at 1320, a start of 540 ends at 780, a start of 1200 ends at 1320
// instead of 1440, and a start of 1310 ends at 1340. The inner max keeps the upper bound from
// falling below the lower one, which std::clamp requires.
QCoro::Task<void> RosterScreen::addAt(QDate day, int startMinute, std::optional<int> endMinute)
{
    const int axisEnd = m_axis ? m_axis->endMinute : CoverageAxis{}.endMinute;
    const int end = endMinute ? *endMinute
                              : std::clamp(startMinute + 240, startMinute + 30, std::max(startMinute + 30, axisEnd));
    return shiftDialog(std::nullopt,
                       ShiftEditStart{.date = day, .from = wallClockAt(startMinute), .to = wallClockAt(end)});
}

QCoro::Task<void> RosterScreen::duplicateShift(Shift shift)
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // Two flags tell a cancelled PIN from a failed save. If the change never ran, ran stays false
    // and nothing is said; only a save that ran and failed gives the message.
    bool ran = false;
    bool saved = false;
    co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
        ran = true;
        saved = co_await container.read(rosterControllerProvider.notifier()).save(shift.repeatedOn(shift.date));
    });
    if (ran && !saved && !alive.isCancelled())
        this->say(QStringLiteral("Could not add that shift"));
}

QCoro::Task<void> RosterScreen::openShift(Shift shift)
{
    // An assigned shift goes straight to the edit dialog, which brings its own guard. An open one
    // first offers the people who could take it.
    if (!shift.isOpen()) {
        co_await editShift(std::move(shift));
        co_return;
    }
    if (!m_body)
        co_return;
    const RosterBody body = *m_body;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    co_await guardRosterChange(container, [&]() -> QCoro::Task<void> {
        std::optional<WhoCanWorkOutcome> outcome =
            co_await showWhoCanWorkSheet(this, shift, body.week.staff(), body.week.shifts(), body.week.zone());
        if (!alive.isCancelled())
            co_await this->applyWhoCanWork(shift, std::move(outcome));
    });
}

QCoro::Task<void> RosterScreen::applyWhoCanWork(Shift shift, std::optional<WhoCanWorkOutcome> outcome)
{
    // No outcome means the sheet was closed without a choice, so the shift stays as it is.
    if (!outcome)
        co_return;
    const CancellationToken alive = m_tasks.token();
    if (std::holds_alternative<WhoCanWorkEdit>(*outcome)) {
        // Already past the check: the dialog opens at once.
        co_await shiftDialog(std::move(shift), {}, false);
        co_return;
    }
    const Staff person = std::get<WhoCanWorkAssigned>(*outcome).staff;
    // The empty first argument leaves the date as it was; only the staff id changes. This already
    // runs inside the guard taken by openShift.
    const bool saved = co_await m_container.read(rosterControllerProvider.notifier()).save(shift.copyWith(std::nullopt, person.id));
    if (!saved && !alive.isCancelled())
        this->say(QStringLiteral("Could not put them on that shift"));
}

QCoro::Task<void> RosterScreen::openCluster(QList<Shift> shifts)
{
    // A cluster of one needs no choosing, so the sheet is skipped.
    if (shifts.size() == 1) {
        co_await openShift(shifts.front());
        co_return;
    }
    if (!m_body)
        co_return;
    QHash<QString, QString> names;
    for (const Staff& member : m_body->week.staff())
        names.insert(member.id, member.displayName());
    const CancellationToken alive = m_tasks.token();
    const std::optional<Shift> chosen = co_await showShiftClusterSheet(this, names, shifts);
    // The token comes first, because isVisible may only be called while the screen exists.
    // Choosing from the sheet takes no guard; openShift applies it to whatever follows.
    if (chosen && !alive.isCancelled() && this->isVisible())
        co_await this->openShift(*chosen);
}

// Carries out what the edit dialog returned: a delete, a move to another date, or a save with
// optional copies on other days. Each branch ends the coroutine and reports its own failure. The
// caller must already be inside the guard, since none is taken here.
QCoro::Task<void> RosterScreen::apply(std::optional<ShiftDialogOutcome> outcome)
{
    if (!outcome)
        co_return;
    const CancellationToken alive = m_tasks.token();
    RosterController& controller = m_container.read(rosterControllerProvider.notifier());
    if (const ShiftDeleted* deleted = std::get_if<ShiftDeleted>(&*outcome)) {
        const bool removed = co_await controller.remove(deleted->shift);
        if (!removed && !alive.isCancelled())
            this->say(QStringLiteral("Could not delete that shift"));
        co_return;
    }
    const ShiftSaved saved = std::get<ShiftSaved>(*outcome);
    if (saved.isMove()) {
        // The saved shift already bears the new date, so the one to move is rebuilt with its old
        // date. A shift taken from Tuesday to Thursday is passed as the Tuesday shift, with
        // Thursday as the target.
        const Shift stored = saved.shift.copyWith(*saved.oldDate);
        const bool moved = co_await controller.move(stored, saved.shift.date);
        if (!moved && !alive.isCancelled())
            this->say(rosterMoveRefusal(m_container.read(rosterControllerProvider).error()));
        co_return;
    }
    // The shift itself goes first, and a failure stops here, so copies are not made of a shift
    // that was not saved.
    if (!co_await controller.save(saved.shift)) {
        if (!alive.isCancelled())
            this->say(QStringLiteral("Could not save that shift"));
        co_return;
    }
    const QList<Shift> copies = saved.copies();
    if (copies.isEmpty())
        co_return;
    RosterController& again = m_container.read(rosterControllerProvider.notifier());
    const bool copied = co_await again.saveAll(copies);
    if (alive.isCancelled())
        co_return;
    // At this point the first shift is stored, so a failure concerns the copies alone. The count
    // in the success message includes the original: three copies read as 4 days.
    if (!copied)
        this->say(QStringLiteral("Saved the shift, but could not copy it to the other days"));
    else
        this->say(copies.size() == 1 ? QStringLiteral("Added the shift on 2 days")
                                     : QStringLiteral("Added the shift on ") + QString::number(copies.size() + 1) +
                                           QStringLiteral(" days"));
}

// Scrolls the wide coverage grid to a minute of the day. In the narrow layout it does nothing, and
// the callers' pickDay is what brings the right day up.
void RosterScreen::reveal(int minute)
{
    if (wide()) {
        m_coverage->reveal(minute);
        // For one frame only, so the same minute asked again scrolls again.
        QTimer::singleShot(0, m_coverage, [grid = m_coverage] { grid->reveal(std::nullopt); });
    }
}

void RosterScreen::revealFirstOpenShift()
{
    // The lens changes first, since the scroll at the end acts on the coverage grid. It changes
    // even when no open shift is found.
    m_container.read(rosterLensProvider.notifier()).set(RosterLens::coverage);
    if (!m_body)
        return;
    const std::optional<Shift> first = m_body->week.firstOpenShift();
    if (!first)
        return;
    // A stored date that cannot be read as a day leaves the chosen day alone, and the scroll still
    // follows.
    if (const std::optional<QDate> day = rosterDay(first->date))
        pickDay(*day);
    reveal(first->span().start);
}

void RosterScreen::revealFirstGap()
{
    if (!m_body || m_body->gaps.isEmpty())
        return;
    // Takes the first gap in the body's order and turns its hour into minutes, so hour 11 scrolls
    // to 660. The lens needs no change, because the strip that calls this is visible only under
    // coverage.
    const BusyGap gap = m_body->gaps.front();
    pickDay(gap.day);
    reveal(gap.hour * 60);
}

}  // namespace brelvo
