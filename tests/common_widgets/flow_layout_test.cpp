/*
 * Lays fixed-size widgets out in a FlowLayout and compares the rectangles they get with ones
 * worked out by hand. Spread or alignment has to be set before lay, which is what places the
 * items.
 */
#include "common_widgets/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct Row {
    QWidget holder;
    // A gap of 4 between items and 2 between rows.
    FlowLayout* flow = new FlowLayout(4, 2, &holder);
    QList<QWidget*> items;

    explicit Row(const QList<int>& widths)
    {
        for (int width : widths) {
            auto* item = new QWidget(&holder);
            item->setFixedSize(width, 20);
            flow->addWidget(item);
            items.push_back(item);
        }
    }
    // Sets the geometry directly, so no window has to be shown.
    void lay(int width) { flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width))); }
};

TEST(FlowLayout, WrapsAnItemThatDoesNotFitToTheNextRow)
{
    Row row({50, 50, 50});
    row.lay(108);   // two items and a gap fit, not three
    EXPECT_EQ(row.items[1]->geometry(), QRect(54, 0, 50, 20));
    // The second row starts at 20 + 2 = 22, which makes the height 42.
    EXPECT_EQ(row.items[2]->geometry(), QRect(0, 22, 50, 20));
    EXPECT_EQ(row.flow->heightForWidth(108), 42);
}

TEST(FlowLayout, SpreadRowsReachBothEndsAndALoneItemStaysAtTheStart)
{
    Row row({50, 50, 50});
    row.flow->setSpread(true);
    row.lay(200);
    EXPECT_EQ(row.items[0]->x(), 0);
    // 50 + 4 + 21 = 75.
    EXPECT_EQ(row.items[1]->x(), 75);   // 42 spare pixels, half in each gap
    EXPECT_EQ(row.items[2]->geometry().right(), 199);

    row.lay(108);
    EXPECT_EQ(row.items[1]->geometry().right(), 107);
    EXPECT_EQ(row.items[2]->geometry(), QRect(0, 22, 50, 20));
}

TEST(FlowLayout, CentredRowsShareTheirSpareWidthOnBothSides)
{
    Row row({50, 50, 50});
    row.flow->setAlignment(Qt::AlignHCenter);
    row.lay(120);
    // Two items and a gap take 104 of 120, leaving 8 on each side; the lone item leaves 35.
    EXPECT_EQ(row.items[0]->geometry(), QRect(8, 0, 50, 20));
    EXPECT_EQ(row.items[2]->geometry(), QRect(35, 22, 50, 20));
}

}  // namespace
}  // namespace brelvo
