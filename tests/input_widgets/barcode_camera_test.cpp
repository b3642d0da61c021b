/*
 * Draws barcodes with zint, shows them to the scanner page through a fed camera and checks the
 * value that the page's task yields. A case paints its symbol into a frame, pushes the frame
 * through the camera it handed over, then runs the task for the result. Where nothing should be
 * read, the test closes the page with reject() first, and the task ends with nullopt. The window
 * geometry, the choice from a batch and the torch are checked separately.
 */
#include "common_widgets/barcode_camera_scanner.h"
#include "fake_clock.h"
#include "fed_camera.h"
#include "run_task.h"

#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <zint.h>

#include <memory>

namespace brelvo {
namespace {

// A symbol drawn by zint, black on white, `scale` pixels a module.
QImage symbolImage(int symbology, const QByteArray& data, int scale)
{
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->scale = float(scale);
    symbol->show_hrt = 0;
    const int status = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                  int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, with which zint still draws the symbol. The function
    // returns an image, so an ASSERT, which returns void, would not compile here.
    EXPECT_LT(status, ZINT_ERROR) << symbol->errtxt;
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Pixels are three bytes each with no padding between rows: in a bitmap 100 wide,
            // pixel (5, 2) starts at 3 * (2 * 100 + 5) = 615.
            const unsigned char* rgb = symbol->bitmap + 3 * (y * symbol->bitmap_width + x);
            image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    return image;
}

enum class Place { centre, topLeftCorner };

// A camera frame the size of the page's body with the symbol on a white ground.
QImage frameWith(const QImage& symbol, const QSize& body, Place place)
{
    QImage frame(body, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    const QPoint at = place == Place::centre ? QPoint((body.width() - symbol.width()) / 2, (body.height() - symbol.height()) / 2)
                                             : QPoint(8, 8);
    painter.drawImage(at, symbol);
    return frame;
}

// The camera page opened over a phone-sized window, fed by the test.
struct CameraScreen {
    CameraScreen()
    {
        window.resize(480, 800);
        window.show();
        auto owned = std::make_unique<test::FedCamera>();
        // Ownership of the camera moves into the call below, so this pointer is taken first; it
        // can be used only while the camera lives.
        source = owned.get();
        scan = scanBarcodeWithCamera(&window, std::move(owned), clock);
        page = window.findChild<BarcodeCameraScannerPage*>();
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    }

    test::FakeClock clock;
    QWidget window;
    test::FedCamera* source = nullptr;
    QCoro::Task<std::optional<QString>> scan;
    BarcodeCameraScannerPage* page = nullptr;
};

struct CameraCase {
    const char* name;
    int symbology;
    QByteArray data;
    Place place;
    std::optional<QString> scanned;
};

class CameraScan : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraScan, ReadsOnlyRetailCodesInsideTheWindow)
{
    const CameraCase& c = GetParam();
    CameraScreen screen;
    ASSERT_NE(screen.page, nullptr);
    EXPECT_EQ(screen.source->starts, 1);

    const QSize body = screen.page->body()->size();
    const QRectF window_ = scanWindowFor(body);
    const QImage symbol = symbolImage(c.symbology, c.data, 2);
    // A symbol too wide for the window could go unread for its size alone, and the cases that
    // expect nothing would then prove nothing.
    ASSERT_LT(symbol.width(), window_.width()) << "the symbol fits the window";
    // The frame has the body's own size, so it covers the body at scale 1 and the symbol lies on
    // the page where it lies in the frame.
    screen.source->push(frameWith(symbol, body, c.place));
    if (!c.scanned) {
        EXPECT_TRUE(screen.page->isVisible()) << "the page goes on scanning";
        screen.page->reject();   // the back action
    }
    EXPECT_EQ(test::runTask(std::move(screen.scan)), c.scanned);
}

// Zint adds the EAN check digit itself: for 400638133393 the sum is 20 + 3 * 23 = 89, so the digit
// is 1 and the scan must give all thirteen.
INSTANTIATE_TEST_SUITE_P(
    Symbols, CameraScan,
    ::testing::Values(
        CameraCase{"Ean13", BARCODE_EANX, "400638133393", Place::centre, QStringLiteral("4006381333931")},
        CameraCase{"Code128", BARCODE_CODE128, "BRELVO-42", Place::centre, QStringLiteral("BRELVO-42")},
        CameraCase{"QrCodeIsNotRead", BARCODE_QRCODE, "https://order.brelvo.app/?site=s1&t=t1", Place::centre, std::nullopt},
        CameraCase{"OutsideTheWindowIsNotRead", BARCODE_EANX, "400638133393", Place::topLeftCorner, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraScan, TheFirstNonBlankValueOfABatchIsTakenTrimmed)
{
    EXPECT_EQ(firstScannedValue({QStringLiteral("  "), QStringLiteral(" 9300601123456 ")}), QString("9300601123456"));
    EXPECT_EQ(firstScannedValue({QString(), QStringLiteral("\t")}), std::nullopt);
}

TEST(CameraScan, WindowIsCentredAndMapsOntoTheCoveringFrame)
{
    // The window is 320 × 160 with equal margins: (400 - 320) / 2 = 40 at the sides and (700 -
    // 160) / 2 = 270 above and below.
    EXPECT_EQ(scanWindowFor(QSizeF(400, 700)), QRectF(40, 270, 320, 160));
    // A 1280 × 720 frame covering a 400 × 700 body is scaled by 700 / 720 and centred.
    const QRect region = frameRegionFor(QSize(1280, 720), QSizeF(400, 700), QRectF(40, 270, 320, 160));
    EXPECT_NEAR(region.center().x(), 640, 1);
    EXPECT_NEAR(region.center().y(), 360, 1);
    // 320 * 720 / 700 is about 329.1 frame pixels; the tolerance of 2 leaves room for rounding to
    // whole pixels at both edges.
    EXPECT_NEAR(region.width(), 320 * 720 / 700.0, 2);
}

TEST(CameraScan, TheTorchButtonTogglesTheLight)
{
    CameraScreen screen;
    ASSERT_NE(screen.page, nullptr);
    auto* torch = screen.page->findChild<QToolButton*>(QStringLiteral("barcode-scan-torch"));
    ASSERT_NE(torch, nullptr);
    EXPECT_TRUE(torch->isVisible());
    EXPECT_EQ(torch->toolTip(), "Light");
    torch->click();
    EXPECT_TRUE(screen.source->lit);
    screen.page->reject();
    EXPECT_EQ(test::runTask(std::move(screen.scan)), std::nullopt);
}

}  // namespace
}  // namespace brelvo
