/*
 * Shows the open stocktakes as cards and the recent ones as rows, and lets the user start, carry
 * on with or discard one. Two providers feed it: the open list goes to the async view that builds
 * the list body, while the recent list is kept on the screen and handed to whichever body is
 * showing. The body only draws and reports taps through callbacks, which the screen answers by
 * pushing a route or starting a coroutine. A new stocktake is asked for in a bottom sheet, whose
 * single result goes back to the waiting coroutine to be created and opened. Coroutines check a
 * cancellation token after a wait before they touch the screen again.
 */
#include "features/inventory/ui/counts/counts_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/widgets/discard_dialogs.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QFrame>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace brelvo {

namespace {

// Put before the id in a recent row's key and cut off again when the row is tapped:
// "count-recent-a1" opens "a1".
const QString kRecentPrefix = QStringLiteral("count-recent-");

struct ScopeChoice {
    CountScopeKind kind;
    const char* label;
};
// The order here is the order of the chips. rebuildValue pairs m_chips with this table by index,
// so both must keep the same length and order.
constexpr ScopeChoice kScopeChoices[] = {
    {CountScopeKind::site, "Whole site"},  {CountScopeKind::location, "Storage location"},
    {CountScopeKind::category, "Category"}, {CountScopeKind::negatives, "Negatives"},
    {CountScopeKind::stale, "Not counted lately"}, {CountScopeKind::adhoc, "Ad hoc"},
};

// Only these kinds show the value field in the sheet and carry a value in the submitted scope.
bool needsValue(CountScopeKind kind)
{
    return kind == CountScopeKind::location || kind == CountScopeKind::category;
}

// A stocktake under review reads the same as an open one, since neither has been finished or
// voided yet.
RowText statusText(CountStatus status)
{
    switch (status) {
    case CountStatus::open:
    case CountStatus::review: return {QStringLiteral("Not finished"), RowTone::warn, true};
    case CountStatus::posted: return {QStringLiteral("Finished"), RowTone::success, true};
    case CountStatus::voided: return {QStringLiteral("Voided"), RowTone::muted, true};
    }
    // Reached only by a value outside the enumerators; it gives an empty text.
    return {};
}

// A tap on a card's own surface (its buttons take their own).
class TapFilter : public QObject {
public:
    TapFilter(QObject* parent, std::function<void()> onTap) : QObject(parent), m_onTap(std::move(onTap)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Taking the press stops it from travelling on to the widgets behind the card.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* widget = static_cast<QWidget*>(watched);
            // Only a release inside the card counts, so dragging off it before letting go cancels
            // the tap: on a card 300 wide, a release at x = 320 does nothing. The callback waits
            // for the event loop because it may open another page while this event is still being
            // handled. With the filter as context, the call is dropped if the card goes first.
            if (widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) && m_onTap)
                QTimer::singleShot(0, this, m_onTap);
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// The wording for kinds without a value repeats the chip labels in kScopeChoices, so change both
// together. A location or category scope without a value shows just the prefix.
QString countScopeLabel(const CountScope& scope)
{
    switch (scope.kind) {
    case CountScopeKind::site: return QStringLiteral("Whole site");
    case CountScopeKind::location: return QStringLiteral("Location: ") + scope.value.value_or(QString());
    case CountScopeKind::category: return QStringLiteral("Category: ") + scope.value.value_or(QString());
    case CountScopeKind::negatives: return QStringLiteral("Negatives");
    case CountScopeKind::stale: return QStringLiteral("Not counted lately");
    case CountScopeKind::adhoc: return QStringLiteral("Ad hoc");
    }
    return {};
}

// The user's own name wins; a missing or empty one falls back to the scope, for example "Category:
// Drinks".
QString countTitle(const CountSession& stocktake)
{
    return stocktake.name && !stocktake.name->isEmpty() ? *stocktake.name : countScopeLabel(stocktake.scope);
}

// Reads the stored ISO text and shows it in the given zone: a start at 09:30 UTC reads as 11:30 in
// a zone two hours ahead. Text without an offset is taken as the machine's local time, which is
// how Qt parses it.
QString countStartedText(const QString& startedAt, const QTimeZone& zone)
{
    const QDateTime at = QDateTime::fromString(startedAt, Qt::ISODateWithMs);
    // Text that does not parse is shown as stored, so the row still says something.
    if (!at.isValid())
        return startedAt;
    return formatDateTime(at.toTimeZone(zone));
}

// Open and review are the two unfinished states. The list uses this to decide whether a card
// offers its menu.
bool countFinished(const CountSession& stocktake)
{
    return stocktake.status == CountStatus::posted || stocktake.status == CountStatus::voided;
}

StockRowLook countRecentRow(const CountSession& stocktake, const QTimeZone& zone)
{
    StockRowLook row;
    row.key = kRecentPrefix + stocktake.id;
    row.title = countTitle(stocktake);
    row.titleTone = RowTone::muted;
    row.subtitle = countStartedText(stocktake.startedAt, zone);
    row.figures = {statusText(stocktake.status)};
    row.chevron = true;
    return row;
}

// Without an initial kind the sheet begins on the whole site. The done callback is held in m_done
// and given up on the first submit, so it is called at most once.
StartCountSheet::StartCountSheet(ProviderContainer& container, std::optional<CountScopeKind> initial,
                                 std::function<void(StartCountResult)> done, QWidget* parent)
    : QWidget(parent), m_container(container), m_kind(initial.value_or(CountScopeKind::site)), m_done(std::move(done)),
      m_consumer(container)
{
    setObjectName(QStringLiteral("start-count-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(stockScreenText(QStringLiteral("Start a stocktake"), TextRole::titleLarge, TextTone::ink));
    column->addSpacing(16);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ScopeChoice& choice : kScopeChoices) {
        auto* chip = new PosChip(QString::fromLatin1(choice.label));
        chip->setObjectName(QStringLiteral("count-scope-") + dbName(choice.kind));
        chip->setCheckable(true);
        const CountScopeKind kind = choice.kind;
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { choose(kind); });
        flow->addWidget(chip);
        // Kept in table order for rebuildValue, which checks the chips by index.
        m_chips.append(chip);
    }
    column->addWidget(chips);
    // Holds at most one widget, the value field, which rebuildValue swaps in place between the
    // chips and the name.
    m_valueSlot = new QVBoxLayout;
    m_valueSlot->setContentsMargins(0, 12, 0, 0);
    column->addLayout(m_valueSlot);
    column->addSpacing(12);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("start-count-name"));
    m_name->setMinimumHeight(48);
    column->addWidget(labelledStockField(QStringLiteral("Name (optional)"), m_name));
    // Enter in the name field does the same as the button; submit copes with both arriving.
    connect(m_name, &QLineEdit::returnPressed, this, &StartCountSheet::submit);
    column->addSpacing(16);
    auto* start = new QPushButton(QStringLiteral("Start a stocktake"));
    start->setObjectName(QStringLiteral("start-count-confirm"));
    connect(start, &QPushButton::clicked, this, &StartCountSheet::submit);
    column->addWidget(start);
    // The locations are watched, so the field follows a location added meanwhile.
    m_consumer.watch(stockLocationOptionsProvider, [this](const AsyncValue<QStringList>&) {
        if (m_kind == CountScopeKind::location)
            rebuildValue();
    });
    // Checks the first chip and adds the value field if the initial kind needs one.
    rebuildValue();
}

// The typed value is dropped with the old kind, so a location never ends up as the category of the
// new scope.
void StartCountSheet::choose(CountScopeKind kind)
{
    m_kind = kind;
    m_value.clear();
    rebuildValue();
}

// Sets the value without touching the kind; under a kind that needs no value it stays hidden and
// submit leaves it out.
void StartCountSheet::setValue(std::optional<QString> value)
{
    m_value = value.value_or(QString());
    rebuildValue();
}

// Works out the options afresh on each rebuild from what the providers hold at that moment. While
// nothing has loaded the list is empty. Only the locations are watched, so a category added
// meanwhile appears at the next rebuild.
QStringList StartCountSheet::suggestions() const
{
    if (m_kind == CountScopeKind::location) {
        const AsyncValue<QStringList>& options = m_container.read(stockLocationOptionsProvider);
        return options.latestValue() ? *options.latestValue() : QStringList{};
    }
    if (m_kind != CountScopeKind::category)
        return {};
    const AsyncValue<QList<StockItem>>& items = m_container.read(stockItemsListFutureProvider);
    if (!items.latestValue())
        return {};
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    QStringList categories;
    for (const StockItem& item : *items.latestValue()) {
        // With a current site only items tracked there lend their category; without one all items
        // do.
        if (siteId && !item.trackedAt(*siteId))
            continue;
        const QString category = item.category.value_or(QString());
        // Compared exactly, so "Bar" and "bar" are two suggestions.
        if (!category.isEmpty() && !categories.contains(category))
            categories.append(category);
    }
    // Plain QString order puts capitals before small letters: "Zinc" comes before "apple".
    std::sort(categories.begin(), categories.end());
    return categories;
}

// Brings the chips and the value field in line with m_kind and m_value. The field is replaced
// rather than updated, so it always starts from the current options and value.
void StartCountSheet::rebuildValue()
{
    // A checkable chip flips itself when clicked, so a click on the chosen one would uncheck it.
    // Setting all of them from m_kind puts that right and keeps exactly one checked.
    for (int i = 0; i < int(std::size(kScopeChoices)); ++i)
        m_chips.value(i)->setChecked(kScopeChoices[i].kind == m_kind);
    if (m_valueField) {
        m_valueSlot->removeWidget(m_valueField);
        discardWidget(m_valueField);
        // Cleared before the return below, so a kind without a value leaves no pointer to the
        // discarded field.
        m_valueField = nullptr;
    }
    if (!needsValue(m_kind))
        return;
    // A blank value is passed to the field as none. m_value itself stays as given, and submit
    // trims it again.
    const QString trimmed = m_value.trimmed();
    m_valueField = new PickOrAddField(PickOrAddFieldInputs{
        .label = m_kind == CountScopeKind::location ? QStringLiteral("Location") : QStringLiteral("Category"),
        .options = suggestions(),
        .value = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed),
        .onChanged = [this](std::optional<QString> picked) {
            // Rebuilt after the field's own signal is done.
            m_value = picked.value_or(QString());
            QTimer::singleShot(0, this, [this] { rebuildValue(); });
        },
        .enabled = true,
        .key = QStringLiteral("count-scope-value")});
    m_valueSlot->addWidget(m_valueField);
}

