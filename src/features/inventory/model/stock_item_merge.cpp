/*
 * Lays one device's edits to a stock item over the copy another device stored, a three-way merge
 * on plain JSON. At each level the keys that differ between `base` and `mine` are found first, and
 * only those are written into `theirs`. Control goes from the item to its sites, then to one
 * site's fields and its batches. Where both sides changed the same value, this device's wins. The
 * functions take `theirs` by value and return it, so the caller's copy is untouched.
 */
#include "features/inventory/model/stock_item_merge.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>

namespace brelvo {

namespace {

// The keys of both, in `mine`'s order, then those only `base` has.
QStringList changedKeysOf(const QJsonObject& base, const QJsonObject& mine)
{
    // Lists only keys whose values differ. A key new in `mine` reads as undefined from `base`,
    // which equals no stored value, so it counts as changed; the second loop catches keys that
    // were removed.
    QStringList keys;
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it)
        if (base.value(it.key()) != it.value())
            keys.append(it.key());
    for (auto it = base.constBegin(); it != base.constEnd(); ++it)
        if (!mine.contains(it.key()))
            keys.append(it.key());
    return keys;
}

// A cleared field has no key in `from`, so it must be removed from the target too, or the other
// device's old value would come back.
void setOrRemove(QJsonObject& target, const QString& key, const QJsonObject& from)
{
    if (from.contains(key))
        target.insert(key, from.value(key));
    else
        target.remove(key);
}

QString batchId(const QJsonValue& batch)
{
    return batch.toObject().value("id").toString();
}

QJsonObject batchById(const QJsonArray& batches, const QString& id)
{
    for (const QJsonValue& batch : batches)
        if (batchId(batch) == id)
            return batch.toObject();
    // An empty object stands for "no such batch", and mergeBatches tests for it.
    return {};
}

// Where `id` stands in `batches`: by its id, else the first batch stored without an id that
// equals the base's copy of it.
qsizetype batchIndex(const QJsonArray& batches, const QString& id, const QJsonObject& baseBatch)
{
    for (qsizetype i = 0; i < batches.size(); ++i)
        if (batchId(batches[i]) == id)
            return i;
    if (baseBatch.isEmpty())
        return -1;
    // The base's copy may carry an id drawn while reading, which the stored batch never had, so
    // the two are compared without it.
    QJsonObject withoutId = baseBatch;
    withoutId.remove("id");
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const QJsonObject batch = batches[i].toObject();
        if (!batch.contains("id") && batch == withoutId)
            return i;
    }
    return -1;
}

QJsonArray mergeBatches(QJsonArray theirs, const QJsonArray& base, const QJsonArray& mine)
{
    // This device's order comes first, so new batches are appended in that order; batches it
    // deleted follow.
    QStringList ids;
    for (const QJsonValue& batch : mine)
        ids.append(batchId(batch));
    for (const QJsonValue& batch : base)
        if (!ids.contains(batchId(batch)))
            ids.append(batchId(batch));
    for (const QString& id : ids) {
        const QJsonObject was = batchById(base, id);
        const QJsonObject now = batchById(mine, id);
        // Untouched here, so whatever the other device did stands, even a deletion.
        if (was == now)
            continue;
        const qsizetype at = batchIndex(theirs, id, was);
        if (now.isEmpty()) {
            if (at >= 0)
                theirs.removeAt(at);
        } else if (at >= 0) {
            // A batch is replaced whole, not field by field. Base {a, 5}, mine {a, 3} and theirs
            // {5} without an id end as {a, 3}, so the stored batch gains its id.
            theirs[at] = now;
        } else {
            // Either new on this device or edited here and deleted there; the edit brings it back.
            theirs.append(now);
        }
    }
    return theirs;
}

QJsonObject mergeSite(QJsonObject theirs, const QJsonObject& base, const QJsonObject& mine)
{
    for (const QString& key : changedKeysOf(base, mine)) {
        if (key == QLatin1String("bat")) {
            const QJsonArray batches =
                mergeBatches(theirs.value(key).toArray(), base.value(key).toArray(), mine.value(key).toArray());
            // StockSiteSettings::toJson leaves out an empty list, so the merged form does too.
            if (batches.isEmpty())
                theirs.remove(key);
            else
                theirs.insert(key, batches);
            continue;
        }
        setOrRemove(theirs, key, mine);
    }
    return theirs;
}

QJsonObject mergeSites(QJsonObject theirs, const QJsonObject& base, const QJsonObject& mine)
{
    for (const QString& siteId : changedKeysOf(base, mine)) {
        // Removing a site here drops its whole entry, even if the other device edited it. If
        // instead the other side lacks the site, this device's entry goes in complete.
        if (!mine.contains(siteId))
            theirs.remove(siteId);
        else if (!theirs.contains(siteId))
            theirs.insert(siteId, mine.value(siteId));
        else
            theirs.insert(siteId, mergeSite(theirs.value(siteId).toObject(), base.value(siteId).toObject(),
                                            mine.value(siteId).toObject()));
    }
    return theirs;
}

}  // namespace

QJsonObject mergeStockItemChanges(QJsonObject theirs, const QJsonObject& base, const QJsonObject& mine)
{
    for (const QString& key : changedKeysOf(base, mine)) {
        // The stamp is set by the cloud write, so a difference in it is no edit to carry over, and
        // `theirs` keeps its own.
        if (key == QLatin1String("id") || key == QLatin1String("lastEdit"))
            continue;
        if (key == QLatin1String("sites"))
            theirs.insert(key, mergeSites(theirs.value(key).toObject(), base.value(key).toObject(),
                                          mine.value(key).toObject()));
        else
            setOrRemove(theirs, key, mine);
    }
    theirs.insert("id", mine.value("id"));
    return theirs;
}

}  // namespace brelvo
