/*
 * Opens the crop dialog over a picture with known colour bands, moves and zooms it, and checks the
 * framing numbers and the JPEG that comes out. The framing is a scale and an offset: a picture
 * point p lies at p * scale + offset in the viewport, and both are held so that the picture goes
 * on covering the frame. CropScreen opens the dialog and keeps its task, which yields the JPEG
 * after a good crop and nullopt after a cancel.
 */
#include "common_widgets/image_crop_dialog.h"
#include "screen_check.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "run_task.h"
#include "utils/image_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// 2000 × 1500: a red band 250 wide on the left, blue on the right, green between, so the
// middle 1500 × 1500 is all green.
PreparedImage bandedPhoto()
{
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 250; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
            image.setPixel(1999 - x, y, qRgb(0, 0, 255));
        }
    // PNG loses nothing, so the bands reach prepareForCrop() with sharp edges and pure colours.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return prepareForCrop(png);
}

bool greenish(QRgb pixel)
{
    // The limits are loose because JPEG brings pure green back slightly changed.
    return qGreen(pixel) > 200 && qRed(pixel) < 60 && qBlue(pixel) < 60;
}

struct CropScreen {
    explicit CropScreen(ImageCropRequest request, QSize windowSize = {1280, 800})
    {
        window.resize(windowSize);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        shown = showImageCropDialog(&window, std::move(request));
        dialog = window.findChild<ImageCropDialog*>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    QWidget window;
    QCoro::Task<std::optional<QByteArray>> shown;
    ImageCropDialog* dialog = nullptr;
};

ImageCropRequest logoRequest(PreparedImage photo)
{
    // Aspect ratio 1 asks for a square and 640 is the greatest output width; the empty last field
    // means that no safe band is drawn.
    return {photo.jpeg, photo.size, 1, QStringLiteral("Logo"), 640, QStringLiteral("Drag and zoom to frame your logo."), {}};
}

void drag(QWidget* frame, QPoint from, QPoint to)
{
    // The events go straight to the widget, so a drag may end far outside it, as at x = 2000. A
    // move carries no button of its own and names the held one in the buttons; at the release none
    // is held any more.
    QMouseEvent press(QEvent::MouseButtonPress, from, frame->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(frame, &press);
    QMouseEvent move(QEvent::MouseMove, to, frame->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(frame, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, frame->mapToGlobal(to), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(frame, &release);
}

TEST(ImageCropDialog, UsePhotoAtOnceGivesTheCentredPartAtTheWidestAllowed)
{
    CropScreen screen(logoRequest(bandedPhoto()));
    ImageCropDialog* dialog = screen.dialog;
    EXPECT_EQ(dialog->viewport(), QSizeF(320, 320)) << "at most 320 high, square";
    EXPECT_NEAR(*dialog->scale(), 320.0 / 1500, 1e-9);
    // At this scale the picture is about 426.7 wide, 106.7 more than the frame, so centring puts
    // the left edge at about -53.3.
    EXPECT_NEAR(dialog->offset().x(), -(2000 * 320.0 / 1500 - 320) / 2, 1e-9);
    EXPECT_EQ(dialog->findChildren<QLabel*>().size(), 2) << "title and message, no band legend";

    QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
    const std::optional<QByteArray> jpeg = test::runTask(std::move(screen.shown));
    ASSERT_TRUE(jpeg.has_value());
    const QImage out = QImage::fromData(*jpeg, "JPEG");
    ASSERT_EQ(out.size(), QSize(640, 640)) << "the middle 1500 × 1500, narrowed to 640";
    // One output pixel covers about 2.3 picture pixels, so x = 3 lies some 7 pixels inside the
    // green. The red band ends right at the crop's left edge, so a crop about 10 pixels too far
    // left would already show red here. The top and bottom points would show a border where the
    // picture did not fill the crop.
    for (QPoint p : {QPoint(3, 320), QPoint(636, 320), QPoint(320, 3), QPoint(320, 636)})
        EXPECT_TRUE(greenish(out.pixel(p))) << p.x() << "," << p.y() << " is " << QColor(out.pixel(p)).name().toStdString();
}

TEST(ImageCropDialog, ZoomAndDragStopAtTheirLimitsAndAResizeFramesAgain)
{
    CropScreen screen(logoRequest(bandedPhoto()));
    ImageCropDialog* dialog = screen.dialog;
    const double cover = dialog->minScale();
    dialog->slider()->setValue(dialog->slider()->maximum());
    EXPECT_NEAR(*dialog->scale(), 6 * cover, 1e-9);
    EXPECT_NEAR(320 / *dialog->scale(), 1500.0 / 6, 1e-6) << "a sixth of the covered width shows";
    dialog->beginGesture();
    // The gesture starts at 6 times the cover scale, so this asks for 18 times and has to be held
    // at 6.
    dialog->setScale(dialog->gestureStartScale() * 3, QPointF(160, 160));
    EXPECT_NEAR(*dialog->scale(), 6 * cover, 1e-9) << "a pinch past the end does nothing";

    // Zero on the slider is the cover scale again, where only the width has room to move.
    dialog->slider()->setValue(0);
    drag(dialog->frame(), {100, 100}, {2000, 100});
    EXPECT_EQ(dialog->offset().x(), 0) << "the left edge stops at the frame's left edge";
    drag(dialog->frame(), {100, 100}, {100, -900});
    EXPECT_EQ(dialog->offset().y(), 0) << "the image is exactly as high as the frame";

    // Pinching about a point keeps the picture's point under the fingers.
    const QPointF focal(200, 120);
    // This is the picture point under the fingers, here (937.5, 562.5) after the drags. Doubling
    // the scale has to move the offset to (-200, -120) to keep it there, which is within the
    // limits, so no clamping disturbs the check.
    const QPointF before = (focal - dialog->offset()) / *dialog->scale();
    dialog->beginGesture();
    dialog->setScale(dialog->gestureStartScale() * 2, focal);
    EXPECT_NEAR(((focal - dialog->offset()) / *dialog->scale() - before).manhattanLength(), 0, 1e-9);

    screen.window.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->viewport(), QSizeF(210, 210)) << "500 × 0.42";
    // 210 / 1500 is the cover scale for the smaller frame, so the doubled zoom from the pinch is
    // gone.
    EXPECT_NEAR(*dialog->scale(), 210.0 / 1500, 1e-9) << "the zoom starts over";
    dialog->reject();
    EXPECT_EQ(test::runTask(std::move(screen.shown)), std::nullopt);
}

TEST(ImageCropDialog, OpensInsideItsWindowAndATapOutsideCancelsIt)
{
    CropScreen screen(logoRequest(bandedPhoto()));
    ImageCropDialog* dialog = screen.dialog;
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->geometry(), screen.window.rect());
    // The dialog covers the whole window, so a tap beside its panel still lands on the dialog
    // itself, which can then cancel.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(test::runTask(std::move(screen.shown)), std::nullopt);
}

TEST(ImageCropDialog, AFailedCropSaysWhyAndKeepsTheDialogOpen)
{
    // The size is believable but the bytes cannot be decoded, so the dialog opens as usual and the
    // failure comes only when the photo is used.
    CropScreen screen({QByteArray("not a picture"), QSizeF(2000, 1500), 1, QStringLiteral("Logo"), 640, {}, {}});
    QTest::mouseClick(screen.dialog->useButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.dialog->busy(); }, std::chrono::seconds(10)));
    // The dialog lies in the window, so the window's snack bar shows the failure above it.
    auto* snack = screen.window.findChild<SnackBar*>();
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->isVisible());
    // Among sibling widgets the later child is drawn on top.
    EXPECT_GT(screen.window.children().indexOf(snack), screen.window.children().indexOf(screen.dialog));
    EXPECT_TRUE(snack->text().startsWith("Couldn't use that image: Unsupported or corrupt image")) << snack->text().toStdString();
    EXPECT_TRUE(screen.dialog->isVisible());
    EXPECT_TRUE(screen.dialog->useButton()->isEnabled());
    QTest::mouseClick(screen.dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(screen.shown)), std::nullopt);
}

