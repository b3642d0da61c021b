#pragma once

// The device's copy of every site's print setup: one record per printer and per job, under
// "<site>/printer/<id>" and "<site>/job/<id>", each the record's JSON with its "_siteId" and
// "_type".

#include "core/storage/document_database.h"
#include "features/print/model/print_setup.h"

namespace brelvo {

class PrintSetupLocalRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("print_setup")};

    explicit PrintSetupLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    // In key order; a record that cannot be read throws FormatException.
    PrintSetup fetch(const QString& siteId);
    void putPrinter(const QString& siteId, const PrinterDevice& printer);
    void putJob(const QString& siteId, const PrintJob& job);
    // The site's records replaced in one transaction, tombstones included.
    void setAll(const QString& siteId, const PrintSetup& setup);

private:
    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
