#pragma once

// The frame every signed-out page shares: the shell behind them all, the page layout, the logo,
// the main button and the password field.

#include "common_widgets/field_icons.h"   // the pages' field icons
#include "base/clock.h"
#include "core/theme/oklch.h"

#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

class QAction;
class QLabel;

namespace brelvo {

class Backdrop;
class ProgressSpinner;
class RandomSource;
class VersionStamp;

// The animated backdrop, the version stamp at its foot, and the current page over both. Moving
// between signed-out pages swaps only the page, so the backdrop stays.
class AuthShell : public QWidget {
    Q_OBJECT
public:
    static constexpr Oklch kTint{0.53, 0.11, 253};

    AuthShell(QWidget* child, RandomSource& random, QWidget* parent = nullptr);

    Backdrop* backdrop() const { return m_backdrop; }
    VersionStamp* versionStamp() const { return m_stamp; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeStamp();

    Backdrop* m_backdrop;
    VersionStamp* m_stamp = nullptr;
};

// A signed-out page: see-through and scrollable as a whole, its card (at most 400 wide, 12 clear
// of every edge) centred in a content area at least as tall as the view.
class AuthScaffold : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 400;
    static constexpr int kOuterMargin = 12;
    static constexpr int kMinContentHeight = 380;

    AuthScaffold(QWidget* child, QMargins padding = {24, 24, 24, 24}, QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_page;
    QWidget* m_card;
};

// The logo drawn as a mask in the theme's ink, or "Brelvo" in text when the asset is missing or
// unreadable.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    explicit AuthLogo(int height, QWidget* parent = nullptr, QString asset = {});

    bool showsImage() const { return !m_image.isNull(); }
    QLabel* fallback() const { return m_fallback; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_height;
    QImage m_image;
    QLabel* m_fallback = nullptr;
};

// The main button of a signed-out page. Unlike PrimaryButton it is disabled while loading, so a
// press during a request never reaches the page.
class AuthPrimaryButton : public QPushButton {
    Q_OBJECT
public:
    AuthPrimaryButton(const QString& label, QWidget* parent = nullptr, Clock& clock = Clock::system());

    void setAllowed(bool enabled);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    ProgressSpinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    bool m_allowed = true;
    bool m_loading = false;
    ProgressSpinner* m_spinner;
};

// A password field whose characters start hidden each time it is made; the eye at its end
// shows or hides them. The page owns the text holder.
class AuthPasswordField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString helperText;   // none when empty
        bool autofocus = false;
        bool isNewPassword = false;
    };

    AuthPasswordField(QLineEdit* controller, Options options, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QAction* toggle() const { return m_toggle; }
    bool obscured() const { return m_obscured; }
    // What autofill is told the field holds: "newPassword" or "password".
    QString autofillHint() const { return m_autofill; }

signals:
    void submitted(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setObscured(bool obscured);

    QLineEdit* m_field;
    QAction* m_toggle;
    QString m_autofill;
    bool m_obscured = true;
    bool m_autofocus;
};

}  // namespace brelvo
