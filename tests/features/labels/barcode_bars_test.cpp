/*
 * Checks barcodes from the text to the painted picture, and the making of new codes. The drawing
 * tests compare the bar pattern with the known sizes of each symbology, then paint a ticket and
 * read it back with a barcode reader, so a pattern that counts correctly but can't be scanned
 * still fails. The code-making tests replace the random source, and where needed the in-use check,
 * to control which codes are drawn and refused.
 */
#include "barcode_reader.h"
#include "fake_clock.h"
#include "features/inventory/inventory_till.h"
#include "run_task.h"

#include "exceptions/app_exception.h"
#include "features/labels/model/barcode_bars.h"
#include "features/labels/services/barcode_maker.h"
#include "features/labels/services/shelf_ticket_painter.h"
#include "features/products/products_module.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

struct SymbolCase {
    const char* text;
    int quietLeft;
    int quietRight;
    int modules;       // in the runs; 0: not checked
    const char* read;  // what a scanner reads back from the painted picture
};

// The ticket a barcode label would carry, painted at label-printer scale and read back from PNG.
std::optional<QString> scannedFromPng(const QString& code)
{
    // Only the name and the code are filled in. The picture then goes through PNG in memory, so
    // the reader sees what a saved file would hold and not the painter's own image.
    const ShelfTicket ticket{QStringLiteral("t"), QStringLiteral("Oat milk"), std::nullopt, std::nullopt, code};
    const QImage painted =
        ShelfTicketPainter(ticket, LabelLayout::barcodeOnly, QString(), TicketSize{70, 30}, 8, 3).toImage();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    painted.save(&buffer, "PNG");
    return test::readBarcode(QImage::fromData(png, "PNG"));
}

class BarcodeSymbols : public testing::TestWithParam<SymbolCase> {};

TEST_P(BarcodeSymbols, ChooseTheSymbologyByTheTextAndScanBackFromThePaintedPicture)
{
    const SymbolCase c = GetParam();
    const std::optional<BarcodeBars> bars = BarcodeBars::of(QString::fromUtf8(c.text));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->quietLeft(), c.quietLeft);
    EXPECT_EQ(bars->quietRight(), c.quietRight);
    if (c.modules)
        EXPECT_EQ(bars->modules(), c.modules);
    // A symbol starts and ends with a dark run and the runs alternate, so their number is odd. An
    // even count would mean a light run at one end, which belongs to the quiet zone.
    EXPECT_EQ(bars->runs().size() % 2, 1);
    for (int run : bars->runs())
        EXPECT_GE(run, 1);
    EXPECT_EQ(scannedFromPng(QString::fromUtf8(c.text)), QString::fromUtf8(c.read));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BarcodeSymbols,
    testing::Values(SymbolCase{"2000000000008", 11, 7, 95, "2000000000008"},
                    SymbolCase{"036000291452", 9, 9, 95, "036000291452"}, SymbolCase{"96385074", 7, 7, 67, "96385074"},
                    // A wrong check digit, other lengths and letters are all Code 128 of the whole text.
                    SymbolCase{"2000000000007", 10, 10, 0, "2000000000007"},
                    SymbolCase{"1234567890", 10, 10, 0, "1234567890"},
                    SymbolCase{"  2000000000008  ", 11, 7, 95, "2000000000008"},
                    SymbolCase{"OAT-1L", 10, 10, 0, "OAT-1L"}));

TEST(BarcodeBars, Ean13NeedsHundredAndThirteenModulesWithItsQuietZones)
{
    // 95 modules of bars plus 11 on the left and 7 on the right make 113.
    EXPECT_EQ(BarcodeBars::of(QStringLiteral("2000000000008"))->totalModules(), 113);
}

TEST(BarcodeBars, BlankAndAccentedTextGiveNoBarcode)
{
    // No text, empty text and blanks all give nothing. One accented letter is enough to refuse the
    // whole text, so no barcode is drawn with a letter missing.
    EXPECT_FALSE(BarcodeBars::of(std::nullopt));
    EXPECT_FALSE(BarcodeBars::of(QString()));
    EXPECT_FALSE(BarcodeBars::of(QStringLiteral("   ")));
    EXPECT_FALSE(BarcodeBars::of(QStringLiteral("Caf\u00e9")));
    EXPECT_FALSE(BarcodeBars::of(QStringLiteral("\u00e9")));
}

TEST(BarcodeBars, CheckDigitIsGs1ModuloTen)
{
    // An empty text sums to 0 and must give 0, not 10.
    EXPECT_EQ(BarcodeBars::checkDigit(QString()), 0);
    // Weights run 3, 1, 3 from the right-hand digit, so in twelve digits the leading 2 has weight
    // 1. The sum is 2, and 8 brings it to the next ten.
    EXPECT_EQ(BarcodeBars::checkDigit(QStringLiteral("200000000000")), 8);
    // Eleven digits put weight 3 on the first one as well: the weighted sum is 58, so the check
    // digit is 2.
    EXPECT_EQ(BarcodeBars::checkDigit(QStringLiteral("03600029145")), 2);
    EXPECT_EQ(BarcodeBars::checkDigit(QStringLiteral("9638507")), 4);
    EXPECT_TRUE(BarcodeBars::checkDigitOk(QStringLiteral("2000000000008")));
    EXPECT_FALSE(BarcodeBars::checkDigitOk(QStringLiteral("2000000000009")));
}

