#include "barcode_reader.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "common_widgets/widget_clock.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/labels/labels_module.h"
#include "features/labels/model/barcode_bars.h"
#include "features/labels/services/barcode_maker.h"
#include "features/labels/services/shelf_ticket_painter.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/products_module.h"
#include "features/products/services/product_edit_controller.h"
#include "features/products/services/product_form_hooks.h"
#include "features/products/services/product_stock.h"
#include "features/products/services/product_validator.h"
#include "features/products/ui/edit/product_edit_form_view.h"
#include "features/products/ui/edit/product_edit_screen.h"
#include "features/products/ui/edit/copy_options_dialog.h"
#include "features/products/ui/edit/product_edit_section.h"
#include "features/products/ui/edit/product_options_preview_panel.h"
#include "features/products/ui/edit/variants_section.h"
#include "features/products/ui/edit/option_web_names_dialog.h"
#include "features/products/services/product_form_shops.h"
#include "features/pos/ui/options/mod_button.h"
#include "features/pos/ui/options/option_editor_dialog.h"
#include "screen_check.h"
#include "features/inventory/ui/widgets/stock_item_picker.h"
#include "features/products/ui/widgets/product_image_gallery.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "routing/area_go_from.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Wraps an object that something else owns in a shared_ptr whose deleter does nothing. The object
// has to outlive each copy of the pointer; the router, for one, belongs to the fixture.
template <typename T>
std::shared_ptr<T> lent(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// The product form's stock, as the tests need it: saves and opening posts that fail a given
// number of times, barcodes carried by named items, and barcode reads held until released.
class StockDouble : public ProductStock {
public:
    // Each failing save takes one off, so 1 makes the next save throw and lets the one after it
    // through. openingFailures works the same way.
    int saveFailures = 0;
    int openingFailures = 0;
    QStringList saved;             // item ids, in the order saved
    QSet<QString> openingMovements;  // by movement id: a repeat counts once
    // Counts attempts, failed ones included, while openingMovements holds the posts that went
    // through.
    int openingPosts = 0;
    // The keys have to be in small letters, because the lookup lowers the code it is given.
    QHash<QString, StockBarcodeOwner> barcodes;
    QSet<QString> trackedItems;
    bool holdBarcodeReads = false;
    // Held reads wait for this timer's timeout, so they resume from the event loop and not inside
    // the call that releases them.
    QTimer gate;

    StockDouble() { gate.setSingleShot(true); }
    void releaseBarcodeReads()
    {
        // The flag is cleared first so that reads starting after this one don't wait for a timeout
        // that has already passed.
        holdBarcodeReads = false;
        gate.start(0);
    }

    // An item exists if the test listed it as tracked; for other ids the answer is none. The id is
    // taken by value, so it lives in the coroutine's own frame.
    QCoro::Task<std::optional<ProductStockItem>> fetchOne(QString id) override
    {
        if (!trackedItems.contains(id))
            co_return std::nullopt;
        co_return ProductStockItem{id, QStringLiteral("Item ") + id, {}};
    }
    QCoro::Task<std::optional<StockBarcodeOwner>> fetchByBarcode(QString code) override
    {
        if (holdBarcodeReads)
            co_await qCoro(&gate, &QTimer::timeout);
        // The lookup comes after the wait, so a held read sees the barcodes as they are at its
        // release.
        const auto found = barcodes.constFind(code.toLower());
        co_return found == barcodes.constEnd() ? std::nullopt : std::optional<StockBarcodeOwner>(*found);
    }
    // The shop is ignored: an item in trackedItems counts as tracked at whichever shop is asked
    // about.
    bool trackedAt(const ProductStockItem& item, const QString&) const override { return trackedItems.contains(item.id); }
    ProductStockItem renamed(const ProductStockItem& item, const QString& name) const override
    {
        return {item.id, name, {}};
    }
    ProductStockItem untrackedAt(const ProductStockItem& item, const QString&) const override
    {
        // The name gets a visible mark, but trackedItems is left alone. A test sees that tracking
        // was stopped by the item turning up in saved.
        return {item.id, item.name + QStringLiteral(" (untracked)"), {}};
    }
    QCoro::Task<void> assertBarcodesFree(ProductStockItem) override { co_return; }
    QCoro::Task<void> save(ProductStockItem item) override
    {
        // The throw comes before the id is noted, so saved lists successful saves and nothing
        // else.
        if (saveFailures > 0) {
            --saveFailures;
            throw AppException(QStringLiteral("The stock store is away"));
        }
        saved.append(item.id);
        co_return;
    }
    QCoro::Task<void> ensureSizeItems(Product, QString, ProductStockItem) override { co_return; }
    QCoro::Task<void> postOpening(ProductStockItem item, QString, double) override
    {
        // Counted before the failure is raised, so a failed post still adds one here and leaves no
        // movement behind.
        ++openingPosts;
        if (openingFailures > 0) {
            --openingFailures;
            throw AppException(QStringLiteral("The ledger is away"));
        }
        // The movement's id is built from the item id alone, so posting the same opening twice
        // leaves one entry in the set.
        openingMovements.insert(QStringLiteral("opening#") + item.id);
        co_return;
    }
};

// The order of the categories matters: "Hot drinks" comes first, and the test that picks a
// category with the Down key expects to land on it.
Site shop()
{
    Site site;
    site.id = QStringLiteral("A");
    site.accountId = QStringLiteral("acc");
    site.name = QStringLiteral("Harbour Cafe");
    site.categories = {Category{.id = QStringLiteral("hot"), .name = QStringLiteral("Hot drinks")},
                       Category{.id = QStringLiteral("food"), .name = QStringLiteral("Food")}};
    return site;
}

// The usual product of these tests. It is stored nowhere until a test passes it to store, and
// callers often change a copy first.
Product latte()
{
    Product product;
    product.id = QStringLiteral("latte00000001");
    product.name = QStringLiteral("Latte");
    product.price = 5.5;
    product.categoryId = QStringLiteral("hot");
    product.barcode = QStringLiteral("9400000000017");
    return product;
}

// Shop A of account acc with its local product list, the app's routes over a router view, and
// the stock double. Nothing reaches the cloud: the change queue is never drained.
class ProductEdit : public testing::Test {
protected:
    // The order of these members matters. The database opens inside the directory and the log uses
    // the database and the clock, so they are declared in that order; destruction runs backwards
    // and closes the database before its folder is removed.
    QTemporaryDir directory;
    test::FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::shared_ptr<StockDouble> stock = std::make_shared<StockDouble>();
    Site site = shop();
    // Read when accountSitesProvider is built. Set it before SetUp, or invalidate the provider
    // after a change, as the availability test does.
    QList<Site> otherShops;  // the account's other shops
    std::unique_ptr<Router> router;
    ScreenRegistry registry;
    std::unique_ptr<ProviderContainer> container;
    QWidget root;
    std::unique_ptr<RouterView> view;
    // One entry for each time the form opens the labels screen, holding the products it sent.
    QList<QList<Product>> labelled;
    int pops = 0;
    bool everyCodeTaken = false;                     // the store already holds each code drawn
    QList<std::pair<QString, PathParameters>> went;  // in the area, as the till's shell goes
    // Holds what the products module asks to be kept alive; TearDown clears it while the container
    // still exists.
    KeptAlive kept;

    void SetUp() override
    {
        // Animations are cut so that waits stay short. The setting is shared by the whole process,
        // which is why TearDown takes it back.
        ReducedMotion::setOverride(true);
        // A fixed time zone keeps results the same on machines set to different ones.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // Starts on the product list with no redirects, so each editor is pushed on top of a page
        // it can return to.
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen, QStringLiteral("/products"));
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            accountSitesProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QList<Site>> { co_return QList<Site>{site} + otherShops; }),
            dynamoServiceProvider.overrideWith([](Ref&) {
                // The client points at this machine, so that code which asks for the service gets
                // one without reaching a cloud table.
                return DynamoService(test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                     [] { return QStringLiteral("nowhere"); });
            }),
            productStockProvider.overrideWithValue(std::static_pointer_cast<ProductStock>(stock)),
            appRouterProvider.overrideWithValue(lent(router.get())),
            barcodeMakerProvider.overrideWith([this](Ref&) {
                // The answer is read from the fixture at each check, not copied here, so a test
                // can set everyCodeTaken after SetUp has run.
                return std::make_unique<BarcodeMaker>([this](
                                                          QString) -> QCoro::Task<bool> { co_return everyCodeTaken; },
                                                      RandomSource::secure());
            }),
            // The options are drawn and edited with the till's own buttons and dialog.
            modButtonFactoryProvider.overrideWith([](Ref& ref) {
                return std::shared_ptr<ModButtonFactory>(std::make_shared<TillModButtons>(ref.container()));
            }),
            editOptionDialogFactoryProvider.overrideWith([this](Ref&) {
                // The editor's way to other screens is a function that does nothing, so following
                // a link from the dialog leaves the test where it is.
                return std::shared_ptr<EditOptionDialogFactory>(std::make_shared<TillOptionEditorDialogs>(
                    clock, [](QWidget*) { return OptionEditorGo([](const QString&, const QMap<QString, QString>&) {}); }));
            }),
        };
        // The labels module makes the barcodes; the labels screen it opens is the test's.
        labelsModule.addOverrides(overrides);
        // Added after the labels module has put in its own overrides. The label test depends on
        // this one being in force: it reads the products from labelled instead of opening a
        // screen.
        overrides.push_back(openProductLabelsProvider.overrideWithValue(
            OpenProductLabels([this](QList<Product> products) { labelled.append(products); })));
        // Moves by name within the area are noted and not carried out, so the router stays where
        // it was and a test checks went instead.
        overrides.push_back(areaGoFromProvider.overrideWithValue(AreaGoFrom(
            [this](const QWidget*, const QString& name, const PathParameters& path, const QueryParameters&) {
                went.append({name, path});
            })));
        // This still adds to the list of overrides, so it has to come before the list is moved
        // into the container on the next line.
        test::runTask(productsModule.openLocalRepositories(*database, clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The three ids match those of shop(), and localProducts reads for the same shop "A".
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        productsModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
        productsModule.registerScreens(registry, *container);
        // Made after the screens are registered, so the registry can already answer when the
        // router is set and the first page is shown.
        view = std::make_unique<RouterView>(*container, registry, &root);
        root.resize(1280, 900);
        view->resize(root.size());
        root.show();
        view->setRouter(router.get());
        // Counts the times the stack of pages gets shorter. The lambda carries the last depth with
        // it, so going from 2 pages to 1 adds one to pops and going from 1 to 2 adds nothing. A
        // double close would show as 2.
        QObject::connect(router.get(), &Router::pagesChanged, [this, depth = router->pages().size()]() mutable {
            if (router->pages().size() < depth)
                ++pops;
            depth = router->pages().size();
        });
    }
    void TearDown() override
    {
        // The view goes first, as its widgets use the container, then the kept subscriptions, and
        // the container itself last.
        view.reset();
        kept.clear();
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    void store(const Product& product)
    {
        // Goes through the cached repository, as the app does. Tests that count queued changes
        // after storing take their starting count afterwards, so whatever this call queues is left
        // out.
        test::runTask(container->read(productsCachedRepositoryProvider).upsertProduct(product, false));
    }
    QList<Product> localProducts()
    {
        // Reads the repository below the cache, so it shows what was really written on the device.
        return test::runTask(container->read(productsLocalRepositoryProvider).fetchProducts(QStringLiteral("A")));
    }
    // Pushes the location and waits for a visible form on the top page. Looking there and not
    // under the whole window keeps a page that is still closing from being taken for the new one.
    // The result is null if no form appears, so callers that go on to use it should check it.
    ProductEditFormView* open(const QString& location)
    {
        router->push(location);
        ProductEditFormView* form = nullptr;
        // An EXPECT, because gtest's ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(test::waitUntil([&] {
            RoutePage* page = view->topPage();
            form = page ? page->findChild<ProductEditFormView*>() : nullptr;
            return form && form->isVisible();
        }));
        QApplication::processEvents();
        return form;
    }
    // The message on show now, or an empty text when none is visible.
    QString snack() const
    {
        const QList<SnackBar*> bars = root.findChildren<SnackBar*>();
        for (SnackBar* bar : bars)
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    // Takes hidden messages as well, for checks made after a message may have gone, such as
    // "Product added" once the editor has closed.
    QStringList snacks() const
    {
        QStringList texts;
        for (SnackBar* bar : root.findChildren<SnackBar*>())
            texts.append(bar->text());
        return texts;
    }
    static QPushButton* saveButton(ProductEditFormView* form)
    {
        return form->findChild<QPushButton*>(QStringLiteral("product-save"));
    }
    // Name, category and price are the fields a new product must have, so after this a submit
    // passes the rules unless the test spoils something.
    static void fillNew(ProductEditFormView* form, const QString& name = QStringLiteral("Flat White"))
    {
        form->form()->setText(ProductText::name, name);
        form->form()->setText(ProductText::categoryId, QStringLiteral("hot"));
        form->form()->setText(ProductText::price, QStringLiteral("4.5"));
    }
    // The slash at the end matters: "/products/add" and the edit locations start this way, the
    // list at "/products" does not.
    bool onEditScreen() const { return router->location().startsWith(QStringLiteral("/products/")); }
};

