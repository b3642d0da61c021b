/*
 * Follows a photographed or pasted menu on its way to becoming products, one stage to a group of
 * tests. JSON text goes through menuJson into MenuFile, which trims names, drops nameless choices
 * and reads prices leniently. MenuReader asks a model for that JSON page by page, and a scripted
 * provider plays the model here, so replies and failures come in a set order. MenuImportPlan then
 * compares the read lines with the catalogue and turns the wanted ones into products, and
 * menuCheckViewOf lays the plan out as the list staff tick before saving. Later stages build their
 * input with the earlier ones, so a reading fault can also show up as a plan or check list
 * failure.
 */
#include "run_task.h"
#include "scripted_llm_provider.h"

#include "exceptions/format_exception.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/products/model/menu_file.h"
#include "features/products/services/menu_import/menu_check_view.h"
#include "features/products/services/menu_import/menu_import_plan.h"
#include "features/products/services/menu_import/menu_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace menu_import;

// A literal that does not parse marks the test as failed but does not stop it: the null document
// is not an object, so an empty array is returned and the caller carries on.
QJsonValue menuJson(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    // An array is passed through as it is, so that the case `[1]` reaches MenuFile::fromJson and
    // is refused there.
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// ---- The menu file ------------------------------------------------------------------------------

TEST(MenuFileReading, ReadsWhatItCanAndSkipsWhatHasNoName)
{
    // The text mixes good entries with ones of the wrong type. A nameless section or item would
    // raise a fault, so the nameless entries here sit among sizes and choices, where they are
    // dropped instead.
    const MenuFile file = MenuFile::fromJson(menuJson(R"({"sections": [
        {"name": " Drinks ", "items": [
            {"name": 7, "price": "$4.50", "desc": "  ", "unsure": " smudged "},
            {"name": "Latte", "sizes": {"options": [{"name": "Small", "price": 4.5}, {"name": "Large"}, {"name": " "}]},
             "choices": [{"name": "Milk", "mustChoose": true, "options": [{"name": "Oat", "price": 0.8}, {"name": "Soy"}, {}]},
                         {"name": "Extra shot", "price": "0,50", "mustChoose": "true"}, {"price": 1}, 3]},
            {"name": "Pot", "price": "1,250.00", "sizes": "big", "choices": "none"}]},
        {"name": "Food"},
        {"name": "Sides", "items": "none"}]})"));
    // An ASSERT, since the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(file.sections.size(), 3);
    EXPECT_EQ(file.sections[0].name, "Drinks");
    // A section without "items" and one whose "items" is a text both come out with an empty list,
    // not as a fault.
    EXPECT_TRUE(file.sections[1].items.isEmpty());
    EXPECT_TRUE(file.sections[2].items.isEmpty());
    const MenuItem& seven = file.sections[0].items[0];
    EXPECT_EQ(seven.name, "7");
    EXPECT_EQ(seven.price, 4.5);
    EXPECT_EQ(seven.desc, std::nullopt);
    EXPECT_EQ(seven.unsure, "smudged");
    const MenuItem& latte = file.sections[0].items[1];
    // The sizes are dereferenced next, so the test has to stop here if they were not read.
    ASSERT_TRUE(latte.sizes.has_value());
    // The sizes object carries no name of its own, so "Size" is filled in.
    EXPECT_EQ(latte.sizes->name, "Size");
    // The option named with a single blank is dropped, while Large stays without a price.
    EXPECT_EQ(latte.sizes->options, (QList<MenuPrice>{{"Small", 4.5}, {"Large", std::nullopt}}));
    // The item has no price itself and Large has none either, so it does not count as priced, yet
    // fromPrice still finds the 4.5 of Small.
    EXPECT_FALSE(latte.hasPrice());
    EXPECT_EQ(latte.fromPrice(), 4.5);
    // Four entries go in and two come out: `{"price": 1}` has no name and 3 is not an object.
    ASSERT_EQ(latte.choices.size(), 2);
    EXPECT_TRUE(latte.choices[0].mustChoose);
    EXPECT_EQ(latte.choices[0].options, (QList<MenuPrice>{{"Oat", 0.8}, {"Soy", std::nullopt}}));
    // The text "true" is not taken for the boolean, so this choice stays optional.
    EXPECT_FALSE(latte.choices[1].mustChoose);
    EXPECT_EQ(latte.choices[1].price, 0.5);
    const MenuItem& pot = file.sections[0].items[2];
    // With both a comma and a point in "1,250.00" the reading gives no price at all, neither 1.25
    // nor 1250.
    EXPECT_EQ(pot.price, std::nullopt);
    EXPECT_FALSE(pot.sizes.has_value());
    EXPECT_TRUE(pot.choices.isEmpty());
}

