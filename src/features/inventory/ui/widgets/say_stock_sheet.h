#pragma once

// The spoken stock sheet: the user says what was counted, or what went in the bin, and confirms
// the lines it heard. The stock screens open it; the count screens give it its body.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/services/stock/stock_voice_reader.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class DictationIntoBox;
class ProviderContainer;

struct SayStockInputs {
    QList<StockItem> items;           // those that may be matched
    bool wastage = false;             // what went in the bin, each with a reason
    QHash<QString, double> counted;   // item id → quantity already counted, in base units
};

// The sheet's body: the entry view (microphone, box, "Read it") until the reader answers, then
// the check view of the matched lines. `done` is told the kept lines when they are saved.
class SayStockSheet : public QWidget {
    Q_OBJECT
public:
    SayStockSheet(ProviderContainer& container, SayStockInputs inputs, std::function<void(QList<SpokenStock>)> done,
                  QWidget* parent = nullptr);
    ~SayStockSheet() override;

    QPlainTextEdit* box() const { return m_box; }
    QPushButton* micButton() const { return m_mic; }
    QPushButton* readButton() const { return m_read; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLine() const { return m_errorLine; }
    const std::optional<SpokenStockResult>& result() const { return m_result; }
    bool reading() const { return m_reading; }

    void read();
    void mic();
    void sayAgain();
    void setKeep(int line, bool keep);
    void setReason(int line, MovementReason reason);
    void save();

    // The save button's words for `kept` lines.
    static QString saveText(bool wastage, int kept);

private:
    QCoro::Task<void> runRead();
    QCoro::Task<void> runMic(bool recording);
    void redraw();
    void buildEntry();
    void buildCheck();
    int kept() const;

    ProviderContainer& m_container;
    SayStockInputs m_inputs;
    std::function<void(QList<SpokenStock>)> m_done;
    ProviderConsumer m_consumer;
    std::unique_ptr<DictationIntoBox> m_dictated;   // made on first use
    bool m_reading = false;
    std::optional<QString> m_errorText;
    std::optional<SpokenStockResult> m_result;

    QVBoxLayout* m_body = nullptr;
    QWidget* m_entry = nullptr;
    QWidget* m_check = nullptr;
    QPlainTextEdit* m_box = nullptr;
    QPushButton* m_mic = nullptr;
    QPushButton* m_read = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_errorLine = nullptr;
    QPushButton* m_save = nullptr;
    TaskScope m_tasks;
};

// The confirmed lines over `items`, or none when closed without confirming. In wastage mode the
// speech is read as what went in the bin. `counted` holds what was already counted per item id.
QCoro::Task<std::optional<QList<SpokenStock>>> showSayStockSheet(ProviderContainer& container, QWidget* context,
                                                                 QList<StockItem> items, bool wastage,
                                                                 QHash<QString, double> counted = {});

}  // namespace brelvo