TEST_F(ProductEdit, ANewProductOpensBlankAndShowsUnsavedOnlyWhileItDiffers)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->appBar()->title(), "New product");
    // The id is drawn when the form opens, before the first save. Stock can therefore be tied to
    // the product early, and a repeated save writes the same product.
    EXPECT_EQ(form->form()->loaded().id.size(), 14);
    // The menu and the copy button act on a stored product, so a new one doesn't have them at all.
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("product-more")), nullptr);
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("product-copy-button")), nullptr);
    EXPECT_FALSE(form->section(ProductSection::advanced)->expanded());
    EXPECT_TRUE(form->section(ProductSection::essentials)->expanded());
    EXPECT_FALSE(form->section(ProductSection::essentials)->hasChevron());

    auto* name = form->findChild<QLineEdit*>(ProductFieldKeys::name);
    auto* unsaved = form->findChild<QLabel*>(QStringLiteral("product-unsaved"));
    // The name box has the focus from the start, so typing works without a click.
    EXPECT_TRUE(name->hasFocus());
    EXPECT_FALSE(unsaved->isVisible());
    QTest::keyClicks(name, QStringLiteral("a"));
    EXPECT_EQ(name->text(), "A");  // each word starts with a capital
    EXPECT_TRUE(unsaved->isVisible());
    QTest::keyClick(name, Qt::Key_Backspace);
    // The mark goes away again once the text is back to what was loaded, so it follows a
    // comparison and not merely the fact that a key was pressed.
    EXPECT_FALSE(unsaved->isVisible());

    // Unchanged, Back closes it without a question.
    view->back();
    EXPECT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
}

// Declared here because the next test needs it; the definition stands further down with the shop
// tests.
Site otherShop(const char* id, const char* name);

TEST_F(ProductEdit, AvailableAtJoinsTheFormWhenTheAccountsShopsArriveAfterItOpened)
{
    store(latte());
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    // With a single shop there is nothing to choose, so the section isn't there at all.
    EXPECT_EQ(form->section(ProductSection::availability), nullptr);
    otherShops = {otherShop("B", "Beach Kiosk")};
    // Changing otherShops does nothing by itself; the provider has to be rebuilt to read it, which
    // here happens with the form already open.
    container->invalidate(accountSitesProvider);
    ASSERT_TRUE(test::waitUntil([&] { return form->section(ProductSection::availability) != nullptr; }));
    ProductEditSection* section = form->section(ProductSection::availability);
    // The section can exist before its radio buttons do, so they are waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return form->findChild<QRadioButton*>("availability-0") != nullptr; }));
    EXPECT_TRUE(form->findChild<QRadioButton*>("availability-0")->isChecked());
    QApplication::processEvents();
    EXPECT_TRUE(section->isVisible());
    EXPECT_EQ(section->summaryLabel()->text(), "This shop only");
    // It stands second, under Essentials, and nothing overlaps it.
    ProductEditSection* essentials = form->section(ProductSection::essentials);
    ProductEditSection* options = form->section(ProductSection::options);
    // The same column and a top edge at or below its neighbour's bottom edge put it between
    // Essentials and Options.
    EXPECT_EQ(form->columns()->columnOf(section), form->columns()->columnOf(essentials));
    EXPECT_GE(section->geometry().top(), essentials->geometry().bottom());
    EXPECT_GE(options->geometry().top(), section->geometry().bottom());
}

TEST_F(ProductEdit, AChangeThatNoBoxShowsAsksBeforeLeaving)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    form->form()->setCourse(Course::main);
    // Marks the form as changed outright. Setting the course back to none on the next line makes
    // the values equal to the loaded ones again, yet the mark stays and Back must still ask.
    form->form()->markDirty();
    form->form()->setCourse(std::nullopt);
    view->back();
    AlertDialog* question = nullptr;
    // The pointer is filled in while waiting, since the dialog appears some time after Back is
    // pressed.
    ASSERT_TRUE(test::waitUntil([&] { return (question = root.findChild<AlertDialog*>()) && question->isVisible(); }));
    EXPECT_EQ(question->windowTitle(), "Discard changes?");
    question->cancelButton()->click();  // "Keep editing"
    QApplication::processEvents();
    EXPECT_TRUE(onEditScreen());
    view->back();
    ASSERT_TRUE(test::waitUntil([&] {
        // Searched for afresh, as the first dialog has been answered and its pointer should no
        // longer be used.
        question = root.findChild<AlertDialog*>();
        return question && question->isVisible();
    }));
    question->defaultButton()->click();  // "Discard"
    EXPECT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    // Discarding leaves nothing behind in the store.
    EXPECT_TRUE(localProducts().isEmpty());
}

TEST(ProductValidatorRules, GiveTheFormsMessages)
{
    // The rules keep no state between calls, so one object serves the whole table.
    const ProductValidator rules;
    const QString longName(101, QLatin1Char('n'));
    // Each row names a rule, a text and the message it should give, with none for a text that
    // passes. Length is counted after trimming, so " L " is one character and fails. The form
    // takes no decimal comma: "3,5" is refused here, although the menu import reads "4,50" as 4.5.
    const struct {
        std::optional<QString> (ProductValidator::*rule)(const std::optional<QString>&) const;
        std::optional<QString> text;
        std::optional<QString> message;
    } cases[] = {
        {&ProductValidator::titleValidator, QStringLiteral(" L "), QStringLiteral("Give the product a name (2 characters or more)")},
        {&ProductValidator::titleValidator, std::nullopt, QStringLiteral("Give the product a name (2 characters or more)")},
        {&ProductValidator::titleValidator, QStringLiteral("Li"), std::nullopt},
        {&ProductValidator::priceValidator, QStringLiteral(" "), QStringLiteral("Set a price (0 if it is free)")},
        {&ProductValidator::priceValidator, QStringLiteral("0"), std::nullopt},
        {&ProductValidator::priceValidator, QStringLiteral(" 4.50 "), std::nullopt},
        {&ProductValidator::priceValidator, QStringLiteral("3,5"), QStringLiteral("Not a valid number")},
        {&ProductValidator::priceValidator, QStringLiteral("-1"), QStringLiteral("Price cannot be negative")},
        {&ProductValidator::optionalPriceValidator, QStringLiteral(""), std::nullopt},
        {&ProductValidator::optionalPriceValidator, QStringLiteral("4,50"), QStringLiteral("Not a valid number")},
        {&ProductValidator::categoryValidator, QStringLiteral("  "), QStringLiteral("Pick a category")},
        {&ProductValidator::categoryValidator, QStringLiteral("hot"), std::nullopt},
        {&ProductValidator::webNameValidator, longName,
         QStringLiteral("Too long for a name (101/100). Put sales copy in Web description.")},
        {&ProductValidator::webNameValidator, QString(100, QLatin1Char('n')), std::nullopt},
    };
    // Calls the row's rule through its member pointer, and prints the text, or "(none)" for a
    // missing one, when a row fails.
    for (const auto& c : cases)
        EXPECT_EQ((rules.*c.rule)(c.text), c.message) << c.text.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(ProductCopy, LatteCopiesUnderNewIdsWithoutBarcodesPhotosOrItsOwnStockLine)
{
    // The product is given one of each thing a copy must not share: a barcode, a photo with its
    // thumbnail, ids at every level, and stock lines that point at the product itself.
    Product product = latte();
    product.imageKeys = {QStringLiteral("photo-1")};
    product.thumbB64 = QStringLiteral("data:image/png;base64,AAAA");
    product.visibleToCustomer = true;
    ProductOption group;
    group.id = QStringLiteral("group00000001");
    group.name = QStringLiteral("Milk");
    ProductOption oat;
    oat.id = QStringLiteral("choice0000001");
    oat.name = QStringLiteral("Oat");
    // One line uses the latte's own stock item and one uses oat milk. The first would make the
    // copy draw down the original's stock, so it is left behind; the second stays.
    oat.consumes = {Consumption{.stockItemId = product.id}, Consumption{.stockItemId = QStringLiteral("oat-milk")}};
    group.options = {oat};
    product.options = {group};
    product.consumes = {Consumption{.stockItemId = product.id}, Consumption{.stockItemId = QStringLiteral("beans")}};
    ProductVariant small;
    small.id = QStringLiteral("vsmall001");
    small.values = {QStringLiteral("Small")};
    small.barcode = QStringLiteral("111");
    small.active = true;
    product.variants = {small};

    // Works on the product passed in and stores nothing, so the test needs no fixture.
    const Product copy = copyProductWithNewIds(product);
    EXPECT_EQ(copy.name, "Latte (Copy)");
    EXPECT_EQ(copy.id.size(), 14);
    EXPECT_NE(copy.id, product.id);
    EXPECT_FALSE(copy.barcode.has_value());
    EXPECT_TRUE(copy.imageKeys.isEmpty());
    EXPECT_FALSE(copy.thumbB64.has_value());
    // The original is listed for customers, the copy is not until someone turns it on.
    EXPECT_FALSE(copy.visibleToCustomer);
    ASSERT_EQ(copy.options.size(), 1);
    // New ids are needed inside as well as on the product: on the group, on its choices and on the
    // sizes.
    EXPECT_NE(copy.options[0].id, group.id);
    ASSERT_EQ(copy.options[0].options.size(), 1);
    EXPECT_NE(copy.options[0].options[0].id, oat.id);
    ASSERT_EQ(copy.options[0].options[0].consumes.size(), 1);
    EXPECT_EQ(copy.options[0].options[0].consumes[0].stockItemId, "oat-milk");
    ASSERT_EQ(copy.consumes.size(), 1);
    EXPECT_EQ(copy.consumes[0].stockItemId, "beans");
    ASSERT_EQ(copy.variants.size(), 1);
    // A new size id is "v" and eight more characters, the same shape as the one given in the
    // original.
    EXPECT_TRUE(copy.variants[0].id.startsWith(QLatin1Char('v')));
    EXPECT_EQ(copy.variants[0].id.size(), 9);
    EXPECT_NE(copy.variants[0].id, small.id);
    EXPECT_FALSE(copy.variants[0].barcode.has_value());
    EXPECT_EQ(copy.variants[0].values, small.values);
}

TEST_F(ProductEdit, AMadeBarcodeIsAnInStoreEan13ThatScansBack)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    auto* make = form->findChild<QPushButton*>(QStringLiteral("product-make-barcode"));
    // The button is offered while the barcode is empty and is gone once there is one, as the last
    // check on it shows.
    ASSERT_TRUE(make->isVisible());
    make->click();
    // The maker asks whether the code is already taken before it hands it over, so the text
    // arrives some time after the click.
    ASSERT_TRUE(test::waitUntil([&] { return !form->form()->text(ProductText::barcode).isEmpty(); }));
    const QString code = form->form()->text(ProductText::barcode);
    EXPECT_EQ(code.size(), 13);
    EXPECT_TRUE(code.startsWith(QStringLiteral("20")));
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("product-barcode-field"))->text(), code);
    EXPECT_FALSE(make->isVisible());

    const ShelfTicket ticket{QStringLiteral("t"), QStringLiteral("Flat white"), std::nullopt, std::nullopt, code};
    const QImage painted =
        ShelfTicketPainter(ticket, LabelLayout::barcodeOnly, QString(), TicketSize{70, 30}, 8, 3).toImage();
    // The painted label is read back as a scanner would read it. This covers the bars themselves
    // and not just the digits in the field.
    EXPECT_EQ(test::readBarcode(painted), code);
}

