/*
 * Drives the two product import screens, one for price lists and one for menu photos, through
 * their real widgets over a local product store, a seeded cloud site and scripted file and model
 * answers. ImportScreensBase holds that setting: start() builds it, stop() takes it down, and its
 * find(), shown() and textOf() helpers wait for widgets that appear on later turns of the event
 * loop. A test queues files in the picker and replies in the model before it triggers the step
 * that consumes them. It then checks the labels, the plan, the products on the device and the
 * categories in the stored site. ImportLooks goes through the same screens per theme and width and
 * compares screenshots.
 */
#include "fake_clock.h"
#include "features/settings/site_cloud.h"
#include "refused_queue.h"
#include "run_task.h"
#include "screen_check.h"
#include "scripted_llm_provider.h"
#include "unset_ai.h"
#include "wheel_input.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "common_widgets/wheel_guard.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/services/bedrock_llm_provider.h"
#include "features/ai/services/llm_provider.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/products_module.h"
#include "features/products/ui/catalog/import/import_widgets.h"
#include "features/products/ui/catalog/import/product_import_screen.h"
#include "features/products/ui/catalog/menu_import/menu_import_screen.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace brelvo {
namespace {

// Wraps a fixture's member in the shared_ptr that a provider override expects.
template <typename T>
std::shared_ptr<T> lentToImports(T* object)
{
    // The deleter does nothing because the fixture owns the object; a normal deleter would delete
    // a member that was not allocated by itself. The object must therefore outlive the container
    // that holds this pointer.
    return std::shared_ptr<T>(object, [](T*) {});
}

// Answers each file choice with the next files the test queued; nothing once they run out.
class ScriptedImportPicker : public ImportFilePicker {
public:
    // The outer list has one entry per call of pick(), the inner list the files of that one
    // choice: three photos chosen together are one entry with three files.
    QList<QList<PickedFile>> answers;
    // The extensions of each request, in order. An empty list proves that the screen did not ask
    // for a file at all.
    QList<QStringList> asked;

    // The unnamed arguments are ignored, so a queued file reaches the screen whatever its size,
    // and the screen's own refusal can be tested.
    QCoro::Task<QList<PickedFile>> pick(QString, QStringList extensions, bool, qint64) override
    {
        // Recorded before the answer is chosen, so a request that gets no file still counts.
        asked.append(extensions);
        // takeFirst() needs a non-empty list; with nothing queued the answer is an empty choice.
        co_return answers.isEmpty() ? QList<PickedFile>{} : answers.takeFirst();
    }
};

// Makes the device's store refuse to queue the change of the product of that name, as a full
// disk would; `name` also names the trigger, so it can be dropped again.
QByteArray pictureBytes(QColor colour)
{
    // The bytes are PNG whatever file name a test gives them, which lets a test tell a converted
    // picture from one passed on unchanged.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets just the fields the tests compare; the rest keep their defaults. A nullopt price makes a
// product without a price.
Product importedProduct(const QString& id, const QString& name, std::optional<double> price)
{
    Product product;
    product.id = id;
    product.name = name;
    product.price = price;
    return product;
}

// Shop s1 of account a1, its site record in DynamoDB Local (categories Coffee and Food), its
// product list on the device, the model and the file picker scripted by the test.
class ImportScreensBase {
protected:
    // Members are destroyed in reverse order of declaration, so the order here matters: the log
    // goes before the database it refers to, the database before the directory holding its file,
    // and the container before the clock, model and picker it merely borrows.
    test::SiteCloud cloud;
    QTemporaryDir directory;
    test::FakeClock clock;
    std::unique_ptr<DocumentDatabase> database;
    std::shared_ptr<LocalEventLog> log;
    test::ScriptedLlmProvider model;
    ScriptedImportPicker picker;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription streamKept;
    ProviderSubscription siteKept;
    KeptAlive kept;
    QWidget root;

    // `unsetAi`: the app's own model road over its settings, in place of the scripted model.
    void start(int width = 1280, test::UnsetAi* unsetAi = nullptr)
    {
        // This override is static, so it outlasts the fixture until stop() clears it.
        ReducedMotion::setOverride(true);
        // A fixed zone keeps the results independent of the zone of the machine that runs the
        // tests.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        Site site;
        site.accountId = QStringLiteral("a1");
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Harbour Cafe");
        site.created = QStringLiteral("2026-01-01T00:00:00.000Z");
        site.ver = 1;
        // New categories are appended after these two, so the first one an import creates is found
        // at index 2.
        site.categories = {Category{.id = "coffee", .name = "Coffee"}, Category{.id = "food", .name = "Food"}};
        // Seeded before the container exists, because the site overrides below read this record
        // back from the cloud.
        cloud.seed(SiteRemoteRepository::toDdb(site));
        database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
        log = std::make_shared<LocalEventLog>(*database, clock);
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            currentSiteStreamProvider.overrideWith(
                [this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                    // Sends the site as stored at the moment the provider runs, then ends. A later
                    // change of the record is not pushed through this stream; tests that need it
                    // read cloud.stored() again.
                    sink.add(cloud.stored("a1", "s1"));
                    co_return;
                }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
            dynamoServiceProvider.overrideWith([](Ref&) {
                // Site reads and writes do not depend on this service: their repository is
                // overridden above with cloud.sites.
                return DynamoService(test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                     [] { return QStringLiteral("nowhere"); });
            }),
            unsetAi ? unsetAi->credentials()
                    : llmProviderProvider.overrideWithValue(lentToImports<LlmProvider>(&model)),
            importFilePickerProvider.overrideWithValue(lentToImports<ImportFilePicker>(&picker)),
        };
        // Has to come before the container is built, since the list of overrides is moved into it
        // on the next line.
        test::runTask(productsModule.openLocalRepositories(*database, clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The same id under which storeAll() writes and localProducts() reads; with another id the
        // screens and the helpers would look at different shops.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("a1"));
        productsModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
        // The callbacks are empty because the subscriptions themselves are what is wanted: they
        // are held in members until stop() drops them.
        streamKept = container->listen(currentSiteStreamProvider, [](const auto&) {});
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        root.resize(width, 900);
        // A child widget counts as visible only when its ancestors are shown, so shown() and the
        // layout checks need the root on screen.
        root.show();
    }
    // Releases what start() set up, from the outside in: the kept registrations and the
    // subscriptions go before the container they came from. The motion override is cleared last so
    // that it does not leak into the next test.
    void stop()
    {
        kept.clear();
        streamKept = {};
        siteKept = {};
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
    }
    void storeAll(const QList<Product>& products)
    {
        // Writes straight to the device's repository, past the list provider. The invalidation
        // that follows makes the provider fetch again instead of serving a list read earlier.
        container->read(productsLocalRepositoryProvider).write(QStringLiteral("s1"), products);
        container->invalidate(productsListFutureProvider);
    }
    // Reads from the repository and not from the screen or the list provider, so a test sees what
    // was really written.
    QList<Product> localProducts()
    {
        return test::runTask(container->read(productsLocalRepositoryProvider).fetchProducts(QStringLiteral("s1")));
    }
    // Needs the site record that start() seeded, as the optional is read without a check. The
    // order is that of the record, which the tests compare as well.
    QStringList storedCategories() const
    {
        QStringList names;
        const std::optional<Site> site = cloud.stored("a1", "s1");  // the loop must not outlive it
        for (const Category& category : site->categories)
            names.append(category.name);
        return names;
    }
    // The screen's parent is the root, passed by the caller, which also owns it. The size is
    // copied once, so a test that wants another window size must resize the root before this call.
    template <typename S>
    S* show(S* screen)
    {
        screen->resize(root.size());
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // Waits up to five seconds for a child of this name and type, hidden or not, and gives null if
    // none comes. To check that something is absent, the tests call findChild() directly, which
    // answers at once.
    template <typename W = QWidget>
    W* find(QWidget* screen, const QString& name)
    {
        W* found = nullptr;
        test::waitUntil([&] { return (found = screen->findChild<W*>(name)) != nullptr; }, std::chrono::seconds(5));
        return found;
    }
    // A redraw puts new widgets in, shown a turn of the event loop later: the picture waits for them.
    bool shown(QWidget* screen, const QString& name)
    {
        // More than one widget may carry the name while a redraw replaces the old ones, so one
        // visible match is enough.
        return test::waitUntil([&] {
            const QList<QWidget*> found = screen->findChildren<QWidget*>(name);
            return std::any_of(found.begin(), found.end(), [](QWidget* widget) { return widget->isVisible(); });
        });
    }
    QString textOf(QWidget* screen, const QString& name)
    {
        QLabel* label = find<QLabel>(screen, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Compares the right edge of the visible buttons and labels, in the root's coordinates, with
    // the window width. A button 100 wide that starts at 400 ends at 500 and fails in a window of
    // 480. Radio buttons and check boxes are covered too, as they are QAbstractButtons.
    static void expectNothingCutAtTheRight(QWidget& root, QWidget* screen, int width)
    {
        for (QWidget* widget : screen->findChildren<QWidget*>())
            if (widget->isVisible() && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget)))
                EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    }
};

// ---- The price list -----------------------------------------------------------------------------

QByteArray calcPriceList()
{
    QFile file(QStringLiteral(BRELVO_PRODUCTS_TEST_DATA "/price_list_semicolon_bom.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Item 1 to Item 14 at 1.5 to 14.5, with Item 3 in Bakery and the rest in Food. Food is in the
// seeded site and Bakery is not, so an import has exactly one category to create. Item n stands on
// line n + 1, below the header.
QByteArray fourteenRows()
{
    QByteArray text = "Name,Category,Price\n";
    for (int i = 1; i <= 14; ++i)
        text += QStringLiteral("Item %1,%2,%3\n").arg(i).arg(i == 3 ? "Bakery" : "Food").arg(i + 0.5).toUtf8();
    return text;
}

class ProductImportRuns : public testing::Test, protected ImportScreensBase {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Shows a fresh screen and takes it through one file choice. It calls pickFile() itself and
    // waits for the task, so on return the file has been handled, whether it was read or refused.
    ProductImportScreen* open(const QByteArray& bytes, const QString& name = QStringLiteral("prices.csv"))
    {
        auto* screen = show(new ProductImportScreen(*container, {}, &root));
        // Queued before pickFile() runs, because the picker hands out an empty choice when nothing
        // is waiting.
        picker.answers.append({PickedFile{name, bytes}});
        test::runTask(screen->pickFile());
        QApplication::processEvents();
        return screen;
    }
    // Returns void because ASSERT_TRUE needs that. A failed wait leaves just this helper, and the
    // calling test goes on to its own checks.
    void runImport(ProductImportScreen* screen)
    {
        QTest::mouseClick(find<QPushButton>(screen, "import-run"), Qt::LeftButton);
        // Both conditions are needed: the outcome alone does not show that the run has finished.
        ASSERT_TRUE(test::waitUntil([&] { return screen->outcome().has_value() && !screen->running(); }));
        QApplication::processEvents();
    }
};

TEST_F(ProductImportRuns, APriceListSavedByCalcImportsWithItsCategoriesAndSkipsWhatIsThere)
{
    storeAll({importedProduct("p1", "Flat white", 4.0)});
    ProductImportScreen* screen = open(calcPriceList(), "price list.csv");
    EXPECT_EQ(picker.asked.value(0), (QStringList{"csv", "txt", "tsv"}));
    EXPECT_EQ(find<QPushButton>(screen, "import-pick-file")->text(), "price list.csv");
    // The tallies below divide these eight rows: six new, one already in the shop and one that
    // cannot be imported.
    EXPECT_EQ(textOf(screen, "import-file-size"), "8 rows, 5 columns");
    EXPECT_EQ(textOf(screen, "import-tally-new-count"), "6");
    EXPECT_EQ(textOf(screen, "import-tally-existing-count"), "1");
    EXPECT_EQ(textOf(screen, "import-tally-skip-count"), "1");
    EXPECT_EQ(textOf(screen, "import-new-categories"), "New categories: Bakery, Drinks");
    EXPECT_EQ(textOf(screen, "import-problem-0"), "Line 9: Price is not a number");
    EXPECT_EQ(find<QPushButton>(screen, "import-run")->text(), "Import 6 products");
    // Updating adds the one existing row to the six new ones, which gives seven; going back to
    // skipping must return to six.
    find<QRadioButton>(screen, "import-policy-update")->click();
    ASSERT_TRUE(test::waitUntil([&] { return find<QPushButton>(screen, "import-run")->text() == "Import 7 products"; }));
    find<QRadioButton>(screen, "import-policy-skip")->click();
    ASSERT_TRUE(test::waitUntil([&] { return find<QPushButton>(screen, "import-run")->text() == "Import 6 products"; }));

    runImport(screen);
    EXPECT_EQ(textOf(screen, "import-outcome-title"), "Imported 6 products");
    EXPECT_EQ(textOf(screen, "import-outcome-counts"), "6 created · 1 skipped · 2 categories created");
    EXPECT_EQ(find<ImportCard>(screen, "import-outcome")->border(), PosTokensContext::of(screen).accent);
    EXPECT_EQ(find<QPushButton>(screen, "import-pick-file")->text(), "price list.csv");
    // After the run the steps give way to the outcome, while the button still names the file.
    EXPECT_EQ(screen->findChild<QWidget*>("import-step-2"), nullptr);
    EXPECT_EQ(storedCategories(), (QStringList{"Coffee", "Food", "Bakery", "Drinks"}));
    const Site stored = *cloud.stored("a1", "s1");
    QHash<QString, Product> byName;
    for (const Product& product : localProducts())
        byName.insert(product.name, product);
    // One product was there and six were created. The hash is keyed by name, so two products of
    // one name would make this count fall short.
    EXPECT_EQ(byName.size(), 7);
    // Index 2 is Bakery, the first category after the seeded Coffee and Food. The product must
    // carry the id that was stored for it in the cloud.
    EXPECT_EQ(byName.value("Scone").categoryId, stored.categories[2].id);
    // The text has a semicolon inside it, which must stay part of the value and not split the
    // cell.
    EXPECT_EQ(byName.value("Scone").description, "Jam; cream");
    EXPECT_EQ(byName.value("Scone").price, 5.5);
    EXPECT_EQ(byName.value("Lemonade").price, 12.5);
    EXPECT_EQ(byName.value("Flat white").price, 4.0);  // skipped

    // Choosing the same file again finds the rows in the catalogue.
    picker.answers.append({PickedFile{"price list.csv", calcPriceList()}});
    test::runTask(screen->pickFile());
    // The six products just created now count as existing beside Flat white. Choosing a file also
    // has to clear the outcome of the run before.
    ASSERT_TRUE(test::waitUntil([&] { return textOf(screen, "import-tally-existing-count") == "7"; }));
    EXPECT_FALSE(screen->outcome().has_value());
}

// Works the column choices by keyboard. The combo boxes must remain the same objects through each
// redraw; new ones would drop the focus and the other choices the user had made.
TEST_F(ProductImportRuns, MatchingAColumnAgainKeepsTheChoicesAndAsksForANameOnceItGoes)
{
    ProductImportScreen* screen = open(QByteArray("Name,Category,Price\nPie,Food,7\n"));
    auto* name = find<QComboBox>(screen, "import-map-name");
    auto* category = find<QComboBox>(screen, "import-map-category");
    ASSERT_TRUE(name && category);
    EXPECT_EQ(category->currentText(), "Category");
    ASSERT_TRUE(shown(screen, "import-step-3"));
    // isVisibleTo() asks about the label's own hidden state up to the screen, so the hint may
    // exist here as long as it is hidden.
    EXPECT_FALSE(find<QLabel>(screen, "import-needs-name")->isVisibleTo(screen));

    QTest::keyClick(category, Qt::Key_Home);  // "— not in this file —"
    ASSERT_TRUE(test::waitUntil([&] { return screen->plan() && !screen->plan()->rows.value(0).category; }));
    EXPECT_EQ(find<QComboBox>(screen, "import-map-category"), category);
    EXPECT_EQ(category->currentIndex(), 0);
    EXPECT_EQ(name->currentText(), "Name");

    // Home picks entry 0, which leaves no column for the name. Without a name there is nothing to
    // plan, so step 3 goes and the hint shows.
    QTest::keyClick(name, Qt::Key_Home);
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget*>("import-step-3") == nullptr; }));
    EXPECT_EQ(find<QComboBox>(screen, "import-map-name"), name);
    EXPECT_EQ(name->currentIndex(), 0);
    EXPECT_TRUE(shown(screen, "import-needs-name"));
}

// Scrolling down the page with the wheel passes over the column choices and moves the page: no
// mapping changes under the pointer, so the products land where the file says.
TEST_F(ProductImportRuns, TheWheelOverTheColumnChoicesScrollsThePageAndChangesNoMapping)
{
    installWheelGuard();
    ThemeController theme;  // the app's look: the mapping runs below the fold of its window
    theme.install(buildPosTheme(presetFor(QStringLiteral("paper"), false).tokens()));
    // Made smaller before open(), because show() copies the root's size. The page has to be taller
    // than the window, or the wheel would have nothing to scroll.
    root.resize(1280, 720);
    ProductImportScreen* screen = open(calcPriceList(), "price list.csv");
    auto* page = find<QScrollArea>(screen, "product-import-scroll");
    ASSERT_NE(page, nullptr);
    // The page lays out its steps over the next turns; then it holds more than the window shows.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QPushButton*> runs = screen->findChildren<QPushButton*>("import-run");
        return page->verticalScrollBar()->maximum() > 0
               && std::any_of(runs.begin(), runs.end(), [](QPushButton* run) { return run->isVisible(); });
    }));
    QApplication::processEvents();
    const QString run = find<QPushButton>(screen, "import-run")->text();
    QList<QComboBox*> choices;
    QStringList before;
    // Collects the visible column choices alone, as a wheel event is meant for what lies under the
    // pointer.
    for (QComboBox* choice : page->widget()->findChildren<QComboBox*>())
        if (choice->objectName().startsWith("import-map-") && choice->isVisible()) {
            choices.append(choice);
            before.append(choice->currentText());
        }
    // Without this check an empty list would let the comparison below pass with nothing tested.
    ASSERT_GE(choices.size(), 3);
    // A delta of -120 is one notch down, which on an unguarded combo box would select the next
    // entry.
    for (QComboBox* choice : choices)
        test::wheelOver(choice, -120);
    QStringList after;
    for (QComboBox* choice : choices)
        after.append(choice->currentText());
    EXPECT_EQ(after, before);
    // Unchanged choices are not enough: the wheel must also have reached the page, and not been
    // swallowed on the way.
    EXPECT_GT(page->verticalScrollBar()->value(), 0);
    EXPECT_EQ(find<QPushButton>(screen, "import-run")->text(), run) << "the plan is as the file maps it";
}

// One price list, saved the ways a spreadsheet saves it: each imports the same products.
struct PriceListEncoding {
    // Becomes the end of the test's name, so it must be unique in the list and hold letters,
    // digits or underscores only.
    const char* name;
    // A plain function pointer, which the lambdas in the list below convert to because they
    // capture nothing.
    QByteArray (*encode)(const QString& text);
};

class PriceListEncodings : public ProductImportRuns, public testing::WithParamInterface<PriceListEncoding> {};

TEST_P(PriceListEncodings, ImportTheSameNamesAndPrices)
{
    // Chosen to tell encodings apart: accented letters, curly quotes and the euro sign have
    // different bytes in UTF-8, UTF-16 and Windows-1252. The plain "Flat white" row would survive
    // many wrong guesses.
    const QString text =
        QStringLiteral("Name\tCategory\tPrice\r\nCr\u00e8me br\u00fbl\u00e9e\tDesserts\t8.50\r\n"
                       "Caf\u00e9 \u201cspecial\u201d \u20ac\tCoffee\t4.20\r\nFlat white\tCoffee\t4.50\r\n");
    ProductImportScreen* screen = open(GetParam().encode(text), "prices.txt");
    ASSERT_EQ(screen->findChild<QWidget*>("import-error"), nullptr) << textOf(screen, "import-error").toStdString();
    runImport(screen);
    EXPECT_EQ(textOf(screen, "import-outcome-title"), "Imported 3 products");
    // A product without a price enters as -1, which matches none of the expected prices, so a lost
    // price shows up as a difference. Names are compared too, as they are the keys.
    QHash<QString, double> prices;
    for (const Product& product : localProducts())
        prices.insert(product.name, product.price.value_or(-1));
    EXPECT_EQ(prices, (QHash<QString, double>{{QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"), 8.5},
                                              {QStringLiteral("Caf\u00e9 \u201cspecial\u201d \u20ac"), 4.2},
                                              {QStringLiteral("Flat white"), 4.5}}));
}

// With the mark the text begins with U+FEFF, which tells the byte order. Without it the reader
// must work the order out from the text: "N" is 4E 00 in little endian and 00 4E in big endian.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

INSTANTIATE_TEST_SUITE_P(
    Savings, PriceListEncodings,
    testing::Values(
        PriceListEncoding{"Utf8", [](const QString& text) { return text.toUtf8(); }},
        PriceListEncoding{"Utf8WithMark", [](const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }},
        PriceListEncoding{"Utf16WithMark",
                          [](const QString& text) { return utf16(text, QStringConverter::Utf16LE, true); }},
        PriceListEncoding{"Utf16WithoutMark",
                          [](const QString& text) { return utf16(text, QStringConverter::Utf16LE, false); }},
        PriceListEncoding{"Utf16BigEndianWithoutMark",
                          [](const QString& text) { return utf16(text, QStringConverter::Utf16BE, false); }},
        // Windows-1252 holds every character of the list: é, è, û, the curly quotes and the euro.
        PriceListEncoding{"Windows1252",
                          [](const QString& text) {
                              // Outside 0x80 to 0x9F, Windows-1252 gives a character the same
                              // number as Unicode, so é (U+00E9) is simply the byte E9. The three
                              // listed characters lie above 0xFF and need their own bytes; the
                              // plain cast would cut the euro U+20AC down to AC.
                              QByteArray out;
                              for (const QChar c : text)
                                  out += c == QChar(0x20AC)   ? '\x80'
                                         : c == QChar(0x201C) ? '\x93'
                                         : c == QChar(0x201D) ? '\x94'
                                                              : char(c.unicode());
                              return out;
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductImportRuns, BytesOfNoTextItReadsAreRefusedWithHowToSaveThem)
{
    // 0x81 is no character of Windows-1252 and no valid UTF-8.
    ProductImportScreen* screen = open(QByteArray("Name,Price\nCaf\x81,4.50\n"));
    // One unreadable byte refuses the whole file; no step 2 appears with a damaged name in it.
    EXPECT_EQ(textOf(screen, "import-error"), "Couldn't read that file: This file is not UTF-8: save it as CSV UTF-8");
    EXPECT_EQ(screen->findChild<QWidget*>("import-step-2"), nullptr);
}

TEST_F(ProductImportRuns, AFailureAtARowStopsThereAndTooBigOrEmptyFilesAreRefused)
{
    // 11 MiB, or 11,534,336 bytes, is over the screen's limit. The content is no price list
    // either, but the size is what gets reported.
    ProductImportScreen* screen = open(QByteArray(11 * 1024 * 1024, 'a'));
    EXPECT_EQ(textOf(screen, "import-error"), "That file is too big to import.");
    EXPECT_EQ(screen->findChild<QWidget*>("import-step-2"), nullptr);
    // The blank line under the header does not count as a row.
    picker.answers.append({PickedFile{"header.csv", "Name,Price\r\n\r\n"}});
    test::runTask(screen->pickFile());
    EXPECT_EQ(textOf(screen, "import-error"), "That file has a header row and nothing under it.");
    // readPickedFile() does not throw for a missing file: it returns a PickedFile that carries the
    // failure, and the screen shows that text.
    picker.answers.append({readPickedFile(QDir(directory.path()).filePath("gone.csv"))});
    test::runTask(screen->pickFile());
    EXPECT_EQ(textOf(screen, "import-error"), "Could not open gone.csv: No such file or directory");

    test::refuseQueuedProductNamed(database->path(), "Item 11");
    picker.answers.append({PickedFile{"fourteen.csv", fourteenRows()}});
    test::runTask(screen->pickFile());
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QPushButton*>("import-run"); }));
    runImport(screen);
    EXPECT_EQ(textOf(screen, "import-outcome-title"), "Stopped at line 12");
    EXPECT_EQ(textOf(screen, "import-outcome-counts"), "10 created · 1 categories created");
    EXPECT_EQ(find<ImportCard>(screen, "import-outcome")->border(), PosTokensContext::of(screen).danger);
    EXPECT_EQ(localProducts().size(), 10);
    // The failure must also be in the controller's state, not just on the outcome card.
    EXPECT_TRUE(container->read(productImportControllerProvider).isFailed());
}

TEST(ImportFiles, AFileIsMeasuredBeforeItIsReadAndAnUnreadableOneSaysWhy)
{
    QTemporaryDir directory;
    const QString path = QDir(directory.path()).filePath("list.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'a'));
    file.close();

    // At a limit of 1024 the 2048 bytes are not loaded, yet the name and the true size are still
    // filled in, so the caller can say that the file is too big.
    const PickedFile over = readPickedFile(path, 1024);
    EXPECT_EQ(over.name, "list.csv");
    EXPECT_EQ(over.sizeInBytes(), 2048);
    EXPECT_TRUE(over.bytes.isEmpty());
    // The limit is inclusive: a file of exactly 2048 bytes passes a limit of 2048.
    EXPECT_EQ(readPickedFile(path, 2048).bytes.size(), 2048);
    EXPECT_EQ(readPickedFile(path).bytes.size(), 2048);
    // The message names the file alone, without its folders.
    EXPECT_EQ(readPickedFile(directory.path() + "/none/x.csv").failure,
              QStringLiteral("Could not open x.csv: No such file or directory"));
}

// Categories are created before any product is written. Items 1 and 2 belong to Food, which
// exists, and still must not be saved once Bakery is refused.
TEST_F(ProductImportRuns, ACategoryThatCannotBeCreatedIsNamedAndNoProductIsWritten)
{
    // Reads get no scripted answer, so the site still loads; other requests to DynamoDB, such as
    // the write of a new category, get the 400.
    cloud.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (request.header("X-Amz-Target").endsWith(".GetItem") || request.header("X-Amz-Target").endsWith(".Query"))
            return std::nullopt;
        return test::HttpRelay::Answer{400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"refused"})",
                                       "application/x-amz-json-1.0", false};
    });
    ProductImportScreen* screen = open(fourteenRows());
    runImport(screen);
    const QString title = textOf(screen, "import-outcome-title");
    EXPECT_EQ(title, "Couldn't create the category Bakery.");
    EXPECT_EQ(find<ImportCard>(screen, "import-outcome")->border(), PosTokensContext::of(screen).danger);
    EXPECT_TRUE(localProducts().isEmpty());
}

