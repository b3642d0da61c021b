/*
 * Runs the till by turning product taps, scans and taps in the cart into cart service calls and
 * changes of the side panel. The open line is held in m_openLine, for a line already in the cart,
 * or m_newLineProduct, for a product not yet added; at most one of them is set. Code that changes
 * either must end in placeDrawer, which derives the drawer from them and the window's width.
 * Asynchronous work runs in m_tasks, and a handler checks its token after an await before touching
 * the screen again. Provider listeners keep the cart label, the staff lock and the jump to the
 * tables up to date.
 */
#include "features/pos/ui/pos_screen.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/barcode_scanner_widget.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "core/deadline.h"
#include "core/order_qr_links.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/theme/category_paint.h"
#include "features/auth/ui/pin_code_hooks.h"
#include "features/pos/model/till_line.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/till_drawer_view.h"
#include "features/pos/ui/cart_flight.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/line_drawer_scrim.h"
#include "features/pos/ui/orders/online_order_banner.h"
#include "features/pos/ui/products_grid.h"
#include "features/pos/ui/side_panel_pages.h"
#include "features/products/data/products_cached_repository.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace brelvo {

namespace {

constexpr int kPanelLeft = 10;
constexpr int kPanelRight = 8;
constexpr int kPanelBottom = 10;
constexpr double kFlightWidth = 40;
constexpr double kFlightHeight = 24;
// Height of the landing box's centre above the bottom edge of the cart's lines.
constexpr double kFlightRise = 28;

// The product area: the grid, the wedge listener and, over both, the drawer's backdrop.
class ProductArea : public QWidget {
public:
    ProductArea(QWidget* grid, QWidget* scanner, QWidget* scrim) : m_grid(grid), m_scanner(scanner), m_scrim(scrim)
    {
        // Later children stack above earlier ones, so this order puts the scrim over the grid.
        // Reparenting also makes this widget the owner of all three.
        for (QWidget* layer : {grid, scanner, scrim})
            layer->setParent(this);
        // The scanner keeps this one pixel in the corner and is left out of resizeEvent, so it
        // never covers the products.
        m_scanner->setGeometry(0, 0, 1, 1);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_grid->setGeometry(rect());
        m_scrim->setGeometry(rect());
    }

private:
    QWidget* m_grid;
    QWidget* m_scanner;
    QWidget* m_scrim;
};

// A site that has not loaded and a loaded value holding no site both come back as nullopt, so
// callers handle one case.
std::optional<Site> siteNow(ProviderContainer& container)
{
    const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
    return site ? *site : std::nullopt;
}

// A deadline waits for a value.
QCoro::Task<bool> freshCart(CartService& carts)
{
    // The true returned below says nothing about the cart; it only gives resetCartWithTimeout a
    // task with a value. A failed reset still throws through here.
    QCoro::Task<void> reset = carts.resetCurrentCart();
    co_await reset;
    co_return true;
}

}  // namespace

PosScreen::PosScreen(ProviderContainer& container, QToolBar* appBar, AreaGo go, PosScreenInputs inputs, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_go(std::move(go)),
      m_openLine(std::move(inputs.openCartItem)),
      m_pinKey(QStringLiteral("pos-screen-pin")),
      m_appBar(appBar),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "PosScreen"); })
{
    // The order matters: the page needs both widgets, and the listeners in watchTill can reach
    // m_page, m_cartList, m_panel and m_scrim. The line to open has already been moved into
    // m_openLine, so startOpening reads it there and not from inputs.
    setObjectName(QStringLiteral("PosScreen"));
    QWidget* productArea = setupProductArea();
    QWidget* panelFrame = setupSidePanel();
    setupPage(productArea, panelFrame);
    watchTill();
    startOpening(inputs);
}

// The product grid with the scanner and the line drawer's scrim over it.
QWidget* PosScreen::setupProductArea()
{
    m_grid = new ProductsGrid(
        m_container,
        [this](const QString& productId, const QRectF& origin) {
            // The handler takes its arguments by value, so the coroutine keeps its own copies once
            // this callback's references are gone.
            startTask(handleAddProductToCart(productId, origin));
        },
        m_go);
    m_scanner = new BarcodeScannerWidget([this](const QString& code) { startTask(handleBarcodeScanned(code)); },
                                         nullptr, m_container.read(clockProvider));
    m_scrim = new LineDrawerScrim([this] { closeLine(); });
    return new ProductArea(m_grid, m_scanner, m_scrim);
}

