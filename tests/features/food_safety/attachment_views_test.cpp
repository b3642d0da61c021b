#include "fake_clock.h"
#include "moto_bucket.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/storage/local_database.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/ui/attachment_views.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(AttachmentIcons, ByTypeFirstThenByTheNamesExtension)
{
    const struct {
        std::optional<QString> type;
        std::optional<QString> name;
        AttachmentIcon icon;
    } cases[] = {
        {"IMAGE/PNG", "notes.txt", AttachmentIcon::image},
        {"application/pdf", std::nullopt, AttachmentIcon::pdf},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", std::nullopt, AttachmentIcon::table},
        {"text/csv", std::nullopt, AttachmentIcon::table},
        {"application/msword", std::nullopt, AttachmentIcon::document},
        {"text/plain", std::nullopt, AttachmentIcon::text},
        {std::nullopt, "Invoice.PDF", AttachmentIcon::pdf},
        {"application/octet-stream", "scan.HEIC", AttachmentIcon::image},
        {std::nullopt, "report.docx", AttachmentIcon::document},
        {std::nullopt, "stock.xls", AttachmentIcon::table},
        {std::nullopt, "read.txt", AttachmentIcon::text},
        {std::nullopt, "archive.zip", AttachmentIcon::file},
        {std::nullopt, "README", AttachmentIcon::file},
        {std::nullopt, std::nullopt, AttachmentIcon::file},
    };
    for (const auto& item : cases)
        EXPECT_EQ(attachmentIconFor(item.type, item.name), item.icon) << item.name.value_or("-").toStdString();
}

QString pngDataUri(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QImage filled(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Keeps what it was handed; holds each file until told to go on, as a save dialog would.
class HeldShareSheet : public ShareSheet {
public:
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString) override
    {
        shared.append({bytes, fileName, mimeType});
        if (hold) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(std::chrono::hours(1));
            QObject::connect(this->release.get(), &QObject::destroyed, &wait, [&wait] { wait.start(0); });
            co_await wait;
        }
        if (fail)
            throw AppException(QStringLiteral("share failed"));
    }
    struct Shared {
        QByteArray bytes;
        QString name;
        QString type;
    };
    QList<Shared> shared;
    bool hold = false;
    bool fail = false;
    std::unique_ptr<QObject> release = std::make_unique<QObject>();
};

// A container with the media service over `storage` (nothing when the test reads no stored
// copy), the share sheet above and a fake clock.
class AttachmentViews : public testing::Test {
protected:
    explicit AttachmentViews(ObjectStorage storage = {[]() -> std::unique_ptr<S3Client> { return nullptr; },
                                                      [] { return QStringLiteral("none"); }})
        : m_storage(std::move(storage))
    {
        LocalDatabase::setDocumentsDirectoryOverride(dir.path());
        window.resize(480, 700);
        window.show();
    }
    ~AttachmentViews() override { LocalDatabase::setDocumentsDirectoryOverride(std::nullopt); }

    // A file of record e1's own media folder, as the app keeps them.
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(FoodSafetyMediaService::folderPath("e1"));
        const QString path = QDir(FoodSafetyMediaService::folderPath("e1")).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString snackText()
    {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    ObjectStorage m_storage;
    QTemporaryDir dir;
    test::FakeClock clock;
    std::shared_ptr<HeldShareSheet> share = std::make_shared<HeldShareSheet>();
    struct NoPicker : AttachmentPicker {
        QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override { co_return std::nullopt; }
    } picker;
    struct NoCamera : PhotoCamera {
        QCoro::Task<std::optional<QString>> takePhoto() override { co_return std::nullopt; }
    } camera;
    ProviderContainer container{std::vector<Override>{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(share)),
        foodSafetyMediaServiceProvider.overrideWith([this](Ref&) {
            return std::make_unique<FoodSafetyMediaService>(
                m_storage, [this]() -> AttachmentPicker& { return picker; }, [this]() -> PhotoCamera& { return camera; });
        }),
    }};
    QWidget window;
};

