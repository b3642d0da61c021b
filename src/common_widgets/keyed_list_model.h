#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace brelvo {

// Which of `positions` (distinct) lie on one longest rising run, in order: the rows that can
// stay where they are while the others move round them.
std::vector<bool> longestRisingRun(const std::vector<int>& positions);

// A list of records as a Qt item model, each record known by its key. `setRecords` turns the
// shown list into the new one by removing the rows whose key went, moving the rows whose place
// changed, inserting the new keys and announcing the records that differ, so a row that did not
// change keeps its selection, its current mark and its place on screen in every view. A new list
// that removes or inserts more than `kMaxRowMoves` separate runs of rows resets the model instead.
//
// Subclasses give `data` (and `flags`, `roleNames` as they need) over `record(row)`:
//   class OrderListModel : public KeyedListModel<Order> {
//   public:
//       OrderListModel() : KeyedListModel([](const Order& o) { return o.id; }) {}
//       QVariant data(const QModelIndex& index, int role) const override;
//   };
// A new list that holds a key twice keeps its first record of that key.
template <typename Record, typename Key = QString>
class KeyedListModel : public QAbstractListModel {
public:
    using KeyOf = std::function<Key(const Record&)>;

    // Above this many moved rows one layout change is cheaper than one signal per row.
    static constexpr int kMaxRowMoves = 64;

    explicit KeyedListModel(KeyOf keyOf, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_keyOf(std::move(keyOf))
    {
    }

    const QList<Record>& records() const { return m_records; }
    const Record& record(int row) const { return m_records.at(row); }
    // -1 when no row has the key.
    int rowOf(const Key& key) const { return m_rows.value(key, -1); }
    QModelIndex indexOf(const Key& key) const
    {
        const int row = rowOf(key);
        return row < 0 ? QModelIndex() : index(row);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    void setRecords(QList<Record> records)
    {
        QList<Key> keys;
        keys.reserve(records.size());
        QHash<Key, int> wanted;
        wanted.reserve(records.size());
        for (qsizetype i = 0; i < records.size();) {
            Key key = m_keyOf(records[i]);
            if (wanted.contains(key)) {
                records.removeAt(i);
                continue;
            }
            wanted.insert(key, int(i));
            keys.append(std::move(key));
            ++i;
        }
        if (scatteredRuns(wanted, keys) > kMaxRowMoves) {
            // Thousands of rows going and coming in between the others (a search over a long
            // list) cost a move of the whole list each; one reset is cheaper.
            beginResetModel();
            m_records = std::move(records);
            reindex();
            endResetModel();
            return;
        }
        removeRowsNotIn(wanted);
        moveIntoOrderOf(keys);
        insertAndUpdate(std::move(records), keys);
    }

private:
    // The runs of rows that would be removed, or the runs of new keys that would be inserted,
    // whichever is more.
    int scatteredRuns(const QHash<Key, int>& wanted, const QList<Key>& keys) const
    {
        int removals = 0;
        bool inRun = false;
        for (const Record& record : m_records) {
            const bool goes = !wanted.contains(m_keyOf(record));
            removals += goes && !inRun;
            inRun = goes;
        }
        int inserts = 0;
        inRun = false;
        for (const Key& key : keys) {
            const bool comes = !m_rows.contains(key);
            inserts += comes && !inRun;
            inRun = comes;
        }
        return std::max(removals, inserts);
    }

    void reindex()
    {
        m_rows.clear();
        m_rows.reserve(m_records.size());
        for (int row = 0; row < m_records.size(); ++row)
            m_rows.insert(m_keyOf(m_records[row]), row);
    }

    void removeRowsNotIn(const QHash<Key, int>& wanted)
    {
        bool removed = false;
        for (int last = int(m_records.size()) - 1; last >= 0;) {
            if (wanted.contains(m_keyOf(m_records[last]))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(m_keyOf(m_records[first - 1])))
                --first;
            beginRemoveRows({}, first, last);
            m_records.remove(first, last - first + 1);
            endRemoveRows();
            removed = true;
            last = first - 1;
        }
        if (removed)
            reindex();
    }

    // The rows left are exactly the new list's keys that were already shown; puts them in its order.
    void moveIntoOrderOf(const QList<Key>& keys)
    {
        std::vector<Key> order;   // the staying keys, in their new order
        std::vector<int> positions;
        order.reserve(m_records.size());
        positions.reserve(m_records.size());
        for (const Key& key : keys) {
            const int row = m_rows.value(key, -1);
            if (row >= 0) {
                order.push_back(key);
                positions.push_back(row);
            }
        }
        const std::vector<bool> stays = longestRisingRun(positions);
        const auto moves = std::count(stays.begin(), stays.end(), false);
        if (moves == 0)
            return;
        if (moves > kMaxRowMoves) {
            relayout(order);
            return;
        }
        for (size_t i = 0; i < order.size(); ++i) {
            if (stays[i])
                continue;
            // Straight after the key that comes before it in the new order.
            const int from = m_rows.value(order[i]);
            const int destination = i == 0 ? 0 : m_rows.value(order[i - 1]) + 1;
            if (!beginMoveRows({}, from, from, {}, destination))
                continue;   // already there
            const int to = from < destination ? destination - 1 : destination;
            m_records.move(from, to);
            for (int row = std::min(from, to); row <= std::max(from, to); ++row)
                m_rows[m_keyOf(m_records[row])] = row;
            endMoveRows();
        }
    }

    void relayout(const std::vector<Key>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QHash<Key, int> newRows;
        newRows.reserve(order.size());
        for (int row = 0; row < int(order.size()); ++row)
            newRows.insert(order[row], row);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(index.isValid() ? this->index(newRows.value(m_keyOf(m_records[index.row()])), index.column())
                                         : QModelIndex());
        QList<Record> reordered;
        reordered.reserve(m_records.size());
        for (const Key& key : order)
            reordered.append(std::move(m_records[m_rows.value(key)]));
        m_records = std::move(reordered);
        m_rows = std::move(newRows);
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void insertAndUpdate(QList<Record> records, const QList<Key>& keys)
    {
        std::vector<std::pair<int, int>> changed;   // runs of rows, first and last
        for (int row = 0; row < records.size();) {
            if (m_rows.contains(keys[row])) {
                if (!(m_records[row] == records[row])) {
                    m_records[row] = std::move(records[row]);
                    if (!changed.empty() && changed.back().second == row - 1)
                        changed.back().second = row;
                    else
                        changed.emplace_back(row, row);
                }
                ++row;
                continue;
            }
            int last = row;
            while (last + 1 < records.size() && !m_rows.contains(keys[last + 1]))
                ++last;
            beginInsertRows({}, row, last);
            for (int i = row; i <= last; ++i)
                m_records.insert(i, std::move(records[i]));
            endInsertRows();
            row = last + 1;
        }
        if (m_records.size() != m_rows.size())
            reindex();
        for (const auto& [first, last] : changed)
            emit dataChanged(index(first), index(last));
    }

    KeyOf m_keyOf;
    QList<Record> m_records;
    QHash<Key, int> m_rows;
};

}  // namespace brelvo
