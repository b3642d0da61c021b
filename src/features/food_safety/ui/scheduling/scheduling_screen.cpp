/*
 * Builds the scheduling page once, then refills the same widgets whenever one of the watched
 * providers changes. Each change runs rebuild, which gathers the providers' values into one
 * SchedulingView, and showView applies that view to the widgets, so no handler patches a single
 * widget by itself. Taps travel the other way: tiles, the defaults row and the buttons start
 * coroutines in m_tasks that open dialogs, and nothing is redrawn by hand after a dialog closes.
 * The setup methods must all have run before the first rebuild, because showView touches the
 * widgets and tile keepers they create.
 */
#include "features/food_safety/ui/scheduling/scheduling_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/ui/scheduling/schedule_config_dialog.h"
#include "features/food_safety/ui/scheduling/schedule_task_dialog.h"
#include "features/food_safety/ui/scheduling/scheduling_parts.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

constexpr char16_t kSummaryGlyph = 0xf071;
constexpr char16_t kOneOffGlyph = 0xe153;
constexpr char16_t kRecurringGlyph = 0xeb7b;
constexpr char16_t kTuneGlyph = 0xe429;
constexpr char16_t kChevronGlyph = 0xe5cc;

// A tile answers a tap anywhere on it.
class TileTap : public QObject {
public:
    // The tile becomes the QObject parent, so the filter is deleted along with it and callers can
    // create one without storing it. The filter sees only events that reach the tile itself: a
    // press on a child label gets here because a plain label leaves it unhandled and Qt passes it
    // up to the parent. A child that accepts presses would keep its own taps.
    TileTap(QWidget* tile, std::function<void()> onTap) : QObject(tile), m_onTap(std::move(onTap))
    {
        tile->installEventFilter(this);
        tile->setCursor(Qt::PointingHandCursor);
    }

    // A left press is consumed so that the tile counts as its receiver and Qt sends it the
    // matching release; the action waits for that release. Other buttons' presses pass through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(event);
            // The release arrives here even when the pointer has left the tile, so the position is
            // tested. A press at (10, 10) released at (-5, 10) runs nothing, which lets the user
            // back out of a tap by sliding away.
            if (release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint())
                && m_onTap)
                m_onTap();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// Joins rhythm, time and channels with middle dots. The fixed wording replaces whenLabel only when
// both conditions hold: no recurrence, and an entry that triggered the task. With a time label of
// 09:00 and email alone that gives "One-off · from record · 09:00 · Email". A recurring task keeps
// its own label even if an entry id is set.
QString scheduleMetaLine(const ScheduledTask& task)
{
    const QString rhythm =
        !task.recurrence && task.triggeredByEntryId() ? QStringLiteral("One-off · from record") : task.whenLabel();
    QString channels;
    // The pair is tested first, since each later branch looks at one channel and would hide the
    // other.
    if (task.channels.email && task.channels.inApp)
        channels = QStringLiteral("Email + in-app");
    else if (task.channels.email)
        channels = QStringLiteral("Email");
    else if (task.channels.inApp)
        channels = QStringLiteral("In-app");
    else
        channels = QStringLiteral("No channel");
    return rhythm + QStringLiteral(" · ") + task.timeLabel() + QStringLiteral(" · ") + channels;
}

// A summary report returns early and its target forms are not looked at. Only the range "week"
// reads as weekly; every other value, an empty one included, reads as daily.
QString scheduleContentLine(const ScheduledTask& task)
{
    if (task.type == ScheduledTaskType::summaryReport)
        return QStringLiteral("Sends: ")
               + (task.reportRange() == QLatin1String("week") ? QStringLiteral("weekly") : QStringLiteral("daily"))
               + QStringLiteral(" summary");
    // Forms without a name are dropped, so "Fridge", "" and "Oven" give "Reminds: Fridge, Oven"
    // with no stray comma. If no name is left the line is "No forms", even when the task does hold
    // forms.
    QStringList names;
    for (const TaskForm& form : task.targetForms())
        if (!form.name.isEmpty())
            names.append(form.name);
    return names.isEmpty() ? QStringLiteral("No forms")
                           : QStringLiteral("Reminds: ") + names.join(QStringLiteral(", "));
}


