/*
 * Fills the cart menu from the last cart it was given and the lock state read at that moment. A
 * string key ties the parts together: it picks the icon, is stored on the action and selects the
 * command to call, so a new entry needs its key in the icon table, the entry list and the command
 * chain. The lock icon on the button follows a separate flag passed in with the cart.
 */
#include "features/pos/ui/cart_list/cart_actions_menu.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/text_buttons.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/cart_list/cart_commands.h"

#include <QHash>
#include <QMenu>

namespace brelvo {

namespace {

PosIcon actionIconOf(const QString& value)
{
    static const QHash<QString, PosIcon> icons{
        {QStringLiteral("unlock"), PosIcon::lockOpen},     {QStringLiteral("delete"), PosIcon::trash},
        {QStringLiteral("new"), PosIcon::addShoppingCart}, {QStringLiteral("untable"), PosIcon::tableRestaurant},
        {QStringLiteral("payments"), PosIcon::payments},   {QStringLiteral("history"), PosIcon::history},
        {QStringLiteral("receipt"), PosIcon::receipt},     {QStringLiteral("docket"), PosIcon::print},
        {QStringLiteral("preview"), PosIcon::email},
    };
    // A key missing from the table gets the general menu icon.
    return icons.value(value, PosIcon::menu);
}

}  // namespace

CartActionsMenu::CartActionsMenu(ProviderContainer& container, CartCommands& commands, bool opensPayments, QWidget* parent)
    : QToolButton(parent), m_container(container), m_commands(commands), m_opensPayments(opensPayments)
{
    setObjectName(QStringLiteral("cart-actions-menu"));
    setToolTip(QStringLiteral("Actions"));
    setFixedSize(48, 48);
    m_menu = new QMenu(this);
    m_menu->setProperty("rows", "touch");
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(); });
    // Opened by hand, so the button carries no menu arrow.
    connect(this, &QToolButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    setIcon(posIcon(PosIcon::moreVert));
}

// Keeps its own copy of the cart. `readOnly` changes only the icon; the rows ask the lock
// provider.
void CartActionsMenu::setCart(const Cart& cart, bool readOnly)
{
    m_cart = cart;
    setIcon(posIcon(readOnly ? PosIcon::lock : PosIcon::moreVert));
}

QList<CartActionsMenu::Entry> CartActionsMenu::entries() const
{
    QList<Entry> entries;
    if (!m_cart)
        return entries;
    const Cart& cart = *m_cart;
    const bool locked = m_container.read(isCartScreenLockedProvider);
    if (locked)
        entries.append({cart.laybyId ? QStringLiteral("Unlock layby order") : QStringLiteral("Unlock cart"), QStringLiteral("unlock")});
    // A cart with payments cannot be deleted from here, even when no items are left.
    if (cart.items.isEmpty() && cart.payments.isEmpty())
        entries.append({QStringLiteral("Delete cart"), QStringLiteral("delete")});
    entries.append({QStringLiteral("New cart"), QStringLiteral("new")});
    if (cart.table && cart.source != OrderSource::online && !locked)
        entries.append({QStringLiteral("Remove from table ") + cart.table->name, QStringLiteral("untable")});
    // The empty value is what fillMenu() turns into a separator.
    entries.append(Entry{});
    // Without `m_opensPayments` the row stays visible but disabled.
    entries.append({QStringLiteral("Payments"), QStringLiteral("payments"), m_opensPayments});
    entries.append({QStringLiteral("History"), QStringLiteral("history")});
    entries.append(Entry{});
    entries.append({QStringLiteral("Print receipt"), QStringLiteral("receipt")});
    entries.append({QStringLiteral("Print docket"), QStringLiteral("docket")});
    entries.append({QStringLiteral("Preview & Email"), QStringLiteral("preview")});
    return entries;
}

void CartActionsMenu::fillMenu()
{
    QMenu* shown = m_menu;
    // clear() deletes the actions the menu owns, with their connections, so reopening does not
    // pile up rows.
    shown->clear();
    for (const Entry& entry : entries()) {
        if (entry.value.isEmpty()) {
            shown->addSeparator();
            continue;
        }
        // Qt takes a single ampersand in a menu text as a shortcut mark, so the one in "Preview &
        // Email" or in a table's name needs escaping to be shown.
        QAction* action = shown->addAction(posIcon(actionIconOf(entry.value)), literalAmpersands(entry.text));
        action->setData(entry.value);
        action->setEnabled(entry.enabled);
        // The key is captured by copy, since `entry` ends with the loop.
        connect(action, &QAction::triggered, this, [this, value = entry.value] { choose(value); });
    }
}

// Does not consult entries(): a direct caller runs the command even when its row is hidden or
// disabled, and an unknown key does nothing.
void CartActionsMenu::choose(const QString& value)
{
    if (value == QLatin1String("unlock"))
        m_commands.unlock();
    else if (value == QLatin1String("delete"))
        m_commands.deleteCart();
    else if (value == QLatin1String("new"))
        m_commands.newCart();
    else if (value == QLatin1String("untable"))
        m_commands.removeFromTable();
    else if (value == QLatin1String("payments"))
        m_commands.showPayments();
    else if (value == QLatin1String("history"))
        m_commands.openHistory();
    else if (value == QLatin1String("receipt"))
        m_commands.printReceipt();
    else if (value == QLatin1String("docket"))
        m_commands.printDocket();
    else if (value == QLatin1String("preview"))
        m_commands.preview();
}

}  // namespace brelvo
