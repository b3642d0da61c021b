#pragma once

#include "base/clock.h"

#include <QPushButton>

#include <functional>

namespace brelvo {

class ProgressSpinner;

// The filled button of a form, 48 logical pixels high. While loading it shows the spinner in
// place of its text and keeps its enabled look, but ignores presses, so one press submits once.
// Disabled only when it has no action.
class PrimaryButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 48;

    PrimaryButton(const QString& text, std::function<void()> onPressed, bool isLoading = false,
                  QWidget* parent = nullptr, Clock& clock = Clock::system());

    void setOnPressed(std::function<void()> onPressed);
    // The text shown while it is not loading.
    void setLabel(const QString& text);
    void setLoading(bool isLoading);
    bool isLoading() const { return m_loading; }
    ProgressSpinner* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState();

    QString m_text;
    std::function<void()> m_onPressed;
    bool m_loading;
    ProgressSpinner* m_spinner;
};

}  // namespace brelvo
