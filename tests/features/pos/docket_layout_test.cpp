/*
 * Checks the kitchen docket from the merging of cart lines down to the printed rows. DocketItems
 * merges and orders the lines, and writeDocket() turns a cart and a page into printer commands.
 * Most tests write to a CapturePrinter, which records the commands, then pick out rows or texts
 * with rowsOf() and textsOf(). One test compares a whole transcript with a golden file, and the
 * last sends its pages through the network printer's encoder. Pages whose printed date is checked
 * carry a fixed time zone, so the result does not hang on the machine's own.
 */
#include "features/pos/services/cart_printer_service/docket_layout.h"

#include "exceptions/format_exception.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "print_transcript.h"
#include "utils/double_extensions.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// In December this zone is at +13:00, the offset in docketCart()'s timestamp, so the docket prints
// the same clock time as the stamp.
const QTimeZone kAuckland("Pacific/Auckland");

// The docket prefers the staff name to the name: "Oat milk" with "OAT" prints as OAT. A staff name
// of blanks counts as none, so "Cheese" stays "Cheese".
CartItemOption docketOption(const QString& name, std::optional<QString> staffName = std::nullopt)
{
    return CartItemOption{.name = name, .staffName = staffName};
}

// The product id comes from the name, not from the line's id. Lines of one name therefore share a
// product, which the merge needs, and a product such as "p-Cake" can be looked up for its course.
CartItem docketLine(const QString& id, const QString& name, double quantity, QList<CartItemOption> options = {},
                    std::optional<QString> note = std::nullopt, std::optional<Course> course = std::nullopt)
{
    return CartItem{.id = id, .productId = QStringLiteral("p-") + name, .name = name, .note = note,
                    .price = 10 * quantity, .quantity = quantity, .options = options, .course = course};
}

Cart docketCart()
{
    Cart cart;
    cart.id = QStringLiteral("20261213200533#abCD1234");
    cart.timestamp = QStringLiteral("2026-12-14T09:05:33.000+13:00");
    cart.customer = QStringLiteral("Aroha");
    return cart;
}

// Each call uses a printer of its own, so commands of two dockets never mix.
QList<PrintCommand> docketCommands(const Cart& cart, const DocketPage& page, PrintPaper paper = PrintPaper::mm80)
{
    CapturePrinter printer(paper);
    writeDocket(printer, cart, page);
    return printer.commands();
}

// Rows keep their printed order, and commands of other kinds drop out. A test can thus step from
// an item's row to the options row below it.
QList<RowCommand> rowsOf(const QList<PrintCommand>& commands)
{
    QList<RowCommand> rows;
    for (const PrintCommand& command : commands) {
        if (const auto* row = std::get_if<RowCommand>(&command))
            rows.append(*row);
    }
    return rows;
}

QStringList textsOf(const QList<PrintCommand>& commands)
{
    QStringList texts;
    for (const PrintCommand& command : commands) {
        if (const auto* text = std::get_if<TextCommand>(&command))
            texts.append(text->text);
    }
    return texts;
}

}  // namespace