TEST_F(ProductEdit, ADoubleClickOnSaveWritesOnceAndClosesOnce)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    fillNew(form);
    // A barcode gives the save something to look up, and the held lookup keeps it half done while
    // the other clicks arrive.
    form->form()->setText(ProductText::barcode, QStringLiteral("9400000000024"));
    stock->holdBarcodeReads = true;
    QPushButton* save = saveButton(form);
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    // The button goes dead as soon as the save starts.
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // Calls submit directly, past the disabled button, so the form's own guard against a second
    // save is tested too.
    form->submit();
    stock->releaseBarcodeReads();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    QApplication::processEvents();
    // One close, not two: a second would have taken the product list off the stack as well.
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(router->location(), "/products");
    ASSERT_EQ(localProducts().size(), 1);
    EXPECT_EQ(localProducts()[0].name, "Flat White");
    // One product also means one queued change, so the extra attempts sent nothing of their own.
    EXPECT_EQ(log->getPendingCount(), 1);
    EXPECT_TRUE(snacks().contains(QStringLiteral("Product added")));
}

TEST_F(ProductEdit, AFailedStockWriteKeepsTheFormOpenAndASecondSaveFinishesIt)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    fillNew(form);
    // The stock item takes the product's id, and the later checks rely on that id staying the same
    // over three submits.
    const QString id = form->form()->loaded().id;
    form->form()->setStockItem(ProductStockItem{id, QStringLiteral("Flat White"), {}}, true);
    form->form()->setOpeningQty(12);
    // One failure of each kind makes three rounds. The first stores the product and fails on the
    // item, the second stores the item and fails on the opening quantity, the third finishes.
    stock->saveFailures = 1;
    stock->openingFailures = 1;

    form->submit();
    // Waits for the saving flag and not for the screen to close, as the form has to stay open
    // here.
    ASSERT_TRUE(test::waitUntil([&] { return !form->form()->saving(); }));
    QApplication::processEvents();
    EXPECT_TRUE(onEditScreen());
    EXPECT_EQ(snack(), "Couldn't save stock settings");
    EXPECT_FALSE(snacks().contains(QStringLiteral("Product added")));
    // The form still counts as changed although the product is stored, so the unfinished stock
    // part can't be left without a question.
    EXPECT_TRUE(form->form()->dirty());
    EXPECT_EQ(localProducts().size(), 1);
    EXPECT_TRUE(stock->saved.isEmpty());
    // The opening quantity wasn't even tried, because the item it belongs to had not been stored.
    EXPECT_EQ(stock->openingPosts, 0);

    // The second: the product again as an update, the item stored, the opening post failing.
    form->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !form->form()->saving(); }));
    QApplication::processEvents();
    EXPECT_TRUE(onEditScreen());
    EXPECT_EQ(stock->saved, QStringList{id});
    EXPECT_EQ(stock->openingPosts, 1);
    // The quantity stays in the form after the failure; without it the next save would have
    // nothing to post.
    EXPECT_TRUE(form->form()->openingQty().has_value());
    EXPECT_EQ(snack(), "Couldn't record the opening quantity");

    // The third posts it, once, and closes the form.
    form->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    // Two attempts and one movement: the failed one left nothing behind. The saved list is also
    // unchanged, so the third round didn't store the item a second time.
    EXPECT_EQ(stock->openingPosts, 2);
    EXPECT_EQ(stock->openingMovements, QSet<QString>{QStringLiteral("opening#") + id});
    EXPECT_EQ(stock->saved, QStringList{id});
    // Three submits left one product under the id the form opened with.
    ASSERT_EQ(localProducts().size(), 1);
    EXPECT_EQ(localProducts()[0].id, id);
    EXPECT_EQ(pops, 1);
}

TEST_F(ProductEdit, ABarcodeOnAnotherProductIsRefusedAndItsOwnUnchangedBarcodeSaves)
{
    installWidgetClock(&root, clock);  // messages over this window go on the test's clock
    Product other = latte();
    other.id = QStringLiteral("mocha00000001");
    other.name = QStringLiteral("Mocha");
    other.barcode = QStringLiteral("9400000000031");
    // Both products are stored before the form opens, so the queue count taken below leaves them
    // out.
    store(other);
    store(latte());
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->appBar()->title(), "Edit product");
    const int pendingBefore = log->getPendingCount();

    form->form()->setText(ProductText::barcode, QStringLiteral("9400000000031"));
    form->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "\"9400000000031\" is already on Mocha.");
    // The clash is found before anything is written, so the queue hasn't grown.
    EXPECT_EQ(log->getPendingCount(), pendingBefore);
    EXPECT_TRUE(form->form()->sectionErrors().contains(ProductSection::essentials));

    // Back to the product's own barcode. The lookup finds it in use, but by this very product, and
    // that must not stop the save.
    form->form()->setText(ProductText::barcode, latte().barcode.value());
    form->form()->setText(ProductText::name, QStringLiteral("Latte Grande"));
    form->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    EXPECT_EQ(log->getPendingCount(), pendingBefore + 1);
    EXPECT_TRUE(snacks().contains(QStringLiteral("Product updated")));
    // It goes by itself: four seconds on, nothing covers the list the editor went back to.
    clock.advance(std::chrono::seconds(4));
    EXPECT_EQ(snack(), QString());
}

TEST_F(ProductEdit, FieldsThatFailTheirRulesMarkTheirSectionsAndNothingIsWritten)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    form->form()->setText(ProductText::name, QStringLiteral(" L "));
    form->form()->setText(ProductText::price, QStringLiteral("3,5"));
    // The cost price sits under Advanced, which is closed at first. Its error would be out of
    // sight unless the section opens.
    form->form()->setText(ProductText::costPrice, QStringLiteral("x"));
    form->submit();
    // The rules need no lookup, so one round of events is enough and there is no wait.
    QApplication::processEvents();
    // A field without an error gives an empty text, so a missing error shows up as a plain
    // mismatch.
    const auto errorUnder = [&](const QString& key) { return form->form()->fieldError(key).value_or(QString()); };
    EXPECT_EQ(errorUnder(ProductFieldKeys::name), "Give the product a name (2 characters or more)");
    EXPECT_EQ(errorUnder(ProductFieldKeys::price), "Not a valid number");
    EXPECT_EQ(errorUnder(ProductFieldKeys::category), "Pick a category");
    EXPECT_TRUE(form->section(ProductSection::essentials)->hasError());
    EXPECT_TRUE(form->section(ProductSection::advanced)->hasError());
    EXPECT_TRUE(form->section(ProductSection::advanced)->expanded());
    QStringList shown;
    // Labels that are hidden don't count, since the point is that staff can read the messages.
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->isVisible())
            shown.append(label->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("Pick a category")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Not a valid number")));
    EXPECT_EQ(log->getPendingCount(), 0);
    EXPECT_TRUE(onEditScreen());
}

TEST_F(ProductEdit, DeletingAProductTrackedHereStopsTrackingItsStockFirst)
{
    store(latte());
    // Makes the product one whose stock is tracked here, which is what brings the check box into
    // the question.
    stock->trackedItems.insert(latte().id);
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    const int pendingBefore = log->getPendingCount();

    // Cancelled: nothing is written.
    form->deleteProduct();
    AlertDialog* question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (question = root.findChild<AlertDialog*>()) && question->isVisible(); }));
    EXPECT_EQ(question->windowTitle(), "Delete Product?");
    auto* untrack = question->findChild<QCheckBox*>(QStringLiteral("delete-untrack-stock"));
    ASSERT_NE(untrack, nullptr);
    // Ticked from the start, so tracking stops unless staff choose otherwise.
    EXPECT_TRUE(untrack->isChecked());
    question->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !question || !question->isVisible(); }));
    QApplication::processEvents();
    // Cancelling must leave both sides alone: no stock save and no queued change.
    EXPECT_TRUE(stock->saved.isEmpty());
    EXPECT_EQ(log->getPendingCount(), pendingBefore);

    form->deleteProduct();
    // The cancelled dialog may still be among the window's children, so the search takes a visible
    // one instead of the first it finds.
    ASSERT_TRUE(test::waitUntil([&] {
        question = nullptr;
        for (AlertDialog* shown : root.findChildren<AlertDialog*>())
            if (shown->isVisible())
                question = shown;
        return question != nullptr;
    }));
    question->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    // The item was saved once, in its untracked form, and the deletion added one change to the
    // queue.
    EXPECT_EQ(stock->saved, QStringList{latte().id});
    EXPECT_EQ(log->getPendingCount(), pendingBefore + 1);
    EXPECT_TRUE(localProducts().isEmpty());
}

