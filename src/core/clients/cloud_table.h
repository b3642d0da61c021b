#pragma once

// The application's way to the cloud table. Every client of it is built here, from what the
// container holds: the credential provider start-up binds (its session's settings give the region
// and the table, its credentials sign each request) and the container's online state, which each
// call reports to. Tests override these providers to point them at DynamoDB Local or a fake.

#include "core/session/auth_providers.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "base/di/provider.h"
#include "utils/decimal_document_client.h"
#include "utils/dynamo_client.h"
#include "utils/dynamo_service.h"

#include <chrono>
#include <functional>
#include <memory>

namespace brelvo {

// The "dataTable" setting of the bound provider's session, read each time it is asked.
std::function<QString()> dataTableName(Ref& ref);

// A client of the cloud table: the settings' region and the provider's credentials, both asked
// before every request, each call told to `reporter`.
std::shared_ptr<DynamoClient> appDynamoClient(AwsCredentialProvider* credentials, ConnectivityReporter reporter,
                                              std::chrono::milliseconds timeout = DynamoClient::defaultTimeout);

// The table `tableName` names, on the bound provider's region and credentials (with its
// credential retry), each call told to the container's online state.
DynamoService appTable(Ref& ref, std::function<QString()> tableName);

// The cloud table the application uses; repositories take it from their builders.
inline const Provider<DynamoService> dynamoServiceProvider{[](Ref& ref) { return appTable(ref, dataTableName(ref)); }};

// The audit trail's own table ("auditTable").
extern const Provider<DynamoService> auditTableProvider;
// The AI telemetry table ("aiLogTable", optional: empty when the shop has none).
extern const Provider<DynamoService> aiLogTableProvider;

// The document form of the data table.
inline const Provider<DecimalDocumentClient> documentClientProvider{[](Ref& ref) {
    return DecimalDocumentClient(appDynamoClient(boundCredentialProvider(ref), ref.read(connectivityReporterProvider)));
}};

// The document client whose every request ends after `timeout`: for callers that must answer
// within a limit of their own, where the shared client would wait longer.
const Provider<DecimalDocumentClient>& documentClientWithin(std::chrono::milliseconds timeout);

}  // namespace brelvo
