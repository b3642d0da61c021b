/*
 * Chooses the swatch for a category and writes the category as a JSON map.
 */
#include "features/settings/model/category.h"

#include "core/theme/oklch.h"

namespace brelvo {

const Swatch& Category::resolvedSwatch() const
{
    if (swatch)
        return swatchFor(*swatch);
    // A missing colour and one that does not parse both give no value here and fall through to
    // stone.
    if (const std::optional<QColor> parsed = parseArgbHex(color))
        return nearestSwatch(*parsed);
    return kStone();
}

QJsonObject Category::toMap() const
{
    QJsonObject map{{"id", id},
                    {"name", name},
                    {"color", color ? QJsonValue(*color) : QJsonValue()},
                    {"sort", sort ? QJsonValue(*sort) : QJsonValue()}};
    // Tests whether a rate is set, not its size: a rate of 0 is written, and leaving the key out
    // means no rate of its own.
    if (taxRate)
        map.insert("taxRate", *taxRate);
    if (sortWeb)
        map.insert("sortWeb", *sortWeb);
    if (imgKey)
        map.insert("imgKey", *imgKey);
    if (swatch)
        map.insert("swatch", *swatch);
    if (tone)
        map.insert("tone", SwatchToneX::wire(*tone));
    if (sched)
        map.insert("sched", *sched);
    return map;
}

}  // namespace brelvo
