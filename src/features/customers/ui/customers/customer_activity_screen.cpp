/*
 * Shows one customer's activity as a filtered, paged list, with the tapped entry's order in a side
 * panel. The watched history and currency format both lead to `showList`, which picks one of three
 * stacked bodies: spinner, message or list. A tap only writes the selection provider; its watch
 * then runs `selectionChanged`, which starts `openOrder` when there is an order to read, and
 * `showPanel` rebuilds the panel from the state left in the members. `m_selection` ties a running
 * read to the selection that started it. The bodies are reached by index, so `setupStates` has to
 * run before `setupList`.
 */
#include "features/customers/ui/customers/customer_activity_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/sliding_pages.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/ui/customer_order_hooks.h"
#include "features/customers/ui/widgets/activity_row.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace brelvo {

namespace {

QLabel* activityText(const QString& text, TextRole role, TextTone tone, const QString& name = {})
{
    QLabel* label = customerText(text, role, tone, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// Whether the chips are offered is judged on all the events, before the filter, so choosing one
// ledger doesn't take away the chips needed to leave it. The kept rows stay in the order they came
// in; nothing is sorted here.
ActivityListLook ActivityListLook::of(const QList<ActivityEvent>& events, std::optional<ActivitySource> filter, int shown)
{
    ActivityListLook look;
    bool account = false;
    bool loyalty = false;
    QList<ActivityEvent> kept;
    for (const ActivityEvent& event : events) {
        (event.source == ActivitySource::account ? account : loyalty) = true;
        if (!filter || event.source == *filter)
            kept.append(event);
    }
    look.chips = account && loyalty;
    // Clamped at both ends: with 70 events kept and 40 asked for, 40 rows show and 30 remain; with
    // 80 asked for, all 70 show and none remain. A negative `shown` counts as 0.
    const qsizetype count = std::min<qsizetype>(std::max(shown, 0), kept.size());
    look.rows = kept.mid(0, count);
    look.remaining = int(kept.size() - count);
    return look;
}

// The source decides which transaction is looked at, and an event without that transaction has no
// order. The id is passed on as stored, so it can be an empty string; `handleTapped` treats that
// as no order.
std::optional<QString> activityOrderId(const ActivityEvent& event)
{
    if (event.source == ActivitySource::loyalty)
        return event.loyaltyTransaction ? event.loyaltyTransaction->orderId : std::nullopt;
    if (!event.accountTransaction || event.accountTransaction->type == TransactionType::override)
        return std::nullopt;
    return event.accountTransaction->orderId;
}

CustomerActivityScreen::CustomerActivityScreen(ProviderContainer& container, QString customerId,
                                               std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_message(activityText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("activity-message"))),
      m_listPage(new QWidget),
      m_chipRow(new QWidget),
      m_more(new QPushButton),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "CustomerActivityScreen"))
{
    setObjectName(screens::customerActivityScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Activity"), this);
    column->addWidget(m_bar);
    setupStates();
    setupList();

    // The bodies are complete by now, and the page has to exist before the watches below, because
    // `selectionChanged` sets and opens its panel.
    m_page = new MasterDetailPage({.master = m_bodies}, container.read(clockProvider));
    column->addWidget(m_page, 1);

    m_consumer.watch(activitySelectedCartProvider,
                     [this](const std::optional<QString>& selected) { selectionChanged(selected); });
    // The callbacks drop their argument because `showList` reads both the history and the format
    // itself, so either change redraws from the current pair.
    m_consumer.watch(customerActivityProvider(m_customerId), [this](const auto&) { showList(); });
    m_consumer.watch(currencyFormatterProvider, [this](const auto&) { showList(); });
    m_consumer.watch(customerFutureProvider(m_customerId), [this](const AsyncValue<std::optional<Customer>>& value) {
        // Two things can be absent: the pointer is null while no value has arrived, and the
        // optional inside is empty when there is no such customer. Both give the plain title.
        const std::optional<Customer>* customer = value.latestValue();
        m_bar->setTitle(customer && *customer ? QStringLiteral("Activity · ") + (*customer)->name
                                              : QStringLiteral("Activity"));
    });
}

// Defined here because the header only forward-declares `KeyedWidgets`, and destroying the
// `unique_ptr` to it needs the complete type.
CustomerActivityScreen::~CustomerActivityScreen() = default;

// Error and empty share the message page at index 1, so the page alone can't tell them apart;
// `showList` leaves the answer in the label's "body" property. Before it has run, the spinner is
// current as the first page added, which reads as "loading".
QString CustomerActivityScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (m_bodies->indexOf(const_cast<QWidget*>(shown)) == 1)
        return m_message->property("body").toString();
    return QStringLiteral("list");
}

QList<ActivityRow*> CustomerActivityScreen::rows() const
{
    return m_rows->widgets();
}

// Paging starts over with each choice: after two loads the list allows 120 rows, and choosing a
// chip brings it back to 40.
void CustomerActivityScreen::setFilter(std::optional<ActivitySource> filter)
{
    m_filter = filter;
    m_shown = kPageRows;
    showList();
}

// The limit may run past the number of events, since `ActivityListLook::of` clamps it. It is kept
// when the history changes, so a list opened to 80 rows doesn't fold back to 40.
void CustomerActivityScreen::loadMore()
{
    m_shown += kPageRows;
    showList();
}

// Fills stack indexes 0 (spinner) and 1 (message). `showList` and `shownBody` use these numbers,
// so a page added before or between them would break both.
void CustomerActivityScreen::setupStates()
{
    auto* ring = new QVBoxLayout(m_spinner);
    ring->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_spinner);
    auto* messagePage = new QWidget;
    (new QVBoxLayout(messagePage))->addWidget(m_message, 0, Qt::AlignCenter);
    m_bodies->addWidget(messagePage);
}

