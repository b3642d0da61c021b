#pragma once

// The bucket "productMediaBucket" as the session reaches it: a fresh storage client per call, in
// the session's region and with its credentials, and the bucket's name read at each call.

#include "base/di/provider.h"
#include "utils/s3_client.h"

#include <functional>
#include <memory>

namespace brelvo {

struct ProductMediaStorage {
    std::function<std::unique_ptr<S3Client>()> open;
    std::function<QString()> bucket;  // throws AppConfigMissingException when unset
};

ProductMediaStorage productMediaStorage(Ref& ref);

}  // namespace brelvo
