/*
 * Shows one table's orders in a modal panel and carries out what the user picks there. A change in
 * a watched provider runs refresh(), which gathers the state into one snapshot, and present()
 * redraws from it when it differs from the last. Cards and buttons all end in choose(), which
 * stores the choice and accepts the dialog. The coroutine waiting for the panel then reads the
 * choice, lets the panel go, and only afterwards changes the cart, navigates or starts payment.
 */
#include "features/tables/ui/table_panel.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "features/tables/services/table_bill_providers.h"
#include "features/tables/services/table_flow.h"
#include "features/tables/services/tables_till_hooks.h"
#include "features/tables/ui/plan_parts.h"
#include "utils/currency_formatter.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimeZone>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// Compared with the width of the whole dialog, not of the card inside it.
constexpr int kPanelNarrow = 600;
constexpr int kPanelWidest = 560;
constexpr int kPanelMargin = 16;
constexpr int kBigButtonHeight = 56;

// `text` in at most `lines` lines of `width`, the last one cut with an ellipsis.
QString inLines(const QString& text, const QFont& font, int width, int lines)
{
    // Without a width no line can be laid out, so the text stays whole until a later call has one.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString shown;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up before the allowed number of lines.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // A line is kept whole unless it is the last one allowed and text remains after it. Take
        // text that needs three lines with two allowed: the first is added as it is, the second
        // does not reach the end.
        if (i + 1 < lines || line.textStart() + line.textLength() >= text.size()) {
            shown += part;
            continue;
        }
        // Takes everything from the start of the last line, not just that line's part, so the
        // ellipsis appears exactly when something is left out. The result fits one line of
        // `width`.
        shown += QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    return shown;
}

QString timeOfDay(const Cart& cart, const QDateTime& now)
{
    const std::optional<QDateTime> at = orderTimeOf(cart);
    // Shown in the time zone of `now`: an order stored as 17:30 UTC reads as 19:30 when that zone
    // is two hours ahead. An order without a time gives an empty text.
    return at ? QLocale().toString(at->toTimeZone(now.timeZone()).time(), QLocale::ShortFormat) : QString();
}

QPushButton* bigButton(const QString& text, PosIcon icon, bool filled)
{
    auto* button = new QPushButton(posIcon(icon, filled ? TextTone::onAccent : TextTone::ink), text);
    if (!filled)
        button->setProperty("variant", "outlined");
    button->setMinimumHeight(kBigButtonHeight);
    button->setIconSize(QSize(22, 22));
    // Expanding sideways lets two buttons in a row share the width; the height stays fixed.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// Lays out time, order lines, title and, for a card that can be tapped, a chevron. A narrow card
// moves the time above the lines to save width.
TableOrderCard::TableOrderCard(Kind kind, const Cart& cart, const QString& title, const QString& time, bool narrow,
                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_cartId(cart.id)
    , m_onTap(std::move(onTap))
    , m_lineTexts(orderCardLines(cart))
    , m_title(new QLabel(title))
    , m_text(new QWidget)
{
    setObjectName(QStringLiteral("table-order-card"));
    // An empty `onTap` makes the card plain information: no hand cursor, no chevron, and the
    // release of the mouse does nothing.
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);

    auto* when = new QWidget;
    auto* whenRow = new QHBoxLayout(when);
    whenRow->setContentsMargins(0, 0, 0, 0);
    whenRow->setSpacing(4);
    auto* timeLabel = new QLabel(time);
    timeLabel->setObjectName(QStringLiteral("table-order-time"));
    setTextRole(timeLabel, TextRole::labelLarge, TextTone::muted);
    whenRow->addWidget(timeLabel);
    if (cart.source == OrderSource::online)
        whenRow->addWidget(new IconView(posIcon(PosIcon::qrCodeScanner, TextTone::muted), 18));
    whenRow->addStretch(1);

    auto* column = new QVBoxLayout(m_text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (narrow)
        column->addWidget(when);
    for (const QString& text : m_lineTexts) {
        auto* line = new QLabel(text);
        line->setObjectName(QStringLiteral("table-order-line"));
        setTextRole(line, TextRole::bodyMedium, TextTone::ink);
        line->setWordWrap(true);
        column->addWidget(line);
        // m_lines runs parallel to m_lineTexts, one label for each text in the same order;
        // cutLines() pairs them by index.
        m_lines.append(line);
    }
    if (kind == Kind::waiting) {
        m_note = new QLabel(QStringLiteral("Waiting to be accepted. Tap to accept it in Orders."));
        m_note->setObjectName(QStringLiteral("table-order-note"));
        setTextRole(m_note, TextRole::bodySmall, TextTone::statusActionRequired);
        m_note->setWordWrap(true);
        column->addSpacing(4);
        column->addWidget(m_note);
    }
    if (!narrow) {
        // The same width on each card, so the order lines of cards below one another start at the
        // same place.
        when->setFixedWidth(84);
        row->addWidget(when, 0, Qt::AlignTop);
    }
    row->addWidget(m_text, 1);

    m_title->setObjectName(QStringLiteral("table-order-title"));
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    row->addWidget(m_title, 0, Qt::AlignTop);
    if (m_onTap)
        row->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 24), 0, Qt::AlignVCenter);
}

