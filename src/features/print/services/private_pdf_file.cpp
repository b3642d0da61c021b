/*
 * Hands out a fresh, empty file for a PDF inside a per-user folder under the system's temporary
 * directory. Each new path goes through the folder check again, and a failed step ends in an
 * AppException rather than a fallback to another place.
 */
#include "features/print/services/private_pdf_file.h"

#include "exceptions/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace brelvo {

namespace {

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString privatePdfUser()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    const QString name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? QStringLiteral("user") : name;
#endif
}

bool ownedHere(const QFileInfo& info)
{
#ifdef Q_OS_UNIX
    return info.ownerId() == ::getuid();
#else
    Q_UNUSED(info);
    return true;
#endif
}

}  // namespace

QString privatePdfFolder()
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("brelvo-") + privatePdfUser());
    QFileInfo info(path);
    // exists() follows links, so a link to a missing target counts as absent; isSymLink() catches
    // it, mkdir is skipped and the check below refuses it.
    if (!info.exists() && !info.isSymLink() && !QDir().mkdir(path, kPrivateFolder))
        throw AppException(QStringLiteral("Could not make the folder %1").arg(path));
    // QFileInfo caches what it read, so it is built again to see the folder just made.
    info = QFileInfo(path);
    // Made by someone else first, or a link to somewhere else: never write there.
    if (info.isSymLink() || !info.isDir() || !ownedHere(info))
        throw AppException(QStringLiteral("%1 is not a private folder of this user").arg(path));
    // The User bits describe the current user's own access and are masked out. A folder at 0755
    // still has group and other bits left and is tightened to 0700; one at 0700 is left alone.
    if ((info.permissions() & ~(kPrivateFolder | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)) &&
        !QFile::setPermissions(path, kPrivateFolder))
        throw AppException(QStringLiteral("Could not make %1 private").arg(path));
    return path;
}

QString newPrivatePdfPath(const QString& stem)
{
    QTemporaryFile file(QDir(privatePdfFolder()).filePath(stem + QStringLiteral("-XXXXXX.pdf")));
    // Without this the file would be deleted when `file` goes out of scope, before the caller
    // could use the path.
    file.setAutoRemove(false);
    if (!file.open())
        throw AppException(QStringLiteral("Could not make a file for the PDF: %1").arg(file.errorString()));
    return file.fileName();
}

}  // namespace brelvo
