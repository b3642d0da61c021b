/*
 * Checks the two sections a product form embeds, one for the recipe's ingredients and one for the
 * product's own stock. The fixture runs a till against a test table and plays the form: a section
 * reports a change through its callbacks, FormDouble keeps it, and fresh inputs go back to the
 * section on the next turn of the event loop. Early tests cover the pure text and view functions,
 * the middle ones drive the live widgets, and the last ones compare pictures in two themes and two
 * widths. Items must be stored before a section opens when the test relies on what its first read
 * finds.
 */
#include "dynamo_table.h"
#include "inventory_till.h"
#include "screen_check.h"

#include "base/async/shared_result.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/ui/costing/ingredients_section.h"
#include "features/inventory/ui/stock/stock_section.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_item_picker.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/products_module.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Flour is kept in grams but displayed in kilograms, so it shows whether a quantity is converted
// between the form and its field.
StockItem flour()
{
    StockItem item;
    item.id = QStringLiteral("flour");
    item.name = QStringLiteral("Flour");
    item.baseUnit = BaseUnit::g;
    item.displayUnit = DisplayUnit::kg;
    item.typedCost = 0.01;
    return item;
}

// Butter has no display unit.
StockItem butter()
{
    StockItem item;
    item.id = QStringLiteral("butter");
    item.name = QStringLiteral("Butter");
    item.baseUnit = BaseUnit::g;
    item.typedCost = 0.02;
    return item;
}

Product scone()
{
    Product product;
    product.id = QStringLiteral("scone00000001");
    product.name = QStringLiteral("Scone");
    product.price = 4.6;
    return product;
}

