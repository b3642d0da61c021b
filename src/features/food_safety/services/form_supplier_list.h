#pragma once

// The stock side's supplier list as the form screens need it: when a record is filed, a supplier
// answer typed on a form joins the list, and the record keeps the list's spelling; the form
// builder fills its supplier drop-downs with the names. The inventory binds it; without it the
// answer stays as typed and the builder has no names.

#include "base/di/provider.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class FormSupplierList {
public:
    virtual ~FormSupplierList() = default;
    // The listed name of the supplier answering to `name` (made active again when archived),
    // else of a new supplier of that name.
    virtual QCoro::Task<QString> findOrCreate(QString name) { co_return name; }
    // Keeps the list loading while the handle lives.
    virtual std::shared_ptr<void> keepLoading() { return nullptr; }
    // The names of the suppliers that are not archived, in list order, as far as loaded.
    virtual QStringList loadedNames() const { return {}; }
};

inline const Provider<FormSupplierList> formSupplierListProvider{
    [](Ref&) { return std::make_unique<FormSupplierList>(); }};

}  // namespace brelvo
