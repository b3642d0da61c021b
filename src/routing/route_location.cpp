/*
 * Splits location text into path and query and puts it back together, with the percent-encoding
 * used on the way.
 */
#include "routing/route_location.h"

#include <QUrl>
#include <QUrlQuery>

namespace brelvo {

RouteLocation RouteLocation::parse(const QString& location)
{
    QString text = location;
    // The fragment goes first, so a "?" after "#" is not taken for the start of a query.
    const qsizetype fragment = text.indexOf(u'#');
    if (fragment >= 0)
        text.truncate(fragment);
    RouteLocation parsed;
    const qsizetype question = text.indexOf(u'?');
    parsed.path = question >= 0 ? text.left(question) : text;
    if (!parsed.path.startsWith(u'/'))
        parsed.path.prepend(u'/');
    if (question >= 0) {
        parsed.queryText = text.mid(question + 1);
        const QUrlQuery query(parsed.queryText);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // The first of repeated keys wins: "a=1&a=2" yields a = 1, while queryText keeps both.
            if (!parsed.query.contains(key))
                parsed.query.insert(key, value);
        }
    }
    return parsed;
}

QString RouteLocation::toString() const
{
    return queryText.isEmpty() ? path : path + u'?' + queryText;
}

QStringList RouteLocation::segments() const
{
    QStringList result;
    // Splitting comes before decoding, so an encoded slash stays inside its segment: "/a%2Fb/c"
    // gives "a/b" and "c".
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        result.push_back(QUrl::fromPercentEncoding(segment.toUtf8()));
    return result;
}

QString encodeLocationComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodeQuery(const QueryParameters& query)
{
    QStringList pairs;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        pairs.push_back(encodeLocationComponent(it.key()) + u'=' + encodeLocationComponent(it.value()));
    return pairs.join(u'&');
}

}  // namespace brelvo
