#pragma once

#include <QJsonObject>

namespace brelvo {

// A stock item's map form as another device left it in the cloud (`theirs`), with the changes
// this device made from `base` to `mine` laid over it: each key on its own, each site entry under
// "sites" field by field, and a site's batches by batch id (a stored batch without an id stands
// for the base's batch it equals). What this device left as it was keeps the other's value, so
// two tills editing different sites, or adding a batch each, keep both edits.
QJsonObject mergeStockItemChanges(QJsonObject theirs, const QJsonObject& base, const QJsonObject& mine);

}  // namespace brelvo
