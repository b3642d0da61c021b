#pragma once

// A product's options display, as the catalogue and the till show it, and the hooks it is drawn
// and edited through: the control of one option and the add/edit dialog of one option, which the
// till's screens provide (the pos module fills both).

#include "base/di/provider.h"
#include "features/products/model/product.h"
#include "features/products/model/product_option.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

// What one tap or typed amount changed. `previousValue` is the value set before (or the tapped
// one when none was), `newValue` none when the tap cleared it; for an amount option both are
// the option's id and `amount` is what was typed (none when empty or not a number).
struct ModButtonValChange {
    QString previousValue;
    std::optional<QString> newValue;
    std::optional<double> amount;

    bool operator==(const ModButtonValChange&) const = default;
};

struct ModButtonArgs {
    ProductOption option;
    std::optional<QList<ProductOption>> selectedOptions;  // only their ids are read
    std::optional<double> price;                          // first amount of an amount option
    std::function<void(const ModButtonValChange&)> onOptionChanged;
    bool readOnly = false;
    bool showEdit = false;
    std::function<void()> onEdit;
    std::function<void()> onLongPress;  // empty: a long press does nothing
    std::optional<double> amountFieldWidth;
    bool onlineMode = false;
    bool showOnline = true;
    bool hasWebNames = false;
    // Online mode only; each empty when the display has no such action.
    std::function<void()> onToggleOnline;
    std::function<void(const ProductOption& choice)> onToggleChoiceOnline;
    std::function<void(bool show)> onSetAllChoicesOnline;
    std::function<void()> onEditWebNames;
    std::function<void()> onToggleMustChoose;  // groups only
};

class ModButtonFactory {
public:
    virtual ~ModButtonFactory() = default;
    virtual QWidget* create(ModButtonArgs args, QWidget* parent) = 0;
};

inline const Provider<ModButtonFactory> modButtonFactoryProvider{
    MustOverride{"ModButtonFactory comes with the till screens"}};

struct EditOptionDialogArgs {
    std::optional<ProductOption> option;  // none: a new option
    QList<ProductOption> options;         // the product's list as it stands in the dialog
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

struct ProductOptionsDisplayFields {
    Product product;
    std::optional<QList<ProductOption>> selectedOptions;
    std::optional<double> price;
    bool readOnly = false;
    bool editable = false;
    std::function<void(const ModButtonValChange&)> onOptionChanged;
    // The product's whole new option list after any change made here; empty: no editing.
    std::function<void(const QList<ProductOption>&)> onOptionsChanged;
    std::function<QWidget*(QWidget* parent)> icon;  // drawn centred behind the buttons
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

// The options display as other features' screens place it (the till's line drawer).
class OptionsDisplay : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setFields(ProductOptionsDisplayFields fields) = 0;
};

OptionsDisplay* makeProductOptionsDisplay(ProviderContainer& container, ProductOptionsDisplayFields fields,
                                          QWidget* parent = nullptr);

}  // namespace brelvo
