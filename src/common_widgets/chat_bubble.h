#pragma once

// The pieces of a chat with the assistant: a message bubble (the primary colour for the
// person's words, the surface with a rule for the assistant's) and the round send button.

#include <QToolButton>
#include <QWidget>

namespace brelvo {

class ChatBubble : public QWidget {
public:
    explicit ChatBubble(bool fromUser, QWidget* parent = nullptr);
    bool isFromUser() const { return m_fromUser; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_fromUser;
};

// Filled in the primary colour with the send icon; the rule colour while disabled.
class ChatSendButton : public QToolButton {
public:
    explicit ChatSendButton(QWidget* parent = nullptr) : QToolButton(parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace brelvo
