/*
 * Runs a table of session reads through closeRegisterViewOf and checks what the close-register
 * screen would show for each. Every row pairs one state of the read and one optional site with the
 * expected body, register state and payment count. The rows share one site, whose only register
 * has no state, except where a row passes an empty site or none.
 */
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/close_register_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

// An empty argument leaves state unset rather than naming it "", so tillIn({}) stands for a
// register with no recorded state.
Register tillIn(const QString& state)
{
    Register till;
    till.id = "r1";
    till.name = "Front";
    if (!state.isEmpty())
        till.state = RegisterState{.name = state};
    return till;
}

TEST(CloseRegisterView, EachReadOfTheSessionPicksItsBody)
{
    using Read = AsyncValue<std::optional<RegisterSession>>;
    CartPayment taken;
    taken.id = "p1";
    Site site;
    site.registers = {tillIn({})};
    const std::exception_ptr neverOpened = std::make_exception_ptr(RegisterStateMissingException("r1"));
    const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("offline"));
    const struct {
        const char* what;
        Read read;
        std::optional<Site> site;
        CloseRegisterBody body;
        // An empty string means a register is shown but has no state, as with the site's copy.
        QString reg;   // the register's state shown, "-" for none
        int payments;
    } cases[] = {
        {"nothing read yet", Read::loading(), site, CloseRegisterBody::loading, "-", 0},
        {"a read that failed", Read::error(offline), site, CloseRegisterBody::failed, "-", 0},
        {"a failed re-read keeps the failure", Read::loadingAgain(Read::error(offline), {}), site,
         CloseRegisterBody::failed, "-", 0},
        {"never opened: the site's copy", Read::error(neverOpened), site, CloseRegisterBody::notOpen, "", 0},
        {"never opened and not on the site", Read::error(neverOpened), Site{}, CloseRegisterBody::missing, "-", 0},
        {"never opened, no site read", Read::error(neverOpened), std::nullopt, CloseRegisterBody::missing, "-", 0},
        {"no such register", Read::data(std::nullopt), site, CloseRegisterBody::missing, "-", 0},
        {"closed", Read::data(RegisterSession{tillIn("CLOSED"), {taken}}), site, CloseRegisterBody::notOpen, "CLOSED", 0},
        {"open", Read::data(RegisterSession{tillIn("OPEN"), {taken}}), site, CloseRegisterBody::form, "OPEN", 1},
        {"open, read again", Read::loadingAgain(Read::data(RegisterSession{tillIn("OPEN"), {}}), {}), site,
         CloseRegisterBody::form, "OPEN", 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const CloseRegisterView view = closeRegisterViewOf(item.read, item.site, "r1");
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.reg ? (view.reg->state ? view.reg->state->name : QString()) : QString("-"), item.reg);
        // The closed session carries one payment yet expects 0, while the open one expects 1, so
        // payments must reach the view only with the form.
        EXPECT_EQ(view.payments.size(), item.payments);
        // The never-opened error must not surface as a failure, though it also arrives as an
        // error.
        EXPECT_EQ(view.failure != nullptr, item.body == CloseRegisterBody::failed);
    }
}

}  // namespace
}  // namespace brelvo
