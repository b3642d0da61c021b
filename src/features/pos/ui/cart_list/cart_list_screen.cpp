/*
 * Draws the cart side of the till in a single screen widget: the current cart for editing, or a
 * fixed order for reading, chosen once by whether the inputs hold an order. In cart mode two
 * provider watches drive it: a change of the panel view redraws the content in place, while a
 * change of the cart passes through onCartValue, which works out the flash and the leaving lines
 * before handing the value to the async view. The content widgets hold little state of their own
 * and read the flash, the leaving set and the note and sending flags back from the screen. A swipe
 * starts a coroutine that asks for permission, confirms when payments exist, hides the line at
 * once and brings it back if the cart service fails.
 */
#include "features/pos/ui/cart_list/cart_list_screen.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/async_data_alerts.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/scrolling_side_panel.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/tap_area.h"
#include "base/clock_provider.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/theme/category_paint.h"
#include "core/theme/text_role.h"
#include "exceptions/app_exception.h"
#include "features/pos/services/cart_panel_view.h"
#include "features/pos/services/cart_totals_look.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/ui/cart_list/cart_actions_menu.h"
#include "features/pos/ui/cart_list/cart_commands.h"
#include "features/pos/ui/cart_list/cart_footer.h"
#include "features/pos/ui/cart_list/cart_lines_area.h"
#include "features/pos/ui/cart_list/cart_list_customer_edit.h"
#include "features/pos/ui/cart_list/cart_note_field.h"
#include "features/pos/ui/cart_list/cart_table_actions.h"
#include "features/pos/ui/orders/order_fulfilment_card.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/logging_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Makes a new line on each call, because a widget can sit in only one place and each panel needs
// two dividers.
QFrame* cartPanelDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// "Layby order - items locked" on the accent-tinted surface.
class CartLaybyBadge : public QWidget {
public:
    CartLaybyBadge()
    {
        setObjectName(QStringLiteral("cart-layby-badge"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(6);
        row->addWidget(new IconView(posIcon(PosIcon::shoppingBasket, TextTone::accent), 16));
        auto* text = new QLabel(QStringLiteral("Layby order - items locked"));
        setTextRole(text, TextRole::bodySmall, TextTone::accent, QFont::Bold);
        row->addWidget(text);
        row->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint instead of being stored, so a repaint uses the tokens in force
        // at that moment.
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = tokens.accent;
        border.setAlphaF(0.4f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(tokens.accentWash);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside
        // the widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to
        // 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// The start time and the way to the order's history, "cart-history-link".
class CartHistoryLink : public TapArea {
public:
    explicit CartHistoryLink(std::function<void()> onTap) : TapArea(std::move(onTap))
    {
        setObjectName(QStringLiteral("cart-history-link"));
        setMinimumHeight(48);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(0);
        row->addStretch();
        // m_started already exists here, since its default initializer runs before the constructor
        // body; adding it to the row then gives it a parent that deletes it.
        setTextRole(m_started, TextRole::bodySmall, TextTone::ink);
        row->addWidget(m_started);
        auto* history = new QLabel(QStringLiteral("  ·  History"));
        setTextRole(history, TextRole::bodySmall, TextTone::accent);
        row->addWidget(history);
        row->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::accent), 16));
        row->addStretch();
    }
    void setStarted(const QString& text) { m_started->setText(text); }
    QString started() const { return m_started->text(); }

private:
    QLabel* m_started = new QLabel;
};

// Formats the cart's timestamp in the given zone. Text that can't be parsed is returned as it
// stands, so a bad timestamp shows up raw in the link and doesn't stop the panel from being drawn.
QString cartStartedText(const Cart& cart, const QTimeZone& zone)
{
    try {
        return formatDate(DateTimeTz::parseToLocal(cart.timestamp, zone), QStringLiteral("E, dd MMM y, HH:mm"));
    } catch (const std::exception&) {
        return cart.timestamp;
    }
}

// What the panel's view holds once the cart has loaded: the current cart's panel, or an order
// shown read-only.
class CartContent : public QWidget {
public:
    // An empty optional means that loading finished and there is no cart, which differs from a
    // cart still loading; the view deals with that case itself.
    virtual void setData(const std::optional<Cart>& cart) = 0;
};

}  // namespace

// What the panel shows once the cart has loaded: "Cart not found", or the header, the lines and
// the footer in one scrolling column.
class CartPanelContent : public CartContent {
public:
    // Builds both pages of the stack up front, and setData later picks one. The screen's
    // container, clock, inputs and commands are read here, so they must be set before the view
    // builds this content.
    explicit CartPanelContent(CartListScreen& screen)
        : m_screen(screen), m_stack(new QStackedLayout(this)), m_notFound(new QLabel(QStringLiteral("Cart not found")))
    {
        m_notFound->setObjectName(QStringLiteral("cart-not-found"));
        m_notFound->setAlignment(Qt::AlignCenter);
        setTextRole(m_notFound, TextRole::headlineSmall, TextTone::ink);
        m_stack->addWidget(m_notFound);

        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("cart-header"));
        auto* column = new QVBoxLayout(header);
        // The side panel's own margins are the header's: the customer's hint needs the width.
        column->setContentsMargins(0, 8, 0, 4);
        column->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);  // the icon buttons' 48 px targets hold their own space
        m_customer = new CartListCustomerEdit(m_screen.m_container);
        row->addWidget(m_customer, 1);
        row->addWidget(new CartTableControl(m_screen.m_container));
        // Whether a payments callback exists is fixed for the menu at this point, while the footer
        // is told again on each redraw.
        m_actions = new CartActionsMenu(m_screen.m_container, *m_screen.m_commands,
                                        static_cast<bool>(m_screen.m_inputs.onShowPayments));
        row->addWidget(m_actions);
        column->addLayout(row);
        m_layby = new CartLaybyBadge;
        column->addWidget(m_layby);
        m_history = new CartHistoryLink([this] {
            // The cart is looked up when the link is tapped, not when the link is built, so the
            // history opened belongs to the cart shown at that moment.
            if (m_cart && m_screen.m_inputs.onOpenHistory)
                m_screen.m_inputs.onOpenHistory(m_cart->id);
        });
        column->addWidget(m_history);
        m_fulfilment = new OrderFulfilmentCard(m_screen.m_clock.timeZone());
        column->addWidget(m_fulfilment);

