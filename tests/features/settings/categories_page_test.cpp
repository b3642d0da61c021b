// The categories page over the site in DynamoDB Local and covers in moto_server: the displayed
// order and a drag of a category without a sort, the dialog's checks and saves, the rate the
// till then charges, the delete, a cover picked and removed, and pictures.

#include "features/settings/site_page_fixture.h"
#include "moto_bucket.h"

#include "common_widgets/display_order_list.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/product_image.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/swatch_picker.h"
#include "core/tax_providers.h"
#include "features/settings/services/categories_view.h"
#include "features/settings/services/pub_media_service.h"
#include "features/settings/ui/categories/categories_page.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace brelvo;

namespace categories_page_test_cases {

// Sets only the three fields most cases need and leaves the rest at their defaults. Leaving out
// the sort makes a category with no sort at all, which is a different thing from sort 0.
Category category(const QString& id, const QString& name, std::optional<qint64> sort = std::nullopt)
{
    Category made;
    made.id = id;
    made.name = name;
    made.sort = sort;
    return made;
}

TEST(CategoryRates, TrimRate)
{
    // No rate gives empty text while a rate of 0 gives "0", so the two stay apart in the field. At
    // most three decimals are kept, so 12.3456 is rounded to "12.346", and dropping needless zeros
    // must not touch whole numbers: 100 stays "100".
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, ""}, {15, "15"}, {12.5, "12.5"}, {0, "0"}, {8.125, "8.125"}, {12.3456, "12.346"}, {100, "100"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(trimRate(rate), text);
}

TEST(CategoryViews, TheDialogsFieldsAndWhatAClosedDialogAsksOfTheSite)
{
    // One pair of typed texts with what the dialog should make of it. An empty read stands both
    // for a blank rate and for a refused one; rateProblem tells them apart.
    struct FieldCase {
        const char* name;
        const char* rate;
        const char* nameProblem;
        const char* rateProblem;
        std::optional<double> read;
    };
    // A blank rate is valid and reads as no rate, spaces around a number are ignored, and both
    // ends of 0 to 100 are allowed. The fifth case has two faults and expects both messages at
    // once. "inf" is listed because Qt's number parsing takes it as a number, so parsing alone
    // does not refuse it.
    for (const FieldCase& c : {FieldCase{"Hot", "", "", "", std::nullopt}, FieldCase{"Hot", " 12.5 ", "", "", 12.5},
                               FieldCase{"Hot", "0", "", "", 0.0}, FieldCase{"Hot", "100", "", "", 100.0},
                               FieldCase{"", "100.01", "Can't be empty", "A rate between 0 and 100", std::nullopt},
                               FieldCase{"   ", "", "Can't be empty", "", std::nullopt},
                               FieldCase{"Hot", "-1", "", "A rate between 0 and 100", std::nullopt},
                               FieldCase{"Hot", "ten", "", "A rate between 0 and 100", std::nullopt},
                               FieldCase{"Hot", "inf", "", "A rate between 0 and 100", std::nullopt}}) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.rate);
        const CategoryFields fields = CategoryFields::of(c.name, c.rate);
        EXPECT_EQ(fields.nameProblem, c.nameProblem);
        EXPECT_EQ(fields.rateProblem, c.rateProblem);
        EXPECT_EQ(fields.rate, c.read);
        EXPECT_EQ(fields.ok(), QString(c.nameProblem).isEmpty() && QString(c.rateProblem).isEmpty());
    }

    using Kind = CategoryChange::Kind;
    const Category drinks = category("c1", "Drinks");
    const QList<Category> existing{drinks, category("c2", "Food")};
    // How a dialog was closed and what should follow. An empty editing means a category was being
    // added; saved and deleteAsked are both false when the dialog was cancelled; typed and rate
    // are the raw texts of the fields.
    struct ChangeCase {
        const char* name;
        std::optional<Category> editing;
        bool saved;
        bool deleteAsked;
        const char* typed;
        const char* rate;
        CategoryChange change;
    };
    // A default change, written {}, means nothing is asked of the site: that is the result of a
    // cancel and also of a save whose name is blank. Names are trimmed, so "  Cakes " becomes
    // "Cakes", and a new "food" collides with the existing "Food". The edit that keeps "Drinks"
    // shows that a category does not collide with itself. A delete carries neither name nor rate,
    // whatever was typed.
    const ChangeCase cases[] = {
        {"cancelled", std::nullopt, false, false, "Cakes", "", {}},
        {"a new one", std::nullopt, true, false, "  Cakes ", "9", {Kind::add, "Cakes", 9.0}},
        {"a new one without a name", std::nullopt, true, false, "   ", "", {}},
        {"a taken name in other letters",
         std::nullopt,
         true,
         false,
         "food",
         "",
         {Kind::nameTaken, "food", std::nullopt}},
        {"an edit", drinks, true, false, "Cold drinks", "", {Kind::update, "Cold drinks", std::nullopt}},
        {"an edit keeping its own name", drinks, true, false, "Drinks", "15", {Kind::update, "Drinks", 15.0}},
        {"a delete", drinks, false, true, "Drinks", "", {Kind::remove, {}, std::nullopt}},
        {"an edit cancelled", drinks, false, false, "Juice", "", {}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CategoryChange::of(c.editing, c.saved, c.deleteAsked, c.typed, c.rate, existing), c.change);
    }

    // The categories go in with sorts 2, 0, 1 and must come out as 0, 1, 2, so the rows follow the
    // sort and not the stored order. Two of them have no tone and come out soft.
    Site site;
    Category first = category("c3", "Sides", 0);
    first.tone = SwatchTone::bold;
    site.categories = {category("c1", "Drinks", 2), first, category("c2", "Food", 1)};
    QStringList rows;
    for (const CategoryRowLook& row : categoryRowsOf(site))
        rows << row.id + " " + row.name + " " + (row.tone == SwatchTone::bold ? "bold" : "soft");
    EXPECT_EQ(rows, (QStringList{"c3 Sides bold", "c2 Food soft", "c1 Drinks soft"}));
    // Without a site there are no rows, so a caller may pass the site before it has loaded.
    EXPECT_TRUE(categoryRowsOf(std::nullopt).isEmpty());
}

