/*
 * Lets tests drive form field editors without the real entry screen. Editors read and store
 * answers through the FieldEditorHost calls, which land in public maps and lists that a test fills
 * beforehand and inspects afterwards. The fixture builds one provider container, passes it to the
 * host, and offers helpers that find and work the dialogs opened over its window. Member order
 * matters, since the container's overrides refer to the clock, picker and camera.
 */
#pragma once

// A form entry screen as the field editors see it: answers and text editors in plain maps, what
// the editors released and said kept for the test to read, over a container with a fake clock
// (2026-03-02 09:00, Pacific/Auckland), an acting staff member and the media service in a
// documents folder of the test's own, picking whatever the test hands its picker.

#include "fake_clock.h"
#include "run_task.h"

#include "base/async/task_scope.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/session/session_actor.h"
#include "core/storage/local_database.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/form_answers.h"
#include "features/food_safety/ui/form_field_editors.h"
#include "utils/s3_client.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <functional>

namespace brelvo::test {

class FieldEditorTestHost : public FieldEditorHost {
public:
    // The handler turns an exception from a task into a test failure, so it can't pass unnoticed.
    // The container is held by reference and must outlive the host.
    FieldEditorTestHost(ProviderContainer& container, FoodSafetyForm form)
        : m_container(container), m_form(std::move(form)), m_tasks([](std::exception_ptr failure) {
              ADD_FAILURE() << "a task failed";
              (void)failure;
          })
    {
    }

    void setForm(FoodSafetyForm form) { m_form = std::move(form); }
    ProviderContainer& container() const override { return m_container; }
    const FoodSafetyForm& form() const override { return m_form; }
    bool amending() const override { return correcting; }

    // A test lists an id in failing to see how an editor copes with an answer that can't be read.
    // An id without an answer gives an undefined value, not null.
    QJsonValue value(const QString& fieldId) const override
    {
        if (failing.contains(fieldId))
            throw std::runtime_error("unreadable answer");
        return values.value(fieldId);
    }
    void setValue(const QString& fieldId, const QJsonValue& value) override
    {
        values.insert(fieldId, value);
        ++stores;
    }
    bool hasText(const QString& key) const override { return texts.contains(key); }
    QString text(const QString& key) const override { return texts.value(key); }
    // Text already under the key wins, even when it is empty, so asking again doesn't undo what
    // was typed.
    void ensureText(const QString& key, const QString& initial) override
    {
        if (!texts.contains(key))
            texts.insert(key, initial);
    }
    // This path marks the key as edited and ensureText does not, which keeps typed text apart from
    // prefilled text.
    void editText(const QString& key, const QString& text) override
    {
        texts.insert(key, text);
        edited.insert(key);
    }
    // Seeds texts for the row's text, number and temperature sub-fields. A stored 21.5 becomes the
    // text 21.5; a row past the end reads as an empty object and gives empty texts.
    void ensureRowTexts(const FormElement& field, int row) override
    {
        const QJsonObject map = values.value(field.id).toArray().at(row).toObject();
        for (const FormElement& sub : field.rowElements.value_or(QList<FormElement>()))
            if (sub.type == FieldType::text || sub.type == FieldType::number || sub.type == FieldType::temperature)
                ensureText(FormAnswers::rowKey(field.id, row, sub.id), map.value(sub.id).toVariant().toString());
    }
    void dropText(const QString& key) override { texts.remove(key); }
    // Whatever stood under the new key is overwritten. A missing source leaves empty text at the
    // target, and the edited mark doesn't move along.
    void moveText(const QString& from, const QString& to) override { texts.insert(to, texts.take(from)); }

    QString ensureRecordId() override
    {
        if (recordId.isEmpty())
            recordId = QStringLiteral("rec-1");
        return recordId;
    }
    bool mediaBusy(const QString& fieldId) const override { return busy.contains(fieldId); }
    void setMediaBusy(const QString& fieldId, bool on) override
    {
        if (on)
            busy.insert(fieldId);
        else
            busy.remove(fieldId);
    }
    void releaseMedia(const QJsonObject& item) override { released.append(item); }
    TaskScope& tasks() override { return m_tasks; }
    FieldEditor* shownEditor(const QString& fieldId) const override { return shown.value(fieldId); }
    void showMessage(const QString& text) override { messages.append(text); }

    // The screen closing: its work may no longer touch it.
    void close() { m_tasks.cancel(); }

    // The editor is registered after it is built, so shownEditor can't find it during its own
    // construction. The map holds a plain pointer and doesn't own the widget; showing the same
    // field id again replaces the entry.
    FieldEditor* show(const FormElement& field, QWidget* parent)
    {
        FieldEditor* editor = buildFieldEditor(*this, field, parent);
        shown.insert(field.id, editor);
        editor->show();
        return editor;
    }