        CartLineTile::Actions actions{
            .onTap = [this](const CartItem& line) {
                if (m_screen.m_inputs.onItemTap)
                    m_screen.m_inputs.onItemTap(line);
            },
            .onSwiped = [this](const CartItem& line) { m_screen.lineSwiped(line); },
            .onTicked =
                [this](const CartItem& line, bool ticked) {
                    CartSplitPayment& split = m_screen.m_container.read(cartSplitPaymentProvider.notifier());
                    // Adding a line to the split needs the cart's id, so a tick without a cart is
                    // dropped. Removing needs just the line and works either way.
                    if (ticked && m_cart)
                        split.addItem(m_cart->id, line);
                    else if (!ticked)
                        split.removeItem(line);
                },
        };
        m_lines = new CartLinesArea(m_screen.m_clock, std::move(actions), [this] {
            if (m_screen.m_inputs.onListTap)
                m_screen.m_inputs.onListTap();
        });
        // listKey points at a slot held by the caller; filling it gives the caller direct access
        // to the list widget.
        if (m_screen.m_inputs.listKey)
            *m_screen.m_inputs.listKey = m_lines;

        m_footer = new CartFooter(m_screen.m_container, m_screen.m_clock, *m_screen.m_commands);
        m_panel = new ScrollingSidePanel({{header, 0}, {cartPanelDivider(), 0}, {m_lines, 1}, {cartPanelDivider(), 0}, {m_footer, 0}});
        m_stack->addWidget(m_panel);
    }

    void setData(const std::optional<Cart>& cart) override
    {
        // Stored before drawing, because redraw, the accessors below and the tap and tick
        // callbacks all read m_cart.
        m_cart = cart;
        redraw();
    }

    // Combines two sources: the cart last given to setData and the panel view read afresh from its
    // provider. It can therefore run at any time after a flag on the screen changes, without a new
    // cart value.
    void redraw()
    {
        if (!m_cart) {
            // The panel's widgets still exist behind this page and keep what they last showed,
            // which is why the accessors below test m_cart and not the pointers.
            m_stack->setCurrentWidget(m_notFound);
            return;
        }
        m_stack->setCurrentWidget(m_panel);
        const CartPanelView view = m_screen.m_container.read(cartPanelViewProvider);
        const Cart& cart = *m_cart;
        // The customer field follows screenLocked, whereas the lines and the actions menu follow
        // readOnly; the two flags are separate and must not be swapped.
        m_customer->setCart(cart, view.screenLocked);
        m_layby->setVisible(cart.laybyId.has_value());
        m_history->setStarted(cartStartedText(cart, m_screen.m_clock.timeZone()));
        m_fulfilment->setCart(cart);
        // Lines whose ids are in m_leaving are being deleted and are kept off the list, even
        // though the cart still contains them.
        m_lines->setLines(lineLooks(view), m_screen.m_leaving, view.readOnly);
        m_actions->setCart(cart, view.readOnly);
        m_footer->setCart(cart, {.noteOpen = m_screen.m_noteOpen,
                                 .sending = m_screen.m_sending,
                                 .opensPayments = static_cast<bool>(m_screen.m_inputs.onShowPayments),
                                 .paying = m_screen.m_inputs.paying});
    }

    // Null while "Cart not found" is showing, so callers must check the result; the same goes for
    // the footer and the menu.
    CartLinesArea* lines() const { return m_cart ? m_lines : nullptr; }
    CartFooter* footer() const { return m_cart ? m_footer : nullptr; }
    CartActionsMenu* actions() const { return m_cart ? m_actions : nullptr; }

