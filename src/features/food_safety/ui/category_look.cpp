/*
 * Turns the icon key and colour name of a category into a glyph and a theme colour, and draws a
 * glyph into a box. One table serves both the list of keys and the glyph lookup, so the two cannot
 * disagree. Colours are taken from the theme of the widget passed in and are not kept between
 * calls. A missing or unknown key falls back to a fixed look instead of failing.
 */
#include "features/food_safety/ui/category_look.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"

#include <QPainter>

#include <algorithm>

namespace brelvo {

namespace {

// A list and not a map, because categoryIconKeys hands the keys out in this order; moving a row
// reorders them there too.
const QList<QPair<QString, char16_t>>& iconTable()
{
    static const QList<QPair<QString, char16_t>> table{
        {QStringLiteral("category"), kCategoryGlyph},
        {QStringLiteral("checklist"), 0xe6b1},
        {QStringLiteral("task"), 0xe2e6},
        {QStringLiteral("thermostat"), 0xf076},
        {QStringLiteral("fridge"), 0xeb3b},
        {QStringLiteral("fire"), 0xef55},
        {QStringLiteral("kitchen"), 0xeb47},
        {QStringLiteral("restaurant"), 0xe56c},
        {QStringLiteral("cleaning"), 0xf0ff},
        {QStringLiteral("pest"), 0xf0fa},
        {QStringLiteral("delivery"), 0xe558},
        {QStringLiteral("people"), 0xe7fb},
        {QStringLiteral("science"), 0xea4b},
        {QStringLiteral("warning"), 0xe002},
        {QStringLiteral("event"), 0xe878},
        {QStringLiteral("document"), 0xe873},
        {QStringLiteral("review"), 0xe8f4},
    };
    return table;
}

}  // namespace

const QStringList& categoryIconKeys()
{
    // Filled on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList keys = [] {
        QStringList all;
        for (const auto& [key, icon] : iconTable())
            all.append(key);
        return all;
    }();
    return keys;
}

char16_t categoryIconFor(const std::optional<QString>& key)
{
    // The match is exact, case included: "fridge" finds its glyph, while "Fridge" or an empty key
    // runs through the table to the fallback.
    if (key)
        for (const auto& [name, icon] : iconTable())
            if (name == *key)
                return icon;
    return kCategoryGlyph;
}

void paintGlyphIn(QPainter& painter, char16_t glyph, const QRectF& box, const QColor& colour)
{
    // A box of 40 by 24.5 gives a side of 24.5 and a font size of 24, as the cast drops the
    // fraction.
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setFont(iconFont(static_cast<int>(side)));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
    painter.restore();
}

QMap<QString, QColor> categoryColors(const QWidget* context)
{
    const PosTokens& tokens = PosTokensContext::of(context);
    // Eight names share four theme colours, so "green" and "teal" look the same.
    return {{QStringLiteral("blue"), tokens.accent},    {QStringLiteral("green"), tokens.success},
            {QStringLiteral("teal"), tokens.success},   {QStringLiteral("purple"), tokens.accent},
            {QStringLiteral("orange"), tokens.warn},    {QStringLiteral("brown"), tokens.warn},
            {QStringLiteral("indigo"), tokens.accent},  {QStringLiteral("grey"), tokens.inkMuted}};
}

QColor defaultCategoryColor(const QWidget* context)
{
    return PosTokensContext::of(context).inkMuted;
}

QColor categoryColorFor(const QWidget* context, const std::optional<QString>& key)
{
    if (key) {
        const QMap<QString, QColor> colours = categoryColors(context);
        const auto found = colours.constFind(*key);
        if (found != colours.constEnd())
            return *found;
    }
    return defaultCategoryColor(context);
}

}  // namespace brelvo