// Lays out an empty tile; setTask has to follow before it shows a task. The pill's holder is a
// separate widget with a layout of its own, so the pill can be swapped later without disturbing
// its place between the words and the chevron.
ScheduledTaskTile::ScheduledTaskTile(std::function<void(const ScheduledTask&)> onTap, QWidget* parent)
    : QWidget(parent),
      m_icon(new ToneGlyph(kRecurringGlyph, 24, {})),
      m_title(new ElidedLabel),
      m_meta(new ElidedLabel),
      m_content(new ClampedLabel(QString(), 2)),
      m_pillHolder(new QWidget)
{
    setObjectName(QStringLiteral("schedule-tile"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setProperty("card", true);
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(16);
    m_icon->setProperty("decorative", true);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title->setObjectName(QStringLiteral("schedule-tile-title"));
    m_title->setProperty("elides", true);
    m_title->setMinimumWidth(40);
    setTextRole(m_title, TextRole::bodyLarge, TextTone::ink, QFont::Bold);
    words->addWidget(m_title);
    m_meta->setObjectName(QStringLiteral("schedule-tile-meta"));
    m_meta->setProperty("elides", true);
    m_meta->setMinimumWidth(40);
    setTextRole(m_meta, TextRole::bodyMedium, TextTone::ink);
    words->addWidget(m_meta);
    m_content->setObjectName(QStringLiteral("schedule-tile-content"));
    m_content->setProperty("elides", true);
    setTextRole(m_content, TextRole::bodyMedium, TextTone::muted);
    words->addWidget(m_content);
    row->addLayout(words, 1);
    auto* pillLine = new QHBoxLayout(m_pillHolder);
    pillLine->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pillHolder, 0, Qt::AlignVCenter);
    auto* chevron = new ToneGlyph(kChevronGlyph, 24, [](const PosTokens& tokens) { return tokens.inkMuted; });
    chevron->setProperty("decorative", true);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The handler reads m_task at the moment of the tap, not when the tile is built. A tile that
    // was kept and given newer data therefore opens the newer task.
    new TileTap(card, [this, onTap = std::move(onTap)] {
        if (onTap)
            onTap(m_task);
    });
}

// Can be called again and again on the same tile: the texts and the icon are set each time, while
// the pill widget is replaced only when it has to be.
void ScheduledTaskTile::setTask(const ScheduledTask& task, const SchedulePill& pill)
{
    m_task = task;
    // The report type wins over recurrence, so a recurring summary still gets the summary icon;
    // recurrence only separates the remaining tasks.
    const char16_t glyph = task.type == ScheduledTaskType::summaryReport ? kSummaryGlyph
                           : task.recurrence                             ? kRecurringGlyph
                                                                         : kOneOffGlyph;
    // The status is copied out because the colour function may run after this call, when the
    // caller's pill could be gone. It takes the tokens as an argument, so the colour is worked out
    // from whichever tokens it is handed.
    const FormStatus status = pill.status;
    m_icon->setGlyph(glyph, [status](const PosTokens& tokens) { return FormStatusX::style(status, tokens)->text; });
    const QString title = task.displayTitle();
    m_title->setText(title.isEmpty() ? QStringLiteral("Reminder") : title);
    // The label may cut a long title short, so the tooltip carries it whole, the "Reminder"
    // fallback included.
    m_title->setToolTip(m_title->text());
    m_meta->setText(scheduleMetaLine(task));
    m_content->setText(scheduleContentLine(task));
    // The missing widget is tested as well as the value: on the first call the given pill could
    // equal the default m_pill, and comparing alone would then leave the tile without one.
    // Deleting the old pill also takes it out of the holder's layout, so there is never more than
    // one, and deleting null on the first call does nothing.
    if (!m_pillView || !(pill == m_pill)) {
        delete m_pillView;
        m_pillView = new StatusPill(FormStatusX::tone(pill.status), pill.text);
        m_pillView->setObjectName(QStringLiteral("schedule-tile-pill"));
        m_pillHolder->layout()->addWidget(m_pillView);
    }
    m_pill = pill;
}

QString ScheduledTaskTile::titleText() const
{
    return m_title->text();
}

QString ScheduledTaskTile::metaText() const
{
    return m_meta->text();
}

QString ScheduledTaskTile::contentText() const
{
    return m_content->text();
}

QString ScheduledTaskTile::pillText() const
{
    return m_pill.text;
}

// The order of the calls below is the order on the page: states, week, defaults, guide, schedules.
// Widgets made in the initialiser list have no parent yet and get one when they are added to a
// layout, while m_spinner and m_guide stay null until their setup methods run.
SchedulingScreen::SchedulingScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_refresh(iconButton(PosIcon::refresh, QStringLiteral("Refresh"), QStringLiteral("scheduling-refresh"),
                           TextTone::barInk)),
      m_area(clearScrollArea(QStringLiteral("scheduling-scroll"), Qt::Vertical)),
      m_spinner(nullptr),
      m_error(new QLabel),
      m_week(new WeekView),
      m_defaults(new QWidget),
      m_defaultsText(new ElidedLabel),
      m_guide(nullptr),
      m_recurringTitle(new QLabel),
      m_recurringBox(new QWidget),
      m_oneOffTitle(new QLabel),
      m_oneOffBox(new QWidget),
      m_newRow(new QWidget),
      m_new(new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("New schedule"))),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "SchedulingScreen"))
{
    setObjectName(screens::schedulingScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty leading function is allowed and passes null for the bar's leading widget.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Scheduling"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    m_bar->addTrailing(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] { refresh(); });
    column->addWidget(m_bar);

    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);

    setupStates(lines);
    lines->addWidget(m_week);

    setupDefaults(lines);
    setupGuide(lines);
    setupSchedules(lines);
    // The stretch takes up the spare height, so a short page stays packed at the top.
    lines->addStretch(1);

    m_area->setWidget(new FsContentWidth(body, 1100, QMargins(12, 12, 12, 12)));
    column->addWidget(m_area, 1);
    new PullToRefresh(m_area, [this] { refresh(); });

    // The argument is generic because the providers carry different types, and it is ignored
    // because rebuild reads them all afresh. A provider whose value newly goes into the view needs
    // a watch here too, or its changes won't redraw the page.
    const auto redraw = [this](const auto&) { rebuild(); };
    m_consumer.watch(pendingScheduledTasksProvider, redraw);
    m_consumer.watch(scheduleConfigProvider, redraw);
    m_consumer.watch(weekScheduleProvider, redraw);
    m_consumer.watch(filedFormsByDayProvider, redraw);
    m_consumer.watch(formsLastFiledProvider, redraw);
    m_consumer.watch(formsDismissedTodayProvider, redraw);
    // Fills the page from the current values straight away, without waiting for a provider to
    // change.
    rebuild();
}

