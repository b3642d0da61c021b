#include "common_widgets/text_buttons.h"

#include "common_widgets/pos_tokens_context.h"

namespace brelvo {

namespace {

void attach(QPushButton* button, std::function<void()> onPressed)
{
    button->setProperty("variant", "text");
    button->setEnabled(bool(onPressed));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, std::move(onPressed));
}

}  // namespace

ActionTextButton::ActionTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(text, parent)
{
    attach(this, std::move(onPressed));
    setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 22px; margin: 0 16px; padding: 0 8px; }")
                      .arg(PosTokensContext::of(parent).barInk.name()));
}

CustomTextButton::CustomTextButton(const QString& text, const QFont& style, std::function<void()> onPressed,
                                   QWidget* parent)
    : QPushButton(text, parent)
{
    attach(this, std::move(onPressed));
    setFont(style);
    setFixedHeight(48);
}

}  // namespace brelvo
