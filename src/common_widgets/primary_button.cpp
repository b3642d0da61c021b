/*
 * Keeps the label, action and loading flag as the button's state and derives its look from them in
 * one place. Each setter stores its value and calls showState(), which sets the enabled state,
 * text and spinner together. A resize or a new parent runs it again. The click handler reads the
 * stored action at press time, so a replaced action takes effect without reconnecting.
 */
#include "common_widgets/primary_button.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/theme/text_role.h"

#include <QEvent>

namespace brelvo {

PrimaryButton::PrimaryButton(const QString& text, std::function<void()> onPressed, bool isLoading, QWidget* parent,
                             Clock& clock)
    : QPushButton(parent), m_text(text), m_onPressed(std::move(onPressed)), m_loading(isLoading),
      m_spinner(new ProgressSpinner(24, clock, this))
{
    setFixedHeight(buttonHeight);
    setTextRole(this, TextRole::titleLarge);
    connect(this, &QPushButton::clicked, this, [this] {
        // A press while loading would submit a second time.
        if (!m_loading && m_onPressed)
            m_onPressed();
    });
    showState();
}

void PrimaryButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    showState();
}

void PrimaryButton::setLabel(const QString& text)
{
    m_text = text;
    showState();
}

void PrimaryButton::setLoading(bool isLoading)
{
    m_loading = isLoading;
    showState();
}

void PrimaryButton::showState()
{
    setEnabled(bool(m_onPressed));
    setText(m_loading ? QString() : m_text);
    m_spinner->setTone(TextTone::onAccent);
    m_spinner->setVisible(m_loading);
    // Centres the spinner by hand, as no layout holds it: in a button 200 wide and 48 high the
    // 24-pixel spinner goes to (88, 12).
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void PrimaryButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // Only this type is let through, because setEnabled() in showState() raises change events of
    // its own and would re-enter it.
    if (event->type() == QEvent::ParentChange)
        showState();
}

void PrimaryButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    showState();
}

}  // namespace brelvo