TEST_F(ProductImportRuns, AMoneyQuestionWithoutASecondReadingShowsADashThatCannotBeChosen)
{
    // A comma may group thousands or mark decimals. "2,500" can be 2500 or 2.5, but "1,200,500"
    // has two commas and can only be grouped. The choices are shown for the first row, so the
    // decimal one has no value to offer.
    ProductImportScreen* screen = open("Name,Price\nCake,\"1,200,500\"\nPie,\"2,500\"\n");
    const QString question = "import-question-price";
    ASSERT_NE(find<QWidget>(screen, question), nullptr);
    auto* grouping = find<QRadioButton>(screen, question + "-grouping");
    auto* decimal = find<QRadioButton>(screen, question + "-decimal");
    EXPECT_EQ(grouping->text(), "1200500.00");
    EXPECT_TRUE(grouping->isChecked());
    EXPECT_EQ(decimal->text(), "—");
    EXPECT_FALSE(decimal->isEnabled());
    EXPECT_EQ(textOf(screen, "import-sample-0"), "Cake  ·  1,200,500 -> 1200500.00");
}

// ---- The menu -----------------------------------------------------------------------------------

ToolCall menuCall(const char* json)
{
    // Packs the JSON as the call the menu reader expects from the model. Text that does not parse
    // becomes an empty object here without an error.
    return ToolCall{"t1", menu_import::MenuReader::kToolName, QJsonDocument::fromJson(QByteArray(json)).object()};
}