TEST(MenuFileReading, FaultsSayWhichPartIsWrong)
{
    // Positions in the messages count from one. Once a section's name is known it replaces the
    // number, as in "Drinks, item 1".
    const std::pair<const char*, const char*> cases[] = {
        {R"([1])", "A menu file is a JSON object"},
        {R"({"sections": 5})", "The menu file needs a \"sections\" list"},
        {R"({"sections": [{"name": "A"}, 3]})", "Section 2 is not an object"},
        {R"({"sections": [{"name": "  "}]})", "Section 1 has no name"},
        {R"({"sections": [{"name": "Drinks", "items": [{"name": ""}]}]})", "Drinks, item 1 has no name"},
        {R"({"sections": [{"name": "Breakfast", "items": [{"name": "a"}, {"name": "b"}, "c"]}]})",
         "Breakfast, item 3 is not an object"},
    };
    for (const auto& [json, message] : cases) {
        try {
            MenuFile::fromJson(menuJson(json));
            // Reached when fromJson returns normally, which for these inputs is itself the
            // failure. An exception of another type is not caught here and fails the test as well.
            ADD_FAILURE() << json;
        } catch (const FormatException& error) {
            EXPECT_EQ(error.userMessage(), message);
        }
    }
    // An empty list is a valid menu with no sections, unlike a "sections" value that is not a
    // list.
    EXPECT_TRUE(MenuFile::fromJson(menuJson(R"({"sections": []})")).sections.isEmpty());
}

TEST(MenuFileReading, PricesReadFromNumbersAndTexts)
{
    // One comma before two digits is a decimal comma, so "4,50" is 4.5, and words after the amount
    // are ignored. A range such as "12-15" is not cut down to its first number. Negative amounts
    // are read as they stand; it is the plan that later treats a negative item price as no price.
    const std::pair<QJsonValue, std::optional<double>> cases[] = {
        {4, 4.0}, {"4.5", 4.5}, {"$4.50 each", 4.5}, {"4,50", 4.5}, {"-2", -2.0}, {-1, -1.0}, {"1,250.00", std::nullopt},
        {"POA", std::nullopt}, {"12-15", std::nullopt}, {true, std::nullopt}, {QJsonValue::Null, std::nullopt},
    };
    // The value is wrapped in an array for the failure message because a QJsonDocument holds an
    // object or an array, not a bare value.
    for (const auto& [value, read] : cases)
        EXPECT_EQ(menuMoney(value), read) << QJsonDocument(QJsonArray{value}).toJson().toStdString();
}

// ---- The reader ---------------------------------------------------------------------------------

ToolCall menuWrite(const char* json)
{
    // The arguments must be an object: toObject turns an array into an empty object without
    // complaint.
    return ToolCall{"t1", MenuReader::kToolName, menuJson(json).toObject()};
}

// The bytes are no real picture. They differ from page to page so that a test can tell which photo
// a call carried.
MenuPage photoPage(const char* bytes)
{
    // No text and one attachment makes a photo page; a pasted page is the reverse, a text with no
    // attachments.
    return MenuPage{std::nullopt, {ChatAttachment{"image", "image/jpeg", QByteArray(bytes)}}};
}