// Loading, or the failure of the read.
void SchedulingScreen::setupStates(QVBoxLayout* lines)
{
    m_spinner = new ProgressSpinner(36, m_container.read(clockProvider));
    m_spinner->setObjectName(QStringLiteral("scheduling-loading"));
    lines->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_error->setObjectName(QStringLiteral("scheduling-error"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignHCenter);
    m_error->setContentsMargins(0, 64, 0, 0);
    setTextRole(m_error, TextRole::bodyLarge, TextTone::danger);
    lines->addWidget(m_error);
}

// The site's defaults in one line; a tap edits them.
void SchedulingScreen::setupDefaults(QVBoxLayout* lines)
{
    m_defaults->setObjectName(QStringLiteral("scheduling-defaults"));
    m_defaults->setMinimumHeight(48);
    auto* defaults = new QHBoxLayout(m_defaults);
    defaults->setContentsMargins(4, 0, 4, 0);
    defaults->setSpacing(8);
    auto* tune = new ToneGlyph(kTuneGlyph, 20, [](const PosTokens& tokens) { return tokens.inkMuted; });
    tune->setProperty("decorative", true);
    defaults->addWidget(tune);
    m_defaultsText->setObjectName(QStringLiteral("scheduling-defaults-text"));
    m_defaultsText->setProperty("elides", true);
    m_defaultsText->setMinimumWidth(40);
    setTextRole(m_defaultsText, TextRole::bodyMedium, TextTone::muted);
    defaults->addWidget(m_defaultsText, 1);
    auto* edit = new QLabel(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("scheduling-defaults-edit"));
    setTextRole(edit, TextRole::labelLarge, TextTone::accent);
    defaults->addWidget(edit);
    new TileTap(m_defaults, [this] { m_tasks.start(openDefaults()); });
    lines->addWidget(m_defaults);
}

// Opens the same dialog as the "New schedule" button under the lists. showView hides that button's
// row while the guide is up, so the two are not offered together.
void SchedulingScreen::setupGuide(QVBoxLayout* lines)
{
    auto* guideButton = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("New schedule"));
    guideButton->setObjectName(QStringLiteral("scheduling-guide-new"));
    guideButton->setMinimumHeight(48);
    connect(guideButton, &QPushButton::clicked, this, [this] { m_tasks.start(openNew()); });
    m_guide = new FsEmptyGuide(
        PosIcon::calendarToday, QStringLiteral("No schedules yet"),
        QStringLiteral(
            "A schedule reminds your team when a form is due, such as the opening checks every morning or the deep "
            "clean every Friday. Each one shows here as Due today, Upcoming or Overdue, and on the Dashboard on "
            "the day."),
        {QStringLiteral("Tap New schedule, pick the forms, and say how often."),
         QStringLiteral("Reminders come in the app, by email, or both."),
         QStringLiteral("You can also have a summary of the records emailed to you each day or week."),
         QStringLiteral("A form filled in with a recheck date adds a one-off reminder here by itself.")},
        guideButton);
    lines->addWidget(m_guide);
}