private:
    // The theme's colour of each line's category, and the panel's highlight.
    QList<CartLineTileLook> lineLooks(const CartPanelView& view) const
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QList<CartLineTileLook> looks;
        looks.reserve(view.lines.size());
        for (const CartLineView& line : view.lines) {
            const QString id = line.line.id.value_or(QString());
            // A line without an id becomes an empty string here, and flashNewLine can store an
            // empty string too. Without the isEmpty test, one new line with no id would highlight
            // every line that has none.
            const bool highlighted =
                !id.isEmpty() && (id == m_screen.m_inputs.selectedItemId || id == m_screen.m_flashed);
            looks.append(CartLineTileLook{
                line, CategoryPaint::paint(line.swatch ? &*line.swatch : nullptr, line.tone, tokens).edge,
                highlighted, !view.readOnly});
        }
        return looks;
    }

    CartListScreen& m_screen;
    QStackedLayout* m_stack;
    QLabel* m_notFound;
    ScrollingSidePanel* m_panel;
    CartListCustomerEdit* m_customer;
    CartLaybyBadge* m_layby;
    CartHistoryLink* m_history;
    OrderFulfilmentCard* m_fulfilment;
    CartLinesArea* m_lines;
    CartActionsMenu* m_actions;
    CartFooter* m_footer;
    std::optional<Cart> m_cart;
};

// An order shown for reading: who it was for, when it started and its history, its lines and its
// totals. Nothing in it changes the order or the current cart.
class CartOrderContent : public CartContent {
public:
    // Customer, start time and totals are worked out once from the order, which doesn't change
    // while it is shown. The lines alone are drawn again by redraw, since their colours and the
    // selection can change.
    CartOrderContent(CartListScreen& screen, const Cart& order) : m_screen(screen), m_order(order)
    {
        setObjectName(QStringLiteral("cart-order-read-only"));
        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("cart-header"));
        auto* column = new QVBoxLayout(header);
        column->setContentsMargins(8, 8, 8, 4);
        column->setSpacing(6);
        QString customer = order.customer.value_or(QString()).trimmed();
        // The name typed on the order wins over the account's. A name of two spaces trims to
        // nothing, so the account's name is used, and "No customer" appears when that is missing
        // or empty as well.
        if (customer.isEmpty() && order.account)
            customer = order.account->name;
        auto* who = new QLabel(customer.isEmpty() ? QStringLiteral("No customer") : customer);
        who->setObjectName(QStringLiteral("cart-order-customer"));
        // Plain text keeps a name containing something like "<b>" from being read as markup, which
        // a QLabel would otherwise detect by itself.
        who->setTextFormat(Qt::PlainText);
        setTextRole(who, TextRole::titleMedium, TextTone::ink);
        column->addWidget(who);
        auto* layby = new CartLaybyBadge;
        layby->setVisible(order.laybyId.has_value());
        column->addWidget(layby);
        auto* history = new CartHistoryLink([this] {
            if (m_screen.m_inputs.onOpenHistory)
                m_screen.m_inputs.onOpenHistory(m_order.id);
        });
        history->setStarted(cartStartedText(order, m_screen.m_clock.timeZone()));
        column->addWidget(history);