void CustomerActivityScreen::setupChips()
{
    auto* chipLine = new QHBoxLayout(m_chipRow);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(8);
    // The order is relied on by `showList`, which ticks chips by position: 0 for no filter, 1 for
    // account, 2 for loyalty.
    const std::pair<QString, std::optional<ActivitySource>> choices[] = {
        {QStringLiteral("All"), std::nullopt},
        {QStringLiteral("Account"), ActivitySource::account},
        {QStringLiteral("Loyalty"), ActivitySource::loyalty}};
    for (const auto& [label, source] : choices) {
        auto* chip = new PosChip(label);
        chip->setObjectName(QStringLiteral("activity-chip-") + label.toLower());
        chip->setCheckable(true);
        chip->setShowsTick(false);
        // The source is copied into the closure, because `choices` is gone by the time a chip is
        // clicked.
        connect(chip, &PosChip::clicked, this, [this, source = source] { setFilter(source); });
        chipLine->addWidget(chip);
        m_chips.append(chip);
    }
    chipLine->addStretch(1);
}

// Nests the chips, the rows and the load-more button in one centred column inside a scroll area,
// which becomes stack index 2. `m_rows` works on `m_rowsColumn`, a layout of its own, so the keyed
// rows never share positions with the chips or the button.
void CustomerActivityScreen::setupList()
{
    auto* lines = new QVBoxLayout(m_listPage);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    setupChips();
    lines->addWidget(m_chipRow);
    auto* rows = new QWidget;
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    m_rows = std::make_unique<KeyedWidgets<ActivityRow>>(m_rowsColumn);
    lines->addWidget(rows);
    m_more->setObjectName(QStringLiteral("activity-load-more"));
    m_more->setProperty("variant", QStringLiteral("text"));
    m_more->setIcon(posIcon(PosIcon::expandMore, TextTone::accent));
    m_more->setMinimumHeight(48);
    connect(m_more, &QPushButton::clicked, this, [this] { loadMore(); });
    lines->addWidget(m_more, 0, Qt::AlignHCenter);
    auto* listColumn = new QWidget;
    auto* listLines = new QVBoxLayout(listColumn);
    listLines->setContentsMargins(0, 0, 0, 0);
    listLines->addWidget(new ResponsiveCenter(m_listPage, ResponsiveCenter::usualWidth, QMargins(12, 12, 12, 24)));
    // Takes up the spare height, so a short list stays at the top of the scroll area.
    listLines->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("activity-scroll"), Qt::Vertical);
    scroll->setWidget(listColumn);
    m_bodies->addWidget(scroll);
}

