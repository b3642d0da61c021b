/*
 * Takes a tool call either straight to its tool or into a list of held proposals that wait for the
 * user's decision. The holding gateway pairs each proposal with the function that can run it.
 * Confirming finds that pair by the proposal's address, marks it and then runs the tool, while
 * rejecting only changes the status.
 */
#include "features/ai/services/confirmation_gateway.h"

#include <algorithm>
#include <stdexcept>

namespace brelvo {

QString proposalStatusName(ProposalStatus status)
{
    switch (status) {
    case ProposalStatus::pending:
        return QStringLiteral("pending");
    case ProposalStatus::confirmed:
        return QStringLiteral("confirmed");
    case ProposalStatus::rejected:
        return QStringLiteral("rejected");
    }
    // Reached only by a value outside the enum, which gives a null string.
    return {};
}

InlineConfirmationGateway& InlineConfirmationGateway::shared()
{
    static InlineConfirmationGateway gateway;
    return gateway;
}

QCoro::Task<ToolOutcome> InlineConfirmationGateway::handle(ToolCall call, Invoke invoke)
{
    QJsonValue result = co_await invoke(call);
    co_return ToolOutcome{true, std::move(call), std::move(result), nullptr};
}

QCoro::Task<ToolOutcome> ReviewCardConfirmationGateway::handle(ToolCall call, Invoke invoke)
{
    auto proposal = std::make_shared<ToolProposal>(ToolProposal{call});
    // The list and the outcome share one object, which is what lets confirm match a proposal by
    // address.
    m_held.emplace_back(proposal, std::move(invoke));
    co_return ToolOutcome{false, std::move(call), std::nullopt, std::move(proposal)};
}

QCoro::Task<QJsonValue> ReviewCardConfirmationGateway::confirm(ToolProposal& proposal)
{
    const auto held = std::find_if(m_held.begin(), m_held.end(),
                                   [&proposal](const auto& entry) { return entry.first.get() == &proposal; });
    if (held == m_held.end())
        throw std::logic_error(("Unknown proposal for " + proposal.call.name).toStdString());
    if (proposal.status != ProposalStatus::pending)
        throw std::logic_error(("Proposal already " + proposalStatusName(proposal.status)).toStdString());
    // Set before the tool starts, so a second confirm during a slow run throws instead of running
    // the tool twice.
    proposal.status = ProposalStatus::confirmed;
    return run(held->second, proposal.call);
}

QCoro::Task<QJsonValue> ReviewCardConfirmationGateway::run(Invoke invoke, ToolCall call)
{
    co_return co_await invoke(std::move(call));
}

void ReviewCardConfirmationGateway::reject(ToolProposal& proposal)
{
    if (proposal.status == ProposalStatus::pending)
        proposal.status = ProposalStatus::rejected;
}

QList<std::shared_ptr<ToolProposal>> ReviewCardConfirmationGateway::proposals() const
{
    QList<std::shared_ptr<ToolProposal>> all;
    for (const auto& [proposal, invoke] : m_held)
        all.append(proposal);
    return all;
}

}  // namespace brelvo
