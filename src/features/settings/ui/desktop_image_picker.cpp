#include "features/settings/ui/desktop_image_picker.h"

#include "common_widgets/await_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

namespace brelvo {

DesktopImagePicker::DesktopImagePicker(std::function<void(QFileDialog&)> prepare) : m_prepare(std::move(prepare)) {}

QString DesktopImagePicker::imageFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QObject::tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> DesktopImagePicker::pickImage(ImageSource)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), QObject::tr("Choose a picture"), folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(imageFilter());
    if (m_prepare)
        m_prepare(*dialog);
    // Deleted once answered, not on close: deleted on close, it could go before its answer
    // reaches this coroutine.
    const int answer = co_await awaitDialog(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    dialog->deleteLater();
    if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

}  // namespace brelvo