// Days left is the stock on hand divided by a seventh of the week's sales: 10 on hand with 14 sold
// is 10 / 2 = 5.0 days. Negative stock gives 0.0, and 1000 days is capped at 90.0. With no sales
// there is no rate to divide by, so a dash is shown.
TEST(DaysLeftText, FollowsTheLastWeeksSales)
{
    const auto summary = [](double onHand, std::optional<double> sold) {
        StockSummary figures;
        figures.onHand = onHand;
        figures.vel7 = sold;
        return std::optional<StockSummary>(figures);
    };
    const struct {
        std::optional<StockSummary> summary;
        const char* shown;
    } cases[] = {
        {summary(10, 14), "5.0 days"},   {summary(-3, 14), "0.0 days"}, {summary(1000, 7), "90.0 days"},
        {summary(10, std::nullopt), "\u2014"}, {summary(10, 0), "\u2014"},   {std::nullopt, "\u2014"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daysLeftText(c.summary), QString::fromUtf8(c.shown));
}

// The stock section's frame and figures, from what it has read.
TEST(StockSectionViews, SayTheStageTheSwitchAndTheFiguresAnItemHas)
{
    StockItem flour;
    flour.id = QStringLiteral("flour");
    flour.baseUnit = BaseUnit::g;
    const StockItem tracked = flour.withSiteSettings(QStringLiteral("s1"), StockSiteSettings{.track = true});
    StockSummary moved;
    moved.onHand = 2500;
    moved.vel7 = 3500;
    moved.lastMoveAt = QStringLiteral("2026-03-01T00:00:00.000Z");
    // An answer that holds nothing means the item has never moved, whereas a default AsyncValue,
    // used in a case below, means that no answer has come yet. The section must tell these apart,
    // since one offers an opening count and the other shows an ellipsis.
    const auto summary = [](std::optional<StockSummary> figures) {
        return AsyncValue<std::optional<StockSummary>>::data(std::move(figures));
    };
    const StockSectionFacts ready{.item = tracked,
                                  .loaded = true,
                                  .siteId = QStringLiteral("s1"),
                                  .summary = summary(moved)};
    // Every case starts from a copy of ready, an item tracked at s1 with 2500 on hand and 3500
    // sold in a week, which is 500 a day and so 5.0 days.
    const auto with = [&](auto change) {
        StockSectionFacts facts = ready;
        change(facts);
        return facts;
    };
    struct Case {
        const char* name;
        StockSectionFacts facts;
        StockSectionStage stage;
        bool tracked;
        bool switchEnabled;
        OnHandShows onHand;
        QString onHandText;
        QString daysLeft;
    };
    const QString none = QStringLiteral("\u2014");
    const QString onHand = Units::format(BaseUnit::g, 2500, std::nullopt);
    // The failed case keeps loaded set, so an error outranks a finished load. With no shop the
    // item reads as not tracked although it has settings for s1, because tracking is kept per
    // shop. Turning tracking off does not hide the figures.
    const QList<Case> cases{
        {"a failed read",
         with([](StockSectionFacts& f) { f.loadError = QStringLiteral("Couldn't read this product's stock."); }),
         StockSectionStage::failed,
         true,
         false,
         OnHandShows::reading,
         {},
         {}},
        {"still loading",
         with([](StockSectionFacts& f) { f.loaded = false; }),
         StockSectionStage::loading,
         true,
         false,
         OnHandShows::reading,
         {},
         {}},
        {"tracked and moved", ready, StockSectionStage::ready, true, true, OnHandShows::figure, onHand,
         QStringLiteral("5.0 days")},
        {"never moved: the opening count",
         with([&](StockSectionFacts& f) { f.summary = summary(std::nullopt); }),
         StockSectionStage::ready,
         true,
         true,
         OnHandShows::opening,
         {},
         none},
        {"never moved, read only", with([&](StockSectionFacts& f) {
             f.summary = summary(std::nullopt);
             f.readOnly = true;
         }),
         StockSectionStage::ready, true, false, OnHandShows::figure, none, none},
        {"kept per size", with([](StockSectionFacts& f) { f.hasSizes = true; }), StockSectionStage::ready, true, true,
         OnHandShows::perSize, QStringLiteral("Kept per size"), QStringLiteral("5.0 days")},
        {"the figures still reading", with([](StockSectionFacts& f) { f.summary = {}; }), StockSectionStage::ready,
         true, true, OnHandShows::reading, QStringLiteral("\u2026"), none},
        {"not tracked here", with([&](StockSectionFacts& f) { f.item = flour; }), StockSectionStage::ready, false, true,
         OnHandShows::figure, onHand, QStringLiteral("5.0 days")},
        {"busy switching", with([](StockSectionFacts& f) { f.busy = true; }), StockSectionStage::ready, true, false,
         OnHandShows::figure, onHand, QStringLiteral("5.0 days")},
        {"no shop", with([](StockSectionFacts& f) { f.siteId.reset(); }), StockSectionStage::ready, false, false,
         OnHandShows::figure, onHand, QStringLiteral("5.0 days")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const StockSectionView view = stockSectionViewOf(test.facts);
        EXPECT_EQ(view.stage, test.stage);
        EXPECT_EQ(view.tracked, test.tracked);
        EXPECT_EQ(view.summaryText, test.tracked ? "Tracked" : "Not tracked");
        EXPECT_EQ(view.switchEnabled, test.switchEnabled);
        EXPECT_EQ(view.onHand, test.onHand);
        EXPECT_EQ(view.onHandText, test.onHandText);
        EXPECT_EQ(view.daysLeft, test.daysLeft);
    }
    // This reads the first entry of the table, so the failed read has to stay at the top of the
    // list.
    EXPECT_EQ(stockSectionViewOf(cases[0].facts).failure, "Couldn't read this product's stock.");
}

// A form's side of the sections: it keeps what they report and hands it back, as the product
// form does.
struct FormDouble {
    // The form holds the product, its lines and its options apart, and the fixture joins them when
    // it builds inputs.
    Product product = scone();
    QList<Consumption> consumes;
    QList<ProductOption> options;
    std::optional<ProductStockItem> stockItem;
    int itemReports = 0;
    QStringList costTexts;
    SectionSummary summary;
    // Lines that arrive through onConsumesSilent are counted here, apart from those reported
    // through onConsumesChanged.
    int silentLines = 0;
};

// Costs answered when the test says, so two requests can be answered in either order.
class HeldCosts : public ProductCostService {
public:
    using ProductCostService::ProductCostService;
    // Requests stand in the order in which they were made, each with the gate that releases its
    // answer.
    QList<std::pair<Product, std::shared_ptr<SharedResult<bool>>>> waiting;

    // The product is taken by value so that the coroutine still has it after the wait. Its price
    // is returned as the cost, which lets a test tell from the figure alone which request was
    // answered.
    QCoro::Task<std::optional<ProductCost>> costOf(Product product) override
    {
        auto gate = std::make_shared<SharedResult<bool>>();
        waiting.append({product, gate});
        // The request is already in the list by now, so a test can find it and open its gate while
        // this coroutine is suspended.
        co_await *gate;
        co_return ProductCost{.cost = product.price.value_or(0), .fromRecipe = true, .lines = {}};
    }
};

class ProductSections : public testing::Test {
protected:
    test::TestTable table;
    // This stays null until something first reads the cost provider, because the override creates
    // the service at that moment.
    std::shared_ptr<HeldCosts> heldCosts;
    // SetUp reads this flag while it assembles the overrides, so a test class must set it in its
    // constructor; a change made in a test body comes too late.
    bool holdCosts = false;
    // Declared before root, the till is destroyed after it, so the sections that root owns go
    // while their container is still alive.
    std::unique_ptr<test::InventoryTill> till;
    QWidget root;
    FormDouble form;
    IngredientsSection* ingredients = nullptr;
    StockSection* stock = nullptr;

    void SetUp() override
    {
        till = std::make_unique<test::InventoryTill>(
            table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
            [this](DocumentDatabase& database, const Clock& clock, std::vector<Override>& overrides) {
                // "Sell this outer" makes its product in the device's catalogue.
                overrides.push_back(productsLocalRepositoryProvider.overrideWithValue(
                    std::make_shared<ProductsLocalRepository>(database, clock)));
                // Two shops are needed because one test keeps stock in s2 while the section works
                // at s1.
                overrides.push_back(accountSitesProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Site>> {
                    QList<Site> sites;
                    for (const char* id : {"s1", "s2"}) {
                        Site site;
                        site.id = QString::fromLatin1(id);
                        site.accountId = QStringLiteral("acc");
                        sites.append(site);
                    }
                    co_return sites;
                }));
                if (holdCosts)
                    overrides.push_back(productCostServiceProvider.overrideWith([this](Ref& ref) {
                        heldCosts = std::make_shared<HeldCosts>(ref.container());
                        return std::static_pointer_cast<ProductCostService>(heldCosts);
                    }));
            });
        root.resize(900, 1200);
        root.show();
    }

    // The product passed on carries the form's current lines and options, so what is costed
    // matches what has been edited.
    IngredientsSectionInputs ingredientInputs()
    {
        Product shown = form.product;
        shown.consumes = form.consumes;
        shown.options = form.options;
        return {.product = shown,
                .consumes = form.consumes,
                .options = form.options,
                .onConsumesChanged =
                    [this](QList<Consumption> lines) {
                        form.consumes = std::move(lines);
                        // The inputs go back after the report has returned, not from inside the
                        // section's own callback. With root as the timer's context, the call is
                        // dropped if root is destroyed first.
                        QTimer::singleShot(0, &root, [this] { ingredients->setInputs(ingredientInputs()); });
                    },
                .onOptionsChanged =
                    [this](QList<ProductOption> groups) {
                        form.options = std::move(groups);
                        QTimer::singleShot(0, &root, [this] { ingredients->setInputs(ingredientInputs()); });
                    },
                .onSummary = [this](SectionSummary summary) { form.summary = std::move(summary); }};
    }
    StockSectionInputs stockInputs()
    {
        // Both callbacks for lines share this step. A test that needs the section to have seen its
        // own change must let the event loop run first.
        const auto resend = [this] { QTimer::singleShot(0, &root, [this] { stock->setInputs(stockInputs()); }); };
        return {.product = form.product,
                .siteId = QStringLiteral("s1"),
                .consumes = form.consumes,
                .onStockItem =
                    [this](std::optional<ProductStockItem> item, bool) {
                        // The item is only kept here; unlike the lines, it is not sent back to the
                        // section.
                        form.stockItem = std::move(item);
                        ++form.itemReports;
                    },
                .onConsumesChanged =
                    [this, resend](QList<Consumption> lines) {
                        form.consumes = std::move(lines);
                        resend();
                    },
                .onConsumesSilent =
                    [this, resend](QList<Consumption> lines) {
                        form.consumes = std::move(lines);
                        ++form.silentLines;
                        resend();
                    },
                .onExpand = [] {},
                .onOpeningQty = [](std::optional<double>) {},
                .onCostPriceText = [this](const QString& text) { form.costTexts.append(text); },
                .onSummary = [this](SectionSummary summary) { form.summary = std::move(summary); }};
    }
    // This returns at once, so callers wait for the summary or a card before they check figures
    // that depend on stored items.
    IngredientsSection* openIngredients()
    {
        ingredients = new IngredientsSection(*till->container, ingredientInputs(), &root);
        ingredients->resize(root.width(), 900);
        ingredients->show();
        return ingredients;
    }
    StockSection* openStock()
    {
        stock = new StockSection(*till->container, stockInputs(), &root);
        stock->resize(root.width(), 1100);
        stock->show();
        // A failed read also ends the wait, through its retry button, so the offline test can use
        // this helper without running into the timeout.
        EXPECT_TRUE(test::waitUntil([&] { return stock->loaded() || stock->findChild<QPushButton*>("stock-retry"); }));
        return stock;
    }
    void store(const StockItem& item) { test::runTask(till->items().save(item)); }
};

TEST_F(ProductSections, TheRecipeCostsWhatItTakesOffTheShelfInTheUnitsChosen)
{
    store(flour());
    store(butter());
    // 200 g at yield 80 takes 250 g at 0.01 a gram: 2.50; 250 g of butter shown in kg.
    form.consumes = {{.stockItemId = "flour", .qtyBase = 200, .yieldPct = 80}};
    openIngredients();
    ASSERT_TRUE(test::waitUntil([&] { return form.summary.text.contains("cost"); }));
    // The 38% is what the cost leaves of the price: 4.60 is 4.00 before 15% tax, and 1.50 out of
    // 4.00 is 37.5%.
    EXPECT_EQ(form.summary.text, "1 ingredient \u00b7 cost $2.50 \u00b7 38%");
    EXPECT_TRUE(form.summary.active);
    EXPECT_TRUE(ingredients->findChild<QLabel*>("ingredients-cost")->text().startsWith("Cost $2.50 excl. GST"));

    auto* qty = ingredients->findChild<QLineEdit*>("ingredient-qty-flour");
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->text(), "0.2");  // shown in kg, its display unit
    qty->clear();
    // The field is in kilograms, so 0,25 is reported as 250 g. The form holds base units
    // throughout, and the changes of unit that follow alter the text in the field and not the
    // quantity.
    QTest::keyClicks(qty, "0,25");
    QApplication::processEvents();
    EXPECT_EQ(form.consumes.value(0).qtyBase, 250);
    ingredients->setRowUnit("flour", "g");
    EXPECT_EQ(qty->text(), "250");
    ingredients->setRowUnit("flour", "kg");
    EXPECT_EQ(qty->text(), "0.25");

    // A zero is never reported, and the save hears of it.
    qty->clear();
    QTest::keyClicks(qty, "0");
    // The form keeps its last good quantity of 250, so hasError is the sign that the field and the
    // form no longer agree.
    EXPECT_EQ(form.consumes.value(0).qtyBase, 250);
    EXPECT_TRUE(ingredients->hasError());
}

