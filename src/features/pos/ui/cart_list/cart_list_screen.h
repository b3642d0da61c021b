#pragma once

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"
#include "features/pos/model/cart.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

template <typename T>
class AsyncDataView;
class CartActionsMenu;
class CartCommands;
class CartFooter;
class CartLinesArea;
class CartOrderContent;
class CartPanelContent;

// Where the panel puts its lines area, so the screen showing it can find the area on screen.
using CartListKey = std::shared_ptr<QPointer<QWidget>>;

// The side panel of the current cart: its header, its lines and its footer. It never changes
// the cart itself; every change goes through the cart service and comes back through
// `cartProvider`.
class CartListScreen : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void(const CartItem&)> onItemTap;          // required: the line drawer opens it
        std::function<void(const QString& cartId)> onOpenHistory; // required
        std::function<void()> onShowPayments{};                  // none: payments are not opened from here
        std::optional<QString> selectedItemId{};                 // the line open in the drawer
        std::function<void()> onListTap{};                       // a tap in the lines area no line takes
        CartListKey listKey{};                                    // given the lines area
        bool paying = false;                                      // shown beside the payment page
        // An order shown read-only in place of the current cart: its lines open with `onItemTap`,
        // its history with `onOpenHistory`; nothing of it can be changed, and the current cart
        // is neither read nor touched.
        std::optional<Cart> order{};
    };

    static constexpr int flashMs = 1100;
    static constexpr double scrollSeconds = 0.25;

    CartListScreen(ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~CartListScreen() override;

    const Inputs& inputs() const { return m_inputs; }
    // The drawer opened another line, or closed.
    void setSelectedItemId(std::optional<QString> id);

    // The panel's own state.
    bool noteFieldOpen() const { return m_noteOpen; }
    void setNoteFieldOpen(bool open);
    bool sending() const { return m_sending; }
    void setSending(bool sending);
    const std::optional<QString>& flashedLineId() const { return m_flashed; }

    // The parts on screen, none while the cart loads or is missing (the footer and the menu also
    // for an order shown read-only).
    CartLinesArea* linesArea() const;
    CartFooter* footer() const;
    CartActionsMenu* actionsMenu() const;
    void focusNoteField();

private:
    friend class CartOrderContent;
    friend class CartPanelContent;
    friend class CartCommands;
    CartPanelContent* content() const;
    void redraw();
    void onCartValue(const AsyncValue<std::optional<Cart>>& value);
    void flashNewLine(const Cart& before, const Cart& now);
    void lineSwiped(const CartItem& line);
    QCoro::Task<void> deleteLine(CartItem line);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    Clock& m_clock;
    Inputs m_inputs;
    std::unique_ptr<CartCommands> m_commands;
    AsyncDataView<std::optional<Cart>>* m_view;
    std::optional<Cart> m_lastCart;
    bool m_noteOpen = false;
    bool m_sending = false;
    std::optional<QString> m_flashed;
    TimerHandle m_flashTimer;
    QSet<QString> m_leaving;   // swiped lines whose removal the cart service has not refused
    TaskScope m_tasks;
};

}  // namespace brelvo