// The recurring and one-off schedules, each a tile kept while it stays, and "New schedule".
void SchedulingScreen::setupSchedules(QVBoxLayout* lines)
{
    // Makes one titled section; the key names the box, and the key plus "-title" names its
    // heading. The heading's text is left to showView, since it includes a count.
    const auto section = [&lines](QLabel* title, QWidget* box, const QString& key) {
        title->setObjectName(key + QStringLiteral("-title"));
        setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
        lines->addWidget(title);
        box->setObjectName(key);
        auto* tiles = new QVBoxLayout(box);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(8);
        lines->addWidget(box);
    };
    section(m_recurringTitle, m_recurringBox, QStringLiteral("scheduling-recurring"));
    section(m_oneOffTitle, m_oneOffBox, QStringLiteral("scheduling-one-off"));
    // The tile keepers work on the boxes' layouts, which section has just created. Made any
    // earlier, they would be handed a null layout.
    m_recurringTiles = std::make_unique<KeyedWidgets<ScheduledTaskTile>>(m_recurringBox->layout());
    m_oneOffTiles = std::make_unique<KeyedWidgets<ScheduledTaskTile>>(m_oneOffBox->layout());

    auto* newLine = new QHBoxLayout(m_newRow);
    newLine->setContentsMargins(0, 0, 0, 0);
    newLine->addStretch(1);
    m_new->setObjectName(QStringLiteral("scheduling-new"));
    m_new->setMinimumHeight(48);
    connect(m_new, &QPushButton::clicked, this, [this] { m_tasks.start(openNew()); });
    newLine->addWidget(m_new);
    lines->addWidget(m_newRow);
}

// Members go in reverse order of declaration: m_tasks first, then m_consumer, then the tile
// keepers. All of that happens before the QWidget base deletes the child widgets, so the widgets
// the tasks and the watch callbacks use are still there while those two shut down.
SchedulingScreen::~SchedulingScreen() = default;