// Stands in for the device's picker and answers with whatever path holds at the moment of the
// call. The source is ignored, so the gallery and the camera button both lead to the same file,
// and an empty path answers that nothing was picked.
class ChosenFile : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(ImageSource) override { co_return path; }
    std::optional<QString> path;
};

class CategoriesPages : public test::SitePageTest {
protected:
    // Builds the container and shows the page. The tests fill in `site` before calling this, and
    // may still change picker->path afterwards, because the container shares the picker object
    // with the fixture.
    CategoriesPage* start()
    {
        startContainer({
            imagePickerProvider.overrideWithValue(std::static_pointer_cast<ImagePicker>(picker)),
            pubMediaServiceProvider.overrideWith([this](Ref& ref) {
                // The client and the bucket name are passed as functions, and the picker is looked
                // up in the container when it is needed, so the service works with the same
                // overridden picker as the rest of the page.
                return std::make_unique<PubMediaService>([this] { return moto.client(cloud.clock); },
                                                         [this] { return moto.name(); }, cloud.clock,
                                                         [&ref]() -> ImagePicker& { return ref.container().read(imagePickerProvider); });
            }),
            storedPhotoReadProvider.overrideWith([this](Ref&) {
                // Photos are read back from the bucket, so a cover on screen proves that the
                // uploaded object can be fetched under its key.
                return StoredPhotoRead([this](QString key) -> QCoro::Task<QByteArray> {
                    co_return co_await moto.client(cloud.clock)->getObject(moto.name(), key);
                });
            }),
        });
        return show<CategoriesPage>([](ProviderContainer& c) { return new CategoriesPage(c); });
    }
    // The cast holds because start() is what fills `page`, and it creates a CategoriesPage.
    CategoriesPage* categories() const { return static_cast<CategoriesPage*>(page.get()); }
    CategoryDialog* dialog() const { return openDialog<CategoryDialog>("category-dialog"); }
    // Opens the dialog for the stored category with this id, or for a new one when id is empty. An
    // id that is not stored also ends up as a new one, since the lookup then gives nothing. The
    // wait uses EXPECT because the helper returns a value; callers therefore check the result for
    // null themselves.
    CategoryDialog* open(const std::optional<QString>& id)
    {
        categories()->editCategory(id ? storedCategory(*id) : std::nullopt);
        EXPECT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        return dialog();
    }
    // Reads the site from the table on each call and not from the page, so it can be polled inside
    // waitUntil until a save has landed.
    std::optional<Category> storedCategory(const QString& id) const
    {
        const std::optional<Site> now = stored();
        for (const Category& each : now->categories)
            if (each.id == id)
                return each;
        return std::nullopt;
    }
    // Returns the first match in stored order. Names can repeat after a rename, so this suits
    // categories just added, whose id the test does not know; the other checks go by id.
    std::optional<Category> storedNamed(const QString& name) const
    {
        const std::optional<Site> now = stored();
        for (const Category& each : now->categories)
            if (each.name == name)
                return each;
        return std::nullopt;
    }

