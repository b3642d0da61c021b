#pragma once

// What the cart panel's buttons and menus do: each opens another screen's dialog, or hands the
// cart to the cart service, the cart printer or the payment flow. Every flow checks that the
// panel is still shown after each wait and ends quietly when it is gone.

#include "base/clock.h"
#include "core/permissions/permission_guard.h"
#include "features/pos/model/cart.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class CartListScreen;

class CartCommands {
public:
    explicit CartCommands(CartListScreen& screen) : m_screen(screen) {}

    // The add buttons and the note.
    void addDiscount();
    void addCode();
    void addCashout();
    void openNote();
    void setNote(std::optional<QString> note);

    // The bottom row and the printing menu.
    void send();
    void pay();
    void printDocket(DocketPrint what = DocketPrint::changes);
    void printReceipt();
    void preview();

    // The actions menu.
    void unlock();
    void deleteCart();
    void newCart();
    void removeFromTable();
    void showPayments();
    void openHistory();

    // The payment rows.
    void retryPayment(const CartPayment& pending);
    void openDashboard(const QString& address);

private:
    std::optional<Cart> cart() const;
    QCoro::Task<void> pinThenGuard(QString caller, Capability capability, PermissionGuard::Action action);
    QCoro::Task<void> discountFlow();
    QCoro::Task<void> cashoutFlow(Cart cart);
    QCoro::Task<void> sendFlow(Cart cart);
    QCoro::Task<void> printFlow(Cart cart, std::optional<DocketPrint> docket);
    QCoro::Task<void> unlockFlow();
    QCoro::Task<void> deleteFlow();
    QCoro::Task<void> dashboardFlow(QString address);

    CartListScreen& m_screen;
    TimerHandle m_noticeTimer;
};

}  // namespace brelvo
