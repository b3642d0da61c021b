/*
 * Shows one site's orders for one day and follows two shared values, the list's current date and
 * the current site. The day controls only write the date; the watch on it brings followDay, which
 * drops the old list and subscribes to the new one. Data and failures from that stream land in
 * m_orders and m_failure, and redraw turns these, the range and the filter into chips, strips and
 * one page of the body. The print and day picker tasks run in m_tasks and check its token after
 * each wait.
 */
#include "features/pos/ui/orders/carts_pane.h"

#include "base/clock_provider.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_banner.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/pos/services/carts_list_current_date.h"
#include "features/pos/services/carts_pane_view.h"
#include "features/pos/services/pick_delivery_print_service.h"
#include "features/pos/ui/orders/order_rows.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>


namespace brelvo {

namespace {

const QString kOfflineStrip = QStringLiteral("Offline \u2014 showing the orders kept on this till");
const QString kStaleStrip = QStringLiteral("Could not refresh \u2014 showing the last list loaded");

QToolButton* dayBarButton(PosIcon icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::ink));
    button->setToolTip(tip);
    button->setFixedSize(48, 48);
    return button;
}

QWidget* offlineNotice()
{
    auto* notice = new QWidget;
    notice->setObjectName(QStringLiteral("orders-offline"));
    auto* column = new QVBoxLayout(notice);
    column->addStretch(1);
    auto* icon = new IconView(posIcon(PosIcon::cloudOff, TextTone::muted), 64);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("You're offline"));
    title->setAlignment(Qt::AlignCenter);
    setTextRole(title, TextRole::titleLarge, TextTone::ink);
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral("No orders for this day are kept on this till. You can keep taking orders, "
                                           "and they will show here \u2014 the full list returns once you're back online."));
    text->setObjectName(QStringLiteral("orders-offline-text"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    setTextTone(text, TextTone::muted);
    column->addWidget(text);
    column->addStretch(1);
    return notice;
}

}  // namespace