// Brings the body in line with the history, the filter, the row limit and the currency format. It
// can be called at any time after the setup methods, and each call works out the whole look anew.
void CustomerActivityScreen::showList()
{
    const AsyncValue<QList<ActivityEvent>>& activity = m_container.read(customerActivityProvider(m_customerId));
    const QList<ActivityEvent>* events = activity.latestValue();
    // The error is looked at only when there is no value at all, so a failed reload doesn't
    // replace a list that can still be shown.
    if (!events) {
        if (activity.hasError()) {
            m_message->setText(failureAfterLead(QStringLiteral("Error: "), activity.error()));
            m_message->setProperty("body", QStringLiteral("error"));
            m_bodies->setCurrentIndex(1);
        } else {
            m_bodies->setCurrentWidget(m_spinner);
        }
        return;
    }
    // This tests the whole history, not what the filter leaves.
    if (events->isEmpty()) {
        m_message->setText(QStringLiteral("No activity yet"));
        m_message->setProperty("body", QStringLiteral("empty"));
        m_bodies->setCurrentIndex(1);
        return;
    }
    const ActivityListLook look = ActivityListLook::of(*events, m_filter, m_shown);
    m_chipRow->setVisible(look.chips);
    // All chips are cleared first, then the one for `m_filter` is ticked, so exactly one is
    // checked whatever the click itself did to its chip.
    for (PosChip* chip : m_chips)
        chip->setChecked(false);
    m_chips[!m_filter ? 0 : *m_filter == ActivitySource::account ? 1 : 2]->setChecked(true);
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    // Rows are keyed by event id in display order. The ids need to be distinct, because the
    // returned widgets are matched to `look.rows` by position further down.
    QStringList keys;
    for (const ActivityEvent& event : look.rows)
        keys.append(event.id());
    QHash<QString, ActivityEvent> byId;
    for (const ActivityEvent& event : look.rows)
        byId.insert(event.id(), event);
    // The lambda makes the row for one id. Its tap handler holds its own copy of the event, since
    // `byId` and `look` end with this call.
    const QList<ActivityRow*> shown = m_rows->set(keys, [&](const QString& id) {
        const ActivityEvent event = byId.value(id);
        return new ActivityRow(ActivityRowData::of(event, money), [this, event] { handleTapped(event); });
    });
    // Every row gets its data again, so one that was already there also takes on a changed event
    // or a new currency format.
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setData(ActivityRowData::of(look.rows[i], money));
    m_more->setVisible(look.remaining > 0);
    m_more->setText(QStringLiteral("Load more (%1)").arg(look.remaining));
    m_bodies->setCurrentIndex(2);
}

// Goes through the provider instead of opening the panel directly, so the selection has one source
// and `selectionChanged` handles every change. The route is reset before the selection is written,
// because the pager built for the new order starts on the page `m_route` names.
void CustomerActivityScreen::handleTapped(const ActivityEvent& event)
{
    const std::optional<QString> orderId = activityOrderId(event);
    m_route = SidePanelRoute::cart;
    m_container.read(activitySelectedCartProvider.notifier())
        .select(orderId && !orderId->isEmpty() ? *orderId : ActivitySelectedCart::kNoCart);
}