// A card that has not been opened has no quantity fields, so there is no text to judge. The
// section has to look at the option's own lines, here one nested inside a size, or a bad quantity
// in a closed card would go unnoticed.
TEST_F(ProductSections, AnOptionCardNeverOpenedIsJudgedByWhatItHolds)
{
    store(butter());
    ProductOption extra{.id = "extra", .name = "Extra butter"};
    extra.consumes = {{.stockItemId = "butter", .qtyBase = 10, .yieldPct = 100}};
    ProductOption size{.id = "size", .name = "Size"};
    size.options = {extra};
    form.options = {size};
    openIngredients();
    ASSERT_TRUE(test::waitUntil([&] { return ingredients->findChild<QWidget*>("ingredient-card-extra"); }));
    // An option's field is named after the option and the ingredient together, since one
    // ingredient may appear in several options.
    EXPECT_EQ(ingredients->findChild<QLineEdit*>("ingredient-qty-extra:butter"), nullptr);
    EXPECT_FALSE(ingredients->hasError());

    form.options[0].options[0].consumes[0].qtyBase = 0;
    ingredients->setInputs(ingredientInputs());
    EXPECT_TRUE(ingredients->hasError());
}

class ProductSectionsHeldCosts : public ProductSections {
protected:
    ProductSectionsHeldCosts() { holdCosts = true; }
};