// Turns the sheet's state into one result. Name and value are trimmed, and blank ones are left
// unset rather than passed on as empty text, which is why countTitle can fall back to the scope.
void StartCountSheet::submit()
{
    if (!m_done)
        return;
    const QString name = m_name->text().trimmed();
    const QString value = m_value.trimmed();
    StartCountResult result;
    result.scope.kind = m_kind;
    if (needsValue(m_kind) && !value.isEmpty())
        result.scope.value = value;
    if (!name.isEmpty())
        result.name = name;
    // m_done is emptied before the callback runs, so a second click or Enter while the sheet is
    // closing stops at the check above.
    std::exchange(m_done, nullptr)(std::move(result));
}

QCoro::Task<std::optional<StartCountResult>> showStartCountSheet(ProviderContainer& container, QWidget* context,
                                                                 std::optional<CountScopeKind> initial)
{
    // Guarded because the sheet belongs to the window and can be deleted with it while this
    // coroutine still waits.
    QPointer<BottomSheet> sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("start-count"));
    // Shared between the callback and this coroutine, so the answer outlives the sheet's content.
    // It stays empty when the sheet is closed without starting, and the caller then gets nullopt
    // just as when the window has gone.
    auto chosen = std::make_shared<std::optional<StartCountResult>>();
    sheet->setContent(new StartCountSheet(container, initial, [sheet, chosen](StartCountResult result) {
        if (!sheet)
            return;
        *chosen = std::move(result);
        // Closing comes after the result is stored, since closing is what lets the waiting
        // coroutine go on and read it.
        sheet->close();
    }));
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    co_return *chosen;
}

