/*
 * Lets the user choose a table on the shop's floor plans and hands the choice back to an awaiting
 * caller. showTableSelectionDialog reads the plans, opens the dialog and suspends until it closes.
 * Inside, showPlan rebuilds everything under the header for one plan, and a tap on a table goes
 * through pick, which stores the table and accepts the dialog. The caller takes a table only from
 * an accepted dialog, so closing it any other way gives none.
 */
#include "features/tables/ui/table_selection_dialog.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/tables/model/layout_palette.h"
#include "features/tables/services/layouts_list_provider.h"
#include "features/tables/ui/layout_plan_view.h"
#include "features/tables/ui/plan_parts.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace brelvo {

namespace {

// Below this window width the card fills the window. From there up it takes 92% of the width,
// until kWidest caps it.
constexpr int kNarrow = 600;
constexpr int kMargin = 24;
constexpr int kWidest = 1100;

// The row under a plan: two colour keys at the left, a hint at the right. For a stale plan the
// offline notice takes the place of the zoom hint. The widget comes back without a parent;
// showPlan's column gives it one.
QWidget* legendFor(bool stale)
{
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("table-selection-legend"));
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(24, 8, 24, 12);
    row->setSpacing(20);
    const LayoutSwatch& slate = LayoutSwatch::swatchFor(QStringLiteral("slate"));
    // A small table in the look each key names.
    const auto square = [](QColor fill, QColor edge) {
        // The colours are captured by value because the key paints long after square() has
        // returned.
        return [fill, edge](QPainter& painter, const QRectF& box, const QWidget&) {
            painter.setPen(QPen(edge, 1.5));
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 4, 4);
        };
    };
    row->addWidget(new PlanLegendKey(square(slate.fill, slate.stroke), QStringLiteral("Available")));
    row->addWidget(new PlanLegendKey(square(QColor::fromRgba(0xFFBFC8D4), QColor::fromRgba(0xFF64748B)),
                                     QStringLiteral("Occupied")));
    row->addStretch(1);
    if (stale)
        row->addWidget(new IconView(posIcon(PosIcon::cloudOff, TextTone::muted), 18));
    auto* hint = new QLabel(stale ? QStringLiteral("Offline - showing the saved plan") : QStringLiteral("Pinch to zoom, drag to pan"));
    hint->setObjectName(QStringLiteral("table-selection-hint"));
    setTextTone(hint, TextTone::muted);
    row->addWidget(hint);
    return legend;
}

}  // namespace

TableSelectionDialog::TableSelectionDialog(Clock& clock, QList<Layout> plans, bool stale,
                                           const std::optional<QString>& currentTableId, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
    , m_clock(clock)
    , m_plans(std::move(plans))
    , m_stale(stale)
    , m_currentTableId(currentTableId)
    , m_close(dialogCloseButton(QStringLiteral("table-selection-close"), this))
{
    setObjectName(QStringLiteral("table-selection-dialog"));
    setModal(true);
    m_card = inWindowCard(this);
    // inWindowCard has to come first: layout() is used here without a check, and nothing before
    // that call gives the dialog one.
    layout()->setContentsMargins(0, 0, 0, 0);
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("table-selection-header"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 12, 12, 8);
    headerColumn->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Select a table"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink, QFont::Bold);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_close);
    headerColumn->addLayout(titleRow);
    // With no plan or a single one there is nothing to switch between, so m_chips stays empty and
    // showPlan's loop over it does nothing.
    if (m_plans.size() >= 2)
        headerColumn->addWidget(planChipRow(m_plans, [this](qsizetype i) { showPlan(i); }, m_chips));
    m_column->addWidget(header);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("table-selection-divider"));
    m_column->addWidget(divider);
    // Comes last because showPlan appends to the end of the column, so header and divider must
    // already be in it, and it checks the chips made above.
    showPlan(0);
}

PosChip* TableSelectionDialog::planChip(qsizetype index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips[index] : nullptr;
}

LayoutPlanView* TableSelectionDialog::planView() const
{
    // m_body is either a plan view or an empty panel; the cast turns the panel into null.
    return qobject_cast<LayoutPlanView*>(m_body);
}