TEST(BarcodeRuns, CountNarrowestWidthsMergeNeighboursAndNeverEndLight)
{
    // A leading light rectangle is skipped, two darks in a row are one run, a trailing light run goes.
    const QList<BarcodeRect> rectangles{{0, 2, false}, {2, 2, true},   {4, 4, false}, {8, 2, true},
                                        {10, 2, true}, {12, 2, false}, {14, 6, true}, {20, 4, false}};
    // The narrowest rectangle is 2 wide and counts as one. The darks at 8 and 10 join to a width
    // of 4, giving 2, and the last dark, 6 wide, gives 3.
    EXPECT_EQ(barcodeRuns(rectangles), (QList<int>{1, 2, 2, 1, 3}));
    EXPECT_TRUE(barcodeRuns({}).isEmpty());
}

class BarcodeMakerDraws : public testing::Test {
protected:
    QStringList asked;
    // Records each code the maker asks about, so a test can tell a refused code from one that was
    // never looked up. The coroutine reads its captures from the lambda object, so that object
    // must live until the task finishes.
    BarcodeMaker::InUse answering(QSet<QString> used)
    {
        return [this, used](QString code) -> QCoro::Task<bool> {
            asked.append(code);
            co_return used.contains(code);
        };
    }
};

TEST_F(BarcodeMakerDraws, AFreeCodeIsThirteenDigitsFromTheRangeOfTwentyWithItsCheckDigit)
{
    // A fixed seed draws the same codes on each run, so a failure can be repeated.
    SeededRandomSource random(7);
    BarcodeMaker maker(answering({}), random);
    QSet<QString> taken;
    for (int i = 0; i < 5; ++i) {
        // The set grows with each code, so a later draw has to avoid the earlier ones. A code is
        // 20, ten drawn digits and the check digit.
        const QString code = test::runTask(maker.make(taken));
        EXPECT_EQ(code.size(), 13);
        EXPECT_TRUE(code.startsWith(QStringLiteral("20")));
        EXPECT_TRUE(BarcodeBars::checkDigitOk(code));
        EXPECT_FALSE(taken.contains(code));
        taken.insert(code);
    }
}

TEST_F(BarcodeMakerDraws, CodesInUseAreSkippedAndTakenOnesAreNeverAsked)
{
    // Every draw of the scripted source gives the same ten digits: 2000000000008.
    test::ScriptedRandomSource random({0});
    BarcodeMaker used(answering({QStringLiteral("2000000000008")}), random);
    EXPECT_THROW(
        {
            try {
                test::runTask(used.make({}));
            } catch (const AppException& e) {
                EXPECT_EQ(e.userMessage(), "Could not find a free barcode");
                // Thrown again so that EXPECT_THROW sees it, after the message has been checked.
                throw;
            }
        },
        AppException);
    // The maker asks once per attempt and then gives up, instead of looping for ever when no code
    // is free.
    EXPECT_EQ(asked.size(), BarcodeMaker::attempts);

    asked.clear();
    BarcodeMaker taken(answering({}), random);
    // The code is free as far as the in-use check knows, but the caller has already taken it. The
    // attempts still run out, and the check is not consulted once.
    EXPECT_THROW(test::runTask(taken.make({QStringLiteral("2000000000008")})), AppException);
    EXPECT_TRUE(asked.isEmpty());
}

// The maker's in-use check reads the device's stock items: every draw of the scripted source gives
// 2000000000008, so a stock item or a pack carrying it leaves no free code.
TEST(BarcodeMakerStock, ACodeAStockItemOrOneOfItsPacksCarriesIsSkipped)
{
    const auto products = [](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
        test::runTask(productsModule.openLocalRepositories(database, clock, bindings));
    };
    test::InventoryTill till(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"), products);
    // The till works offline here, so the test needs no table: the in-use check must find its
    // answer on the device.
    till.goOffline();
    test::ScriptedRandomSource random({0});
    BarcodeMaker maker(barcodeInUse(*till.container), random);
    // Shows that the code is free while no stock item carries it, so the refusals below come from
    // the saved item.
    EXPECT_EQ(test::runTask(maker.make({})), QStringLiteral("2000000000008"));

    StockItem juice;
    juice.id = QStringLiteral("juice");
    juice.name = QStringLiteral("Orange juice");
    juice.packs = {StockPack{.name = "Crate", .qtyBase = 12, .barcode = "2000000000008"}};
    // The same maker is used again after each save, so its check has to look at the stored items
    // anew on each call.
    test::runTask(till.items().save(juice));
    EXPECT_THROW(test::runTask(maker.make({})), AppException);
    // The pack goes before the item gets the code itself, so the second refusal can only come from
    // the item's own barcodes.
    juice.packs.clear();
    juice.barcodes = {QStringLiteral("2000000000008")};
    test::runTask(till.items().save(juice));
    EXPECT_THROW(test::runTask(maker.make({})), AppException);
}

}  // namespace