TEST(MenuReading, PagesReadTogetherMergeBySectionAndAFailedPageIsNamed)
{
    // Replies are used up in order, one for each page: the first page reads well, the second
    // fails, and the third answers with two tool calls and some text. The empty second call must
    // not wipe out what the first one brought.
    test::ScriptedLlmProvider model({
        test::ScriptedLlmProvider::tools({menuWrite(R"({"sections": [{"name": "Mains", "items": [{"name": "Pie", "price": 7}]},
                                                                     {"name": "Drinks", "items": [{"name": "Tea", "price": 3}]}]})")}),
        test::ScriptedLlmProvider::failure(BedrockException(QStringLiteral("The model is busy"))),
        test::ScriptedLlmProvider::tools({menuWrite(R"({"sections": [{"name": " drinks ", "items": [{"name": "Coffee", "price": 4}]},
                                                                     {"name": "Desserts", "items": [{"name": "Cake", "price": 6}]}]})"),
                                          menuWrite(R"({"sections": []})")},
                                         "Here it is"),
    });
    MenuReader reader(model);
    const MenuReading reading = test::runTask(reader.read({photoPage("1"), photoPage("2"), photoPage("3")}));
    QStringList shown;
    for (const MenuSection& section : reading.file.sections) {
        QStringList items;
        for (const MenuItem& item : section.items)
            items.append(item.name);
        // Sections are written as "name: items" so that one comparison checks the names, the order
        // and the merging together.
        shown.append(section.name + ": " + items.join(", "));
    }
    // " drinks " from page 3 joins "Drinks" from page 1 despite its blanks and small letter. The
    // merged section keeps the place and spelling it had first, and its items follow in page
    // order.
    EXPECT_EQ(shown, (QStringList{"Mains: Pie", "Drinks: Tea, Coffee", "Desserts: Cake"}));
    ASSERT_EQ(reading.failed.size(), 1);
    // Pages are numbered from one, so the second photo is page 2. Its failure does not lose the
    // pages around it.
    EXPECT_EQ(reading.failed[0].page, 2);
    EXPECT_EQ(reading.failed[0].reason, "The menu could not be read: The model is busy");

    // Three pages make three calls, so the failed page was not tried a second time.
    ASSERT_EQ(model.calls().size(), 3);
    const auto& call = model.calls()[1];
    EXPECT_EQ(call.surface, "menuImport");
    EXPECT_EQ(call.system, MenuReader::systemPrompt());
    // Pins the prompt at twelve lines, so a line added or lost by accident shows here.
    EXPECT_EQ(call.system.split('\n').size(), 12);
    ASSERT_EQ(call.tools.size(), 1);
    EXPECT_EQ(call.tools[0].name, "menu.write");
    ASSERT_EQ(call.messages.size(), 1);
    // The tool is registered as "menu.write" but the message to the model calls it "menu_write";
    // the two spellings are checked apart.
    EXPECT_EQ(call.messages[0].text, "Here is the menu. Write it out with menu_write.");
    // Call 1 belongs to page 2, the one that failed, and it carried that page's photo and no
    // other.
    EXPECT_EQ(call.messages[0].attachments, photoPage("2").attachments);
}

TEST(MenuReading, APastedPageSendsItsTextAndEveryPageFailingRaisesTheFirst)
{
    // Neither page gives a menu: the first reply has no tool call and the second is an error.
    test::ScriptedLlmProvider model({test::ScriptedLlmProvider::text("I can't see a menu"),
                                     test::ScriptedLlmProvider::failure(BedrockException(QStringLiteral("offline")))});
    MenuReader reader(model);
    try {
        test::runTask(reader.read({MenuPage{QString("  Pie $7\n"), {}}, photoPage("2")}));
        ADD_FAILURE() << "nothing was raised";
    } catch (const MenuReadException& error) {
        // With no page left to show, the reader raises an exception, and it is the first page's
        // reason that staff see, not "offline" from the second.
        EXPECT_EQ(error.userMessage(), "This page didn't read as a menu. Try a clearer photo, or paste the text.");
    }
    // The pasted text follows after an empty line exactly as given, with its leading blanks and
    // its line end.
    EXPECT_EQ(model.calls()[0].messages[0].text,
              "Here is the menu, as text. Write it out with menu_write.\n\n  Pie $7\n");
    EXPECT_TRUE(model.calls()[0].messages[0].attachments.isEmpty());

    // The tool is called this time, but its second section has no name, so the fault from
    // MenuFile::fromJson ends up inside the message, between brackets.
    test::ScriptedLlmProvider broken({test::ScriptedLlmProvider::tools({menuWrite(R"({"sections": [{"name": "A"}, {}]})")})});
    MenuReader strict(broken);
    try {
        test::runTask(strict.readOne(photoPage("1")));
        ADD_FAILURE() << "nothing was raised";
    } catch (const MenuReadException& error) {
        EXPECT_EQ(error.userMessage(), "The menu came back unreadable (Section 2 has no name). Try again.");
    }
}

// ---- The plan -----------------------------------------------------------------------------------

