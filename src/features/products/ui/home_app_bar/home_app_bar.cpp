/*
 * Draws the home screen's top bar: logo, title, register chip, then a row of shortcuts, with the
 * chip and the cart badge painted by hand. The constructor places the widgets and then watches the
 * view provider; from there refresh() turns the current view and the window's width into a look
 * and applies it to the toolbar's actions. It ends in placeTitle(), which cuts the title to the
 * room left over. Show, reparent and window resize events lead back to refresh(), so it must stay
 * safe to run repeatedly. Taps go out through the callbacks in m_parts, and an empty callback is
 * skipped.
 */
#include "features/products/ui/home_app_bar/home_app_bar.h"

#include "common_widgets/connectivity_dot.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/product_image.h"
#include "common_widgets/text_buttons.h"
#include "core/theme/text_role.h"
#include "features/ai/ui/advisor/briefing_icon_widget.h"
#include "features/products/services/home_app_bar_view.h"
#include "features/products/ui/home_app_bar/home_app_bar_hooks.h"
#include "utils/logging_providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace brelvo {

namespace {

constexpr int kChipGap = 16;
constexpr int kLogoSize = 24;
constexpr int kBadgeSize = 16;

const QString kTableView = QStringLiteral("tableView");

QToolButton* barIconButton(PosIcon icon, const QString& tooltip, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(posIcon(icon, TextTone::barInk));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    button->setIconSize(QSize(24, 24));
    return button;
}

// Shared by sizeHint() and paintEvent(), so the width measured is that of the text drawn.
QFont chipFont(const QFont& base)
{
    return textFont(TextRole::titleMedium, base, QFont::Bold);
}

}  // namespace

// ---- register chip ----

RegisterChip::RegisterChip(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("register-chip"));
    // Its text is drawn in the bar's colour on the status badge; the sheet gives the palette that colour.
    setProperty("barBadge", true);
    setProperty("paintsOwnText", true);   // on its badge, not on the bar around it
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
}

// The name changes the size hint, hence updateGeometry(); the open flag changes only the badge's
// colour, for which update() is enough.
void RegisterChip::setRegister(const QString& name, bool open)
{
    m_open = open;
    setText(name);
    setToolTip(QStringLiteral("This device sells as ") + name + QStringLiteral(". Tap to switch."));
    updateGeometry();
    update();
}

QSize RegisterChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont(font()));
    // Left margin 8, the name, a gap of 2, the 16 px arrow and a right margin of 4: a name 60 px
    // wide gives 90. A font 20 px high gives a height of 28, and one of 12 is raised to 24.
    // paintEvent() uses the same figures, so change them together.
    return {8 + metrics.horizontalAdvance(text()) + 2 + 16 + 4, std::max(24, metrics.height() + 8)};
}

// The base class's painting is not called, so the style adds no frame or second copy of the text.
void RegisterChip::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // The badge takes the full width but only the hinted height, centred: in a button 48 high with
    // a hint of 28 it starts at y 10.
    const QRectF badge(0, (height() - hint.height()) / 2.0, width(), hint.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_open ? tokens.successOnBar() : tokens.warnOnBar());
    painter.drawRoundedRect(badge, 4, 4);
    painter.setFont(chipFont(font()));
    painter.setPen(tokens.bar);
    // On a badge 90 wide the text has x 8 to 70, and the arrow starts at 90 - 4 - 16 = 70, so the
    // two never overlap.
    const QRectF text = badge.adjusted(8, 0, -(16 + 4), 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
    paintPosIcon(painter, PosIcon::arrowDropDown, QRectF(badge.right() - 4 - 16, badge.center().y() - 8, 16, 16),
                 tokens.bar);
}

// ---- cart icon ----

ShoppingCartIcon::ShoppingCartIcon(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("shopping-cart"));
    setIcon(posIcon(PosIcon::shoppingCart, TextTone::barInk));
    setToolTip(QStringLiteral("List carts"));
    setAutoRaise(true);
    setMinimumSize(48, 48);
    setIconSize(QSize(24, 24));
}

void ShoppingCartIcon::setCount(int count)
{
    m_count = count;
    update();
}

void ShoppingCartIcon::paintEvent(QPaintEvent* event)
{
    // The button and its icon come first, so the badge lies on top of them. A count of zero or
    // less leaves the plain icon.
    QToolButton::paintEvent(event);
    if (m_count <= 0)
        return;
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a button 48 wide the circle runs from x 28 to 44 and from y 4 to 20.
    const QRectF badge(width() - 4 - kBadgeSize, 4, kBadgeSize, kBadgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.dangerOnBar());
    painter.drawEllipse(badge);
    // Not scaled with the system text size: the circle is fixed.
    painter.setFont(textFont(TextRole::menuBadge, font(), font().weight()));
    painter.setPen(tokens.bar);
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
}

// ---- bar ----

