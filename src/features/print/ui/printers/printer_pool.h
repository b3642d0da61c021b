#pragma once

// Every printer of the shop once, with whether this device reaches it and what it prints for
// which registers: the printer side of the jobs the register cards show.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "features/print/services/setup/setup_cards_view.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;

namespace brelvo {

class ProviderContainer;

// The pool's column: a card per printer, each kept while its look reads the same; its taps
// start their flows in `tasks`.
class PrinterPool : public QWidget {
    Q_OBJECT
public:
    PrinterPool(ProviderContainer& container, TaskScope& tasks, QWidget* context);
    ~PrinterPool() override;

    void setLooks(const QList<PoolPrinterLook>& looks);
    QList<QWidget*> cards() const;

private:
    ProviderContainer& m_container;
    TaskScope& m_tasks;
    QPointer<QWidget> m_context;
    QLabel* m_empty = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, PoolPrinterLook>> m_cards;
};

}  // namespace brelvo