TEST(DocketItems, MergeTheSameDishAndOrderByCourseThenName)
{
    const QList<CartItem> lines{
        docketLine("1", "Soup", 1, {}, std::nullopt, Course::starter),
        docketLine("2", "Flat white", 1, {docketOption("Oat milk", "OAT")}),
        docketLine("3", "Flat white", 2, {docketOption("Oat milk", "OAT")}),
        docketLine("4", "Flat white", 1, {docketOption("Oat milk", "OAT")}, QStringLiteral("extra hot")),
        docketLine("5", "Burger", 1, {docketOption("Take Away"), docketOption("Cheese", "  ")}),
        docketLine("6", "Cake", 1),
        CartItem{.id = "7", .productId = "SYS#VOUCHER", .name = "Gift voucher", .quantity = 1},
        docketLine("8", "Steak", 1.5),
    };
    Product cake;
    cake.id = "p-Cake";
    cake.course = Course::dessert;
    Product steak;
    steak.id = "p-Steak";
    steak.course = Course::main;
    // Soup has no course as a product, so the map gets two entries for three products. The soup
    // line brings its own course, starter.
    Product soup;
    soup.id = "p-Soup";
    const QHash<QString, Course> courses = productCourses({cake, steak, soup});
    EXPECT_EQ(courses.size(), 2);
    const QList<DocketItem> items = DocketItems::fromCartItems(lines, courses).items;

    QStringList described;
    for (const DocketItem& item : items)
        described.append(item.toString());
    // Dishes without a course come first, then starter, main and dessert, by name within each. Of
    // the two flat whites, the one without a note leads.
    EXPECT_EQ(described, (QStringList{
                             "DocketItem(name: Burger, quantity: 1.0, options: Cheese, takeaway: true, note: null)",
                             "DocketItem(name: Flat white, quantity: 3.0, options: OAT, takeaway: false, note: null)",
                             "DocketItem(name: Flat white, quantity: 1.0, options: OAT, takeaway: false, note: extra hot)",
                             "DocketItem(name: Soup, quantity: 1.0, options: , takeaway: false, note: null)",
                             "DocketItem(name: Steak, quantity: 1.5, options: , takeaway: false, note: null)",
                             "DocketItem(name: Cake, quantity: 1.0, options: , takeaway: false, note: null)",
                         }));
    EXPECT_EQ(items[4].course, Course::main) << "a product's course fills in for a line without one";
}

TEST(DocketItems, TakeawayLabelsInAnyCaseAndSpacing)
{
    // Letter case and spaces do not count, but the whole label must match: "Take away later" below
    // remains an ordinary option.
    for (const char* label : {"takeaway", "Take Away", "T A K E A W A Y", "TAKEAWAY"}) {
        const QList<DocketItem> items =
            DocketItems::fromCartItems({docketLine("1", "Pie", 1, {docketOption(label)})}).items;
        ASSERT_EQ(items.size(), 1);
        EXPECT_TRUE(items[0].takeaway) << label;
        EXPECT_EQ(items[0].options, QString()) << label;
    }
    EXPECT_FALSE(DocketItems::fromCartItems({docketLine("1", "Pie", 1, {docketOption("Take away later")})}).items[0].takeaway);
}

TEST(DocketLayout, GoldenDocketOfTheKitchen)
{
    Cart cart = docketCart();
    cart.table = RestaurantTable{.id = "t5", .name = "Table 5"};
    cart.fulfilment = Fulfilment{.type = FulfilmentType::dineIn, .wantedBy = QStringLiteral("12:30")};
    cart.note = QStringLiteral("Birthday, bring candles");
    DocketPage page;
    // The page mixes what changes the layout: two lines that merge, takeaway, a note, dishes of
    // several courses, two mains under one course, and a fractional quantity that needs a wider
    // column.
    page.items = {
        docketLine("1", "Flat white", 1, {docketOption("Oat milk", "OAT"), docketOption("Takeaway")}),
        docketLine("2", "Flat white", 1, {docketOption("Oat milk", "OAT"), docketOption("Takeaway")}),
        docketLine("3", "Soup", 2, {}, QStringLiteral("no croutons"), Course::starter),
        docketLine("4", "Steak", 1, {docketOption("Medium rare")}, std::nullopt, Course::main),
        docketLine("5", "Fish", 1.5, {}, std::nullopt, Course::main),
        docketLine("6", "Pavlova", 1, {}, std::nullopt, Course::dessert),
    };
    page.cancelItems = {docketLine("7", "Chips", 1)};
    page.printTemplate = PrintTemplate{.title = QStringLiteral("KITCHEN"), .header = QStringLiteral("Brelvo Cafe"),
                                       .footer = QStringLiteral("Thank you"), .linesAtTop = 2};
    page.heading = QStringLiteral("Hot kitchen");
    page.copy = true;
    page.printedBy = QStringLiteral("Mere");
    page.zone = kAuckland;
    // The whole transcript is compared, so a change in the order or style of a command shows up
    // here even where the single checks below still pass.
    test::expectGolden("features/pos/golden/docket_kitchen_copy.txt", test::printTranscript(docketCommands(cart, page)));
}