// The cost returned is the price, so the older request answers 1 and the newer one 2. Releasing
// the newer first and the older second must leave 2 on show.
TEST_F(ProductSectionsHeldCosts, ALateAnswerToAnOlderCostNeverReplacesTheNewer)
{
    form.product.price = 1;
    form.consumes = {{.stockItemId = "flour", .qtyBase = 1, .yieldPct = 100}};
    openIngredients();
    form.product.price = 2;
    ingredients->setInputs(ingredientInputs());
    ASSERT_TRUE(heldCosts);
    // Opening the section makes the first request and the new inputs make the second, with neither
    // waiting for the other.
    ASSERT_EQ(heldCosts->waiting.size(), 2);
    heldCosts->waiting[1].second->setValue(true);
    ASSERT_TRUE(test::waitUntil([&] { return ingredients->cost().has_value(); }));
    heldCosts->waiting[0].second->setValue(true);
    // Nothing is expected to change, so there is no condition to wait for; the pause gives the
    // late answer time to arrive.
    QTest::qWait(20);
    EXPECT_EQ(ingredients->cost()->cost, 2);
}

// The new item takes the product's id, cost price and barcode, and is counted in each. The recipe
// gains a line that takes one of that same item, so that a sale of the product draws on its own
// stock.
TEST_F(ProductSections, TrackingOnMakesTheProductsOwnItemOnceWithTheSelfLine)
{
    form.product.costPrice = 1.2;
    form.product.barcode = QStringLiteral("9400000000017");
    openStock();
    ASSERT_TRUE(stock->loaded());
    EXPECT_FALSE(stock->item().has_value());
    EXPECT_EQ(form.summary.text, "Not tracked");
    stock->toggleTrack(true);
    // The item must be present and the section no longer busy before the item is copied.
    ASSERT_TRUE(test::waitUntil([&] { return stock->item().has_value() && !stock->busy(); }));
    const StockItem made = *stock->item();
    EXPECT_EQ(made.id, form.product.id);
    EXPECT_EQ(made.baseUnit, BaseUnit::each);
    EXPECT_EQ(made.typedCost, 1.2);
    EXPECT_EQ(made.barcodes, QStringList{"9400000000017"});
    EXPECT_TRUE(made.trackedAt("s1"));
    QApplication::processEvents();
    EXPECT_EQ(form.consumes, (QList<Consumption>{{.stockItemId = form.product.id, .qtyBase = 1, .yieldPct = 100}}));
    EXPECT_EQ(form.summary.text, "Tracked");
    // Off and on again changes the item in the form; nothing more is created.
    stock->toggleTrack(false);
    QApplication::processEvents();
    EXPECT_TRUE(form.consumes.isEmpty());
    stock->toggleTrack(true);
    QApplication::processEvents();
    // One create event is queued after on, off and on again; a second create for the same id would
    // mean that the later switches went to the store and not to the form.
    const QList<SyncEvent> queued = till->log->getPending();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].operation, "create");
    EXPECT_EQ(queued[0].recordId, form.product.id);
}

