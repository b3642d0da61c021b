#pragma once

// One print job of the print setup, created or edited: its printers, the registers it serves,
// the categories a docket takes, whether it prints, and the wording on the paper. An edited job
// may head a group of identical jobs on one printer, which are saved together.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/model/print_setup.h"
#include "features/print/services/setup/print_job_controller.h"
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

class PrintJobDialog : public QDialog, private PrintJobScreenPort {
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
    const std::optional<QString>& logo() const { return m_controller.logo(); }
    QPushButton* logoButton() const { return m_logoButton; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<PrintJob>& saved() const { return m_saved; }
    bool previewBeside() const { return m_beside; }

    QCoro::Task<void> pickLogo();
    QCoro::Task<void> save();
    QCoro::Task<void> removeJob();

private:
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
    // PrintJobScreenPort
    void redraw() override;
    void redrawPreview() override;
    void tell(const QString& sentence) override;
    PrintJobWording wording() const override;
    void close(std::optional<PrintJob> saved) override;
    QCoro::Task<std::optional<PrinterDevice>> findPrinter() override;

    ProviderContainer& m_container;
    PrintJobController m_controller;
    PrintJobKind m_kind;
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
};

// The saved job, or none when cancelled, dismissed or removed.
QCoro::Task<std::optional<PrintJob>> showPrintJobDialog(QWidget* context, ProviderContainer& container,
                                                        PrintJobDialogArgs args);

}  // namespace brelvo