TEST(ImageCropDialog, AHeroBannerShowsItsSafeBand)
{
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    PreparedImage photo = bandedPhoto();
    CropScreen screen({photo.jpeg, photo.size, 20.0 / 9, QStringLiteral("Hero photo"), 1600,
                       QStringLiteral("Drag and zoom so the picture fills the banner."), 55.0 / 126});
    EXPECT_EQ(screen.dialog->viewport(), QSizeF(460, 207)) << "460 wide at 20 : 9";
    bool legend = false;
    for (const QLabel* label : screen.dialog->findChildren<QLabel*>())
        legend |= label->text().startsWith("Keep what matters between the lines");
    EXPECT_TRUE(legend);

    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*screen.dialog, QStringLiteral("image_crop_dialog"));
    const QImage shot = screen.dialog->frame()->grab().toImage();
    // The band is about 90.4 high, so it starts at 58 and the dimmed sample is taken at row 29,
    // against row 103 in the middle. At x = 230 both samples lie over the green part, so only the
    // dimming can make them differ.
    const int bandTop = int((207 - 207 * 55.0 / 126) / 2);
    EXPECT_LT(qGray(shot.pixel(230, bandTop / 2)), qGray(shot.pixel(230, 207 / 2))) << "dimmed above the band";
    screen.dialog->reject();
    // The result does not matter here; the task is run so that it ends before the window goes.
    test::runTask(std::move(screen.shown));
}

}  // namespace
}  // namespace brelvo