// Lays out the parts once, in a fixed order: the empty sentence, the open cards, then the recent
// heading and rows. Later changes go through redraw, which fills the parts in and shows or hides
// them.
CountsListBody::CountsListBody(QTimeZone zone, std::function<void(const QString&)> open,
                               std::function<void(const CountSession&)> discard, QWidget* parent)
    : QWidget(parent), m_zone(std::move(zone)), m_open(std::move(open)), m_discard(std::move(discard))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = stockScreenText(QStringLiteral("No stock counts yet. Start one to walk the shop floor."),
                              TextRole::bodyMedium, TextTone::muted);
    m_empty->setObjectName(QStringLiteral("counts-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 32, 0, 32);
    column->addWidget(m_empty);
    m_cardsColumn = new QVBoxLayout;
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(8);
    column->addLayout(m_cardsColumn);
    // Keeps the cards by stocktake id; it puts them in m_cardsColumn, so nothing else should be
    // added to that layout.
    m_cards = std::make_unique<KeyedWidgets<QWidget>>(m_cardsColumn);
    m_recentHeading = stockScreenText(QStringLiteral("Recent"), TextRole::titleMedium, TextTone::ink);
    m_recentHeading->setContentsMargins(0, 24, 0, 8);
    column->addWidget(m_recentHeading);
    m_recent = new StockRowList([this](const QString& key) {
        if (key.startsWith(kRecentPrefix) && m_open)
            m_open(key.mid(kRecentPrefix.size()));
    });
    m_recent->setObjectName(QStringLiteral("counts-recent"));
    column->addWidget(m_recent);
    column->addSpacing(64);   // the floating button never covers the last row
    column->addStretch(1);
    redraw();
}

CountsListBody::~CountsListBody() = default;

// The two lists arrive separately and in either order. Each setter stores its own and redraws from
// both, since the empty sentence depends on the two together.
void CountsListBody::setData(const QList<CountSession>& open)
{
    m_openList = open;
    redraw();
}

void CountsListBody::setRecent(const QList<CountSession>& recent)
{
    m_recentList = recent;
    redraw();
}

// Finds the card by its object name; null when no card has that id.
QWidget* CountsListBody::card(const QString& id) const
{
    return findChild<QWidget*>(QStringLiteral("count-card-") + id);
}

// Builds a card from the id alone. Its texts stay blank here and are filled by redraw, so a card
// never holds on to an old copy of its stocktake.
QWidget* CountsListBody::makeCard(const QString& id)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("count-card-") + id);
    card->setProperty("card", true);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 8, 8, 8);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = stockScreenText(QString(), TextRole::bodyLarge, TextTone::ink);
    // redraw finds both labels by these names and uses them without a null check, so a rename has
    // to be made there too.
    title->setObjectName(QStringLiteral("count-card-title"));
    QLabel* subtitle = stockScreenText(QString(), TextRole::bodySmall, TextTone::muted);
    subtitle->setObjectName(QStringLiteral("count-card-subtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* carryOn = new QPushButton(QStringLiteral("Continue"));
    carryOn->setObjectName(QStringLiteral("count-continue-") + id);
    connect(carryOn, &QPushButton::clicked, this, [this, id] {
        if (m_open)
            m_open(id);
    });
    line->addWidget(carryOn, 0, Qt::AlignVCenter);
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("count-row-menu-") + id);
    more->setIcon(posIcon(PosIcon::moreVert, TextTone::muted));
    more->setToolTip(QStringLiteral("More"));
    more->setMinimumSize(48, 48);
    more->setProperty("menuArrow", false);
    auto* menu = new QMenu(more);
    QAction* discard = menu->addAction(QStringLiteral("Discard"));
    discard->setObjectName(QStringLiteral("count-row-discard-") + id);
    // The stocktake is looked up when the menu item is chosen, so the callback gets the data of
    // the latest list. An id no longer in that list does nothing.
    connect(discard, &QAction::triggered, this, [this, id] {
        for (const CountSession& stocktake : std::as_const(m_openList))
            if (stocktake.id == id && m_discard)
                m_discard(stocktake);
    });
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    line->addWidget(more, 0, Qt::AlignVCenter);
    // A tap beside the buttons opens the stocktake as "Continue" does. The filter is the card's
    // child and goes with it.
    card->installEventFilter(new TapFilter(card, [this, id] {
        if (m_open)
            m_open(id);
    }));
    return card;
}