QString TableOrderCard::title() const
{
    return m_title->text();
}

// Gives the full texts, not what the labels show after cutting.
QStringList TableOrderCard::lines() const
{
    return m_lineTexts;
}

QString TableOrderCard::note() const
{
    return m_note ? m_note->text() : QString();
}

void TableOrderCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // How much fits depends on the width, so the lines are cut afresh after each resize.
    cutLines();
}

void TableOrderCard::cutLines()
{
    // Each line at most two text lines, so one long name does not push the rest away.
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setText(inLines(m_lineTexts[i], m_lines[i]->font(), m_text->width(), 2));
}

void TableOrderCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool toned = m_kind == Kind::waiting;
    const double edge = toned ? 2 : 1;
    painter.setPen(QPen(toned ? tokens.warn : tokens.rule, edge));
    painter.setBrush(tokens.surface);
    // A pen is centred on its path, so the rectangle is drawn in by half the pen's width. With the
    // 2-wide edge of a waiting card that is 1, and the outline is not clipped by the widget's
    // border.
    painter.drawRoundedRect(QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), 12, 12);
}

void TableOrderCard::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores a press by default and passes it to the parent, and the release would follow
    // it there. Accepting the press brings the release to this card.
    event->accept();
}

void TableOrderCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Counts on release and only inside the card, so moving off before letting go cancels the tap.
    // The call comes last because a tap closes the panel this card is in.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

TablePanel::TablePanel(ProviderContainer& container, RestaurantTable table, QWidget* parent)
    : QDialog(parent)
    , m_container(container)
    , m_table(std::move(table))
    , m_line(new QLabel)
    , m_owes(new QLabel)
    , m_close(dialogCloseButton(QStringLiteral("table-panel-close"), this))
    , m_consumer(container)
{
    setObjectName(QStringLiteral("table-panel"));
    setModal(true);
    m_card = inWindowCard(this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    setupHeader(column);
    setupBody(column);

    auto* buttons = new QWidget;
    m_buttons = new QHBoxLayout(buttons);
    m_buttons->setContentsMargins(16, 8, 16, 16);
    m_buttons->setSpacing(12);
    column->addWidget(buttons);

    // The delivered value is ignored: refresh() reads all it needs itself, so one handler serves
    // the four watches. They are set up after the widgets because present(), reached through
    // refresh(), uses the spinner, the cards and the button row.
    const auto refreshAny = [this](const auto&) { refresh(); };
    m_consumer.watch(currencyFormatterProvider, refreshAny);
    m_consumer.watch(tableStatusesProvider, refreshAny);
    m_consumer.watch(todaysOrdersProvider, refreshAny);
    m_consumer.watch(tableBillProvider(m_table.id), refreshAny);
}

void TablePanel::setupHeader(QVBoxLayout* column)
{
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 12, 12);
    headerRow->setSpacing(12);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Table ") + m_table.name);
    title->setObjectName(QStringLiteral("table-panel-title"));
    setTextRole(title, TextRole::titleLarge, TextTone::ink, QFont::Bold);
    heading->addWidget(title);
    // Only styled and placed here, like m_owes below; present() fills in the texts.
    m_line->setObjectName(QStringLiteral("table-panel-line"));
    setTextTone(m_line, TextTone::muted);
    m_line->setWordWrap(true);
    heading->addWidget(m_line);
    m_owes->setObjectName(QStringLiteral("table-panel-owes"));
    // In ink: the accent reads too faintly on a dark theme's dialog surface.
    setTextRole(m_owes, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    heading->addWidget(m_owes);
    headerRow->addLayout(heading, 1);
    headerRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(header);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
}

void TablePanel::setupBody(QVBoxLayout* column)
{
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(8);
    // Spinner, notice and cards share one column. present() shows the spinner while orders load
    // and the notice when nothing is there.
    m_spinner = new ProgressSpinner(36, m_container.read(clockProvider));
    m_spinner->setObjectName(QStringLiteral("table-panel-spinner"));
    bodyColumn->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_free = new QLabel(QStringLiteral("Nothing ordered at this table."));
    m_free->setObjectName(QStringLiteral("table-panel-free"));
    setTextTone(m_free, TextTone::muted);
    m_free->setAlignment(Qt::AlignCenter);
    m_free->setWordWrap(true);
    bodyColumn->addWidget(m_free);
    auto* cards = new QWidget;
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(8);
    // cards() and present() dereference m_cards without a test, so this has to run before either.
    m_cards.emplace(cardColumn);
    bodyColumn->addWidget(cards);
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    bodyColumn->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("table-panel-body"));
    scroller->setProperty("clear", true);
    scroller->setWidget(body);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroller, 1);
}

