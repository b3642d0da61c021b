#include "my_app.h"

#include <QVBoxLayout>

namespace brelvo {

MyApp::MyApp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Brelvo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

}  // namespace brelvo
