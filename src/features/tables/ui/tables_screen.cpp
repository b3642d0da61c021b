/*
 * Shows the floor plans as a grid of cards and starts what can be done with them: create, edit,
 * delete and print table cards. Each snapshot from layoutsListProvider reaches
 * FloorPlansList::setData, which keeps or rebuilds cards and lays them out. Taps and menu choices
 * travel back through callbacks to TablesScreen, which pushes the editor route or starts a
 * coroutine in m_tasks. Deleting does not touch the grid here; a card goes only when a later
 * snapshot no longer has its plan.
 */
#include "features/tables/ui/tables_screen.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/async_data_view.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/tables/data/tables_remote_repository.h"
#include "features/tables/ui/plan_figures.h"
#include "features/tables/ui/plan_parts.h"
#include "features/tables/ui/table_cards_printing.h"
#include "routing/app_route.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

// Used between cards and also around the grid's edges, so a row of n cards has n + 1 gaps.
constexpr int kPlanCardGap = 16;
constexpr int kCardMostWide = 340;
// Width divided by height: a card 210 wide is 200 high.
constexpr double kCardAspect = 1.05;

// One plan: its picture above its name, its table count and its menu; a tap opens it.
class LayoutCard : public QFrame {
public:
    // The card is drawn from the plan once and has no way to update itself; FloorPlansList
    // replaces it when the plan changes.
    LayoutCard(const Layout& plan, std::function<void()> onOpen, std::function<void()> onDelete)
        : m_onOpen(std::move(onOpen))
    {
        setObjectName(QStringLiteral("layout-card-") + plan.id);
        setProperty("surface", "card");
        setAutoFillBackground(true);
        setProperty("planCard", true);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(8);
        column->addWidget(new LayoutThumbnail(plan), 1);
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(8, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(plan.name);
        name->setObjectName(QStringLiteral("layout-card-name"));
        setTextRole(name, TextRole::titleMedium, TextTone::ink, QFont::Bold);
        // Lets the label become narrower than its text. Otherwise a long name would set the least
        // width of the whole footer, and there would be nothing to cut in resizeEvent.
        name->setMinimumWidth(1);
        name->setProperty("elides", true);
        texts->addWidget(name);
        const qsizetype count = plan.tables.size();
        auto* tables = new QLabel(QString::number(count) + (count == 1 ? QStringLiteral(" table") : QStringLiteral(" tables")));
        tables->setObjectName(QStringLiteral("layout-card-count"));
        setTextRole(tables, TextRole::bodySmall, TextTone::muted);
        texts->addWidget(tables);
        footer->addLayout(texts, 1);
        auto* more = new QToolButton;
        more->setObjectName(QStringLiteral("layout-card-more"));
        more->setIcon(posIcon(PosIcon::moreVert, TextTone::muted));
        more->setToolTip(QStringLiteral("More"));
        more->setAutoRaise(true);
        more->setMinimumSize(48, 48);
        // A child of the button, so it is deleted along with the card.
        auto* menu = new QMenu(more);
        connect(menu->addAction(QStringLiteral("Edit")), &QAction::triggered, this, [this] { m_onOpen(); });
        // The callback moves into the connection, which is its only user; m_onOpen is a member
        // because a tap on the card needs it too.
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
                [onDelete = std::move(onDelete)] { onDelete(); });
        // popup() returns at once instead of blocking until a choice is made. The point is the
        // button's lower left corner in screen coordinates.
        connect(more, &QToolButton::clicked, menu, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
        footer->addWidget(more);
        column->addLayout(footer);
        m_name = name;
        // The label's own text is overwritten by the cut version, so the whole name is kept apart.
        m_fullName = plan.name;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Opens on release, and only inside the card, so a press can be called off by dragging
        // away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onOpen();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // Cut from the full name each time, so a name shortened on a narrow card grows back when
        // the card widens.
        m_name->setText(m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, std::max(1, m_name->width())));
    }

private:
    std::function<void()> m_onOpen;
    QLabel* m_name;
    QString m_fullName;
};

}  // namespace

LayoutThumbnail::LayoutThumbnail(Layout plan, QWidget* parent) : QWidget(parent), m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("layout-thumbnail"));
    setMinimumSize(40, 40);
}

void LayoutThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Looked up at each paint rather than stored, so a repaint uses the colours in force at that
    // moment.
    const PosTokens& tokens = PosTokensContext::of(this);
    paintThumbnail(painter, m_plan, QSizeF(size()), tokens.surface, tokens.rule);
}

