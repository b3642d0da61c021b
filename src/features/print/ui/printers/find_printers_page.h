#pragma once

// The search of the local network for printers: which set-up printers answer from this device,
// the printers that answer but are not set up (to add, or to test), and, in its fixing mode, the
// new address of one set-up printer that stopped answering.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/model/printer_device.h"
#include "features/print/services/printers/find_printers_view.h"
#include "utils/network_tools.h"

#include <QDialog>
#include <QMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;

class FindPrintersPage : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<PrinterDevice>)>;

    FindPrintersPage(ProviderContainer& container, std::optional<PrinterDevice> fixing, Done done,
                     QWidget* parent = nullptr);

    QCoro::Task<void> search();
    bool searching() const { return m_searching; }
    const std::optional<PrinterDevice>& fixing() const { return m_fixing; }
    // Switches to fixing mode for a set-up printer, keeping what was found.
    void findIt(const PrinterDevice& printer);
    QCoro::Task<void> add(FoundDevice device);
    QCoro::Task<void> use(FoundDevice device);
    QCoro::Task<void> typeIt();
    AppBarFrame* appBar() const { return m_bar; }
    // Draws what changed now rather than on the next turn of the event loop.
    void redrawNow();

private:
    void setupSections(QVBoxLayout* sections);
    void setupSearchPanel(QVBoxLayout* sections);
    QWidget* buildRow(const SearchRowLook& look);
    void scheduleRedraw();

    ProviderContainer& m_container;
    std::optional<PrinterDevice> m_fixing;
    Done m_done;
    QMap<QString, FoundDevice> m_found;
    QStringList m_ownAddresses;
    QStringList m_ranges;
    int m_checked = 0;
    int m_toCheck = 0;
    bool m_searching = false;
    int m_run = 0;
    bool m_redrawDue = false;
    AppBarFrame* m_bar = nullptr;
    QLabel* m_explanation = nullptr;
    QFrame* m_searched = nullptr;  // the line once the search ended
    QWidget* m_offlineMark = nullptr;
    QWidget* m_searchedMark = nullptr;
    QLabel* m_summary = nullptr;
    QFrame* m_searchCard = nullptr;  // the card while it runs
    QLabel* m_network = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_answers = nullptr;
    QWidget* m_setUpHeader = nullptr;
    QLabel* m_noneSetUp = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, SearchRowLook>> m_setUpRows;
    QWidget* m_stillLooking = nullptr;
    QLabel* m_noneFound = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, SearchRowLook>> m_foundRows;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

// "Name this printer": the trimmed name, or none.
class PrinterNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterNameDialog(QWidget* parent);
    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    const std::optional<QString>& name() const { return m_name; }

private:
    void tryAdd();

    QLineEdit* m_field = nullptr;
    QPushButton* m_add = nullptr;
    std::optional<QString> m_name;
};

QCoro::Task<std::optional<QString>> askPrinterName(QWidget* context);

// Opens the page over the window; the printer added or changed, or none on Back.
QCoro::Task<std::optional<PrinterDevice>> showFindPrinters(QWidget* context, ProviderContainer& container,
                                                           std::optional<PrinterDevice> fixing = std::nullopt);

}  // namespace brelvo
