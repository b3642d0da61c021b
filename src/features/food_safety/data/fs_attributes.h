#pragma once

// How the food-safety repositories write a record map as table attributes. Reading back is the
// table's own conversion (`ddbToJson`).

#include <QJsonObject>

namespace brelvo {

// Forms, entries, drafts, schedules and dismissals: null and empty-list entries are left out of
// every map, a list keeps its items (an empty list inside a list too). A null inside a list, or
// anything else no attribute holds, throws std::invalid_argument "Unsupported type: <type>"
// before any request is made.
QJsonObject fsRecordToDdb(const QJsonObject& record);

// Units and sensor settings: null entries are left out; a non-empty list of texts is a string
// set, any other list a list. Throws std::invalid_argument "Unsupported value type: <type>".
QJsonObject sensorRecordToDdb(const QJsonObject& record);

}  // namespace brelvo
