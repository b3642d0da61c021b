#pragma once

#include "base/clock.h"
#include "features/settings/model/staff.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class DocumentDatabase;

// Each site's staff list as last read, in the main store under "staff_site_<site>".
class StaffLocalRepository {
public:
    explicit StaffLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }
    static QCoro::Task<std::unique_ptr<StaffLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                          const Clock& clock = Clock::system());

    static QString keyFor(const QString& siteId) { return QStringLiteral("staff_site_") + siteId; }

    // In display order; empty without a list or when the record names another site. Throws for
    // a record that cannot be read.
    QList<Staff> fetchStaff(const QString& siteId) const;
    void setStaff(const QString& siteId, const QList<Staff>& staff);

private:
    DocumentDatabase& m_database;
    const Clock& m_clock;
};

}  // namespace brelvo
