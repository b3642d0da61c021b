#pragma once

// The stock side's supplier list as the form entry screen needs it when a record is filed: a
// supplier answer typed on a form joins the list, and the record keeps the list's spelling.
// The inventory binds it; without it the answer stays as typed.

#include "base/di/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class FormSupplierList {
public:
    virtual ~FormSupplierList() = default;
    // The listed name of the supplier answering to `name` (made active again when archived),
    // else of a new supplier of that name.
    virtual QCoro::Task<QString> findOrCreate(QString name) { co_return name; }
};

inline const Provider<FormSupplierList> formSupplierListProvider{
    [](Ref&) { return std::make_unique<FormSupplierList>(); }};

}  // namespace brelvo