HomeAppBar::HomeAppBar(ProviderContainer& container, Parts parts, QWidget* parent)
    : AppBarFrame(parts.leading, QString(), parent),
      m_container(container),
      m_consumer(container),
      m_parts(std::move(parts)),
      m_dot(new ConnectivityDot(container)),
      m_account(m_parts.account),
      m_logo(new ProductImage(container, ProductImageInputs{.width = kLogoSize, .height = kLogoSize, .borderRadius = 5})),
      m_chip(new RegisterChip),
      m_chipGap(new QWidget),
      m_signIn(new ActionTextButton(QStringLiteral("Sign In"),
                                    [this] {
                                        if (m_parts.goInArea)
                                            m_parts.goInArea(QStringLiteral("signIn"));
                                    })),
      m_briefing(new BriefingIconWidget(container,
                                        [this] {
                                            if (m_parts.push)
                                                m_parts.push(QStringLiteral("advisor"));
                                        })),
      m_notifications(m_parts.notifications ? m_parts.notifications : [] {
          // An empty widget of no size stands in for a missing bell, so setupTrailing() and
          // refresh() need no null check for it, unlike m_account.
          auto* none = new QWidget;
          none->setFixedSize(0, 0);
          return none;
      }()),
      m_cart(new ShoppingCartIcon),
      m_tables(barIconButton(PosIcon::tableRestaurant, QStringLiteral("Tables"), QStringLiteral("home-tables"))),
      m_newCart(barIconButton(PosIcon::addShoppingCart, QStringLiteral("New cart"), QStringLiteral("home-new-cart"))),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("HomeAppBar"));
    setFixedHeight(kPreferredHeight);
    m_signIn->setObjectName(QStringLiteral("menuSignIn"));
    setupTitle();
    setupTrailing();
    // Comes last because refresh(), which the watch calls, finds its widgets among the actions the
    // two setups add.
    watchView();
}

void HomeAppBar::setupTitle()
{
    // The logo before the title, the chip right after it.
    QAction* title = nullptr;
    // Stays null when the title is the last action; inserting before null appends, which still
    // lands right after the title.
    QAction* afterTitle = nullptr;
    const QList<QAction*> shown = actions();
    for (int i = 0; i < shown.size(); ++i) {
        if (widgetForAction(shown[i]) == titleLabel()) {
            title = shown[i];
            afterTitle = i + 1 < shown.size() ? shown[i + 1] : nullptr;
        }
    }
    auto* logoBox = new QWidget;
    auto* logoRow = new QHBoxLayout(logoBox);
    logoRow->setContentsMargins(0, 0, 8, 0);
    logoRow->addWidget(m_logo);
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    // refresh() recognises the logo's action by m_logo->parentWidget(), so the logo must remain a
    // direct child of this box.
    m_logo->setParent(logoBox);
    logoBox->setObjectName(QStringLiteral("home-logo"));
    insertWidget(title, logoBox)->setVisible(false);
    m_chipGap->setFixedWidth(kChipGap);
    // Both inserts go before the same action, so the order of the calls is the order on screen:
    // title, gap, chip.
    insertWidget(afterTitle, m_chipGap);
    insertWidget(afterTitle, m_chip);
    // A title containing markup characters is shown as written.
    titleLabel()->setTextFormat(Qt::PlainText);
}

// The dot, sign in, briefing, bell, cart, tables, new cart and the account, and what a tap on each does.
void HomeAppBar::setupTrailing()
{
    addTrailing(m_dot);
    addTrailing(m_signIn);
    addTrailing(m_briefing);
    addTrailing(m_notifications);
    addTrailing(m_cart);
    addTrailing(m_tables);
    addTrailing(m_newCart);
    if (m_account)
        addTrailing(m_account);

    connect(m_chip, &QToolButton::clicked, this, [this] {
        // The hook returns a task; m_tasks runs it and passes an exception from it to the error
        // logger.
        if (m_parts.hooks.pickRegister)
            m_tasks.start(m_parts.hooks.pickRegister(this));
    });
    connect(m_cart, &QToolButton::clicked, this, [this] {
        if (m_parts.hooks.onOpenOrders)
            m_parts.hooks.onOpenOrders();
        if (m_parts.goInArea)
            m_parts.goInArea(QStringLiteral("carts"));
    });
    connect(m_tables, &QToolButton::clicked, this, [this] {
        // Read at the moment of the tap, so a changed setting counts without reconnecting. When
        // the till opens on tables, an empty goInArea means nothing happens; push is not tried
        // instead.
        if (m_container.read(homeAppBarViewProvider).opensOnTables) {
            if (m_parts.goInArea)
                m_parts.goInArea(kTableView);
        } else if (m_parts.push) {
            m_parts.push(kTableView);
        }
    });
    connect(m_newCart, &QToolButton::clicked, this, [this] {
        if (m_parts.hooks.onNewOrder)
            m_parts.hooks.onNewOrder();
        if (m_parts.goInArea)
            m_parts.goInArea(QStringLiteral("newCart"));
    });
}