TEST_F(ProductEdit, CopyingWarnsOfUnsavedChangesCopiesTheSavedProductAndGoesToTheCopy)
{
    store(latte());
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    // An unsaved name, so that the copy can show which version it was made from.
    form->form()->setText(ProductText::name, QStringLiteral("Latte Typed"));
    form->findChild<QPushButton*>(QStringLiteral("product-copy-button"))->click();
    AlertDialog* question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (question = root.findChild<AlertDialog*>()) && question->isVisible(); }));
    EXPECT_EQ(question->windowTitle(), "Copy product?");
    QStringList texts;
    for (QLabel* label : question->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("This copies the saved version of this product, with all its options. "
                                              "Changes you have not saved yet will be lost.")));
    question->defaultButton()->click();
    // The move to the copy is recorded in went and not carried out, so waiting for it also means
    // waiting until the copy has been made.
    ASSERT_TRUE(test::waitUntil([&] { return !went.isEmpty(); }));
    EXPECT_EQ(went[0].first, "productEdit");
    const QString copyId = went[0].second.value(QStringLiteral("id"));
    QStringList names;
    for (const Product& product : localProducts())
        if (product.id == copyId)
            names.append(product.name);
    // The name comes from the stored "Latte" and not from "Latte Typed".
    EXPECT_EQ(names, QStringList{QStringLiteral("Latte (Copy)")});
}

TEST_F(ProductEdit, PrintLabelsAsksForASaveFirstThenSendsOneTicketPerSoldSize)
{
    Product product = latte();
    ProductVariant small;
    small.id = QStringLiteral("vsmall001");
    small.values = {QStringLiteral("Small")};
    small.active = true;
    // Starts as a copy of small and so is active as well; both sizes have to be sold to get a
    // ticket each.
    ProductVariant large = small;
    large.id = QStringLiteral("vlarge001");
    large.values = {QStringLiteral("Large")};
    product.variants = {small, large};
    store(product);
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);

    // Printing uses what is saved, so a changed form gets a message and no labels.
    form->form()->setText(ProductText::name, QStringLiteral("Latte Tall"));
    form->printLabels();
    EXPECT_EQ(snack(), "Save first, so the label shows what you changed.");
    EXPECT_TRUE(labelled.isEmpty());

    // Typing the stored name again makes the form unchanged, and printing is allowed without a
    // save.
    form->form()->setText(ProductText::name, QStringLiteral("Latte"));
    form->printLabels();
    ASSERT_EQ(labelled.size(), 1);
    // One product with two sold sizes gives two tickets.
    EXPECT_EQ(ShelfTicket::forProducts(labelled[0]).size(), 2);
}

// The photo strip reports each change with the thumbnail it holds for the new primary photo.
TEST(ProductPhotoStrip, ReordersAndRemovesPhotosAndSaysWhenThereAreNone)
{
    ProviderContainer container;
    QList<std::pair<QStringList, std::optional<QString>>> reported;
    // Keeps each report as the order of the photos together with the thumbnail, so both are
    // checked for the same step.
    const auto record = [&](QStringList keys, std::optional<QString> thumb) { reported.append({keys, thumb}); };
    const QString thumb = QStringLiteral("data:image/png;base64,AAAA");
    ProductImageGallery gallery(container, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, thumb, true,
                                record);
    // The chosen photo moves to the front and the others keep their order.
    gallery.setPrimary(QStringLiteral("c"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].first, (QStringList{"c", "a", "b"}));
    EXPECT_EQ(reported[0].second, std::nullopt);  // the thumbnail belongs to "a"
    gallery.setPrimary(QStringLiteral("a"));
    EXPECT_EQ(reported[1].first, (QStringList{"a", "c", "b"}));
    // The gallery still remembers the thumbnail of "a" and reports it again once that photo leads.
    EXPECT_EQ(reported[1].second, thumb);
    gallery.remove(QStringLiteral("a"));
    EXPECT_EQ(reported[2].first, (QStringList{"c", "b"}));
    // The thumbnail went with its photo; "c", now first, has none.
    EXPECT_EQ(reported[2].second, std::nullopt);
    QApplication::processEvents();
    EXPECT_NE(gallery.findChild<QWidget*>(QStringLiteral("photo-add-tile")), nullptr);

    ProductImageGallery empty(container, {}, std::nullopt, false, record);
    auto* none = empty.findChild<QLabel*>(QStringLiteral("gallery-no-photos"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "No photos");
    EXPECT_EQ(empty.findChild<QWidget*>(QStringLiteral("photo-add-tile")), nullptr);
    // An empty strip that can be edited offers the tile for adding a photo in place of the "No
    // photos" text.
    ProductImageGallery editableEmpty(container, {}, std::nullopt, true, record);
    EXPECT_EQ(editableEmpty.findChild<QWidget*>(QStringLiteral("gallery-no-photos")), nullptr);
    EXPECT_NE(editableEmpty.findChild<QWidget*>(QStringLiteral("photo-add-tile")), nullptr);
}

// A new primary photo redraws only the tiles whose star changed; a tap on a photo's remove
// button takes its tile alone.
TEST(ProductPhotoStrip, KeepsTheTilesOfPhotosThatStay)
{
    ProviderContainer container;
    ProductImageGallery gallery(container, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, std::nullopt,
                                true, [](QStringList, std::optional<QString>) {});
    // The strip needs a size and has to be shown, because the order of the tiles is read from
    // their positions.
    gallery.resize(600, ProductImageGallery::stripHeight);
    gallery.show();
    const auto tile = [&](const char* key) { return gallery.findChild<QWidget*>(QStringLiteral("photo-tile-") + key); };
    // The pointers stand for the tiles themselves: if the same address comes back later, that tile
    // was kept and not drawn anew.
    QWidget* b = tile("b");
    QWidget* c = tile("c");
    ASSERT_NE(b, nullptr);
    c->findChild<QAbstractButton*>(QStringLiteral("photo-primary"))->click();
    QApplication::processEvents();
    EXPECT_EQ(gallery.keys(), (QStringList{"c", "a", "b"}));
    EXPECT_NE(tile("c"), c) << "its star changed";
    // "b" moved nowhere near the star, so its tile is the one from before.
    EXPECT_EQ(tile("b"), b);
    QApplication::processEvents();
    EXPECT_LT(tile("c")->geometry().x(), tile("a")->geometry().x());
    EXPECT_LT(tile("a")->geometry().x(), b->geometry().x());

    // Fetched again, as the tile of "c" was replaced when it became the primary photo.
    c = tile("c");
    tile("a")->findChild<QAbstractButton*>(QStringLiteral("photo-remove"))->click();
    QApplication::processEvents();
    EXPECT_EQ(tile("a"), nullptr);
    EXPECT_EQ(tile("b"), b);
    EXPECT_EQ(tile("c"), c);
}

// Options, sizes and the preview -----------------------------------------------------------------

ProductOption group(const QString& id, const QString& name, int sortOrder, QList<ProductOption> choices = {},
                    std::optional<double> price = std::nullopt)
{
    // The caller chooses the id, and the option's button takes its name from it: "shot" becomes
    // "mod-shot". Tests use that to find the buttons.
    ProductOption option;
    option.id = id;
    option.name = name;
    option.sortOrder = sortOrder;
    option.options = std::move(choices);
    option.price = price;
    return option;
}

// Turns rows into labels such as "S · Red", so a whole grid can be compared at once, order
// included.
QStringList labelsOf(const QList<ProductVariant>& rows)
{
    QStringList labels;
    for (const ProductVariant& row : rows)
        labels.append(row.label());
    return labels;
}

// Lists are counted from zero, so 0 is the first one. The result is null when the form has no such
// list.
QLineEdit* addBox(ProductEditFormView* form, int position)
{
    return form->findChild<QLineEdit*>(QStringLiteral("variants-add-value-%1").arg(position));
}

// Types into a list's add box as staff do, then Enter when asked.
void typeValues(ProductEditFormView* form, int position, const QString& text, bool enter)
{
    QLineEdit* box = addBox(form, position);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Sends one key at a time, so a comma is handled the moment it is typed. In "S, M" the comma
    // adds S and Enter adds M.
    QTest::keyClicks(box, text);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

// The form with lists Size (S, M) and Colour (Red, Blue), typed in.
void typeTwoByTwo(ProductEditFormView* form)
{
    // One press adds one empty list; the second list can take its values once the button has been
    // pressed again.
    form->findChild<QPushButton*>(QStringLiteral("variants-add-list"))->click();
    typeValues(form, 0, QStringLiteral("S, M"), true);
    form->findChild<QPushButton*>(QStringLiteral("variants-add-list"))->click();
    typeValues(form, 1, QStringLiteral("Red, Blue"), true);
}

TEST_F(ProductEdit, ValuesAreAddedAsTypedOrPastedAndKnownOnesAreDropped)
{
    // Text before a comma goes into the list, and what follows the last comma stays in the box
    // until Enter: "XL,  X" adds XL and leaves X. Values already listed are dropped whatever their
    // case, and so are empty ones, so "S,,M , L" adds nothing but L.
    const struct {
        QStringList before;
        QString text;
        bool paste;
        bool enter;
        QStringList after;
        QString left;
    } cases[] = {
        {{}, QStringLiteral("S, M, L"), false, true, {"S", "M", "L"}, QString()},
        {{}, QStringLiteral("S,"), false, false, {"S"}, QString()},
        {{}, QStringLiteral("XL,  X"), true, false, {"XL"}, QStringLiteral("X")},
        {{"S", "M"}, QStringLiteral("m"), false, true, {"S", "M"}, QString()},
        {{"S", "M"}, QStringLiteral("S,,M , L"), true, true, {"S", "M", "L"}, QString()},
    };
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    for (const auto& c : cases) {
        // Sets the list back to the row's starting values, as the same form serves the whole
        // table.
        form->form()->setVariants({VariantDim{QStringLiteral("Size"), c.before}},
                                  variantsFor({VariantDim{QStringLiteral("Size"), c.before}}, {}, {}));
        QApplication::processEvents();
        QLineEdit* box = addBox(form, 0);
        ASSERT_NE(box, nullptr);
        // Clears what an earlier row left behind, such as the X that had not been entered.
        box->clear();
        if (c.paste) {
            box->setFocus();
            box->insert(c.text);  // as a paste lands: all at once
            if (c.enter)
                QTest::keyClick(box, Qt::Key_Return);
        } else {
            typeValues(form, 0, c.text, c.enter);
        }
        QApplication::processEvents();
        // value(0) gives a default list if there is none, so a missing list shows as a mismatch
        // and not as a crash.
        EXPECT_EQ(form->form()->variantDims().value(0).values, c.after) << c.text.toStdString();
        EXPECT_EQ(box->text(), c.left) << c.text.toStdString();
    }
}

TEST_F(ProductEdit, ClosingTheOnScreenKeyboardPutsWhatIsTypedIntoTheList)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    form->form()->setVariants({VariantDim{QStringLiteral("Size"), {"S"}}}, variantsFor({VariantDim{QStringLiteral("Size"), {"S"}}}, {}, {}));
    QApplication::processEvents();
    QLineEdit* box = addBox(form, 0);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Put in at once and without a comma, so the value waits in the box.
    box->insert(QStringLiteral("XL"));
    // Opening, or a keyboard that was never up, commits nothing.
    form->variantsSection()->keyboardHeightChanged(0);
    form->variantsSection()->keyboardHeightChanged(320);
    QApplication::processEvents();
    EXPECT_EQ(form->form()->variantDims().value(0).values, QStringList{"S"});
    // This is the same height as in the first call, but now it follows 320. The change from open
    // to closed is what enters the text, so the section has to remember the previous height.
    form->variantsSection()->keyboardHeightChanged(0);
    QApplication::processEvents();
    EXPECT_EQ(form->form()->variantDims().value(0).values, (QStringList{"S", "XL"}));
    EXPECT_EQ(box->text(), QString());
}

TEST_F(ProductEdit, SizeTimesColourGivesFourSoldRowsInOrder)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    typeTwoByTwo(form);
    // The first list changes slowest: S with both colours, then M with both.
    EXPECT_EQ(labelsOf(form->form()->variants()),
              (QStringList{"S \u00B7 Red", "S \u00B7 Blue", "M \u00B7 Red", "M \u00B7 Blue"}));
    // The second list got this name by itself; the test typed values only.
    EXPECT_EQ(form->form()->variantDims().value(1).name, "Colour");
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("variants-sold-count"))->text(), "4 of 4 sold");
    EXPECT_EQ(form->section(ProductSection::sizes)->summaryLabel()->text(), "4 sizes");
    EXPECT_TRUE(form->form()->dirty());
    // Three lists at most; the third gets no name of its own.
    auto* addList = form->findChild<QPushButton*>(QStringLiteral("variants-add-list"));
    EXPECT_EQ(addList->text(), "Add another list");
    addList->click();
    QApplication::processEvents();
    EXPECT_EQ(form->form()->variantDims().size(), 3);
    EXPECT_EQ(form->form()->variantDims()[2].name, QString());
    // With three lists the button is gone, so a fourth can't be started.
    EXPECT_TRUE(addList->isHidden());
}

