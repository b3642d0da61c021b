#pragma once

// Object storage as the session reaches it: one bucket of the settings map per provider, a fresh
// client per call (in the session's region, with its credentials) and the bucket's name read at
// each call. Tests build their own `ObjectStorage` on moto_server.

#include "base/di/provider.h"
#include "utils/s3_client.h"

#include <functional>
#include <memory>

namespace brelvo {

class AppConfig;
class AwsCredentialProvider;

struct ObjectStorage {
    std::function<std::unique_ptr<S3Client>()> open;
    std::function<QString()> bucket;  // throws AppConfigMissingException when unset
};

// The bucket `setting` of `credentials`' session names; `endpoint` empty: the client's own choice.
ObjectStorage appObjectStorage(AwsCredentialProvider* credentials, Clock& clock, QString (AppConfig::*setting)() const,
                               QUrl endpoint = {});

// "productMediaBucket": product photos and the site's public images.
extern const Provider<ObjectStorage> productMediaStorageProvider;
// "foodSafetyMediaBucket": food-safety photos and files, and suppliers' documents.
extern const Provider<ObjectStorage> foodSafetyMediaStorageProvider;
// "siteBackupsBucket": the backups taken before a site is reset or deleted.
extern const Provider<ObjectStorage> siteBackupsStorageProvider;
// "aiLogBucket" (optional: empty when the shop has none): every AI turn, whole.
extern const Provider<ObjectStorage> aiLogStorageProvider;

}  // namespace brelvo
