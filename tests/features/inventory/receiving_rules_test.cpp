/*
 * Checks the receiving workflow by building small stock items, deliveries, forms and suppliers in
 * memory and comparing the texts and numbers staff would see with exact expected values. A
 * delivery line starts as a draft holding typed text, which is turned into base quantities and
 * unit costs and then into a purchase line or a view. Later tests work on whole deliveries: the
 * invoice equation and variance, the food safety form and its prefill, duplicate and freight
 * warnings, and merging a read invoice. The tests share no mutable state, since each calls the
 * builder functions for fresh values. Most expected strings pin wording and rounding as well as
 * arithmetic, so changing a message means changing it here too.
 */
#include "stock_builders.h"

#include "features/food_safety/model/food_safety_form.h"
#include "features/inventory/services/receiving/delivery_line_draft.h"
#include "features/inventory/ui/receiving/invoice_check_sheet.h"
#include "features/inventory/ui/receiving/receive_session_screen.h"
#include "features/inventory/ui/receiving/receiving_link.h"
#include "utils/currency_formatter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::packOf;

// Flour counted in g, shown in kg, bought by the Carton of 10 kg; the Bag has no size.
StockItem receivedFlour()
{
    StockItem item = test::stockItemOf("flour", "Flour", BaseUnit::g);
    item.displayUnit = DisplayUnit::kg;
    StockPack carton = packOf("Carton", 10000);
    carton.defaultBuy = true;
    // The zero-size Bag is there on purpose: it must be left out of the offered units, because no
    // quantity can be converted through a size of 0.
    item.packs = {carton, packOf("Bag", 0)};
    return item;
}

// Keeps the draft's own order, so a comparison with the result pins the order of the units as well
// as which ones are offered.
QStringList labels(const DeliveryLineDraft& draft)
{
    QStringList shown;
    for (const QuantityUnit& unit : draft.options())
        shown.append(unit.label);
    return shown;
}

// Gives the index that changeUnit takes. A label that is not offered gives -1, so pass one that
// the draft is known to offer.
int optionNamed(const DeliveryLineDraft& draft, const QString& label)
{
    for (int i = 0; i < draft.options().size(); ++i)
        if (draft.options()[i].label == label)
            return i;
    return -1;
}

TEST(DeliveryLine, OffersTheUnitsWithASizeAndStartsOnTheBuyPackOrTheScannedOne)
{
    // The 15 is the tax rate in percent. It has no effect on the unit choice here, but it does on
    // costs when the purchase is tax inclusive.
    const DeliveryLineDraft bought({receivedFlour(), std::nullopt, Purchase{}}, 15);
    EXPECT_EQ(labels(bought), (QStringList{"g", "kg", "Carton"}));
    EXPECT_EQ(bought.option().label, "Carton");
    const DeliveryLineDraft scanned({receivedFlour(), packOf("Bag", 0), Purchase{}}, 15);
    EXPECT_EQ(scanned.option().label, "g") << "a scanned pack without a size starts on the base unit";
    // With no packs left there is no buy pack to start on, so the draft falls back to the item's
    // display unit, kg, and not to the base unit g.
    StockItem loose = receivedFlour();
    loose.packs.clear();
    EXPECT_EQ(DeliveryLineDraft({loose, std::nullopt, Purchase{}}, 15).option().label, "kg");
}

