/*
 * Checks the text built from a cart's fulfilment, first as a list of detail lines and then as a
 * one-line summary. Each case compares the whole result, so a missing, extra or reordered part
 * fails. The time zone is passed in, which keeps the expected days independent of the machine's
 * own zone.
 */
#include "features/pos/model/fulfilment_text.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// 18:00 at +12:00 is also 18:00 in Auckland in May, so the delivery date used below stays on
// Friday 3 May.
const QTimeZone kFulfilmentZone("Pacific/Auckland");

Cart cartWith(std::optional<Fulfilment> fulfilment, std::optional<RestaurantTable> table = std::nullopt)
{
    Cart cart;
    cart.fulfilment = fulfilment;
    cart.table = table;
    return cart;
}

}  // namespace

TEST(FulfilmentText, DetailLinesOfEachKind)
{
    // One loop checks every case, so `what` is printed on failure to tell which one broke.
    struct Case {
        const char* what;
        Cart cart;
        QStringList lines;
    };
    // Blank parts produce no line: the phone of two spaces and the address line of one space both
    // vanish. Text that does not parse as a date, such as "asap", is shown as it stands.
    const Case cases[] = {
        {"delivery",
         cartWith(Fulfilment{.type = FulfilmentType::delivery,
                             .address = Address{.line1 = "5 High St", .suburb = "Ponsonby", .city = "Auckland", .postcode = "1011"},
                             .deliveryDate = "2024-05-03T18:00:00+12:00", .deliveryName = "Courier"}),
         {"Delivery - Courier", "5 High St", "Ponsonby, Auckland", "1011", "Delivery date: Fri 03 May"}},
        {"pickup", cartWith(Fulfilment{.type = FulfilmentType::pickup, .wantedBy = "6pm", .phone = "  "}),
         {"Pickup", "Wanted by: 6pm"}},
        {"dine-in without a table", cartWith(Fulfilment{.type = FulfilmentType::dineIn}), {"Dine-in"}},
        {"dine-in at a table", cartWith(Fulfilment{.type = FulfilmentType::dineIn, .email = "a@b.nz"}, RestaurantTable{.name = "T4"}),
         {"Dine-in - T4", "Email: a@b.nz"}},
        {"a date that is no date",
         cartWith(Fulfilment{.type = FulfilmentType::delivery, .address = Address{.line1 = " ", .line2 = "Unit 4"}, .deliveryDate = "asap"}),
         {"Delivery", "Unit 4", "Delivery date: asap"}},
        {"only notes", cartWith(Fulfilment{.type = FulfilmentType::delivery, .address = Address{.notes = "Side gate"}}),
         {"Delivery", "Notes: Side gate"}},
        {"no fulfilment", cartWith(std::nullopt), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fulfilmentDetailLines(c.cart, kFulfilmentZone), c.lines) << c.what;
    // The label falls back to "Pickup" without a fulfilment, although the detail lines are then
    // empty.
    EXPECT_EQ(fulfilmentTypeLabel(cartWith(std::nullopt)), "Pickup");
}

TEST(FulfilmentText, OneLineSummaries)
{
    // Both a wanted-by time and a delivery date are set, and only the date reaches the summary.
    const Cart delivery = cartWith(
        Fulfilment{.type = FulfilmentType::delivery,
                   .address =
                       Address{.line1 = "5 High St", .suburb = "Ponsonby", .city = "Auckland", .postcode = "1011"},
                   .wantedBy = "6pm",
                   .deliveryDate = "2024-05-03T18:00:00+12:00",
                   .deliveryName = "Courier"});
    EXPECT_EQ(fulfilmentOneLine(delivery, kFulfilmentZone),
              QString::fromUtf8("Delivery - Courier \u00B7 5 High St, Ponsonby, Auckland \u00B7 Fri 03 May"));
    EXPECT_EQ(fulfilmentOneLine(cartWith(Fulfilment{.type = FulfilmentType::pickup, .wantedBy = "6pm"}),
                                kFulfilmentZone),
              QString::fromUtf8("Pickup \u00B7 by 6pm"));
    EXPECT_EQ(fulfilmentOneLine(cartWith(Fulfilment{.type = FulfilmentType::delivery}), kFulfilmentZone), "Delivery");
    // No fulfilment gives no value at all, which differs from an empty string.
    EXPECT_EQ(fulfilmentOneLine(cartWith(std::nullopt), kFulfilmentZone), std::nullopt);
}
