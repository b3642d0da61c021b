/*
 * Turns a route value into text by using the value as an index into an array of names, which
 * expands from the same list as the enumeration so that both share one order.
 */
#include "routing/app_route.h"

#include <array>

namespace brelvo {

namespace {

QString withoutKeywordMark(const char* name)
{
    QString text = QString::fromLatin1(name);
    if (text.endsWith(u'_'))
        text.chop(1);
    return text;
}

const std::array kRouteNames{
#define BRELVO_ROUTE_NAME(name) #name,
    BRELVO_APP_ROUTES(BRELVO_ROUTE_NAME)
#undef BRELVO_ROUTE_NAME
};

}  // namespace

QString routeName(AppRoute route)
{
    return withoutKeywordMark(kRouteNames.at(static_cast<std::size_t>(route)));
}

QString toString(AppRoute route)
{
    return QStringLiteral("AppRoute.") + routeName(route);
}

}  // namespace brelvo
