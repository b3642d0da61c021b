/*
 * Moves both lists in and keeps the view as a plain pointer it never deletes.
 */
#include "host_environment.h"

namespace brelvo {

HostEnvironment::HostEnvironment(QStringList arguments, QStringList plugins, QWidget* view)
    : m_arguments(std::move(arguments)), m_plugins(std::move(plugins)), m_view(view)
{
}

}  // namespace brelvo
