/*
 * Loads a whole clip into memory inside a coroutine, and turns a failed open into an exception
 * with path and reason.
 */
#include "features/ai/model/audio_clip.h"

#include <QFile>

namespace brelvo {

QCoro::Task<QByteArray> AudioClip::readBytes() const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AudioClipReadException("FileSystemException: Cannot open file, path = '" + path.toStdString()
                                     + "' (" + file.errorString().toStdString() + ")");
    co_return file.readAll();
}

}  // namespace brelvo