TEST_F(ProductEdit, ASavedProductKeepsItsRowsWhenAValueComesBackANewOneDoesNot)
{
    Product stored = latte();
    stored.variantDims = {VariantDim{QStringLiteral("Size"), {"S", "M"}}};
    // Each row holds something that can't be made again from the list of values: an id, a barcode,
    // an SKU or a price.
    stored.variants = {ProductVariant{.id = "v-small", .values = {"S"}, .barcode = "2000000000015"},
                       ProductVariant{.id = "v-medium", .values = {"M"}, .sku = "LAT-M", .price = 6.0}};
    store(stored);
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    auto* chip = form->findChild<QPushButton*>(QStringLiteral("variants-value-0-M"));
    ASSERT_NE(chip, nullptr);
    // Clicking a value takes it off the list.
    chip->click();
    QApplication::processEvents();
    ASSERT_EQ(form->form()->variants().size(), 2);
    EXPECT_FALSE(form->form()->variants()[1].active);  // kept, not sold
    EXPECT_EQ(form->form()->variants()[1].sku, "LAT-M");
    typeValues(form, 0, QStringLiteral("M"), true);
    ASSERT_EQ(form->form()->variants().size(), 2);
    // The row that had been put aside comes back with its id, SKU and price, so records that name
    // it stay right. A fresh row would have a different id.
    EXPECT_EQ(form->form()->variants()[1].id, "v-medium");
    EXPECT_TRUE(form->form()->variants()[1].active);
    EXPECT_EQ(form->form()->variants()[1].price, 6.0);

    // The form differs from the stored product at this point; clearing the mark lets the test
    // leave without the question about unsaved changes.
    form->form()->resetDirty();
    router->go(QStringLiteral("/products"));
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    form = open(QStringLiteral("/products/add"));
    form->findChild<QPushButton*>(QStringLiteral("variants-add-list"))->click();
    typeValues(form, 0, QStringLiteral("S, M"), true);
    // On a product that was never stored there is nothing to keep, so removing and retyping M is
    // expected to give a row with another id than this one.
    const QString before = form->form()->variants()[1].id;
    form->findChild<QPushButton*>(QStringLiteral("variants-value-0-M"))->click();
    QApplication::processEvents();
    EXPECT_EQ(form->form()->variants().size(), 1);  // a new product keeps nothing of M
    typeValues(form, 0, QStringLiteral("M"), true);
    ASSERT_EQ(form->form()->variants().size(), 2);
    EXPECT_NE(form->form()->variants()[1].id, before);
}

TEST_F(ProductEdit, MadeBarcodesForFourRowsAreDistinctInStoreEan13s)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    typeTwoByTwo(form);
    auto* make = form->findChild<QPushButton*>(QStringLiteral("variants-make-barcodes"));
    ASSERT_FALSE(make->isHidden());
    EXPECT_EQ(make->text(), "Make barcodes for the 4 sizes without one");
    // One press covers the four rows, and the button's text counts those still without a code.
    make->click();
    // The codes may arrive one after another, so the wait goes on until no row lacks one.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<ProductVariant>& rows = form->form()->variants();
        return std::all_of(rows.begin(), rows.end(), [](const ProductVariant& row) { return row.barcode.has_value(); });
    }));
    QSet<QString> codes;
    for (const ProductVariant& row : form->form()->variants()) {
        const QString code = *row.barcode;
        EXPECT_EQ(code.size(), 13) << code.toStdString();
        EXPECT_TRUE(code.startsWith(QStringLiteral("20")));
        // The last digit has to agree with the rest of the code, not just bring the length to 13.
        EXPECT_TRUE(BarcodeBars::checkDigitOk(code)) << code.toStdString();
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("variants-barcode-") + row.id)->text(), code);
        codes.insert(code);
    }
    // A set keeps equal codes once, so four entries mean that no two rows share one.
    EXPECT_EQ(codes.size(), 4);
    EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("variants-make-barcodes"))->isHidden());
}

// With every code drawn already in the store, each button says so after its own lead and
// leaves the barcodes as they were.
TEST_F(ProductEdit, WhenNoFreeBarcodeIsFoundEachButtonSaysSoAfterItsLead)
{
    // The barcode maker reads this at each check, so each code it draws is reported as taken.
    everyCodeTaken = true;
    const struct {
        const char* button;
        bool sizes;
        const char* lead;
    } cases[] = {
        {"product-make-barcode", false, "Could not make a barcode: "},
        {"variants-make-barcodes", true, "Could not make barcodes: "},
    };
    for (const auto& c : cases) {
        ProductEditFormView* form = open(QStringLiteral("/products/add"));
        ASSERT_NE(form, nullptr);
        // The second button works on sizes, so those have to be typed in before it can be pressed.
        if (c.sizes)
            typeTwoByTwo(form);
        form->findChild<QPushButton*>(QLatin1String(c.button))->click();
        QString said;
        ASSERT_TRUE(test::waitUntil([&] {
            // The search goes through hidden messages too. Neither lead begins with the other, so
            // a message left from the first round isn't taken for the second.
            for (const QString& text : snacks())
                if (text.startsWith(QLatin1String(c.lead)))
                    said = text;
            return !said.isEmpty();
        })) << c.button;
        EXPECT_TRUE(said.contains("Could not find a free barcode")) << said.toStdString();
        EXPECT_TRUE(form->form()->text(ProductText::barcode).isEmpty()) << c.button;
        for (const ProductVariant& row : form->form()->variants())
            EXPECT_FALSE(row.barcode.has_value()) << c.button;
        // Drops the unsaved mark so that the next round can open a new form from the product list.
        form->form()->resetDirty();
        router->go(QStringLiteral("/products"));
        ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    }
}

// A row that stays keeps its fields, with what is typed and the focus in them, while another
// size comes and goes and while its barcodes are made.
TEST_F(ProductEdit, ARowKeepsItsFieldsAndFocusWhileAnotherSizeComesAndGoes)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    form->findChild<QPushButton*>(QStringLiteral("variants-add-list"))->click();
    typeValues(form, 0, QStringLiteral("S, M"), true);
    ASSERT_EQ(form->form()->variants().size(), 2);
    const QString small = form->form()->variants()[0].id;
    // A QPointer turns null when its widget is destroyed, so a row that was rebuilt is noticed
    // even if a new one took the same name.
    const QPointer<QWidget> row = form->findChild<QWidget*>(QStringLiteral("variants-row-") + small);
    const QPointer<QLineEdit> price = form->findChild<QLineEdit*>(QStringLiteral("variants-price-") + small);
    ASSERT_TRUE(row && price);
    // Gathers the ids of the rows that are visible inside the section, so rows put aside or
    // waiting to be deleted don't count.
    const auto rowIds = [&] {
        QStringList ids;
        VariantsSection* section = form->variantsSection();
        for (QWidget* shown : section->findChildren<QWidget*>(QRegularExpression("^variants-row-")))
            if (shown->isVisibleTo(section))
                ids.append(shown->objectName().mid(QStringLiteral("variants-row-").size()));
        return ids;
    };

    typeValues(form, 0, QStringLiteral("L"), true);
    ASSERT_EQ(form->form()->variants().size(), 3);
    const QString large = form->form()->variants()[2].id;
    price->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return price->hasFocus(); }));
    QTest::keyClicks(price, QStringLiteral("5.5"));
    form->findChild<QPushButton*>(QStringLiteral("variants-value-0-M"))->click();
    QApplication::processEvents();
    // processEvents alone can leave objects marked with deleteLater alive. Flushing them here
    // makes sure that a row dropped by mistake is really gone before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rowIds(), (QStringList{small, large}));
    // The same widget as before M was taken off, not a new one with the same name.
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("variants-row-") + small), row.data());
    EXPECT_EQ(price->text(), "5.5");
    EXPECT_EQ(form->form()->variants()[0].price, 5.5);
    EXPECT_TRUE(price->hasFocus());

    // Making codes fills a field in the very rows being watched, which is a second chance for them
    // to be rebuilt by mistake.
    form->findChild<QPushButton*>(QStringLiteral("variants-make-barcodes"))->click();
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<ProductVariant>& rows = form->form()->variants();
        return std::all_of(rows.begin(), rows.end(), [](const ProductVariant& r) { return r.barcode.has_value(); });
    }));
    ASSERT_TRUE(row && price);
    EXPECT_TRUE(price->hasFocus());
    EXPECT_EQ(rowIds(), (QStringList{small, large}));
}

TEST_F(ProductEdit, A251stSoldSizeIsRefusedAndTheTypedValuesStayInTheBox)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    QStringList many;
    // 250 values in one list make 250 sold sizes, which is still allowed.
    for (int i = 1; i <= 250; ++i)
        many.append(QString::number(i));
    const QList<VariantDim> dims{VariantDim{QStringLiteral("Size"), many}};
    // Set on the form directly, as typing 250 values key by key would be slow.
    form->form()->setVariants(dims, variantsFor(dims, {}, {}));
    QApplication::processEvents();
    EXPECT_EQ(form->form()->variants().size(), 250);
    typeValues(form, 0, QStringLiteral("XL"), true);
    EXPECT_TRUE(snacks().contains(QStringLiteral("That would make more than 250 sizes and colours on one product.")));
    // The refusal leaves both the list and the rows untouched, so there is no value without a row.
    EXPECT_EQ(form->form()->variantDims()[0].values.size(), 250);
    EXPECT_EQ(form->form()->variants().size(), 250);
    EXPECT_EQ(addBox(form, 0)->text(), "XL");
}

