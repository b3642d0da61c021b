#pragma once

// The cart panel's footer: the add buttons, the note, what the sale comes to, the payments taken
// and waiting, and the row of Send, Pay and the printing menu. What it states comes from
// `cartFooterViewProvider`; the payments waiting on this device from the local payments store.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "core/storage/document_database.h"
#include "features/pos/model/cart.h"
#include "features/pos/services/cart_panel_view.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class CartCommands;
class CartNoteField;
class Clock;
class OnlineOrderAcceptBar;
class OnlineOrderFollowUpBar;
class PrimaryButton;
template <typename Widget>
class KeyedWidgets;
template <typename Widget, typename Look>
class KeyedLooks;

class CartFooter : public QWidget {
    Q_OBJECT
public:
    struct PanelState {
        bool noteOpen = false;
        bool sending = false;
        bool opensPayments = false;   // the panel has a payments page to open from a payment row
        bool paying = false;          // beside the payment page: no add buttons and no second Pay
    };

    CartFooter(ProviderContainer& container, Clock& clock, CartCommands& commands, QWidget* parent = nullptr);
    ~CartFooter() override;

    void setCart(const Cart& cart, PanelState state);

    CartNoteField* noteField() const { return m_note; }
    QPushButton* sendButton() const { return m_send; }
    PrimaryButton* payButton() const { return m_pay; }
    QToolButton* printMenuButton() const { return m_print; }
    // The printing menu's entries for the cart shown, as they read when it opens.
    QStringList printMenuEntries();

private:
    void setupAddButtons();
    void setupNote();
    void setupTotalsAndPayments();
    void setupOtherOrders();
    void setupSendRow();
    void redraw();
    void watchPending(const QString& cartId);
    void fillTotals(const CartFooterView& view);
    struct TotalLook;
    QWidget* totalRow(const TotalLook& look);
    void fillPayments(QWidget* box, KeyedWidgets<QWidget>& rows, const QList<CartPayment>& payments,
                      const std::optional<PayConfig>& payConfig);
    void fillPrintMenu();

    ProviderContainer& m_container;
    Clock& m_clock;
    CartCommands& m_commands;
    ProviderConsumer m_consumer;
    std::optional<Cart> m_cart;
    PanelState m_state;

    QVBoxLayout* m_column;
    QWidget* m_adds;
    QPushButton* m_addDiscount;
    QPushButton* m_addCode;
    QPushButton* m_addCashout;
    QPushButton* m_addNote;
    CartNoteField* m_note;
    QWidget* m_noteBox;
    QWidget* m_totals;
    QWidget* m_pendingBox;
    QWidget* m_paymentsBox;
    // A total's row as it was built: a row whose look stays is kept.
    struct TotalLook {
        QString key;
        CartTotalRow total;
        bool tappable = false;
        bool operator==(const TotalLook&) const = default;
    };
    std::unique_ptr<KeyedLooks<QWidget, TotalLook>> m_totalRows;
    std::unique_ptr<KeyedWidgets<QWidget>> m_pendingRows;   // kept by payment id
    std::unique_ptr<KeyedWidgets<QWidget>> m_paymentRows;
    QWidget* m_acceptGap;
    OnlineOrderAcceptBar* m_acceptBar;
    QWidget* m_sendRow;
    QPushButton* m_send;
    PrimaryButton* m_pay;
    QToolButton* m_print;
    QMenu* m_printMenu;
    OnlineOrderFollowUpBar* m_followUpBar;

    QString m_pendingCartId;
    QList<CartPayment> m_pending;
    DocumentDatabase::Subscription m_pendingWatch;
    TaskScope m_tasks;
};

}  // namespace brelvo
