#pragma once

// What every picture test holds its screen to, as staff at a counter meet it: every control a
// target a thumb can hit, no text smaller than the theme's smallest role or cut by its widget,
// and colours that read on what lies under them. The check walks the visible widgets under a
// root and measures what the root's own picture shows.

#include "artifacts.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QWidget>


namespace brelvo::test {

namespace screenCheck {
inline constexpr int kTarget = 48;              // the least width and height of a control
inline constexpr double kTextContrast = 4.5;    // text against what lies under it
inline constexpr double kGraphicContrast = 3;   // icons and status marks against theirs
}  // namespace screenCheck

// A widget that paints its text itself over a fill of its own (a badge inside a taller control)
// says so with the property "paintsOwnText": its contrast is then measured on its pixels. One
// whose text ends in an ellipsis on purpose says so with "elides", and an icon that only adorns
// a text beside it (nothing a person needs to see to use the screen) with "decorative".
//
// One sentence per fault, naming the widget's class, its object name and its nearest named
// ancestor: a control under 48 × 48, a text below the theme's smallest role, a text cut by
// its widget, a text or icon whose contrast is below the ratios above. `picture` is the root
// drawn as it is now (its `grab()`).
QStringList screenProblems(QWidget& root, const QImage& picture);

// A problem as the list of known ones names it: the screen's name, then the sentence with its
// measures and colours left out, so a pixel more or less does not make it a new one.
QString problemKey(const QString& screen, const QString& problem);

// Grabs `root`, once the layouts' posted requests have run (as staff see it a moment later), to
// the artifacts folder (artifacts.h) as <name>.png, writes each problem of `screenProblems` to
// screen_problems/<name>.txt there, and fails the running test on a problem that
// tests/support/screen_problems_known.txt does not list (the screens not yet brought to the
// check: the list only ever shrinks), and when the application carries no theme (the picture
// would show what no member of staff sees). Gives the picture, for tests that look at its pixels.
QImage expectScreenshot(QWidget& root, const QString& name);

// A window painted in the canvas colour, as the shell paints it behind every page: a page
// pictured alone would otherwise show on the platform's default window colour.
inline void paintCanvas(QWidget& window, const QColor& canvas)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, canvas);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

}  // namespace brelvo::test
