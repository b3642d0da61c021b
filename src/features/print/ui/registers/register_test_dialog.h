#pragma once

// The register and shop test as staff see it: a confirmation, then the report filling in live
// (the verdict, each register's setup and card terminal, each printer with a Yes or No for its
// slip, and the network search), the copy for support, and the audit record of each test.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/model/register_test_report.h"
#include "features/print/services/setup/register_test_view.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace brelvo {

class ProviderContainer;

// One audit event of the test: "registerTested" with its number, the register, where it ran
// from, the problems, whether the network search had ended and the whole report.
void logRegisterTest(ProviderContainer& container, const RegisterTestReport& report);

class RegisterTestDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;

    // Starts the test on `container` (the application's, so it outlives the dialog).
    RegisterTestDialog(ProviderContainer& container, std::optional<Register> till, QWidget* parent);
    ~RegisterTestDialog() override;

    const std::shared_ptr<RegisterTestReport>& report() const { return m_report; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* copyButton() const { return m_copy; }
    // The Yes or No of a sent slip's printer, by printer id.
    QPushButton* answerButton(const QString& printerId, bool printed) const;
    void redraw();
    void done(int result) override;
    void reject() override {}  // only Done closes it

private:
    void copy();
    QWidget* buildLine(const RegisterTestLine& line);
    QWidget* answerButtons(const RegisterTestLine& line);

    ProviderContainer& m_container;
    std::optional<Register> m_till;
    std::shared_ptr<RegisterTestReport> m_report;
    std::unique_ptr<KeyedLooks<QWidget, RegisterTestLine>> m_lines;
    QPushButton* m_done = nullptr;
    QPushButton* m_copy = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// The confirmation's title, text and start button for the register, or the shop without one.
struct TestConfirmation {
    QString title;
    QString text;
    QString start;
};
TestConfirmation testConfirmation(const QList<PrinterDevice>& slipPrinters, const std::optional<Register>& till);

// Confirm, then show the test; complete when the dialog closes, or at once when declined.
QCoro::Task<void> showRegisterTest(QWidget* context, ProviderContainer& container, Register till);
QCoro::Task<void> showShopTest(QWidget* context, ProviderContainer& container);

}  // namespace brelvo
