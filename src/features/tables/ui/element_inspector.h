#pragma once

// The panel of the floor-plan editor for the one selected element. Every control hands back a
// changed copy of the element with the name of the field it changed; the editor records it.

#include "features/tables/model/layout_editor.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace brelvo {

class PosChip;
class PosSwitch;

struct ElementInspectorInputs {
    LayoutElement element;
    std::function<void(const RestaurantTable&, const QString& field)> onTableChanged;
    std::function<void(const LayoutObject&, const QString& field)> onShapeChanged;
    std::function<void(const LayoutLabel&, const QString& field)> onLabelChanged;
    std::function<void()> onDelete;
    std::function<void()> onDuplicate;
    std::function<void()> onClose;
    std::function<void()> onShowQr;   // tables only
    std::function<void()> onSendToBack;   // shapes only
    std::function<void()> onBringToFront;
};

// A value stepper: minus, the value, plus.
class NumberStepper : public QWidget {
    Q_OBJECT
public:
    struct Range {
        double min = 0;
        double max = 0;
        std::optional<double> step{};   // none: to the next grid line above 10, else by 1
        QString unit{};
        std::optional<QString> zeroLabel{};
    };
    NumberStepper(const QString& label, Range range, std::function<void(double)> onChange, QWidget* parent = nullptr);

    void setValue(double value);
    void setRange(Range range);
    double value() const { return m_value; }
    // What a press reports: +1 plus, -1 minus.
    double next(int direction) const;
    QToolButton* minus() const { return m_minus; }
    QToolButton* plus() const { return m_plus; }
    QString shown() const;

private:
    void refresh();

    Range m_range;
    double m_value = 0;
    std::function<void(double)> m_onChange;
    QToolButton* m_minus;
    QToolButton* m_plus;
    QLabel* m_text;
};

class ElementInspector : public QWidget {
    Q_OBJECT
public:
    explicit ElementInspector(ElementInspectorInputs inputs, QWidget* parent = nullptr);

    // The element as the plan now has it; the text field keeps what was typed unless it is
    // another element.
    void setElement(const LayoutElement& element);
    const LayoutElement& element() const { return m_inputs.element; }

    QString title() const;
    QLineEdit* textField() const { return m_text; }
    // "Rectangle", "Round" for tables; "Rectangle", "Circle", "Line" for shapes.
    QAbstractButton* choice(const QString& text) const;
    QAbstractButton* swatch(const QString& key) const;
    NumberStepper* stepper(const QString& label) const;
    QSlider* rotationSlider() const { return m_rotationSlider; }
    QLabel* rotationText() const { return m_rotationText; }
    QAbstractButton* turnButton() const { return m_turn; }
    PosChip* sizeChip(const QString& text) const;
    QSlider* fontSlider() const { return m_fontSlider; }
    PosSwitch* boldSwitch() const { return m_bold; }
    QAbstractButton* button(const QString& text) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void report(const LayoutElement& changed, const QString& field);
    QWidget* iconChoice(const QList<std::pair<QString, int>>& options, std::function<void(const QString&)> onChoose);
    QWidget* swatchRow(bool useInk);
    QWidget* rotationControl();
    double rotation() const;

    ElementInspectorInputs m_inputs;
    QLabel* m_title = nullptr;
    QLineEdit* m_text = nullptr;
    QHash<QString, QAbstractButton*> m_choices;
    QHash<QString, QAbstractButton*> m_swatches;
    QHash<QString, NumberStepper*> m_steppers;
    QHash<QString, PosChip*> m_sizeChips;
    QHash<QString, QAbstractButton*> m_buttons;
    QWidget* m_roundSize = nullptr;
    QWidget* m_rectSize = nullptr;
    QSlider* m_rotationSlider = nullptr;
    QLabel* m_rotationText = nullptr;
    QAbstractButton* m_turn = nullptr;
    QSlider* m_fontSlider = nullptr;
    PosSwitch* m_bold = nullptr;
    bool m_refreshing = false;
    bool m_focusText = false;
};

}  // namespace brelvo
