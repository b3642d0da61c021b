#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace brelvo {

// What the owning screen gives the code boxes.
struct OtpInputConfig {
    std::function<void(const QString&)> onChanged;     // after each change of the code
    std::function<void(const QString&)> onCompleted;   // after a change that fills all six boxes
    std::optional<QString> errorText;                  // a refused code: shown under the boxes
    std::function<void()> onSubmit;                    // Enter; only while a code may be sent
};

// Six boxes for a one-time code over one hidden line edit, so typing, an on-screen keyboard,
// pasting and autofill all arrive as edits of that field. Digits typed while nothing else takes
// text go to the boxes too.
class OtpInputWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int length = 6;

    explicit OtpInputWidget(OtpInputConfig config, QWidget* parent = nullptr);
    ~OtpInputWidget() override;

    // A new configuration keeps the boxes: only typing over a full, refused code clears them.
    void setConfig(OtpInputConfig config);

    QString code() const;
    int cursor() const { return m_cursor; }
    QLineEdit* field() const { return m_field; }
    QRect boxRect(int index) const;   // in this widget's coordinates

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Slots = std::array<QString, length>;

    void update(const std::function<void()>& change);
    void type(QChar digit);
    void backspace();
    void paste(const QString& digits);
    void deleteAtCursor();
    void moveTo(int index);
    void readField(const QString& text);
    void keepCaretAtEnd();
    void focusField();
    void pasteFromClipboard();
    bool onKeyWhileUnfocused(const QKeyEvent& key);
    bool onFieldKey(const QKeyEvent& key);
    bool full() const;
    QRect rowRect() const;

    OtpInputConfig m_config;
    Slots m_slots;
    int m_cursor = 0;
    QLineEdit* m_field;
    QLabel* m_error;
    bool m_shownOnce = false;
};

}  // namespace brelvo