class MenuImportRuns : public testing::Test, protected ImportScreensBase {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Hands over three pictures in one choice, and their order gives the page numbers. On return
    // the reading is done, but a page may have failed, so callers check plan() first.
    MenuImportScreen* readThreePhotos()
    {
        auto* screen = show(new MenuImportScreen(*container, {}, &root));
        picker.answers.append({PickedFile{"one.png", pictureBytes(Qt::white)}, PickedFile{"two.jpg", pictureBytes(Qt::gray)},
                               PickedFile{"three.webp", pictureBytes(Qt::black)}});
        test::runTask(screen->chooseFiles());
        QApplication::processEvents();
        return screen;
    }
    // Needs a plan, as it is read without a check. The titles come from the labels on screen, in
    // the order of the plan's lines.
    QStringList lineTitles(MenuImportScreen* screen)
    {
        QStringList titles;
        for (int i = 0; i < screen->plan()->lines.size(); ++i)
            titles.append(textOf(screen, QStringLiteral("menu-line-title-%1").arg(i)));
        return titles;
    }
};

TEST_F(MenuImportRuns, APageThatFailedIsNamedAndReadAgainIntoTheList)
{
    storeAll({importedProduct("p1", "Flat White", 4.5)});
    // Replies are used in order: the first three answer pages one to three, and the fourth waits
    // for the second try at page two.
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "Coffee", "items": [
        {"name": "flat  white", "price": 4.50}, {"name": "Refund", "price": -1}]}]})")}));
    model.then(test::ScriptedLlmProvider::failure(BedrockException("The model is busy")));
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "coffee", "items": [
        {"name": "Mocha", "price": 5, "choices": [{"name": "Less sugar", "price": -1}]}]}]})")}));
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "Food", "items": [{"name": "Pie", "price": 7}]}]})")}));
    MenuImportScreen* screen = readThreePhotos();
    ASSERT_NE(screen->plan(), nullptr);
    EXPECT_EQ(model.calls().size(), 3);
    // The picture behind two.jpg was made as PNG, yet the model receives bytes starting with FF
    // D8, the JPEG signature. So the screen converts the picture, and does not merely name a type
    // after the file's ending.
    EXPECT_EQ(model.calls()[1].messages[0].attachments[0].mediaType, "image/jpeg");
    EXPECT_TRUE(model.calls()[1].messages[0].attachments[0].bytes.startsWith("\xFF\xD8"));
    EXPECT_EQ(textOf(screen, "menu-page-failed-text-2"),
              "Page 2 could not be read: The menu could not be read: The model is busy");
    // The price of -1 is dropped from Refund, as an item cannot cost less than nothing. The choice
    // "Less sugar" keeps its -1, because a choice may lower the price.
    EXPECT_EQ(lineTitles(screen), (QStringList{"flat  white · $4.50", "Refund · no price", "Mocha · $5"}));
    // "flat  white" matches the stored "Flat White" although the case and the number of spaces
    // differ.
    EXPECT_EQ(textOf(screen, "menu-line-badge-0"), "already in your shop");
    EXPECT_EQ(textOf(screen, "menu-line-badge-1"), "needs a price");
    EXPECT_EQ(screen->plan()->lines[2].item.choices[0].price, -1.0);
    // Of the three lines Flat white is in the shop at the same 4.50 and Refund lacks a price,
    // which leaves Mocha.
    EXPECT_EQ(find<QPushButton>(screen, "menu-save")->text(), "Save 1 item");

    QTest::mouseClick(find<QPushButton>(screen, "menu-page-again-2"), Qt::LeftButton);
    // The plan is checked for null on each turn, since the condition runs while the page is still
    // being read.
    ASSERT_TRUE(test::waitUntil([&] { return screen->plan() && screen->plan()->lines.size() == 4 && !screen->reading(); }));
    QApplication::processEvents();
    EXPECT_EQ(screen->findChild<QWidget*>("menu-page-failed-2"), nullptr);
    // The lines of the page read again go to the end of the list, after those of page three.
    EXPECT_EQ(lineTitles(screen).last(), "Pie · $7");
    EXPECT_EQ(find<QPushButton>(screen, "menu-save")->text(), "Save 2 items");
}