TEST(DeliveryLine, SwitchingUnitsConvertsWhatIsTypedAndTheBasisShowsOnAndOffTax)
{
    DeliveryLineDraft draft({receivedFlour(), std::nullopt, Purchase{}}, 15);
    draft.qtyText = "2";
    draft.costText = "42.00";
    // The draft starts on the Carton, so 2 cartons at 42.00 become 20 kg at 4.20. The line must
    // mean the same before and after the switch: 20000 g, and 42 / 10000 = 0.0042 per g.
    draft.changeUnit(optionNamed(draft, "kg"));
    EXPECT_EQ(draft.qtyText, "20");
    EXPECT_EQ(draft.costText, "4.20");
    EXPECT_NEAR(*draft.qtyBase(), 20000, 1e-9);
    EXPECT_NEAR(*draft.unitCost(), 0.0042, 1e-12);

    StockItem costed = receivedFlour();
    costed.packs.clear();
    costed.typedCost = 0.01;
    Purchase inclusive;
    inclusive.taxInclusive = true;
    // The stored cost is 0.01 per g without tax, while the docket box holds prices with tax. The
    // starting text is therefore 0.01 x 1000 x 1.15 = 11.50 per kg, and the cost going into stock
    // is still 0.01.
    DeliveryLineDraft taxed({costed, std::nullopt, inclusive}, 15);
    EXPECT_EQ(taxed.costText, "11.50");
    EXPECT_EQ(taxed.derivedCost(), "$0.0115 per g on the docket, $0.01 into stock");
}

TEST(DeliveryLine, TheCostCheckShowsAMoveOfTheToleranceOrMore)
{
    struct Case {
        const char* costPerKg;
        std::optional<QString> check;
    };
    StockItem costed = receivedFlour();
    costed.packs.clear();
    costed.typedCost = 0.010;
    // The item has no packs, so the cost box is per kg: 10.6 means 0.0106 per g, 6% above 0.01. At
    // a tolerance of 5, a move of 4% stays silent and one of exactly 5% is reported, so the limit
    // itself counts as a change. Rises and falls are treated alike.
    for (const Case& c : {Case{"10.6", "Was $0.01, now $0.0106 per g — up 6%"}, Case{"10.4", std::nullopt},
                          Case{"9.4", "Was $0.01, now $0.0094 per g — down 6%"}, Case{"10.5", "Was $0.01, now $0.0105 per g — up 5%"}}) {
        DeliveryLineDraft draft({costed, std::nullopt, Purchase{}}, 15);
        draft.qtyText = "1";
        draft.costText = c.costPerKg;
        EXPECT_EQ(draft.costCheck(5), c.check) << c.costPerKg;
    }
}

TEST(DeliveryLine, CatchWeightSpreadsTheOutersCostOverWhatTheyWeighed)
{
    const CurrencyFormatter money;
    DeliveryLineDraft draft({receivedFlour(), std::nullopt, Purchase{}}, 15);
    draft.qtyText = "3";
    draft.costText = "42.00";
    // Three cartons are nominally 30 kg but weighed 31.4 kg. The typed weight replaces the nominal
    // size as the quantity, and pricing by the outer spreads 3 x 42.00 = 126.00 over those 31400
    // g.
    draft.actualText = "31.4";
    draft.pricedByOuter = true;
    EXPECT_NEAR(*draft.qtyBase(), 31400, 1e-9);
    EXPECT_NEAR(*draft.unitCost(), 126.0 / 31400, 1e-12);
    EXPECT_EQ(draft.catchWeightWorking(money), "3 x $42.00 = $126.00 over 31.4 kg");
    // The saved line keeps the count of outers, 3, as its pack quantity even though the stock
    // quantity comes from the weight. The supplier code is stored without its surrounding spaces.
    const PurchaseLine byOuter = draft.line("L1", std::nullopt, {}, std::nullopt, " AB-1 ");
    EXPECT_TRUE(byOuter.pricedByOuter);
    EXPECT_EQ(byOuter.packQty, 3);
    EXPECT_EQ(byOuter.packName, "Carton");
    EXPECT_EQ(byOuter.supplierSku, "AB-1");

    // Without outer pricing the 42.00 is a rate for 10 kg, so the weight changes the quantity but
    // not the cost per g. There is then no spreading to explain, and the working disappears.
    draft.pricedByOuter = false;
    EXPECT_NEAR(*draft.unitCost(), 42.0 / 10000, 1e-12);
    EXPECT_EQ(draft.catchWeightWorking(money), std::nullopt);
    EXPECT_FALSE(draft.line("L1", std::nullopt, {}, std::nullopt, {}).pricedByOuter);
    draft.actualText.clear();
    EXPECT_NEAR(*draft.qtyBase(), 30000, 1e-9) << "blank: the outer's size";

    // An item counted in each has no weight to enter, so catch weight does not apply even on a
    // sized pack.
    StockItem counted = test::stockItemOf("cups", "Cups", BaseUnit::each, {packOf("Sleeve", 50)});
    EXPECT_FALSE(DeliveryLineDraft({counted, packOf("Sleeve", 50), Purchase{}}, 15).catchWeightApplies());
}

