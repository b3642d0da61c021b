#pragma once

// What customers see on the web storefront: the logo and hero photo, how the menu is laid out,
// a way to the online display order, the shop's public details and the directory listing.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/online/ui/profile_frame.h"
#include "features/online/ui/setting_save.h"
#include "features/settings/model/pub_profile.h"
#include "features/settings/services/pub_media_service.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

namespace brelvo {

class OnlineTapCard;
class PosSwitch;
class PrimaryButton;
class ProductImage;
class ProgressSpinner;

// A labelled image tile: the label, a framed picture of a fixed aspect ratio (a ring while busy,
// the stored image, or an add-photo mark saying where photos can be picked), and a caption.
class MediaTile : public QWidget {
    Q_OBJECT
public:
    MediaTile(ProviderContainer& container, const QString& label, double aspectRatio, const QString& caption,
              std::optional<int> width, QWidget* parent = nullptr);

    void display(const std::optional<QString>& key, bool busy);
    // "busy", "image" or "empty".
    QString state() const;
    QLabel* emptyText() const { return m_emptyText; }
    QWidget* frame() const { return m_frame; }

signals:
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProviderContainer& m_container;
    QWidget* m_frame;
    QStackedWidget* m_states;
    ProgressSpinner* m_spinner;
    QWidget* m_empty;
    QLabel* m_emptyText;
    ProductImage* m_image = nullptr;
    std::optional<QString> m_key;
};

class OnlineStorefrontScreen : public QWidget {
    Q_OBJECT
public:
    enum class Media { logo, hero };

    OnlineStorefrontScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                           QWidget* parent = nullptr);
    ~OnlineStorefrontScreen() override;

    AppBarFrame* appBar() const { return m_frame.bar(); }
    // "loading", "error" or "form".
    QString shownBody() const { return m_frame.shownBody(); }
    QLabel* notice() const { return m_frame.notice(); }
    MediaTile* tile(Media media) const { return media == Media::logo ? m_logo : m_hero; }
    // Automatic first, then "single", "grid" and "list".
    QList<QRadioButton*> layoutChoices() const { return m_layouts; }
    OnlineTapCard* displayOrderCard() const { return m_orderCard; }
    // Tagline, blurb (as its line), phone, hours note, the six address lines.
    QLineEdit* field(const QString& name) const;
    QPlainTextEdit* blurbField() const { return m_blurb; }
    PrimaryButton* saveButton() const { return m_save; }
    PosSwitch* listedSwitch() const { return m_listed; }
    bool isBusy() const { return m_busy; }
    bool isUploading(Media media) const { return media == Media::logo ? m_logoBusy : m_heroBusy; }

    QCoro::Task<void> save();
    QCoro::Task<void> updateLayout(std::optional<QString> layout);
    QCoro::Task<void> updateListed(bool listed);
    // From the photo picked from `source` on: crop, upload, store the key.
    QCoro::Task<void> uploadMedia(Media media, ImageSource source);

private:
    void setupMedia(QList<QWidget*>& parts);
    void setupLayoutChoice(QList<QWidget*>& parts);
    void setupDisplayOrder(QList<QWidget*>& parts);
    void setupDetails(QList<QWidget*>& parts);
    void setupListing(QList<QWidget*>& parts);
    void showProfile();
    void showBusy();
    void report(const QString& text, bool danger);

    ProviderContainer& m_container;
    ProfileFrame m_frame;
    MediaTile* m_logo;
    MediaTile* m_hero;
    QList<QRadioButton*> m_layouts;
    OnlineTapCard* m_orderCard;
    QHash<QString, QLineEdit*> m_fields;
    QPlainTextEdit* m_blurb;
    PrimaryButton* m_save;
    PosSwitch* m_listed;
    bool m_busy = false;
    SettingSaveLook m_saveLook;
    bool m_logoBusy = false;
    bool m_heroBusy = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