// "Copy from..." with Mocha chosen once the search lists it.
CopyOptionsDialog* copyFromMocha(ProductEditFormView* form)
{
    // Needs a stored product with the id "mocha00000001"; without it the card isn't listed and the
    // result is null.
    form->copyOptions();
    CopyOptionsDialog* dialog = nullptr;
    QPushButton* card = nullptr;
    const bool listed = test::waitUntil([&] {
        dialog = form->window()->findChild<CopyOptionsDialog*>();
        // A hidden dialog counts as not being there, so the wait goes on until it is on show with
        // the product listed.
        card = dialog && dialog->isVisible()
                   ? dialog->findChild<QPushButton*>(QStringLiteral("copy-options-product-mocha00000001"))
                   : nullptr;
        return card != nullptr;
    });
    EXPECT_TRUE(listed);
    if (!listed)
        return nullptr;
    // Picks the product whose options will be offered. What to copy is left to the caller.
    card->click();
    return dialog;
}

TEST_F(ProductEdit, CopiedGroupsComeLastAndTheTillShowsThemLast)
{
    Product donor = latte();
    donor.id = QStringLiteral("mocha00000001");
    donor.name = QStringLiteral("Mocha");
    donor.barcode.reset();
    // Three levels deep: Deep is a choice of Oat, which is a choice of Milk. Copying goes down to
    // Oat and no further.
    donor.options = {group("milk", "Milk", 0, {group("oat", "Oat", 0, {group("deep", "Deep", 0)}, 0.8)}),
                     group("shot", "Extra shot", 1, {}, 0.5)};
    store(donor);
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    form->form()->expand(ProductSection::options);
    form->form()->setOptions({group("syrup", "Syrup", 0), group("size", "Size", 1)});
    EXPECT_EQ(form->section(ProductSection::options)->summaryLabel()->text(), "2 groups");

    CopyOptionsDialog* dialog = copyFromMocha(form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->copyButton()->text(), "Copy 0 Options");
    EXPECT_FALSE(dialog->copyButton()->isEnabled());
    dialog->findChild<QPushButton*>(QStringLiteral("copy-options-select-all"))->click();
    // The count is of groups; Oat, inside Milk, isn't added to it.
    EXPECT_EQ(dialog->copyButton()->text(), "Copy 2 Options");
    dialog->copyButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return form->form()->options().size() == 4; }));

    const QList<ProductOption>& groups = form->form()->options();
    QList<int> orders;
    for (const ProductOption& g : groups)
        orders.append(g.sortOrder);
    // The copies are renumbered to follow the form's own: Milk goes from 0 to 2 and Extra shot
    // from 1 to 3. With their old numbers they would mix with Syrup and Size.
    EXPECT_EQ(orders, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(groups[2].name, "Milk");
    // Copies get fresh ids, so that changing one doesn't touch the product it came from.
    EXPECT_NE(groups[2].id, "milk");
    EXPECT_EQ(groups[2].id.size(), 8);
    ASSERT_EQ(groups[2].options.size(), 1);
    EXPECT_NE(groups[2].options[0].id, "oat");
    EXPECT_TRUE(groups[2].options[0].options.isEmpty());  // choices of choices stay behind
    EXPECT_TRUE(form->form()->dirty());
    EXPECT_EQ(form->section(ProductSection::options)->summaryLabel()->text(), "4 groups");

    // The till's option display draws them in that order: the copies after the form's own.
    QTest::qWait(ProductEditSection::toggleMs + 60);
    QApplication::processEvents();
    QList<std::pair<QPoint, QString>> drawn;
    for (const ProductOption& g : groups) {
        auto* button = form->optionsDisplay()->findChild<QWidget*>(QStringLiteral("mod-") + g.id);
        ASSERT_NE(button, nullptr) << g.name.toStdString();
        // Positions are taken relative to the form, so buttons with different parents can be
        // compared.
        drawn.append({button->mapTo(form, QPoint(0, 0)), g.name});
    }
    // Sorts into reading order, from top to bottom and from left to right within a row.
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QStringList order;
    for (const auto& [at, name] : drawn)
        order.append(name);
    EXPECT_EQ(order, (QStringList{"Syrup", "Size", "Milk", "Extra shot"}));
}

// One option of each kind the price sum has to deal with: a group with a free and a paid choice, a
// single paid option, and one whose amount is given at the moment it is picked.
Product coffeeWithOptions()
{
    Product product;
    product.id = QStringLiteral("coffee0000001");
    product.name = QStringLiteral("Flat white");
    product.price = 4.5;
    product.options = {group("size", "Size", 0, {group("regular", "Regular", 0), group("large", "Large", 1, {}, 1.0)}),
                       group("shot", "Extra shot", 1, {}, 0.8),
                       group("away", "Takeaway", 2, {}, ProductOption::editorValuePositive)};
    return product;
}

TEST_F(ProductEdit, ThePreviewPricesThePicksAsTheTillWould)
{
    ProductOptionsPreviewPanel panel(*container, coffeeWithOptions(), false);
    auto* price = panel.findChild<QLabel*>(QStringLiteral("preview-price"));
    EXPECT_EQ(price->text(), "$4.50");
    // The last member carries an amount for options that take one, like the 0.2 for Takeaway; the
    // others use their own price.
    panel.handleOptionChanged({QStringLiteral("large"), QStringLiteral("large"), std::nullopt});
    panel.handleOptionChanged({QStringLiteral("shot"), QStringLiteral("shot"), std::nullopt});
    panel.handleOptionChanged({QStringLiteral("away"), QStringLiteral("away"), 0.2});
    // 4.50 and 1.00 for Large, 0.80 for the shot and 0.20 for Takeaway make 6.50.
    EXPECT_EQ(price->text(), "$6.50");
    // The tile keeps showing the price without picks.
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("preview-tile-price"))->text(), "$4.50");
    // Another size replaces the pick of its group; a second tap on the shot takes it off.
    panel.handleOptionChanged({QStringLiteral("large"), QStringLiteral("regular"), std::nullopt});
    panel.handleOptionChanged({QStringLiteral("shot"), std::nullopt, std::nullopt});
    // Regular costs nothing extra and the shot is gone, which leaves 4.50 + 0.20 = 4.70.
    EXPECT_EQ(price->text(), "$4.70");
    ASSERT_EQ(panel.selectedOptions().size(), 2);
    EXPECT_EQ(panel.selectedOptions()[0].name, "regular");
    // The form drops the takeaway option and raises the price: the picks follow.
    Product changed = coffeeWithOptions();
    changed.price = 5.0;
    changed.options.removeLast();
    panel.setInputs(changed, true);
    // Takeaway went with its option and Regular stays picked without a charge, so the new price of
    // 5.00 stands alone.
    EXPECT_EQ(price->text(), "$5.00");
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("preview-no-options"))->isHidden());

    // A product without a name or a price must still draw, with "Untitled" and "$0.00" in their
    // place.
    ProductOptionsPreviewPanel empty(*container, Product{}, false);
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("preview-price"))->text(), "$0.00");
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("preview-name"))->text(), "Untitled");
    EXPECT_FALSE(empty.findChild<QLabel*>(QStringLiteral("preview-no-options"))->isHidden());
}

// Shares the account "acc" with shop(), so it belongs among that account's shops.
Site otherShop(const char* id, const char* name)
{
    Site other;
    other.id = QString::fromLatin1(id);
    other.accountId = QStringLiteral("acc");
    other.name = QString::fromLatin1(name);
    return other;
}

class ProductShops : public ProductEdit {
protected:
    // Holds the subscription taken in SetUp.
    KeptAlive shopsHeld;
    void SetUp() override
    {
        // Set before the base SetUp, since the providers built there read the shops and the
        // features from the fixture.
        otherShops = {otherShop("B", "Beach Kiosk"), otherShop("C", "City Deli")};
        site.enabledFeatures.append(SiteFeature::selfOrder);
        ProductEdit::SetUp();
        // Listening keeps the provider in use, so its value goes on following the shops as they
        // load.
        shopsHeld.push_back(container->listen(productFormShopsProvider, [](const ProductFormShops&) {}));
        // The shops arrive through coroutines. A form opened before they are in would lack the
        // availability section, so the tests begin once both sister shops and self ordering are
        // known. A failed ASSERT in SetUp skips the test's body.
        ASSERT_TRUE(test::waitUntil([&] {
            const ProductFormShops shops = container->read(productFormShopsProvider);
            return shops.multipleSites && shops.siblingSites.size() == 2 && shops.selfOrder;
        }));
    }
    void TearDown() override
    {
        // Let go of before the base class takes the container down.
        shopsHeld.clear();
        ProductEdit::TearDown();
    }
    // Carried at this shop and at Beach Kiosk, each with its own price; City Deli has no entry and
    // so doesn't carry it.
    Product carriedAtAAndB()
    {
        Product product = latte();
        product.sites = QMap<QString, ProductSiteEntry>{{"A", ProductSiteEntry{.price = 5.5}},
                                                        {"B", ProductSiteEntry{.price = 6.0}}};
        return product;
    }
};

TEST_F(ProductShops, ChosenShopsShowTheirPricesAndKeepWhatWasTypedWhileUnticked)
{
    store(carriedAtAAndB());
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    ProductEditSection* section = form->section(ProductSection::availability);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->summaryLabel()->text(), "2 shops");
    // The three buttons are 0 for this shop only, 1 for all shops and 2 for chosen ones.
    EXPECT_TRUE(form->findChild<QRadioButton*>("availability-2")->isChecked());
    EXPECT_TRUE(form->findChild<QCheckBox*>("availability-shop-B")->isChecked());
    // Looks the box up at each use, because boxes come and go with the ticks and an old pointer
    // could be stale.
    auto price = [&](const char* id) { return form->findChild<QLineEdit*>(QStringLiteral("other-shop-price-") + id); };
    ASSERT_NE(price("B"), nullptr);
    EXPECT_EQ(price("B")->text(), "6.00");
    // No price box for a shop that doesn't carry the product.
    EXPECT_EQ(price("C"), nullptr);
    price("B")->clear();
    QTest::keyClicks(price("B"), "6.2");
    EXPECT_TRUE(form->form()->dirty());

    form->findChild<QCheckBox*>("availability-shop-B")->click();
    QApplication::processEvents();
    EXPECT_EQ(price("B"), nullptr);
    // This shop is counted as well, so without Beach Kiosk one remains.
    EXPECT_EQ(section->summaryLabel()->text(), "1 shop");
    form->findChild<QCheckBox*>("availability-shop-B")->click();
    QApplication::processEvents();
    ASSERT_NE(price("B"), nullptr);
    // The typed 6.2 survived the unticking and did not fall back to the stored 6.00.
    EXPECT_EQ(price("B")->text(), "6.2");

    form->findChild<QRadioButton*>("availability-1")->click();
    QApplication::processEvents();
    EXPECT_EQ(section->summaryLabel()->text(), "All shops");
    EXPECT_NE(price("C"), nullptr);
    // City Deli joins without a price of its own, so its box is empty and shows no made-up amount.
    EXPECT_EQ(price("C")->text(), "");
    const ProductFormShops shops = container->read(productFormShopsProvider);
    // The result is an optional inside an optional; both hold a value here, the list of the three
    // shops.
    EXPECT_EQ(form->form()->carriedSiteIdsForSave(shops), std::optional<std::optional<QStringList>>(QStringList{"A", "B", "C"}));
    form->findChild<QRadioButton*>("availability-0")->click();
    QApplication::processEvents();
    EXPECT_EQ(price("B"), nullptr);
    EXPECT_EQ(section->summaryLabel()->text(), "This shop only");
}

