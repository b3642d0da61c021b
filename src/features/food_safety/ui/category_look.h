#pragma once

// How a form category looks wherever food safety shows one: the picture of its icon key and the
// theme colour of its colour name.


#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace brelvo {

// The icon keys a category may store, in the order the category editor offers them.
const QStringList& categoryIconKeys();
// The picture of a key, a glyph of the icon font (`glyphIcon` makes it an icon); none or a key
// outside the list: the "category" picture.
char16_t categoryIconFor(const std::optional<QString>& key);
inline constexpr char16_t kCategoryGlyph = 0xe574;
// Draws a glyph of the icon font centred in `box`, as large as its shorter side.
void paintGlyphIn(QPainter& painter, char16_t glyph, const QRectF& box, const QColor& colour);

// Colour names to the theme's colours, read from the theme of `context` each time.
QMap<QString, QColor> categoryColors(const QWidget* context);
// The muted text colour: for a missing name or one outside the table.
QColor defaultCategoryColor(const QWidget* context);
QColor categoryColorFor(const QWidget* context, const std::optional<QString>& key);

}  // namespace brelvo