        CartLineTile::Actions actions{
            .onTap = [this](const CartItem& line) {
                if (m_screen.m_inputs.onItemTap)
                    m_screen.m_inputs.onItemTap(line);
            },
            .onSwiped = [](const CartItem&) {},
            .onTicked = [](const CartItem&, bool) {},
        };
        // Swipes and ticks are given empty handlers, so neither can reach the cart service or the
        // split payment; a tap is still reported to the screen's owner.
        m_lines = new CartLinesArea(m_screen.m_clock, std::move(actions), [] {});
        if (m_screen.m_inputs.listKey)
            *m_screen.m_inputs.listKey = m_lines;

        m_totals = new QWidget;
        m_totals->setObjectName(QStringLiteral("cart-order-totals"));
        auto* totals = new QVBoxLayout(m_totals);
        totals->setContentsMargins(12, 8, 12, 12);
        totals->setSpacing(4);
        const CurrencyFormatter money;
        QList<std::pair<QString, QString>> rows;
        for (const CartTotalRow& row : cartTotalRows(order, order.totalDue(), money))
            rows.append({row.label, row.value});
        // Paid and Balance go after the rows shared with other totals, so they close the list
        // whatever number of rows cartTotalRows returns.
        rows.append({QStringLiteral("Paid"), money.format(order.totalPaid())});
        rows.append({QStringLiteral("Balance"), money.format(order.totalBalance())});
        for (const auto& [label, value] : rows) {
            auto* line = new QHBoxLayout;
            auto* name = new QLabel(label);
            name->setTextFormat(Qt::PlainText);
            name->setWordWrap(true);
            setTextRole(name, TextRole::bodyMedium, TextTone::ink);
            line->addWidget(name, 1);
            auto* amount = new QLabel(value);
            amount->setTextFormat(Qt::PlainText);
            setTextRole(amount, TextRole::bodyMedium, TextTone::ink);
            line->addWidget(amount);
            totals->addLayout(line);
        }

        auto* panel = new ScrollingSidePanel(
            {{header, 0}, {cartPanelDivider(), 0}, {m_lines, 1}, {cartPanelDivider(), 0}, {m_totals, 0}});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        // Must come last, because it fills m_lines, which has to exist by then.
        redraw();
    }

    void redraw()
    {
        CartLineInputs inputs;
        // Two levels can be empty: the pointer is null while the provider has no value, and the
        // optional is empty when there is no site. In both cases the categories keep their default
        // and the lines are still drawn.
        if (const std::optional<Site>* site = m_screen.m_container.read(currentSiteProvider).valueOrNull(); site && *site)
            inputs.categories = (*site)->categories;
        const QList<CartLineView> views = cartLineViews(m_order, inputs, CurrencyFormatter());
        const PosTokens& tokens = PosTokensContext::of(this);
        QList<CartLineTileLook> looks;
        for (const CartLineView& line : views) {
            const QString id = line.line.id.value_or(QString());
            looks.append(CartLineTileLook{
                line, CategoryPaint::paint(line.swatch ? &*line.swatch : nullptr, line.tone, tokens).edge,
                !id.isEmpty() && id == m_screen.m_inputs.selectedItemId, false});
        }
        // No line can be leaving an order, so the set is empty, and the list is told that it is
        // read-only.
        m_lines->setLines(looks, {}, true);
    }

    // The order came in through the constructor; the value the view passes on only makes it switch
    // to its data state.
    void setData(const std::optional<Cart>&) override {}
    CartLinesArea* lines() const { return m_lines; }

private:
    CartListScreen& m_screen;
    // A copy of its own, which the history link and redraw use long after the constructor's
    // reference was passed in.
    Cart m_order;
    CartLinesArea* m_lines;
    QWidget* m_totals;
};

