#pragma once

// "Appearance": this device's looks for a light and a dark screen, which of them shows, the
// till's product button style, and the site's brand colour (read from its logo if wanted).
// Every device choice shows across the app at once.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/soon_call.h"
#include "core/theme/oklch.h"
#include "core/theme/pos_preset.h"
#include "features/settings/model/appearance.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QHBoxLayout;
class QVBoxLayout;

namespace brelvo {

// A preview of one preset in its own colours; checked while it is the row's preset in use.
class PresetCard : public QAbstractButton {
    Q_OBJECT
public:
    PresetCard(PosPreset preset, QWidget* parent = nullptr);
    const PosPreset& preset() const { return m_preset; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PosPreset m_preset;
};

class AppearanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                              QWidget* parent = nullptr);
    ~AppearanceScreen() override;

    PresetCard* presetCard(const QString& id) const;
    QRadioButton* modeChoice(ThemeMode mode) const;
    QRadioButton* styleChoice(ProductButtonStyleKind style) const;
    // The brand colour section's parts, when shown.
    QPushButton* brandButton(const QString& name) const;   // "logo", "use", "own"
    QString brandMessage() const;
    QString swatchLabel(int index) const;   // 0: the current colour, 1: from the logo
    std::optional<Oklch> candidate() const { return m_candidate; }

private:
    void setupPresets(QVBoxLayout* list);
    void setupBrand(QVBoxLayout* list);
    void setupModes(QVBoxLayout* list);
    void setupButtonStyles(QVBoxLayout* list);
    void redraw();
    void redrawBrand();
    QCoro::Task<void> readLogo(QString key);
    QCoro::Task<void> saveAccent(std::optional<QString> hex);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    QList<PresetCard*> m_cards;
    QButtonGroup* m_modes;
    QButtonGroup* m_styles;
    QHBoxLayout* m_swatches;
    QPushButton* m_logo;
    QPushButton* m_use;
    QPushButton* m_own;
    QLabel* m_noLogo;
    QLabel* m_message;
    bool m_reading = false;
    std::optional<Oklch> m_candidate;
    std::optional<QString> m_messageText;
    SoonCall m_redrawSoon{this, [this] { redraw(); }};
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
