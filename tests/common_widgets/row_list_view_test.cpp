/*
 * Shows a RowListView in a real window and checks that its height and row positions follow the
 * model. NotedRows identifies a record by its id and NotedRowDelegate turns its note into a
 * height, so setting the same ids with one note added makes a row taller without adding one.
 */
#include "common_widgets/keyed_list_model.h"
#include "common_widgets/row_list_view.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A row of one line, or of two once it has a note.
struct NotedRow {
    QString id;
    QString note;
    bool operator==(const NotedRow&) const = default;
};

class NotedRows : public KeyedListModel<NotedRow> {
public:
    NotedRows() : KeyedListModel([](const NotedRow& row) { return row.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole && index.isValid() ? QVariant(record(index.row()).id) : QVariant();
    }
};

class NotedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked, so this delegate only fits a view whose model is a NotedRows
        // itself, not a proxy over one.
        const auto* rows = static_cast<const NotedRows*>(index.model());
        return {option.rect.width(), rows->record(index.row()).note.isEmpty() ? 48 : 72};
    }
};

// noted is the index of the one row that gets a note; the default -1 matches no index, so every
// row stays at 48.
QList<NotedRow> rows(int count, int noted = -1)
{
    QList<NotedRow> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("r%1").arg(i), i == noted ? QStringLiteral("no onion") : QString()});
    return list;
}

TEST(RowListView, AFittedListIsAsTallAsItsRowsAndGrowsWithARowThatGainsALine)
{
    NotedRows model;
    model.setRecords(rows(3));
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* list = new RowListView;
    list->setFitsRows(true);
    list->setModel(&model);
    list->setItemDelegate(new NotedRowDelegate(list));
    column->addWidget(list);
    // The stretch takes the height left over in the 400 px window, so the list can stay at 144.
    column->addStretch();
    window.resize(300, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(list->height(), 3 * 48);

    model.setRecords(rows(3, 1));
    // qWaitFor keeps the event loop running until the condition holds or a second has passed, so
    // the new height need not be there when setRecords() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(model.index(1)).height() == 72; }, 1000));
    // Row 2 starts below row 0 (48) and the grown row 1 (72), at 120.
    EXPECT_EQ(list->visualRect(model.index(2)).top(), 48 + 72);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->height() == 2 * 48 + 72; }, 1000));
    model.setRecords(rows(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->height() == 48; }, 1000));
}

}  // namespace
}  // namespace brelvo
