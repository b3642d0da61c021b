/*
 * Runs the receiving page: it lists open deliveries as cards and received ones as rows, starts a
 * new delivery and discards one on request. The open list reaches DeliveriesListBody through
 * setData, while the body watches the recent list itself; both ways end in redraw, which brings
 * the page in line with the two lists. Cards and rows report back to ReceiveScreen through
 * callbacks. Work that waits on a repository or a dialog runs as coroutines in m_tasks, and the
 * screen's token is checked after a wait before the screen is used again.
 */
#include "features/inventory/ui/receiving/receive_screen.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/floating_action_button.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pull_to_refresh.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/inventory/ui/widgets/discard_dialogs.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/logging_providers.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

namespace brelvo {

QString deliveryTitle(const Purchase& delivery)
{
    return delivery.supplier && !delivery.supplier->isEmpty() ? *delivery.supplier : QStringLiteral("Delivery");
}

// The stamp is read as an instant and then moved to `zone`, so 22:30Z in a zone ten hours ahead is
// shown as 08:30 on the next day. Passing empty text as `unreadable` hides a stamp that does not
// parse; leaving it out shows the stamp as stored.
QString deliveryTime(const QString& stamp, const QTimeZone& zone, const std::optional<QString>& unreadable)
{
    const QDateTime parsed = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return unreadable.value_or(stamp);
    return formatDateTime(parsed.toTimeZone(zone));
}

// The key is this prefix plus the id, and the row list in DeliveriesListBody cuts the same prefix
// off to get the id back, so the two must change together.
StockRowLook receivedDeliveryRow(const Purchase& delivery, const CurrencyFormatter& money, const QTimeZone& zone)
{
    return StockRowLook{.key = QStringLiteral("delivery-received-") + delivery.id,
                        .title = deliveryTitle(delivery),
                        .titleTone = RowTone::muted,
                        .subtitle = deliveryTime(delivery.receivedAt.value_or(QString()), zone, QString()) + QStringLiteral(" · ")
                                    + money.format(delivery.total())};
}

// The card is tied to one id through its object names and callbacks, but has no text until
// setDelivery is called.
DeliveryCard::DeliveryCard(const QString& id, std::function<void()> open, std::function<void()> discard)
{
    setObjectName(QStringLiteral("delivery-card-") + id);
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel;
    m_title->setWordWrap(true);
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink);
    m_subtitle = new QLabel;
    m_subtitle->setWordWrap(true);
    setTextRole(m_subtitle, TextRole::bodySmall, TextTone::muted);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_continue = new QPushButton(QStringLiteral("Continue"));
    m_continue->setObjectName(QStringLiteral("delivery-continue-") + id);
    m_continue->setProperty("variant", "filled");
    m_continue->setMinimumHeight(48);
    row->addWidget(m_continue, 0, Qt::AlignVCenter);
    m_menu = new QToolButton;
    m_menu->setObjectName(QStringLiteral("delivery-row-menu-") + id);
    m_menu->setIcon(posIcon(PosIcon::moreVert));
    m_menu->setToolTip(QStringLiteral("More"));
    m_menu->setFixedSize(48, 48);
    m_menu->setAutoRaise(true);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent and the menu goes
    // with it.
    auto* menu = new QMenu(m_menu);
    QAction* discardAction = menu->addAction(QStringLiteral("Discard"));
    discardAction->setObjectName(QStringLiteral("delivery-row-discard-") + id);
    discardAction->setData(QStringLiteral("discard"));
    m_menu->setMenu(menu);
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    // Takes a copy of `open`; the original is moved into m_open below, so this connection has to
    // come first.
    connect(m_continue, &QPushButton::clicked, this, open);
    connect(discardAction, &QAction::triggered, this, std::move(discard));
    m_open = std::move(open);
}

// May be called again whenever the delivery changes, but only with the delivery whose id the card
// was made for, since the callbacks keep that id. A start time that does not parse is shown as
// stored.
void DeliveryCard::setDelivery(const Purchase& delivery, const CurrencyFormatter& money, const QTimeZone& zone)
{
    m_title->setText(deliveryTitle(delivery));
    m_subtitle->setText(QStringLiteral("Started ") + deliveryTime(delivery.startedAt, zone) + QStringLiteral(" · ")
                        + countOf(delivery.lines.size(), QStringLiteral("line")) + QStringLiteral(" · ")
                        + money.format(delivery.total()));
}