TEST_F(ProductSections, AFailedReadOffersARetryAndAFailedStartShowsWhyAndFreesTheSwitch)
{
    till->goOffline();
    openStock();
    ASSERT_NE(stock->findChild<QPushButton*>("stock-retry"), nullptr);
    EXPECT_EQ(stock->findChild<QLabel*>("stock-load-error")->text(), offlineSentence());
    EXPECT_FALSE(stock->loaded());
    // With the read failed, the section cannot know whether an item already exists, so the switch
    // must do nothing: no event is queued and no item appears on the device.
    stock->toggleTrack(true);
    QTest::qWait(20);
    EXPECT_EQ(till->pending(), 0);
    EXPECT_TRUE(till->localItems().fetchAll("acc").isEmpty());

    // The cloud answers again: the retry reads, and a barcode another item carries stops the start.
    till->relay.restore();
    StockItem crate = butter();
    crate.barcodes = {"9400000000017"};
    store(crate);
    form.product.barcode = QStringLiteral("9400000000017");
    // The barcode was changed on the form alone, so it has to be passed to the section before the
    // retry, or the start would not meet the clash with Butter.
    stock->setInputs(stockInputs());
    stock->retryLoad();
    ASSERT_TRUE(test::waitUntil([&] { return stock->loaded(); }));
    stock->toggleTrack(true);
    ASSERT_TRUE(test::waitUntil([&] { return stock->findChild<QLabel*>("stock-track-error"); }));
    EXPECT_TRUE(stock->findChild<QLabel*>("stock-track-error")->text().contains("is already on Butter"));
    // After a refused start the section has to be usable again, or the manager could not correct
    // the barcode and try once more.
    EXPECT_FALSE(stock->busy());
    EXPECT_TRUE(stock->findChild<PosSwitch*>("stock-track-switch")->isEnabled());
    EXPECT_FALSE(stock->item().has_value());
}

