#pragma once

// What a test of the change queue against DynamoDB Local holds: its own table behind a relay the
// test cuts to take the network away, and a local database with its change log on a fake clock.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "tcp_relay.h"

#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"

#include <QTemporaryDir>

#include <memory>

namespace brelvo::test {

struct QueueOverCutCloud {
    TestTable table;
    TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    QTemporaryDir directory;
    FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
};

}  // namespace brelvo::test
