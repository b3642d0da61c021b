#pragma once

#include "common_widgets/mod_button.h"
#include "base/di/provider_container.h"
#include "features/products/model/product.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

struct ProductOptionsDisplayFields {
    Product product;
    std::optional<QList<ProductOption>> selectedOptions;
    std::optional<double> price;
    bool readOnly = false;
    bool editable = false;
    std::function<void(const ModButtonValChange&)> onOptionChanged;
    // The product's whole new option list after any change made here; empty: no editing.
    std::function<void(const QList<ProductOption>&)> onOptionsChanged;
    std::function<QWidget*(QWidget* parent)> icon;   // drawn centred behind the buttons
    std::optional<double> amountFieldWidth;
    bool allowDelete = false;
    bool allowEditFullProduct = false;
    bool onlineMode = false;
    std::function<void(const ProductOption& option, bool show)> onToggleOnline;
    std::function<void(const ProductOption& group, const ProductOption& choice, bool show)> onToggleChoiceOnline;
    std::function<void(const ProductOption& group, bool show)> onSetAllChoicesOnline;
    std::function<void(const ProductOption& option)> onEditWebNames;
    std::function<void(const ProductOption& group, bool mustChoose)> onToggleMustChoose;
};

// A product's options as a flowing set of option buttons, and the one place where its option
// list is added to, edited, deleted from and reordered through the option dialog. It keeps no
// list of its own: the screen passes the new list back after each report.
class ProductOptionsDisplay : public QWidget {
    Q_OBJECT
public:
    ProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields,
                          QWidget* parent = nullptr);

    void setFields(ProductOptionsDisplayFields fields);

    static bool hasWebNames(const ProductOption& option);
    // Opens the option dialog for `option`, or for a new option when none; ends when it closes.
    QCoro::Task<void> showEditDialog(std::optional<ProductOption> option);

private:
    void redraw();

    ProviderContainer& m_container;
    ProductOptionsDisplayFields m_fields;
    QWidget* m_content = nullptr;
};

}  // namespace brelvo
