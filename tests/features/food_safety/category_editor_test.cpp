#include "builder_pages.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/pos_tokens.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/category_editor_screen.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace brelvo {
namespace {

TEST(CategoryLook, NamedColoursAndIconsElseTheDefaults)
{
    QWidget context;
    const PosTokens& tokens = PosTokensContext::of(&context);
    const char16_t categoryGlyph = 0xe574;
    const struct {
        std::optional<QString> key;
        QColor colour;
    } colours[] = {{"teal", tokens.success}, {"orange", tokens.warn}, {"blue", tokens.accent},
                   {"red", tokens.inkMuted}, {std::nullopt, tokens.inkMuted}};
    for (const auto& item : colours)
        EXPECT_EQ(categoryColorFor(tokens, item.key), item.colour) << item.key.value_or("none").toStdString();
    EXPECT_EQ(categoryColors(tokens).size(), 8);
    EXPECT_EQ(categoryIconFor(std::nullopt), categoryGlyph);
    EXPECT_EQ(categoryIconFor(QStringLiteral("rocket")), categoryGlyph);
    EXPECT_EQ(categoryIconFor(QStringLiteral("fridge")), char16_t(0xeb3b));
    ASSERT_EQ(categoryIconKeys().size(), 17);
    EXPECT_EQ(categoryIconKeys().first(), "category");
    EXPECT_EQ(categoryIconKeys().last(), "review");
}

TEST(CategoryToSave, AnAddedNameOfAnotherCaseChangesTheIconOfTheOneThere)
{
    const QDateTime created(QDate(2025, 1, 1), QTime(8, 0));
    const QDateTime now(QDate(2025, 4, 7), QTime(9, 0));
    const FormCategory cleaning{.id = "c1", .siteId = "s1", .name = "Cleaning", .color = "teal", .icon = "checklist",
                                .createdAt = created, .updatedAt = created};

    const FormCategory same = categoryToSave({"cleaning", "pest"}, std::nullopt, {cleaning}, "s1", now);
    EXPECT_EQ(same.id, "c1");
    EXPECT_EQ(same.name, "Cleaning");
    EXPECT_EQ(same.icon, "pest");
    EXPECT_EQ(same.color, "teal");
    EXPECT_EQ(same.updatedAt, now);

    const FormCategory fresh = categoryToSave({"Opening Checks", "task"}, std::nullopt, {cleaning}, "s1", now);
    EXPECT_EQ(fresh.id.size(), 21);
    EXPECT_EQ(fresh.name, "Opening Checks");
    EXPECT_EQ(fresh.color, std::nullopt);
    EXPECT_EQ(fresh.createdAt, now);

    const FormCategory renamed = categoryToSave({"Deep clean", "cleaning"}, cleaning, {cleaning}, "s1", now);
    EXPECT_EQ(renamed.id, "c1");
    EXPECT_EQ(renamed.name, "Deep clean");
    EXPECT_EQ(renamed.color, "teal");
    EXPECT_EQ(renamed.createdAt, created);
}

class CategoryEditor : public test::BuilderPage {
protected:
    CategoryEditorScreen* screen = nullptr;

    void SetUp() override
    {
        BuilderPage::SetUp();
        const QDateTime at = device->clock.now();
        test::runTask(forms().saveCategory({.id = "c1", .siteId = "s1", .name = "Cleaning", .color = "teal",
                                            .icon = "cleaning", .createdAt = at, .updatedAt = at}));
        test::runTask(forms().saveCategory(
            {.id = "c2", .siteId = "s1", .name = "Opening Checks", .createdAt = at, .updatedAt = at}));
    }
    void open()
    {
        screen = new CategoryEditorScreen(container(), {}, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_NE(shown<QWidget>("category-card-c2"), nullptr);
    }
    QList<FormCategory> stored() { return test::runTask(forms().getCategoriesForSite("s1")); }
};

TEST_F(CategoryEditor, AddingANameThatIsThereInAnotherCaseChangesItsIconOnly)
{
    open();
    screen->edit(std::nullopt);
    auto* dialog = shown<QDialog>("category-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>("category-icon-category")->isChecked());
    auto* name = dialog->findChild<QLineEdit*>("category-name");
    // Blanks only: the dialog stays.
    QTest::keyClicks(name, "   ");
    dialog->findChild<QPushButton*>("category-save")->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());

    name->setText(" cleaning ");
    dialog->findChild<QAbstractButton*>("category-icon-pest")->click();
    dialog->findChild<QPushButton*>("category-save")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<FormCategory> now = stored();
        return now.size() == 2 && now[0].icon == QStringLiteral("pest");
    }));
    const QList<FormCategory> now = stored();
    EXPECT_EQ(now[0].id, "c1");
    EXPECT_EQ(now[0].name, "Cleaning");
    EXPECT_EQ(now[0].color, "teal");
}