// The scroll area and the empty panel share one column, and setData shows exactly one of them. The
// grid has no layout of its own: layOut places the cards by hand.
FloorPlansList::FloorPlansList(std::function<void(std::optional<Layout>)> onOpen, std::function<void(Layout)> onDelete,
                               QWidget* parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)), m_onDelete(std::move(onDelete)), m_grid(new QWidget)
{
    setObjectName(QStringLiteral("floor-plans-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // layOut sets the grid's size itself. A resizable area would stretch the grid to the viewport
    // and override that.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_grid);
    scroll->setObjectName(QStringLiteral("floor-plans-scroll"));
    column->addWidget(scroll, 1);

    m_empty = planEmptyPanel(QStringLiteral("floor-plans-empty"), PosIcon::tableRestaurant,
                             QStringLiteral("No floor plans yet"),
                             QStringLiteral("Draw your room once - walls, the bar, a courtyard - then drop tables on "
                                            "it. Staff pick a table from the plan to name a dine-in order."),
                             420);
    auto* create = new QPushButton(posIcon(PosIcon::add, TextTone::onAccent), QStringLiteral("Create a floor plan"));
    create->setObjectName(QStringLiteral("floor-plans-create"));
    create->setMinimumHeight(48);
    // No plan means a new one; openEditor then pushes the editor route without an id.
    connect(create, &QPushButton::clicked, this, [this] { m_onOpen(std::nullopt); });
    // Relies on the panel having a QVBoxLayout with at least one item. The spacing and the button
    // both go in before its last item, and count() is read again for the second because the first
    // insertion raised it: with 5 items they land at 4 and 5, and the last one moves to 6.
    auto* emptyColumn = static_cast<QVBoxLayout*>(m_empty->layout());
    emptyColumn->insertSpacing(emptyColumn->count() - 1, 4);
    emptyColumn->insertWidget(emptyColumn->count() - 1, create, 0, Qt::AlignHCenter);
    column->addWidget(m_empty, 1);
    // Hidden until setData knows whether there are plans, so the panel does not flash up
    // beforehand.
    m_empty->hide();
}

// Matches the new plans with the cards on show by key. With A, B and C shown and a snapshot of A,
// a changed B and D, A's card stays, B's is replaced, D's is built and C's is discarded. Kept
// cards avoid needless rebuilding, and m_cards always follows the snapshot's order.
void FloorPlansList::setData(const LayoutsSnapshot& snapshot)
{
    // A plan read again unchanged keeps its card; a changed one gets a new card in its place.
    QStringList ids;
    for (const Layout& plan : snapshot.layouts)
        ids.append(plan.id);
    // The keys must stay in step with the layouts, since keys[i] is used for layouts[i] below.
    const QStringList keys = distinctKeys(ids);
    QHash<QString, ShownCard> kept;
    m_cards.clear();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Layout& plan = snapshot.layouts[i];
        // take() also removes the entry, so whatever is left in m_shown after the loop belongs to
        // plans that are gone. An unknown key gives an entry with a null card, which is then
        // built.
        ShownCard shown = m_shown.take(keys[i]);
        if (shown.card && !(shown.plan == plan)) {
            discardWidget(shown.card);
            shown.card = nullptr;
        }
        if (!shown.card) {
            // Both callbacks hold their own copy of the plan, so they do not depend on the
            // snapshot after this call. A changed plan gets a new card and with it new copies.
            shown = {plan, new LayoutCard(
                               plan, [this, plan] { m_onOpen(plan); }, [this, plan] { m_onDelete(plan); })};
            shown.card->setParent(m_grid);
            // Needed because setParent() hides a widget, even when the grid itself is visible.
            shown.card->show();
        }
        m_cards.append(shown.card);
        kept.insert(keys[i], shown);
    }
    for (const ShownCard& gone : std::as_const(m_shown))
        discardWidget(gone.card);
    m_shown = std::move(kept);
    const bool none = snapshot.layouts.isEmpty();
    m_empty->setVisible(none);
    // The grid's parent is the scroll area's viewport, and the viewport's parent is the scroll
    // area. Hiding the area leaves the whole column to the empty panel.
    m_grid->parentWidget()->parentWidget()->setVisible(!none);
    // New data need not resize the list, so the cards are placed here as well as in resizeEvent.
    layOut();
}

QWidget* FloorPlansList::card(qsizetype index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards[index] : nullptr;
}

void FloorPlansList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FloorPlansList::layOut()
{
    const int width = std::max(1, this->width());
    // As many columns as fit with cards at most 340 wide.
    const int columns = std::max(1, int(std::ceil(double(width - kPlanCardGap) / (kCardMostWide + kPlanCardGap))));
    // Rounding the column count up keeps cards within the limit. At 372 wide, 356 / 356 gives one
    // column and a card of 340; at 373 it gives two, each 162.5. At 1000 there are three columns
    // of 312, starting at 16, 344 and 672, with 16 left at the right.
    const double cardWidth = std::max(1.0, double(width - kPlanCardGap * (columns + 1)) / columns);
    const double cardHeight = cardWidth / kCardAspect;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const int column = int(i % columns);
        const int row = int(i / columns);
        // Each position is worked out in doubles from the start and cut to whole pixels only here,
        // so rounding does not add up along a row or down the grid.
        m_cards[i]->setGeometry(int(kPlanCardGap + column * (cardWidth + kPlanCardGap)), int(kPlanCardGap + row * (cardHeight + kPlanCardGap)),
                                int(cardWidth), int(cardHeight));
    }
    // Division rounded up: 7 cards in 3 columns need (7 + 2) / 3 = 3 rows, and no cards need none.
    const qsizetype rows = (m_cards.size() + columns - 1) / columns;
    // This height is what the scroll area scrolls over, with a gap under the last row.
    m_grid->resize(width, int(kPlanCardGap + rows * (cardHeight + kPlanCardGap)));
}

