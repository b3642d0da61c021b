#pragma once

// One print job of the print setup, created or edited: its printers, the registers it serves,
// the categories a docket takes, whether it prints, and the wording on the paper. An edited job
// may head a group of identical jobs on one printer, which are saved together.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/model/print_setup.h"
#include "features/print/services/setup/print_job_view.h"
#include "features/settings/model/site.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class PosChip;
class PosSwitch;
class ProviderContainer;
class ReceiptWordingPreview;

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

class PrintJobDialog : public QDialog {
    Q_OBJECT
public:
    PrintJobDialog(ProviderContainer& container, PrintJobDialogArgs args, QWidget* parent);

    QLineEdit* headingField() const { return m_heading; }
    PosChip* printerChip(const QString& printerId) const;
    PosChip* registerChip(const QString& registerId) const;
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* headerField() const { return m_header; }
    QPlainTextEdit* footerField() const { return m_footer; }
    QLineEdit* gstField() const { return m_gst; }
    QWidget* wordingBody() const { return m_wordingBody; }
    ReceiptWordingPreview* preview() const { return m_preview; }
    QLabel* logoView() const { return m_logoView; }
    const std::optional<QString>& logo() const { return m_logo; }
    QPushButton* logoButton() const { return m_logoButton; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<PrintJob>& saved() const { return m_saved; }
    bool previewBeside() const { return m_beside; }

    QCoro::Task<void> pickLogo();
    QCoro::Task<void> save();
    QCoro::Task<void> removeJob();

private:
    void loadJob();
    const std::optional<PrintTemplate>& storedTemplate() const;
    QString ownLink() const;
    void setupDocketHeading(QVBoxLayout* content);
    void setupChoices(QVBoxLayout* content);
    void setupCategories(QVBoxLayout* content);
    void setupOnSwitch(QVBoxLayout* content);
    void setupWording(QVBoxLayout* content);
    void setupDocketSpace(QVBoxLayout* fields);
    void setupLogo(QVBoxLayout* fields);
    void setupWordingFields(QVBoxLayout* fields);
    void setupQrCode(QVBoxLayout* fields);
    void setupActions(QHBoxLayout* actions);
    PrintJobView view() const;
    void redraw();
    void redrawPreview();
    void toggle(QStringList& list, const QString& id, bool on);
    PrintTemplate templateToSave() const;

    ProviderContainer& m_container;
    PrintJobKind m_kind;
    PrintJobDialogArgs m_args;
    QList<PrintJob> m_group;
    QStringList m_printers;
    QStringList m_registers;
    QStringList m_categories;
    bool m_on = true;
    std::optional<QString> m_logo;
    int m_linesAtTop = 0;
    bool m_qrIsLink = false;
    bool m_beside = false;
    // The printers and registers to choose from, a chip each, kept in place as the setup changes.
    std::optional<KeyedWidgets<PosChip>> m_printerChips;
    QPushButton* m_newPrinter = nullptr;
    QWidget* m_registersSection = nullptr;
    std::optional<KeyedWidgets<PosChip>> m_registerChips;
    QLineEdit* m_heading = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_header = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QLineEdit* m_gst = nullptr;
    QLineEdit* m_link = nullptr;
    QWidget* m_linkRow = nullptr;
    QLabel* m_qrNote = nullptr;
    QComboBox* m_space = nullptr;
    QWidget* m_wordingBody = nullptr;
    ReceiptWordingPreview* m_preview = nullptr;
    QLabel* m_logoView = nullptr;
    QWidget* m_logoPanel = nullptr;
    QLabel* m_logoNote = nullptr;
    QPushButton* m_logoButton = nullptr;
    QPushButton* m_logoRemove = nullptr;
    QPushButton* m_save = nullptr;
    std::optional<PrintJob> m_saved;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

// The saved job, or none when cancelled, dismissed or removed.
QCoro::Task<std::optional<PrintJob>> showPrintJobDialog(QWidget* context, ProviderContainer& container,
                                                        PrintJobDialogArgs args);

}  // namespace brelvo
