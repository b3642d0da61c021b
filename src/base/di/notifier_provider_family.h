/*
 * Makes one notifier provider per argument out of a single shared builder. makeMember() binds the
 * argument into a plain factory, so a rebuild of the member's element runs the builder with that
 * same argument again.
 */
#pragma once

#include "notifier_provider.h"
#include "provider_family.h"

namespace brelvo {

// One notifier per argument: `controllerProvider(key)` is a NotifierProvider like any other, the
// same object for equal arguments; `.notifier()` reads the member's notifier.
template <typename N, typename Arg>
class NotifierProviderFamily : public FamilyBase<NotifierProvider<N>, Arg> {
    using Base = FamilyBase<NotifierProvider<N>, Arg>;

public:
    using Builder = std::function<std::unique_ptr<N>(Ref&, const Arg&)>;

    NotifierProviderFamily()
        requires std::default_initializable<N>
        : NotifierProviderFamily(Builder([](Ref&, const Arg&) { return std::make_unique<N>(); }))
    {
    }
    explicit NotifierProviderFamily(AutoDisposeTag)
        requires std::default_initializable<N>
        : NotifierProviderFamily(AutoDispose, Builder([](Ref&, const Arg&) { return std::make_unique<N>(); }))
    {
    }
    explicit NotifierProviderFamily(Builder builder) : Base(false), m_builder(std::move(builder)) {}
    NotifierProviderFamily(AutoDisposeTag, Builder builder) : Base(true), m_builder(std::move(builder)) {}

private:
    std::unique_ptr<NotifierProvider<N>> makeMember(const Arg& argument) const override
    {
        using Factory = typename NotifierProvider<N>::Factory;
        // The factory holds this family by pointer and the argument by reference, so both must
        // stay at the same address for as long as the member can still build.
        return this->member(Factory([this, &argument](Ref& ref) { return m_builder(ref, argument); }));
    }

    Builder m_builder;
};

}  // namespace brelvo