// Makes the whole card act like "Continue". The labels let plain clicks through to the card, while
// the two buttons take their own, so pressing "Continue" does not open the delivery twice.
void DeliveryCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_open)
        m_open();
}

DeliveriesListBody::DeliveriesListBody(ProviderContainer& container, std::function<void(const QString&)> open,
                                       std::function<void(const Purchase&)> discard)
    : m_container(container), m_open(std::move(open)), m_discard(std::move(discard)), m_cards(nullptr),
      m_consumer(container)
{
    setObjectName(QStringLiteral("deliveries-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = new QLabel(QStringLiteral("No deliveries yet. Receive one when the next box comes in."));
    m_empty->setObjectName(QStringLiteral("deliveries-empty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 32, 0, 32);
    setTextRole(m_empty, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(m_empty);
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(8);
    column->addLayout(m_cardColumn);
    // m_cards starts out with a null layout because its column exists only from here on; it must
    // be set before the first redraw.
    m_cards = KeyedWidgets<DeliveryCard>(m_cardColumn);
    m_receivedHeading = new QWidget;
    auto* heading = new QVBoxLayout(m_receivedHeading);
    heading->setContentsMargins(0, 24, 0, 8);
    auto* headingText = new QLabel(QStringLiteral("Recently received"));
    setTextRole(headingText, TextRole::titleMedium, TextTone::ink);
    heading->addWidget(headingText);
    column->addWidget(m_receivedHeading);
    // Turns a row's key back into a delivery id: "delivery-received-42" gives "42".
    m_received = new StockRowList([this](const QString& key) {
        m_open(key.mid(QStringLiteral("delivery-received-").size()));
    });
    m_received->setObjectName(QStringLiteral("deliveries-received"));
    m_received->setFitsRows(true);
    m_received->setResizeMode(QListView::Adjust);
    m_received->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_received);
    // Leaves room below the last row, so that it can be scrolled clear of the floating button in
    // the corner.
    column->addSpacing(64);
    column->addStretch(1);
    // Registered once all the widgets are made, because redraw uses every one of them. The open
    // deliveries are not watched here; they come in through setData.
    m_consumer.watch(recentPurchasesFutureProvider, [this](const auto&) { redraw(); });
}

void DeliveriesListBody::setData(const QList<Purchase>& open)
{
    m_openDeliveries = open;
    redraw();
}

// Works from the full state each time, so it can be called after either list changes and in any
// order. The formatter and time zone are read afresh on each call rather than kept.
void DeliveriesListBody::redraw()
{
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    // While they reload or after a failure the last list read stays.
    const QList<Purchase>* recent = m_container.read(recentPurchasesFutureProvider).latestValue();
    // Stays empty until the recent list has been read once. That list may also hold deliveries not
    // yet received, which are left out here.
    QList<StockRowLook> rows;
    if (recent) {
        for (const Purchase& delivery : *recent)
            if (delivery.isReceived())
                rows.append(receivedDeliveryRow(delivery, money, zone));
    }
    QStringList keys;
    for (const Purchase& delivery : std::as_const(m_openDeliveries))
        keys.append(delivery.id);
    const QList<DeliveryCard*> cards = m_cards.set(keys, [this](const QString& id) {
        return new DeliveryCard(id, [this, id] { m_open(id); },
                                [this, id] {
                                    // Looks the delivery up at the time of the click, because the
                                    // card knows only its id and the list may have been replaced
                                    // since the card was made. An id no longer in the list does
                                    // nothing.
                                    for (const Purchase& delivery : std::as_const(m_openDeliveries))
                                        if (delivery.id == id)
                                            m_discard(delivery);
                                });
    });
    // Pairs cards and deliveries by position, which relies on `set` returning one card for each
    // key in the order of `keys`.
    for (int i = 0; i < cards.size(); ++i)
        cards[i]->setDelivery(m_openDeliveries[i], money, zone);
    m_empty->setVisible(m_openDeliveries.isEmpty() && rows.isEmpty());
    m_receivedHeading->setVisible(!rows.isEmpty());
    m_received->setVisible(!rows.isEmpty());
    m_received->setRows(rows);
    // The number of rows decides how tall the list wants to be, so the layout is told to ask for
    // its size again.
    m_received->updateGeometry();
}

// A failure that escapes a coroutine in m_tasks goes to the handler given here. An empty `leading`
// is allowed and gives a bar without a leading widget. The floating button belongs to no layout;
// resizeEvent places it.
ReceiveScreen::ReceiveScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ReceiveScreen"); })
{
    setObjectName(screens::receiveScreen);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Receiving"), this));
    auto* view = new AsyncDataView<QList<Purchase>>(
        [this] {
            return new DeliveriesListBody(m_container, [this](const QString& id) { open(id); },
                                          [this](const Purchase& delivery) { discard(delivery); });
        },
        &container.read(debugLoggerProvider), {}, [](std::exception_ptr) -> QWidget* {
            auto* failure = new QLabel(QStringLiteral("Could not load deliveries"));
            failure->setObjectName(QStringLiteral("deliveries-failure"));
            failure->setAlignment(Qt::AlignCenter);
            setTextRole(failure, TextRole::bodyMedium, TextTone::muted);
            return failure;
        });
    m_view = view;
    m_view->setObjectName(QStringLiteral("deliveries-view"));
    auto* scroll = clearScrollArea(QString(), Qt::Vertical);
    scroll->setWidget(new ResponsiveCenter(m_view, 720, QMargins(16, 16, 16, 16)));
    outer->addWidget(scroll, 1);
    new PullToRefresh(scroll, [this] { refresh(); });

    auto* fab = new FloatingActionButton(QStringLiteral("Receive delivery"), this);
    fab->setObjectName(QStringLiteral("receive-delivery-fab"));
    fab->setIcon(posIcon(PosIcon::add, TextTone::onAccent));
    connect(fab, &QAbstractButton::clicked, this, [this] { receiveDelivery(); });
    m_fab = fab;
    view->watch(m_consumer, openPurchasesFutureProvider);
}

// Null while the view shows something other than the list, such as the failure text, so callers
// must check it.
DeliveriesListBody* ReceiveScreen::body() const
{
    return qobject_cast<DeliveriesListBody*>(m_view->content());
}

// Both are dropped because the page draws from two providers; invalidating one would leave the
// other half of the list as it was.
void ReceiveScreen::refresh()
{
    m_container.invalidate(openPurchasesFutureProvider);
    m_container.invalidate(recentPurchasesFutureProvider);
}

void ReceiveScreen::open(const QString& id)
{
    m_container.read(appRouterProvider).pushNamed(routeName(AppRoute::inventoryReceiveSession), {{"id", id}});
}

void ReceiveScreen::receiveDelivery()
{
    m_tasks.start(runReceive());
}

// Each wait can outlast the screen, so `alive` is checked after every co_await before a member is
// used. If the screen goes while `start` is running, the delivery is still started but not opened.
QCoro::Task<void> ReceiveScreen::runReceive()
{
    const CancellationToken alive = m_tasks.token();
    const QList<Supplier> suppliers = co_await m_container.read(suppliersRepositoryProvider).fetchAll();
    if (!alive)
        co_return;
    QStringList names;
    // Archived suppliers are not offered in the sheet.
    for (const Supplier& supplier : suppliers)
        if (!supplier.archived)
            names.append(supplier.name);
    const std::optional<QString> text = co_await showReceiveDeliverySheet(this, names);
    if (!alive || !text)
        co_return;
    std::optional<Supplier> supplier;
    // Blank text means "Start" was pressed without a supplier, and the delivery is started with
    // none. This differs from the missing text above, which means the sheet was dismissed and
    // nothing is started. A name typed as "  Acme " is looked up as "Acme".
    if (!text->trimmed().isEmpty()) {
        supplier = co_await m_container.read(suppliersRepositoryProvider).findOrCreate(text->trimmed());
        if (!alive)
            co_return;
    }
    const Purchase started = co_await m_container.read(purchasesRepositoryProvider).start(supplier);
    if (alive)
        open(started.id);
}

// runDiscard takes its delivery by value, so the coroutine has its own copy while the dialog is
// open, even if the list that `delivery` refers to is replaced.
void ReceiveScreen::discard(const Purchase& delivery)
{
    m_tasks.start(runDiscard(delivery));
}

QCoro::Task<void> ReceiveScreen::runDiscard(Purchase delivery)
{
    co_await askAndDiscard(this, m_container, std::move(delivery), m_tasks.token());
}

// True only when the delivery was discarded and the screen is still there, so a caller may go on
// using the screen after true. False covers a refusal, a failure and a screen that has gone, even
// if the discard itself went through.
QCoro::Task<bool> askAndDiscard(QWidget* screen, ProviderContainer& container, Purchase delivery, CancellationToken alive)
{
    const std::optional<bool> sure = co_await showDiscardDeliveryDialog(screen, delivery);
    // A dialog dismissed without an answer gives no value, and comparing with true treats that
    // like a "no".
    if (!alive || sure != true)
        co_return false;
    // The message is kept here and shown after the try block, so both kinds of failure share one
    // path. PurchaseDiscardException brings its own wording and must be caught before the general
    // case.
    std::optional<QString> refused;
    try {
        co_await container.read(purchasesRepositoryProvider).discard(delivery);
    } catch (const PurchaseDiscardException& kept) {
        refused = kept.userMessage();
    } catch (...) {
        refused = QStringLiteral("Discarding a delivery needs a connection");
    }
    if (refused) {
        if (alive)
            SnackBar::showOn(screen, *refused, SnackBar::Tone::danger);
        co_return false;
    }
    co_return bool(alive);
}

// Keeps the button 16 pixels from the right and bottom edges: in a 400 by 800 screen a button of
// 160 by 56 goes to x 224, y 728. It is raised because it overlaps the scroll area.
void ReceiveScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    m_fab->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
    m_fab->raise();
}

// ---- the supplier sheet ----

QCoro::Task<std::optional<QString>> showReceiveDeliverySheet(QWidget* screen, QStringList names)
{
    QPointer<BottomSheet> sheet = new BottomSheet(screen->window());
    sheet->setObjectName(QStringLiteral("receive-delivery-sheet"));
    // `chosen` follows the field as it changes, while `started` is set only by "Start". Keeping
    // them apart means that a supplier picked before the sheet is dismissed does not start a
    // delivery.
    auto chosen = std::make_shared<std::optional<QString>>();
    auto started = std::make_shared<std::optional<QString>>();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Receive delivery"));
    setTextRole(title, TextRole::titleLarge, TextTone::ink);
    column->addWidget(title);
    auto* holder = new QVBoxLayout;
    column->addLayout(holder);
    // The field is made again for each change, as the sheet rebuilds.
    auto rebuild = std::make_shared<std::function<void()>>();
    // The lambda has its own copy of this pointer and, being mutable, remembers in it the field
    // made by the last call. The variable out here stays null.
    QPointer<QWidget> field;
    *rebuild = [holder, names, chosen, rebuild, field]() mutable {
        // Deleted later rather than at once, because a rebuild is started from the old field's own
        // onChanged, which is still running.
        if (field)
            field->deleteLater();
        field = new PickOrAddField(PickOrAddFieldInputs{.label = QStringLiteral("Supplier (optional)"),
                                                        .options = names,
                                                        .value = *chosen,
                                                        .onChanged =
                                                            [chosen, weak = std::weak_ptr(rebuild)](std::optional<QString> value) {
                                                                *chosen = value;
                                                                // The value is stored before this, since the new
                                                                // field takes its starting value from `chosen`.
                                                                if (auto again = weak.lock())
                                                                    (*again)();
                                                            },
                                                        .addDialogTitle = QStringLiteral("New supplier"),
                                                        .enabled = true,
                                                        .key = QStringLiteral("receive-supplier-field")});
        holder->addWidget(field);
    };
    (*rebuild)();
    auto* start = new QPushButton(QStringLiteral("Start"));
    start->setObjectName(QStringLiteral("receive-delivery-confirm"));
    start->setProperty("variant", "filled");
    start->setMinimumHeight(48);
    column->addWidget(start);
    QObject::connect(start, &QPushButton::clicked, content, [sheet, chosen, started] {
        if (!sheet)
            return;
        *started = chosen->value_or(QString());
        sheet->close();
    });
    sheet->setContent(content);
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    *rebuild = {};
    co_return *started;
}

}  // namespace brelvo
