#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

// What the application shell lends the signed-in pages of a feature, which sit below it: the
// leading buttons of an app bar and the help site. The feature's module fills it with the layout's
// `shellLinksFor`.
struct ShellLinks {
    // The back and menu buttons for a bar of `screen`; none where the page has neither.
    std::function<QWidget*(QWidget* screen)> leading;
    // The help page of a route by its name, none without one.
    std::function<std::optional<QString>(const QString& routeName)> helpUrl;
    // Starts opening the address in the browser; one that cannot be opened is copied, with a
    // notice over `screen`. Never fails.
    std::function<void(QWidget* screen, const QString& address)> openLink;
};

}  // namespace brelvo
