#pragma once

#include "routing/route_definition.h"

#include <QString>
#include <QStringList>

namespace brelvo {

// A location split into its path and its query.
struct RouteLocation {
    QString path;  // always begins with "/"
    QueryParameters query;
    QString queryText;  // the query as it was written, without "?"

    static RouteLocation parse(const QString& location);
    QString toString() const;  // path, then "?" and the query when there is one
    QStringList segments() const;
};

// Percent-encodes a value for a query or a path segment.
QString encodeLocationComponent(const QString& value);
// The query text for these parameters, without "?".
QString encodeQuery(const QueryParameters& query);

}  // namespace brelvo