TEST(DocketLayout, DineInAtATablePrintsTheTableAndTheDetailsButNoTypeLine)
{
    Cart cart = docketCart();
    cart.table = RestaurantTable{.id = "t5", .name = "Table 5"};
    cart.fulfilment = Fulfilment{.type = FulfilmentType::dineIn, .phone = QStringLiteral("021 555")};
    // The page has no items: the table and the customer's details come from the cart alone.
    DocketPage page{.zone = kAuckland};
    const QStringList texts = textsOf(docketCommands(cart, page));
    EXPECT_TRUE(texts.contains("TABLE: Table 5"));
    EXPECT_TRUE(texts.contains("Phone: 021 555"));
    EXPECT_FALSE(texts.contains("DINE-IN - TABLE 5"));

    // Without a table the type line appears, with the delivery name added in capitals.
    cart.table.reset();
    cart.fulfilment = Fulfilment{.type = FulfilmentType::delivery, .deliveryName = QStringLiteral("Courier")};
    EXPECT_TRUE(textsOf(docketCommands(cart, page)).contains("DELIVERY - COURIER"));
}

TEST(DocketLayout, CancelsOnlyFollowTheRuleDirectly)
{
    DocketPage page{.cancelItems = {docketLine("1", "Chips", 2)}, .zone = kAuckland};
    const QList<PrintCommand> commands = docketCommands(docketCart(), page);
    // The search compares the whole command, so the banner must match in its blanks, style and
    // size as well as in its word.
    const auto banner = std::find(commands.begin(), commands.end(),
                                  PrintCommand(TextCommand{" CANCEL ", {.bold = true, .reverse = true, .align = PrintAlign::center, .height = 2, .width = 2}}));
    ASSERT_NE(banner, commands.end());
    // With nothing to make, no item row stands between the rule and the banner.
    EXPECT_TRUE(std::holds_alternative<HrCommand>(*(banner - 1)));
}

TEST(DocketLayout, QuantityColumnGrowsWithItsTextAndHoldsItWholeBesideTheName)
{
    // Widths are shares of a row of 12. In each case quantity and name together take 10, as in 1 +
    // 9, 5 + 5 and 6 + 4, which leaves 2 for the third column; a longer quantity takes its room
    // from the name.
    struct Case {
        double quantity;
        int quantityWidth;
        int nameWidth;
    };
    for (const Case& c : {Case{2, 1, 9}, Case{1.5, 5, 5}, Case{12345.678, 5, 5}, Case{1234567.125, 6, 4}}) {
        DocketPage page{.items = {docketLine("1", "Chips", c.quantity, {docketOption("Salt")})}, .zone = kAuckland};
        const QList<RowCommand> rows = rowsOf(docketCommands(docketCart(), page));
        // The text alone would not be enough to find the row; the three columns mark it as the
        // item's own.
        const auto item = std::find_if(rows.begin(), rows.end(), [](const RowCommand& row) {
            return row.columns.size() == 3 && row.columns[1].text == "Chips";
        });
        ASSERT_NE(item, rows.end()) << c.quantity;
        EXPECT_EQ(item->columns[0].text, quantityAsString(c.quantity));
        EXPECT_EQ(item->columns[0].width, c.quantityWidth) << c.quantity;
        EXPECT_EQ(item->columns[1].width, c.nameWidth) << c.quantity;
        // The options row comes directly after its item and has two columns, which must again fill
        // the 12.
        const RowCommand& options = *(item + 1);
        EXPECT_EQ(options.columns[0].width + options.columns[1].width, 12);
        EXPECT_EQ(options.columns[1].text, "Salt");
    }
}

