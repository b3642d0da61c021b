#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

namespace brelvo {

// The raised card in front of a backdrop: a rounded surface with a rule outline and a long soft
// shadow. Its own margins leave room for the shadow.
class BackdropCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 20;
    static constexpr QMargins kShadowRoom{52, 32, 52, 72};

    explicit BackdropCard(QWidget* child, std::optional<int> width = std::nullopt, QMargins insets = {24, 24, 24, 24},
                          QWidget* parent = nullptr);

    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_shadow;
};

}  // namespace brelvo
