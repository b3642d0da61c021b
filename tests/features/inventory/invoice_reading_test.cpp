/*
 * Follows a supplier's invoice from the file handed to a model to the delivery lines made from it.
 * A scripted model returns prepared tool calls, InvoiceReader turns the call into an InvoiceFile,
 * and matchInvoice pairs its lines with stock items and works out quantity and cost in the item's
 * base unit. The first test runs the whole path over a recorded answer, the next two cover
 * refusals and loosely typed values, and the table at the end takes matching one rule at a time.
 * No real model is called, so the text of the PDF has no bearing on the answer.
 */
#include "run_task.h"
#include "stock_builders.h"
#include "scripted_llm_provider.h"

#include "exceptions/format_exception.h"
#include "features/inventory/services/receiving/invoice_matching.h"
#include "features/inventory/services/receiving/invoice_reader.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::ScriptedLlmProvider;

// Draws a one-page PDF in memory, so the attachment has genuine PDF bytes.
QByteArray invoicePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the buffer is read. Read
        // earlier, the bytes could lack the end of the document.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 400), QStringLiteral("Harbour Foods  Invoice INV-2231  Total 1,180.00"));
    }
    return buffer.data();
}

// The answer a model gave for that invoice, recorded as its tool call's input.
QJsonObject recordedAnswer()
{
    // The path is built from the source directory set at compile time, so the working directory
    // doesn't matter. The check is EXPECT because ASSERT can't be used in a function that returns
    // a value; an unopened file gives an empty object.
    QFile file(QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/features/inventory/golden/invoice_write_answer.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Wraps an input as a call of the reader's own tool. Another name makes a call that the reader
// should pass over.
ToolCall writeCall(QJsonObject input, QString name = InvoiceReader::kToolName)
{
    return {QStringLiteral("toolu_1"), std::move(name), std::move(input)};
}



TEST(InvoiceReading, RecordedAnswerOverAPdfReadsAndMatches)
{
    ScriptedLlmProvider model({ScriptedLlmProvider::tools({writeCall(recordedAnswer())})});
    InvoiceReader reader(model);
    // Kept in a variable so that the bytes the model received can be compared with it later.
    const QByteArray pdf = invoicePdf();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const InvoiceFile file = test::runTask(reader.read(
        {ChatAttachment{QStringLiteral("pdf"), QStringLiteral("application/pdf"), pdf}}, QStringLiteral("Harbour Foods")));

    ASSERT_EQ(model.calls().size(), 1u);
    const auto& call = model.calls().front();
    EXPECT_EQ(call.surface, "invoiceRead");
    ASSERT_EQ(call.tools.size(), 1);
    // The tool is declared with a dot in its name, while the system prompt and the message write
    // invoice_write. Both spellings are pinned here.
    EXPECT_EQ(call.tools.front().name, "invoice.write");
    // Lines are the one thing a model must give. Supplier, number, date and totals may be absent.
    EXPECT_EQ(call.tools.front().inputSchema.value("required").toArray(), QJsonArray{"lines"});
    EXPECT_TRUE(call.system.startsWith("You read a supplier's invoice or delivery docket and write it out with the "
                                       "invoice_write tool, exactly as printed.\n\nRules:\n"));
    EXPECT_TRUE(call.system.endsWith("\nCall invoice_write once, with the whole invoice."));
    ASSERT_EQ(call.messages.size(), 1);
    EXPECT_EQ(call.messages.front().text, "Here is the invoice from Harbour Foods. Write it out with invoice_write.");
    ASSERT_EQ(call.messages.front().attachments.size(), 1);
    EXPECT_EQ(call.messages.front().attachments.front().kind, "pdf");
    EXPECT_EQ(call.messages.front().attachments.front().mediaType, "application/pdf");
    EXPECT_EQ(call.messages.front().attachments.front().bytes, pdf);

    EXPECT_EQ(file.supplier, "Harbour Foods");
    EXPECT_EQ(file.invoiceNumber, "INV-2231");
    EXPECT_EQ(file.invoiceDate, std::nullopt);   // written day first with slashes
    EXPECT_FALSE(file.pricesIncludeTax);
    EXPECT_EQ(file.total, 1180.0);
    EXPECT_EQ(file.tax, 153.91);
    EXPECT_EQ(file.freight, std::nullopt);   // "n/a"
    ASSERT_EQ(file.lines.size(), 3);   // the blank line is dropped
    // A label joins quantity, unit and description and leaves out what is missing, as the eggs
    // without a unit show.
    EXPECT_EQ(file.lines[0].label(), "2 ctn Milk 2L");
    EXPECT_EQ(file.lines[1].label(), "4.35 kg Beef mince");
    EXPECT_EQ(file.lines[2].label(), "12 Free Range Eggs 700g");

    const QString supplier = QStringLiteral("sup-1");
    // The three items each take another route to a match: milk by the supplier's code, beef by its
    // name, eggs by likeness to a name that supplier is linked to.
    StockItem milk = test::stockItemOf("milk", "Milk 2L", BaseUnit::ml, {test::packOf("Ctn 12", 24000)});
    milk.supplierItems = {SupplierItem{supplier, QStringLiteral("MLK2"), std::nullopt}};
    StockItem beef = test::stockItemOf("beef", "Beef Mince", BaseUnit::g);
    // The cost per gram before this delivery, which comes back as `wasCost` on the matched line.
    beef.typedCost = 0.018;
    StockItem eggs = test::stockItemOf("eggs", "Eggs Free Range 700g", BaseUnit::each);
    // The link has neither code nor pack, but it is what lets the eggs be found by a similar name.
    eggs.supplierItems = {SupplierItem{supplier, std::nullopt, std::nullopt}};
    // Neither the invoice nor the delivery includes tax, so the 15% rate changes no cost here.
    const QList<InvoiceLineMatch> matches =
        matchInvoice(file, false, {milk, beef, eggs}, TaxRates(15, {}), supplier);
    ASSERT_EQ(matches.size(), 3);
    ASSERT_TRUE(matches[0].purchaseLine);
    EXPECT_EQ(matches[0].item->id, "milk");   // by the supplier's code
    // 2 cartons of 24000 ml are 48000 ml, and 36.00 a carton is 36 / 24000 = 0.0015 per ml.
    EXPECT_EQ(matches[0].purchaseLine->qtyBase, 48000);
    EXPECT_EQ(matches[0].purchaseLine->packName, "Ctn 12");
    EXPECT_EQ(matches[0].purchaseLine->packCost, 36.0);
    EXPECT_DOUBLE_EQ(*matches[0].purchaseLine->unitCost, 36.0 / 24000);
    EXPECT_EQ(matches[0].purchaseLine->supplierSku, "MLK2");
    EXPECT_TRUE(matches[0].sure);
    ASSERT_TRUE(matches[1].purchaseLine);   // by its name, any case
    // 4.35 kg is 4350 g, and 0.0195 per gram is 19.50 per kg. The item has no packs, so no pack
    // name is set.
    EXPECT_DOUBLE_EQ(matches[1].purchaseLine->qtyBase, 4350);
    EXPECT_DOUBLE_EQ(*matches[1].purchaseLine->unitCost, 0.0195);
    EXPECT_EQ(matches[1].purchaseLine->wasCost, 0.018);
    EXPECT_EQ(matches[1].purchaseLine->packName, std::nullopt);
    EXPECT_FALSE(matches[1].sure);   // the reader was unsure of it
    ASSERT_TRUE(matches[2].purchaseLine);   // the best of the supplier's names
    EXPECT_EQ(matches[2].item->id, "eggs");
    EXPECT_DOUBLE_EQ(*matches[2].purchaseLine->unitCost, 6.5);   // from the line total
}

TEST(InvoiceReading, RefusalsAndTheFirstCall)
{
    const QJsonObject oneLine{{"lines", QJsonArray{QJsonObject{{"desc", " Flour "}}}}};
    // Neither line has a usable description: one is spaces, the other has a quantity alone. Both
    // are dropped, which leaves an invoice with no lines.
    const QJsonObject blankOnly{{"lines", QJsonArray{QJsonObject{{"desc", "  "}}, QJsonObject{{"qty", 2}}}}};
    const InvoiceReadException refusal;
    EXPECT_EQ(refusal.userMessage(), "That didn't read as an invoice. Try a clearer photo, flat and in good light.");

    // One reply with three calls: the other tool's call is skipped, the first invoice call is
    // read, and the second invoice call is ignored.
    ScriptedLlmProvider twoCalls({ScriptedLlmProvider::tools(
        {writeCall(QJsonObject{{"supplier", "Other"}}, "note.write"), writeCall(oneLine),
         writeCall(QJsonObject{{"lines", QJsonArray{QJsonObject{{"desc", "Second"}}}}})})});
    // An empty supplier name gives the same message as no name. The temporary reader lives until
    // the end of the full statement, so it outlasts the task run inside it.
    const InvoiceFile file = test::runTask(InvoiceReader(twoCalls).read({}, QString()));
    ASSERT_EQ(file.lines.size(), 1);
    EXPECT_EQ(file.lines.front().desc, "Flour");
    EXPECT_EQ(twoCalls.calls().front().messages.front().text, "Here is the invoice. Write it out with invoice_write.");

    // A reply without a tool call, one with blank lines alone and one with no lines at all are
    // refused alike, with the message meant for the user.
    for (const ChatResponse& reply : {ScriptedLlmProvider::text("It is an invoice."),
                                      ScriptedLlmProvider::tools({writeCall(blankOnly)}),
                                      ScriptedLlmProvider::tools({writeCall(QJsonObject{})})}) {
        ScriptedLlmProvider model({reply});
        EXPECT_THROW(test::runTask(InvoiceReader(model).read({}, std::nullopt)), InvoiceReadException);
    }
    // Lines of the wrong type are a malformed answer, not a poor photo, so the exception is a
    // different one.
    ScriptedLlmProvider badLines({ScriptedLlmProvider::tools({writeCall(QJsonObject{{"lines", "none"}})})});
    EXPECT_THROW(test::runTask(InvoiceReader(badLines).read({}, std::nullopt)), FormatException);
    // An error of the model itself comes out of read() and isn't turned into an empty invoice.
    ScriptedLlmProvider failing({ScriptedLlmProvider::failure(std::runtime_error("gateway down"))});
    EXPECT_THROW(test::runTask(InvoiceReader(failing).read({}, std::nullopt)), std::runtime_error);
}

// Numbers may arrive as text, with a currency sign, and text may arrive as a number. "n/a" counts
// as absent, and the string "true" isn't taken for a boolean, so the tax flag stays false.
TEST(InvoiceReading, ValuesAsTheModelWritesThem)
{
    const InvoiceFile file = InvoiceFile::fromJson(
        {{"invoiceDate", "2026-12-17"}, {"pricesIncludeTax", "true"}, {"total", "n/a"}, {"tax", 12},
         {"invoiceNumber", 2231},
         {"lines", QJsonArray{QJsonObject{{"desc", "Oil"}, {"qty", "3"}, {"unitPrice", "$4.50"}},
                              QJsonObject{{"desc", "Salt"}, {"unit", "bag"}}}}});
    EXPECT_EQ(file.invoiceDate, "2026-12-17");
    EXPECT_FALSE(file.pricesIncludeTax);
    EXPECT_EQ(file.total, std::nullopt);
    EXPECT_EQ(file.tax, 12.0);
    EXPECT_EQ(file.invoiceNumber, "2231");
    EXPECT_EQ(file.lines[0].qty, 3.0);
    EXPECT_EQ(file.lines[0].unitPrice, 4.5);
    EXPECT_EQ(file.lines[0].label(), "3 Oil");
    EXPECT_EQ(file.lines[1].label(), "bag Salt");
    // A description gets no such leeway: a number there throws, although a numeric invoice number
    // is turned into text.
    EXPECT_THROW(InvoiceLine::fromJson({{"desc", 5}}), FormatException);
}

// One invoice line against a small stock list, with the match expected from it.
struct MatchCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    InvoiceLine line;
    QList<StockItem> items;
    std::optional<QString> supplierId;
    // When this and the next flag differ, the cost is converted between prices with and without
    // tax. When they agree, it stays as printed.
    bool deliveryIncludesTax;
    bool invoiceIncludesTax;
    // Expected: the item taken, the problem, or the delivery line's figures.
    std::optional<QString> itemId;
    // Empty means a delivery line is expected. With a problem set, the figures below are not
    // compared, and the table gives them as 0.
    std::optional<QString> problem;
    double qtyBase;
    // Per base unit, and on the delivery's side of the tax, not the invoice's.
    double unitCost;
    std::optional<QString> packName;
};

class InvoiceLineMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(InvoiceLineMatching, TakesOnlyWhatItIsSureOf)
{
    const MatchCase& c = GetParam();
    InvoiceFile file;
    file.pricesIncludeTax = c.invoiceIncludesTax;
    file.lines = {c.line};
    // One line goes in, so the first match is the one for it.
    const InvoiceLineMatch match = matchInvoice(file, c.deliveryIncludesTax, c.items, TaxRates(15, {}), c.supplierId).front();
    // An item can be known while the line still has a problem, as with lemons priced by the kg but
    // counted each.
    EXPECT_EQ(match.item ? std::optional<QString>(match.item->id) : std::nullopt, c.itemId);
    EXPECT_EQ(match.problem, c.problem);
    // A match has either a problem or a delivery line, never both and never neither.
    EXPECT_EQ(match.purchaseLine.has_value(), !c.problem);
    if (match.purchaseLine) {
        EXPECT_DOUBLE_EQ(match.purchaseLine->qtyBase, c.qtyBase);
        // Costs pass through divisions and tax factors such as 11.5 / 1.15, so a tiny rounding
        // difference is allowed.
        EXPECT_NEAR(*match.purchaseLine->unitCost, c.unitCost, 1e-12);
        EXPECT_EQ(match.purchaseLine->packName, c.packName);
        EXPECT_EQ(match.purchaseLine->packQty.has_value(), c.packName.has_value());
    }
}

// Sets no line total, so a case without a unit price has no price at all.
InvoiceLine invoiceLine(QString desc, std::optional<double> qty, std::optional<QString> unit,
                        std::optional<double> unitPrice, std::optional<QString> code = std::nullopt,
                        std::optional<QString> barcode = std::nullopt)
{
    InvoiceLine line;
    line.desc = std::move(desc);
    line.qty = qty;
    line.unit = std::move(unit);
    line.unitPrice = unitPrice;
    line.code = std::move(code);
    line.barcode = std::move(barcode);
    return line;
}

// Works on its own copy and appends the link, so calls can be nested around stockItemOf.
// `packName` names the pack last received from that supplier.
StockItem withSupplier(StockItem item, QString supplier, std::optional<QString> sku,
                       std::optional<QString> packName = std::nullopt)
{
    item.supplierItems.push_back({std::move(supplier), std::move(sku), std::move(packName)});
    return item;
}

// Gives the item a rate of its own, in percent, beside the general rate of 15 passed to
// matchInvoice.
StockItem taxed(StockItem item, double rate)
{
    item.taxRate = rate;
    return item;
}

// The two codes differ in case alone, and codes match in any case, so X1 points at both items and
// can't decide between them.
const QList<StockItem> twoWithOneCode{withSupplier(test::stockItemOf("a", "Apples", BaseUnit::each), "s", "X1"),
                                      withSupplier(test::stockItemOf("b", "Bananas", BaseUnit::each), "s", "x1")};

// Litres become 6 x 1000 = 6000 ml at 3.5 / 1000 each. "ctn" meets "Ctn 12" by its first word,
// giving 2 x 12 = 24 at 24 / 12 = 2, while an empty pack name must not count as the start of every
// unit. Of several problems the missing quantity is named first, then the price, then the unit.
// Tax at 15% turns 11.5 into 10 or 10 into 11.5. In the last case 1L and 3L are equally close to
// 2L, so neither is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceLineMatching,
    ::testing::Values(
        MatchCase{"SharedCodeFallsThroughToName", invoiceLine("Bananas", 2, "ea", 1, "X1"), twoWithOneCode, "s", false,
                  false, "b", std::nullopt, 2, 1, std::nullopt},
        MatchCase{"LitresOfAnItemCountedInMl", invoiceLine("Oil", 6, "L", 3.5), {test::stockItemOf("o", "Oil", BaseUnit::ml)},
                  std::nullopt, false, false, "o", std::nullopt, 6000, 0.0035, std::nullopt},
        MatchCase{"CtnMeetsItsPackByTheFirstWord", invoiceLine("Cola", 2, "ctn", 24),
                  {test::stockItemOf("c", "Cola", BaseUnit::each, {test::packOf("Ctn 12", 12)})}, std::nullopt, false, false, "c",
                  std::nullopt, 24, 2, "Ctn 12"},
        MatchCase{"BoxTakesThePackLastReceived", invoiceLine("Sugar", 1, "box", 30),
                  {withSupplier(test::stockItemOf("g", "Sugar", BaseUnit::g, {test::packOf("Bag 1kg", 1000), test::packOf("Case 6kg", 6000)}),
                                "s", std::nullopt, "case 6KG")},
                  "s", false, false, "g", std::nullopt, 6000, 0.005, "Case 6kg"},
        MatchCase{"NamelessOuterIsTheBeginningOfNoUnit", invoiceLine("Cola", 2, "box", 24),
                  {test::stockItemOf("c", "Cola", BaseUnit::each, {test::packOf("", 12)})}, std::nullopt, false, false,
                  "c", "Say how \"box\" is counted", 0, 0, std::nullopt},
        MatchCase{"KgOfAnItemCountedEach", invoiceLine("Lemons", 3, "kg", 5), {test::stockItemOf("l", "Lemons", BaseUnit::each)},
                  std::nullopt, false, false, "l", "Say how \"kg\" is counted", 0, 0, std::nullopt},
        MatchCase{"NoPriceBeforeAnUnknownUnit", invoiceLine("Lemons", 3, "crate", std::nullopt),
                  {test::stockItemOf("l", "Lemons", BaseUnit::each)}, std::nullopt, false, false, "l", "No price printed", 0, 0,
                  std::nullopt},
        MatchCase{"NoQuantityBeforeNoPrice", invoiceLine("Lemons", std::nullopt, std::nullopt, std::nullopt),
                  {test::stockItemOf("l", "Lemons", BaseUnit::each)}, std::nullopt, false, false, "l", "No quantity printed", 0,
                  0, std::nullopt},
        MatchCase{"IncludedTaxTakenOffForAnExTaxDelivery", invoiceLine("Jam", 1, std::nullopt, 11.5),
                  {taxed(test::stockItemOf("j", "Jam", BaseUnit::each), 15)}, std::nullopt, false, true, "j", std::nullopt, 1,
                  10, std::nullopt},
        MatchCase{"TaxAddedForATaxInclusiveDelivery", invoiceLine("Jam", 1, std::nullopt, 10),
                  {test::stockItemOf("j", "Jam", BaseUnit::each)}, std::nullopt, true, false, "j", std::nullopt, 1, 11.5,
                  std::nullopt},
        MatchCase{"PackBarcodeWinsAndCountsThePack", invoiceLine("Whatever", 2, std::nullopt, 20, std::nullopt, "9400"),
                  {test::stockItemOf("w", "Water", BaseUnit::each, {test::packOf("Tray", 24, QStringLiteral("9400"))})}, std::nullopt,
                  false, false, "w", std::nullopt, 48, 20.0 / 24, "Tray"},
        MatchCase{"BestFuzzyNameAmongTheSuppliersItems", invoiceLine("Free Range Eggs 700g", 1, "ea", 7),
                  {withSupplier(test::stockItemOf("f", "Eggs Free Range 700g", BaseUnit::each), "s", std::nullopt),
                   withSupplier(test::stockItemOf("k", "Eggs Caged 700g", BaseUnit::each), "s", std::nullopt)},
                  "s", false, false, "f", std::nullopt, 1, 7, std::nullopt},
        MatchCase{"NoFuzzyNameWithoutASupplier", invoiceLine("Free Range Eggs 700g", 1, "ea", 7),
                  {withSupplier(test::stockItemOf("f", "Eggs Free Range 700g", BaseUnit::each), "s", std::nullopt)},
                  std::nullopt, false, false, std::nullopt, "Not found in your stock", 0, 0, std::nullopt},
        MatchCase{"TiedNamesTakeNeither", invoiceLine("Tomato Sauce 2L", 1, "ea", 3),
                  {withSupplier(test::stockItemOf("t1", "Tomato Sauce 1L", BaseUnit::each), "s", std::nullopt),
                   withSupplier(test::stockItemOf("t2", "Tomato Sauce 3L", BaseUnit::each), "s", std::nullopt)},
                  "s", false, false, std::nullopt, "Not found in your stock", 0, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvo
