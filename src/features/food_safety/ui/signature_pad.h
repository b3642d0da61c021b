#pragma once

// The signature pad: a dialog in the window in which a person signs with pointer or finger. A
// press outside it does not close it; it gives the drawing as PNG bytes on "Save", nothing on
// "Cancel".

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointF>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace brelvo {

// Strokes drawn with the pointer, each a run of points in the pad's own pixels.
class SignatureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SignatureCanvas(QWidget* parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();
    const QList<QList<QPointF>>& strokes() const { return m_strokes; }
    // The strokes' bounding box with 3 on every side, black 3 wide on white; none when empty.
    static std::optional<QByteArray> png(const QList<QList<QPointF>>& strokes);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<QList<QPointF>> m_strokes;
};

class SignaturePadDialog : public QDialog {
    Q_OBJECT
public:
    SignaturePadDialog(const QString& title, QWidget* parent);

    SignatureCanvas* canvas() const { return m_canvas; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<QByteArray>& signature() const { return m_signature; }

    // A press on the scrim asks for this: ignored.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void follow();
    void save();

    SignatureCanvas* m_canvas = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
    std::optional<QByteArray> m_signature;
};

// Opens the pad over `context`'s window; the PNG bytes, or none when left.
QCoro::Task<std::optional<QByteArray>> showSignaturePad(QWidget* context, QString title);

}  // namespace brelvo
