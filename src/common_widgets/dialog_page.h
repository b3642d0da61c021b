#pragma once

#include <QDialog>

#include <functional>

namespace brelvo {

// A router page shown as a modal dialog over the current page, inside the widget it is made over.
// The dialog carries the page's name, keeps its content off the window's edges (unless the content
// sets the property "fillsWindow"), draws no barrier
// of its own and is not dismissed from outside: only its content closes it (accept() or done()).
class DialogPage {
public:
    using Builder = std::function<QWidget*()>;

    DialogPage(QString name, Builder builder) : m_name(std::move(name)), m_builder(std::move(builder)) {}

    const QString& name() const { return m_name; }

    // The dialog over `over`, not yet shown; it deletes itself once closed.
    QDialog* createRoute(QWidget* over) const;

private:
    QString m_name;
    Builder m_builder;
};

}  // namespace brelvo
