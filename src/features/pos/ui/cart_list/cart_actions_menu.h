#pragma once

// The menu at the right of the cart panel's header: unlock, delete, new cart, off the table,
// payments, history and the prints. Its entries are made each time it opens.

#include "base/di/provider_container.h"
#include "features/pos/model/cart.h"

#include <QList>
#include <QString>
#include <QToolButton>

#include <optional>

class QMenu;

namespace brelvo {

class CartCommands;

class CartActionsMenu : public QToolButton {
    Q_OBJECT
public:
    struct Entry {
        QString text;
        QString value;   // empty for a divider
        bool enabled = true;
    };

    CartActionsMenu(ProviderContainer& container, CartCommands& commands, bool opensPayments, QWidget* parent = nullptr);

    void setCart(const Cart& cart, bool readOnly);
    // The entries the menu shows if it opens now.
    QList<Entry> entries() const;
    // What choosing the entry of `value` does.
    void choose(const QString& value);

private:
    void fillMenu();

    ProviderContainer& m_container;
    CartCommands& m_commands;
    bool m_opensPayments;
    QMenu* m_menu;
    std::optional<Cart> m_cart;
};

}  // namespace brelvo
