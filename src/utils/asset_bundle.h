#pragma once

// The application's own asset files, read by path ("onboarding/products/flat_white.json"),
// with their manifest. The application's are its compiled-in resources; tests give their own.

#include "base/di/provider.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace brelvo {

class AssetBundle {
public:
    virtual ~AssetBundle() = default;
    // Every asset path, in the manifest's order. Throws when the manifest cannot be read.
    virtual QStringList manifest() const = 0;
    // The file as UTF-8 text, cached once loaded. Throws AppException for a missing asset.
    QString loadString(const QString& path);

protected:
    // Throws AppException for a missing asset.
    virtual QByteArray load(const QString& path) const = 0;

private:
    QHash<QString, QString> m_texts;
};

// The resources under ":/", by their path without that prefix, in path order.
class ResourceAssetBundle : public AssetBundle {
public:
    QStringList manifest() const override;

protected:
    QByteArray load(const QString& path) const override;
};

inline const Provider<AssetBundle> assetBundleProvider{[](Ref&) { return std::make_unique<ResourceAssetBundle>(); }};

}  // namespace brelvo
