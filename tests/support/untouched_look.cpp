#include "untouched_look.h"

#include "common_widgets/pos_tokens_context.h"

#include <QApplication>
#include <QStyle>

namespace brelvo::test {

UntouchedLook::UntouchedLook()
    : m_style(QApplication::style()->name()),
      m_styleClass(QApplication::style()->metaObject()->className()),
      m_palette(QApplication::palette()),
      m_font(QApplication::font())
{
}

void UntouchedLook::restore() const
{
    if (!qApp->styleSheet().isEmpty())
        qApp->setStyleSheet(QString());
    // A proxy style takes its base's name, so the class tells a theme's style from Qt's own.
    if (QLatin1String(QApplication::style()->metaObject()->className()) != m_styleClass)
        QApplication::setStyle(m_style);
    PosTokensContext::attach(qApp, nullptr);
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);  // without a class name it also drops the fonts set per class
}

}  // namespace brelvo::test