TEST_F(ProductShops, TheOnlineSectionListsTheProductAndNamesWhatCustomersRead)
{
    Product stored = latte();
    stored.visibleToCustomer = true;
    stored.imageKeys = {"p1", "p2", "p3"};
    // Names in capitals are those of the till, the web names are what customers read. Soy is kept
    // off the online menu.
    ProductOption milk{.id = "milk", .name = "MILK", .webName = "Milk"};
    milk.options = {ProductOption{.id = "oat", .name = "OAT", .webName = "Oat milk"},
                    ProductOption{.id = "soy", .name = "SOY", .webName = "Soy milk", .showOnline = false}};
    stored.options = {milk};
    store(stored);
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->section(ProductSection::online)->summaryLabel()->text(), "Listed · 3 photos");
    auto* webName = form->findChild<QLineEdit*>(ProductFieldKeys::webName);
    ASSERT_NE(webName, nullptr);
    // The till name stands in for an empty web name, and the hint shows it. With the till name
    // empty too, the hint falls back to a general sentence.
    EXPECT_EQ(webName->placeholderText(), "Leave blank to use \"Latte\"");
    form->form()->setText(ProductText::name, QString());
    QApplication::processEvents();
    EXPECT_EQ(webName->placeholderText(), "Same as the till name");

    OptionWebNamesDialog dialog(milk, form);
    // Soy isn't shown online, so the dialog has no box for it.
    EXPECT_EQ(dialog.choiceBox("soy"), nullptr);
    ASSERT_NE(dialog.choiceBox("oat"), nullptr);
    dialog.choiceBox("oat")->clear();
    dialog.groupBox()->setText("  Milk of your choice ");
    // Blanks around a name are trimmed, and an emptied box gives no web name at all instead of an
    // empty one. Soy, which had no box, comes through with its names unchanged.
    const ProductOption named = dialog.result();
    EXPECT_EQ(named.webName, "Milk of your choice");
    EXPECT_FALSE(named.options[0].webName.has_value());
    EXPECT_EQ(named.options[1].webName, "Soy milk");
    EXPECT_EQ(named.options[1].name, "SOY");
}

// Pictures of the shops' sections: "Available at" with two other shops and their prices, and
// "Online listing" with its photos.
class ProductShopLooks : public ProductShops, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(ProductShopLooks, AvailableAtAndOnline)
{
    const auto [preset, dark, width] = GetParam();
    // Goes into the picture names, for example "paper_1280", so each preset and width has a
    // picture of its own.
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    // Installed before the form opens, so its widgets are built under this theme.
    theme.install(buildPosTheme(tokens));
    root.setObjectName(QStringLiteral("test-root"));
    // A plain QWidget paints a style sheet background once this attribute is set. The selector
    // names the root, so the colour isn't applied to its children.
    root.setAttribute(Qt::WA_StyledBackground);
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
    root.resize(width, 900);
    view->resize(root.size());
    Product stored = carriedAtAAndB();
    // With City Deli added, all three shops carry the product, which is why the summary reads "All
    // shops".
    stored.sites->insert("C", ProductSiteEntry{.price = 5.8});
    stored.visibleToCustomer = true;
    stored.imageKeys = {"photo-1", "photo-2"};
    store(stored);
    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    form->form()->expand(ProductSection::online);
    auto* page = form->findChild<MasterDetailPage*>();
    // In a narrow window the preview lies over the form. A click on the scrim beside it puts it
    // away, and the picture waits until it is fully closed.
    if (page && !page->isDocked() && page->scrim()) {
        QTest::mouseClick(page->scrim(), Qt::LeftButton, {}, QPoint(width - 10, 400));
        test::waitUntil([&] { return page->openness() == 0; }, std::chrono::seconds(2));
    }
    QTest::qWait(ProductEditSection::toggleMs + 60);
    QApplication::processEvents();
    ProductEditSection* shops = form->section(ProductSection::availability);
    EXPECT_EQ(shops->summaryLabel()->text(), "All shops");
    QStringList names;
    for (QLabel* label : shops->findChildren<QLabel*>())
        names.append(label->text());
    EXPECT_TRUE(names.contains("Beach Kiosk") && names.contains("City Deli")) << names.join(", ").toStdString();
    for (const char* id : {"B", "C"}) {
        auto* box = shops->findChild<QLineEdit*>(QStringLiteral("other-shop-price-") + id);
        ASSERT_NE(box, nullptr);
        // The right edge of the box, measured in the window, may not go past its width; this is
        // what tends to fail at 480.
        EXPECT_LE(box->mapTo(&root, QPoint(box->width(), 0)).x(), width);
    }
    test::expectScreenshot(*shops, QStringLiteral("product_available_at_%1").arg(tag));
    ProductEditSection* online = form->section(ProductSection::online);
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("product-form-scroll"));
    // The section lies further down the form, so it is scrolled into view before its picture is
    // taken.
    scroll->ensureWidgetVisible(online, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(online->summaryLabel()->text(), "Listed · 2 photos");
    EXPECT_NE(online->findChild<QWidget*>("product-gallery"), nullptr);
    // Text boxes that are hidden are passed over, as their position says nothing about the layout.
    for (QWidget* widget : online->findChildren<QWidget*>())
        if (widget->isVisibleTo(online) && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)))
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(*online, QStringLiteral("product_online_%1").arg(tag));
}

// Names the cases by preset and width, such as paper_480. The dark flag can be left out because
// here each preset goes with one value of it, so the names stay unique, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Presets, ProductShopLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

// Pictures of the options at work: two groups, a 2 × 2 grid and the preview; the copy dialog.
class ProductOptionsLooks : public ProductEdit, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(ProductOptionsLooks, TheFormAndTheCopyDialog)
{
    const auto [preset, dark, width] = GetParam();
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
    root.resize(width, 900);
    view->resize(root.size());
    // Carries the id and name that copyFromMocha looks for, with the same options as the form.
    Product donor = coffeeWithOptions();
    donor.id = QStringLiteral("mocha00000001");
    donor.name = QStringLiteral("Mocha");
    store(donor);

    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    ASSERT_NE(form, nullptr);
    form->form()->setText(ProductText::name, QStringLiteral("Flat white"));
    form->form()->setText(ProductText::price, QStringLiteral("4.50"));
    form->form()->setOptions(coffeeWithOptions().options);
    form->form()->expand(ProductSection::options);
    form->form()->expand(ProductSection::sizes);
    typeTwoByTwo(form);
    ProductOptionsPreviewPanel* preview = form->previewPanel();
    // The same picks as in the price test, so the preview has to show 6.50 here as well.
    preview->handleOptionChanged({QStringLiteral("large"), QStringLiteral("large"), std::nullopt});
    preview->handleOptionChanged({QStringLiteral("shot"), QStringLiteral("shot"), std::nullopt});
    preview->handleOptionChanged({QStringLiteral("away"), QStringLiteral("away"), 0.2});
    auto* page = form->findChild<MasterDetailPage*>();
    // Depending on the width, the preview is docked beside the form or slides over it; the wait
    // ends with either.
    test::waitUntil([&] { return page->openness() == 1 || page->isDocked(); }, std::chrono::seconds(2));
    QTest::qWait(ProductEditSection::toggleMs + 60);
    QApplication::processEvents();

    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("preview-price"))->text(), "$6.50");
    for (const char* name : {"mod-size", "mod-shot"})
        EXPECT_TRUE(form->optionsDisplay()->findChild<QWidget*>(QLatin1String(name))) << name;
    for (const ProductVariant& row : form->form()->variants())
        EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("variants-row-") + row.id)->isVisibleTo(form));
    // Checks that no visible box, label or button under the given widget runs past the window's
    // right edge, and names the widget if one does.
    const auto nothingCut = [&](QWidget* under) {
        for (QWidget* widget : under->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&root) || !(qobject_cast<QLineEdit*>(widget) || qobject_cast<QLabel*>(widget)
                                                 || qobject_cast<QAbstractButton*>(widget)))
                continue;
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), root.width())
                << widget->objectName().toStdString() << " " << widget->metaObject()->className();
        }
    };
    // When the preview lies over the form it is the preview that is seen, so that is the part
    // checked.
    if (page->isDocked()) {
        nothingCut(form);
    } else {
        nothingCut(preview);
    }
    test::expectScreenshot(root, QStringLiteral("product_options_form_%1").arg(tag));

    CopyOptionsDialog* dialog = copyFromMocha(form);
    ASSERT_NE(dialog, nullptr);
    // Picks one group, so the picture shows the dialog with something chosen.
    dialog->toggle(QStringLiteral("size"));
    QApplication::processEvents();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("copy-options-title"))->text(), "Copy Options From Product");
    nothingCut(dialog);
    test::expectScreenshot(root, QStringLiteral("product_options_copy_%1").arg(tag));
    // Closed without copying, so the dialog is gone before the fixture is taken down.
    dialog->done(QDialog::Rejected);
    QApplication::processEvents();
}

