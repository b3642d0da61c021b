#pragma once

// A stream of values for any number of listeners, on the one thread: what is added while nobody
// listens is dropped, and a listener that comes after the end hears only the end. A listening
// ends when its `Subscription` goes.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace brelvo {

template <typename T>
class Broadcast {
    struct State;

public:
    struct Listener {
        std::function<void(const T&)> onData;
        std::function<void(std::exception_ptr)> onError = {};
        std::function<void()> onDone = {};
    };

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept
        {
            cancel();
            m_state = std::move(other.m_state);
            m_id = other.m_id;
            return *this;
        }
        ~Subscription() { cancel(); }
        void cancel()
        {
            if (auto state = m_state.lock())
                state->listeners.erase(m_id);
            m_state.reset();
        }
        bool isActive() const
        {
            auto state = m_state.lock();
            return state && state->listeners.count(m_id) != 0;
        }

    private:
        friend class Broadcast;
        std::weak_ptr<State> m_state;
        int m_id = 0;
    };

    Broadcast() : m_state(std::make_shared<State>()) {}
    // One that has already ended.
    static std::shared_ptr<Broadcast> ended()
    {
        auto broadcast = std::make_shared<Broadcast>();
        broadcast->close();
        return broadcast;
    }

    Subscription listen(Listener listener)
    {
        Subscription subscription;
        if (m_state->closed) {
            if (listener.onDone)
                listener.onDone();
            return subscription;
        }
        subscription.m_state = m_state;
        subscription.m_id = ++m_state->nextId;
        m_state->listeners.emplace(subscription.m_id, std::move(listener));
        return subscription;
    }

    void add(const T& value)
    {
        each([&](Listener& listener) { listener.onData(value); });
    }
    void addError(std::exception_ptr error)
    {
        each([&](Listener& listener) {
            if (listener.onError)
                listener.onError(error);
        });
    }
    // Tells every listener the end, once, and lets them go.
    void close()
    {
        if (m_state->closed)
            return;
        m_state->closed = true;
        auto listeners = std::move(m_state->listeners);
        m_state->listeners.clear();
        for (auto& [id, listener] : listeners)
            if (listener.onDone)
                listener.onDone();
    }
    bool isClosed() const { return m_state->closed; }
    int listenerCount() const { return int(m_state->listeners.size()); }

private:
    struct State {
        std::map<int, Listener> listeners;
        int nextId = 0;
        bool closed = false;
    };

    // A listener may cancel itself or another while it is told.
    template <typename F>
    void each(F tell)
    {
        std::shared_ptr<State> state = m_state;
        std::vector<int> ids;
        for (const auto& [id, listener] : state->listeners)
            ids.push_back(id);
        for (int id : ids) {
            auto found = state->listeners.find(id);
            if (found == state->listeners.end())
                continue;
            Listener copy = found->second;
            tell(copy);
        }
    }

    std::shared_ptr<State> m_state;
};

}  // namespace brelvo
