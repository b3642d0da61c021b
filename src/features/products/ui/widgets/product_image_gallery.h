#pragma once

// The product form's photos: the strip of photo tiles with their primary star and remove
// button, the full-screen viewer, and the sheet that asks where a new picture comes from.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "features/products/ui/widgets/image_source_hooks.h"
#include "features/settings/services/pub_media_service.h"

#include <QHash>
#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace brelvo {

class ProviderContainer;
enum class PosIcon;

// The small round button that sits on a photo tile: a 16 icon on the surface colour at 75 %.
class ScrimIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ScrimIconButton(PosIcon icon, const QString& tooltip, std::function<void()> onPressed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PosIcon m_icon;
};

class ProductImageGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 96;  // room for two 48 × 48 buttons side by side
    static constexpr int stripHeight = 104;
    using Changed = std::function<void(QStringList keys, std::optional<QString> thumbB64)>;

    ProductImageGallery(ProviderContainer& container, QStringList imageKeys, std::optional<QString> thumbB64,
                        bool editable, Changed onChanged, QWidget* parent = nullptr);

    // The form's keys again; a different list replaces the working one.
    void setInputs(QStringList imageKeys, std::optional<QString> thumbB64);
    const QStringList& keys() const { return m_keys; }

    void setPrimary(const QString& key);
    void remove(const QString& key);

private:
    // What a photo's tile draws and acts on; a tile whose look is unchanged stays.
    struct PhotoLook {
        QString key;
        std::optional<QString> thumb;
        bool primary = false;
        bool operator==(const PhotoLook&) const = default;
    };

    void rebuild();
    void emitChange();

    ProviderContainer& m_container;
    QStringList m_inputKeys;
    QStringList m_keys;
    QHash<QString, std::optional<QString>> m_thumbs;
    bool m_editable;
    Changed m_onChanged;
    QWidget* m_strip;
    QHBoxLayout* m_row;
    QLabel* m_none = nullptr;
    QWidget* m_tileBox = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, PhotoLook>> m_tiles;
    TaskScope m_tasks;
};

// One photo over the whole window, zoomed from 1 to 5 times; a tap or "Close" ends it.
QCoro::Task<void> showProductImageViewer(ProviderContainer& container, QWidget* context, QString imageKey,
                                         std::optional<QString> thumbB64);

}  // namespace brelvo