class MenuImportNotSetUp : public testing::Test, protected ImportScreensBase {
protected:
    // Passing the UnsetAi makes start() leave out the scripted model, so the request runs into the
    // missing settings as it would in the app.
    void SetUp() override { start(1280, &ai); }
    void TearDown() override { stop(); }
    test::UnsetAi ai;
};

TEST_F(MenuImportNotSetUp, ChoosingPhotosSaysWhatToSetBeforeAskingForAFile)
{
    auto* screen = show(new MenuImportScreen(*container, {}, &root));
    QTest::mouseClick(find<QPushButton>(screen, "menu-choose-files"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !textOf(screen, "menu-error").isEmpty(); }));
    EXPECT_EQ(textOf(screen, "menu-error"),
              "The AI assistant is not set up for this shop. " + AiNotSetUpException::modelSettings);
    // The missing setup is reported before anything else happens: no file was asked for and no
    // request was sent to the gateway.
    EXPECT_TRUE(picker.asked.isEmpty());
    EXPECT_TRUE(ai.gateway.requests().isEmpty());
}

TEST_F(MenuImportRuns, TheFixDialogReadsACommaAsThePoint)
{
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "Food", "items": [
        {"name": "Soup", "unsure": "price smudged"}]}]})")}));
    MenuImportScreen* screen = readThreePhotos();
    ASSERT_NE(screen->plan(), nullptr);
    // An item without a price cannot be ticked until it is fixed.
    EXPECT_FALSE(find<QCheckBox>(screen, "menu-line-tick-0")->isEnabled());
    // The task is kept and not waited for here, because it does not finish until the dialog
    // closes. The test works the dialog first and only then runs the task to its end; waiting at
    // once would hang.
    QCoro::Task<void> fixing = screen->fixLine(0);
    MenuLineFixDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = root.findChild<MenuLineFixDialog*>()) && dialog->isVisible(); }));
    // Soup has neither sizes nor choices, so there is one price to type.
    ASSERT_EQ(dialog->priceFields().size(), 1);
    dialog->priceFields()[0]->setText("5,50");
    QTest::mouseClick(dialog->findChild<QPushButton*>("menu-fix-done"), Qt::LeftButton);
    test::runTask(std::move(fixing));
    QApplication::processEvents();
    EXPECT_EQ(screen->plan()->lines[0].item.price, 5.5);
    EXPECT_EQ(textOf(screen, "menu-line-title-0"), "Soup · $5.50");
    EXPECT_EQ(textOf(screen, "menu-line-badge-0"), "new");
    // The fixed line is ticked without a further click.
    EXPECT_TRUE(find<QCheckBox>(screen, "menu-line-tick-0")->isChecked());
    // The currency sign is dropped, a minus is ignored so that "-4" gives 4, and an empty field
    // means no price and not zero.
    EXPECT_EQ(menuTypedPrice("$5.50"), 5.5);
    EXPECT_EQ(menuTypedPrice("-4"), 4.0);
    EXPECT_EQ(menuTypedPrice(""), std::nullopt);
}

