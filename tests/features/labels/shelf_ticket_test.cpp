/*
 * Covers the path from products to printed labels: which tickets a product gives, where a label
 * lands on a sheet, how millimetres are written, and how ticket size and nudge are stored. The
 * ticket and sheet tests work on plain values. The preference tests share a fixture whose provider
 * containers all sit on one DevicePreferences object, so a value set through one container can be
 * read back through a new one.
 */
#include "core/storage/device_preferences.h"
#include "base/di/provider_container.h"
#include "features/labels/model/shelf_ticket.h"
#include "features/labels/services/label_preferences.h"
#include "features/products/model/product.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The three variants each exercise one rule: S has no price and takes the product's 30, and its
// padded barcode is trimmed; M overrides the price with 32 and has no barcode; L is inactive and
// gives no ticket.
Product sizedShirt()
{
    Product shirt{.id = QStringLiteral("p-shirt"), .name = QStringLiteral("Tee"), .price = 30};
    shirt.variants = {
        ProductVariant{.id = QStringLiteral("v-s"),
                       .values = {QStringLiteral("S"), QStringLiteral("Red")},
                       .barcode = QStringLiteral(" 2000000000008 ")},
        ProductVariant{.id = QStringLiteral("v-m"),
                       .values = {QStringLiteral("M"), QStringLiteral("Red")},
                       .price = 32},
        ProductVariant{.id = QStringLiteral("v-l"),
                       .values = {QStringLiteral("L"), QStringLiteral("Red")},
                       .active = false},
    };
    return shirt;
}

// A barcode of spaces counts as none, so the ticket's barcode is expected to be nullopt and not an
// empty text.
Product plainMuffin()
{
    return {.id = QStringLiteral("p-muffin"),
            .name = QStringLiteral("Muffin"),
            .price = 4.5,
            .barcode = QStringLiteral("   ")};
}

TEST(ShelfTickets, OnePerActiveSizeNamedAfterTheProductAndOneForAPlainProduct)
{
    const QList<ShelfTicket> tickets = ShelfTicket::forProducts({sizedShirt(), plainMuffin(), plainMuffin()});
    ASSERT_EQ(tickets.size(), 4);
    EXPECT_EQ(tickets[0],
              (ShelfTicket{"v-s", "Tee", QStringLiteral("S \u00B7 Red"), 30, QStringLiteral("2000000000008")}));
    EXPECT_EQ(tickets[1], (ShelfTicket{"v-m", "Tee", QStringLiteral("M \u00B7 Red"), 32, std::nullopt}));
    EXPECT_EQ(tickets[2], (ShelfTicket{"p-muffin", "Muffin", std::nullopt, 4.5, std::nullopt}));
    EXPECT_EQ(tickets[3].id, "p-muffin");  // duplicates are kept
}

TEST(ShelfTickets, StockItemsGiveTheTicketsOfTheShelfItemsTheyAreEachOnce)
{
    const QList<Product> products{sizedShirt(), plainMuffin()};
    // Tickets follow the order of the ids, not of the products. The unknown id, the second
    // p-muffin and the inactive v-l are skipped, so five ids give two tickets. forProducts differs
    // here, as it keeps repeats.
    const QList<ShelfTicket> tickets =
        ShelfTicket::forStockItems({"p-muffin", "nothing", "v-m", "p-muffin", "v-l"}, products);
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_EQ(tickets[0].id, "p-muffin");
    EXPECT_EQ(tickets[1].id, "v-m");
    EXPECT_TRUE(ShelfTicket::forStockItems({"nothing"}, products).isEmpty());
}

struct SlotCase {
    LabelSheet::Kind sheet;
    int index;
    double x;
    double y;
};

class LabelSheetSlots : public testing::TestWithParam<SlotCase> {};

TEST_P(LabelSheetSlots, StartFromTheFirstLabelAlongTheRowsAndWrapAfterTheLast)
{
    const SlotCase c = GetParam();
    const QPointF at = LabelSheet::of(c.sheet).position(c.index);
    // Positions are sums of decimal fractions that a double cannot hold exactly, hence a tolerance
    // instead of equality.
    EXPECT_NEAR(at.x(), c.x, 1e-9);
    EXPECT_NEAR(at.y(), c.y, 1e-9);
}

// On the first sheet, index 4 ends a row and 5 starts the next, 21.2 mm lower. Index 64 is in the
// thirteenth row: 10.7 + 12 * 21.2 = 265.1. Index 65 is one past the last of 65 labels and lands
// on the first position again.
INSTANTIATE_TEST_SUITE_P(Sheets, LabelSheetSlots,
                         testing::Values(SlotCase{LabelSheet::Kind::l7651, 0, 4.75, 10.7},
                                         SlotCase{LabelSheet::Kind::l7651, 4, 167.15, 10.7},
                                         SlotCase{LabelSheet::Kind::l7651, 5, 4.75, 31.9},
                                         SlotCase{LabelSheet::Kind::l7651, 64, 167.15, 265.1},
                                         SlotCase{LabelSheet::Kind::l7651, 65, 4.75, 10.7},
                                         SlotCase{LabelSheet::Kind::l7160, 20, 139.33, 243.75}));

