/*
 * Opens the photo page over a phone-sized window and checks both what its task yields and how the
 * page looks. The task gives the image once a still is taken, which also closes the page, and
 * nullopt when the page is rejected. Most of the checks feed the page from a FedCamera that can
 * refuse a capture or report that there is no camera; one runs on the device's own camera list.
 */
#include "common_widgets/camera_photo_page.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "fed_camera.h"
#include "right_edge.h"
#include "run_task.h"
#include "screen_check.h"

#include <QPainter>

#include <QCameraDevice>
#include <QApplication>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

struct PhotoScreen {
    // A test that wants to steer its camera has to keep a raw pointer before it passes the source
    // in, since ownership moves on to the page's call.
    explicit PhotoScreen(std::unique_ptr<CameraFrameSource> source = nullptr)
    {
        window.resize(480, 800);
        window.show();
        photo = takePhotoWithCamera(&window, std::move(source));
        page = window.findChild<CameraPhotoPage*>();
        EXPECT_NE(page, nullptr);
    }

    QWidget window;
    QCoro::Task<std::optional<QImage>> photo;
    CameraPhotoPage* page = nullptr;
};

// The device's own camera, through Qt Multimedia, where there is none.
TEST(CameraPhoto, WithoutACameraThePageSaysSoAndTakesNothing)
{
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    PhotoScreen screen;
    ASSERT_NE(screen.page, nullptr);
    // The failure may arrive only after the event loop has run, so the test waits for it.
    // isVisibleTo() asks about the page alone, whether or not the window itself is on screen.
    ASSERT_TRUE(test::waitUntil([&] { return screen.page->message()->isVisibleTo(screen.page); }));
    EXPECT_EQ(screen.page->message()->text(), "No camera was found on this device.");
    EXPECT_FALSE(screen.page->viewfinder()->isVisibleTo(screen.page));
    EXPECT_FALSE(screen.page->takeButton()->isEnabled());
    // A click() on a disabled button does nothing, so the nullopt below comes from reject().
    screen.page->takeButton()->click();
    screen.page->reject();
    EXPECT_EQ(test::runTask(std::move(screen.photo)), std::nullopt);
}

TEST(CameraPhoto, AStillTheCameraCouldNotTakeCanBeTakenAgainAndClosesThePageWithIt)
{
    auto owned = std::make_unique<test::FedCamera>();
    test::FedCamera* camera = owned.get();
    PhotoScreen screen(std::move(owned));
    ASSERT_NE(screen.page, nullptr);
    EXPECT_EQ(camera->starts, 1);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    camera->push(frame);
    camera->refuseCapture = true;
    screen.page->takeButton()->click();
    // A refused capture keeps the page open with its button enabled, so the same page and camera
    // serve the second try.
    EXPECT_EQ(screen.page->message()->text(), "The photo could not be taken. Try again.");
    EXPECT_TRUE(screen.page->takeButton()->isEnabled());
    EXPECT_TRUE(screen.page->isVisible());
    camera->refuseCapture = false;
    screen.page->takeButton()->click();
    // The refused try is counted as well. The camera has to be asked before the task is run to its
    // end, because the pointer is no good afterwards.
    EXPECT_EQ(camera->captures, 2);
    const std::optional<QImage> photo = test::runTask(std::move(screen.photo));   // the page and its camera go
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), QSize(640, 480));
}

// The page over a phone-wide window: a shelf's picture fitted whole in the viewfinder, and the
// sentence a device without a camera gets in its place.
TEST(CameraPhoto, PicturesOfTheViewfinderAndOfADeviceWithoutACamera)
{
    // Lives outside the loop so that one theme serves both pictures and outlasts both screens.
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QStringLiteral("paper"), false).tokens();
    theme.install(buildPosTheme(tokens));
    for (const bool camera : {true, false}) {
        auto owned = std::make_unique<test::FedCamera>(camera ? std::nullopt : std::optional(CameraFrameSource::Failure::noCamera));
        test::FedCamera* fed = owned.get();
        PhotoScreen screen(std::move(owned));
        ASSERT_NE(screen.page, nullptr);
        test::paintCanvas(screen.window, tokens->canvas);
        if (camera) {
            QImage frame(1280, 720, QImage::Format_RGB32);   // wider than the viewfinder: bands above and below
            frame.fill(QColor(214, 196, 160));
            QPainter painter(&frame);
            painter.fillRect(QRect(160, 120, 960, 480), QColor(250, 250, 245));
            painter.setPen(QPen(QColor(40, 40, 40), 12));
            painter.drawText(QRect(160, 120, 960, 480), Qt::AlignCenter, QStringLiteral("FOOD SAFETY CERTIFICATE"));
            // The painter has to let go of the image before the frame is handed to the camera.
            painter.end();
            fed->push(frame);
        }
        // Lets pending layout and paint events run, so the picture shows the new frame or the
        // message.
        QApplication::processEvents();
        test::expectScreenshot(screen.window, camera ? QStringLiteral("camera_photo_paper_480")
                                                     : QStringLiteral("camera_photo_no_camera_paper_480"));
        EXPECT_EQ(screen.page->takeButton()->isEnabled(), camera);
        EXPECT_EQ(screen.page->message()->isVisible(), !camera);
        const QStringList cut = test::cutByWhatHoldsThem(*screen.page);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
        screen.page->reject();
        EXPECT_EQ(test::runTask(std::move(screen.photo)), std::nullopt);
    }
}

}  // namespace
}  // namespace brelvo