QList<TableOrderCard*> TablePanel::cards() const
{
    return m_cards->widgets();
}

void TablePanel::refresh()
{
    // The snapshot holds copies, not references into the providers, so it can be compared with the
    // next one after their values have moved on.
    Shown shown;
    const AsyncValue<QList<Cart>>& orders = m_container.read(todaysOrdersProvider);
    // `checking` goes by hasValue(), while the waiting orders come from latestValue(). Both can be
    // set at once; present() then shows the spinner and no cards.
    shown.checking = !orders.hasValue();
    if (const TableStatus* status = m_container.read(tableStatusesProvider).find(m_table.id))
        shown.status = *status;
    if (const QList<Cart>* known = orders.latestValue())
        shown.waiting = waitingOrdersAt(*known, m_table.id);
    const AsyncValue<TableBill>& bill = m_container.read(tableBillProvider(m_table.id));
    // Until there is a bill the snapshot keeps its empty default, which later reads as no open and
    // no paid orders.
    if (bill.hasValue())
        shown.bill = bill.value();
    shown.narrow = width() < kPanelNarrow;
    // An equal snapshot stops here, so cards and buttons are not replaced under the user's finger.
    if (m_shown != shown)
        present(shown);
}

void TablePanel::present(const Shown& shown)
{
    // Stored before the widgets change, so a resize during the rebuild compares with the layout
    // now being shown.
    m_shown = shown;
    const CurrencyFormatter& money = m_container.read(currencyFormatterProvider);
    const QDateTime now = m_container.read(clockProvider).now();
    const TableStatus* status = shown.status ? &*shown.status : nullptr;
    m_line->setText(tableHeaderLine(shown.checking, status, now));
    // Nothing owed and no status both hide the line.
    m_owes->setVisible(status && status->owed > 0);
    if (status)
        m_owes->setText(QStringLiteral("Owes ") + money.format(status->owed));

    // Free means none of the three kinds of order. The notice also waits for the check to finish,
    // so it does not claim an empty table too early.
    const bool free = shown.waiting.isEmpty() && shown.bill.orders.isEmpty() && shown.bill.paidOnline.isEmpty();
    m_spinner->setVisible(shown.checking);
    m_free->setVisible(!shown.checking && free);
    // Orders needing action come first, then open ones, then those paid online. While orders are
    // still loading the list stays empty and clears the cards.
    QList<CardLook> looks;
    if (!shown.checking) {
        using Kind = TableOrderCard::Kind;
        for (const Cart& cart : shown.waiting)
            looks.append({Kind::waiting, cart, QStringLiteral("New order"), timeOfDay(cart, now), shown.narrow});
        for (const Cart& cart : shown.bill.orders)
            looks.append({Kind::open, cart, money.format(cart.totalBalance()), timeOfDay(cart, now), shown.narrow});
        for (const Cart& cart : shown.bill.paidOnline)
            looks.append({Kind::paidOnline, cart, QStringLiteral("Paid online"), timeOfDay(cart, now), shown.narrow});
    }
    // The key joins kind and cart id, so an order that goes from waiting to open gets a new key,
    // as its title and its tap change too.
    m_cards->set(
        looks, [](const CardLook& look) { return QString::number(int(look.kind)) + u':' + look.cart.id; },
        [this](const CardLook& look) { return card(look); });

    // The buttons are made anew since their texts, colours and captured carts depend on the
    // snapshot. Deleting a widget also takes it out of its layout, and deleting null does nothing.
    delete m_order;
    delete m_pay;
    // m_order is set again below in any case, but m_pay only when there are open orders. Left as
    // it was, it would point to the deleted button, and the next call would delete it twice.
    m_pay = nullptr;
    // Side by side where both fit, else one above the other.
    m_buttons->setDirection(shown.narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const std::optional<Cart> tab = shown.bill.tab();
    const bool open = !shown.bill.orders.isEmpty();
    // One button is filled at a time: with open orders that is the pay button and this one is
    // outlined, without them this one is filled.
    m_order = bigButton(tab ? QStringLiteral("Add to order") : QStringLiteral("New order here"), PosIcon::add, !open);
    m_order->setObjectName(QStringLiteral("table-panel-order"));
    // `tab` is captured by value because the snapshot is gone by the time of the click.
    connect(m_order, &QPushButton::clicked, this, [this, tab] {
        if (tab)
            choose(Move::openOrder, tab);
        else
            choose(Move::newOrder);
    });
    m_buttons->addWidget(m_order);
    if (open) {
        // Payment takes one order at a time. With three open orders the button reads "Pay the
        // first order" and hands over the first in the bill's list.
        const Cart first = shown.bill.orders.first();
        m_pay = bigButton(shown.bill.orders.size() == 1 ? QStringLiteral("Pay the bill")
                                                        : QStringLiteral("Pay the first order"),
                          PosIcon::receipt, true);
        m_pay->setObjectName(QStringLiteral("table-panel-pay"));
        connect(m_pay, &QPushButton::clicked, this, [this, first] { choose(Move::pay, first); });
        m_buttons->addWidget(m_pay);
    }
    fitToWindow();
}

TableOrderCard* TablePanel::card(const CardLook& look)
{
    std::function<void()> tapped;
    // An order waiting online is accepted elsewhere, so its tap carries no cart. One paid online
    // keeps an empty function, which makes its card plain information.
    switch (look.kind) {
    case TableOrderCard::Kind::waiting: tapped = [this] { choose(Move::acceptOnline); }; break;
    case TableOrderCard::Kind::open: tapped = [this, cart = look.cart] { choose(Move::openOrder, cart); }; break;
    case TableOrderCard::Kind::paidOnline: break;
    }
    return new TableOrderCard(look.kind, look.cart, look.title, look.time, look.narrow, std::move(tapped));
}

void TablePanel::choose(Move move, std::optional<Cart> cart)
{
    // The choice has to be stored before accept(), which ends the wait in showTablePanel(), where
    // it is read.
    m_choice = Choice{.move = move, .cart = std::move(cart)};
    accept();
}

void TablePanel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only crossing the 600 limit matters: going from 650 to 590 rebuilds cards and buttons, from
    // 590 to 500 does not. Before the first present() there is nothing to rebuild.
    if (m_shown && m_shown->narrow != (width() < kPanelNarrow))
        refresh();
    fitToWindow();
}