void TableSelectionDialog::showPlan(qsizetype index)
{
    // With no plans at all this is still 0, so the list must be tested for empty before m_shown is
    // used as an index.
    m_shown = index >= 0 && index < m_plans.size() ? index : 0;
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == m_shown);
    // Deleting a widget also takes it out of the column. On the first call both pointers are null,
    // which delete accepts.
    delete m_body;
    delete m_legend;
    // Only the branch with a plan view makes a new legend. Without this reset the others would
    // leave a deleted widget to be added again at the end.
    m_legend = nullptr;
    if (m_plans.isEmpty()) {
        m_body = planEmptyPanel(QStringLiteral("table-selection-empty"), PosIcon::tableRestaurant, QStringLiteral("No floor plans yet"),
                            QStringLiteral("Draw one in Settings > Tables to seat orders by table."));
    } else if (const Layout& plan = m_plans[m_shown]; plan.tables.isEmpty()) {
        m_body = planEmptyPanel(QStringLiteral("table-selection-no-tables"), PosIcon::tableRestaurant, plan.name + QStringLiteral(" has no tables"),
                            QStringLiteral("Add tables to this floor plan in Settings > Tables."));
    } else {
        // A fresh view for each plan, so each starts with its own fit.
        auto* view = new LayoutPlanView(m_clock, [this](const RestaurantTable& table) { pick(table); });
        view->setPlan(plan);
        // The old view went with its selection, so each new one is told the current table again.
        view->setSelectedTableId(m_currentTableId);
        m_body = view;
        m_legend = legendFor(m_stale);
    }
    // The stretch gives the body all the spare height; the legend keeps its own.
    m_column->addWidget(m_body, 1);
    if (m_legend)
        m_column->addWidget(m_legend);
}

void TableSelectionDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitToWindow();
}

void TableSelectionDialog::fitToWindow()
{
    // A phone gets the whole screen; a wider one a large card with room around it.
    const bool fullScreen = width() < kNarrow;
    // Square corners at the screen's edges.
    if (m_card->property("square").toBool() != fullScreen) {
        // A style sheet does not look at a changed property by itself, so the card is unpolished
        // and polished again. Doing it only on a real change spares that work on every step of a
        // resize.
        m_card->setProperty("square", fullScreen);
        m_card->style()->unpolish(m_card);
        m_card->style()->polish(m_card);
    }
    if (fullScreen) {
        m_card->setFixedSize(size());
        return;
    }
    // A 1000 x 800 window gives a card of 920 x 720, and one 1400 wide stops at 1100. The margin
    // decides the height of low windows: at 400 high, 90% would be 360, but 352 leaves 24 above
    // and below.
    const int cardWidth = std::min({int(width() * 0.92), kWidest, width() - 2 * kMargin});
    const int cardHeight = std::min(int(height() * 0.9), height() - 2 * kMargin);
    m_card->setFixedSize(cardWidth, cardHeight);
}

void TableSelectionDialog::pick(const RestaurantTable& table)
{
    // Stored before accept(), which ends the wait in showTableSelectionDialog, where picked() is
    // read. It is a copy, so it does not depend on the view's plan.
    m_picked = table;
    accept();
}

QCoro::Task<std::optional<RestaurantTable>> showTableSelectionDialog(QWidget* context, ProviderContainer& container,
                                                                     std::optional<QString> currentTableId)
{
    // Stays empty when the read throws, and the dialog then opens on its "No floor plans yet"
    // panel instead of the failure reaching the caller.
    LayoutsSnapshot plans;
    try {
        plans = co_await settledValue(container, layoutsListProvider);
    } catch (const std::exception& unread) {
        // Offline on a device that never read the plans: nothing to seat at.
        qCWarning(lcTables).noquote() << QStringLiteral("Floor plans for the table choice not read: ")
                                             + QString::fromUtf8(unread.what());
    }
    // The dialog is a child of the context's window and can be destroyed with it during the wait.
    // The QPointer then turns null and the result is no table.
    QPointer<TableSelectionDialog> dialog = new TableSelectionDialog(
        container.read(clockProvider), plans.layouts, plans.stale, currentTableId, context);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<RestaurantTable> picked;
    if (dialog && outcome == QDialog::Accepted)
        picked = dialog->picked();
    // Deleted later, from the event loop, because this coroutine may be resumed from within one of
    // the dialog's own calls.
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

}  // namespace brelvo