    // Shared with the provider override, which lets a test set the path after the container is
    // built.
    std::shared_ptr<ChosenFile> picker = std::make_shared<ChosenFile>();
    test::MotoBucket moto{"brelvo-media"};
};

TEST_F(CategoriesPages, ACategoryWithoutASortIsShownAmongTheFirstAndADragMovesIt)
{
    site.categories = {category("a", "A", 0), category("b", "B", 1), category("c", "C")};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return categories()->shownIds().size() == 3; }));
    // C has no sort yet stands between A with 0 and B with 1, so a missing sort ranks with 0 and
    // not after the sorted ones.
    EXPECT_EQ(categories()->shownIds(), QStringList({"a", "c", "b"}));

    // Both arguments are positions in the list as displayed, where C is at 1. The drop numbers the
    // whole list anew from 0, so A and B get 0 and 1 and C gets 2, a sort it did not have before.
    categories()->list()->finishDrag(1, 2);   // C to the end
    ASSERT_TRUE(test::waitUntil([&] { return storedCategory("c")->sort == 2; }));
    EXPECT_EQ(storedCategory("a")->sort, 0);
    EXPECT_EQ(storedCategory("b")->sort, 1);
    // The next drag is given by displayed positions again, so the page has to show the new order
    // first.
    ASSERT_TRUE(test::waitUntil([&] { return categories()->shownIds() == QStringList({"a", "b", "c"}); }));

    // From a, b, c this gives b, c, a. The target is the position after the move: 2 is the last
    // place of three, and the two rows passed over each move down by one.
    categories()->list()->finishDrag(0, 2);   // the first of three to the end
    ASSERT_TRUE(test::waitUntil([&] { return storedCategory("a")->sort == 2; }));
    EXPECT_EQ(storedCategory("b")->sort, 0);
    EXPECT_EQ(storedCategory("c")->sort, 1);
}

