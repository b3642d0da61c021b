#pragma once

#include <functional>
#include <map>
#include <memory>

namespace brelvo {

namespace detail {
struct CancellationState {
    bool cancelled = false;
    unsigned long long nextId = 0;
    std::map<unsigned long long, std::function<void()>> callbacks;
};
}  // namespace detail

// Ends a callback's registration with a token when it goes.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, unsigned long long id)
        : m_state(std::move(state)), m_id(id)
    {
    }
    CancellationRegistration(CancellationRegistration&& other) noexcept
        : m_state(std::move(other.m_state)), m_id(other.m_id)
    {
        other.m_state.reset();
    }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_state = std::move(other.m_state);
            m_id = other.m_id;
            other.m_state.reset();
        }
        return *this;
    }
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { reset(); }

    void reset()
    {
        if (auto state = m_state.lock())
            state->callbacks.erase(m_id);
        m_state.reset();
    }

private:
    std::weak_ptr<detail::CancellationState> m_state;
    unsigned long long m_id = 0;
};

// Work that may be overtaken (a rebuilt provider's run, a page that closed, a send that ran out
// of time) checks its token after each suspension and stops changing anything once it is
// cancelled. Work that waits on something it can abort (a network reply) registers a callback.
class CancellationToken {
public:
    CancellationToken() = default;   // never cancelled

    bool isCancelled() const { return m_state && m_state->cancelled; }
    explicit operator bool() const { return !isCancelled(); }

    // Runs `callback` once when the token is cancelled, at once when it already is; the
    // registration ends with the handle. A token that is never cancelled never calls it.
    [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const
    {
        if (!m_state)
            return {};
        if (m_state->cancelled) {
            callback();
            return {};
        }
        const auto id = m_state->nextId++;
        m_state->callbacks.emplace(id, std::move(callback));
        return CancellationRegistration(m_state, id);
    }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::CancellationState> m_state;
};

class CancellationSource {
public:
    CancellationSource() : m_state(std::make_shared<detail::CancellationState>()) {}

    CancellationToken token() const { return CancellationToken(m_state); }
    void cancel()
    {
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        // A callback may end other registrations; take them all first.
        auto callbacks = std::move(m_state->callbacks);
        m_state->callbacks.clear();
        for (auto& [id, callback] : callbacks)
            callback();
    }
    bool isCancelled() const { return m_state->cancelled; }

private:
    std::shared_ptr<detail::CancellationState> m_state;
};

}  // namespace brelvo
