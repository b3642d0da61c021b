/*
 * Flattens a MenuImportPlan into one list of items for the check screen: failed pages, tallies,
 * new categories, then each section's heading followed by its lines. menuCheckViewOf builds the
 * list and lineItem fills in a line, taking its words and tone from statusOf. A save in progress
 * is known by `progress` having a value, and it locks the controls throughout. Line items carry
 * their index in plan.lines, which leads back to the line they show.
 */
#include "features/products/services/menu_import/menu_check_view.h"

namespace brelvo::menu_import {

namespace {

// The tone follows the status alone, while the words may also depend on what the line holds: a
// noPrice line whose item has a price says "new" but stays in the danger tone.
std::pair<QString, MenuCheckTone> statusOf(const MenuLine& line)
{
    switch (line.status) {
    case MenuLineStatus::add: return {QStringLiteral("new"), MenuCheckTone::success};
    case MenuLineStatus::change:
        return {QStringLiteral("changes your item, now ")
                    + menuMoneyText(line.existing ? line.existing->price : std::nullopt),
                MenuCheckTone::warn};
    case MenuLineStatus::same: return {QStringLiteral("already in your shop"), MenuCheckTone::muted};
    case MenuLineStatus::noPrice:
        return {line.item.hasPrice() ? QStringLiteral("new") : QStringLiteral("needs a price"), MenuCheckTone::danger};
    case MenuLineStatus::twice: return {QStringLiteral("twice in the menu, kept the first"), MenuCheckTone::muted};
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new status; this return serves only a value outside the enum.
    return {};
}

// `index` is the line's place in plan.lines and makes both the key and the number. A save turns
// off the tick and the tap but leaves `ticked` as it was, so the user still sees what is being
// saved. A line that is included but cannot be saved shows unticked.
MenuCheckItem lineItem(const MenuLine& line, int index, bool saving)
{
    const auto [status, tone] = statusOf(line);
    QStringList names;
    for (const MenuChoice& choice : line.item.choices)
        names.append(choice.name);
    return {.key = QStringLiteral("line-%1").arg(index),
            .kind = MenuCheckKind::line,
            .text = line.item.name + QStringLiteral(" · ") + line.sellsAt(),
            .detail = status,
            .tone = tone,
            .choices = names.join(QStringLiteral(", ")),
            .unsure = line.item.unsure.value_or(QString()),
            .number = index,
            .enabled = line.savable() && !saving,
            .tappable = line.status != MenuLineStatus::same && line.status != MenuLineStatus::twice && !saving,
            .ticked = line.include && line.savable()};
}

}  // namespace

// Fields are compared by hand because one is left out. A field added to MenuCheckItem must be
// added here as well, or a change in it would pass as no change.
bool MenuCheckItem::looksLike(const MenuCheckItem& other) const
{
    return key == other.key && kind == other.kind && text == other.text && detail == other.detail && tone == other.tone
           && choices == other.choices && unsure == other.unsure && number == other.number && enabled == other.enabled
           && tappable == other.tappable;
}

// Reads the plan and changes nothing in it; the view is built whole on each call.
MenuCheckView menuCheckViewOf(const MenuImportPlan& plan, const QList<MenuPageFailure>& failed, bool reading,
                              std::optional<std::pair<int, int>> progress)
{
    const bool saving = progress.has_value();
    MenuCheckView view;
    // A page can be tried again only while no page is being read and no save runs.
    for (const MenuPageFailure& page : failed)
        view.items.append({.key = QStringLiteral("failed-%1").arg(page.page),
                           .kind = MenuCheckKind::failedPage,
                           .text = QStringLiteral("Page %1 could not be read: %2").arg(page.page).arg(page.reason),
                           .number = page.page,
                           .enabled = !reading && !saving});
    // Captures by reference, which holds because it is called only inside this function.
    const auto tally = [&](const QString& key, const QString& label, MenuLineStatus status, MenuCheckTone tone) {
        view.items.append(
            {.key = key, .kind = MenuCheckKind::tally, .text = label, .tone = tone, .number = plan.count(status)});
    };
    tally(QStringLiteral("menu-tally-add"), QStringLiteral("New"), MenuLineStatus::add, MenuCheckTone::success);
    tally(QStringLiteral("menu-tally-change"), QStringLiteral("Changes your existing item"), MenuLineStatus::change,
          MenuCheckTone::warn);
    tally(QStringLiteral("menu-tally-same"), QStringLiteral("Already in your shop, skipped"), MenuLineStatus::same,
          MenuCheckTone::muted);
    // The three tallies above are shown even at 0, this one only when a line needs a price. Lines
    // with the status `twice` get no tally and are told apart only by their own words.
    if (plan.count(MenuLineStatus::noPrice) > 0)
        tally(QStringLiteral("menu-tally-no-price"), QStringLiteral("Needs a price"), MenuLineStatus::noPrice,
              MenuCheckTone::danger);
    if (const QStringList fresh = plan.newCategories(); !fresh.isEmpty())
        view.items.append({.key = QStringLiteral("categories"),
                           .kind = MenuCheckKind::newCategories,
                           .text = QStringLiteral("New categories: ") + fresh.join(QStringLiteral(", "))});
    // Sections are kept in the order they are first met, which a set would lose.
    QStringList sections;
    for (const MenuLine& line : plan.lines)
        if (!sections.contains(line.section))
            sections.append(line.section);
    // as_const keeps the loop from detaching the Qt list, which could copy it.
    for (const QString& section : std::as_const(sections)) {
        view.items.append(
            {.key = QStringLiteral("section-") + section, .kind = MenuCheckKind::section, .text = section});
        for (int i = 0; i < plan.lines.size(); ++i)
            if (plan.lines[i].section == section)
                view.items.append(lineItem(plan.lines[i], i, saving));
    }
    // The number comes from toSave(), the same list MenuImportController works through, and not
    // from the ticks drawn above.
    const int count = static_cast<int>(plan.toSave().size());
    view.saveText = progress ? QStringLiteral("Saving %1 of %2…").arg(progress->first).arg(progress->second)
                             : QStringLiteral("Save %1 %2").arg(count).arg(count == 1 ? "item" : "items");
    view.canSave = !saving && count > 0;
    view.canStartAgain = !saving;
    return view;
}

}  // namespace brelvo::menu_import
