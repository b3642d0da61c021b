#include "features/tables/ui/table_selection_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "base/di/settled.h"
#include "features/tables/services/layouts_list_provider.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr int kTablesPerRow = 4;

QWidget* noTablesPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("table-selection-empty"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(8);
    column->addWidget(new IconView(posIcon(PosIcon::tableRestaurant, TextTone::muted), 56), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("No floor plans yet"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* message = new QLabel(QStringLiteral("Draw one in Settings > Tables to seat orders by table."));
    setTextTone(message, TextTone::muted);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    return panel;
}

}  // namespace

TableSelectionDialog::TableSelectionDialog(const QList<RestaurantTable>& tables,
                                           const std::optional<QString>& currentTableId, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_close(new QToolButton)
{
    setObjectName(QStringLiteral("table-selection-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(360);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 16, 16, 24);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Select a table"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink, QFont::Bold);
    header->addWidget(title, 1);
    m_close->setObjectName(QStringLiteral("table-selection-close"));
    m_close->setIcon(posIcon(PosIcon::close, TextTone::ink));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setMinimumSize(48, 48);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);

    if (tables.isEmpty()) {
        column->addWidget(noTablesPanel());
        return;
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < tables.size(); ++i) {
        const RestaurantTable& table = tables.at(i);
        auto* button = new QPushButton(table.name);
        button->setObjectName(QStringLiteral("table-") + table.id);
        button->setMinimumSize(96, 64);
        button->setCheckable(true);
        // The table the sale sits at is marked; choosing it again is allowed.
        button->setChecked(currentTableId == table.id);
        connect(button, &QPushButton::clicked, this, [this, table] { pick(table); });
        grid->addWidget(button, i / kTablesPerRow, i % kTablesPerRow);
    }
    column->addLayout(grid);
}

QPushButton* TableSelectionDialog::tableButton(const QString& tableId) const
{
    return findChild<QPushButton*>(QStringLiteral("table-") + tableId);
}

void TableSelectionDialog::pick(const RestaurantTable& table)
{
    m_picked = table;
    accept();
}

QCoro::Task<std::optional<RestaurantTable>> showTableSelectionDialog(QWidget* context, ProviderContainer& container,
                                                                     std::optional<QString> currentTableId)
{
    QList<RestaurantTable> tables;
    try {
        const LayoutsSnapshot plans = co_await settledValue(container, layoutsListProvider);
        for (const Layout& plan : plans.layouts)
            tables.append(plan.tables);
    } catch (const std::exception& unread) {
        // Offline on a device that never read the plans: nothing to seat at.
        qCWarning(lcTables).noquote() << QStringLiteral("Floor plans for the table choice not read: ")
                                             + QString::fromUtf8(unread.what());
    }
    QPointer<TableSelectionDialog> dialog = new TableSelectionDialog(tables, currentTableId, context);
    const int outcome = co_await awaitDialog(dialog);
    std::optional<RestaurantTable> picked;
    if (dialog && outcome == QDialog::Accepted)
        picked = dialog->picked();
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

}  // namespace brelvo
