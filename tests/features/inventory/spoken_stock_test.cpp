/*
 * Checks the path from a spoken sentence to amounts in each item's base unit. The reader
 * shortlists candidate items, sends them with the sentence to the model, and adds up the lines of
 * the tool call that comes back; a scripted provider plays the model, so both the request and the
 * reply are fixed. The shortlist, the unit conversion and the parsing of the tool's input are also
 * tested alone through stockCandidates, baseFor and spokenFrom. Speech that leads to no usable
 * line is expected back in notFound, so the person can see what was missed.
 */
#include "print_transcript.h"
#include "run_task.h"
#include "stock_builders.h"
#include "scripted_llm_provider.h"
#include "stock_voice_answers.h"

#include "exceptions/format_exception.h"
#include "features/inventory/services/stock/stock_voice_reader.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::ScriptedLlmProvider;




// One item for each base unit, with pack sizes given in that unit: 25000 is grams, 12 and 24 are
// single cans, 2000 is millilitres.
const QList<StockItem> spokenShelf{
    test::stockItemOf("flour", "Flour", BaseUnit::g, {test::packOf("25 kg bag", 25000)}),
    test::stockItemOf("cola", "Cola Can", BaseUnit::each, {test::packOf("Carton", 12), test::packOf("Tray of 24", 24)}),
    test::stockItemOf("milk", "Milk", BaseUnit::ml, {test::packOf("Bottle", 2000)}),
};

TEST(SpokenStock, AsksTheModelWithTheCandidatesAndAddsUpTheParts)
{
    // Six lines for three known items and one id that is not on the shelf. The repeated cola and
    // milk lines test that amounts for one item are added together, each converted by its own unit
    // first.
    ScriptedLlmProvider model({test::stockWrite(
        QJsonArray{test::spokenLine("cola", 2, "two cartons", "Carton"), test::spokenLine("cola", 4, "and four"),
                   test::spokenLine("flour", 1.5, "one and a half kilos", "kg"), test::spokenLine("milk", 3, "three bottles", "bottle"),
                   test::spokenLine("milk", 2, "two something", "l"), test::spokenLine("ghost", 1, "one ghost")},
        QJsonArray{" the next shelf ", "  "})});
    StockVoiceReader reader(model);
    const QString said = QStringLiteral("two cartons of cola and four, one and a half kilos of flour, three bottles of milk");
    const SpokenStockResult result = test::runTask(reader.read(said, spokenShelf, false));

    // Asserted rather than expected, because front() below needs a recorded call.
    ASSERT_EQ(model.calls().size(), 1u);
    const auto& call = model.calls().front();
    EXPECT_EQ(call.surface, "stockVoice");
    ASSERT_EQ(call.tools.size(), 1);
    EXPECT_EQ(call.tools.front(), stockWriteTool(false));
    EXPECT_EQ(call.system, StockVoiceReader::systemPrompt(false));
    ASSERT_EQ(call.messages.size(), 1);
    EXPECT_TRUE(call.messages.front().attachments.isEmpty());
    // The text sent to the model is compared with a stored file, so a change in its wording or in
    // how candidates are listed fails here until that file is changed too.
    test::expectGolden(QStringLiteral("features/inventory/golden/spoken_stock_user_text.txt"),
                       call.messages.front().text.value_or(QString()));

    ASSERT_EQ(result.lines.size(), 3);
    EXPECT_EQ(result.lines[0].item.id, "cola");
    // Two cartons of 12 make 24, and the four without a unit count as single cans: 24 + 4 = 28.
    EXPECT_EQ(result.lines[0].qty, 28);
    EXPECT_EQ(result.lines[0].heard, "two cartons, and four");
    EXPECT_TRUE(result.lines[0].keep);
    EXPECT_EQ(result.lines[1].qty, 1500);
    EXPECT_EQ(result.lines[2].qty, 6000 + 2000);   // "bottle" the pack, "l" litres
    // The model's own leftovers come first, trimmed and without the blank one, followed by the
    // words of the line whose id matched no item.
    EXPECT_EQ(result.notFound, (QStringList{"the next shelf", "one ghost"}));
}

TEST(SpokenStock, NoCandidatesOrNoCallGiveWhatWasSaid)
{
    QList<StockItem> many;
    // 151 items is one past the limit under which the whole list is sent, so only items sharing a
    // word with the sentence qualify. None does here, and the model is not asked at all.
    for (int i = 0; i < 151; ++i)
        many.push_back(test::stockItemOf(QString::number(i), QStringLiteral("Item %1").arg(i), BaseUnit::each));
    ScriptedLlmProvider silent({ScriptedLlmProvider::text("I heard nothing I know.")});
    StockVoiceReader reader(silent);
    EXPECT_EQ(test::runTask(reader.read(QStringLiteral("  um, the blue thing "), many, false)).notFound,
              QStringList{"um, the blue thing"});
    EXPECT_TRUE(silent.calls().empty());
    // The short shelf is sent whole, but the reply is plain text without a tool call, so the
    // trimmed sentence comes back as not found. This is the one call counted below.
    EXPECT_EQ(test::runTask(reader.read(QStringLiteral(" flour "), spokenShelf, false)).notFound, QStringList{"flour"});
    EXPECT_EQ(silent.calls().size(), 1u);
}