void HomeAppBar::watchView()
{
    // The view passed in is ignored because refresh() reads the provider itself, as it must when a
    // resize or show event calls it.
    m_consumer.watch(homeAppBarViewProvider, [this](const HomeAppBarView&) { refresh(); });
    // The cart icon's count is the till's, through its hook.
    if (m_parts.hooks.orderLinesCount)
        m_consumer.watch(*m_parts.hooks.orderLinesCount, [this](int count) { m_cart->setCount(count); });
}

// A widget without a parent is its own window, so a bar standing alone is measured by its own
// width.
int HomeAppBar::screenWidth() const
{
    return window() ? window()->width() : width();
}

void HomeAppBar::refresh()
{
    const HomeAppBarView& view = m_container.read(homeAppBarViewProvider);
    const HomeAppBarLook look = homeAppBarLookOf(view, screenWidth());
    // Kept uncut, so that placeTitle() can bring back more of the title when the bar grows.
    m_fullTitle = look.title;

    // Without a till the chip keeps its last name and state; look.chip alone decides whether it is
    // seen.
    if (view.till)
        m_chip->setRegister(view.till->name, view.till->open);
    m_chip->setVisible(look.chip);
    m_chipGap->setVisible(look.chip);

    // Starts from a copy of the present inputs, which keeps the size and corner radius set in the
    // constructor.
    ProductImageInputs logo = m_logo->inputs();
    logo.imageKey = view.logoKey;
    logo.fetchStored = view.logoKey.has_value();
    m_logo->setInputs(logo);

    m_tables->setToolButtonStyle(look.tablesLabelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_tables->setText(look.tablesLabelled ? QStringLiteral("Tables") : QString());
    // The tooltip names the button only while it has no label of its own.
    m_tables->setToolTip(look.tablesLabelled ? QString() : QStringLiteral("Tables"));

    // A toolbar shows and hides its widgets through their actions; setVisible() on the widget
    // alone does not hold. Actions matched by no branch, such as the title's and the dot's, are
    // left as they are.
    for (QAction* action : actions()) {
        QWidget* widget = widgetForAction(action);
        if (widget == m_chip || widget == m_chipGap)
            action->setVisible(look.chip);
        else if (widget == m_logo->parentWidget())
            action->setVisible(look.logo);
        else if (widget == m_signIn)
            action->setVisible(look.signIn);
        else if (widget == m_briefing || widget == m_notifications || widget == m_cart || widget == m_newCart
                 || (m_account && widget == m_account))
            action->setVisible(look.shortcuts);
        else if (widget == m_tables)
            action->setVisible(look.tables);
    }
    // Must follow the loop and the label change, since both alter the width the other parts take.
    placeTitle();
}

// One line: what the other parts leave, the rest cut with an ellipsis.
void HomeAppBar::placeTitle()
{
    if (!isVisible()) {
        // The full text is set for now; showEvent() calls refresh(), which cuts it.
        setTitle(m_fullTitle);   // laid out only once shown
        return;
    }
    int taken = 0;
    for (QAction* action : actions()) {
        QWidget* widget = widgetForAction(action);
        // A plain widget without a layout hints a width of -1, which must not be subtracted from
        // the sum.
        if (widget && widget != titleLabel() && action->isVisible())
            taken += std::max(0, widget->sizeHint().width());
    }
    // A bar 800 wide with 560 taken leaves 800 - 560 - 8 = 232 for the title; when the parts need
    // more than the bar has, the room is 0, not negative.
    const int room = std::max(0, width() - taken - 8);
    setTitle(titleLabel()->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room));
}

// The bar follows the width of the window it is in, which changes when it is placed.
void HomeAppBar::watchWindow()
{
    if (window() == m_watchedWindow)
        return;
    // The filter leaves the old window first, or its resizes would still pass through this bar.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window();
    // A bar that is its own window needs no filter, as resizeEvent() already sees its resizes.
    if (m_watchedWindow && m_watchedWindow != this)
        m_watchedWindow->installEventFilter(this);
}

bool HomeAppBar::event(QEvent* event)
{
    // Sent only when the bar's own parent changes; if an ancestor moves to another window,
    // showEvent() picks up the new one.
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        refresh();
    }
    return AppBarFrame::event(event);
}

void HomeAppBar::showEvent(QShowEvent* event)
{
    AppBarFrame::showEvent(event);
    watchWindow();
    refresh();
}

void HomeAppBar::resizeEvent(QResizeEvent* event)
{
    AppBarFrame::resizeEvent(event);
    // As its own window the bar's width decides the look, so everything is redone. Inside another
    // window the filter handles that, and only the title's room has changed here.
    if (window() == this)
        refresh();
    else
        placeTitle();
}

bool HomeAppBar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the window lays out its children, so the bar may still have its old
    // width here; its own resizeEvent() then cuts the title again. The event is passed on, not
    // swallowed.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        refresh();
    return AppBarFrame::eventFilter(watched, event);
}

}  // namespace brelvo