TEST(DocketLayout, FooterNamesWhoTookAcceptedOrReprintedTheOrder)
{
    struct Case {
        std::optional<OrderSource> source;
        bool copy;
        std::optional<QString> printedBy;
        std::optional<QString> label;
    };
    // A copy outranks the source: the online order says "Accepted by" on its first print and
    // "Printed again by" on a copy. Without a name the line is left out whatever the source.
    const Case cases[] = {
        {std::nullopt, false, QStringLiteral("Mere"), QStringLiteral("Taken by")},
        {OrderSource::online, false, QStringLiteral("Mere"), QStringLiteral("Accepted by")},
        {OrderSource::online, true, QStringLiteral("Mere"), QStringLiteral("Printed again by")},
        {OrderSource::pos, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Cart cart = docketCart();
        cart.source = c.source;
        DocketPage page{.copy = c.copy, .printedBy = c.printedBy, .zone = kAuckland};
        const QList<RowCommand> rows = rowsOf(docketCommands(cart, page));
        const RowCommand& last = rows.last();
        if (c.label) {
            EXPECT_EQ(last.columns[0].text, *c.label);
            EXPECT_EQ(last.columns[1].text, "Mere");
        } else {
            EXPECT_EQ(last.columns[0].text, "Order date");
        }
        // The date row is the last one, or the last but one when a name follows it; hence the step
        // back of 1 or 2.
        EXPECT_EQ(rows[rows.size() - (c.label ? 2 : 1)].columns[1].text, "14-Dec-2026, 09:05:33");
    }
}

TEST(DocketLayout, SystemProductsOnlyGiveNoItemRows)
{
    DocketPage page{.items = {CartItem{.id = "1", .productId = "SYS#ACCOUNT", .name = "Account payment", .quantity = 1}},
                    .zone = kAuckland};
    const QList<PrintCommand> commands = docketCommands(docketCart(), page);
    // Were the system product printed, its row would come between the first rule and the next.
    const auto firstRule = std::find_if(commands.begin(), commands.end(),
                                        [](const PrintCommand& c) { return std::holds_alternative<HrCommand>(c); });
    ASSERT_NE(firstRule, commands.end());
    EXPECT_TRUE(std::holds_alternative<HrCommand>(*(firstRule + 1))) << "nothing between the two rules";
}

TEST(DocketLayout, ATimeStampThatIsNoDateFailsBeforeAnythingIsWritten)
{
    Cart cart = docketCart();
    cart.timestamp = QStringLiteral("yesterday");
    // The printer is made here rather than in docketCommands(), because the exception would take
    // that function's printer with it and nothing could be checked afterwards.
    CapturePrinter printer(PrintPaper::mm80);
    EXPECT_THROW(writeDocket(printer, cart, DocketPage{.items = {docketLine("1", "Pie", 1)}}), FormatException);
    EXPECT_TRUE(printer.commands().isEmpty());
}

TEST(DocketLayout, PrintedByTheStaffMemberElseTheSignedInUser)
{
    // Names are trimmed, and one that is blank counts as missing. The search goes from the staff
    // member to the user's name and then the first name, so "  " leads on to " Sam ", printed as
    // "Sam". With neither a staff member nor a user there is no name at all.
    AppUser user;
    user.name = QStringLiteral("  ");
    user.firstName = QStringLiteral(" Sam ");
    EXPECT_EQ(docketPrintedBy(StaffEntry{.id = "s1", .name = " Mere "}, user), "Mere");
    EXPECT_EQ(docketPrintedBy(StaffEntry{.id = "s1", .username = "  "}, user), "Sam");
    EXPECT_EQ(docketPrintedBy(std::nullopt, user), "Sam");
    user.name = QStringLiteral("Samuel");
    EXPECT_EQ(docketPrintedBy(std::nullopt, user), "Samuel");
    EXPECT_EQ(docketPrintedBy(std::nullopt, std::nullopt), std::nullopt);
}

TEST(DocketLayout, EveryRowIsOneTheNetworkPrinterTakes)
{
    // The printer refuses a row whose widths are not 1 to 12 adding up to 12; unconnected, it
    // still encodes every command.
    Cart cart = docketCart();
    cart.fulfilment = Fulfilment{.type = FulfilmentType::delivery, .address = Address{.line1 = QStringLiteral("5 High St")}};
    // The quantities run from one digit to twelve with a fraction, past the widths checked above.
    // Each is used on an item and on a cancelled line, so both kinds of row meet the limit, on
    // both paper widths.
    for (double quantity : {1.0, 1.5, 12345.678, 1234567.125, 123456789012.5}) {
        DocketPage page{.items = {docketLine("1", "Chips", quantity, {docketOption("Salt")}, QStringLiteral("crispy"))},
                        .cancelItems = {docketLine("2", "Pie", quantity)},
                        .printedBy = QStringLiteral("Mere"),
                        .zone = kAuckland};
        for (PrintPaper paper : {PrintPaper::mm80, PrintPaper::mm58}) {
            EscPosPrinter printer(paper);
            EXPECT_NO_THROW(writeDocket(printer, cart, page)) << quantity;
        }
    }
}
