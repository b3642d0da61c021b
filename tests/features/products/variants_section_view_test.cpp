/*
 * Checks the variants section in two halves: the view computed from plain inputs, and the
 * controller that changes lists and rows. The view test runs a table of inputs through
 * variantsSectionViewOf and compares texts and visibility flags. The controller tests use a
 * SectionDouble that records what it is told and answers questions with fixed values, so results
 * can be read from both the controller and the section. Coroutine actions are run to their end
 * with runTask before anything is checked.
 */
#include "features/products/services/variants_section_controller.h"
#include "features/products/services/variants_section_view.h"

#include "run_task.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

ProductVariant sizeRow(QString id, QStringList values, bool active = true,
                       std::optional<QString> barcode = std::nullopt)
{
    return ProductVariant{.id = std::move(id),
                          .values = std::move(values),
                          .barcode = std::move(barcode),
                          .active = active};
}

TEST(VariantsSectionViews, SayWhatTheListsAndRowsOffer)
{
    // Two sizes and one colour make two combinations. "old" has a single value, which is in
    // neither list, so it counts in neither number of "2 of 2 sold" nor among the rows without a
    // barcode.
    const QList<VariantDim> sizeAndColour{{"Size", {"S", "M"}}, {"Colour", {"Red"}}};
    const QList<ProductVariant> rows{sizeRow("sr", {"S", "Red"}, true, QString("9400")), sizeRow("mr", {"M", "Red"}),
                                     sizeRow("old", {"L"}, false)};
    struct Case {
        const char* name;
        VariantsSectionInputs inputs;
        QString addListText;
        bool addListShown;
        QString soldLine;
        QString makeBarcodes;  // empty: not offered
        bool stopShown;
        bool notesShown;
    };
    // The total comes from the lists, not from stored rows: three lists with one value each and no
    // rows give 1 × 1 × 1, hence "0 of 1 sold", while a list without values gives 0.
    const QList<Case> cases{
        {"nothing yet", {}, "Add sizes", true, "0 of 0 sold", {}, false, false},
        {"a size list", {.dims = {{"Size", {}}}}, "Add colours", true, "0 of 0 sold", {}, false, false},
        {"sizes and colours, one barcode missing",
         {.dims = sizeAndColour, .rows = rows},
         "Add another list",
         true,
         "2 of 2 sold",
         "Make a barcode for the 1 size without one",
         true,
         true},
        {"read only",
         {.dims = sizeAndColour, .rows = rows, .readOnly = true},
         "Add another list",
         false,
         "2 of 2 sold",
         {},
         false,
         true},
        {"three lists",
         {.dims = {{"Size", {"S"}}, {"Colour", {"Red"}}, {"Width", {"Wide"}}}},
         "Add another list",
         false,
         "0 of 1 sold",
         {},
         false,
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VariantsSectionView view = variantsSectionViewOf(test.inputs);
        EXPECT_EQ(view.addListText, test.addListText);
        EXPECT_EQ(view.addListShown, test.addListShown);
        EXPECT_EQ(view.soldLine, test.soldLine);
        EXPECT_EQ(view.soldLineShown, !test.inputs.rows.isEmpty());
        // A hidden button is compared as an empty string, so whatever text the view holds while
        // the button is hidden does not matter.
        EXPECT_EQ(view.makeBarcodesShown ? view.makeBarcodesText : QString(), test.makeBarcodes);
        EXPECT_EQ(view.stopShown, test.stopShown);
        EXPECT_EQ(view.soldNotesShown, test.notesShown);
    }
    const VariantsSectionView shown = variantsSectionViewOf(cases[2].inputs);
    // A row of a list no longer there is not shown.
    EXPECT_EQ(shown.rows, (QList<VariantRowLook>{{"sr", "S · Red", true}, {"mr", "M · Red", true}}));
    EXPECT_EQ(shown.lists[1], (VariantListLook{"Colour", {"Red"}, "Add another", true}));
    EXPECT_EQ(variantsSectionViewOf(cases[1].inputs).lists[0].addHint,
              "Type them, separated by commas: " + VariantEditing::exampleValues("Size"));
}

// The section's side: what it was told and what it answered.
class SectionDouble : public VariantsSectionPort {
public:
    // Messages are kept in order, while barcodes are kept by row id, where a later code for the
    // same row replaces the earlier one.
    QStringList said;
    QHash<QString, QString> barcodes;
    void redraw() override {}
    void say(const QString& text) override { said.append(text); }
    void showBarcode(const QString& rowId, const QString& code) override { barcodes.insert(rowId, code); }
    // Answers as if no name was given.
    QCoro::Task<std::optional<QString>> askListName(const QString&) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> scanBarcode() override { co_return QString("9400000000024"); }
};

TEST(VariantsSectionActions, TypedValuesGoToTheFormAndTheLimitKeepsWhatWasTyped)
{
    ProviderContainer container;
    SectionDouble section;
    QList<QList<ProductVariant>> reported;
    VariantsSectionController controller(
        container,
        {.dims = {{"Size", {}}},
         .onChanged = [&](const QList<VariantDim>&, const QList<ProductVariant>& rows) { reported.append(rows); }},
        section);
    // "S, m, M, L" keeps "L" in the box while typing; "m" and "M" are one value.
    const std::optional<QList<TypedBox>> boxes = controller.commitTyped({{0, "S, m, M, L"}}, true);
    ASSERT_TRUE(boxes);
    // The flag true means typing goes on, so the piece after the last comma is handed back for box
    // 0 instead of becoming a value.
    EXPECT_EQ(*boxes, (QList<TypedBox>{{0, "L"}}));
    // The first spelling wins: "m" was typed before "M", so the later one is dropped.
    EXPECT_EQ(controller.currentDims().front().values, (QStringList{"S", "m"}));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.last().size(), 2);
    const QString small = controller.currentRows().front().id;
    test::runTask(controller.scanInto(small, CancellationToken()));
    // A scanned code has to reach both places: the section's display and the controller's own row.
    EXPECT_EQ(section.barcodes.value(small), "9400000000024");
    EXPECT_EQ(controller.currentRows().front().barcode, "9400000000024");

    // 16 × 16 would sell more than 250 rows: refused, said, and nothing reported.
    QStringList many;
    for (int i = 0; i < 16; ++i)
        many.append(QString::number(i));
    controller.addList();
    // The first list fits because the list just added has no values yet. A refusal is told apart
    // by nullopt, not by an empty list of boxes.
    EXPECT_TRUE(controller.commitTyped({{0, many.join(",")}}, false));
    EXPECT_EQ(controller.commitTyped({{1, many.join(",")}}, false), std::nullopt);
    EXPECT_EQ(section.said, QStringList{VariantEditing::kLimitMessage});
    // The refusal is whole: none of the 16 values is kept, not even as many as would have fitted.
    EXPECT_EQ(controller.currentDims()[1].values, QStringList{});
}