TablesScreen::TablesScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_tasks(logFailureTo(lcTables(), "TablesScreen"))
{
    setObjectName(screens::tablesScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Floor plans"), this);
    const auto action = [this](PosIcon icon, const QString& tip, const QString& name) {
        QToolButton* button = planBarButton(icon, tip, name);
        m_bar->addTrailing(button);
        return button;
    };
    m_print = action(PosIcon::qrCode, QStringLiteral("Print table cards"), QStringLiteral("tables-print-cards"));
    // The tables are gathered at the click, not when the button is made, so the cards printed
    // match the plans known at that moment.
    connect(m_print, &QToolButton::clicked, this,
            [this] { m_tasks.start(printTableCards(this, m_container, allTables())); });
    m_new = action(PosIcon::add, QStringLiteral("New floor plan"), QStringLiteral("tables-new-plan"));
    connect(m_new, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    column->addWidget(m_bar);

    auto* plans = new AsyncDataView<LayoutsSnapshot>(
        [this] {
            return new FloorPlansList([this](std::optional<Layout> plan) { openEditor(std::move(plan)); },
                                      [this](Layout plan) { m_tasks.start(deleteLayout(std::move(plan))); });
        },
        &container.read(debugLoggerProvider));
    m_plans = plans;
    column->addWidget(m_plans, 1);
    plans->watch(m_consumer, layoutsListProvider);
    // The print button depends on both the plans and a print in progress. Either change recomputes
    // it from both, which is why the callbacks ignore the value they are given.
    m_consumer.watch(layoutsListProvider, [this](const auto&) { showPrint(); });
    m_consumer.watch(tableCardsPrintingProvider, [this](bool) { showPrint(); });
}

TablesScreen::~TablesScreen() = default;

FloorPlansList* TablesScreen::list() const
{
    // Null while the view's content is something other than the list, so callers must check.
    return qobject_cast<FloorPlansList*>(m_plans->content());
}

QList<RestaurantTable> TablesScreen::allTables() const
{
    QList<RestaurantTable> tables;
    // A null snapshot gives an empty list, the same as plans without tables, and showPrint
    // disables the button for both.
    if (const LayoutsSnapshot* snapshot = m_container.read(layoutsListProvider).latestValue())
        for (const Layout& plan : snapshot->layouts)
            tables.append(plan.tables);
    return tables;
}

void TablesScreen::showPrint()
{
    m_print->setEnabled(!allTables().isEmpty() && !m_container.read(tableCardsPrintingProvider));
}

void TablesScreen::openEditor(std::optional<Layout> layout)
{
    // Only the id travels to the editor, not the plan itself.
    Router& router = m_container.read(appRouterProvider);
    if (layout)
        router.pushNamed(routeName(AppRoute::layoutEditor), {}, {}, layout->id);
    else
        router.pushNamed(routeName(AppRoute::layoutEditor));
}

// The plan is taken by value because the coroutine still needs its id after waiting for the
// answer, when the caller's copy may be gone.
QCoro::Task<void> TablesScreen::deleteLayout(Layout layout)
{
    const std::optional<bool> sure = co_await showAlertDialog(
        this, QStringLiteral("Delete floor plan"),
        QStringLiteral("Delete \"") + layout.name + QStringLiteral("\"? This cannot be undone."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"));
    // The answer is optional, and comparing it with true stops on "no answer" as well as on
    // Cancel, so only an explicit Delete goes on.
    if (sure != true)
        co_return;
    // A failed delete leaves the plan listed; the failure goes to the scope's log.
    TablesRemoteRepository repository = m_container.read(tablesRemoteRepositoryProvider);
    co_await repository.deleteLayout(layout.id);
}

}  // namespace brelvo
