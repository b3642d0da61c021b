/*
 * Builds a flat, read-only table over a model the caller supplies, then fills that model and sizes
 * the table to it. onlineTable sets the look once; fillOnlineTable needs the same table and model
 * pair and can run again for new rows, as it resets counts, headers and height.
 */
#include "features/online/ui/online_tables.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace brelvo {

QTableView* onlineTable(QStandardItemModel* model, const QString& name, int rowHeight)
{
    auto* table = new QTableView;
    table->setObjectName(name);
    // setModel takes no ownership, so the caller has to keep the model alive.
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setFixedHeight(rowHeight);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setFrameShape(QFrame::NoFrame);
    return table;
}

void fillOnlineTable(QTableView* table, QStandardItemModel* model, const QStringList& titles,
                     const QList<QStringList>& rows, int rowHeight)
{
    model->setColumnCount(static_cast<int>(titles.size()));
    model->setHorizontalHeaderLabels(titles);
    // Per section only once the sections exist.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    model->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < titles.size(); ++column) {
            // A row shorter than titles gives blank cells, as value() returns an empty string past
            // its end. The model owns the item and deletes the one it replaces.
            auto* item = new QStandardItem(rows[row].value(column));
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(row, column, item);
        }
    for (int column = 0; column < titles.size(); ++column)
        model->horizontalHeaderItem(column)->setTextAlignment(
            column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    const int scrollBar = table->horizontalScrollBar()->sizeHint().height();
    // The added 1 is the header: 3 rows of 40 with a scroll bar 12 high give 40 * 4 + 12 + 2 =
    // 174.
    table->setFixedHeight(rowHeight * (static_cast<int>(rows.size()) + 1) + scrollBar + 2);
}

}  // namespace brelvo
