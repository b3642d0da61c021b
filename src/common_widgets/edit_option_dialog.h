#pragma once

// The add/edit dialog of one product option, as the options display opens it. The till's
// screens provide the dialog itself.

#include "base/di/provider.h"
#include "features/products/model/product_option.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace brelvo {

struct EditOptionDialogArgs {
    std::optional<ProductOption> option;   // none: a new option
    QList<ProductOption> options;          // the product's list as it stands in the dialog
    QString productId;
    std::function<void(const ProductOption&)> onSave;
    // Existing options only; empty otherwise.
    std::function<void(const QString& optionId)> onDelete;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    bool allowDelete = false;
    bool allowEditFullProduct = false;
};

class EditOptionDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Shows the dialog again with new arguments (after a move), keeping what the form holds.
    virtual void rebuild(const EditOptionDialogArgs& args) = 0;
};

class EditOptionDialogFactory {
public:
    virtual ~EditOptionDialogFactory() = default;
    virtual EditOptionDialog* create(const EditOptionDialogArgs& args, QWidget* parent) = 0;
};

inline const Provider<EditOptionDialogFactory> editOptionDialogFactoryProvider{
    MustOverride{"EditOptionDialogFactory comes with the till screens"}};

}  // namespace brelvo
