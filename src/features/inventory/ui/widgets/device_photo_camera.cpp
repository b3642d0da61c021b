/*
 * Takes a photo through the camera page and saves it as a JPEG in a temporary folder, giving its
 * path, none when no photo was taken, or an exception when it cannot be saved.
 */
#include "features/inventory/ui/widgets/device_photo_camera.h"

#include "base/async/on_worker.h"
#include "common_widgets/camera_photo_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

namespace brelvo {

DevicePhotoCamera::DevicePhotoCamera(OpenCamera open, std::function<QWidget*()> context)
    : m_open(std::move(open)), m_context(std::move(context))
{
}

QCoro::Task<std::optional<QString>> DevicePhotoCamera::takePhoto()
{
    // After the first co_await only this copy is used and no member, as the camera object may be
    // gone by then.
    const std::shared_ptr<Files> files = m_files;
    QWidget* context = m_context ? m_context() : QApplication::activeWindow();
    std::optional<QImage> photo = co_await takePhotoWithCamera(context, m_open ? m_open() : nullptr);
    if (!photo)
        co_return std::nullopt;
    // Reached only with a new photo in hand, so backing out of the camera leaves the previous file
    // in place.
    if (!files->last.isEmpty())
        QFile::remove(files->last);
    // Cleared before the steps that can throw, so `last` does not go on naming a removed file.
    files->last.clear();
    if (!files->folder.isValid())
        throw FoodSafetyMediaException(QStringLiteral("Compression failed"));
    // Nearly lossless: the media service makes the evidence copy from it.
    const QString path = QDir(files->folder.path()).filePath(QStringLiteral("photo_%1.jpg").arg(++files->taken));
    const bool written = co_await onWorker([image = std::move(*photo), path] { return image.save(path, "JPG", 95); });
    if (!written)
        throw FoodSafetyMediaException(QStringLiteral("Compression failed"));
    files->last = path;
    co_return path;
}

}  // namespace brelvo
