/*
 * Gives a keyed list model one list after another and checks that it announces the difference as
 * small steps, or as one reorder or reset when there are many. StockModel is the smallest concrete
 * model, and SignalMirror replays its signals on a list of strings, which must end up equal to the
 * model. The mirror copies the rows when it is built, so it has to be created after the first
 * setRecords and before the one under test.
 */
#include "common_widgets/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The sku is the key, while equality also covers the count, so b and b4 are the same row with
// changed contents.
struct Stock {
    QString sku;
    int count = 0;
    bool operator==(const Stock&) const = default;
};

class StockModel : public KeyedListModel<Stock> {
public:
    StockModel() : KeyedListModel([](const Stock& s) { return s.sku; }) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Stock& s = record(index.row());
        // The text is sku=count, such as b=2; SignalMirror cuts it at the equals sign to get the
        // sku back.
        return s.sku + u'=' + QString::number(s.count);
    }
};

// "a b2 c": the skus a, b and c, b with count 2 (count 0 when none is written).
QList<Stock> stockList(const char* written)
{
    QList<Stock> list;
    for (const QString& word : QString::fromLatin1(written).split(u' ', Qt::SkipEmptyParts)) {
        // The sku ends at the first digit: b2 splits at 1 into b and 2, and a has no digit, so its
        // count is 0. Skus with digits in them, such as s12, can't be written this way and come
        // from inOrder and reversed.
        const qsizetype digits = word.indexOf(QRegularExpression("[0-9]"));
        list.append({word.left(digits < 0 ? word.size() : digits), digits < 0 ? 0 : word.mid(digits).toInt()});
    }
    return list;
}

// All rows on one line, such as "a=0 b=2"; an empty model gives an empty string.
QString shown(const StockModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.data(model.index(row), Qt::DisplayRole).toString();
    return rows.join(u' ');
}

// Replays the model's signals on a copy of what a view would show, and notes what was announced.
struct SignalMirror {
    QStringList rows;
    QSet<QString> changed;   // skus announced as changed
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int relayouts = 0;
    // Only counted: rows is not read again on a reset, so after one it no longer matches the
    // model.
    int resets = 0;
    // Kept for the destructor. The handlers capture this and have no receiver object that would
    // end them, while the model outlives the mirror.
    std::vector<QMetaObject::Connection> connections;

    explicit SignalMirror(StockModel& model)
    {
        rows = shown(model).split(u' ', Qt::SkipEmptyParts);
        auto read = [&model](int row) { return model.data(model.index(row), Qt::DisplayRole).toString(); };
        connections = {
            QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                             [this](const QModelIndex&, int first, int last) {
                                 // Both ends are included, so first 2 and last 3 are two rows. The
                                 // positions are enough here; nothing is read from the model.
                                 rows.remove(first, last - first + 1);
                                 removed += last - first + 1;
                             }),
            QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                             [this, read](const QModelIndex&, int first, int last) {
                                 // The model already holds the new rows when this arrives. Going
                                 // upwards puts each one at its final place.
                                 for (int row = first; row <= last; ++row)
                                     rows.insert(row, read(row));
                                 inserted += last - first + 1;
                             }),
            QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                             [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                                 EXPECT_EQ(first, last);
                                 // Qt counts the destination before the row is taken out. Moving
                                 // row 0 to the end of five rows gives destination 5, but the row
                                 // lands at index 4; a move upwards needs no such correction.
                                 rows.move(first, first < destination ? destination - 1 : destination);
                                 ++moved;
                             }),
            QObject::connect(&model, &QAbstractItemModel::layoutChanged,
                             [this, &model] {
                                 // Only the order may change: every row is still there.
                                 QStringList now = shown(model).split(u' ', Qt::SkipEmptyParts);
                                 QStringList before = rows;
                                 before.sort();
                                 QStringList after = now;
                                 after.sort();
                                 EXPECT_EQ(before, after);
                                 rows = now;
                                 ++relayouts;
                             }),
            QObject::connect(&model, &QAbstractItemModel::dataChanged,
                             [this, read](const QModelIndex& from, const QModelIndex& to) {
                                 for (int row = from.row(); row <= to.row(); ++row) {
                                     // Read again from the model, so a change that is never
                                     // announced leaves the old text here and the comparison
                                     // fails.
                                     rows[row] = read(row);
                                     changed.insert(rows[row].section(u'=', 0, 0));
                                 }
                             }),
            QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; }),
        };
    }
    ~SignalMirror()
    {
        for (const auto& c : connections)
            QObject::disconnect(c);
    }
};

// From s(n-1) down to s0, with the same records as inOrder(n).
QList<Stock> reversed(int n)
{
    QList<Stock> list;
    for (int i = n - 1; i >= 0; --i)
        list.append({QStringLiteral("s%1").arg(i), 0});
    return list;
}

QList<Stock> inOrder(int n)
{
    QList<Stock> list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("s%1").arg(i), 0});
    return list;
}

struct DiffCase {
    const char* name;
    QList<Stock> before;
    QList<Stock> after;
    const char* shows;   // the model afterwards; empty: as `after`
    // The skus that dataChanged must name, no more and no fewer.
    QSet<QString> changed;
    int inserted;
    int removed;
    int moved;       // single-row moves
    int relayouts;   // whole reorders
};

class KeyedListModelDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(KeyedListModelDiff, AnnouncesOnlyWhatChangedAndKeepsTheSelectionOfRowsThatStayed)
{
    const DiffCase& c = GetParam();
    StockModel model;
    // Checks the model's own consistency while it changes and aborts the run at the first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRecords(c.before);
    QItemSelectionModel selection(&model);
    // Every row starts selected, so afterwards a row must be selected exactly when its sku was in
    // the old list; an inserted row must not be.
    for (int row = 0; row < model.rowCount(); ++row)
        selection.select(model.index(row), QItemSelectionModel::Select);
    const QString current = c.before.isEmpty() ? QString() : c.before.last().sku;
    // NoUpdate moves the current row without touching the selection just made.
    if (!current.isEmpty())
        selection.setCurrentIndex(model.indexOf(current), QItemSelectionModel::NoUpdate);

    SignalMirror mirror(model);
    model.setRecords(c.after);

    // A new model filled in one go shows what the changed one should. The case with a duplicate
    // writes its rows out instead, because this model would drop the duplicate by the same rule
    // and prove nothing.
    StockModel expected;
    expected.setRecords(c.after);
    EXPECT_EQ(shown(model), *c.shows ? QString::fromLatin1(c.shows) : shown(expected));
    // The signals alone must lead a view to the same rows.
    EXPECT_EQ(mirror.rows.join(u' '), shown(model));
    EXPECT_EQ(mirror.changed, c.changed);
    EXPECT_EQ(mirror.inserted, c.inserted);
    EXPECT_EQ(mirror.removed, c.removed);
    EXPECT_EQ(mirror.moved, c.moved);
    EXPECT_EQ(mirror.relayouts, c.relayouts);
    EXPECT_EQ(mirror.resets, 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString sku = model.record(row).sku;
        EXPECT_EQ(model.rowOf(sku), row);
        const bool stayed = std::any_of(c.before.begin(), c.before.end(), [&](const Stock& s) { return s.sku == sku; });
        EXPECT_EQ(selection.isSelected(model.index(row)), stayed) << sku.toStdString();
    }
    // When the current row was removed, nothing is asked about where the selection went.
    if (model.rowOf(current) >= 0)
        EXPECT_EQ(selection.currentIndex(), model.indexOf(current));
}

// In AllAtOnce a and d go, x and y come, and e changes its count. The rows that stay turn from b c
// e into e c b, where only one can keep its place, so two moves are needed. In the duplicate case
// a3 is ignored, so a keeps its count of 0 and isn't announced as changed. Reversing 100 rows
// would take 99 moves, and one reorder replaces them.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeyedListModelDiff,
    ::testing::Values(
        DiffCase{"TheSameListSaysNothing", stockList("a b c"), stockList("a b c"), "", {}, 0, 0, 0, 0},
        DiffCase{"OneRecordChanged", stockList("a b c"), stockList("a b4 c"), "", {"b"}, 0, 0, 0, 0},
        DiffCase{"RunsRemoved", stockList("a b c d e f"), stockList("b e"), "", {}, 0, 4, 0, 0},
        DiffCase{"InsertedAtStartMiddleAndEnd", stockList("b d"), stockList("a b c d e f"), "", {}, 4, 0, 0, 0},
        DiffCase{"TopToBottomIsOneMove", stockList("a b c d e"), stockList("b c d e a"), "", {}, 0, 0, 1, 0},
        DiffCase{"BottomToTopIsOneMove", stockList("a b c d e"), stockList("e a b c d"), "", {}, 0, 0, 1, 0},
        DiffCase{"NeighboursSwapped", stockList("a b c d"), stockList("a c b d"), "", {}, 0, 0, 1, 0},
        DiffCase{"AllAtOnce", stockList("a b c d e"), stockList("x e1 c b y"), "", {"e"}, 2, 2, 2, 0},
        DiffCase{"FirstOfADuplicateKeyWins", stockList("a b"), stockList("a b a3 c"), "a=0 b=0 c=0", {}, 1, 0, 0, 0},
        DiffCase{"FromEmpty", {}, stockList("a b c"), "", {}, 3, 0, 0, 0},
        DiffCase{"ToEmpty", stockList("a b c"), {}, "", {}, 0, 3, 0, 0},
        DiffCase{"ManyMovesAreOneReorder", inOrder(100), reversed(100), "", {}, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A search over a long list drops every other row: one reset, not a removal per row.
TEST(KeyedListModelReset, ManyScatteredRunsAreOneReset)
{
    StockModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRecords(inOrder(300));
    QList<Stock> everyOther;
    // Keeps the even numbers, so the 150 rows that go are 150 separate runs of one.
    for (int i = 0; i < 300; i += 2)
        everyOther.append({QStringLiteral("s%1").arg(i), 0});
    SignalMirror mirror(model);
    model.setRecords(everyOther);
    EXPECT_EQ(mirror.resets, 1);
    EXPECT_EQ(mirror.removed, 0);
    ASSERT_EQ(model.rowCount(), 150);
    // s298 is the last even one, at 298 / 2 = 149.
    EXPECT_EQ(model.rowOf("s298"), 149);
    model.setRecords(inOrder(300));  // and back: the inserts too
    EXPECT_EQ(mirror.resets, 2);
    EXPECT_EQ(model.rowOf("s299"), 299);
}

// The run need not be adjacent: 0, 1, 2, 3 sit at indexes 1, 2, 4 and 5 and stay, which leaves
// only 4 and 5 to move. An empty list gives an empty answer.
TEST(LongestRisingRun, KeepsOneLongestRunInPlace)
{
    const std::vector<int> positions{4, 0, 1, 5, 2, 3};
    const std::vector<bool> stays = longestRisingRun(positions);
    EXPECT_EQ(stays, (std::vector<bool>{false, true, true, false, true, true}));
    EXPECT_TRUE(longestRisingRun({}).empty());
}

}  // namespace
}  // namespace brelvo
