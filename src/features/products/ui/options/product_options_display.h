#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_widgets.h"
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
    const ProductOptionsDisplayFields& fields() const { return m_fields; }

    static bool hasWebNames(const ProductOption& option);
    // Opens the option dialog for `option`, or for a new option when none; ends when it closes.
    QCoro::Task<void> showEditDialog(std::optional<ProductOption> option);

private:
    // What one button shows and offers; a button whose look stays is kept through new fields.
    struct ButtonLook {
        QString key;
        bool addButton = false;  // "Add Option", after the options
        ProductOption option{};
        QStringList chosen{};  // the selected ids that are the option's or its choices'
        std::optional<double> price{};
        bool readOnly = false;
        bool showEdit = false;
        bool longPress = false;
        std::optional<double> amountFieldWidth{};
        bool onlineMode = false;
        bool hasWebNames = false;
        bool toggleOnline = false;
        bool toggleChoiceOnline = false;
        bool setAllChoicesOnline = false;
        bool editWebNames = false;
        bool toggleMustChoose = false;
        bool operator==(const ButtonLook&) const = default;
    };

    void redraw();
    QList<ButtonLook> buttonLooks() const;
    QWidget* makeButton(const ButtonLook& look);

    ProviderContainer& m_container;
    ProductOptionsDisplayFields m_fields;
    QWidget* m_iconHolder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    std::optional<KeyedLooks<QWidget, ButtonLook>> m_buttons;  // of m_content
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
