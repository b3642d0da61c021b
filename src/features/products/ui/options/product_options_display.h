#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "features/products/ui/options/product_options_hooks.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;

namespace brelvo {

// A product's options as a flowing set of option buttons, and the one place where its option
// list is added to, edited, deleted from and reordered through the option dialog. It keeps no
// list of its own: the screen passes the new list back after each report.
class ProductOptionsDisplay : public OptionsDisplay {
    Q_OBJECT
public:
    ProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields, QWidget* parent = nullptr);

    void setFields(ProductOptionsDisplayFields fields) override;

    static bool hasWebNames(const ProductOption& option);
    // Opens the option dialog for `option`, or for a new option when none; ends when it closes.
    QCoro::Task<void> showEditDialog(std::optional<ProductOption> option);

private:
    void redraw();

    ProviderContainer& m_container;
    ProductOptionsDisplayFields m_fields;
    QWidget* m_iconHolder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
