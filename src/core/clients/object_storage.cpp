/*
 * Describes a bucket as two functions: one opens a storage client, the other reads the bucket's
 * name. The providers below differ just in the AppConfig getter they pass, and all go through
 * storageOf() to appObjectStorage().
 */
#include "core/clients/object_storage.h"

#include "base/clock_provider.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"

namespace brelvo {

ObjectStorage appObjectStorage(AwsCredentialProvider* credentials, Clock& clock, QString (AppConfig::*setting)() const,
                               QUrl endpoint)
{
    // The region is passed as a plain value, so a client keeps the one it was opened with; a
    // changed region shows in the next open(). The closures hold the raw credentials pointer and a
    // reference to the clock, and both must outlive the returned object.
    auto open = [credentials, &clock, endpoint]() {
        return std::make_unique<S3Client>(AppConfig(credentials).region(), awsClientCredentialsSource(credentials),
                                          endpoint, nullptr, clock);
    };
    return {std::move(open), [credentials, setting] { return (AppConfig(credentials).*setting)(); }};
}

namespace {

ObjectStorage storageOf(Ref& ref, QString (AppConfig::*setting)() const)
{
    return appObjectStorage(boundCredentialProvider(ref), ref.read(clockProvider), setting);
}

}  // namespace

const Provider<ObjectStorage> productMediaStorageProvider{
    [](Ref& ref) { return storageOf(ref, &AppConfig::productMediaBucket); }};

const Provider<ObjectStorage> foodSafetyMediaStorageProvider{
    [](Ref& ref) { return storageOf(ref, &AppConfig::foodSafetyMediaBucket); }};

const Provider<ObjectStorage> siteBackupsStorageProvider{
    [](Ref& ref) { return storageOf(ref, &AppConfig::siteBackupsBucket); }};

const Provider<ObjectStorage> aiLogStorageProvider{[](Ref& ref) { return storageOf(ref, &AppConfig::aiLogBucket); }};

}  // namespace brelvo
