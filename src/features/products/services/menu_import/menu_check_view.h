#pragma once

// The check list of a read menu, piece by piece as it shows: the pages that did not read, the
// tallies, the new categories, and each section's heading over its lines (a line's tick, whether
// a tap fixes it, its status said in words and tone), with the save button's words.

#include "features/products/services/menu_import/menu_import_plan.h"
#include "features/products/services/menu_import/menu_reader.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace brelvo::menu_import {

enum class MenuCheckKind { failedPage, tally, newCategories, section, line };
// The tone a status is said in; the screen takes its colour from the theme.
enum class MenuCheckTone { none, success, warn, muted, danger };

struct MenuCheckItem {
    QString key;  // stable for the plan: "failed-2", "menu-tally-add", "section-Coffee", "line-3"
    MenuCheckKind kind = MenuCheckKind::line;
    QString text;    // the line's title, a tally's label, a heading, a failure's sentence
    QString detail;  // a line's status
    MenuCheckTone tone = MenuCheckTone::none;
    QString choices;        // a line's choices, joined
    QString unsure;         // what the reader was unsure of
    int number = 0;         // a page, a tally's count or a line's index
    bool enabled = true;    // a page's "Read it again", a line's tick
    bool tappable = false;  // a line that opens its fix
    bool ticked = false;    // set on the tick in place, so it is not part of what a line looks like

    // The same widget shows it: all but the tick.
    bool looksLike(const MenuCheckItem& other) const;
};

struct MenuCheckView {
    QList<MenuCheckItem> items;
    QString saveText;  // "Save 3 items", "Saving 1 of 3…"
    bool canSave = false;
    bool canStartAgain = true;
};

// `progress` is a save's done and total while it runs; `reading` a page read again.
MenuCheckView menuCheckViewOf(const MenuImportPlan& plan, const QList<MenuPageFailure>& failed, bool reading,
                              std::optional<std::pair<int, int>> progress);

}  // namespace brelvo::menu_import
