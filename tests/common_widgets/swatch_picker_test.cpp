/*
 * Checks how a swatch picker sizes, marks and previews its cells. The parameterized cases call the
 * static fit calculation with plain widths and need no window. The other two tests show a real
 * picker, find its cells by object name and compare grabbed images, so both wait until the window
 * is exposed before they look or click.
 */
#include "common_widgets/pos_chip.h"
#include "common_widgets/swatch_picker.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct FitCase {
    double width;
    int columns;
    double cell;
    int rows;
};

class SwatchPickerFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(SwatchPickerFit, ChoosesColumnsAndCellForTheWindowWidth)
{
    const auto fit = SwatchPicker::fit(GetParam().width);
    EXPECT_EQ(fit.columns, GetParam().columns);
    EXPECT_DOUBLE_EQ(fit.cell, GetParam().cell);
    EXPECT_EQ(fit.rowsPerTone, GetParam().rows);
}

// Each column and row pair holds the same 18 places: 9 by 2, 6 by 3 and 3 by 6. From 520 to 300
// only the columns give way, while at 200 the columns stay at 3 and the cell shrinks from 52 to
// 40.
INSTANTIATE_TEST_SUITE_P(Widths, SwatchPickerFit,
                         ::testing::Values(FitCase{1000, 9, 52, 2}, FitCase{520, 6, 52, 3}, FitCase{300, 3, 52, 6},
                                           FitCase{200, 3, 40, 6}));

QImage cellImage(SwatchPicker& picker, const QString& name)
{
    return picker.findChild<QAbstractButton*>(name)->grab().toImage();
}

TEST(SwatchPicker, MarksOnlyTheChosenCellAndReportsTaps)
{
    std::vector<std::pair<QString, SwatchTone>> picked;
    SwatchPicker picker(QStringLiteral("teal"), SwatchTone::bold,
                        [&](const QString& key, SwatchTone tone) { picked.emplace_back(key, tone); });
    picker.resize(900, 500);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(picker.currentFit().columns, 9);
    auto* chosen = picker.findChild<QAbstractButton*>(QStringLiteral("swatch-teal-bold"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->toolTip(), "Teal bold");
    // The ring of the chosen cell shows at its corner edge; a cell not chosen has none there.
    const QPoint ringPoint(1, chosen->height() / 2);
    EXPECT_NE(cellImage(picker, "swatch-teal-bold").pixelColor(ringPoint),
              cellImage(picker, "swatch-teal-soft").pixelColor(ringPoint));
    QTest::mouseClick(picker.findChild<QAbstractButton*>(QStringLiteral("swatch-teal-soft")), Qt::LeftButton);
    // Exactly one entry also shows that the choice given to the constructor was not reported as a
    // tap.
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], std::pair(QStringLiteral("teal"), SwatchTone::soft));
}

TEST(SwatchPicker, PreviewOnADarkTillRepaintsCellsAndComesBack)
{
    SwatchPicker picker(std::nullopt, SwatchTone::soft, {});
    picker.resize(900, 500);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const QImage light = cellImage(picker, "swatch-teal-soft");
    auto chips = picker.findChildren<PosChip*>();
    // The order in which the chips are found matters: index 1 turns the preview dark and index 0
    // turns it back.
    ASSERT_EQ(chips.size(), 2);
    QTest::mouseClick(chips[1], Qt::LeftButton);
    EXPECT_EQ(picker.previewLevel(), BrightnessLevel::dark);
    EXPECT_NE(cellImage(picker, "swatch-teal-soft"), light);
    QTest::mouseClick(chips[0], Qt::LeftButton);
    // Whole images are compared, so any trace of the dark preview left in the cell fails here.
    EXPECT_EQ(cellImage(picker, "swatch-teal-soft"), light);
}

}  // namespace
}  // namespace brelvo