// The side panel's pages: the cart, a past order and the order's payments.
QWidget* PosScreen::setupSidePanel()
{
    m_panel = new QStackedWidget;
    m_panel->setObjectName(QStringLiteral("till-side-panel"));
    // One placeholder for each of the cart, history, payments and item routes, because
    // changeSidePanel uses the route's value as the page index.
    for (int i = 0; i < 4; ++i)
        m_panel->addWidget(new QWidget);
    auto* panelFrame = new QWidget;
    auto* panelColumn = new QVBoxLayout(panelFrame);
    panelColumn->setContentsMargins(kPanelLeft, 0, kPanelRight, kPanelBottom);
    panelColumn->addWidget(m_panel);

    m_cartList = new CartListScreen(m_container,
                                    CartListScreen::Inputs{
                                        .onItemTap = [this](const CartItem& item) { handleOpenCartItem(item); },
                                        .onOpenHistory = [this](const QString& orderId) { handleOpenHistory(orderId); },
                                        .onShowPayments = [this] { changeSidePanel(SidePanelRoute::payments); },
                                        .onListTap =
                                            [this] {
                                                if (lineIsOpen())
                                                    closeLine();
                                            },
                                        .listKey = m_listKey,
                                    });
    setPanelPage(SidePanelRoute::cart, m_cartList);
    // A history page needs an order, so handleOpenHistory fills this one in.
    setPanelPage(SidePanelRoute::history, nullptr);
    setPanelPage(SidePanelRoute::payments,
                 tillOrderPayments(m_container, [this] { changeSidePanel(SidePanelRoute::cart); }));
    return panelFrame;
}

// The bar, the banners and the page of products beside the panel.
void PosScreen::setupPage(QWidget* productArea, QWidget* panelFrame)
{
    m_page = new MasterDetailPage({.master = productArea, .panel = panelFrame, .rememberCollapsed = true},
                                  m_container.read(clockProvider));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar may be null; otherwise the layout makes it a child of this screen.
    if (m_appBar)
        column->addWidget(m_appBar);
    column->addWidget(new OnlineOrderBanner(m_container));
    column->addWidget(m_container.read(tillHooksProvider).appUpdateBanner(m_container));
    // The stretch gives the page all the height that the bar and banners leave.
    column->addWidget(m_page, 1);
}

void PosScreen::watchTill()
{
    // The catalogue's refresh, the site and the user are kept built by start-up and the modules.
    m_consumer.watch(cartProvider, [this](const AsyncValue<std::optional<Cart>>& cart) {
        // While the provider has no value, the label and the open line stay as they are.
        if (cart.hasValue())
            showCart(cart.value());
    });
    // Set only after the watch is in place, so a cart delivered during registration updates the
    // label but can't close the line passed in at opening.
    m_started = true;
    m_listening.push_back(m_container.listen(currentStaffIdProvider,
                                             [this](const std::optional<QString>& staffId) { onStaffId(staffId); }));
    m_listening.push_back(
        m_container.listen(tillOpensOnTablesProvider, [this](bool opensOnTables) { onOpensOnTables(opensOnTables); }));
    // Handles the value that is already there, beside the listener for later changes.
    // landedOnTablesProvider keeps the two from navigating twice.
    onOpensOnTables(m_container.read(tillOpensOnTablesProvider));
}

// A new cart, or the line the till was opened on, once the screen is shown.
void PosScreen::startOpening(const PosScreenInputs& inputs)
{
    // A zero timer runs once control is back in the event loop, after the constructor, and is
    // dropped if the screen is destroyed first.
    if (inputs.startNewCart)
        QTimer::singleShot(0, this, [this] { startTask(resetCartWithTimeout()); });
    if (m_openLine) {
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                return;
            showList();
            openLineDrawer();
        });
    }
}

PosScreen::~PosScreen() = default;

void PosScreen::startTask(QCoro::Task<void>&& task)
{
    m_tasks.start(std::move(task));
}

// Measures the whole window, not this widget: 599 is narrow, 600 is wide.
bool PosScreen::isWide() const
{
    return window()->width() >= wideFrom;
}

// Worked out afresh on each call, so just after a resize it can differ from the drawer on screen
// until followWidthSoon's timer has run.
std::optional<DrawerPresentation> PosScreen::drawerPresentation() const
{
    return tillDrawerViewOf(m_openLine, m_newLineProduct, isWide()).presentation;
}

// ---- products and scans ----