// What the sheet shows beside its boxes, from the draft and the site: the cost's label and
// basis, the catch-weight rows and their note, the working, the cost per base unit and the check
// against the last cost at the site's tolerance.
TEST(DeliveryLine, TheSheetShowsTheCostsLabelBasisWorkingAndCheckFromTheDraftAndTheSite)
{
    StockItem costed = receivedFlour();
    costed.packs.clear();
    costed.typedCost = 0.01;
    Purchase inclusive;
    inclusive.taxInclusive = true;
    // Each row gives the draft's inputs, the text typed into the boxes, the site's settings and
    // the complete view expected. The last two rows differ in tolerance alone: 12.65 with tax is
    // 0.011 per g without it, 10% above 0.01, which is reported under the default site but not at
    // 15. An empty site also has to supply the GST label.
    const struct Case {
        const char* name;
        DeliveryLineInputs inputs;
        const char* qty;
        const char* cost;
        const char* actual;
        bool byOuter;
        DeliveryLineSite site;
        DeliveryLineView shown;
    } cases[] = {
        {"an outer, by weight",
         {receivedFlour(), std::nullopt, Purchase{}},
         "3",
         "42.00",
         "",
         false,
         {},
         {.costDecimals = 2,
          .costLabel = "Outer price",
          .costTax = "excl. GST",
          .rateLabel = "GST",
          .catchWeight = true,
          .pricedNote = "Charged for what arrived, at the Carton rate.",
          .working = std::nullopt,
          .costLine = "$0.0042 per g",
          .costCheck = std::nullopt}},
        {"an outer priced by the outer",
         {receivedFlour(), std::nullopt, Purchase{}},
         "3",
         "42.00",
         "31.4",
         true,
         {.taxLabel = "VAT", .tolerancePct = 5},
         {.costDecimals = 2,
          .costLabel = "Outer price",
          .costTax = "excl. VAT",
          .rateLabel = "VAT",
          .catchWeight = true,
          .pricedNote = "The Carton costs what it costs, whatever it weighs.",
          .working = "3 x $42.00 = $126.00 over 31.4 kg",
          .costLine = "$0.004013 per g",
          .costCheck = std::nullopt}},
        {"a unit, on the docket with tax",
         {costed, std::nullopt, inclusive},
         "1",
         "12.65",
         "",
         false,
         {},
         {.costDecimals = 6,
          .costLabel = "Cost per kg",
          .costTax = "incl. GST",
          .rateLabel = "GST",
          .catchWeight = false,
          .pricedNote = "Charged for what arrived, at the kg rate.",
          .working = std::nullopt,
          .costLine = "$0.01265 per g on the docket, $0.011 into stock",
          .costCheck = "Was $0.01, now $0.011 per g — up 10%"}},
        {"the same within a wider tolerance",
         {costed, std::nullopt, inclusive},
         "1",
         "12.65",
         "",
         false,
         {.taxLabel = "GST", .tolerancePct = 15},
         {.costDecimals = 6,
          .costLabel = "Cost per kg",
          .costTax = "incl. GST",
          .rateLabel = "GST",
          .catchWeight = false,
          .pricedNote = "Charged for what arrived, at the kg rate.",
          .working = std::nullopt,
          .costLine = "$0.01265 per g on the docket, $0.011 into stock",
          .costCheck = std::nullopt}},
    };
    const CurrencyFormatter money;
    for (const Case& c : cases) {
        DeliveryLineDraft draft(c.inputs, 15);
        // The typed values go in after construction because the constructor may already have
        // filled the cost box from the item's known cost, and the row's text must replace that.
        draft.qtyText = c.qty;
        draft.costText = c.cost;
        draft.actualText = c.actual;
        draft.pricedByOuter = c.byOuter;
        const DeliveryLineView view = DeliveryLineView::of(draft, c.site, money);
        // The fields are compared one at a time, with the row's name attached, so a failure shows
        // which field of which row differs and the remaining fields are still checked.
        EXPECT_EQ(view.costDecimals, c.shown.costDecimals) << c.name;
        EXPECT_EQ(view.costLabel, c.shown.costLabel) << c.name;
        EXPECT_EQ(view.costTax, c.shown.costTax) << c.name;
        EXPECT_EQ(view.rateLabel, c.shown.rateLabel) << c.name;
        EXPECT_EQ(view.catchWeight, c.shown.catchWeight) << c.name;
        EXPECT_EQ(view.pricedNote, c.shown.pricedNote) << c.name;
        EXPECT_EQ(view.working, c.shown.working) << c.name;
        EXPECT_EQ(view.costLine, c.shown.costLine) << c.name;
        EXPECT_EQ(view.costCheck, c.shown.costCheck) << c.name;
    }
    Site taxed;
    taxed.settings.taxLabel = QStringLiteral("VAT");
    taxed.settings.costChangeTolerancePct = 12;
    // The site is passed as a pointer to an optional. A null pointer has to give usable defaults,
    // because the sheet can be shown before a site is known.
    const std::optional<Site> site = taxed;
    EXPECT_EQ(DeliveryLineSite::of(&site).taxLabel, "VAT");
    EXPECT_EQ(DeliveryLineSite::of(&site).tolerancePct, 12);
    EXPECT_EQ(DeliveryLineSite::of(nullptr).taxLabel, "GST") << "no site yet";
}

