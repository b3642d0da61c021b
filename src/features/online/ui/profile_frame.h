#pragma once

// The frame of a screen that edits the storefront's stored profile: its app bar over a body that
// shows a ring while the profile loads, the reason when it cannot be read, else the screen's form.

#include "features/online/ui/ordering/ordering_parts.h"
#include "features/settings/model/pub_profile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace brelvo {

class AppBarFrame;
class ProviderContainer;

class ProfileFrame {
public:
    // On `screen`, named `name`, with `title` in its bar; `prefix` names the notice
    // ("<prefix>-notice") and the form ("<prefix>-form").
    ProfileFrame(QWidget* screen, const QString& name, const QString& title,
                 const std::function<QWidget*(QWidget*)>& leading, const QString& prefix);

    AppBarFrame* bar() const { return m_bar; }
    QLabel* notice() const { return m_body.notice; }
    // "loading", "error" or "form".
    QString shownBody() const;
    // The form of `parts`, one `OnlinePage`.
    void addForm(const QList<QWidget*>& parts);
    // The stored profile (an empty one where none is stored) once it was read; until then the ring
    // or the reason shows, and nothing is given.
    std::optional<PubProfile> readProfile(ProviderContainer& container) const;
    void showForm() const;

private:
    QString m_prefix;
    AppBarFrame* m_bar;
    WaitingBody m_body{};
    QWidget* m_form = nullptr;
};

}  // namespace brelvo