// Draws everything from m_openList and m_recentList, so it can be called at any time and repeated
// freely.
void CountsListBody::redraw()
{
    QStringList keys;
    for (const CountSession& stocktake : std::as_const(m_openList))
        keys.append(stocktake.id);
    const QList<QWidget*> cards = m_cards->set(keys, [this](const QString& id) { return makeCard(id); });
    for (int i = 0; i < cards.size(); ++i) {
        // Relies on the cards coming back in the order of the keys, so that card i belongs to
        // stocktake i.
        const CountSession& stocktake = m_openList[i];
        cards[i]->findChild<QLabel*>(QStringLiteral("count-card-title"))->setText(countTitle(stocktake));
        cards[i]
            ->findChild<QLabel*>(QStringLiteral("count-card-subtitle"))
            ->setText(QStringLiteral("Started ") + countStartedText(stocktake.startedAt, m_zone) + QStringLiteral(" · ")
                      + countOf(stocktake.lines.size(), QStringLiteral("line")));
        // A finished stocktake loses its menu, and with it the way to discard it.
        if (auto* more = cards[i]->findChild<QToolButton*>(QStringLiteral("count-row-menu-") + stocktake.id))
            more->setVisible(!countFinished(stocktake));
    }
    QList<StockRowLook> rows;
    for (const CountSession& stocktake : std::as_const(m_recentList))
        rows.append(countRecentRow(stocktake, m_zone));
    m_recent->setRows(rows);
    m_recent->updateGeometry();
    m_recent->setVisible(!rows.isEmpty());
    m_recentHeading->setVisible(!rows.isEmpty());
    // Shown only when both lists are empty; one recent stocktake is enough to hide it.
    m_empty->setVisible(m_openList.isEmpty() && m_recentList.isEmpty());
}

