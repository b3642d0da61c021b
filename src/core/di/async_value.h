#pragma once

#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

namespace brelvo {

// What a future- or stream-backed provider holds: still loading, a value, or the failure of
// its run.
template <typename T>
class AsyncValue {
public:
    AsyncValue() = default;   // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) { return AsyncValue(std::in_place_index<1>, std::move(value)); }
    static AsyncValue error(std::exception_ptr error) { return AsyncValue(std::in_place_index<2>, std::move(error)); }

    bool isLoading() const { return m_state.index() == 0; }
    bool hasValue() const { return m_state.index() == 1; }
    bool hasError() const { return m_state.index() == 2; }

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

private:
    template <std::size_t I, typename V>
    AsyncValue(std::in_place_index_t<I> index, V&& v) : m_state(index, std::forward<V>(v))
    {
    }

    std::variant<std::monostate, T, std::exception_ptr> m_state;
};

}  // namespace brelvo
