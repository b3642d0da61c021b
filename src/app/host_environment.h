#pragma once

#include <QStringList>

class QWidget;

namespace brelvo {

// What the host program handed the application: its arguments, the native plug-ins it
// registered and the view the application draws into. Set once by the entry.
class HostEnvironment {
public:
    HostEnvironment(QStringList arguments, QStringList plugins, QWidget* view);

    const QStringList& arguments() const { return m_arguments; }
    bool hasPlugin(const QString& registrationName) const { return m_plugins.contains(registrationName); }
    const QStringList& plugins() const { return m_plugins; }
    QWidget* view() const { return m_view; }

private:
    QStringList m_arguments;
    QStringList m_plugins;
    QWidget* m_view;
};

}  // namespace brelvo
