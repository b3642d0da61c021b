#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace brelvo {

QString needsInternetText(const std::optional<QString>& action = std::nullopt);

// The offline notice: a cloud-off icon and the sentence, in the secondary text colour.
// Inline it sits in a row beside the text; otherwise the icon stands above centred text.
class NeedsInternet : public QWidget {
    Q_OBJECT
public:
    explicit NeedsInternet(const std::optional<QString>& action = std::nullopt, bool isInline = false,
                           QWidget* parent = nullptr);
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();
    QLabel* m_icon;
    QLabel* m_text;
    int m_iconSize;
};

}  // namespace brelvo
