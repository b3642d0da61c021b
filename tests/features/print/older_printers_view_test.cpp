/*
 * Checks the page that lists a site's older printers. olderPrintersView takes an optional site and
 * whether printing has moved, and returns the page's state, its pre-print setting, its heading and
 * one row per printer. One parameterised test compares all of these for each OlderCase in the
 * table at the end. The helpers build the printers and the site, and flatten the rows to text for
 * comparison.
 */
#include "features/print/services/printers/older_printers_view.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

// The address comes from the last character of the id, which must therefore be a digit: "p1" gives
// 1 + 50, so 192.168.1.51. An empty id would make back() invalid.
Printer olderPrinter(const QString& id, const QString& name, const QString& type, QStringList categories = {})
{
    Printer printer;
    printer.id = id;
    printer.name = name;
    printer.address = "192.168.1." + QString::number(id.back().digitValue() + 50);
    printer.type = type;
    printer.categories = std::move(categories);
    return printer;
}

// The site always has the categories c1 and c2, so a printer naming any other id refers to a
// category that does not exist.
Site olderSite(QList<Printer> printers, bool prePrint = true)
{
    Site site;
    site.id = "s1";
    site.categories = {Category{.id = "c1", .name = "Coffee"}, Category{.id = "c2", .name = "Food"}};
    site.printers = std::move(printers);
    site.settings.docketsPrePrint = prePrint;
    return site;
}

// The rows as the page lists them: name, kind and what each prints.
QStringList olderRows(const OlderPrintersView& view)
{
    QStringList rows;
    for (const PrinterRowLook& row : view.rows)
        rows.append(row.printer.name + " | " + row.kind + " | " + row.prints);
    return rows;
}

// The table fills these fields by position, and three of them are adjacent bools, so a reordering
// here would compile and quietly change the cases.
struct OlderCase {
    const char* name;
    // A function rather than a value, so the site is built when its case runs and not while the
    // tests are being registered. An empty optional stands for a site not read yet.
    std::function<std::optional<Site>()> site;
    bool moved;
    bool loading;
    bool empty;
    // Unset while there is no site, which differs from a setting that is off.
    std::optional<bool> prePrint;
    QStringList rows;
    const char* movedTitle;
};

class OlderPrintersViewTable : public ::testing::TestWithParam<OlderCase> {};

TEST_P(OlderPrintersViewTable, ShowsTheStateTheSettingAndARowPerPrinterByName)
{
    const OlderCase& expected = GetParam();
    const OlderPrintersView view = olderPrintersView(expected.site(), expected.moved);
    EXPECT_EQ(view.loading, expected.loading);
    EXPECT_EQ(view.empty, expected.empty);
    EXPECT_EQ(view.prePrint, expected.prePrint);
    EXPECT_EQ(olderRows(view), expected.rows);
    EXPECT_EQ(view.movedTitle, expected.movedTitle);
}

// The first case has no site: the page is loading, which is not the same as empty. The second has
// a site without printers, so it is empty, and it is also the one with moved set, which changes
// the heading. The name of a case becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sites, OlderPrintersViewTable,
                         ::testing::Values(OlderCase{"WhileTheSiteIsRead",
                                                     [] { return std::optional<Site>(); },
                                                     false,
                                                     true,
                                                     false,
                                                     std::nullopt,
                                                     {},
                                                     "Try Registers and printers"},
                                           OlderCase{"ASiteWithoutPrinters",
                                                     [] { return std::optional<Site>(olderSite({}, false)); },
                                                     true,
                                                     false,
                                                     true,
                                                     false,
                                                     {},
                                                     "Printing now follows Registers and printers"},
                                           OlderCase{"PrintersByNameWithWhatEachPrints",
                                                     [] {
                                                         // Sizes print without needless decimals: 50 stays 50
                                                         // while 30.5 keeps its half.
                                                         Printer label = olderPrinter("p3", "Shelf", "label");
                                                         label.labelWidthMm = 50;
                                                         label.labelHeightMm = 30.5;
                                                         // Only the width is given. One side is not enough
                                                         // for a size, so the row says that it is not set.
                                                         Printer unsized = olderPrinter("p4", "Back", "label");
                                                         unsized.labelWidthMm = 50;
                                                         // The printers go in as Kitchen, Counter, Shelf,
                                                         // Back and are expected by name. Kitchen's type is
                                                         // in capitals and still shows as "Kitchen", and its
                                                         // unknown category "gone" is dropped, leaving Food.
                                                         // Counter lists no categories, which means all of
                                                         // them.
                                                         return std::optional<Site>(olderSite(
                                                             {olderPrinter("p1", "Kitchen", "KITCHEN", {"c2", "gone"}),
                                                              olderPrinter("p2", "Counter", "receipt"), label,
                                                              unsized}));
                                                     },
                                                     false,
                                                     false,
                                                     false,
                                                     true,
                                                     {"Back | Label, 192.168.1.54 | Labels: size not set",
                                                      "Counter | Receipt, 192.168.1.52 | Prints: all categories",
                                                      "Kitchen | Kitchen, 192.168.1.51 | Prints: Food",
                                                      "Shelf | Label, 192.168.1.53 | Labels: 50 x 30.5 mm"},
                                                     "Try Registers and printers"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
