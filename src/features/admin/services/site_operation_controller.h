#pragma once

// One backup, reset or deletion of a site as its progress dialog shows it: the latest progress
// while it runs, then the result line by line or the failure in one sentence; and the work behind
// it (the site clean-up repository's, a reset or deletion audited in the operators' own trail).
// Widget-free: the dialog renders `view()` whenever `SiteOperationPort::redraw` is called.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/failure_after_lead.h"
#include "features/admin/model/admin_log.h"
#include "features/settings/data/site_cleanup_repository.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>

namespace brelvo {

// The typed confirmations: exactly the phrase, letter case included, nothing trimmed.
inline bool resetPhraseConfirms(const QString& typed)
{
    return typed == QStringLiteral("RESET");
}
inline QString deletePhraseFor(const Site& site)
{
    return QStringLiteral("DELETE ") + site.name;
}
inline bool deletePhraseConfirms(const QString& typed, const Site& site)
{
    return typed == deletePhraseFor(site);
}

namespace site_operation_detail {

inline QString seconds(std::chrono::microseconds duration)
{
    return QString::number(duration.count() / 1000000) + QStringLiteral("s");
}

inline void appendKindLines(QStringList& lines, const RecordCounts& counts)
{
    for (const auto& [kind, count] : counts.entries())
        lines.append(QStringLiteral("  ") + kind + QStringLiteral(": ") + QString::number(count));
}

}  // namespace site_operation_detail

// What the success view lists, line by line.
inline QStringList backupSuccessLines(const BackupResult& result)
{
    return {QStringLiteral("Site: ") + result.siteName, QStringLiteral("Size: ") + result.formattedSize(),
            QStringLiteral("Records: ") + QString::number(result.totalRecords()), QStringLiteral("S3 Location:"),
            result.key};
}

inline QStringList resetSuccessLines(const ResetSiteResult& result)
{
    QStringList lines{QStringLiteral("Duration: ") + site_operation_detail::seconds(result.duration),
                      QStringLiteral("Deleted records: ") + QString::number(result.totalDeleted()),
                      QStringLiteral("Deleted:")};
    site_operation_detail::appendKindLines(lines, result.deletedCounts);
    if (result.backupKey)
        lines << QStringLiteral("Backup created:") << *result.backupKey;
    lines.append(QString(QChar(0x2705)) + QStringLiteral(" Site is ready to use"));
    return lines;
}

inline QStringList deleteSuccessLines(const DeleteSiteResult& result)
{
    QStringList lines{QStringLiteral("Duration: ") + site_operation_detail::seconds(result.duration),
                      QStringLiteral("Deleted records: ") + QString::number(result.totalDeleted()),
                      QStringLiteral("Users updated: ") + QString::number(result.userUpdates()),
                      QStringLiteral("Deleted:")};
    site_operation_detail::appendKindLines(lines, result.deletedCounts);
    if (result.backupKey)
        lines << QStringLiteral("Backup created:") << *result.backupKey;
    return lines;
}

enum class SiteOperation { backup, reset, remove };

struct SiteResultLine {
    enum class Look { plain, heading, objectKey, done };
    QString text;
    Look look = Look::plain;
    bool operator==(const SiteResultLine&) const = default;
};

// A result's lines as shown: an object key in the identifiers' face, a heading ("Deleted:") in
// bold, the closing tick in the pass tone.
inline QList<SiteResultLine> siteResultLines(const QStringList& lines)
{
    QList<SiteResultLine> shown;
    for (const QString& line : lines) {
        using Look = SiteResultLine::Look;
        const Look look = line.startsWith(QStringLiteral("site-backups/"))                            ? Look::objectKey
                          : line.startsWith(QChar(0x2705))                                            ? Look::done
                          : line.endsWith(QLatin1Char(':')) && !line.startsWith(QStringLiteral("  ")) ? Look::heading
                                                                                                      : Look::plain;
        shown.append({line, look});
    }
    return shown;
}

struct SiteOperationView {
    enum class Stage { running, succeeded, failed };
    Stage stage = Stage::running;
    QString title;
    QString progress;               // running
    QString heading;                // succeeded
    QList<SiteResultLine> lines{};  // succeeded
    QString failure{};              // failed