TEST_F(AttachmentViews, ATileShowsNameSizeUploadStateAndTheRemoveButtonOnlyWhenGiven)
{
    const struct {
        QJsonObject map;
        bool removable;
        QString name;
        QString size;   // empty: no size shown
        bool uploading;
    } cases[] = {
        {{{"kind", "attachment"}, {"filename", "cert.pdf"}, {"sizeBytes", 1536}, {"s3Key", QJsonValue()}}, true,
         "cert.pdf", "1.5 KB", true},
        {{{"kind", "attachment"}, {"s3Key", "supplier_s1/x.pdf"}}, false, "Attachment", "", false},
        {{{"kind", "attachment"}, {"filename", "a.txt"}, {"sizeBytes", 512}, {"s3Key", "k"}}, false, "a.txt", "512 B", false},
    };
    for (const auto& item : cases) {
        bool removed = false;
        AttachmentValue tile(container, item.map, item.removable ? std::function<void()>([&] { removed = true; }) : nullptr,
                             &window);
        tile.show();
        EXPECT_EQ(tile.nameLabel()->text(), item.name);
        EXPECT_EQ(tile.sizeLabel() ? tile.sizeLabel()->text() : QString(), item.size);
        EXPECT_EQ(tile.uploadingLabel() != nullptr, item.uploading);
        if (item.uploading)
            EXPECT_EQ(tile.uploadingLabel()->text(), "Uploading…");
        ASSERT_EQ(tile.removeButton() != nullptr, item.removable);
        EXPECT_EQ(tile.openButton()->toolTip(), "Open");
        if (item.removable) {
            EXPECT_EQ(tile.removeButton()->toolTip(), "Remove attachment");
            tile.removeButton()->click();
            EXPECT_TRUE(removed);
        }
    }
    for (const QJsonValue& notAMap : {QJsonValue("cert.pdf"), QJsonValue(), QJsonValue(3)}) {
        AttachmentValue tile(container, notAMap, {}, &window);
        EXPECT_EQ(tile.openButton(), nullptr);
        const QList<QLabel*> labels = tile.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front()->text(), "—");
    }
}

TEST_F(AttachmentViews, OpeningALocalFileHandsItOverOnceAndSaysWhenThereIsNothingToOpen)
{
    const QString path = fileOf("cert.pdf", "%PDF-1.4 local");
    share->hold = true;
    AttachmentValue tile(container,
                         QJsonObject{{"kind", "attachment"}, {"localPath", path}, {"filename", "Cert May.pdf"},
                                     {"mimeType", "application/pdf"}, {"s3Key", QJsonValue()}},
                         {}, &window);
    tile.show();
    tile.openButton()->click();
    EXPECT_TRUE(tile.busy());
    EXPECT_FALSE(tile.openButton()->isVisible());
    EXPECT_TRUE(tile.findChild<ProgressSpinner*>("attachment-opening")->isVisible());
    tile.open();   // a second press while the first runs
    share->release.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !tile.busy(); }));
    ASSERT_EQ(share->shared.size(), 1);
    EXPECT_EQ(share->shared[0].bytes, "%PDF-1.4 local");
    EXPECT_EQ(share->shared[0].name, "Cert May.pdf");
    EXPECT_EQ(share->shared[0].type, "application/pdf");
    EXPECT_TRUE(tile.openButton()->isVisible());
    EXPECT_EQ(snackText(), "Saved Cert May.pdf");

    // A path a synced record names outside the app's media folders is never read.
    share->hold = false;
    const QString elsewhere = dir.filePath("brelvo-local.db");
    QFile(elsewhere).open(QIODevice::WriteOnly);
    AttachmentValue foreign(container, QJsonObject{{"kind", "attachment"}, {"localPath", elsewhere}}, {}, &window);
    foreign.open();
    ASSERT_TRUE(test::waitUntil([&] { return !foreign.busy(); }));
    EXPECT_EQ(snackText(), "Attachment is not available yet.");
    EXPECT_EQ(share->shared.size(), 1);
    clock.advance(std::chrono::seconds(4));
    EXPECT_TRUE(test::waitUntil([&] { return snackText().isEmpty(); }));

    // Its local copy gone and no stored one: nothing to open.
    AttachmentValue gone(container, QJsonObject{{"kind", "attachment"}, {"localPath", dir.filePath("gone.pdf")}}, {},
                         &window);
    gone.open();
    ASSERT_TRUE(test::waitUntil([&] { return !gone.busy(); }));
    EXPECT_EQ(snackText(), "Attachment is not available yet.");
    EXPECT_EQ(share->shared.size(), 1);
    clock.advance(std::chrono::seconds(4));
    EXPECT_TRUE(test::waitUntil([&] { return snackText().isEmpty(); }));

    share->fail = true;
    tile.open();
    ASSERT_TRUE(test::waitUntil([&] { return !tile.busy(); }));
    EXPECT_EQ(snackText(), "Could not open the attachment.");
}