TEST_F(MenuImportRuns, UntickingALineKeepsItsRowAndTickAndLeavesItOutOfTheSave)
{
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "Food", "items": [
        {"name": "Pie", "price": 7}, {"name": "Soup", "price": 5}]}]})")}));
    MenuImportScreen* screen = readThreePhotos();
    ASSERT_NE(screen->plan(), nullptr);
    // Builds the button's text with the right plural: 1 gives "Save 1 item", 2 gives "Save 2
    // items".
    const auto saveText = [](qsizetype count) {
        return QStringLiteral("Save %1 %2").arg(count).arg(count == 1 ? "item" : "items");
    };
    // The expected texts are counted from the plan. At least two lines are needed, so that one is
    // left to save after the untick.
    const qsizetype before = screen->plan()->toSave().size();
    ASSERT_GE(before, 2);
    EXPECT_EQ(find<QPushButton>(screen, "menu-save")->text(), saveText(before));
    QWidget* pie = find<QWidget>(screen, "menu-line-Pie");
    QWidget* soup = find<QWidget>(screen, "menu-line-Soup");
    auto* tick = find<QCheckBox>(screen, "menu-line-tick-0");
    ASSERT_TRUE(tick->isChecked());

    tick->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return find<QPushButton>(screen, "menu-save")->text() == saveText(before - 1); }));
    // The same pointers prove that the rows were updated in place. Rebuilt rows would lose the
    // focus and could move the list under the user's pointer.
    EXPECT_EQ(find<QWidget>(screen, "menu-line-Pie"), pie);
    EXPECT_EQ(find<QWidget>(screen, "menu-line-Soup"), soup);
    EXPECT_EQ(find<QCheckBox>(screen, "menu-line-tick-0"), tick);
    EXPECT_FALSE(tick->isChecked());
    EXPECT_FALSE(screen->plan()->lines[0].include);
}