TEST(LabelSheets, KnowTheirLabelsAndSizes)
{
    EXPECT_EQ(LabelSheet::of(LabelSheet::Kind::l7651).slotCount(), 65);
    EXPECT_EQ(LabelSheet::of(LabelSheet::Kind::l7160).slotCount(), 21);
    EXPECT_EQ(LabelSheet::of(LabelSheet::Kind::l7160).size(), (TicketSize{63.5, 38.1}));
    EXPECT_EQ(LabelSheet::of(LabelSheet::Kind::l7651).label, "Avery L7651");
}

TEST(MillimetreText, WholeNumbersWithoutDecimalsOthersInTheirShortestForm)
{
    EXPECT_EQ(millimetreText(70), "70");
    EXPECT_EQ(millimetreText(62.5), "62.5");
    EXPECT_EQ(millimetreText(-2.5), "-2.5");
    EXPECT_EQ(millimetreText(38.1), "38.1");
}

class LabelPreferences : public testing::Test {
protected:
    // Must stay declared before preferences, whose initialiser asks this folder for its path;
    // members are initialised in declaration order.
    QTemporaryDir folder;
    std::shared_ptr<DevicePreferences> preferences =
        std::make_shared<DevicePreferences>(folder.filePath(DevicePreferences::fileName));

    // A new container has no provider state of its own yet, so reading through it shows what the
    // preferences hold, not what an earlier container had in memory.
    std::unique_ptr<ProviderContainer> container()
    {
        return std::make_unique<ProviderContainer>(
            std::vector<Override>{devicePreferencesProvider.overrideWithValue(preferences)});
    }
};

TEST_F(LabelPreferences, AStoredSizeOutOfRangeReadsBackAsTheDefaultAsAWhole)
{
    EXPECT_EQ(container()->read(ticketSizeProvider), (TicketSize{70, 25}));
    // The width of 45 is out of range, so the valid height of 30 is discarded with it: the result
    // is 70 by 25, not 70 by 30.
    preferences->setDouble(labelPreferenceKeys::widthMm, 45);
    preferences->setDouble(labelPreferenceKeys::heightMm, 30);
    EXPECT_EQ(container()->read(ticketSizeProvider), (TicketSize{70, 25}));
    preferences->setDouble(labelPreferenceKeys::widthMm, 50);
    preferences->setDouble(labelPreferenceKeys::heightMm, 80);
    EXPECT_EQ(container()->read(ticketSizeProvider), (TicketSize{50, 80}));
    // A value of the wrong type is treated as absent, unlike one out of range: the width falls
    // back to 70 while the stored height of 80 survives.
    preferences->setString(labelPreferenceKeys::widthMm, QStringLiteral("wide"));
    EXPECT_EQ(container()->read(ticketSizeProvider), (TicketSize{70, 80}));
}

TEST_F(LabelPreferences, SetStoresOnlyNewSizesInRange)
{
    auto held = container();
    held->read(ticketSizeProvider.notifier()).set({70, 25});
    EXPECT_FALSE(preferences->contains(labelPreferenceKeys::widthMm));  // unchanged: nothing written
    held->read(ticketSizeProvider.notifier()).set({45, 25});
    EXPECT_FALSE(preferences->contains(labelPreferenceKeys::widthMm));
    held->read(ticketSizeProvider.notifier()).set({62.5, 29});
    EXPECT_EQ(held->read(ticketSizeProvider), (TicketSize{62.5, 29}));
    EXPECT_EQ(container()->read(ticketSizeProvider), (TicketSize{62.5, 29}));  // kept across restarts
}

TEST_F(LabelPreferences, NudgesAreValidUpToFiveMillimetresEitherWay)
{
    EXPECT_TRUE((LabelNudge{5, -5}.isValid()));
    EXPECT_FALSE((LabelNudge{5.01, 0}.isValid()));
    // As with sizes, one bad half resets the pair: 7 is beyond the limit of 5, so the stored 1 is
    // ignored too.
    preferences->setDouble(labelPreferenceKeys::nudgeRightMm, 7);
    preferences->setDouble(labelPreferenceKeys::nudgeDownMm, 1);
    auto held = container();
    EXPECT_EQ(held->read(labelNudgeProvider), (LabelNudge{0, 0}));
    held->read(labelNudgeProvider.notifier()).set({-2.5, 1});
    // The rejected nudge leaves the previous one in place, so the new container still reads -2.5
    // and 1.
    held->read(labelNudgeProvider.notifier()).set({6, 1});
    EXPECT_EQ(container()->read(labelNudgeProvider), (LabelNudge{-2.5, 1}));
}

}  // namespace