TEST(DeliveryInvoice, TheEquationAndTheVarianceReadAsStaffCheckThem)
{
    const CurrencyFormatter money;
    Purchase delivery;
    delivery.lines = {PurchaseLine{.id = "a", .itemId = "flour", .qtyBase = 1, .unitCost = 100, .taxRate = 15}};
    delivery.freight = 10;
    delivery.freightNote = QStringLiteral("fuel levy");
    // Freight is taxed along with the goods: 15% of 100 + 10 is 16.50, which brings the total to
    // 126.50.
    EXPECT_EQ(invoiceEquation(delivery, "GST", 15, money), "Lines $100.00 + freight $10.00 (fuel levy) + GST $16.50 = $126.50");
    Purchase inclusive = delivery;
    inclusive.taxInclusive = true;
    // Clearing the freight removes its whole term. The note is still set on this copy but must not
    // appear without an amount. Tax is already inside the line prices, so it is named in brackets
    // and not added again.
    inclusive.freight.reset();
    EXPECT_EQ(invoiceEquation(inclusive, "GST", 15, money), "Lines $100.00 (incl. GST) = $100.00");

    struct Case {
        int lines;
        // The sum of the lines minus the invoice total: positive reads as over, negative as short.
        double apart;
        QString tail;
        bool alarming;
    };
    for (const Case& c : {Case{3, 0.004, " · they agree", false}, Case{3, 0.05, " · $0.05 apart, which is rounding", false},
                          Case{3, 0.06, " · $0.06 over", true}, Case{3, -0.06, " · $0.06 short", true},
                          Case{10, 0.10, " · $0.10 apart, which is rounding", false}}) {
        Purchase lined;
        for (int i = 0; i < c.lines; ++i)
            lined.lines.append(PurchaseLine{.id = QString::number(i), .itemId = "x", .qtyBase = 1, .unitCost = 10, .taxRate = 0});
        // Lines cost 10 each with no tax, so 3 lines and a gap of 0.06 give an invoice total of
        // 29.94. Subtracting such totals in doubles does not return exactly 0.05 or 0.10, so the
        // limits need to tolerate tiny errors.
        lined.invoiceTotal = c.lines * 10.0 - c.apart;
        const std::optional<VarianceLine> line = invoiceVarianceLine(lined, 0, money);
        // Stops the test here if there is no line, because the checks below dereference it.
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->text.endsWith(c.tail)) << line->text.toStdString();
        EXPECT_EQ(line->apart, c.alarming) << c.apart;
    }
}

