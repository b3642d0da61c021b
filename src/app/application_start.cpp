#include "application_start.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace brelvo {

namespace {
std::unique_ptr<HostEnvironment> g_host;
}

bool startApplication(std::unique_ptr<HostEnvironment> host)
{
    if (!host || !host->view())
        return false;
    g_host = std::move(host);
    QWidget* view = g_host->view();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* first = new QLabel(QStringLiteral("Brelvo"), view);
    first->setObjectName(QStringLiteral("firstContent"));
    first->setAlignment(Qt::AlignCenter);
    layout->addWidget(first);
    return true;
}

}  // namespace brelvo