TEST_F(ProductSections, CountedInStaysLockedWhileAnyShopHoldsStockAndRepickingChangesNothing)
{
    StockItem own;
    own.id = form.product.id;
    own.name = QStringLiteral("Scone");
    own.typedCost = 1.5;
    own.siteSettings.insert("s1", StockSiteSettings{.track = true});
    store(own);
    // The other shop's stock is written straight to the table, past the till, so the section can
    // learn of it only by reading across the sites.
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", jsonToDdb(QJsonObject{{"pk", "ACCOUNT#acc"},
                                                                {"sk", "STOCK#s2#" + form.product.id},
                                                                {"onHand", 5000},
                                                                {"costValue", 10}})}});
    openStock();
    ASSERT_TRUE(stock->tracked());
    // The form began with no lines for an item that is already tracked, and the section reports
    // lines once through the silent callback.
    EXPECT_EQ(form.silentLines, 1);
    // The box is looked up on each call, so the checks do not depend on the section keeping the
    // same widget.
    auto counted = [&] { return stock->findChild<QComboBox*>("stock-base-unit"); };
    ASSERT_NE(counted(), nullptr);
    // Locked before the shops have answered, and after: the other shop holds 5,000.
    EXPECT_FALSE(counted()->isEnabled());
    // The lock is expected to hold, so there is no change to wait for; the pause lets the read
    // across the shops finish first.
    QTest::qWait(300);
    EXPECT_FALSE(stock->baseUnitUnlocked());
    EXPECT_FALSE(counted()->isEnabled());

    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", jsonToDdb(QJsonObject{{"pk", "ACCOUNT#acc"},
                                                                {"sk", "STOCK#s2#" + form.product.id},
                                                                {"onHand", 0},
                                                                {"costValue", 0}})}});
    // The till did not make the write above, so the cached answer has to be dropped before the new
    // figure of zero can be seen.
    till->container->invalidate(stockOnHandAcrossSitesProvider(form.product.id));
    ASSERT_TRUE(test::waitUntil([&] { return stock->baseUnitUnlocked(); }));
    ASSERT_TRUE(counted()->isEnabled());
    form.costTexts.clear();
    // The item is already counted in each, so picking it again must neither report a cost text nor
    // drop the typed cost of 1.5.
    stock->setBaseUnit(BaseUnit::each);
    EXPECT_TRUE(form.costTexts.isEmpty());
    EXPECT_EQ(stock->item()->typedCost, 1.5);
    // A cost of 1.5 for each one says nothing about the cost of a gram, so a real change of unit
    // reports an empty cost text to the form.
    stock->setBaseUnit(BaseUnit::g);
    EXPECT_EQ(form.costTexts, QStringList{QString()});
    EXPECT_EQ(stock->item()->baseUnit, BaseUnit::g);
}

