#pragma once

// Whether a tool call the model asks for runs at once or waits, as a proposal, for the user to
// confirm or reject it on a review card.

#include "features/ai/model/chat_message.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brelvo {

enum class ProposalStatus { pending, confirmed, rejected };

QString proposalStatusName(ProposalStatus status);   // "pending", "confirmed", "rejected"

// The one mutable record of a turn: its status changes in place, and proposals are told apart
// by identity, never by value.
struct ToolProposal {
    ToolCall call;
    ProposalStatus status = ProposalStatus::pending;
};

// What happened to one tool call: it ran (or failed: `result` is then {"error": text}), or it
// waits as `proposal`.
struct ToolOutcome {
    bool executed = false;
    ToolCall call{};
    std::optional<QJsonValue> result{};
    std::shared_ptr<ToolProposal> proposal{};
};

class ConfirmationGateway {
public:
    // Runs a call and gives the tool's result.
    using Invoke = std::function<QCoro::Task<QJsonValue>(ToolCall call)>;

    virtual ~ConfirmationGateway() = default;
    virtual QCoro::Task<ToolOutcome> handle(ToolCall call, Invoke invoke) = 0;
};

// Runs every call at once; a failing tool fails the handling. Stateless: one shared instance.
class InlineConfirmationGateway final : public ConfirmationGateway {
public:
    static InlineConfirmationGateway& shared();
    QCoro::Task<ToolOutcome> handle(ToolCall call, Invoke invoke) override;
};

// Holds every call as a pending proposal with what will run it. Nothing tells the model of the
// user's decision: the conversation keeps the "pending_user_confirmation" result and the
// feature acts on the decision itself. Proposals are kept as long as the gateway.
class ReviewCardConfirmationGateway final : public ConfirmationGateway {
public:
    QCoro::Task<ToolOutcome> handle(ToolCall call, Invoke invoke) override;

    // Marks a held, pending proposal confirmed and then runs it; a failing tool reaches the
    // caller and the proposal stays confirmed. Throws std::logic_error at once, running
    // nothing, for a proposal it does not hold ("Unknown proposal for " + tool) or one no longer
    // pending ("Proposal already confirmed").
    QCoro::Task<QJsonValue> confirm(ToolProposal& proposal);
    // A pending proposal becomes rejected; any other stays as it is.
    static void reject(ToolProposal& proposal);

    QList<std::shared_ptr<ToolProposal>> proposals() const;

private:
    // Its own copy of `invoke`, so a held one that moves while it runs runs on.
    static QCoro::Task<QJsonValue> run(Invoke invoke, ToolCall call);

    std::vector<std::pair<std::shared_ptr<ToolProposal>, Invoke>> m_held;   // in the order made
};

}  // namespace brelvo