CartListScreen::CartListScreen(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_clock(container.read(clockProvider)),
      m_inputs(std::move(inputs)),
      m_commands(std::make_unique<CartCommands>(*this)),
      m_view(new AsyncDataView<std::optional<Cart>>(
          [this]() -> CartContent* {
              // The kind of content follows from m_inputs.order alone, and the static_casts in
              // content(), linesArea() and redraw() rely on the same test. Setting or clearing the
              // order after construction would make them cast to the wrong class.
              if (m_inputs.order)
                  return new CartOrderContent(*this, *m_inputs.order);
              return new CartPanelContent(*this);
          },
          &container.read(debugLoggerProvider))),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("cartListScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    if (m_inputs.order) {
        // Returning before the watches below means that changes to the current cart never reach a
        // screen showing an order.
        m_view->setValue(AsyncValue<std::optional<Cart>>::data(m_inputs.order));
        return;
    }
    // The lines and flags the panel shows; the cart itself for its loading, its failure and a
    // line just added.
    m_consumer.watch(cartPanelViewProvider, [this](const CartPanelView&) { redraw(); });
    m_consumer.watch(cartProvider, [this](const AsyncValue<std::optional<Cart>>& value) { onCartValue(value); });
}

CartListScreen::~CartListScreen() = default;

void CartListScreen::setSelectedItemId(std::optional<QString> id)
{
    // The same id again causes no redraw; an empty optional clears the selection.
    if (id == m_inputs.selectedItemId)
        return;
    m_inputs.selectedItemId = std::move(id);
    redraw();
}

void CartListScreen::setNoteFieldOpen(bool open)
{
    m_noteOpen = open;
    redraw();
}

void CartListScreen::setSending(bool sending)
{
    m_sending = sending;
    redraw();
}

// Gives the editable panel, or null when an order is shown or the view has no data on display. The
// type test has to come first, as the content of an order is a different class.
CartPanelContent* CartListScreen::content() const
{
    if (m_inputs.order)
        return nullptr;
    return m_view->shows() == AsyncDataViewBase::Shows::data ? static_cast<CartPanelContent*>(m_view->content()) : nullptr;
}

// Works in both modes, unlike footer() and actionsMenu(), which are null for an order because its
// content has neither.
CartLinesArea* CartListScreen::linesArea() const
{
    if (m_inputs.order)
        return m_view->shows() == AsyncDataViewBase::Shows::data ? static_cast<CartOrderContent*>(m_view->content())->lines()
                                                                  : nullptr;
    CartPanelContent* shown = content();
    return shown ? shown->lines() : nullptr;
}

CartFooter* CartListScreen::footer() const
{
    CartPanelContent* shown = content();
    return shown ? shown->footer() : nullptr;
}

CartActionsMenu* CartListScreen::actionsMenu() const
{
    CartPanelContent* shown = content();
    return shown ? shown->actions() : nullptr;
}

void CartListScreen::focusNoteField()
{
    if (CartFooter* shown = footer())
        shown->noteField()->focusField();
}

// Refreshes content that is already on display and otherwise does nothing. A flag changed while
// the cart is loading isn't lost: it is read when setData draws the content.
void CartListScreen::redraw()
{
    if (m_inputs.order) {
        if (m_view->shows() == AsyncDataViewBase::Shows::data)
            static_cast<CartOrderContent*>(m_view->content())->redraw();
        return;
    }
    if (m_view->shows() == AsyncDataViewBase::Shows::data)
        static_cast<CartPanelContent*>(m_view->content())->redraw();
}

// The order of steps matters: the flash compares with m_lastCart before it is overwritten, and
// both the flash and the leaving set are settled before setValue draws the cart.
void CartListScreen::onCartValue(const AsyncValue<std::optional<Cart>>& value)
{
    const std::optional<Cart>* now = value.latestValue();
    // A null pointer means no value yet, an empty optional means no cart. The first cart to arrive
    // has nothing to be compared with, so opening a cart flashes nothing, and a reload still
    // carrying its earlier value is skipped.
    if (now && *now && m_lastCart && !value.isLoading())
        flashNewLine(*m_lastCart, **now);
    if (now && !value.isLoading()) {
        m_lastCart = *now;
        // A line that left the cart no longer needs keeping off the list.
        QSet<QString> present;
        if (*now)
            for (const CartItem& line : (*now)->items)
                present.insert(line.id.value_or(QString()));
        // With a and b leaving and a new cart holding b and c, a is forgotten and b stays hidden.
        // Without a cart the set becomes empty.
        m_leaving.intersect(present);
    }
    m_view->setValue(value);
    // An error is announced once the value has settled, not while a reload is under way.
    if (!value.isLoading())
        AsyncDataAlerts::showAlertDialogOnError(value, this, m_tasks);
}