TEST_F(MenuImportRuns, SavingAgainAfterAStopLeavesOneProductPerLineAndOneCategory)
{
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "Brunch", "items": [
        {"name": "Eggs", "price": 12}, {"name": "Hash", "price": 9}]}]})")}));
    MenuImportScreen* screen = readThreePhotos();
    ASSERT_NE(screen->plan(), nullptr);
    EXPECT_EQ(textOf(screen, "menu-new-categories"), "New categories: Brunch");
    // Eggs comes before Hash, so the first save creates the category and one product and then
    // stops.
    test::refuseQueuedProductNamed(database->path(), "Hash");
    test::runTask(screen->save());
    QApplication::processEvents();
    EXPECT_EQ(textOf(screen, "menu-outcome-text"),
              "Stopped at Hash. Everything before it is saved; check the menu again and save the rest.");
    EXPECT_EQ(find<ImportCard>(screen, "menu-outcome")->border(), PosTokensContext::of(screen).danger);
    // A stopped save must keep the plan, or there would be nothing to save the rest from.
    ASSERT_NE(screen->plan(), nullptr);

    // Passing false lifts the refusal, so the second save can go through.
    test::refuseQueuedProductNamed(database->path(), "Hash", false);
    test::runTask(screen->save());
    QApplication::processEvents();
    EXPECT_EQ(screen->plan(), nullptr);
    // The count covers Eggs as well, although the first save had already written it. The names and
    // categories below show that neither Eggs nor Brunch was stored twice.
    EXPECT_EQ(textOf(screen, "menu-outcome-text"), "Saved. 2 added.");
    EXPECT_EQ(storedCategories(), (QStringList{"Coffee", "Food", "Brunch"}));
    QStringList names;
    for (const Product& product : localProducts()) {
        names.append(product.name);
        EXPECT_EQ(product.categoryId, cloud.stored("a1", "s1")->categories[2].id);
    }
    // Sorted because the order in which the repository returns products is not part of this test.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Eggs", "Hash"}));
}

