/*
 * Asks the user for one picture file through a file dialog that is awaited instead of run modally,
 * and gives back its path or nothing.
 */
#include "features/settings/ui/desktop_image_picker.h"

#include "common_widgets/file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>
#include <QStringList>

namespace brelvo {

DesktopImagePicker::DesktopImagePicker(std::function<void(QFileDialog&)> prepare) : m_prepare(std::move(prepare)) {}

QString DesktopImagePicker::imageFilter()
{
    // The formats are bare suffixes: "jpg" and "png" give "Images (*.jpg *.png)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QObject::tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> DesktopImagePicker::pickImage(ImageSource)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QObject::tr("Choose a picture"), folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(imageFilter());
    // Runs after all the defaults are set, so the hook can override them; an empty function must
    // not be called.
    if (m_prepare)
        m_prepare(*dialog);
    const QStringList chosen = co_await chosenFiles(dialog);
    // No file chosen is an answer, not an error, and constFirst() needs a non-empty list.
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

}  // namespace brelvo