QString SchedulingScreen::errorText() const
{
    // isVisibleTo asks whether the label would show if the screen did, so the answer is right even
    // before the screen itself is on display. isVisible would be false until then.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

QString SchedulingScreen::defaultsText() const
{
    return m_defaultsText->text();
}

QStringList SchedulingScreen::sectionTitles() const
{
    QStringList titles;
    for (const QLabel* title : {m_recurringTitle, m_oneOffTitle})
        if (title->isVisibleTo(this))
            titles.append(title->text());
    return titles;
}

QList<ScheduledTaskTile*> SchedulingScreen::tiles() const
{
    QList<ScheduledTaskTile*> all = m_recurringTiles->widgets();
    all.append(m_oneOffTiles->widgets());
    return all;
}

// Only these two providers are invalidated directly. The page is not redrawn from here; that comes
// through the watches set in the constructor.
void SchedulingScreen::refresh()
{
    m_container.invalidate(scheduleConfigProvider);
    m_container.invalidate(pendingScheduledTasksProvider);
}

// The tasks and the week are passed on as whole provider states, so schedulingViewOf can tell
// loading and failure from data. The other inputs are reduced to plain values, with an empty one
// standing in for whatever is not there, so their absence does not stop the view from being built.
void SchedulingScreen::rebuild()
{
    const FiledByDay* filed = m_container.read(filedFormsByDayProvider).valueOrNull();
    // There are two levels of absence: a null pointer means the provider has no value yet, an
    // empty optional means it has one that holds no config. Both reach the view as nullopt.
    const std::optional<ScheduleConfig>* config = m_container.read(scheduleConfigProvider).latestValue();
    const LastFiledMap* lastFiled = m_container.read(formsLastFiledProvider).valueOrNull();
    const QSet<QString>* dismissed = m_container.read(formsDismissedTodayProvider).valueOrNull();
    showView(schedulingViewOf(m_container.read(pendingScheduledTasksProvider), m_container.read(weekScheduleProvider),
                              filed ? *filed : FiledByDay{}, config ? *config : std::nullopt,
                              lastFiled ? *lastFiled : LastFiledMap{}, dismissed ? *dismissed : QSet<QString>{},
                              m_container.read(clockProvider).now()));
}

// Sets the visibility of every part on each call, so nothing stays behind from the previous body.
// The defaults row belongs to the list body alone, and the "New schedule" row also needs the guide
// to be absent.
void SchedulingScreen::showView(const SchedulingView& view)
{
    m_body = schedulingBodyName(view.body);
    const bool listed = view.body == SchedulingBody::list;
    m_spinner->setVisible(view.body == SchedulingBody::loading);
    m_error->setVisible(view.body == SchedulingBody::error);
    m_error->setText(view.error);
    if (view.week)
        m_week->setWeek(*view.week, view.filed, view.now);
    else
        m_week->setVisible(false);
    m_defaultsText->setText(view.defaultsLine);
    m_defaultsText->setToolTip(view.defaultsLine);
    m_defaults->setVisible(listed);
    m_guide->setVisible(view.guide);
    m_newRow->setVisible(listed && !view.guide);

    // Matches one section's tiles to its list by task id. The function given to set builds a bare
    // tile for an id; the loop after it then fills new and kept tiles alike. Three recurring tasks
    // give the heading "Schedules (3)", while an empty list hides both heading and box.
    const auto fill = [this](KeyedWidgets<ScheduledTaskTile>& shown, const QList<ScheduledTaskLook>& list,
                             QLabel* title, QWidget* box, const QString& heading) {
        QStringList keys;
        for (const ScheduledTaskLook& look : list)
            keys.append(look.task.id);
        const QList<ScheduledTaskTile*> tiles = shown.set(keys, [this](const QString&) {
            return new ScheduledTaskTile([this](const ScheduledTask& task) { m_tasks.start(openTask(task)); });
        });
        // Pairs by index, which relies on set returning one tile per key in the order of the keys.
        // Task ids must therefore be unique within a list.
        for (int i = 0; i < tiles.size(); ++i)
            tiles[i]->setTask(list[i].task, list[i].pill);
        title->setText(heading + QStringLiteral(" (") + QString::number(list.size()) + QStringLiteral(")"));
        title->setVisible(!list.isEmpty());
        box->setVisible(!list.isEmpty());
    };
    fill(*m_recurringTiles, view.recurring, m_recurringTitle, m_recurringBox, QStringLiteral("Schedules"));
    fill(*m_oneOffTiles, view.oneOff, m_oneOffTitle, m_oneOffBox, QStringLiteral("One-off reminders"));
}

QCoro::Task<void> SchedulingScreen::openNew()
{
    co_await showCreateScheduleDialog(this, m_container);
}

// Takes the task by value so the coroutine owns a copy while the dialog is open. The tile's own
// task, which the tap handler passes by reference, can be replaced by a redraw in the meantime.
QCoro::Task<void> SchedulingScreen::openTask(ScheduledTask task)
{
    co_await showEditScheduleDialog(this, m_container, std::move(task));
}

// Reads the config when the row is tapped, so the dialog starts from the latest value and not from
// the one last drawn.
QCoro::Task<void> SchedulingScreen::openDefaults()
{
    const std::optional<ScheduleConfig>* config = m_container.read(scheduleConfigProvider).latestValue();
    co_await showEditScheduleConfigDialog(this, m_container, config ? *config : std::nullopt);
}

}  // namespace brelvo
