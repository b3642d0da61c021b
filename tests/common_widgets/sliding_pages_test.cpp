/*
 * Takes three pages through a slide, a replacement and a jump on a fake clock, so that the state
 * midway and at the end is read at chosen moments without real waiting.
 */
#include "common_widgets/sliding_pages.h"
#include "fake_clock.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brelvo {
namespace {

TEST(SlidingPages, AMoveSlidesOverTwoHundredMillisecondsAndAReplacedPageKeepsItsPlace)
{
    test::FakeClock clock;
    SlidingPages pages(clock);
    for (const char* name : {"cart", "item", "history"}) {
        auto* page = new QLabel(name);
        page->setObjectName(name);
        pages.addPage(page);
    }
    pages.resize(300, 400);
    pages.show();
    EXPECT_TRUE(pages.page(0)->isVisible());
    EXPECT_FALSE(pages.page(1)->isVisible());

    pages.animateTo(1);
    EXPECT_EQ(pages.target(), 1);
    EXPECT_TRUE(pages.isMoving());
    // Just short of half of the 200 ms, so the eased offset should be near 0.5; the bounds leave
    // room around it.
    clock.advance(96ms);
    EXPECT_GT(pages.offset(), 0.3);
    EXPECT_LT(pages.offset(), 0.7);
    EXPECT_TRUE(pages.page(0)->isVisible()) << "both pages show mid-way";
    EXPECT_TRUE(pages.page(1)->isVisible());
    // 96 + 112 = 208 ms, just past the end of the slide.
    clock.advance(112ms);
    EXPECT_FALSE(pages.isMoving());
    EXPECT_EQ(pages.offset(), 1);
    EXPECT_EQ(pages.page(1)->geometry(), QRect(0, 0, 300, 400));
    EXPECT_FALSE(pages.page(0)->isVisible());

    auto* fresh = new QLabel("other line");
    // Page 1 is the one in view, so its replacement must take over the full geometry without
    // another resize.
    pages.replacePage(1, fresh);
    EXPECT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.page(1), fresh);
    EXPECT_EQ(fresh->geometry(), QRect(0, 0, 300, 400));
    pages.jumpTo(2);
    EXPECT_FALSE(pages.isMoving());
    EXPECT_EQ(pages.targetPage()->objectName(), "history");
    EXPECT_TRUE(pages.page(2)->isVisible());
    EXPECT_DOUBLE_EQ(SlidingPages::easeInOut(0.5), 0.5);
}

}  // namespace
}  // namespace brelvo
