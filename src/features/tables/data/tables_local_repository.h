#pragma once

#include "base/clock.h"
#include "base/di/provider.h"
#include "features/tables/model/layout.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class DocumentDatabase;

// Each site's floor plans as last read or saved, in the main store under "layouts_site_<site>",
// so the plans show at once and without a connection.
class TablesLocalRepository {
public:
    explicit TablesLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }
    static QCoro::Task<std::unique_ptr<TablesLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                           const Clock& clock = Clock::system());

    static QString keyFor(const QString& siteId) { return QStringLiteral("layouts_site_") + siteId; }

    // None without a record or when the record names another site. A record that cannot be read
    // (not JSON, a plan or element without its required fields) throws FormatException.
    std::optional<QList<Layout>> fetchLayouts(const QString& siteId) const;
    void setLayouts(const QString& siteId, const QList<Layout>& layouts);
    // Puts the plan last in the site's list in place of its older copy; nothing without a
    // readable record.
    void updateLayout(const QString& siteId, const Layout& layout);
    // Nothing without a readable record.
    void removeLayout(const QString& siteId, const QString& id);

private:
    // The cached list, none (logged) when the record cannot be read: a cache that another version
    // of the app wrote badly must not stop a save that the cloud took.
    std::optional<QList<Layout>> readableLayouts(const QString& siteId) const;

    DocumentDatabase& m_database;
    const Clock& m_clock;
};

// Start-up binds it over the main store before the first screen.
inline const Provider<TablesLocalRepository> tablesLocalRepositoryProvider{
    MustOverride{"tablesLocalRepositoryProvider must be overridden in main"}};

}  // namespace brelvo