FoodSafetyForm formOf(QString id, QString name, QList<FormElement> elements, bool active = true)
{
    FoodSafetyForm form;
    form.id = std::move(id);
    form.name = std::move(name);
    form.isActive = active;
    FormSection section;
    section.id = "s";
    section.elements = std::move(elements);
    form.sections = {section};
    return form;
}

// The options source is what marks a form as a receiving form. A text field labelled Supplier does
// not qualify, as the tests below show.
FormElement supplierPick()
{
    FormElement element{.id = "supplier", .label = "Supplier", .type = FieldType::dropdown};
    element.optionsSourceId = QStringLiteral("suppliers");
    return element;
}

TEST(ReceivingLink, TheFormItsStartingAnswersAndTheCertificateWarning)
{
    const FormElement typedSupplier{.id = "who", .label = "Supplier", .type = FieldType::text};
    const FormElement invoiceBox{.id = "inv", .label = "Invoice No.", .type = FieldType::text};
    const FormElement ref{.id = "delivery_ref", .label = "Docket", .type = FieldType::text};
    // The inactive form and the one with a typed supplier are ruled out, although their names
    // would sort first. Of the two left, Alpha wins over beta, which comes earlier in the list, so
    // list order does not decide.
    EXPECT_EQ(receivingForm({formOf("b", "beta", {supplierPick()}), formOf("a", "Alpha", {supplierPick()}),
                             formOf("0", "aardvark", {supplierPick()}, false), formOf("t", "AAA", {typedSupplier})})
                  ->id,
              "a");
    EXPECT_EQ(receivingForm({formOf("t", "Typed", {typedSupplier})}), std::nullopt);

    Purchase delivery;
    EXPECT_TRUE(receivingPrefill(formOf("a", "A", {supplierPick(), ref}), delivery).isEmpty());
    delivery.supplier = QStringLiteral(" Fresh Foods ");
    delivery.invoiceNumber = QStringLiteral(" INV-9 ");
    // The field with the id delivery_ref takes the invoice number ahead of the one labelled
    // Invoice No., which is then left unfilled. Without such an id, the label decides. Values are
    // trimmed in both cases.
    const QVariantMap withRef = receivingPrefill(formOf("a", "A", {supplierPick(), invoiceBox, ref}), delivery);
    EXPECT_EQ(withRef, (QVariantMap{{"supplier", "Fresh Foods"}, {"delivery_ref", "INV-9"}}));
    const QVariantMap byLabel = receivingPrefill(formOf("a", "A", {supplierPick(), invoiceBox}), delivery);
    EXPECT_EQ(byLabel, (QVariantMap{{"supplier", "Fresh Foods"}, {"inv", "INV-9"}}));

    FormEntry record;
    record.fieldValues = {{"delivery_ref", "  D-7 "}, {"inv", "other"}};
    EXPECT_EQ(invoiceIn(record), "D-7");
    // A delivery_ref holding just spaces counts as no invoice number, and the other answer is not
    // used in its place.
    record.fieldValues = {{"delivery_ref", "   "}, {"inv", "INV-1"}};
    EXPECT_EQ(invoiceIn(record), std::nullopt);

    // The zone matters: 10:00 on 2 March in Auckland is still 1 March in UTC. Judged by the UTC
    // date, the certificate that ran out on 1 March would not yet count as expired, and the lapsed
    // case below would fail.
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), QTimeZone("Pacific/Auckland"));
    Supplier papers{.id = "1", .name = "Bakers"};
    papers.documents = {SupplierDocument{.id = "d", .name = "Cert", .exp = "2026-03-02"}};
    Supplier lapsed{.id = "2", .name = "Dairy"};
    lapsed.documents = {SupplierDocument{.id = "d", .name = "Cert", .exp = "2026-03-01"}};
    const Supplier bare{.id = "3", .name = "Greens"};
    // The list is const, so taking addresses of its elements cannot detach it, and the pointers
    // passed below stay valid.
    const QList<Supplier> all{papers, lapsed, bare};
    EXPECT_EQ(certificateWarning(all, &all[0], "bakers", now), std::nullopt) << "expiring today still counts";
    EXPECT_EQ(certificateWarning(all, &all[1], "Dairy", now), "The certificate on file for Dairy has expired.");
    // The message uses the name on the supplier's record, not the typed spelling. With no record,
    // as in the next check, it uses the typed name, trimmed, and adds "yet".
    EXPECT_EQ(certificateWarning(all, &all[2], "greens", now), "No certificate on file for Greens.");
    EXPECT_EQ(certificateWarning(all, nullptr, "  New One ", now), "No certificate on file for New One yet.");
    EXPECT_EQ(certificateWarning({bare}, nullptr, "New One", now), std::nullopt) << "no documents anywhere";
    EXPECT_EQ(certificateWarning(all, nullptr, "  ", now), std::nullopt);
}

