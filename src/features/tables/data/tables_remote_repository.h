#pragma once

// A site's floor plans in the cloud table, one item per plan: pk "SITE#<site>", sk "LAYOUT#<plan>".
// Plans are written straight to the table, not through the change queue: a save needs a
// connection, and each save is made only over the version it was read at.

#include "base/clock.h"
#include "base/di/provider.h"
#include "core/clients/cloud_table.h"
#include "exceptions/app_exception.h"
#include "features/tables/model/layout.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class ProviderContainer;

// Another device saved or deleted the plan since this copy was read; nothing was written.
class LayoutVersionConflictException : public AppException {
public:
    LayoutVersionConflictException()
        : AppException(QStringLiteral("This floor plan was changed on another device since it was opened."))
    {
    }
};

class TablesRemoteRepository {
public:
    static inline const QString sortKeyPrefix = QStringLiteral("LAYOUT#");

    // The site is the session's current one at each call ("No active site" without one); the
    // table name is asked at each call.
    TablesRemoteRepository(ProviderContainer& container, DecimalDocumentClient documents,
                           std::function<QString()> tableName);

    // Every plan of the site, in plan id order, page after page.
    QCoro::Task<QList<Layout>> fetchLayouts() const;
    // Writes the plan as version read + 1 on the condition that the stored one is still the
    // version read (or, for a plan read without one, has none); gives the plan as saved, with
    // its new version. A refusal throws LayoutVersionConflictException. Then the cache takes the
    // plan and the plan list reads again.
    QCoro::Task<Layout> upsertLayout(Layout layout);
    // Then the cache drops it and the plan list reads again. Carts seated at its tables stay.
    QCoro::Task<void> deleteLayout(QString id);

private:
    ProviderContainer& m_container;
    mutable DecimalDocumentClient m_documents;   // a copy, so a call outlives a rebuilt provider
    std::function<QString()> m_tableName;
};

// The item of a plan: its own time stamp goes under "date"; its id only in `sk`.
QJsonObject layoutToItem(const Layout& layout, const QString& pk, const QString& sk);
// The id is the text between the first and the second "#" of "sk"; a missing "name" is empty,
// a missing list empty, a missing "date" the time of reading.
Layout layoutFromItem(const QJsonObject& item, const Clock& clock = Clock::system());

// Rebuilt with the cloud-table client and the site service.
extern const Provider<TablesRemoteRepository> tablesRemoteRepositoryProvider;

}  // namespace brelvo