    QJsonObject values;
    QHash<QString, QString> texts;
    QSet<QString> edited;
    QSet<QString> failing;
    QSet<QString> busy;
    QList<QJsonObject> released;
    QStringList messages;
    QHash<QString, FieldEditor*> shown;
    QString recordId;
    bool correcting = false;
    int stores = 0;

private:
    ProviderContainer& m_container;
    FoodSafetyForm m_form;
    TaskScope m_tasks;
};

// The picker hands over what the test put in `next`; with `hold` it waits until released.
struct ScriptedPicker : AttachmentPicker {
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override
    {
        ++asked;
        if (hold) {
            // The hour only keeps the coroutine suspended. Resetting release destroys that object,
            // which restarts the timer at zero and lets the pick finish. A further held pick needs
            // a new object in release first, or nothing would end its wait early.
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(std::chrono::hours(1));
            QObject::connect(release.get(), &QObject::destroyed, &wait, [&wait] { wait.start(0); });
            co_await qCoro(&wait, &QTimer::timeout);
        }
        // Read after the wait, so a test may still change next while the pick is held.
        co_return next;
    }
    std::optional<PickedFile> next;
    bool hold = false;
    std::unique_ptr<QObject> release = std::make_unique<QObject>();
    int asked = 0;
};

// Members are destroyed in reverse order: the window and its child widgets go first, then the
// host, then the container, and after it the camera, picker and clock that its overrides use.
class FieldEditorFixture : public testing::Test {
protected:
    explicit FieldEditorFixture(std::vector<Override> more = {})
        : clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 42), QTimeZone("Pacific/Auckland"))),
          container(overridesWith(std::move(more))),
          host(container, FoodSafetyForm{})
    {
        LocalDatabase::setDocumentsDirectoryOverride(documents.path());
        window.resize(600, 900);
        window.show();
    }
    // Tasks are cancelled while the members they may use still exist, and the static folder
    // override is cleared so that it can't carry over into the next test.
    ~FieldEditorFixture() override
    {
        host.close();
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    }

    static FormElement element(QString id, QString label, FieldType type, bool required = true)
    {
        FormElement field;
        field.id = std::move(id);
        field.label = std::move(label);
        field.type = type;
        field.required = required;
        return field;
    }
    // The dialog of that name once it shows over the window.
    QDialog* dialogNamed(const QString& name)
    {
        QDialog* found = nullptr;
        // Hidden dialogs of the same name are passed over, because a closed one can still be a
        // child of the window. On a timeout the result is null, hence the callers' own check.
        EXPECT_TRUE(waitUntil([&] {
            for (QDialog* dialog : window.findChildren<QDialog*>(name))
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        })) << name.toStdString();
        return found;
    }
    bool dialogVisible(const QString& name)
    {
        for (QDialog* dialog : window.findChildren<QDialog*>(name))
            if (dialog->isVisible())
                return true;
        return false;
    }
    // Picks `day` in the open day picker; an invalid day cancels it.
    void pickDay(QDate day)
    {
        QDialog* picker = dialogNamed(QStringLiteral("form-date-picker"));
        ASSERT_TRUE(picker);
        if (!day.isValid()) {
            picker->reject();
            return;
        }
        auto* calendar = picker->findChild<QCalendarWidget*>();
        calendar->setSelectedDate(day);
        // Setting the date from code doesn't emit clicked, so the signal is sent by hand to act as
        // the user's click.
        emit calendar->clicked(day);
    }
    // Sets `time` in the open time picker and says OK; an invalid time cancels it.
    void pickTime(QTime time)
    {
        QDialog* picker = dialogNamed(QStringLiteral("time-of-day-dialog"));
        ASSERT_TRUE(picker);
        if (!time.isValid()) {
            picker->findChild<QPushButton*>(QStringLiteral("time-of-day-cancel"))->click();
            return;
        }
        picker->findChild<QTimeEdit*>(QStringLiteral("time-of-day"))->setTime(time);
        picker->findChild<QPushButton*>(QStringLiteral("time-of-day-ok"))->click();
    }

    QTemporaryDir documents;
    FakeClock clock;
    ScriptedPicker picker;
    struct NoCamera : PhotoCamera {
        QCoro::Task<std::optional<QString>> takePhoto() override { co_return std::nullopt; }
    } camera;
    std::vector<Override> overridesWith(std::vector<Override> more)
    {
        // The clock is a fixture member, so its shared pointer gets a deleter that does nothing;
        // the default one would try to free memory it doesn't own.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            sessionActorProvider.overrideWithValue(
                std::optional<SessionActor>(SessionActor{QStringLiteral("STAFF#ana"), QStringLiteral("Ana Reyes")})),
            foodSafetyMediaServiceProvider.overrideWith([this](Ref&) {
                // The storage gets a factory that yields no S3 client. The picker and camera are
                // handed out by reference, so what a test sets on the picker later still applies.
                return std::make_unique<FoodSafetyMediaService>(
                    ObjectStorage{[]() -> std::unique_ptr<S3Client> { return nullptr; },
                                  [] { return QStringLiteral("none"); }},
                    [this]() -> AttachmentPicker& { return picker; }, [this]() -> PhotoCamera& { return camera; });
            }),
        };
        for (Override& extra : more)
            overrides.push_back(std::move(extra));
        return overrides;
    }

    ProviderContainer container;
    FieldEditorTestHost host;
    QWidget window;
};

}  // namespace brelvo::test
