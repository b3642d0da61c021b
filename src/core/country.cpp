/*
 * Holds the country records as static objects, which lookups hand out by reference and do not
 * copy.
 */
#include "country.h"

namespace brelvo {

const Country Country::nz{QStringLiteral("NZ"), QStringLiteral("New Zealand"), QStringLiteral("NZD"), QStringLiteral("GST"), 15};
const Country Country::au{QStringLiteral("AU"), QStringLiteral("Australia"), QStringLiteral("AUD"), QStringLiteral("GST"), 10};
const Country Country::gb{QStringLiteral("GB"), QStringLiteral("United Kingdom"), QStringLiteral("GBP"), QStringLiteral("VAT"), 20};

const QList<const Country*>& Country::values()
{
    // Points at the statics above, so callers own nothing in the list.
    static const QList<const Country*> all{&nz, &au, &gb};
    return all;
}

const Country& Country::fromCode(const QString& code)
{
    for (const Country* country : values())
        if (country->code == code)
            return *country;
    // Reached for an empty code too.
    return nz;
}

}  // namespace brelvo