// ---- Pictures -----------------------------------------------------------------------------------

class ImportLooks : public testing::Test,
                    protected ImportScreensBase,
                    public testing::WithParamInterface<std::tuple<const char*, bool, int>> {
protected:
    void TearDown() override { stop(); }
    // Takes the place of SetUp() here, since the width comes from the parameter. It must be called
    // first in each test, as storeAll() and the screens need the container that start() builds.
    // Returns the tag for the screenshot names, such as paper_1280.
    QString themed()
    {
        const auto [preset, dark, width] = GetParam();
        const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
        // Installed before start() shows the root, so that the widgets come up in the theme under
        // test.
        theme.install(buildPosTheme(tokens));
        start(width);
        root.setObjectName(QStringLiteral("test-root"));
        // Lets the plain widget paint the background from its style sheet. The rule selects by
        // object name, so the children keep their own look.
        root.setAttribute(Qt::WA_StyledBackground);
        root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
        return QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    }
    ThemeController theme;
};

TEST_P(ImportLooks, ThePriceListStepsAndItsStop)
{
    const QString tag = themed();
    const int width = std::get<2>(GetParam());
    storeAll({importedProduct("p1", "Flat white", 4.0)});
    auto* screen = show(new ProductImportScreen(*container, {}, &root));
    // The costs "1,200", "2,500" and "1,800" can each be read with the comma as grouping or as
    // decimal point, which brings up the question awaited below. The prices use a point and raise
    // none.
    picker.answers.append({PickedFile{"price list.csv", "Name;Category;Price;Cost\nFlat white;Coffee;4.50;1,200\n"
                                                        "Scone;Bakery;5.50;2,500\nX;Food;3;\nMuffin;Bakery;4.80;1,800\n"}});
    test::runTask(screen->pickFile());
    QApplication::processEvents();
    ASSERT_TRUE(shown(screen, "import-question-costPrice"));
    expectNothingCutAtTheRight(root, screen, width);
    test::expectScreenshot(root, QStringLiteral("product_import_plan_%1").arg(tag));

    test::refuseQueuedProductNamed(database->path(), "Muffin");
    QTest::mouseClick(find<QPushButton>(screen, "import-run"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return screen->outcome().has_value(); }));
    QApplication::processEvents();
    ASSERT_TRUE(shown(screen, "import-outcome"));
    EXPECT_EQ(textOf(screen, "import-outcome-title"), "Stopped at line 5");
    expectNothingCutAtTheRight(root, screen, width);
    test::expectScreenshot(root, QStringLiteral("product_import_stopped_%1").arg(tag));
}

TEST_P(ImportLooks, TheMenuCheckListWithAFailedPageAndItsOutcome)
{
    const QString tag = themed();
    const int width = std::get<2>(GetParam());
    storeAll({importedProduct("p1", "Flat White", 4.0)});
    // The three items cover the kinds of line: Flat White differs from the stored 4.0 and is a
    // change, Latte is new and priced by size, and Soup has no certain price and is left out.
    // Hence one added and one changed at the end.
    model.then(test::ScriptedLlmProvider::tools({menuCall(R"({"sections": [{"name": "Coffee", "items": [
        {"name": "Flat White", "price": 4.5, "choices": [{"name": "Milk", "options": [{"name": "Oat", "price": 0.8}]}]},
        {"name": "Latte", "sizes": {"name": "Size", "options": [{"name": "Regular", "price": 4.5}, {"name": "Large", "price": 5.5}]}},
        {"name": "Soup", "unsure": "price smudged"}]}]})")}));
    // Page two fails, so the list is pictured together with the notice and its button to read the
    // page again.
    model.then(test::ScriptedLlmProvider::failure(BedrockException("The model is busy")));
    auto* screen = show(new MenuImportScreen(*container, {}, &root));
    picker.answers.append({PickedFile{"one.png", pictureBytes(Qt::white)}, PickedFile{"two.png", pictureBytes(Qt::gray)}});
    test::runTask(screen->chooseFiles());
    QApplication::processEvents();
    ASSERT_NE(screen->plan(), nullptr);
    ASSERT_TRUE(shown(screen, "menu-page-again-2"));
    expectNothingCutAtTheRight(root, screen, width);
    test::expectScreenshot(root, QStringLiteral("menu_import_check_list_%1").arg(tag));

    test::runTask(screen->save());
    QApplication::processEvents();
    ASSERT_TRUE(shown(screen, "menu-outcome"));
    EXPECT_EQ(textOf(screen, "menu-outcome-text"), "Saved. 1 added. 1 changed.");
    EXPECT_EQ(find<ImportCard>(screen, "menu-outcome")->border(), PosTokensContext::of(screen).accent);
    expectNothingCutAtTheRight(root, screen, width);
    test::expectScreenshot(root, QStringLiteral("menu_import_outcome_%1").arg(tag));
}

// Each preset is pictured in a wide and a narrow window; the narrow one is where text and buttons
// are most likely to run over the right edge.
INSTANTIATE_TEST_SUITE_P(Presets, ImportLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // Preset and width must be unique together, since they name both the
                             // test and its screenshots; the dark flag is not part of the name.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
