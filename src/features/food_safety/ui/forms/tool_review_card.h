#pragma once

// How the build-with-AI chat tells the user what the assistant did and is doing with its tools:
// the wording of the running call, which calls are changes, a one-line chip per change, and for
// a proposed change of the site rules a card comparing the current and the proposed text. They
// read the call (name and input), never its result.

#include "base/di/provider_consumer.h"
#include "features/ai/model/chat_message.h"

#include <QString>
#include <QWidget>

namespace brelvo {

bool isChangeTool(const QString& name);
QString summariseToolChange(const ToolCall& call);
QString describeToolInProgress(const ToolCall& call);

// One change call: the proposal card for "siteRules.propose_update", else a chip.
class ToolChangeView : public QWidget {
    Q_OBJECT
public:
    ToolChangeView(ProviderContainer& container, ToolCall call, QWidget* parent = nullptr);

    const ToolCall& call() const { return m_call; }

private:
    ToolCall m_call;
};

}  // namespace brelvo