TEST(SpokenStock, CandidatesPastOneHundredAndFiftyShareAWord)
{
    QList<StockItem> items;
    for (int i = 0; i < 150; ++i)
        items.push_back(test::stockItemOf(QString::number(i), QStringLiteral("Thing %1").arg(i), BaseUnit::each));
    // At exactly 150 no word is compared: all items come back although none is called "anything".
    EXPECT_EQ(stockCandidates("anything", items).size(), 150);
    items.push_back(test::stockItemOf("cups", "Paper Cups", BaseUnit::each));
    items.push_back(test::stockItemOf("cup", "Cup lids", BaseUnit::each));
    items.push_back(test::stockItemOf("ox", "Ox tail", BaseUnit::each));
    items.push_back(test::stockItemOf("jugs", "Milk Jugs", BaseUnit::each));
    // "cup" and "cups" meet; "ox" is too short to count; "jugs" loses its s.
    QStringList ids;
    for (const StockItem& item : stockCandidates("paper cups, two ox, a jug", items))
        ids << item.id;
    // The matches keep the order of the item list, not the order in which they were said.
    EXPECT_EQ(ids, (QStringList{"cups", "cup", "jugs"}));
}

// A base of nullopt means that the amount cannot be converted. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct BaseCase {
    const char* name;
    StockItem item;
    std::optional<QString> unit;
    double qty;
    std::optional<double> base;
};

class SpokenBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(SpokenBase, ConvertsByUnitThenByPack)
{
    EXPECT_EQ(baseFor(GetParam().item, GetParam().unit, GetParam().qty), GetParam().base);
}

// Counted in single pieces, so a litre or a kilo has no meaning for these two items and only the
// pack name can give an amount.
const StockItem bottled = test::stockItemOf("m", "Milk", BaseUnit::each, {test::packOf("Bottle", 6)});
const StockItem bagged = test::stockItemOf("f", "Flour", BaseUnit::each, {test::packOf("25 kg bag", 25)});

// Units are tried first, whatever their case: 1.5 "KG" is 1500 g. Without a unit, or with a blank
// one, pieces are taken as they are but grams are refused as unclear. Then pack names are
// searched: "bag" is in "25 kg bag", so 2 x 25 = 50, while "bags" is not. "pack" is found inside
// "6pack", but a lone "l" must not match the l in "Bottle".
INSTANTIATE_TEST_SUITE_P(
    Cases, SpokenBase,
    ::testing::Values(BaseCase{"KilosOfGrams", spokenShelf[0], "KG", 1.5, 1500},
                      BaseCase{"WeighedWithoutAUnit", spokenShelf[0], std::nullopt, 2, std::nullopt},
                      BaseCase{"EachWithoutAUnit", spokenShelf[1], " ", 3, 3},
                      BaseCase{"LitresOfMl", spokenShelf[2], "litres", 2, 2000},
                      BaseCase{"OneLetterUnitNeverInsideAName", bottled, "l", 2, std::nullopt},
                      BaseCase{"PackByItsName", bottled, "bottle", 2, 12},
                      BaseCase{"PluralIsNotInThePackName", bagged, "bags", 2, std::nullopt},
                      BaseCase{"SingularIsOneOfItsWords", bagged, "bag", 2, 50},
                      BaseCase{"LongerUnitInsideAName", test::stockItemOf("c", "Cola", BaseUnit::each, {test::packOf("6pack", 6)}),
                               "pack", 1, 6}),
    [](const ::testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

TEST(SpokenStock, WastageReasonsAndRejectedLines)
{
    // The two cola lines merge into one, so four lines leave two results. The negative amount is
    // refused and its words go to notFound, while an unknown reason such as "Expired" costs the
    // line only its reason.
    const QJsonObject input{{"lines", QJsonArray{test::spokenLine("cola", 2, "two dropped", std::nullopt, "dropped"),
                                                 test::spokenLine("cola", 1, "one staff", std::nullopt, "staff_meal"),
                                                 test::spokenLine("milk", 1, "a bottle", "bottle", "Expired"),
                                                 test::spokenLine("flour", -1, "minus a bag", "25 kg bag")}}};
    const SpokenStockResult result = spokenFrom(input, spokenShelf);
    ASSERT_EQ(result.lines.size(), 2);
    EXPECT_EQ(result.lines[0].reason, MovementReason::dropped);   // the first reason given stays
    EXPECT_EQ(result.lines[1].reason, std::nullopt);              // letter case counts
    EXPECT_EQ(result.notFound, QStringList{"minus a bag"});

    const ToolSpec wastage = stockWriteTool(true);
    EXPECT_EQ(wastage.description, "Writes out what went in the bin.");
    const QJsonObject lineSchema =
        wastage.inputSchema["properties"]["lines"]["items"].toObject();
    // Arrays compare in order, so both the spelling and the sequence of the reasons are fixed
    // here.
    EXPECT_EQ(lineSchema["properties"]["reason"]["enum"].toArray(),
              (QJsonArray{"expired", "dropped", "quality", "mistake", "customer_return", "shrink", "staff_meal", "comp",
                          "other"}));
    const ToolSpec counting = stockWriteTool(false);
    EXPECT_FALSE(counting.inputSchema["properties"]["lines"]["items"]["properties"].toObject().contains("reason"));
    EXPECT_TRUE(StockVoiceReader::systemPrompt(true).startsWith(
        "Someone in a shop is saying what went in the bin. Write each thing with the stock_write tool.\n\nRules:\n- "
        "qty is how much was thrown out."));

    // Missing lines simply mean that nothing was heard. Lines of the wrong type throw, and so does
    // an amount sent as the text "2", which is not turned into a number.
    EXPECT_TRUE(spokenFrom({}, spokenShelf).lines.isEmpty());
    EXPECT_THROW(spokenFrom({{"lines", "two"}}, spokenShelf), FormatException);
    EXPECT_THROW(spokenFrom({{"lines", QJsonArray{QJsonObject{{"id", "cola"}, {"qty", "2"}}}}}, spokenShelf), FormatException);
}

}  // namespace
}  // namespace brelvo