Product menuProduct(const QString& id, const QString& name, std::optional<double> price)
{
    // Fields not set here keep their defaults, so such a product has no category, sizes or
    // options.
    Product product;
    product.id = id;
    product.name = name;
    product.price = price;
    return product;
}

TEST(MenuPlan, EachLineIsNewAChangeTheSameUnpricedOrTwice)
{
    // Lines are numbered straight through the sections: 0 to 5 are Coffee, 6 and 7 the first
    // brunch, 8 the second. The indexes used below rest on that order.
    const MenuFile file = MenuFile::fromJson(menuJson(R"({"sections": [
        {"name": "Coffee", "items": [{"name": "flat  white", "price": 4.50}, {"name": "Latte", "price": 4.504},
                                     {"name": "Mocha", "price": 4.51}, {"name": "Chai", "price": 5}, {"name": "Soup"},
                                     {"name": "Refund", "price": -1, "choices": [{"name": "Less ice", "price": -1}]}]},
        {"name": "brunch", "items": [{"name": "Flat White", "price": 9}, {"name": "Eggs", "price": 12}]},
        {"name": "Brunch", "items": [{"name": "Toast", "price": 12.5}]}]})"));
    // These prices decide the statuses. Latte at 4.504 is the same as 4.5 to the cent, Mocha at
    // 4.51 is one cent off, and chai has no price yet, so a menu price counts as a change.
    const QList<Product> catalogue{menuProduct("p1", "Flat White", 4.5), menuProduct("p2", "Latte", 4.5),
                                   menuProduct("p3", "Mocha", 4.5), menuProduct("p4", "chai", std::nullopt)};
    Category coffee{.id = "c1", .name = "COFFEE"};
    MenuImportPlan plan = MenuImportPlan::build(file, {coffee}, catalogue);
    QList<MenuLineStatus> statuses;
    for (const MenuLine& line : plan.lines)
        statuses.append(line.status);
    using S = MenuLineStatus;
    EXPECT_EQ(statuses, (QList<S>{S::same, S::same, S::change, S::change, S::noPrice, S::noPrice, S::twice, S::add, S::add}));
    EXPECT_EQ(plan.lines[6].existing->id, "p1");
    // The numbers are positions in plan.lines: the two changes and the two new items.
    EXPECT_EQ(plan.toSave(), (QList<int>{2, 3, 7, 8}));
    // "Coffee" meets the existing "COFFEE", and "brunch" and "Brunch" make one new category under
    // the spelling that came first.
    EXPECT_EQ(plan.newCategories(), QStringList{"brunch"});
    EXPECT_EQ(plan.count(S::noPrice), 2);
    EXPECT_EQ(plan.lines[5].sellsAt(), "no price");
    // Cents are written when there are some: 12.5 gives "$12.50", while 12 gives "$12".
    EXPECT_EQ(plan.lines[8].sellsAt(), "$12.50");
    EXPECT_EQ(plan.lines[7].sellsAt(), "$12");
    // A choice that takes money off keeps its price.
    EXPECT_EQ(plan.lines[5].toProduct(std::nullopt).options[0].price, -1.0);

    plan.lines[4].item.price = 8.0;  // a fixed line counts once ticked
    plan.lines[4].include = true;
    EXPECT_EQ(plan.toSave(), (QList<int>{2, 3, 4, 7, 8}));
    // The status stays as build worked it out, so what is saved follows the tick and the line's
    // price and not the status alone.
    EXPECT_EQ(plan.lines[4].status, S::noPrice);
}

// The check list as it shows a plan: a failed page, the tallies, the new categories, a heading per
// section over its lines, and the save button; a save under way or a page read again holds them.
TEST(MenuCheckList, ShowsEachPieceOfThePlanAndHoldsItWhileASaveRuns)
{
    const MenuFile file = MenuFile::fromJson(menuJson(R"({"sections": [
        {"name": "Coffee", "items": [{"name": "Flat white", "price": 4.5}, {"name": "Mocha", "price": 5},
                                     {"name": "Soup", "unsure": "price smudged"}]},
        {"name": "Food", "items": [{"name": "Pie", "price": 7, "choices": [{"name": "Sauce"}, {"name": "Gravy"}]}]}]})"));
    // Flat white matches its price and Mocha differs, Soup has no price and Pie is unknown, which
    // gives one line of each kind but twice.
    const MenuImportPlan plan =
        MenuImportPlan::build(file, {Category{.id = "c1", .name = "Coffee"}},
                              {menuProduct("p1", "Flat white", 4.5), menuProduct("p2", "Mocha", 4)});
    const QList<MenuPageFailure> failed{{.page = 2, .reason = "The model is busy"}};
    const auto keysOf = [](const MenuCheckView& view) {
        QStringList keys;
        for (const MenuCheckItem& item : view.items)
            keys.append(item.key);
        return keys;
    };
    // A key that is not in the list gives a default item, so the text checks below fail plainly
    // when a piece is missing.
    const auto itemOf = [](const MenuCheckView& view, const QString& key) {
        for (const MenuCheckItem& item : view.items)
            if (item.key == key)
                return item;
        return MenuCheckItem{};
    };

    // The third argument says a page is being read again; the last one carries the progress of a
    // save, and none means no save is running.
    const MenuCheckView idle = menuCheckViewOf(plan, failed, false, std::nullopt);
    // The order is part of the check. A tally appears for the four statuses that have lines, and
    // none for twice, which has no line here. Line keys keep counting across the headings.
    EXPECT_EQ(keysOf(idle),
              (QStringList{"failed-2", "menu-tally-add", "menu-tally-change", "menu-tally-same", "menu-tally-no-price",
                           "categories", "section-Coffee", "line-0", "line-1", "line-2", "section-Food", "line-3"}));
    EXPECT_EQ(itemOf(idle, "failed-2").text, "Page 2 could not be read: The model is busy");
    EXPECT_EQ(itemOf(idle, "categories").text, "New categories: Food");
    // The two are Mocha and Pie, the lines that start out ticked.
    EXPECT_EQ(idle.saveText, "Save 2 items");
    EXPECT_TRUE(idle.canSave);

    struct LineCase {
        const char* key;
        const char* text;
        const char* detail;
        MenuCheckTone tone;
        bool ticked;
        bool tappable;
    };
    // A line that matches the shop can't be tapped. A line without a price starts unticked but can
    // be tapped.
    for (const LineCase& line :
         {LineCase{"line-0", "Flat white · $4.50", "already in your shop", MenuCheckTone::muted, false, false},
          LineCase{"line-1", "Mocha · $5", "changes your item, now $4", MenuCheckTone::warn, true, true},
          LineCase{"line-2", "Soup · no price", "needs a price", MenuCheckTone::danger, false, true},
          LineCase{"line-3", "Pie · $7", "new", MenuCheckTone::success, true, true}}) {
        SCOPED_TRACE(line.key);
        const MenuCheckItem item = itemOf(idle, line.key);
        EXPECT_EQ(item.text, line.text);
        EXPECT_EQ(item.detail, line.detail);
        EXPECT_EQ(item.tone, line.tone);
        EXPECT_EQ(item.ticked, line.ticked);
        EXPECT_EQ(item.tappable, line.tappable);
    }
    EXPECT_EQ(itemOf(idle, "line-3").choices, "Sauce, Gravy");
    EXPECT_EQ(itemOf(idle, "line-2").unsure, "price smudged");

    // The pair is the item being saved and the total, shown on the button as "Saving 1 of 2…".
    const MenuCheckView saving = menuCheckViewOf(plan, failed, false, std::pair{1, 2});
    EXPECT_EQ(saving.saveText, "Saving 1 of 2…");
    EXPECT_FALSE(saving.canSave);
    EXPECT_FALSE(saving.canStartAgain);
    EXPECT_FALSE(itemOf(saving, "line-3").enabled);
    EXPECT_FALSE(itemOf(saving, "line-3").tappable);
    EXPECT_FALSE(itemOf(saving, "failed-2").enabled);
    // Reading a page again holds the failed page's entry even though no save is running.
    EXPECT_FALSE(itemOf(menuCheckViewOf(plan, failed, true, std::nullopt), "failed-2").enabled);

    // Unticking a line changes no look, only the tick and the count.
    MenuImportPlan unticked = plan;
    unticked.lines[3].include = false;
    const MenuCheckView after = menuCheckViewOf(unticked, failed, false, std::nullopt);
    EXPECT_TRUE(itemOf(after, "line-3").looksLike(itemOf(idle, "line-3")));
    EXPECT_FALSE(itemOf(after, "line-3").ticked);
    // The count drops from 2 to 1, and the word follows it into the singular.
    EXPECT_EQ(after.saveText, "Save 1 item");
}

