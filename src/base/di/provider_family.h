/*
 * Makes providers on demand, one per argument, and keeps them in the family. A lookup that misses
 * has the derived class build a member whose builder refers to the stored key, then stamps the
 * member with the family and that key. An override works from the stamp: its factory reads the
 * argument back from the member and uses the replacement builder in place of the family's own.
 */
#pragma once

#include "future_provider.h"
#include "provider.h"

#include <QHashFunctions>

#include <unordered_map>
#include <vector>

namespace brelvo {

namespace detail {

template <typename Arg>
struct ArgumentHash {
    // A type with no enabled std::hash fails the requires test and goes to qHash. Equal arguments
    // must hash alike, or one argument could get two providers with separate state.
    std::size_t operator()(const Arg& argument) const
    {
        if constexpr (requires { std::hash<Arg>{}(argument); })
            return std::hash<Arg>{}(argument);
        else
            return qHash(argument);
    }
};

}  // namespace detail

// One provider per argument: `customerByIdProvider(id)` is a provider like any other, the same
// object for equal arguments. Members live as long as the family; their values live in each
// container as the family's lifetime says.
template <typename P, typename Arg>
class FamilyBase {
public:
    FamilyBase(const FamilyBase&) = delete;
    FamilyBase& operator=(const FamilyBase&) = delete;
    virtual ~FamilyBase() = default;

    const P& operator()(const Arg& argument) const
    {
        auto found = m_members.find(argument);
        if (found == m_members.end()) {
            found = m_members.emplace(argument, nullptr).first;
            // Keys of an unordered_map never move, so members may keep a reference to theirs.
            const Arg& stable = found->first;
            // The member's builder keeps this reference, so it gets the stored key and not
            // `argument`, which may be a temporary of the caller.
            found->second = makeMember(stable);
            ProviderBase& member = *found->second;
            // Matches the target that overrideWith passes: both are the family's address as a void
            // pointer.
            member.m_family = this;
            member.m_familyArgument = &stable;
        }
        return *found->second;
    }

    // Drops the value of every member the container holds, as `invalidate` does for one.
    void invalidateAll(ProviderContainer& container) const
    {
        // A rebuild may add members, so the ones to drop are taken first.
        std::vector<const P*> held;
        for (const auto& [argument, member] : m_members) {
            if (container.exists(*member))
                held.push_back(member.get());
        }
        // Members are never erased, so these pointers stay valid while rebuilds insert more.
        // Members added meanwhile are not invalidated.
        for (const P* member : held)
            container.invalidate(*member);
    }

protected:
    explicit FamilyBase(bool autoDispose) : m_autoDispose(autoDispose) {}
    virtual std::unique_ptr<P> makeMember(const Arg& argument) const = 0;
    // Works only for members stamped by operator() of a family with this same Arg; a provider
    // outside a family has a null argument.
    static const Arg& argumentOf(const ProviderBase& member) { return *static_cast<const Arg*>(member.familyArgument()); }

    template <typename F>
    std::unique_ptr<P> member(F builder) const
    {
        return m_autoDispose ? std::make_unique<P>(AutoDispose, std::move(builder)) : std::make_unique<P>(std::move(builder));
    }

private:
    bool m_autoDispose;
    // Mutable because a lookup on a const family still creates members.
    mutable std::unordered_map<Arg, std::unique_ptr<P>, detail::ArgumentHash<Arg>> m_members;
};

template <typename T, typename Arg>
class ProviderFamily : public FamilyBase<Provider<T>, Arg> {
    using Base = FamilyBase<Provider<T>, Arg>;

public:
    using Builder = std::function<std::shared_ptr<T>(Ref&, const Arg&)>;

    template <typename F>
        requires std::invocable<F&, Ref&, const Arg&>
    ProviderFamily(F builder) : Base(false), m_builder(wrap(std::move(builder)))
    {
    }
    template <typename F>
        requires std::invocable<F&, Ref&, const Arg&>
    ProviderFamily(AutoDisposeTag, F builder) : Base(true), m_builder(wrap(std::move(builder)))
    {
    }

    // Builds every member of the family this way in one container.
    template <typename F>
        requires std::invocable<F&, Ref&, const Arg&>
    Override overrideWith(F builder) const
    {
        // Each element gets its own copy of the builder, so state the builder holds by value is
        // not shared between members, whereas m_builder serves the whole family. The argument is
        // still the family's key, so the family must outlive these elements.
        return Override(this, [builder = wrap(std::move(builder))](ProviderContainer& container, const ProviderBase& target) {
            const Arg& argument = Base::argumentOf(target);
            return std::make_unique<typename Provider<T>::Element>(
                container, target, [builder, &argument](Ref& ref) { return builder(ref, argument); });
        });
    }

private:
    std::unique_ptr<Provider<T>> makeMember(const Arg& argument) const override
    {
        // `this` stays valid for the member because a family cannot be copied or moved and owns
        // the members it makes.
        return this->member([this, &argument](Ref& ref) { return m_builder(ref, argument); });
    }

    template <typename F>
    static Builder wrap(F builder)
    {
        return [builder = std::move(builder)](Ref& ref, const Arg& argument) mutable {
            return detail::toShared<T>(builder(ref, argument));
        };
    }

    Builder m_builder;
};

template <typename T, typename Arg>
class FutureProviderFamily : public FamilyBase<FutureProvider<T>, Arg> {
    using Base = FamilyBase<FutureProvider<T>, Arg>;

public:
    using Builder = std::function<QCoro::Task<T>(Ref&, const Arg&)>;

    explicit FutureProviderFamily(Builder builder) : Base(false), m_builder(std::move(builder)) {}
    FutureProviderFamily(AutoDisposeTag, Builder builder) : Base(true), m_builder(std::move(builder)) {}

    Override overrideWith(Builder builder) const
    {
        return Override(this, [builder = std::move(builder)](ProviderContainer& container, const ProviderBase& target) {
            const Arg& argument = Base::argumentOf(target);
            return std::make_unique<typename FutureProvider<T>::Element>(
                container, target, [builder, &argument](Ref& ref) { return builder(ref, argument); });
        });
    }

private:
    std::unique_ptr<FutureProvider<T>> makeMember(const Arg& argument) const override
    {
        // A coroutine builder may use its argument after a suspension: the reference leads to the
        // family's key, not to what the caller passed.
        return this->member([this, &argument](Ref& ref) { return m_builder(ref, argument); });
    }

    Builder m_builder;
};

}  // namespace brelvo