TEST_F(CategoryEditor, ChangingAndDeletingACategory)
{
    open();
    QWidget* cleaning = window.findChild<QWidget*>("category-card-c1");
    QTest::mouseClick(window.findChild<QWidget*>("category-name-c2"), Qt::LeftButton);
    auto* dialog = shown<QDialog>("category-dialog");
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>("category-name");
    EXPECT_EQ(name->text(), "Opening Checks");
    name->setText("Opening checks AM");
    dialog->findChild<QAbstractButton*>("category-icon-event")->click();
    dialog->findChild<QPushButton*>("category-save")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        auto* label = window.findChild<QLabel*>("category-name-c2");
        return label && label->text() == "Opening checks AM";
    }));
    EXPECT_EQ(stored()[1].icon, "event");
    EXPECT_EQ(window.findChild<QWidget*>("category-card-c1"), cleaning) << "a category left as it was keeps its card";
    QWidget* opening = window.findChild<QWidget*>("category-card-c2");

    window.findChild<QAbstractButton*>("category-delete-c1")->click();
    auto* confirm = shown<QDialog>("category-delete-dialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>() != nullptr, true);
    confirm->findChild<QPushButton*>("category-delete-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QWidget*>("category-card-c1") == nullptr; }));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].id, "c2");
    EXPECT_EQ(window.findChild<QWidget*>("category-card-c2"), opening);
}

TEST_F(CategoryEditor, AnEmptySiteShowsTheEmptyView)
{
    test::runTask(forms().deleteCategory("c1", "s1"));
    test::runTask(forms().deleteCategory("c2", "s1"));
    screen = new CategoryEditorScreen(container(), {}, &window);
    screen->show();
    auto* empty = shown<QWidget>("categories-empty");
    ASSERT_NE(empty, nullptr);
    window.findChild<QPushButton*>("categories-empty-add")->click();
    EXPECT_NE(shown<QDialog>("category-dialog"), nullptr);
}

TEST_F(CategoryEditor, CategoriesThatCannotBeReadAreToldAfterTheirLead)
{
    device = std::make_unique<test::FoodSafetyDevice>(
        table, QStringLiteral("s1"), QStringLiteral("u1"),
        std::vector<Override>{formCategoriesProvider.overrideWith([](Ref&) -> QCoro::Task<QList<FormCategory>> {
            throw AppException(QStringLiteral("The categories could not be read."));
            co_return {};
        })});
    screen = new CategoryEditorScreen(container(), {}, &window);
    screen->show();
    auto* error = shown<QLabel>("categories-error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "Error loading categories: The categories could not be read.");
    EXPECT_EQ(window.findChild<QWidget*>("category-card-c1"), nullptr);
}

class CategoryEditorLooks : public CategoryEditor, public testing::WithParamInterface<test::Look> {};

TEST_P(CategoryEditorLooks, TheCategoryList)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    lookOf(theme, preset, dark, width, 700);
    open();
    EXPECT_EQ(window.findChild<QLabel*>("category-name-c1")->text(), "Cleaning");
    EXPECT_TRUE(test::cutAtTheRight(*screen).isEmpty()) << test::cutAtTheRight(*screen).join(", ").toStdString();
    test::expectScreenshot(window, QStringLiteral("fs_categories_%1_%2").arg(QLatin1String(preset)).arg(width));
}

INSTANTIATE_TEST_SUITE_P(Presets, CategoryEditorLooks, test::fourLooks(), test::lookName);

}  // namespace
}  // namespace brelvo
