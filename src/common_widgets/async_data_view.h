#pragma once

#include "base/di/async_value.h"
#include "base/di/provider_consumer.h"

#include <QMetaType>
#include <QWidget>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>

class QVBoxLayout;

namespace brelvo {

class DebugLoggerService;

struct AsyncDataViewOptions {
    bool skipLoadingOnReload = false;   // inputs changed: keep showing what was there
    bool skipLoadingOnRefresh = true;   // the same inputs asked again
    bool skipError = false;             // a failure that still holds older data shows the data
};

// What an AsyncDataView shows its data in: a widget that takes each new value in place, so what
// the user scrolled, selected, focused or half typed survives a refresh.
template <typename C, typename T>
concept DataContent = std::derived_from<C, QWidget> && requires(C& content, const T& value) {
    content.setData(value);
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
    std::exception_ptr m_shownError;
    Shows m_shows = Shows::nothing;
};

// Shows an asynchronously loaded value: its data, a centred spinner while it loads, or its
// failure (the offline notice when the failure means offline). Every failure it is given is
// logged, also one kept through a new load.
//
// The content is built once each time the view turns to data (from nothing, loading or an
// error); every later value goes to the same content's `setData`:
//   AsyncDataView<QList<Order>> orders([this] { return new OrderList(m_container); }, logger);
//   orders.watch(m_consumer, ordersProvider);   // OrderList::setData(const QList<Order>&)
template <typename T>
class AsyncDataView : public AsyncDataViewBase {
public:
    using ErrorBuilder = std::function<QWidget*(std::exception_ptr)>;

    template <typename Build>
        requires DataContent<std::remove_pointer_t<std::invoke_result_t<Build&>>, T>
    AsyncDataView(Build build, DebugLoggerService* logger, AsyncDataViewOptions options = {}, ErrorBuilder error = {},
                  QWidget* parent = nullptr)
        : AsyncDataViewBase(logger, options, parent), m_build([build = std::move(build)]() mutable -> QWidget* {
              return build();
          }),
          m_update([](QWidget& content, const T& value) {
              static_cast<std::remove_pointer_t<std::invoke_result_t<Build&>>&>(content).setData(value);
          }),
          m_error(std::move(error))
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
        if (error && !(data && m_options.skipError)) {
            showError(error, m_error);
        } else if (data) {
            if (shows() == Shows::data && value.isLoading())
                return;   // the older value the content already holds
            if (shows() != Shows::data)
                showData(m_build());
            m_update(*content(), *data);
        } else {
            showLoading();
        }
    }

private:
    std::function<QWidget*()> m_build;
    std::function<void(QWidget&, const T&)> m_update;
    ErrorBuilder m_error;
};

}  // namespace brelvo
