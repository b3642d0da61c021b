#pragma once

#include "base/di/async_value.h"

#include <QWidget>

#include <exception>

namespace brelvo {

class TaskScope;

// For screens' listeners on a form's state: a value that failed is shown in the standard error
// alert ("Error", its text, "OK"); loading or a value shows nothing.
struct AsyncDataAlerts {
    template <typename T>
    static void showAlertDialogOnError(const AsyncValue<T>& value, QWidget* context, TaskScope& tasks)
    {
        if (value.hasError())   // never while loading, even when a new run keeps an old failure
            showErrorAlert(value.error(), context, tasks);
    }

    // Starts the alert in `tasks`, the scope of the screen that shows it, and returns; it stays
    // up until staff close it.
    static void showErrorAlert(const std::exception_ptr& error, QWidget* context, TaskScope& tasks);
};

}  // namespace brelvo
