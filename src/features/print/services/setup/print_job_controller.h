#pragma once

// What the print job dialog has chosen and every action behind its buttons: a printer or
// register ticked, a new printer found, the logo picked and converted, the job saved (with the
// rest of its group and the receipt jobs that give registers up to it) or removed. Widget-free:
// the dialog shows `view()` and the choices, keeps the typed wording, and answers what the
// controller asks through `PrintJobScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/async/on_worker.h"
#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/print/model/print_setup.h"
#include "features/print/services/documents/receipt_logo.h"
#include "features/print/services/setup/print_job_view.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/print_setup_repository.h"
#include "features/print/services/setup/print_when_paid.h"
#include "features/settings/model/site.h"
#include "features/settings/services/pub_media_service.h"
#include "utils/error_handlers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <optional>

namespace brelvo {

struct PrintJobDialogArgs {
    PrintJobKind kind = PrintJobKind::receipt;  // for a new job
    std::optional<PrintJob> job;                // the job to edit
    QStringList forRegisters;
    QStringList forPrinters;
    QList<PrintJob> siblings;  // the rest of the group `job` heads
};

// The product's own web address, which older setups stored as the receipt's link: it counts as none.
inline constexpr const char* kProductWebAddress = "https://brelvo.app";

// The jobs of the group to save for an edit: each takes the edited job's wording and state, and
// the registers are shared out among them. `registers` empty: every register.
QList<PrintJob> sharedGroup(const PrintJob& edited, const QList<PrintJob>& group, const QStringList& registers);
// The other receipt jobs that give up registers to a saved receipt job serving `registerIds`.
QList<PrintJob> receiptsLettingGo(const PrintSetup& setup, const std::optional<Site>& site,
                                  const QStringList& registerIds, const QStringList& groupIds);

// The wording as typed in the dialog.
struct PrintJobWording {
    QString heading;  // a docket's
    QString title;
    QString header;
    QString footer;
    QString gst;   // a receipt's
    QString link;  // a receipt's own link
};

// What the controller asks of the dialog it serves.
class PrintJobScreenPort {
public:
    virtual ~PrintJobScreenPort() = default;
    // The choices changed (a printer found, the setup changed).
    virtual void redraw() = 0;
    // The logo changed.
    virtual void redrawPreview() = 0;
    virtual void tell(const QString& sentence) = 0;
    virtual PrintJobWording wording() const = 0;
    // Closes the dialog, handing back the saved job; none when removed.
    virtual void close(std::optional<PrintJob> saved) = 0;
    virtual QCoro::Task<std::optional<PrinterDevice>> findPrinter() = 0;
};

class PrintJobController {
public:
    PrintJobController(ProviderContainer& container, PrintJobDialogArgs args, PrintJobScreenPort& screen)
        : m_container(container),
          m_kind(args.job ? args.job->kind : args.kind),
          m_args(std::move(args)),
          m_screen(screen),
          m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "PrintJobDialog"); })
    {
        load();
    }

    PrintJobKind kind() const { return m_kind; }
    const std::optional<PrintJob>& editing() const { return m_args.job; }
    const QStringList& printers() const { return m_printers; }
    const QStringList& registers() const { return m_registers; }
    const QStringList& categories() const { return m_categories; }
    bool on() const { return m_on; }
    const std::optional<QString>& logo() const { return m_logo; }
    int linesAtTop() const { return m_linesAtTop; }
    bool qrIsLink() const { return m_qrIsLink; }

    const std::optional<PrintTemplate>& storedTemplate() const
    {
        static const std::optional<PrintTemplate> none;
        return m_args.job ? m_args.job->printTemplate : none;
    }
    // The job's own link for its QR code; the product's address counts as none.
    QString ownLink() const
    {
        const std::optional<PrintTemplate>& stored = storedTemplate();
        QString link = stored && stored->qrCode ? *stored->qrCode : QString();
        if (link == QLatin1String(kProductWebAddress))
            link.clear();
        return link;
    }

    PrintJobView view() const
    {
        return printJobView(m_container.read(printSetupNowProvider), loadedSite(m_container.read(currentSiteProvider)),
                            m_kind, m_printers, m_registers);
    }

    void setPrinter(const QString& id, bool chosen) { choose(m_printers, id, chosen); }
    void setRegister(const QString& id, bool chosen) { choose(m_registers, id, chosen); }
    void setCategories(QStringList ids) { m_categories = std::move(ids); }
    void setOn(bool on) { m_on = on; }
    void setLinesAtTop(int lines) { m_linesAtTop = lines; }
    void setQrIsLink(bool link) { m_qrIsLink = link; }
    void removeLogo() { m_logo.reset(); }

    // Finds a printer on the network and ticks it.
    void addNewPrinter()
    {
        m_tasks.start([this](CancellationToken alive) -> QCoro::Task<void> {
            const std::optional<PrinterDevice> found = co_await m_screen.findPrinter();
            if (alive.isCancelled() || !found)
                co_return;
            m_printers << found->id;
            m_screen.redraw();
        });
    }

    // A picture from the gallery, as it prints.
    QCoro::Task<void> pickLogo()
    {
        const CancellationToken alive = m_tasks.token();
        QCoro::Task<std::optional<QByteArray>> picking =
            m_container.read(pubMediaServiceProvider).pickImageBytes(ImageSource::gallery);
        const std::optional<QByteArray> bytes = co_await std::move(picking);
        if (alive.isCancelled() || !bytes)
            co_return;
        // Decoding, scaling and dithering a picture of any size: off the interface thread.
        QCoro::Task<std::optional<QString>> converting =
            onWorker([picked = *bytes] { return ReceiptLogo::fromPicked(picked); });
        const std::optional<QString> logo = co_await std::move(converting);
        if (alive.isCancelled())
            co_return;
        if (!logo) {
            m_screen.tell(QStringLiteral("That file is not a picture we can use."));
            co_return;
        }
        m_logo = logo;
        m_screen.redrawPreview();
    }

    PrintTemplate templateToSave(const PrintJobWording& typed) const
    {
        PrintTemplate made;
        made.title = blankIsNone(typed.title);
        made.header = blankIsNone(typed.header);
        made.footer = blankIsNone(typed.footer);
        if (m_kind == PrintJobKind::receipt) {
            const QString link = typed.link.trimmed();
            if (m_qrIsLink && !link.isEmpty())
                made.qrCode = link;
            const QString gst = typed.gst.trimmed();
            if (!gst.isEmpty())
                made.gstNumber = gst;
            made.logo = m_logo;
        } else {
            made.linesAtTop = m_linesAtTop;
            if (m_args.job && m_args.job->printTemplate)
                made.qrCode = m_args.job->printTemplate->qrCode;
        }
        return made;
    }

    // Saves the job (and the rest of its group, and the receipt jobs that give it their
    // registers), then closes the dialog with it.
    QCoro::Task<void> save()
    {
        const CancellationToken alive = m_tasks.token();
        ProviderContainer& container = m_container;
        const PrintJob job = jobToSave(m_screen.wording());
        const bool creating = !m_args.job;
        PrintSetupRepository& repository = container.read(printSetupRepositoryProvider);
        QStringList groupIds;
        for (const PrintJob& member : m_group)
            groupIds << member.id;
        if (m_args.siblings.isEmpty()) {
            QCoro::Task<void> saving = repository.saveJob(job, creating);
            co_await std::move(saving);
        } else {
            for (const PrintJob& member : sharedGroup(job, m_group, m_registers)) {
                QCoro::Task<void> saving = repository.saveJob(member, false);
                co_await std::move(saving);
            }
        }
        if (job.kind == PrintJobKind::receipt && job.on) {
            const QList<PrintJob> giving =
                receiptsLettingGo(container.read(printSetupNowProvider),
                                  loadedSite(container.read(currentSiteProvider)), job.registerIds,
                                  groupIds.isEmpty() ? QStringList{job.id} : groupIds);
            for (const PrintJob& other : giving) {
                QCoro::Task<void> saving = repository.saveJob(other, false);
                co_await std::move(saving);
            }
        }
        if (alive.isCancelled())
            co_return;
        m_screen.close(job);
    }

    // Removes the job and the rest of its group, then closes the dialog.
    QCoro::Task<void> remove()
    {
        const CancellationToken alive = m_tasks.token();
        PrintSetupRepository& repository = m_container.read(printSetupRepositoryProvider);
        for (PrintJob member : m_group) {
            member.removed = true;
            QCoro::Task<void> saving = repository.saveJob(member, false);
            co_await std::move(saving);
        }
        if (alive.isCancelled())
            co_return;
        m_screen.close(std::nullopt);
    }

    TaskScope& tasks() { return m_tasks; }

