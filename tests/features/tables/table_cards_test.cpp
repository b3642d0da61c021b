/*
 * Builds the PDF of table cards and reads it back with outside eyes: page count and size, fonts,
 * text, and the QR codes scanned from rendered pages. File naming and the split into sheets are
 * checked directly. The last test drives the whole printing flow with a share sheet that takes its
 * time, to show that a second press during a run makes no second file.
 */
#include "barcode_reader.h"
#include "pdf_tools.h"
#include "run_task.h"

#include "common_widgets/desktop_share_sheet.h"
#include "core/order_qr_links.h"
#include "core/session/current_site.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/tables/services/table_cards_pdf_service.h"
#include "features/tables/ui/table_cards_printing.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

// Named, as a unity batch joins the anonymous namespaces of the area's tests.
namespace tablecards {

QByteArray roboto()
{
    QFile file(QStringLiteral(":/fonts/Roboto-Regular.ttf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Each card gets its own table id in its link, so a code printed on the wrong card would scan to a
// different address.
QList<TableCard> cards(int count, const QString& first = QStringLiteral("Table 1"))
{
    QList<TableCard> made;
    for (int i = 0; i < count; ++i)
        made.append(TableCard{i == 0 ? first : QStringLiteral("Table %1").arg(i + 1),
                              tableOrderUrl(QStringLiteral("s1"), QStringLiteral("tbl%1x").arg(i + 1))});
    return made;
}

TEST(TableCardsPdf, FiveTablesGiveTwoA4PagesWhoseCodesScanToTheirLinks)
{
    const QList<TableCard> five = cards(5);
    const QByteArray pdf = TableCardsPdfService::build(five, roboto(), QStringLiteral("Harbour Cafe"));
    const QString info = test::pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    // A4 measured in points, at 72 to the inch.
    EXPECT_EQ(test::pdfPageSize(pdf, 1), "595.28 x 841.89");
    EXPECT_EQ(test::pdfPageSize(pdf, 2), "595.28 x 841.89");

    // Each quarter of a page holds one card; the second page only its top-left one.
    for (int i = 0; i < 5; ++i) {
        // Pages count from 1 and hold four cards each: card 4, the fifth, is on page 2 in cell 0.
        const QImage page = test::pdfPage(pdf, i / 4 + 1, 144);
        const int cell = i % 4;
        // Cells run left to right, then down, so cell 3 is the bottom right quarter. Cropping to
        // it leaves the reader a single code to find.
        const QRect quarter((cell % 2) * page.width() / 2, (cell / 2) * page.height() / 2, page.width() / 2,
                            page.height() / 2);
        EXPECT_EQ(test::readBarcode(page.copy(quarter), test::Symbology::qrCode), five[i].link) << i;
    }
    const QImage second = test::pdfPage(pdf, 2, 72);
    EXPECT_FALSE(test::readBarcode(second.copy(second.width() / 2, 0, second.width() / 2, second.height())));

    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("Harbour Cafe"));
    EXPECT_TRUE(text.contains("Scan to order"));
    const QString fonts = test::pdfFonts(pdf);
    // The whitespace after the name keeps Helvetica-Bold from matching, so the regular face has to
    // be listed itself.
    EXPECT_TRUE(fonts.contains(QRegularExpression("\\bHelvetica\\s"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("Helvetica-Bold"));
    EXPECT_FALSE(fonts.contains("Roboto"));   // nothing here needs it
}

TEST(TableCardsPdf, WhatHelveticaCannotShowIsSetInTheEmbeddedRoboto)
{
    // The letter ē lies outside Latin-1, unlike the é in many café names, so this single character
    // is what brings in the second font.
    const QByteArray pdf = TableCardsPdfService::build(cards(1, QStringLiteral("Tēpu 1")), roboto(), QString());
    const QString fonts = test::pdfFonts(pdf);
    QString robotoLine;
    for (const QString& line : fonts.split('\n'))
        if (line.contains("Roboto"))
            robotoLine = line;
    ASSERT_FALSE(robotoLine.isEmpty()) << fonts.toStdString();
    EXPECT_TRUE(robotoLine.contains(QRegularExpression("\\byes\\b"))) << robotoLine.toStdString();   // embedded
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Tēpu 1")));
}

TEST(TableCardsPdf, FileNamesAndSheets)
{
    // The é and the # are dropped rather than replaced, while the ampersand and the spaces stay. A
    // name with nothing left falls back to a plain title.
    EXPECT_EQ(TableCardsPdfService::fileName(QStringLiteral("Café & Bar #1")), "Caf & Bar 1 table cards.pdf");
    EXPECT_EQ(TableCardsPdfService::fileName(QStringLiteral("#!*")), "Table cards.pdf");
    // Nine cards split into sheets of four, four and one, with their order kept.
    const QList<QList<TableCard>> sheets = TableCardsPdfService::sheets(cards(9));
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[2].size(), 1);
    EXPECT_EQ(sheets[2][0].name, "Table 9");
    // A logo that is no picture fails the build, so the caller makes the cards without it.
    EXPECT_THROW(TableCardsPdfService::build(cards(1), roboto(), QString(), QByteArray("not a png")), AppException);
}

// Holds each file a moment, as a save dialog would.
class SlowShareSheet : public ShareSheet {
public:
    // Gets one entry for each file shared, so its length tells how many PDFs were made.
    QStringList names;
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString, QString) override
    {
        names.append(fileName);
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        // The pause keeps the first run unfinished while the second press comes in. Without it the
        // first could be over before the second began, and the test would prove nothing.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50ms);
        co_await timer;
    }
};

TEST(TableCardsPrinting, PressingPrintTwiceQuicklyMakesOnePdf)
{
    auto sheet = std::make_shared<SlowShareSheet>();
    ProviderContainer container(std::vector<Override>{
        currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
            Site site;
            site.id = QStringLiteral("s1");
            site.name = QStringLiteral("Café & Bar #1");
            co_return site;
        }),
        pubProfileFutureProvider.overrideWith(
            [](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return std::nullopt; }),
        shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(sheet)),
    });
    const QList<RestaurantTable> tables{RestaurantTable{.id = "t1", .name = "1"}};
    // A QCoro task starts running when it is called, not when it is awaited. The first run is
    // therefore already under way when the second call is made.
    QCoro::Task<void> first = printTableCards(nullptr, container, tables);
    QCoro::Task<void> second = printTableCards(nullptr, container, tables);
    // The second task is finished first, which shows that it ends by itself and leaves the first
    // one to share the file.
    test::runTask(std::move(second));
    test::runTask(std::move(first));
    EXPECT_EQ(sheet->names, QStringList{"Caf & Bar 1 table cards.pdf"});
    EXPECT_FALSE(container.read(tableCardsPrintingProvider));
    test::runTask(printTableCards(nullptr, container, tables));   // free again afterwards
    EXPECT_EQ(sheet->names.size(), 2);
}

}  // namespace tablecards