QCoro::Task<void> PosScreen::handleAddProductToCart(QString productId, std::optional<QRectF> origin)
{
    // Taken before the first await, because afterwards the screen may be gone and only this local
    // token can tell.
    const CancellationToken alive = m_tasks.token();
    const std::optional<Site> site = siteNow(m_container);
    // With fast add off, or the site not known yet, nothing is added here and the product opens in
    // the drawer instead.
    if (site && site->settings.fastAdd) {
        const FutureProvider<std::optional<Product>>& reading = productFutureProvider(productId);
        QCoro::Task<std::optional<Product>> fetching = settledValue(m_container, reading);
        const std::optional<Product> product = co_await fetching;
        if (!alive || !product)
            co_return;
        // A product with sizes falls through to the drawer, since a tap doesn't say which size is
        // wanted.
        if (!product->hasSizes()) {
            const QList<ShelfItem> shelf = shelfItemsOf(*product);
            QCoro::Task<std::optional<CartItem>> adding = addLine(shelf.first(), origin);
            const std::optional<CartItem> line = co_await adding;
            // No line means a card payment is waiting or the screen has gone, so the panel and any
            // open line stay untouched.
            if (!alive || !line)
                co_return;
            // Without options the new line is complete, so any drawer closes and the cart shows.
            // With options the drawer opens on the line just added.
            if (product->options.isEmpty()) {
                m_openLine.reset();
                m_newLineProduct.reset();
                changeSidePanel(SidePanelRoute::cart);
                placeDrawer();
            } else {
                m_newLineProduct.reset();
                m_openLine = line;
                openLineDrawer();
            }
            showList();
            co_return;
        }
    }
    // Only the product is remembered here; no cart line exists until the drawer adds one.
    m_openLine.reset();
    m_newLineProduct = productId;
    openLineDrawer();
    showList();
}

// Refuses while a card payment is waiting, otherwise starts the flight and then awaits the cart
// service. Errors from the service pass through to the caller.
QCoro::Task<std::optional<CartItem>> PosScreen::addLine(ShelfItem item, std::optional<QRectF> origin)
{
    const CancellationToken alive = m_tasks.token();
    const AsyncValue<bool>& waiting = m_container.read(cardWaitingProvider);
    // A waiting state that isn't known yet counts as not waiting, so the add goes ahead.
    if (const bool* card = waiting.latestValue(); card && *card) {
        SnackBar* bar = SnackBar::showOn(this, cardWaitingNotice);
        // The bar may be destroyed within the four seconds, which the QPointer notices, or may
        // show another message by then, which the text comparison spares.
        QPointer<SnackBar> shown(bar);
        m_noticeTimer = m_container.read(clockProvider).singleShot(cardWaitingNoticeFor, [shown] {
            if (shown && shown->text() == cardWaitingNotice)
                shown->dismiss();
        });
        co_return std::nullopt;
    }
    CartItem line = tillLine(item, siteNow(m_container), idGen14());
    // Launched before the await so the chip leaves the tile at once, without waiting for the cart.
    // A scan has no origin and so no flight.
    if (origin)
        fly(line.name.value_or(QString()), item.product.categoryId, *origin);
    QCoro::Task<void> adding = m_container.read(cartServiceProvider).addItem(line);
    co_await adding;
    if (!alive)
        co_return std::nullopt;
    // A size is complete once added, so the cart is shown here. For a line without a size,
    // handleAddProductToCart chooses the panel page itself, depending on the product's options.
    if (item.variant) {
        changeSidePanel(SidePanelRoute::cart);
        showList();
    }
    co_return line;
}

QCoro::Task<void> PosScreen::handleBarcodeScanned(QString text)
{
    const CancellationToken alive = m_tasks.token();
    // Tested before the product lookup, so an order link is never searched for as a barcode.
    if (const std::optional<QString> orderId = scannedOrderId(text)) {
        handleOpenCart(*orderId);
        co_return;
    }
    // The prefix tells a barcode from a product id, as both go through the same provider.
    const FutureProvider<std::optional<Product>>& reading = productFutureProvider(QStringLiteral("bc:") + text);
    QCoro::Task<std::optional<Product>> fetching = settledValue(m_container, reading);
    const std::optional<Product> product = co_await fetching;
    if (!alive || !product)
        co_return;
    const std::optional<ShelfItem> shelf = shelfItemForBarcode(*product, text);
    // A code that names no particular size is treated like a tap on the product, so fast add and
    // the drawer apply as usual.
    if (!shelf || !shelf->variant) {
        QCoro::Task<void> tapping = handleAddProductToCart(product->id);
        co_await tapping;
        co_return;
    }
    // A size's own barcode adds that size at once, whatever fast add says.
    QCoro::Task<std::optional<CartItem>> adding = addLine(*shelf);
    // The returned line isn't needed, since addLine shows the cart itself when the item has a
    // size.
    co_await adding;
}

// ---- side panel ----