TEST_F(CategoriesPages, AddingChecksTheFieldsAndRefusesATakenName)
{
    site.categories = {category("d", "Drinks", 0)};
    start();
    CategoryDialog* adding = open(std::nullopt);
    ASSERT_NE(adding, nullptr);
    // The placeholder tells what a blank rate will mean, here the site's default of 15%.
    EXPECT_EQ(adding->rateField()->placeholderText(), "Site default (15%)");
    adding->save();
    EXPECT_EQ(adding->fieldError("name"), "Can't be empty");
    adding->nameField()->setText("Cakes");
    // The name is valid by now, so it is the rate alone that keeps the dialog open. "nan" matters
    // because it compares false with both bounds: a check written as "below 0 or above 100" would
    // let it through.
    for (const char* refused : {"101", "-1", "ten", "nan"}) {
        adding->rateField()->setText(refused);
        adding->save();
        EXPECT_EQ(adding->fieldError("rate"), "A rate between 0 and 100") << refused;
        EXPECT_TRUE(adding->isVisible()) << refused;
    }
    adding->rateField()->setText("12.50");
    adding->findChild<QPushButton*>("category-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return storedNamed("Cakes").has_value(); }));
    const Category cakes = *storedNamed("Cakes");
    EXPECT_EQ(cakes.taxRate, 12.5);
    // No colour was picked, so the new category gets "stone". The tone may be stored as soft or
    // left out, and both read as soft.
    EXPECT_EQ(cakes.swatch, "stone");
    EXPECT_EQ(cakes.tone.value_or(SwatchTone::soft), SwatchTone::soft);
    // A new category is stored without a sort, so it ranks with sort 0 until a drag numbers the
    // list.
    EXPECT_EQ(cakes.sort, std::nullopt);
    EXPECT_EQ(cakes.id.size(), 8);

    // The same name in other letters is refused with an alert.
    adding = open(std::nullopt);
    ASSERT_NE(adding, nullptr);
    adding->nameField()->setText("drinks");
    adding->findChild<QPushButton*>("category-save")->click();
    // The alert repeats the name as typed, "drinks", and not the stored "Drinks".
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains("Category already exists: drinks"); }));
    openAlert()->defaultButton()->click();
    // Drinks and Cakes: the refused name has added nothing.
    EXPECT_EQ(stored()->categories.size(), 2);

    // Both ends of the range are accepted.
    for (const char* accepted : {"0", "100"}) {
        // Each round adds a category under a name of its own, "Rate 0" and "Rate 100", so neither
        // is refused as taken. A rate of 0 must be stored as 0 and not dropped as if the field
        // were blank.
        adding = open(std::nullopt);
        ASSERT_NE(adding, nullptr);
        adding->nameField()->setText(QStringLiteral("Rate ") + accepted);
        adding->rateField()->setText(accepted);
        adding->findChild<QPushButton*>("category-save")->click();
        ASSERT_TRUE(test::waitUntil([&] { return storedNamed(QStringLiteral("Rate ") + accepted).has_value(); }));
        EXPECT_EQ(storedNamed(QStringLiteral("Rate ") + accepted)->taxRate, QString(accepted).toDouble());
    }
}