TEST_F(AttachmentViews, TheViewerShowsThePreviewThenTheLocalPictureAndABrokenSignWithNeither)
{
    const QString path = fileOf("photo.png", {});
    ASSERT_TRUE(filled({400, 300}, Qt::darkGreen).save(path, "PNG"));
    const QString preview = pngDataUri(filled({40, 30}, Qt::darkGreen));
    auto* dialog = new FullScreenImageDialog(container, std::nullopt, path, preview, &window);
    EXPECT_EQ(dialog->picture()->image().width(), 40);   // before it is shown: the preview
    dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->hasFullPicture(); }));
    EXPECT_EQ(dialog->picture()->image().width(), 400);
    EXPECT_FALSE(dialog->loading());
    EXPECT_FALSE(dialog->brokenSign()->isVisible());
    EXPECT_EQ(dialog->geometry(), window.rect());
    EXPECT_EQ(dialog->closeButton()->geometry().topRight(), QPoint(window.width() - 1 - 8, 8));

    // Zoomed about a point, that point stays put; never below the fit.
    ZoomableImage* picture = dialog->picture();
    picture->zoomBy(2, picture->rect().center());
    EXPECT_EQ(picture->zoom(), 2);
    picture->zoomBy(0.1, picture->rect().center());
    EXPECT_EQ(picture->zoom(), 1);
    EXPECT_EQ(picture->offset(), QPointF());

    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;

    const std::optional<QString> noPreviews[] = {std::nullopt, QStringLiteral("no comma"),
                                                 QStringLiteral("data:image/png;base64,*not base64*")};
    for (const std::optional<QString>& thumbnail : noPreviews) {
        FullScreenImageDialog broken(container, std::nullopt, dir.filePath("missing.jpg"), thumbnail, &window);
        broken.open();
        QApplication::processEvents();
        EXPECT_TRUE(broken.brokenSign()->isVisible());
        EXPECT_FALSE(broken.picture()->isVisible());
    }
}

// The stored copies, on a bucket of moto_server.
class AttachmentViewsOnPeers : public AttachmentViews {
protected:
    AttachmentViewsOnPeers() : AttachmentViews(ObjectStorage{[this] { return bucket->client(); }, [this] { return bucket->name(); }}) {}
    std::unique_ptr<test::MotoBucket> bucket = std::make_unique<test::MotoBucket>();
};

TEST_F(AttachmentViewsOnPeers, AStoredPhotoShowsASpinnerThenThePictureAndAFailedFetchKeepsThePreview)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    filled({300, 200}, Qt::darkBlue).save(&buffer, "PNG");
    bucket->put("supplier_s1/photo.png", png);
    const QString preview = pngDataUri(filled({30, 20}, Qt::darkBlue));

    FullScreenImageDialog dialog(container, QStringLiteral("supplier_s1/photo.png"), std::nullopt, preview, &window);
    dialog.open();
    EXPECT_TRUE(dialog.loading());
    EXPECT_TRUE(dialog.spinner()->isVisible());
    EXPECT_FALSE(dialog.picture()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.loading(); }));
    EXPECT_EQ(dialog.picture()->image().width(), 300);
    EXPECT_FALSE(dialog.spinner()->isVisible());

    FullScreenImageDialog missing(container, QStringLiteral("supplier_s1/none.png"), std::nullopt, preview, &window);
    missing.open();
    ASSERT_TRUE(test::waitUntil([&] { return !missing.loading(); }));
    EXPECT_EQ(missing.picture()->image().width(), 30);
    EXPECT_TRUE(missing.picture()->isVisible());
}

TEST_F(AttachmentViewsOnPeers, AStoredFileIsFetchedToOpenAndAMissingOneSaysItCouldNotOpen)
{
    bucket->put("supplier_s1/abc.pdf", "%PDF-1.4 stored");
    AttachmentValue tile(container, QJsonObject{{"kind", "attachment"}, {"s3Key", "supplier_s1/abc.pdf"}}, {}, &window);
    tile.open();
    ASSERT_TRUE(test::waitUntil([&] { return !tile.busy(); }));
    ASSERT_EQ(share->shared.size(), 1);
    EXPECT_EQ(share->shared[0].bytes, "%PDF-1.4 stored");
    EXPECT_EQ(share->shared[0].name, "abc.pdf");
    EXPECT_EQ(share->shared[0].type, "application/octet-stream");
    // Opening reads the stored copy afresh, keeping nothing in the cache.
    EXPECT_FALSE(container.read(foodSafetyMediaServiceProvider).isCached("supplier_s1/abc.pdf"));

    AttachmentValue gone(container, QJsonObject{{"kind", "attachment"}, {"s3Key", "supplier_s1/gone.pdf"}}, {}, &window);
    gone.open();
    ASSERT_TRUE(test::waitUntil([&] { return !gone.busy(); }));
    EXPECT_EQ(snackText(), "Could not open the attachment.");
    EXPECT_EQ(share->shared.size(), 1);
}

TEST_F(AttachmentViewsOnPeers, ATileClosedWhileItsFileIsFetchedLeavesQuietly)
{
    bucket->put("supplier_s1/late.pdf", "%PDF-1.4");
    auto* tile = new AttachmentValue(container, QJsonObject{{"kind", "attachment"}, {"s3Key", "supplier_s1/late.pdf"}},
                                     {}, &window);
    tile->open();
    delete tile;
    // A second tile's open runs after the first's fetch; only it hands anything over.
    AttachmentValue again(container, QJsonObject{{"kind", "attachment"}, {"s3Key", "supplier_s1/late.pdf"}}, {}, &window);
    again.open();
    ASSERT_TRUE(test::waitUntil([&] { return !again.busy(); }));
    EXPECT_EQ(share->shared.size(), 1);
}

}  // namespace
}  // namespace brelvo