void CustomerActivityScreen::selectionChanged(const std::optional<QString>& selected)
{
    // Raised on every change, even to no order, so a read still running for the previous selection
    // finds its number outdated and drops its result.
    ++m_selection;
    m_line.reset();
    m_historyOrderId.reset();
    m_order.reset();
    m_orderFailure = nullptr;
    if (!selected) {
        m_panelShows = PanelShows::none;
        showPanel();
    } else if (*selected == ActivitySelectedCart::kNoCart) {
        m_panelShows = PanelShows::noOrder;
        showPanel();
        m_page->open();
    } else {
        // The task runs at once up to its first wait, so the loading panel is already in place
        // when the page opens.
        m_tasks.start(openOrder(*selected));
        m_page->open();
    }
}

// The order is read for the panel alone: the till's current sale is never touched.
QCoro::Task<void> CustomerActivityScreen::openOrder(QString orderId)
{
    // Token and number are taken before the wait, to be compared after it. The order id is a
    // by-value parameter for the same reason: a reference to the selection might not outlive the
    // suspension.
    const CancellationToken alive = m_tasks.token();
    const int selection = m_selection;
    m_panelShows = PanelShows::loading;
    showPanel();
    const CustomerOrderPanels panels = m_container.read(customerOrderPanelsProvider);
    std::optional<Cart> order;
    std::exception_ptr failure;
    try {
        order = co_await panels.fetchOrder(orderId);
    } catch (...) {
        // The failure is only stored here, so success and failure both pass the check below before
        // touching the screen.
        failure = std::current_exception();
    }
    // The token is tested first: once the screen is gone, `m_selection` may no longer be read. If
    // order A is read under number 1 and a tap on B raises it to 2, A's late answer stops here and
    // B's panel stays.
    if (!alive || selection != m_selection)
        co_return;
    m_order = order;
    m_orderFailure = failure;
    // A failure wins over a missing order, and an order without items counts as not found.
    m_panelShows = failure                          ? PanelShows::failed
                   : !order || order->items.isEmpty() ? PanelShows::notFound
                                                      : PanelShows::order;
    showPanel();
}

// The equal stretches at top and bottom centre the content vertically. The last item has to stay a
// stretch, because the failed panel inserts its button just before it.
QWidget* CustomerActivityScreen::messagePanel(PosIcon icon, const QString& heading, const QString& text,
                                              const QString& name)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new IconView(posIcon(icon, TextTone::muted), 64), 0, Qt::AlignHCenter);
    column->addWidget(activityText(heading, TextRole::titleLarge, TextTone::ink, name + QStringLiteral("-heading")));
    if (!text.isEmpty())
        column->addWidget(activityText(text, TextRole::bodyMedium, TextTone::muted, name + QStringLiteral("-text")));
    column->addStretch(1);
    return panel;
}

