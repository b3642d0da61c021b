#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace brelvo {

// What a future- or stream-backed provider holds: still loading, a value, or the failure of
// its run. A new run keeps what the previous one left (its value, or its failure while loading)
// so that a screen can go on showing it; a new value drops all of that.
template <typename T>
class AsyncValue {
public:
    // Why a run started after an earlier one: the provider was invalidated (the same inputs
    // asked again), or something it watches changed.
    enum class Rerun { none, refresh, reload };

    AsyncValue() = default;   // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) { return AsyncValue(std::in_place_index<1>, std::move(value)); }
    static AsyncValue error(std::exception_ptr error) { return AsyncValue(std::in_place_index<2>, std::move(error)); }

    // Loading again after `before`, keeping its value or failure.
    static AsyncValue loadingAgain(const AsyncValue& before, Rerun why)
    {
        AsyncValue next;
        next.m_rerun = why;
        if (const T* older = before.latestValue())
            next.m_older = *older;
        next.m_olderError = before.latestError();
        return next;
    }

    // This value, with what `before` held where this one is loading or failed and holds no
    // value of its own.
    AsyncValue keepingOlder(const AsyncValue& before) &&
    {
        if (hasValue())
            return std::move(*this);
        if (!m_older)
            if (const T* older = before.latestValue())
                m_older = *older;
        if (isLoading() && !m_olderError)
            m_olderError = before.latestError();
        return std::move(*this);
    }

    bool isLoading() const { return m_state.index() == 0; }
    bool hasValue() const { return m_state.index() == 1; }
    bool hasError() const { return m_state.index() == 2; }

    // Loading again while an earlier value or failure is kept, for each of the two reasons.
    bool isRefreshing() const { return isLoading() && m_rerun == Rerun::refresh && holdsEarlier(); }
    bool isReloading() const { return isLoading() && m_rerun == Rerun::reload && holdsEarlier(); }

    // The value; rethrows the run's failure, and refuses while loading.
    const T& value() const
    {
        if (hasError())
            std::rethrow_exception(std::get<2>(m_state));
        if (isLoading())
            throw std::logic_error("AsyncValue::value() while loading");
        return std::get<1>(m_state);
    }
    const T* valueOrNull() const { return std::get_if<1>(&m_state); }
    std::exception_ptr error() const { return hasError() ? std::get<2>(m_state) : nullptr; }

    // The value, or the last loaded one kept through a new run or a failure.
    const T* latestValue() const
    {
        if (const T* current = valueOrNull())
            return current;
        return m_older ? &*m_older : nullptr;
    }
    // The failure, or the one a new run keeps while it loads.
    std::exception_ptr latestError() const { return hasError() ? error() : (isLoading() ? m_olderError : nullptr); }

private:
    template <std::size_t I, typename V>
    AsyncValue(std::in_place_index_t<I> index, V&& v) : m_state(index, std::forward<V>(v))
    {
    }
    bool holdsEarlier() const { return m_older.has_value() || m_olderError != nullptr; }

    std::variant<std::monostate, T, std::exception_ptr> m_state;
    std::optional<T> m_older;
    std::exception_ptr m_olderError;
    Rerun m_rerun = Rerun::none;
};

}  // namespace brelvo