void TablePanel::fitToWindow()
{
    layout()->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    // A dialog 800 wide gets the full 560; one 500 wide gets 500 - 32 = 468.
    const int cardWidth = std::min(kPanelWidest, width() - 2 * kPanelMargin);
    m_card->setFixedWidth(std::max(cardWidth, 0));
    // At most nine tenths of the height: 720 in a dialog 800 high. Longer content scrolls in the
    // body, so header and buttons stay in view.
    m_card->setMaximumHeight(std::max(int(height() * 0.9), 0));
}

QCoro::Task<void> showTablePanel(QWidget* context, ProviderContainer& container, RestaurantTable table,
                                 std::function<QCoro::Task<void>(Cart)> onPay, CancellationToken cancel)
{
    QPointer<TablePanel> panel = new TablePanel(container, table, context);
    const int outcome = co_await awaitDialog(panel, cancel);
    // Copied out before the panel is deleted. A panel that was closed, or destroyed with its
    // parent, gives the default choice, for which the switch does nothing.
    const TablePanel::Choice choice = panel && outcome == QDialog::Accepted ? panel->choice() : TablePanel::Choice{};
    if (panel)
        panel->deleteLater();
    // Tested after the panel has been released, so a cancelled call still cleans up but touches
    // neither cart nor navigation.
    if (cancel.isCancelled())
        co_return;
    const TablesTill till = container.read(tablesTillProvider);
    const auto go = [&container](const QString& name) { container.read(tablesNavigationProvider).goInArea(name); };
    switch (choice.move) {
    case TablePanel::Move::none:
        break;
    case TablePanel::Move::newOrder:
        container.read(openedFromTablesProvider.notifier()).set(table.id);
        // The two steps are awaited one after the other: the cart is reset first, and the table is
        // set once that is done.
        co_await till.resetCurrentCart(std::nullopt);
        co_await till.setTable(table);
        // Cancellation can arrive during the waits above. The cart has been changed by then, but
        // the user is no longer moved to another page.
        if (!cancel.isCancelled())
            go(QStringLiteral("home"));
        break;
    case TablePanel::Move::openOrder:
        container.read(openedFromTablesProvider.notifier()).set(table.id);
        // The cart is there: both callers that choose openOrder pass one, the button only when
        // `tab` has a value and the card its own.
        co_await till.resetCurrentCart(choice.cart->id);
        if (!cancel.isCancelled())
            go(QStringLiteral("home"));
        break;
    case TablePanel::Move::acceptOnline:
        go(QStringLiteral("carts"));
        break;
    case TablePanel::Move::pay:
        // Payment is left to the caller's function and awaited, so this coroutine ends only when
        // it has finished. The cart comes from the pay button, which always passes one.
        co_await onPay(*choice.cart);
        break;
    }
}

}  // namespace brelvo