TEST(DeliveryPosting, DuplicatesPricesAndFreightAsTheSummaryTellsThem)
{
    const auto received = [](QString id, std::optional<QString> number, std::optional<QString> supplier) {
        Purchase delivery;
        delivery.id = std::move(id);
        delivery.status = PurchaseStatus::received;
        delivery.invoiceNumber = std::move(number);
        delivery.supplier = std::move(supplier);
        return delivery;
    };
    Purchase mine = received("me", " inv-7 ", "Bakers");
    mine.status = PurchaseStatus::receiving;
    Purchase stillOpen = received("open", "INV-7", "Bakers");
    stillOpen.status = PurchaseStatus::receiving;
    // Each candidate fails for a different reason: the first is not yet received, the second is
    // from another supplier, and the third has the same id as the delivery being checked.
    EXPECT_EQ(duplicateOf(mine, {stillOpen, received("other", "INV-7", "Dairy"), received("me", "INV-7", "Bakers")}),
              std::nullopt);
    // Case and surrounding spaces are ignored in both number and supplier. Two deliveries that
    // both lack a supplier can still match on the number, but blank numbers never make a match.
    EXPECT_EQ(duplicateOf(mine, {received("old", "Inv-7 ", " bakers ")})->id, "old");
    EXPECT_EQ(duplicateOf(received("x", "5", std::nullopt), {received("y", "5", std::nullopt)})->id, "y");
    EXPECT_EQ(duplicateOf(received("x", "  ", std::nullopt), {received("y", "", std::nullopt)}), std::nullopt);

    // Percentages are rounded to whole numbers and carry a sign, so -0.124 shows as -12% and 0.036
    // as +4%. Costs keep at least two decimals, and more when the value needs them.
    EXPECT_EQ(costChangeText(CostChange{.wasCost = 0.01, .nowCost = 0.00876, .fraction = -0.124}), "$0.01 → $0.00876 (-12%)");
    EXPECT_EQ(costChangeText(CostChange{.wasCost = 1, .nowCost = 1.036, .fraction = 0.036}), "$1.00 → $1.036 (+4%)");

    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    const auto earlier = [&](double goods, double freight) {
        Purchase delivery = received(QString::number(goods), std::nullopt, "Bakers");
        delivery.receivedAt = now.addDays(-3).toString(Qt::ISODateWithMs);
        delivery.freight = freight;
        delivery.lines = {PurchaseLine{.id = "l", .itemId = "x", .qtyBase = 1, .unitCost = goods, .taxRate = 15}};
        return delivery;
    };
    Purchase posted = earlier(100, 12);
    // The builder takes its id from the goods value, so without a new one this delivery would
    // share the id "100" with the history it is compared to.
    posted.id = "posted";
    EXPECT_EQ(freightFlag(posted, {earlier(100, 5)}, 15, 5, now),
              "Freight on this delivery is 12.0% of the goods. Bakers usually charges 5.0%.");
    // The tolerance is in percentage points, not a ratio: 12% against 8% is 4 points and stays
    // silent, while 12% against 7% is exactly 5 and is flagged. With no earlier deliveries there
    // is nothing usual to compare with, so no flag is given.
    EXPECT_EQ(freightFlag(posted, {earlier(100, 8)}, 15, 5, now), std::nullopt);
    EXPECT_TRUE(freightFlag(posted, {earlier(100, 7)}, 15, 5, now)) << "exactly the tolerance";
    EXPECT_EQ(freightFlag(posted, {}, 15, 5, now), std::nullopt);
    Purchase inclusive = posted;
    inclusive.taxInclusive = true;
    // These are the same amounts with 15% tax included, 12 x 1.15 and 100 x 1.15. The share must
    // still come out at 12.0%, so goods and freight have to be put on the same tax basis before
    // dividing.
    inclusive.freight = 13.8;
    inclusive.lines[0].unitCost = 115;
    EXPECT_EQ(freightFlag(inclusive, {earlier(100, 5)}, 15, 5, now),
              "Freight on this delivery is 12.0% of the goods. Bakers usually charges 5.0%.");
}

