#pragma once

// The till: the product grid beside the cart panel, with the line drawer for one line and the
// history and payments of an order in the side panel. Lines change only through the cart service.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_item.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/products_filter_bar.h"
#include "features/pos/ui/till_hooks.h"
#include "features/products/model/system_products.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QStackedWidget;
class QToolBar;

namespace brelvo {

class BarcodeScannerWidget;
class LineDrawerScrim;
class MasterDetailPage;
class ProductsGrid;

struct PosScreenInputs {
    std::optional<CartItem> openCartItem{};  // its drawer opens once the screen is shown
    bool startNewCart = false;
};

class PosScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 600;
    static constexpr std::chrono::seconds resetTimeout{5};
    static constexpr std::chrono::milliseconds cardWaitingNoticeFor{4000};
    static inline const QString cardWaitingNotice =
        QStringLiteral("A card payment is still waiting at the eftpos machine. Check it before changing this order.");
    static inline const QString staffIdListenerCaller = QStringLiteral("PosScreen.staffIdListener");

    // `appBar` is the till's bar, built by the shell for this screen; `go` goes to a named route
    // in the current area.
    PosScreen(ProviderContainer& container, QToolBar* appBar, AreaGo go, PosScreenInputs inputs = {},
              QWidget* parent = nullptr);
    ~PosScreen() override;

    SidePanelRoute sidePanelRoute() const { return m_route; }
    const std::optional<CartItem>& openLine() const { return m_openLine; }
    const std::optional<QString>& newLineProduct() const { return m_newLineProduct; }
    const std::optional<QString>& historyOrder() const { return m_historyOrder; }
    bool lineIsOpen() const { return m_openLine || m_newLineProduct; }
    // Where the drawer lies now; none while no line is open.
    std::optional<DrawerPresentation> drawerPresentation() const;

    QToolBar* appBar() const { return m_appBar; }
    MasterDetailPage* page() const { return m_page; }
    ProductsGrid* grid() const { return m_grid; }
    QStackedWidget* sidePanel() const { return m_panel; }
    CartListScreen* cartList() const { return m_cartList; }
    LineDrawerScrim* scrim() const { return m_scrim; }

    // What a product tap does; `origin` is the tapped tile in window coordinates.
    QCoro::Task<void> handleAddProductToCart(QString productId, std::optional<QRectF> origin = std::nullopt);
    // Adds a fresh line of the shelf item; none when refused before the cart was asked, or when
    // the screen went meanwhile. The cart service's refusals reach the caller.
    QCoro::Task<std::optional<CartItem>> addLine(ShelfItem item, std::optional<QRectF> origin = std::nullopt);
    // An order link opens that order; anything else is looked up as a barcode.
    QCoro::Task<void> handleBarcodeScanned(QString text);

    void handleOpenCart(const QString& orderId);
    void handleOpenHistory(const QString& orderId);
    void handleOpenCartItem(const CartItem& item);
    void closeLine();
    void changeSidePanel(SidePanelRoute route);
    // Where the fly-to-cart chip lands, in window coordinates: above the bottom of the cart's lines.
    std::optional<QRectF> flightTarget() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* setupProductArea();
    QWidget* setupSidePanel();
    void setupPage(QWidget* productArea, QWidget* panelFrame);
    void watchTill();
    void startOpening(const PosScreenInputs& inputs);
    bool isWide() const;
    void openLineDrawer();
    void showList();
    void fly(const QString& label, const std::optional<QString>& categoryId, const QRectF& origin);
    QCoro::Task<void> resetCartWithTimeout();
    void setPanelPage(SidePanelRoute route, QWidget* page);
    void placeDrawer();
    void followWidthSoon();
    void showCart(const std::optional<Cart>& cart);
    void onStaffId(const std::optional<QString>& staffId);
    void onOpensOnTables(bool opensOnTables);
    void startTask(QCoro::Task<void>&& task);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    AreaGo m_go;
    SidePanelRoute m_route = SidePanelRoute::cart;
    std::optional<CartItem> m_openLine;
    std::optional<QString> m_newLineProduct;
    std::optional<QString> m_historyOrder;
    QString m_drawerKey;  // "line-" and the line's or product's id, with where it lies
    QString m_pinKey;

    QToolBar* m_appBar;
    MasterDetailPage* m_page = nullptr;
    ProductsGrid* m_grid = nullptr;
    BarcodeScannerWidget* m_scanner = nullptr;
    LineDrawerScrim* m_scrim = nullptr;
    QStackedWidget* m_panel = nullptr;
    CartListScreen* m_cartList = nullptr;
    CartListKey m_listKey = std::make_shared<QPointer<QWidget>>();   // the cart's lines: where flights land
    std::vector<ProviderSubscription> m_listening;
    TimerHandle m_noticeTimer;
    bool m_started = false;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