void PosScreen::handleOpenCart(const QString& orderId)
{
    // The reset is started but not awaited, so the panel turns to the cart while the order is
    // still loading.
    startTask(m_container.read(cartServiceProvider).resetCurrentCart(orderId));
    m_openLine.reset();
    m_newLineProduct.reset();
    changeSidePanel(SidePanelRoute::cart);
    placeDrawer();
}

void PosScreen::handleOpenHistory(const QString& orderId)
{
    m_historyOrder = orderId;
    m_openLine.reset();
    m_newLineProduct.reset();
    // Invalidated before the page is built, so the history reads the order's events anew and not
    // from an earlier visit.
    m_container.invalidate(cartAuditEventsProvider(orderId));
    setPanelPage(SidePanelRoute::history,
                 tillOrderHistory(m_container, orderId, [this] { changeSidePanel(SidePanelRoute::cart); }));
    changeSidePanel(SidePanelRoute::history);
    placeDrawer();
}

void PosScreen::handleOpenCartItem(const CartItem& item)
{
    m_newLineProduct.reset();
    m_openLine = item;
    openLineDrawer();
}

void PosScreen::openLineDrawer()
{
    // The route changes first, because placeDrawer hands m_route on when it replaces the item
    // page.
    changeSidePanel(routeOpeningLine(isWide()));
    placeDrawer();
}

// Only the item page falls back to the cart; if history or payments is showing, it stays.
void PosScreen::closeLine()
{
    m_openLine.reset();
    m_newLineProduct.reset();
    if (m_route == SidePanelRoute::item)
        changeSidePanel(SidePanelRoute::cart);
    placeDrawer();
}

// m_route and the visible page change together here, so code that switches pages should go through
// this method.
void PosScreen::changeSidePanel(SidePanelRoute route)
{
    m_route = route;
    m_panel->setCurrentIndex(static_cast<int>(route));
}

void PosScreen::showList()
{
    m_page->open();
}

void PosScreen::setPanelPage(SidePanelRoute route, QWidget* page)
{
    setSidePanelPage(*m_panel, route, page, m_route);
}

// The drawer follows the open line and the window's width: beside the cart from 600 wide, else
// the side panel's item page. A different line gets a fresh drawer.
void PosScreen::placeDrawer()
{
    const TillDrawerView view = tillDrawerViewOf(m_openLine, m_newLineProduct, isWide());
    const std::optional<DrawerPresentation> presentation = view.presentation;
    // Done before the early return, so the highlight is refreshed even when the drawer itself
    // stays.
    m_cartList->setSelectedItemId(view.selectedLine);
    // An unchanged key keeps the existing drawer and its state, which makes repeated calls cheap.
    // The key includes the drawer's place, so crossing the 600 mark builds a new one.
    if (view.key == m_drawerKey)
        return;
    m_drawerKey = view.key;
    // The old drawer may be in either place, so both are emptied before a new one is built. With
    // no line open, that is all there is to do.
    m_scrim->setDrawer(nullptr);
    setPanelPage(SidePanelRoute::item, nullptr);
    if (!presentation)
        return;
    auto* drawer = new CartLineDrawer(
        m_container, CartLineDrawerInputs{
                         .productId = m_newLineProduct,
                         .item = m_openLine,
                         .onClose = [this] { closeLine(); },
                         .presentation = *presentation,
                         .onAdded =
                             [this](const CartItem& line, const QRect& button) {
                                 // The button's rectangle arrives in global coordinates, while fly
                                 // and flightTarget work in window coordinates.
                                 const QRectF origin(window()->mapFromGlobal(button.topLeft()), button.size());
                                 fly(line.name.value_or(QString()), line.categoryId, origin);
                             },
                         .go = m_go,
                     });
    drawer->setObjectName(view.name);
    if (*presentation == DrawerPresentation::beside)
        m_scrim->setDrawer(drawer);
    else
        setPanelPage(SidePanelRoute::item, drawer);
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followWidthSoon();
}

void PosScreen::followWidthSoon()
{
    if (!lineIsOpen())
        return;
    // Waits for the event loop so that the resize is finished, then checks again because the line
    // may have been closed meanwhile. Several resizes may queue several calls; placeDrawer's key
    // check absorbs the repeats.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !lineIsOpen())
            return;
        const SidePanelRoute route = routeFollowingWidth(m_route, isWide());
        if (route != m_route)
            changeSidePanel(route);
        placeDrawer();
    });
}

// ---- flights ----

