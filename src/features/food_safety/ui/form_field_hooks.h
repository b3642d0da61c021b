#pragma once

// What the form field editors take from features above food safety, each with a plain default
// so the editors build alone:
//
//   formFieldHooksProvider.supplierPickField   a form's supplier field   filled by the inventory module

#include "base/di/provider.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

class ProviderContainer;

struct SupplierFieldInputs {
    std::optional<QString> value;  // the stored name
    std::function<void(std::optional<QString>)> onChanged;
    QString label;
    std::optional<QString> error;
    QString key;
};

struct FormFieldHooks {
    // The pick-or-add box over the site's suppliers. The default is a plain name box.
    std::function<QWidget*(ProviderContainer& container, SupplierFieldInputs inputs, QWidget* parent)>
        supplierPickField;

    static FormFieldHooks defaults();
};

inline const Provider<FormFieldHooks> formFieldHooksProvider{[](Ref&) { return FormFieldHooks::defaults(); }};

}  // namespace brelvo
