#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace brelvo {

class IconView;
enum class PosIcon;

// The card every section of the product form is drawn in: a one-line header (icon, title, a
// short summary and, for a section that opens and closes, a chevron) over the section's body.
// Whether it is open is the form's to say; the frame draws it, animates the change and brings a
// section being opened into view.
class ProductEditSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int toggleMs = 240;

    struct Inputs {
        QString title;
        bool expanded = false;
        std::function<void()> onToggle;  // empty: a fixed section
        PosIcon icon{};
        std::optional<QString> summary;
        bool summaryActive = false;
        bool hasError = false;
    };

    ProductEditSection(Inputs inputs, QWidget* child, QWidget* parent = nullptr);

    // The form hands the frame its state again each time it draws.
    void setState(bool expanded, bool hasError);
    // For a section made with a summary: its text and whether it is highlighted.
    void setSummary(const QString& summary, bool active);
    bool expanded() const { return m_inputs.expanded; }
    bool hasError() const { return m_inputs.hasError; }
    QWidget* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* summaryLabel() const { return m_summary; }
    bool hasChevron() const { return m_chevron != nullptr; }
    // What a tap on the header does: the host's toggle, then, for a section that was closed, a
    // scroll that brings its top into view once it has opened.
    void handleToggle();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    void animateOpenness(bool opening);
    void setOpenness(double openness);
    void scrollIntoView();

    Inputs m_inputs;
    QWidget* m_header;
    QWidget* m_body;
    QWidget* m_clip;
    IconView* m_icon;
    QLabel* m_title;
    QLabel* m_summary = nullptr;
    IconView* m_chevron = nullptr;
    QVariantAnimation* m_motion = nullptr;
    double m_openness = 0;
};

}  // namespace brelvo
