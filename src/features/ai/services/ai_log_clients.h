#pragma once

// The AI log's own table and bucket (settings "aiLogTable" and "aiLogBucket", apart from the shop
// data), each reached through one client built here for the session's region and credentials.
// Tests override them to point at DynamoDB Local and moto.

#include "base/di/provider.h"
#include "utils/dynamo_service.h"
#include "utils/s3_client.h"

namespace brelvo {

// The table named by "aiLogTable", read at each request.
extern const Provider<DynamoService> aiLogTableProvider;
// An object-storage client in the settings' region (the bucket name is the sink's to read).
extern const Provider<S3Client> aiLogBucketClientProvider;

}  // namespace brelvo
