#pragma once

#include "core/di/async_value.h"
#include "core/di/provider_consumer.h"

#include <QMetaType>
#include <QWidget>

#include <exception>
#include <functional>

class QVBoxLayout;

namespace brelvo {

class DebugLoggerService;

struct AsyncDataViewOptions {
    bool skipLoadingOnReload = false;   // inputs changed: keep showing what was there
    bool skipLoadingOnRefresh = true;   // the same inputs asked again
    bool skipError = false;             // a failure that still holds older data shows the data
};

// What the typed view shares: the content slot, the spinner and the standard error views.
class AsyncDataViewBase : public QWidget {
    Q_OBJECT
public:
    enum class Shows { nothing, loading, error, data };
    Shows shows() const { return m_shows; }
    QWidget* content() const { return m_content; }

protected:
    AsyncDataViewBase(DebugLoggerService* logger, AsyncDataViewOptions options, QWidget* parent);

    void logFailure(const char* typeName, const std::exception_ptr& error, bool holdsData);
    void showLoading();
    void showError(const std::exception_ptr& error, const std::function<QWidget*(std::exception_ptr)>& errorBuilder);
    void showData(QWidget* content);

    AsyncDataViewOptions m_options;

private:
    void replaceContent(QWidget* content, Shows shows);

    DebugLoggerService* m_logger;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    Shows m_shows = Shows::nothing;
};

// Shows an asynchronously loaded value: its data, a centred spinner while it loads, or its
// failure (the offline notice when the failure means offline). Every failure it is given is
// logged, also one kept through a new load.
template <typename T>
class AsyncDataView : public AsyncDataViewBase {
public:
    using DataBuilder = std::function<QWidget*(const T&)>;
    using ErrorBuilder = std::function<QWidget*(std::exception_ptr)>;

    AsyncDataView(DataBuilder data, DebugLoggerService* logger, AsyncDataViewOptions options = {},
                  ErrorBuilder error = {}, QWidget* parent = nullptr)
        : AsyncDataViewBase(logger, options, parent), m_data(std::move(data)), m_error(std::move(error))
    {
    }

    // Shows the provider's value now and after every change, for as long as `consumer` lives.
    template <typename P>
    void watch(ProviderConsumer& consumer, const P& provider)
    {
        consumer.watch(provider, [this](const AsyncValue<T>& value) { setValue(value); });
    }

    void setValue(const AsyncValue<T>& value)
    {
        const std::exception_ptr error = value.latestError();
        const T* data = value.latestValue();
        if (error)
            logFailure(QMetaType::fromType<T>().name(), error, data != nullptr);
        if (value.isLoading()) {
            const bool keepShowing = (value.isRefreshing() && m_options.skipLoadingOnRefresh)
                                     || (value.isReloading() && m_options.skipLoadingOnReload);
            if (!keepShowing) {
                showLoading();
                return;
            }
        }
        if (error && !(data && m_options.skipError))
            showError(error, m_error);
        else if (data)
            showData(m_data(*data));
        else
            showLoading();
    }

private:
    DataBuilder m_data;
    ErrorBuilder m_error;
};

}  // namespace brelvo