TEST(DeliveryInvoice, AReadInvoiceAddsTheTickedLinesAndFillsOnlyWhatTheDeliveryLacks)
{
    Purchase delivery;
    delivery.invoiceNumber = QStringLiteral("TYPED");
    // Freight is optional, so a 0 here is an entered value and differs from an unset one. The
    // invoice's 9 must not replace it.
    delivery.freight = 0;
    InvoiceFile invoice{.supplier = "Bakers", .invoiceNumber = "READ", .invoiceDate = "2026-03-01", .total = 50,
                        .tax = 6.5, .freight = 9};
    const PurchaseLine proposed{.id = "p1", .itemId = "flour", .qtyBase = 1000, .unitCost = 0.004, .taxRate = 15};
    // A match is added when it is marked sure and also has a proposed line. Sugar lacks the line
    // and Salt lacks the tick, which leaves Flour.
    const QList<InvoiceLineMatch> matches{
        InvoiceLineMatch{.line = {.desc = "Flour"}, .purchaseLine = proposed, .sure = true},
        InvoiceLineMatch{.line = {.desc = "Sugar"}, .problem = "Not found in your stock", .sure = true},
        InvoiceLineMatch{.line = {.desc = "Salt"}, .purchaseLine = PurchaseLine{.id = "p2", .itemId = "salt"}, .sure = false}};
    const Purchase filled = withInvoice(delivery, invoice, matches);
    ASSERT_EQ(filled.lines.size(), 1);
    EXPECT_EQ(filled.lines[0].id, "p1");
    EXPECT_EQ(filled.invoiceNumber, "TYPED");
    EXPECT_EQ(filled.invoiceDate, "2026-03-01");
    EXPECT_EQ(filled.freight, 0) << "a typed 0 stays";
    EXPECT_EQ(filled.invoiceTotal, 50);
    EXPECT_EQ(filled.taxAmount, 6.5);

    const CurrencyFormatter money;
    // An invoice from which nothing was read gives an empty summary, with no stray separators or
    // zero total.
    EXPECT_EQ(invoiceCheckSummary(InvoiceFile{}, money), QString());
    EXPECT_EQ(invoiceCheckSummary(invoice, money), "Bakers · Invoice READ · total $50.00");
    // With no lines to add, the button still has a purpose, since the invoice's number, date and
    // totals can be kept.
    EXPECT_EQ(invoiceAddLabel(0), "Keep the invoice details");
    EXPECT_EQ(invoiceAddLabel(1), "Add 1 line");
    EXPECT_EQ(invoiceAddLabel(3), "Add 3 lines");
    InvoiceLineMatch perGram = matches[0];
    perGram.item = receivedFlour();
    EXPECT_EQ(invoiceLineAdds(perGram, money), "Flour · 1000 g at $0.00");
    EXPECT_FALSE(countsAsTicked(matches[1])) << "no proposed line, though its tick was set";
}

}  // namespace
}  // namespace brelvo