TEST(MenuPlan, SizesMeetVariantsAndANewItemBecomesAProductWithGroups)
{
    // Three stored sizes against a menu that names two of them, each with a field (id, SKU or
    // barcode) that would be lost if the import rebuilt the rows.
    Product latte = menuProduct("p1", "Latte", 4.0);
    latte.variantDims = {VariantDim{"Size", {"regular", "medium", "large"}}};
    latte.variants = {ProductVariant{.id = "v1", .values = {"regular"}, .sku = "L-R", .price = 4.5},
                      ProductVariant{.id = "v2", .values = {"medium"}, .barcode = "94", .price = 4.8},
                      ProductVariant{.id = "v3", .values = {"large"}, .price = 5.0}};
    const MenuFile file = MenuFile::fromJson(menuJson(R"({"sections": [{"name": "Coffee", "items": [
        {"name": "Latte", "sizes": {"name": "Size", "options": [{"name": "Regular", "price": 4.5}, {"name": "Large", "price": 5.5}]}},
        {"name": "Bagel", "desc": "Toasted", "sizes": {"name": "Serve", "options": [{"name": "Half", "price": 6}, {"name": "Whole", "price": 10}]},
         "choices": [{"name": "Milk", "mustChoose": true, "options": [{"name": "Oat", "price": 0.8}, {"name": "Soy"}]},
                     {"name": "Add bacon", "price": 4}]}]}]})"));
    const MenuImportPlan plan = MenuImportPlan::build(file, {}, {latte});
    ASSERT_EQ(plan.lines[0].status, MenuLineStatus::change);
    // The category passed in is for new items; an existing product keeps its own, which here is
    // none.
    const Product changed = plan.lines[0].toProduct(QString("ignored"));
    // A product with sizes takes the lowest size price on the menu, so 4.0 becomes 4.5.
    EXPECT_EQ(changed.price, 4.5);
    EXPECT_EQ(changed.categoryId, std::nullopt);
    // "Regular" finds "regular" without regard to case, and as its price is already 4.5 the row
    // comes back unchanged, SKU included.
    EXPECT_EQ(changed.variants[0], latte.variants[0]);
    EXPECT_EQ(changed.variants[1], latte.variants[1]);  // no size on the menu: left alone
    EXPECT_EQ(changed.variants[2].price, 5.5);
    EXPECT_EQ(changed.variants[2].id, "v3");

    const Product bagel = plan.lines[1].toProduct(QString("c9"));
    // New ids have fixed lengths: 14 characters for a product, 9 for a size including its leading
    // "v", and 8 for an option.
    EXPECT_EQ(bagel.id.size(), 14);
    EXPECT_EQ(bagel.categoryId, "c9");
    EXPECT_EQ(bagel.description, "Toasted");
    EXPECT_EQ(bagel.price, 6.0);
    EXPECT_EQ(bagel.variantDims, (QList<VariantDim>{VariantDim{"Serve", {"Half", "Whole"}}}));
    ASSERT_EQ(bagel.variants.size(), 2);
    EXPECT_EQ(bagel.variants[1].values, QStringList{"Whole"});
    EXPECT_EQ(bagel.variants[1].price, 10.0);
    EXPECT_TRUE(bagel.variants[1].id.startsWith('v'));
    EXPECT_EQ(bagel.variants[1].id.size(), 9);
    ASSERT_EQ(bagel.options.size(), 2);
    EXPECT_TRUE(bagel.options[0].mustChoose);
    // The Milk group has no price because its choices carry theirs. Soy came without one and is
    // stored as 0.0, while "Add bacon", which has no choices, keeps its 4 on the group itself.
    EXPECT_EQ(bagel.options[0].price, std::nullopt);
    ASSERT_EQ(bagel.options[0].options.size(), 2);
    EXPECT_EQ(bagel.options[0].options[1].name, "Soy");
    EXPECT_EQ(bagel.options[0].options[1].price, 0.0);
    // The sort order starts again from zero inside each list, so Soy and "Add bacon" are both 1.
    EXPECT_EQ(bagel.options[0].options[1].sortOrder, 1);
    EXPECT_EQ(bagel.options[1].price, 4.0);
    EXPECT_EQ(bagel.options[1].sortOrder, 1);
    EXPECT_EQ(bagel.options[1].id.size(), 8);
}

}  // namespace
}  // namespace brelvo