CartsPane::CartsPane(ProviderContainer& container, std::function<void(const Cart&)> onOrderTap, OrdersFilter filter,
                     std::function<void(OrdersFilter)> onFilterTap, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_onOrderTap(std::move(onOrderTap)),
      m_onFilterTap(std::move(onFilterTap)),
      m_filter(filter),
      m_model(std::make_unique<OrderRowsModel>()),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartsPane"); })
{
    setObjectName(QStringLiteral("CartsPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The widgets must exist before the watches start, because followDay writes to the day button
    // and redraw touches the chips, the strips and the body.
    setupDayBar(column);
    setupFilterChips(column);
    setupBody(column);

    m_consumer.watch(cartsListCurrentDateProvider, [this](const QDateTime&) { followDay(); });
    m_consumer.watch(currentSiteIdProvider, [this](const std::optional<QString>&) { followDay(); });
}

// Defined here, where OrderRowsModel is complete: the header only declares it, and the unique_ptr
// needs the full type to delete it.
CartsPane::~CartsPane() = default;

void CartsPane::setupDayBar(QVBoxLayout* column)
{
    // Day bar, on the highest surface.
    auto* dayBar = new QWidget;
    dayBar->setObjectName(QStringLiteral("orders-day-bar"));
    dayBar->setAutoFillBackground(true);
    QPalette palette = dayBar->palette();
    palette.setColor(QPalette::Window, PosTokensContext::of(this).surface);
    dayBar->setPalette(palette);
    auto* dayRow = new QHBoxLayout(dayBar);
    dayRow->setContentsMargins(4, 0, 4, 0);
    dayRow->setSpacing(0);
    m_previous = dayBarButton(PosIcon::chevronLeft, QStringLiteral("Previous day"), QStringLiteral("orders-previous-day"));
    m_day = new QPushButton;
    m_day->setObjectName(QStringLiteral("orders-day"));
    m_day->setProperty("variant", "text");
    // Ignored width lets the button shrink below its text, so a long date does not widen the pane;
    // the stretch in the row gives it what the other buttons leave.
    m_day->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_today = new QPushButton(QStringLiteral("Today"));
    m_today->setObjectName(QStringLiteral("orders-today"));
    m_today->setProperty("variant", "text");
    m_next = dayBarButton(PosIcon::chevronRight, QStringLiteral("Next day"), QStringLiteral("orders-next-day"));
    m_printing = dayBarButton(PosIcon::print, QStringLiteral("Printing"), QStringLiteral("orders-printing"));
    // A press opens the menu at once, as the button has no action of its own.
    m_printing->setPopupMode(QToolButton::InstantPopup);
    m_printing->setProperty("menuArrow", false);   // the printer icon says it opens choices
    auto* menu = new QMenu(m_printing);
    menu->setProperty("rows", "touch");
    menu->addAction(QStringLiteral("Print pick list"), this, [this] { m_tasks.start(printPickList()); });
    menu->addAction(QStringLiteral("Print delivery list"), this, [this] { m_tasks.start(printDeliveryList()); });
    m_printing->setMenu(menu);
    dayRow->addWidget(m_previous);
    dayRow->addWidget(m_day, 1);
    dayRow->addWidget(m_today);
    dayRow->addWidget(m_next);
    dayRow->addWidget(m_printing);
    column->addWidget(dayBar);
    connect(m_previous, &QToolButton::clicked, this, [this] { stepDay(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { stepDay(1); });
    connect(m_today, &QPushButton::clicked, this, [this] { showToday(); });
    connect(m_day, &QPushButton::clicked, this, [this] { m_tasks.start(pickDay()); });
}

void CartsPane::setupFilterChips(QVBoxLayout* column)
{
    // Filter chips, in a row that scrolls sideways.
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(8, 0, 8, 0);   // the chips are 48 px targets, as high as the row
    chipRow->setSpacing(8);
    for (OrdersFilter each : OrdersFilters::all) {
        auto* chip = new PosChip(OrdersFilters::chipLabel(each));
        chip->setObjectName(QStringLiteral("orders-filter-") + OrdersFilters::wireName(each));
        chip->setCheckable(true);
        chip->setShowsTick(false);
        // A click on the checked chip unchecks it by itself; setFilter redraws and checks it
        // again, so one chip stays chosen. The page hears of the choice after the pane has
        // changed.
        connect(chip, &PosChip::clicked, this, [this, each] {
            setFilter(each);
            if (m_onFilterTap)
                m_onFilterTap(each);
        });
        m_chips.insert(each, chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    auto* chipScroll = new QScrollArea;
    chipScroll->setProperty("clear", true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    // The scroll bars are hidden so that the row keeps its 48 px for the chips.
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(48);
    column->addWidget(chipScroll);
}

void CartsPane::setupBody(QVBoxLayout* column)
{
    // The body: spinner, offline notice, error text, the rows (with the stale strip) or the
    // empty notice.
    m_body = new QStackedWidget;
    auto* spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_spinner = spinnerPage;
    m_offline = offlineNotice();
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("orders-error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    setTextTone(m_error, TextTone::danger);

    m_offlineStrip = new StatusBanner(StatusTone::actionRequired, kOfflineStrip, {.title = std::nullopt, .icon = StatusIcon::cloudOff});
    m_offlineStrip->setObjectName(QStringLiteral("orders-offline-strip"));
    m_staleStrip = new StatusBanner(StatusTone::actionRequired, kStaleStrip, {.title = std::nullopt, .icon = StatusIcon::warningTriangle});
    m_staleStrip->setObjectName(QStringLiteral("orders-stale-strip"));
    // The strips sit above the stack, not inside a page, so a strip can show over whichever page
    // is current. Both start hidden until redraw decides.
    for (QWidget* strip : {m_offlineStrip, m_staleStrip}) {
        strip->hide();
        column->addWidget(strip);
    }

    m_rowsPage = new QWidget;
    auto* rowsColumn = new QVBoxLayout(m_rowsPage);
    rowsColumn->setContentsMargins(8, 0, 8, 0);
    rowsColumn->setSpacing(0);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("orders-rows"));
    // The view does not take the model over; m_model owns it.
    m_list->setModel(m_model.get());
    m_list->setItemDelegate(new OrderRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(false);
    m_list->setSpacing(0);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setProperty("clear", true);
    // The row number indexes the model's records, which hold the orders that pass the filter, not
    // all of the day's.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_onOrderTap)
            m_onOrderTap(m_model->record(index.row()).order);
    });
    rowsColumn->addWidget(m_list, 1);

    m_emptyPage = new QWidget;
    m_emptyPage->setObjectName(QStringLiteral("orders-empty"));
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    m_emptyText = new QLabel;
    m_emptyText->setAlignment(Qt::AlignCenter);
    setTextRole(m_emptyText, TextRole::titleMedium, TextTone::ink);
    m_emptyCount = new QLabel;
    m_emptyCount->setAlignment(Qt::AlignCenter);
    setTextRole(m_emptyCount, TextRole::bodyMedium, TextTone::muted);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addWidget(m_emptyCount);
    emptyColumn->addStretch(1);

    // redraw picks pages by pointer, so their order here does not matter. The cast is needed since
    // a braced list must have one element type.
    for (QWidget* page : {m_spinner, m_offline, static_cast<QWidget*>(m_error), m_rowsPage, m_emptyPage})
        m_body->addWidget(page);
    column->addWidget(m_body, 1);
}

// Sorts out the orders already loaded, without a new read, and does not call m_onFilterTap, so the
// page can call this without being called back.
void CartsPane::setFilter(OrdersFilter filter)
{
    m_filter = filter;
    redraw();
}

// A new day or site reads its list afresh: the old one goes and the spinner shows.
void CartsPane::followDay()
{
    const QDateTime day = m_container.read(cartsListCurrentDateProvider);
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    std::optional<OrdersRange> range;
    if (siteId)
        range = OrdersRange{startOfDay(day), endOfDay(day), *siteId};
    redrawDayBar();
    // The range covers the whole day, so a new time on the same date gives an equal range: going
    // from noon to 15:00 redraws the day bar and keeps the list. Without m_followed the first call
    // with no site would stop here, as an empty range equals the empty m_range, and the pane would
    // miss its first redraw.
    if (m_followed && range == m_range)
        return;
    m_followed = true;
    m_range = range;
    // The handle on the old stream and the watch on the old list go first, then the data, so the
    // new range does not start with the former day's orders or failure.
    m_listening.reset();
    m_watching = {};
    m_orders.reset();
    m_failure = nullptr;
    if (m_range) {
        const auto& member = cartsListStreamProvider(*m_range);
        // An invalidated list (an order decided, a sale written) gives a new stream: the rows stay.
        m_watching = m_container.listen(member, [this](const CartListStream& stream) { subscribe(stream); });
        subscribe(m_container.read(member));
    }
    redraw();
}

void CartsPane::subscribe(const CartListStream& stream)
{
    // The new stream is subscribed before the old handle is let go by the assignment. m_orders is
    // left alone, so the rows stay until the first data of the new stream. Each callback checks
    // the token first, so a result after m_tasks has gone does not touch the pane.
    m_listening = stream(CartListListener{
        .onData =
            [this, alive = m_tasks.token()](const QList<Cart>& orders) {
                if (alive)
                    onOrders(orders);
            },
        .onError =
            [this, alive = m_tasks.token()](std::exception_ptr error) {
                if (alive)
                    onFailure(error);
            },
        .onDone = [] {},
    });
}

void CartsPane::onOrders(const QList<Cart>& orders)
{
    m_orders = orders;
    // Clearing the last failure as well lets redraw take away the strip it caused.
    m_failure = nullptr;
    redraw();
}

void CartsPane::onFailure(std::exception_ptr error)
{
    // m_orders is kept, so the view can go on showing the last list beside the failure.
    m_failure = error;
    redraw();
}

QString CartsPane::dayText() const
{
    return m_day->text();
}

void CartsPane::redrawDayBar()
{
    const QDateTime day = m_container.read(cartsListCurrentDateProvider);
    const QDateTime now = m_container.read(clockProvider).now();
    const bool today = isSameDate(day, now);
    // Today gets a short form without weekday and year, and its shortcut button is hidden, as it
    // would lead nowhere new.
    m_day->setText(today ? QStringLiteral("Today, ") + formatDate(day, QStringLiteral("dd MMM"))
                         : formatDate(day, QStringLiteral("EEE, dd MMM y")));
    m_today->setVisible(!today);
}

QString CartsPane::chipText(OrdersFilter filter) const
{
    return m_chips.value(filter)->text();
}

QString CartsPane::stripText() const
{
    // isVisibleTo asks whether the strip would show if the pane did, so the answer holds before
    // the pane itself is on screen.
    if (m_offlineStrip->isVisibleTo(this))
        return kOfflineStrip;
    return m_staleStrip->isVisibleTo(this) ? kStaleStrip : QString();
}

QString CartsPane::noticeText() const
{
    switch (m_shows) {
    case Shows::offline: return QStringLiteral("You're offline");
    case Shows::error: return m_error->text();
    case Shows::empty: return m_emptyText->text();
    default: return QString();
    }
}

void CartsPane::redraw()
{
    // The view is worked out in one go from the range, the orders, the failure and the filter, so
    // redraw can be called after a change to one of these, in whatever order they come.
    const CartsPaneView view = cartsPaneViewOf(m_range.has_value(), m_orders, m_failure, m_filter);
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it) {
        it.value()->setText(view.chipText(it.key()));
        it.value()->setChecked(it.key() == m_filter);
        it.value()->updateGeometry();
    }
    m_printing->setEnabled(view.printingOffered);
    m_offlineStrip->setVisible(view.strip == CartsPaneStrip::offline);
    m_staleStrip->setVisible(view.strip == CartsPaneStrip::stale);
    m_shows = view.shows;
    // Loading, offline and error return early and leave the model as it was; its old records stay
    // behind the page shown until a later redraw brings rows or the empty page.
    switch (view.shows) {
    case CartsPaneShows::loading: m_body->setCurrentWidget(m_spinner); return;
    case CartsPaneShows::offline: m_body->setCurrentWidget(m_offline); return;
    case CartsPaneShows::error:
        m_error->setText(view.notice);
        m_body->setCurrentWidget(m_error);
        return;
    case CartsPaneShows::empty:
    case CartsPaneShows::rows: break;
    }

    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    QList<OrderRowLook> looks;
    looks.reserve(view.passing.size());
    for (const Cart& order : view.passing)
        looks.append(OrderRowLook::of(order, money, zone));
    m_model->setRecords(std::move(looks));

    if (view.shows == CartsPaneShows::empty) {
        m_emptyText->setText(view.notice);
        m_emptyCount->setVisible(view.count.has_value());
        m_emptyCount->setText(view.count.value_or(QString()));
        m_body->setCurrentWidget(m_emptyPage);
        return;
    }
    m_body->setCurrentWidget(m_rowsPage);
}

// ---- day ----

void CartsPane::stepDay(int days)
{
    // Steps by calendar days from the day shown, -1 back and 1 forward. Only the shared date is
    // set; followDay then reacts through the watch, as for the other changes of day.
    const QDateTime day = m_container.read(cartsListCurrentDateProvider);
    m_container.read(cartsListCurrentDateProvider.notifier()).set(addCalendarDays(day, days));
}

void CartsPane::showToday()
{
    m_container.read(cartsListCurrentDateProvider.notifier()).set(m_container.read(clockProvider).now());
}

QCoro::Task<void> CartsPane::pickDay()
{
    // Taken before the wait, as the pane may be gone when the dialog answers.
    const CancellationToken alive = m_tasks.token();
    const QDateTime now = m_container.read(clockProvider).now();
    const QDate shown = m_container.read(cartsListCurrentDateProvider).date();
    // The brelvo:: prefix is needed: inside the class a plain pickDay finds this method.
    QCoro::Task<std::optional<QDate>> picking =
        // From 1 January five years back up to 365 days ahead.
        brelvo::pickDay(this, shown, QDate(now.date().year() - 5, 1, 1), now.date().addDays(365),
                QStringLiteral("orders-day-picker"));
    const std::optional<QDate> chosen = co_await picking;
    // The token comes first in the test, because m_container below belongs to a pane that may no
    // longer exist. No date means the day stays as it was.
    if (!alive || !chosen)
        co_return;
    // Noon is clear of the clock changes that some zones make around midnight, so the value stays
    // on the chosen date.
    m_container.read(cartsListCurrentDateProvider.notifier()).set(QDateTime(*chosen, QTime(12, 0), now.timeZone()));
}

// ---- printing ----

QCoro::Task<void> CartsPane::printPickList()
{
    return print(true);
}

QCoro::Task<void> CartsPane::printDeliveryList()
{
    return print(false);
}

QCoro::Task<void> CartsPane::print(bool pickList)
{
    const CancellationToken alive = m_tasks.token();
    // A copy, so a refresh during the print cannot change the list being printed. dayOrders gives
    // the whole day, whatever chip is chosen.
    const QList<Cart> orders = dayOrders();
    std::exception_ptr failure;
    try {
        // Reading the service sits inside the try, so its failure is reported like one of the
        // print itself.
        PickDeliveryPrintService& printing = m_container.read(pickDeliveryPrintServiceProvider);
        QCoro::Task<void> printed = pickList ? printing.printPickList(orders) : printing.printDeliveryList(orders);
        co_await printed;
    } catch (...) {
        failure = std::current_exception();
    }
    // Success is silent. A failure is carried out of the handler and shown only if the pane is
    // still there to show it on.
    if (!alive || !failure)
        co_return;
    const QString list = pickList ? QStringLiteral("Pick list") : QStringLiteral("Delivery list");
    SnackBar::showOn(this, failureAfterLead(list + QStringLiteral(" print failed: "), failure), SnackBar::Tone::danger);
}

}  // namespace brelvo
