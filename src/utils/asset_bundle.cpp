/*
 * Reads assets through a cache in the base class, while the derived class supplies the bytes and
 * the list of paths from Qt's resources.
 */
#include "utils/asset_bundle.h"

#include "exceptions/app_exception.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace brelvo {

QString AssetBundle::loadString(const QString& path)
{
    if (const auto cached = m_texts.constFind(path); cached != m_texts.constEnd())
        return *cached;
    // When load() throws, nothing has been inserted yet, so a missing asset is looked up again on
    // the next call.
    const QString text = QString::fromUtf8(load(path));
    m_texts.insert(path, text);
    return text;
}

QStringList ResourceAssetBundle::manifest() const
{
    QStringList paths;
    QDirIterator files(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    // Drops the ":/" prefix, so ":/a/b.json" becomes "a/b.json", the form load() expects.
    while (files.hasNext())
        paths.append(files.next().mid(2));
    // Qt's own resources live under ":/qt-project.org"; they are not the application's.
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [](const QString& path) { return path.startsWith(QLatin1String("qt-project.org/")); }),
                paths.end());
    std::sort(paths.begin(), paths.end());
    return paths;
}

QByteArray ResourceAssetBundle::load(const QString& path) const
{
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Asset not found: ") + path);
    return file.readAll();
}

}  // namespace brelvo