// Builds the page, then starts watching the providers. With an initial kind the start sheet opens
// by itself, already set to that kind.
CountsScreen::CountsScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                           std::optional<CountScopeKind> initial, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CountsScreen"); })
{
    setObjectName(screens::countsScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Stocktakes"), this));
    m_view = new AsyncDataView<QList<CountSession>>(
        [this] {
            auto* body = new CountsListBody(m_container.read(clockProvider).timeZone(), [this](const QString& id) { open(id); },
                                            [this](const CountSession& stocktake) { discard(stocktake); });
            // The recent list may have arrived before this body was built, so the copy kept on the
            // screen is handed over at once.
            body->setRecent(m_recent);
            return body;
        },
        &container.read(debugLoggerProvider), {},
        [this](std::exception_ptr) -> QWidget* {
            m_failure =
                stockScreenText(QStringLiteral("Could not load stock counts"), TextRole::bodyMedium, TextTone::muted);
            m_failure->setObjectName(QStringLiteral("counts-failure"));
            m_failure->setAlignment(Qt::AlignCenter);
            return m_failure;
        });
    m_view->setObjectName(QStringLiteral("counts-view"));
    auto* scroll = clearScrollArea(QStringLiteral("counts-scroll"), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(m_view, 720, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);
    new PullToRefresh(scroll, [this] { refresh(); });

    auto* fab = new FloatingActionButton(QStringLiteral("Start a stocktake"), this);
    fab->setObjectName(QStringLiteral("start-count-fab"));
    fab->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(fab, &QAbstractButton::clicked, this, [this] { startCount(); });
    m_fab = fab;
    m_consumer.watch(recentCountSessionsFutureProvider, [this](const AsyncValue<QList<CountSession>>& value) {
        // While reloading or after a failure the last list stays.
        if (const QList<CountSession>* recent = value.latestValue())
            m_recent = *recent;
        // No body exists while the view shows something else, such as the failure text. The list
        // then waits in m_recent for the next body.
        if (CountsListBody* shown = body())
            shown->setRecent(m_recent);
    });
    m_view->watch(m_consumer, openCountSessionsFutureProvider);
    if (initial) {
        const CountScopeKind kind = *initial;
        // Put off until the event loop runs, so the constructor has finished before the sheet asks
        // for the screen's window.
        QTimer::singleShot(0, this, [this, kind] { startCount(kind); });
    }
}

// Null when the view's content is not the list, so callers must check it.
CountsListBody* CountsScreen::body() const
{
    return qobject_cast<CountsListBody*>(static_cast<AsyncDataViewBase*>(m_view)->content());
}

// Both lists are asked for again, because a stocktake can move from the open ones to the recent
// ones.
void CountsScreen::refresh()
{
    m_container.invalidate(openCountSessionsFutureProvider);
    m_container.invalidate(recentCountSessionsFutureProvider);
}

void CountsScreen::open(const QString& id)
{
    m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::inventoryCount), {{"id", id}});
}