TEST_F(CategoriesPages, AnEditedRateIsWhatTheTillCharges)
{
    site.categories = {category("d", "Drinks", 0), category("f", "Food", 1)};
    start();
    // Drinks has no rate of its own yet, so the till charges the site's default.
    EXPECT_EQ(container->read(taxRatesProvider).forProduct("d"), 15);
    CategoryDialog* editing = open(QStringLiteral("d"));
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->rateField()->text(), "");
    editing->nameField()->setText("   ");
    editing->save();
    EXPECT_EQ(editing->fieldError("name"), "Can't be empty") << "blanks would be stored as no name";
    EXPECT_TRUE(editing->isVisible());
    editing->nameField()->setText("Soft drinks");
    editing->rateField()->setText("12.50");
    // A tap on a colour marks it in place: the picker and its dark preview stay.
    auto* picker = editing->findChild<SwatchPicker*>();
    ASSERT_NE(picker, nullptr);
    // The preview is switched to dark before the colour is tapped, so a picker built anew would
    // give itself away twice: by another address and by a preview back at its starting level.
    for (auto* chip : picker->findChildren<PosChip*>())
        if (chip->text() == "Dark till")
            QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_EQ(picker->previewLevel(), BrightnessLevel::dark);
    // The button's name holds swatch and tone together; the save below has to store them as "sky"
    // and bold.
    QTest::mouseClick(picker->findChild<QAbstractButton*>("swatch-sky-bold"), Qt::LeftButton);
    EXPECT_EQ(editing->findChild<SwatchPicker*>(), picker);
    EXPECT_EQ(picker->previewLevel(), BrightnessLevel::dark);
    editing->findChild<QPushButton*>("category-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return storedCategory("d")->taxRate == 12.5; }));
    const Category drinks = *storedCategory("d");
    EXPECT_EQ(drinks.name, "Soft drinks");
    EXPECT_EQ(drinks.swatch, "sky");
    EXPECT_EQ(drinks.tone, SwatchTone::bold);
    // The dialog has no field for the sort, so an edit must carry it over or the category would
    // lose its place.
    EXPECT_EQ(drinks.sort, 0);
    // The till's rates follow the stored site with a delay, so they get a wait of their own after
    // the save is seen in the table.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(taxRatesProvider).forProduct("d") == 12.5; }));
    EXPECT_EQ(container->read(taxRatesProvider).forProduct("f"), 15);

    editing = open(QStringLiteral("d"));
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->rateField()->text(), "12.5");
    // A space counts as blank and takes the rate away altogether, which sends the till back to 15.
    // Typing 0 would instead make the category free of tax.
    editing->rateField()->setText(" ");
    // Renaming to another category's name is accepted.
    editing->nameField()->setText("Food");
    editing->findChild<QPushButton*>("category-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !storedCategory("d")->taxRate.has_value(); }));
    EXPECT_EQ(storedCategory("d")->name, "Food");
    EXPECT_EQ(storedCategory("d")->swatch, "sky");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(taxRatesProvider).forProduct("d") == 15; }));
}

TEST_F(CategoriesPages, DeletingAsksAndLeavesFiltersAndAdjustmentsAsTheyAre)
{
    site.categories = {category("d", "Drinks", 0), category("f", "Food", 1)};
    // The filter and the adjustment both refer to "d", the category about to be deleted, and must
    // come through with that id still in them.
    site.filters = {SiteFilter{.name = "Bar", .categories = {"d"}, .sort = 0}};
    Adjustment happy;
    happy.id = "h";
    happy.name = "Happy hour";
    happy.categories = {"d"};
    site.adjustments = {happy};
    start();
    CategoryDialog* editing = open(QStringLiteral("d"));
    ASSERT_NE(editing, nullptr);
    editing->findChild<QToolButton*>("category-delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().startsWith("Are you sure?"); }));
    // The default button is the one that confirms; the delete button alone has changed nothing so
    // far.
    openAlert()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !storedCategory("d").has_value(); }));
    // The dialog closes by itself, as the category it was editing is gone.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_EQ(stored()->filters, site.filters);
    EXPECT_EQ(stored()->adjustments, site.adjustments);
    ASSERT_TRUE(test::waitUntil([&] { return categories()->shownIds() == QStringList({"f"}); }));
}

