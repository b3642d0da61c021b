#pragma once

// One food-safety record: its status with who completed it and when, banners for required
// fields left empty and for failed checks, the answers section by section, attachments no field
// shows and the amendments; from its menu it is edited, copied or deleted, and single photos or
// attachments are removed.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/services/form_entry_detail_view.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;

// ---- how values read ----

// The value as text without formatting: 4.0 as "4.0", true as "true", a list as "[a, b]".
QString defaultText(const QJsonValue& value);
// "05/03/2025 14:30" (or the date alone) for the time the text denotes, without moving it to the
// local zone; a text that is no date as it is; anything else "—".
QString formatIsoValue(const QJsonValue& value, bool withTime);
// How a field's answer reads on the record page, for the types shown as text; "—" when absent.
QString fieldValueText(const FormElement& field, const FormEntry& entry);
// An answer inside a repeatable row.
QString rowValueText(const FormElement& rowField, const QJsonValue& value);
// An answer before or after an amendment: "1 photo", "(blank)", "(updated)", "Yes".
QString amendedValueText(const std::optional<FormElement>& field, const QJsonValue& value);
// "05/03/2025 at 14:30", from the time as the record holds it.
QString detailDateTime(const QDateTime& time);
// "1 required field left empty", "3 required fields left empty".
QString missingFieldsTitle(int count);
// Some media item of the value has a text thumbnail, or the value is an attachment.
bool looksLikeMedia(const QJsonValue& value);
// The values with the item at `position` of the media under `key` taken out (the key kept with
// no value once none is left); none when there is no such item.
std::optional<QJsonObject> valuesWithoutMedia(const QJsonObject& values, const QString& key, int position);

class FormEntryDetailScreen : public QWidget {
    Q_OBJECT
public:
    FormEntryDetailScreen(ProviderContainer& container, QString entryId, std::optional<FormEntry> handed,
                          std::function<QWidget*(QWidget*)> leading, FsNav nav, QWidget* parent = nullptr);
    ~FormEntryDetailScreen() override;

    AppBarFrame* appBar() const { return m_bar; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    // "loading", "notFound" or "record".
    QString shown() const { return m_shown; }
    std::optional<FormEntry> record() const { return m_record; }
    QString statusLabel() const;
    QStringList metaTexts() const;
    QString missingTitle() const;
    QString correctiveTitle() const;
    QWidget* body() const { return m_body; }

    void edit();
    void copy();
    void remove();
    // Asks, then takes the item out of the record and deletes its files.
    void removeMedia(const QString& key, int position, const QString& noun = QStringLiteral("photo"));

private:
    void rebuild();
    void build();
    QWidget* page(const FormEntryDetailView& view);
    void showRecord(const FormEntryDetailView& view, QVBoxLayout* column);
    QWidget* header(const FormEntry& entry, FormStatus status);
    QWidget* missingBanner(const FormEntry& entry, const QList<FormElement>& missing);
    QWidget* correctiveBanner(const FormEntryDetailView& view);
    QWidget* fieldView(const FormElement& field, const FormEntry& entry, bool missing);
    QWidget* valueView(const FormElement& field, const FormEntry& entry);
    QWidget* imageView(const QJsonValue& item, std::function<void()> onRemove);
    QWidget* linkedView(const QString& entryId);
    QWidget* rowsView(const FormElement& field, const QJsonValue& value);
    QWidget* amendmentTile(const EntryAmendment& amendment, const std::optional<FoodSafetyForm>& form);
    QCoro::Task<void> runDelete(FormEntry entry);
    QCoro::Task<void> runRemoveMedia(QString key, int position, QString noun);

    ProviderContainer& m_container;
    QString m_entryId;
    std::optional<FormEntry> m_handed;
    FsNav m_nav;
    std::optional<FormEntry> m_record;
    std::optional<FoodSafetyForm> m_form;
    QString m_shown;
    bool m_building = false;
    bool m_again = false;
    AppBarFrame* m_bar;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    std::unique_ptr<KeyedLooks<QWidget, FormEntryDetailView>> m_page;  // built again when the view changes
    QWidget* m_body = nullptr;
    QLabel* m_status = nullptr;
    QList<QLabel*> m_meta;
    QLabel* m_missing = nullptr;
    QLabel* m_corrective = nullptr;
    ProviderConsumer m_consumer;
    ProviderConsumer m_linked;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