// The same four looks as for the shop pictures: a light and a dark preset, each in a wide and a
// narrow window.
INSTANTIATE_TEST_SUITE_P(Presets, ProductOptionsLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

// A stored latte with option groups and two sold sizes, its category still to pick: the sections
// stand where they belong before and after the pick, the price reads with its cents, and the
// option editor gives a dropdown's choices the room for their names.
class ProductSectionsLooks : public ProductEdit,
                             public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(ProductSectionsLooks, StayInPlaceWhenACategoryIsPicked)
{
    const auto [preset, dark, width] = GetParam();
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
    root.resize(width, 900);
    view->resize(root.size());
    Product stored = latte();
    stored.price = 6;
    // Left without a category, so that the pick further down is a real change and moves the form
    // from unready to ready.
    stored.categoryId.reset();
    stored.options = coffeeWithOptions().options;
    stored.variantDims = {VariantDim{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("M")}}};
    for (const char* value : {"S", "M"}) {
        ProductVariant row;
        row.id = QStringLiteral("v") + QLatin1String(value);
        row.values = {QLatin1String(value)};
        row.active = true;
        stored.variants.append(row);
    }
    // S gets its own price while M stays without one, so a size's price is seen next to the
    // product's 6.
    stored.variants[0].price = 5;
    store(stored);

    ProductEditFormView* form = open(QStringLiteral("/products/latte00000001/edit"));
    ASSERT_NE(form, nullptr);
    // The columns have no width until the first layout, and the geometry checks mean nothing
    // before that.
    ASSERT_TRUE(test::waitUntil([&] { return form->columns()->width() > 0; }));
    EXPECT_EQ(form->findChild<QLineEdit*>(ProductFieldKeys::price)->text(), "6.00");
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("variants-price-vS"))->text(), "5.00");

    // Each open section wholly shown, none over another, the sizes beneath both columns when
    // the window is wide.
    const auto sectionsInPlace = [&](const char* when) {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        // Direct children only, so a section isn't compared with something that lies inside it.
        const QList<ProductEditSection*> sections =
            form->columns()->findChildren<ProductEditSection*>(Qt::FindDirectChildrenOnly);
        for (ProductEditSection* section : sections) {
            const std::string title = section->titleLabel()->text().toStdString();
            EXPECT_TRUE(section->isVisible()) << title;
            // A section lower than its contents ask for at this width would be cut off or
            // squeezed.
            EXPECT_GE(section->height(), section->heightForWidth(section->width())) << title;
            EXPECT_LE(section->geometry().bottom(), form->columns()->height()) << title;
            for (ProductEditSection* other : sections)
                if (other != section)
                    EXPECT_FALSE(section->geometry().intersects(other->geometry()))
                        << title << " over " << other->titleLabel()->text().toStdString();
        }
        ProductEditSection* sizes = form->section(ProductSection::sizes);
        EXPECT_TRUE(sizes->expanded());
        EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("variants-row-vM"))->isVisibleTo(form));
        // Columns 0 and 1 stand side by side, and 2 means below both at full width. Narrow windows
        // have a single column, so this isn't checked there.
        if (width >= ProductEditFormView::twoColumnsFrom)
            EXPECT_EQ(form->columns()->columnOf(sizes), 2);
    };
    sectionsInPlace("opened");

    auto* category = form->findChild<QComboBox*>(QStringLiteral("category-dropdown"));
    ASSERT_NE(category, nullptr);
    category->setFocus();
    // One press of Down chooses the first category, which shop() lists as "Hot drinks".
    QTest::keyClick(category, Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return form->form()->text(ProductText::categoryId) == "hot"; }));
    // Looked up again instead of through the earlier pointer, in case the pick has rebuilt the
    // box.
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("category-dropdown"))->currentText(), "Hot drinks");
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("product-unsaved"))->isVisible());
    // The same checks again, since the pick changes the form and could shift the sections.
    sectionsInPlace("after the pick");
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("product-form-scroll"));
    // Brings the options to the top of the view, so the picture shows them and the sizes rather
    // than the start of the form.
    scroll->verticalScrollBar()->setValue(
        form->section(ProductSection::options)->mapTo(scroll->widget(), QPoint()).y());
    auto* page = form->findChild<MasterDetailPage*>();
    if (page && !page->isDocked() && page->scrim()) {
        QTest::mouseClick(page->scrim(), Qt::LeftButton, {}, QPoint(width - 10, 400));
        test::waitUntil([&] { return page->openness() == 0; }, std::chrono::seconds(2));
    }
    test::expectScreenshot(root, QStringLiteral("product_edit_sections_%1").arg(tag));

    // The dropdown group's editor: each choice's name has a line of its own.
    QToolButton* pencil = form->optionsDisplay()
                              ->findChild<QWidget*>(QStringLiteral("mod-size"))
                              ->findChild<QToolButton*>(QStringLiteral("mod-edit"));
    ASSERT_NE(pencil, nullptr);
    pencil->click();
    OptionEditorDialog* editor = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (editor = root.window()->findChild<OptionEditorDialog*>()) && editor->isVisible(); }));
    QApplication::processEvents();
    // Choices count from zero, so 1 is Large.
    QLineEdit* choice = editor->choiceNameField(1);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->text(), "Large");
    choice->selectAll();
    QTest::keyClicks(choice, QStringLiteral("Large with a blueberry syrup"));
    QApplication::processEvents();
    // The text's width plus 24 pixels to spare has to fit in the box, so the long name can be read
    // whole.
    EXPECT_LT(choice->fontMetrics().horizontalAdvance(choice->text()) + 24, choice->width()) << choice->width();
    // A bound that holds for both layouts: the name gets more than two thirds of the price box's
    // width.
    EXPECT_GT(choice->width(), 2 * editor->choicePriceField(1)->width() / 3);
    test::expectScreenshot(root, QStringLiteral("product_option_choices_%1").arg(tag));
    // Turned down, so the long name isn't kept and the save below stores the options as they were.
    editor->reject();
    QApplication::processEvents();

    saveButton(form)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    const QList<Product> saved = localProducts();
    // The pick and the save changed the category and nothing else that is checked: the price, both
    // sizes and the three groups are still there.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].categoryId, std::optional<QString>("hot"));
    EXPECT_EQ(saved[0].price, std::optional<double>(6));
    EXPECT_EQ(saved[0].variants.size(), 2);
    EXPECT_EQ(saved[0].options.size(), 3);
}

// Runs the layout checks and their pictures in the same four looks.
INSTANTIATE_TEST_SUITE_P(Presets, ProductSectionsLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_"
                                    + std::to_string(std::get<2>(info.param));
                         });

// "New product" is left by Cancel: at once when nothing was typed, else after the question.
TEST_F(ProductEdit, CancelLeavesANewProductAskingFirstWhenSomethingWasTyped)
{
    ProductEditFormView* form = open(QStringLiteral("/products/add"));
    ASSERT_NE(form, nullptr);
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("product-cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    // Nothing was typed, so the form closes at once; were a question to appear, the wait below
    // would run out.
    cancel->click();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));

    form = open(QStringLiteral("/products/add"));
    QTest::keyClicks(form->findChild<QLineEdit*>(ProductFieldKeys::name), QStringLiteral("Scone"));
    form->findChild<QPushButton*>(QStringLiteral("product-cancel"))->click();
    AlertDialog* question = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (question = root.window()->findChild<AlertDialog*>()) && question->isVisible(); }));
    // The button that stays is labelled for what it does, so it isn't confused with the form's own
    // Cancel.
    EXPECT_EQ(question->cancelButton()->text(), "Keep editing");
    question->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(onEditScreen());
    form->findChild<QPushButton*>(QStringLiteral("product-cancel"))->click();
    // Waits for a visible question whose default button reads "Discard", so that the answered
    // dialog isn't pressed by mistake.
    ASSERT_TRUE(test::waitUntil([&] {
        question = root.window()->findChild<AlertDialog*>();
        return question && question->isVisible() && question->defaultButton()->text() == "Discard";
    }));
    question->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    EXPECT_TRUE(localProducts().isEmpty()) << "nothing stored";
}

// Pictures for a person to look at: a new product, and a stored one with photos, in a light and a
// dark preset, wide and narrow.
class ProductEditLooks : public ProductEdit, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(ProductEditLooks, NewAndStoredProducts)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    // The shell's canvas, which the pages of a dark theme let show through.
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
    site.enabledFeatures.append(SiteFeature::selfOrder);
    // The feature was added after SetUp had run, so the shop has to be read again before the form
    // can show "Online listing".
    container->invalidate(currentSiteProvider);
    root.resize(width, 900);
    view->resize(root.size());

    Product stored = latte();
    stored.description = QStringLiteral("Double shot, steamed milk");
    stored.course = Course::main;
    stored.imageKeys = {QStringLiteral("photo-1"), QStringLiteral("photo-2")};
    // Paints a small one-colour square, saves it as PNG into memory and writes it as a data
    // address, so the photo strip has a real thumbnail to draw without any file.
    stored.thumbB64 = QStringLiteral("data:image/png;base64,") + [] {
        QImage swatch(8, 8, QImage::Format_RGB32);
        swatch.fill(QColor(0x8d, 0x5b, 0x3c));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        swatch.save(&buffer, "PNG");
        return QString::fromLatin1(png.toBase64());
    }();
    store(stored);

    // Goes through both forms in one run; the middle name goes into the picture's file name.
    for (const auto& [location, name, title] :
         {std::tuple{"/products/add", "new", "New product"},
          std::tuple{"/products/latte00000001/edit", "photos", "Edit product"}}) {
        ProductEditFormView* form = open(QString::fromLatin1(location));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return form->columns()->width() > 0; }));
        QApplication::processEvents();
        EXPECT_EQ(form->appBar()->title(), title);
        const int content = form->columns()->width();
        // The choice between one and two columns goes by the width left for the content and not by
        // the window's. 480 must give one column and 1280 two, as the next checks state.
        EXPECT_EQ(form->columns()->twoColumns(), content >= ProductEditFormView::twoColumnsFrom) << content;
        if (width == 480)
            EXPECT_FALSE(form->columns()->twoColumns());
        if (width == 1280)
            EXPECT_TRUE(form->columns()->twoColumns()) << content;
        QStringList titles;
        for (ProductEditSection* section : form->findChildren<ProductEditSection*>())
            titles.append(section->titleLabel()->text());
        for (const char* expected : {"Essentials", "Options", "Sizes and colours", "Ingredients", "Stock", "Advanced"})
            EXPECT_TRUE(titles.contains(QString::fromLatin1(expected))) << expected;
        EXPECT_EQ(titles.contains(QStringLiteral("Online listing")), true);
        // Nothing overlaps: every section ends inside the columns, and what follows them starts below.
        for (ProductEditSection* section : form->columns()->findChildren<ProductEditSection*>(Qt::FindDirectChildrenOnly))
            if (section->isVisible())
                EXPECT_LE(section->geometry().bottom(), form->columns()->height()) << section->titleLabel()->text().toStdString();
        // A new product has no copy button, so this applies to the stored one, where the button
        // has to stand below the columns.
        if (auto* copy = form->findChild<QWidget*>(QStringLiteral("product-copy-button")))
            EXPECT_GE(copy->mapTo(form, QPoint(0, 0)).y(), form->columns()->mapTo(form, QPoint(0, form->columns()->height())).y());
        // Every box of the form ends inside the visible width of its scrolling area.
        auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("product-form-scroll"));
        ASSERT_NE(scroll, nullptr);
        // Measured at the scrolling area's viewport, so the room taken by a scroll bar isn't
        // counted as visible.
        const int visibleRight = scroll->viewport()->mapTo(form, QPoint(scroll->viewport()->width(), 0)).x();
        for (QWidget* field : scroll->widget()->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field) && !qobject_cast<QPlainTextEdit*>(field))
                continue;
            if (!field->isVisibleTo(form))
                continue;
            EXPECT_LE(field->mapTo(form, QPoint(field->width(), 0)).x(), visibleRight) << field->objectName().toStdString();
        }
        // Narrow, the preview floats over the form; the picture is of the form, so it is put away.
        auto* page = form->findChild<MasterDetailPage*>();
        if (page && !page->isDocked() && page->scrim()) {
            QTest::mouseClick(page->scrim(), Qt::LeftButton, {}, QPoint(width - 10, 400));
            test::waitUntil([&] { return page->openness() == 0; }, std::chrono::seconds(2));
            QApplication::processEvents();
        }
        // Made first, because saving a picture doesn't create a missing folder. The file names
        // follow the pattern product_edit_new_paper_1280.png.
        QDir().mkpath(BRELVO_ARTIFACTS_DIR);
        EXPECT_TRUE(root.grab().save((BRELVO_ARTIFACTS_DIR + "/product_edit_%1_%2_%3.png")
                                         .arg(QLatin1String(name), QLatin1String(preset))
                                         .arg(width)));
        // Back to the list, so the second form opens from the same place as the first.
        router->go(QStringLiteral("/products"));
        ASSERT_TRUE(test::waitUntil([&] { return !onEditScreen(); }));
    }
}

// One preset, one flag and two widths make two cases.
INSTANTIATE_TEST_SUITE_P(Presets, ProductEditLooks,
                         testing::Combine(testing::Values("paper"), testing::Values(false), testing::Values(1280, 480)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });
// A separate set for the dark preset. Joining both lists in one Combine would also pair "paper"
// with dark and "dusk" with light, and the names, which leave out the flag, would then clash.
INSTANTIATE_TEST_SUITE_P(DarkPresets, ProductEditLooks,
                         testing::Combine(testing::Values("dusk"), testing::Values(true), testing::Values(1280, 480)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