std::optional<QRectF> PosScreen::flightTarget() const
{
    // The key is shared with the cart list, and its QPointer reads null when there is no lines
    // widget.
    const QWidget* lines = m_listKey->data();
    if (!lines || !lines->isVisible() || lines->size().isEmpty())
        return std::nullopt;
    const QRectF box(lines->mapTo(window(), QPoint(0, 0)), lines->size());
    // Lines lying past the window's right edge, or narrower than the chip, give no target and so
    // no flight.
    if (box.left() >= window()->width() || box.width() < kFlightWidth)
        return std::nullopt;
    // For lines spanning x 700 to 1000 and ending at y 600, the centre is (850, 572) and the box
    // starts at (830, 560).
    const QPointF centre(box.center().x(), box.bottom() - kFlightRise);
    return QRectF(centre.x() - kFlightWidth / 2, centre.y() - kFlightHeight / 2, kFlightWidth, kFlightHeight);
}

void PosScreen::fly(const QString& label, const std::optional<QString>& categoryId, const QRectF& origin)
{
    // An empty default rectangle means there is no starting point, so nothing flies.
    if (origin == QRectF())
        return;
    const std::optional<QRectF> target = flightTarget();
    if (!target)
        return;
    const std::optional<Site> site = siteNow(m_container);
    // Points into the local site copy, which therefore has to live until the colours are worked
    // out. It stays null for an unknown category, and the default paint is used.
    const Category* category = nullptr;
    if (site && categoryId) {
        for (const Category& each : site->categories) {
            if (each.id == *categoryId)
                category = &each;
        }
    }
    const PosTokens& tokens = PosTokensContext::of(this);
    const PaintedSwatch colours = category ? CategoryPaint::paint(&category->resolvedSwatch(), category->tone, tokens)
                                           : CategoryPaint::paint(nullptr, std::nullopt, tokens);
    CartFlight::launch(this, m_container.read(clockProvider), CartFlightLaunch{origin, label, colours, *target});
}

// ---- lifecycle ----

QCoro::Task<void> PosScreen::resetCartWithTimeout()
{
    // Waits under the 5 second resetTimeout. Whatever is thrown ends as a debug line here and
    // doesn't reach the error handler of m_tasks.
    try {
        QCoro::Task<bool> reset = freshCart(m_container.read(cartServiceProvider));
        QCoro::Task<bool> limited = withDeadline(std::move(reset), m_container.read(clockProvider),
                                                 std::chrono::duration_cast<std::chrono::milliseconds>(resetTimeout));
        co_await limited;
    } catch (...) {
        qCDebug(lcPos).noquote() << QStringLiteral("Cart reset failed: ")
                                        + ErrorLogger::errorText(std::current_exception());
    }
}

void PosScreen::showCart(const std::optional<Cart>& cart)
{
    // Counts lines, not quantities: three lines give "3" whatever their amounts, and an empty or
    // absent cart removes the label.
    const int lines = cart ? static_cast<int>(cart->items.size()) : 0;
    m_page->setCollapsedLabel(lines > 0 ? std::optional(QString::number(lines)) : std::nullopt);
    // Only a cart that arrives later closes the line the screen was opened on.
    if (!m_openLine || !m_started)
        return;
    // Closes the drawer when its line was removed or another cart took over. A product not yet
    // added is unaffected, because m_openLine is unset then.
    if (!cartHoldsLine(cart, *m_openLine))
        closeLine();
}

void PosScreen::onStaffId(const std::optional<QString>& staffId)
{
    // A staff id being set needs no lock, and a screen that isn't visible doesn't raise the
    // dialog.
    if (staffId || !isVisible())
        return;
    // Signed out: the till locks until the next staff member's PIN.
    startTask([](ProviderContainer& container, PosScreen* screen, QString key) -> QCoro::Task<void> {
        // The lambda captures nothing and takes all it needs as parameters: captures would die
        // with the temporary lambda, while parameters live in the coroutine's frame across the
        // await.
        QCoro::Task<std::optional<bool>> locking =
            showPinCodeDialog(container, screen,
                              PinCodeOptions{.lock = true, .debugCallerInfo = staffIdListenerCaller, .key = key});
        co_await locking;
    }(m_container, this, m_pinKey));
}

void PosScreen::onOpensOnTables(bool opensOnTables)
{
    if (!opensOnTables || m_container.read(landedOnTablesProvider))
        return;
    // Set before the jump is queued, so a second notification can't queue another. The flag lives
    // in the container and so outlasts this screen.
    m_container.read(landedOnTablesProvider.notifier()).set(true);
    // watchTill can call this from the constructor, so the navigation waits for the event loop and
    // goes ahead only if the screen is visible then.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_go)
            m_go(QStringLiteral("tableView"), {});
    });
}

}  // namespace brelvo
