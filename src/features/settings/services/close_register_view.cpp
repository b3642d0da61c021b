/*
 * Picks the page's body by elimination: no value and no error gives the default loading view, then
 * failed, missing and notOpen return in turn, which leaves form for an open register that was
 * really read.
 */
#include "features/settings/services/close_register_view.h"

#include "features/settings/model/register_exceptions.h"

namespace brelvo {

namespace {

// An exception_ptr shows its type only when rethrown, and it must not be null here; the caller
// asks only when there is a failure.
bool neverOpened(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RegisterStateMissingException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

CloseRegisterView closeRegisterViewOf(const AsyncValue<std::optional<RegisterSession>>& session,
                                      const std::optional<Site>& site, const QString& registerId)
{
    const std::optional<RegisterSession>* read = session.latestValue();
    const std::exception_ptr failure = read ? nullptr : session.latestError();
    if (!read && !failure)
        return {};
    std::optional<Register> reg;
    if (failure) {
        if (!neverOpened(failure))
            return {.body = CloseRegisterBody::failed, .failure = failure};
        if (site)
            for (const Register& candidate : site->registers)
                if (candidate.id == registerId)
                    reg = candidate;
    } else if (*read) {
        reg = (*read)->first;
    }
    if (!reg)
        return {.body = CloseRegisterBody::missing};
    // A register taken from the site's copy ends here even if that copy says open, since without a
    // read there are no payments to count.
    if (!reg->isOpen() || !read)
        return {.body = CloseRegisterBody::notOpen, .reg = std::move(reg)};
    return {.body = CloseRegisterBody::form, .reg = std::move(reg), .payments = (*read)->second};
}

}  // namespace brelvo