// Marks a line that was added to the same cart. Going from a, b to a, b, c flashes c; replacing b
// by c leaves the count at two and flashes nothing, and neither does switching to another cart.
void CartListScreen::flashNewLine(const Cart& before, const Cart& now)
{
    if (before.id != now.id || now.items.size() <= before.items.size())
        return;
    QSet<QString> old;
    for (const CartItem& line : before.items)
        old.insert(line.id.value_or(QString()));
    std::optional<QString> added;
    // The loop runs to the end without a break, so when several lines arrive together the last of
    // them is the one that flashes.
    for (const CartItem& line : now.items)
        if (!old.contains(line.id.value_or(QString())))
            added = line.id.value_or(QString());
    if (!added)
        return;
    // Without this, the timer of an earlier line would still fire and end the new line's flash too
    // soon.
    m_flashTimer.cancel();
    m_flashed = added;
    m_flashTimer = m_clock.singleShot(std::chrono::milliseconds(flashMs), [this] {
        m_flashed.reset();
        redraw();
    });
    // The new value is drawn right after this; the list scrolls once it is laid out.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Looked up when the queued call runs, because the view may have left its data state
            // by then. With the screen as context object, Qt drops the call if the screen is
            // destroyed first.
            if (CartLinesArea* lines = linesArea())
                lines->scrollToEnd(scrollSeconds);
        },
        Qt::QueuedConnection);
}

void CartListScreen::lineSwiped(const CartItem& line)
{
    m_tasks.start(deleteLine(line));
}

// Takes the line by value, because the coroutine goes on after the swipe handler's reference has
// ended. Each early exit for a refusal springs the tile back, as the swipe has already moved it.
QCoro::Task<void> CartListScreen::deleteLine(CartItem line)
{
    // Fetched before the first co_await, since m_tasks belongs to the screen, which may be gone on
    // resumption. After each wait the token is tested before any member is touched.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const QString id = line.id.value_or(QString());
    // Finds the tile by id at the time of the call, because the list may have been redrawn during
    // a wait. The captured id lives in the coroutine's frame, so the reference stays valid.
    const auto springBack = [this, &id] {
        if (CartLinesArea* lines = linesArea())
            if (CartLineTile* tile = lines->tile(id))
                tile->springBack();
    };
    PermissionGuard& guard = container.read(permissionGuardProvider);
    // The guarded action is empty: just the guard's yes or no is wanted, and the deletion carries
    // on below. As locals, both callbacks live in the frame until the guard has finished.
    const PermissionGuard::Action nothing = []() -> QCoro::Task<void> { co_return; };
    const PermissionGuard::OnOverride noOverride;
    const bool allowed = co_await guard.guard(Capability::voidLineItem, nothing, noOverride);
    if (alive.isCancelled())
        co_return;
    if (!allowed) {
        springBack();
        co_return;
    }
    // Deleting from a cart that has payments needs a confirmation; otherwise the permission alone
    // is enough.
    if (m_lastCart && !m_lastCart->payments.isEmpty()) {
        const QString title = QStringLiteral("Delete item?");
        const QString content = QStringLiteral("This cart has payments. Are you sure you want to delete this item?");
        const QString cancel = QStringLiteral("Cancel");
        const QString remove = QStringLiteral("Delete");
        const std::optional<bool> answer = co_await showAlertDialog(this, title, content, cancel, remove);
        if (alive.isCancelled())
            co_return;
        // Comparing with true also treats an empty answer as a refusal, so only an explicit
        // "Delete" goes on.
        if (answer != true) {
            springBack();
            co_return;
        }
    }
    // Off the list now; back on it when the cart service refuses.
    m_leaving.insert(id);
    redraw();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> removal = container.read(cartServiceProvider).removeItem(line);
        co_await std::move(removal);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a success the id stays in m_leaving, so the line doesn't reappear before the updated
    // cart arrives; onCartValue removes it then. If the scope was cancelled, the failure is
    // dropped, because the screen can't be touched any more.
    if (!failure || alive.isCancelled())
        co_return;
    // The line is put back for any kind of failure, before deciding whether there is a message for
    // the user.
    m_leaving.remove(id);
    redraw();
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& refused) {
        // Only an AppException carries text meant for the user. Any other exception leaves the
        // coroutine and goes to the task scope, whose handler logs it.
        SnackBar::showOn(this, refused.userMessage());
    }
}

}  // namespace brelvo