private:
    static std::optional<QString> blankIsNone(const QString& text)
    {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        return text;
    }

    static void choose(QStringList& list, const QString& id, bool chosen)
    {
        if (chosen)
            list << id;
        else
            list.removeAll(id);
    }

    // What the dialog starts from: the edited job and its group, or the printers and registers asked for.
    void load()
    {
        const std::optional<PrintJob>& job = m_args.job;
        if (job) {
            m_group << *job << m_args.siblings;
            m_printers = job->printerIds;
            bool every = false;
            for (const PrintJob& member : m_group) {
                every = every || member.registerIds.isEmpty();
                for (const QString& id : member.registerIds)
                    if (!m_registers.contains(id))
                        m_registers << id;
            }
            if (every)
                m_registers.clear();
            m_categories = job->categories;
            m_on = job->on;
            if (job->printTemplate) {
                m_logo = job->printTemplate->logo;
                m_linesAtTop = static_cast<int>(job->printTemplate->linesAtTop);
            }
        } else {
            m_printers = m_args.forPrinters;
            m_registers = m_args.forRegisters;
        }
        m_qrIsLink = !ownLink().isEmpty();
    }

    PrintJob jobToSave(const PrintJobWording& typed) const
    {
        const std::optional<PrintJob>& existing = m_args.job;
        const QString name = m_kind == PrintJobKind::docket    ? typed.heading.trimmed()
                             : existing                        ? existing->name
                             : m_kind == PrintJobKind::receipt ? QStringLiteral("Receipts")
                                                               : QStringLiteral("Labels");
        PrintJob job = existing ? *existing : PrintJob::create(m_kind, name);
        job.name = name;
        job.printerIds = m_printers;
        job.registerIds = m_kind == PrintJobKind::label ? QStringList() : m_registers;
        job.categories = m_kind == PrintJobKind::docket ? m_categories : QStringList();
        job.on = m_on;
        if (m_kind == PrintJobKind::label)
            job.printTemplate.reset();
        else
            job.printTemplate = templateToSave(typed);
        if (!existing && m_kind != PrintJobKind::label)
            job.autoPrint = autoFor(job, whenPaidNow(m_container));
        return job;
    }

    ProviderContainer& m_container;
    PrintJobKind m_kind;
    PrintJobDialogArgs m_args;
    PrintJobScreenPort& m_screen;
    QList<PrintJob> m_group;
    QStringList m_printers;
    QStringList m_registers;
    QStringList m_categories;
    bool m_on = true;
    std::optional<QString> m_logo;
    int m_linesAtTop = 0;
    bool m_qrIsLink = false;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
