/*
 * Centres the message and its button between two equal stretches; the layout installed on the
 * widget makes both of them its children.
 */
#include "common_widgets/empty_placeholder_widget.h"

#include "common_widgets/primary_button.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace brelvo {

EmptyPlaceholderWidget::EmptyPlaceholderWidget(const QString& message, std::function<void()> goHome, QWidget* parent)
    : QWidget(parent), m_home(new PrimaryButton(QStringLiteral("Go Home"), [goHome = std::move(goHome)] {
          // An empty callback is allowed: the button still shows, but a press does nothing.
          if (goHome)
              goHome();
      }))
{
    auto* label = new QLabel(message);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, TextRole::headlineMedium);
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(label);
    column->addSpacing(16);
    column->addWidget(m_home, 0, Qt::AlignHCenter);
    column->addStretch();
}

}  // namespace brelvo