TEST_F(CategoriesPages, ACoverPickedIsUploadedUnderTheSiteAndShown)
{
    site.categories = {category("d", "Drinks", 0)};
    start();
    // Has to outlive the upload, since the folder and the photo in it are removed when this goes
    // out of scope.
    QTemporaryDir folder;
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    picker->path = folder.filePath("photo.png");
    ASSERT_TRUE(photo.save(*picker->path));

    CategoryDialog* editing = open(QStringLiteral("d"));
    ASSERT_NE(editing, nullptr);
    QTest::mouseClick(editing->findChild<QWidget*>("category-cover"), Qt::LeftButton);
    QPushButton* gallery = nullptr;
    // The choice of source appears some time after the click, so the button is looked up anew in
    // each round of the wait. It is sought from the window, because it need not be a child of the
    // dialog.
    ASSERT_TRUE(test::waitUntil([&] {
        gallery = page->window()->findChild<QPushButton*>("image-source-gallery");
        return gallery && gallery->isVisible();
    }));
    gallery->click();
    // The wait is longer than usual: the key reaches the category only after the photo has been
    // read and uploaded.
    ASSERT_TRUE(test::waitUntil([&] { return storedCategory("d")->imgKey.has_value(); }, std::chrono::seconds(20)));
    const QString key = *storedCategory("d")->imgKey;
    EXPECT_TRUE(key.startsWith("site/s1/category/d-")) << key.toStdString();
    EXPECT_TRUE(moto.exists(key));
    // The key can be in the table before the dialog has finished, so the test waits for the dialog
    // to show it and to be idle again.
    ASSERT_TRUE(test::waitUntil([&] { return editing->coverKey() == key && !editing->busy(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        auto* image = editing->findChild<ProductImage*>("category-cover-image");
        return image && image->shown() == ProductImage::Shown::photo;
    }));
    {
        // The theme object lives for this block alone, which keeps it out of the steps after the
        // picture.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor("paper", false).tokens()));
        test::paintCanvas(*page, presetFor("paper", false).tokens()->canvas);
        test::expectScreenshot(*page, "categories_cover_paper_1000");
    }

    // Removing has three effects that need not land together, so each is awaited: the category
    // loses its key, the dialog goes idle without a cover, and the object leaves the bucket.
    editing->findChild<QPushButton*>("category-cover-remove")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !storedCategory("d")->imgKey.has_value(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !editing->coverKey().has_value() && !editing->busy(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !moto.exists(key); }));
}

TEST_F(CategoriesPages, AFailedUploadSaysSoAndKeepsTheCover)
{
    Category drinks = category("d", "Drinks", 0);
    // No object is stored under this key; the test needs only the key, to see that it survives.
    drinks.imgKey = "site/s1/category/d-1.jpg";
    site.categories = {drinks};
    start();
    // The pick itself succeeds, but there is no file at the path, so the failure comes after the
    // source was chosen.
    picker->path = "/nonexistent/photo.png";
    CategoryDialog* editing = open(QStringLiteral("d"));
    ASSERT_NE(editing, nullptr);
    QTest::mouseClick(editing->findChild<QWidget*>("category-cover"), Qt::LeftButton);
    QPushButton* camera = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        camera = page->window()->findChild<QPushButton*>("image-source-camera");
        return camera && camera->isVisible();
    }));
    camera->click();
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains("Couldn't upload photo"); }));
    EXPECT_EQ(storedCategory("d")->imgKey, drinks.imgKey);
    EXPECT_EQ(editing->coverKey(), drinks.imgKey);
    // The dialog must come out of its busy state after a failure too, or the cover could not be
    // tried again.
    EXPECT_FALSE(editing->busy());
}

TEST_F(CategoriesPages, PicturesOfTheCategories)
{
    Category drinks = category("d", "Drinks", 0);
    // The three categories cover different looks for the pictures: two without a tone and one
    // bold, each in a colour of its own.
    drinks.swatch = "sky";
    Category food = category("f", "Food", 1);
    food.swatch = "terracotta";
    food.tone = SwatchTone::bold;
    Category cakes = category("c", "Cakes and slices", 2);
    cakes.swatch = "green";
    site.categories = {drinks, food, cakes};
    start();
    ASSERT_TRUE(test::waitUntil([&] { return categories()->shownIds().size() == 3; }));
    pictures("categories", 800, [&] {
        // Row 1 is Food by its sort, so the list is known to be filled when the picture is
        // compared.
        EXPECT_EQ(categories()->list()->rows().at(1)->titleLabel()->text(), "Food");
    });
    CategoryDialog* editing = open(QStringLiteral("f"));
    ASSERT_NE(editing, nullptr);
    // Typed but not saved: the rate is there for the picture of the dialog.
    editing->rateField()->setText("12.5");
    pictures("categories_dialog", 1000, [&] { EXPECT_EQ(editing->nameField()->text(), "Food"); });
}

}  // namespace categories_page_test_cases