TEST(VariantsSectionActions, MadeBarcodesAreEachNewAndAFailureIsSaidAndFreesTheButton)
{
    int asked = 0;
    bool fail = false;
    ProviderContainer container(
        {makeFreeBarcodeProvider.overrideWithValue(MakeFreeBarcode([&](QSet<QString> avoid) -> QCoro::Task<QString> {
            // Counts requests, so the test can tell that rows with a barcode and inactive rows
            // cause none.
            ++asked;
            if (fail)
                throw std::runtime_error("table gone");
            // Returns the lowest number not in avoid, which makes the codes show what was passed
            // in. "s" holds 1, so "m" gets 2, and "xl" gets 3 because the fresh 2 was avoided as
            // well.
            int n = 1;
            while (avoid.contains(QString::number(n)))
                ++n;
            co_return QString::number(n);
        }))});
    SectionDouble section;
    VariantsSectionController controller(container,
                                         {.dims = {{"Size", {"S", "M", "L", "XL"}}},
                                          .rows = {sizeRow("s", {"S"}, true, QString("1")), sizeRow("m", {"M"}),
                                                   sizeRow("l", {"L"}, false), sizeRow("xl", {"XL"})}},
                                         section);
    test::runTask(controller.makeBarcodes(CancellationToken()));
    EXPECT_EQ(section.barcodes, (QHash<QString, QString>{{"m", "2"}, {"xl", "3"}}));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(controller.busy());

    // The fake reads this flag by reference at call time, so the same container now serves a
    // failing maker.
    fail = true;
    VariantsSectionController failing(container, {.dims = {{"Size", {"S"}}}, .rows = {sizeRow("s", {"S"})}}, section);
    test::runTask(failing.makeBarcodes(CancellationToken()));
    EXPECT_EQ(section.said, QStringList{"Could not make barcodes: table gone"});
    // The busy state must end on the exception path too, or the button would stay blocked after
    // one failure.
    EXPECT_FALSE(failing.busy());
    EXPECT_EQ(failing.currentRows().front().barcode, std::nullopt);
}

}  // namespace
}  // namespace brelvo