void CountsScreen::startCount(std::optional<CountScopeKind> initial)
{
    m_tasks.start(runStart(initial));
}

// Asks, creates, then opens the new stocktake. Nothing is created unless the sheet gives a result.
QCoro::Task<void> CountsScreen::runStart(std::optional<CountScopeKind> initial)
{
    // Taken before the first wait. The user may leave the screen during either wait, so the token
    // is checked before this object is used again.
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<StartCountResult>> asking = showStartCountSheet(m_container, this, initial);
    const std::optional<StartCountResult> chosen = co_await asking;
    if (!alive || !chosen)
        co_return;
    // A failed start is not caught here: it goes to the handler of uncaught failures.
    QCoro::Task<CountSession> starting = m_container.read(countSessionsRepositoryProvider).start(chosen->scope, chosen->name);
    const CountSession started = co_await starting;
    // By now the stocktake exists; if the screen has gone, only opening it is left out.
    if (alive)
        open(started.id);
}

void CountsScreen::discard(const CountSession& stocktake)
{
    m_tasks.start(runDiscard(stocktake));
}

// Takes the stocktake by value because the coroutine outlives the call, and the list element it
// came from may be replaced while the dialog is open.
QCoro::Task<void> CountsScreen::runDiscard(CountSession stocktake)
{
    const CancellationToken alive = m_tasks.token();
    QCoro::Task<std::optional<bool>> asking = showDiscardCountDialog(this, stocktake);
    const std::optional<bool> sure = co_await asking;
    // Goes on only after a clear yes: both a no and a dialog closed without an answer end here.
    if (!alive || sure != true)
        co_return;
    // Stays empty on success, when nothing is said. The card is not removed here; it goes once the
    // open list comes without it.
    std::optional<QString> failure;
    try {
        QCoro::Task<void> discarding = m_container.read(countSessionsRepositoryProvider).discard(stocktake);
        co_await discarding;
    } catch (const CountAlreadyMovedException& moved) {
        // This exception brings its own sentence for the user; the handlers below use fixed ones.
        failure = moved.userMessage();
    } catch (const CountDiscardException&) {
        failure = QStringLiteral("That stocktake has been finished, so it cannot be thrown away");
    } catch (...) {
        // Every other failure is told as a connection problem. It ends here and does not reach the
        // error report set up for m_tasks.
        failure = QStringLiteral("Discarding a stocktake needs a connection");
    }
    if (alive && failure)
        SnackBar::showOn(this, *failure, SnackBar::Tone::danger);
}

// The button floats outside the layout, so it is placed by hand, 16 from the right and bottom
// edges. On a 400 by 800 screen, a button of 180 by 56 lands at x = 204, y = 728.
void CountsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    // Keeps the button above the scroll area, which fills the same space.
    m_fab->raise();
}

}  // namespace brelvo