TEST_F(ProductSections, TheWarnAtFieldFollowsTheOutersAsTheyAreEdited)
{
    StockItem own;
    own.id = form.product.id;
    own.name = QStringLiteral("Scone");
    own.packs = {StockPack{.name = QStringLiteral("Tray"), .qtyBase = 12}};
    own.siteSettings.insert("s1", StockSiteSettings{.track = true, .reorderPoint = 6});
    store(own);
    openStock();
    ASSERT_TRUE(test::waitUntil([&] { return stock->findChild<WarnAtField*>() != nullptr; }));
    // The field is found afresh on every call, because an edit to an outer replaces it. A field
    // without a unit box gives an empty list.
    const auto units = [&] {
        QStringList labels;
        if (QComboBox* box = stock->findChild<WarnAtField*>()->field()->unitBox())
            for (int i = 0; i < box->count(); ++i)
                labels.append(box->itemText(i));
        return labels;
    };
    EXPECT_EQ(units(), (QStringList{"each", "Tray"}));
    EXPECT_EQ(stock->findChild<WarnAtField*>()->box()->text(), "6");
    auto* name = stock->findChild<QLineEdit*>("pack-name");
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Box"));
    EXPECT_EQ(units(), (QStringList{"each", "Box"}));
    // Renaming the outer changes the choice of units and leaves the warning level as it was.
    EXPECT_EQ(stock->findChild<WarnAtField*>()->box()->text(), "6");
    // The outer's own box keeps its focus and text while the field beside it is made again.
    EXPECT_EQ(stock->findChild<QLineEdit*>("pack-name"), name);
    EXPECT_EQ(name->text(), "Box");
}

// "Sell this outer" makes the product and says so; a store that refuses it is told after the
// lead, and no product is made.
TEST_F(ProductSections, SellingAnOuterSaysItIsAProductOrWhyItCouldNotBeCreated)
{
    StockItem own;
    own.id = form.product.id;
    own.name = QStringLiteral("Scone");
    own.packs = {StockPack{.name = QStringLiteral("Tray"), .qtyBase = 12, .barcode = QStringLiteral("9400000000031")}};
    own.siteSettings.insert("s1", StockSiteSettings{.track = true});
    store(own);
    productsModule.registerEntityTypes(*till->container, till->coordinator(), till->kept);
    openStock();
    const struct {
        bool refused;
        const char* lead;
    } cases[] = {
        {true, "Couldn't create it: "},
        {false, "Scone, Tray is now a product. Set its price when you are done here."},
    };
    for (const auto& c : cases) {
        QPushButton* sell = nullptr;
        ASSERT_TRUE(
            test::waitUntil([&] { return (sell = stock->findChild<QPushButton*>("sell-this-outer")) != nullptr; }));
        // Bars left from the earlier round are removed so that the text read below belongs to this
        // click. findChildren returns its own list, so deleting the widgets does not disturb the
        // loop.
        for (SnackBar* shown : root.findChildren<SnackBar*>())
            delete shown;
        // With query_only on, SQLite refuses writes but still answers reads, so the section works
        // until it tries to store the product. The word "readonly" expected below comes from
        // SQLite's own message.
        if (c.refused)
            till->database->pragmaText("query_only=1");
        sell->click();
        QString said;
        ASSERT_TRUE(test::waitUntil([&] {
            for (SnackBar* bar : root.findChildren<SnackBar*>())
                said = bar->text();
            return !said.isEmpty();
        })) << c.lead;
        // Writes are allowed again before the next round, which needs to store its product.
        till->database->pragmaText("query_only=0");
        EXPECT_TRUE(said.startsWith(QLatin1String(c.lead))) << said.toStdString();
        if (c.refused)
            EXPECT_TRUE(said.contains("readonly")) << said.toStdString();
        const QList<Product> products =
            test::runTask(till->container->read(productsLocalRepositoryProvider).fetchProducts(QStringLiteral("s1")));
        EXPECT_EQ(std::count_if(products.begin(), products.end(),
                                [](const Product& p) { return p.barcode == QStringLiteral("9400000000031"); }),
                  c.refused ? 0 : 1);
    }
}