    static SiteOperationView starting(SiteOperation operation)
    {
        switch (operation) {
        case SiteOperation::backup:
            return {.title = QStringLiteral("Backing Up Site"), .progress = QStringLiteral("Starting backup...")};
        case SiteOperation::reset:
            return {.title = QStringLiteral("Resetting Site"), .progress = QStringLiteral("Starting reset...")};
        case SiteOperation::remove: break;
        }
        return {.title = QStringLiteral("Deleting Site"), .progress = QStringLiteral("Starting deletion...")};
    }
    SiteOperationView succeeded(SiteOperation operation, const QStringList& result) const
    {
        SiteOperationView next = *this;
        next.stage = Stage::succeeded;
        next.heading = operation == SiteOperation::backup  ? QStringLiteral("Backup Complete!")
                       : operation == SiteOperation::reset ? QStringLiteral("Reset Complete!")
                                                           : QStringLiteral("Deletion Complete!");
        next.lines = siteResultLines(result);
        return next;
    }
    SiteOperationView failed(const std::exception_ptr& failure) const
    {
        SiteOperationView next = *this;
        next.stage = Stage::failed;
        next.failure = failureAfterLead(QStringLiteral("Error: "), failure);
        return next;
    }
};

// What the controller asks of the dialog it serves.
class SiteOperationPort {
public:
    virtual ~SiteOperationPort() = default;
    virtual void redraw() = 0;
};

class SiteOperationController {
public:
    SiteOperationController(ProviderContainer& container, SiteOperation operation, Site site, bool createBackup,
                            SiteOperationPort& screen)
        : m_container(container),
          m_operation(operation),
          m_site(std::move(site)),
          m_createBackup(createBackup),
          m_screen(screen),
          m_view(SiteOperationView::starting(operation))
    {
    }

    SiteOperation operation() const { return m_operation; }
    const SiteOperationView& view() const { return m_view; }

    // Runs the operation to its end, also when `alive` is cancelled (the dialog went) meanwhile:
    // from then on nothing of the controller is touched, and the audit line is still written.
    QCoro::Task<void> run(CancellationToken alive)
    {
        ProviderContainer& container = m_container;
        const SiteOperation operation = m_operation;
        const QString siteName = m_site.name;
        // The repository is dropped when nothing holds it: the running work holds it to its end.
        const ProviderSubscription held =
            container.listen(siteCleanupRepositoryProvider, [](const SiteCleanupRepository&) {});
        SiteCleanupRepository& repository = container.read(siteCleanupRepositoryProvider);
        const SiteCleanupArgs args{.accountId = m_site.accountId,
                                   .createBackup = m_createBackup,
                                   .onProgress =
                                       [this, alive](const QString& text) {
                                           if (!alive)
                                               return;
                                           m_view.progress = text;
                                           m_screen.redraw();
                                       },
                                   .siteId = m_site.id};
        QStringList lines;
        try {
            if (operation == SiteOperation::backup)
                lines = backupSuccessLines(co_await repository.backupSiteToS3(args));
            else if (operation == SiteOperation::reset)
                lines = resetSuccessLines(co_await repository.resetSiteData(args));
            else
                lines = deleteSuccessLines(co_await repository.deleteSiteCompletely(args));
        } catch (...) {
            if (alive) {
                m_view = m_view.failed(std::current_exception());
                m_screen.redraw();
            }
            co_return;
        }
        // The site's own trail goes with it: the record stays in the operators' trail.
        if (operation != SiteOperation::backup)
            container.read(auditServiceProvider)
                .logEventFor({QString(), args.accountId},
                             operation == SiteOperation::reset ? AuditAction::siteReset : AuditAction::siteDeleted,
                             {{"siteId", args.siteId}, {"siteName", siteName}, {"byAdmin", true}},
                             QStringLiteral("SITE"), args.siteId);
        if (alive) {
            m_view = m_view.succeeded(operation, lines);
            m_screen.redraw();
        }
    }

private:
    ProviderContainer& m_container;
    SiteOperation m_operation;
    Site m_site;
    bool m_createBackup;
    SiteOperationPort& m_screen;
    SiteOperationView m_view;
};

}  // namespace brelvo