// Builds a new panel for `m_panelShows` each time. `m_pager` and `m_retry` are cleared first, so
// each is non-null only in the state that creates it, and `openLine`, `openHistory` and
// `changeSidePanel` rely on that null.
void CustomerActivityScreen::showPanel()
{
    m_pager = nullptr;
    m_retry = nullptr;
    QWidget* panel = nullptr;
    const CustomerOrderPanels panels = m_container.read(customerOrderPanelsProvider);
    switch (m_panelShows) {
    case PanelShows::none:
        break;
    case PanelShows::noOrder:
        panel = messagePanel(PosIcon::receipt, QStringLiteral("No associated order"),
                             QStringLiteral("This activity does not have an order to open"), QStringLiteral("activity-no-order"));
        break;
    case PanelShows::loading: {
        panel = new QWidget;
        panel->setObjectName(QStringLiteral("activity-loading-order"));
        auto* column = new QVBoxLayout(panel);
        column->addStretch(1);
        column->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignHCenter);
        column->addWidget(activityText(QStringLiteral("Loading order..."), TextRole::bodyMedium, TextTone::muted));
        column->addStretch(1);
        break;
    }
    case PanelShows::failed: {
        panel = messagePanel(PosIcon::cloudOff, QStringLiteral("Can't open this order"),
                             staffSentence(m_orderFailure, QStringLiteral("Couldn't load the order."), lcCustomers()),
                             QStringLiteral("activity-order-failed"));
        m_retry = new QPushButton(posIcon(PosIcon::refresh, TextTone::onAccent), QStringLiteral("Retry"));
        m_retry->setObjectName(QStringLiteral("activity-order-retry"));
        m_retry->setMinimumHeight(48);
        connect(m_retry, &QPushButton::clicked, this, [this] {
            // The selection is read at the click, and the number is raised by hand because
            // `selectionChanged` doesn't run for a retry. A second quick press thereby outdates
            // the first read.
            const std::optional<QString>& selected = m_container.read(activitySelectedCartProvider);
            if (selected && *selected != ActivitySelectedCart::kNoCart) {
                ++m_selection;
                m_tasks.start(openOrder(*selected));
            }
        });
        // With two stretches, icon, heading and text the layout holds five items, so the button
        // goes in at index 4, between the text and the closing stretch.
        static_cast<QVBoxLayout*>(panel->layout())->insertWidget(panel->layout()->count() - 1, m_retry, 0, Qt::AlignHCenter);
        break;
    }
    case PanelShows::notFound:
        panel = messagePanel(PosIcon::searchOff, QStringLiteral("Order Not Found"),
                             QStringLiteral("This order no longer exists in the system"), QStringLiteral("activity-order-not-found"));
        break;
    case PanelShows::order: {
        // Pages are added in the order of `SidePanelRoute`, as the route is cast to the page
        // index: cart 0, item 1, history 2.
        m_pager = new SlidingPages(m_container.read(clockProvider), int(m_route));
        m_pager->setObjectName(QStringLiteral("activity-order-pager"));
        m_pager->addPage(panels.cartView(
            *m_order, [this](const CartItem& line) { openLine(line); },
            [this](const QString& orderId) { openHistory(orderId); }));
        // An empty page stands in when no line is chosen, to keep the history at index 2.
        m_pager->addPage(m_line ? panels.lineView(*m_line, [this] { changeSidePanel(SidePanelRoute::cart); })
                                : new QWidget);
        if (m_historyOrderId)
            m_pager->addPage(panels.historyView(*m_historyOrderId, [this] { changeSidePanel(SidePanelRoute::cart); }));
        else
            m_pager->addPage(activityText(QStringLiteral("No cart selected"), TextRole::bodyLarge, TextTone::muted,
                                          QStringLiteral("activity-no-history")));
        panel = m_pager;
        break;
    }
    }
    m_page->setPanel(panel);
}

// The line is remembered even without a pager, so the next one built for this order can include
// it. Otherwise only the item page is replaced, before the slide, and the cart page stays as it
// is.
void CustomerActivityScreen::openLine(const CartItem& line)
{
    m_line = line;
    if (!m_pager)
        return;
    const CustomerOrderPanels panels = m_container.read(customerOrderPanelsProvider);
    m_pager->replacePage(int(SidePanelRoute::item), panels.lineView(line, [this] { changeSidePanel(SidePanelRoute::cart); }));
    changeSidePanel(SidePanelRoute::item);
}

void CustomerActivityScreen::openHistory(const QString& orderId)
{
    m_historyOrderId = orderId;
    // Opening the history forgets the line, so a pager built later gets the empty item page.
    m_line.reset();
    if (!m_pager)
        return;
    const CustomerOrderPanels panels = m_container.read(customerOrderPanelsProvider);
    m_pager->replacePage(int(SidePanelRoute::history),
                         panels.historyView(orderId, [this] { changeSidePanel(SidePanelRoute::cart); }));
    changeSidePanel(SidePanelRoute::history);
}

// The route is stored even without a pager, since `showPanel` starts the next one from it. The
// slide is animated only while the pager is the panel on show; otherwise it jumps straight to the
// page.
void CustomerActivityScreen::changeSidePanel(SidePanelRoute route)
{
    m_route = route;
    if (!m_pager)
        return;
    if (m_page->shownPanel() == m_pager)
        m_pager->animateTo(int(route));
    else
        m_pager->jumpTo(int(route));
}

}  // namespace brelvo