// Pictures of the two sections as a manager meets them: a recipe of two lines with its cost, and
// a tracked product with an outer, a warn-at level and its figures.
class ProductSectionLooks : public ProductSections, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(ProductSectionLooks, IngredientsAndStock)
{
    const auto [preset, dark, width] = GetParam();
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    // The style names root by its object name, so the background applies to it and is not
    // inherited by the widgets inside.
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->surface.name()));
    root.resize(width, 900);
    auto* column = new QVBoxLayout(&root);

    store(flour());
    store(butter());
    form.consumes = {{.stockItemId = "flour", .qtyBase = 200, .yieldPct = 80},
                     {.stockItemId = "butter", .qtyBase = 50, .yieldPct = 100}};
    column->addWidget(openIngredients());
    column->addStretch(1);
    ASSERT_TRUE(test::waitUntil([&] { return form.summary.text.contains("cost"); }));
    QApplication::processEvents();
    // The flour costs 2.50 as above and 50 g of butter at 0.02 adds 1.00.
    EXPECT_TRUE(ingredients->findChild<QLabel*>("ingredients-cost")->text().startsWith("Cost $3.50"));
    // The right edge of each box is measured in root's coordinates, so a field pushed out of the
    // window at the narrow width fails here with its name, before the pictures are compared.
    for (QLineEdit* box : ingredients->findChildren<QLineEdit*>())
        EXPECT_LE(box->mapTo(&root, QPoint(box->width(), 0)).x(), width) << box->objectName().toStdString();
    test::expectScreenshot(root, QStringLiteral("product_ingredients_%1").arg(tag));
    // The section is removed so that the second picture holds the stock section alone.
    delete ingredients;

    StockItem own;
    own.id = form.product.id;
    own.name = QStringLiteral("Scone");
    own.typedCost = 1.5;
    own.packs = {StockPack{.name = QStringLiteral("Tray"), .qtyBase = 12, .barcode = QStringLiteral("TRAY-12")}};
    own.siteSettings.insert("s1", StockSiteSettings{.track = true, .reorderPoint = 6});
    store(own);
    // An adjustment of 10 gives the item stock on hand without a sale, which is why the days left
    // further down are still a dash.
    test::runTask(till->movements().record(
        StockMovement::create("adj#1", "s1", own.id, StockMovementType::adjusted, 10, 0, std::nullopt, till->clock.now()),
        true));
    // The flour and butter lines are cleared so that the stock section does not start from the
    // recipe used in the first picture.
    form.consumes = {};
    // Index 0 places the section above the stretch that was added earlier, so it stays at the top
    // of the column.
    column->insertWidget(0, openStock());
    ASSERT_TRUE(test::waitUntil([&] {
        auto* onHand = stock->findChild<QLabel*>("stock-on-hand");
        return onHand && onHand->text() == "10";
    }));
    // The window grows to at least 1700 high, or more if the layout asks for it, so the picture
    // takes in the whole section.
    root.resize(width, std::max(1700, root.sizeHint().height()));
    QApplication::processEvents();
    EXPECT_NE(stock->findChild<QWidget*>("stock-warn-at"), nullptr);
    EXPECT_NE(stock->findChild<QWidget*>("pack-0"), nullptr);
    EXPECT_EQ(stock->findChild<QLabel*>("stock-days-left")->text(), "—");
    // Fields that are hidden are passed over, since the layout does not keep their positions
    // current.
    for (QWidget* widget : stock->findChildren<QWidget*>())
        if (widget->isVisibleTo(&root) && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)))
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(root, QStringLiteral("product_stock_%1").arg(tag));
}

TEST_P(ProductSectionLooks, TheStockItemPicker)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
    root.resize(width, 800);
    StockItem milk;
    milk.id = QStringLiteral("milk");
    milk.name = QStringLiteral("Milk");
    milk.baseUnit = BaseUnit::ml;
    auto* picker = new StockItemPickerDialog({flour(), butter(), milk}, {}, &root);
    picker->open();
    ASSERT_TRUE(test::waitUntil([&] { return picker->isVisible(); }));
    // Of the three names only Flour contains "ur", so the search is shown to match inside a name
    // and not just at its start.
    QTest::keyClicks(picker->search(), QStringLiteral("ur"));
    QApplication::processEvents();
    QStringList names;
    for (const StockItem& item : picker->shown())
        names.append(item.name);
    EXPECT_EQ(names, QStringList{"Flour"});
    for (QWidget* widget : picker->findChildren<QWidget*>())
        if (widget->isVisibleTo(picker) && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPushButton*>(widget)))
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(root, QStringLiteral("stock_item_picker_%1_%2").arg(QLatin1String(preset)).arg(width));
    // The dialog is closed as rejected, so the test ends without choosing an item; root still owns
    // it.
    picker->done(QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(Presets, ProductSectionLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // GoogleTest needs names that are unique and made of letters, digits
                             // and underscores, such as paper_1280. The dark flag can be left out
                             // because each preset is used with one value of it.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
