#pragma once

// Small pieces the food-safety screens share: where a screen goes, a category's icon and colour,
// the note on a form someone is filling in, the content width, the empty-state guide, a card
// filled in a status tone, the record tile of record lists and the filed-today chip.

#include "common_widgets/pos_icon.h"
#include "core/theme/pos_tokens.h"
#include "core/theme/status_tone.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/form_status.h"
#include "routing/route_definition.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <any>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class Clock;
struct FiledTodaySummary;

// Where a food-safety screen goes: a route pushed by name over the current page, and back.
struct FsNav {
    std::function<void(const QString& name, const PathParameters& path, const QueryParameters& query, std::any attached)>
        push;
    std::function<void()> back;

    void to(const QString& name, const PathParameters& path = {}, const QueryParameters& query = {},
            std::any attached = {}) const
    {
        if (push)
            push(name, path, query, std::move(attached));
    }
    void pop() const
    {
        if (back)
            back();
    }
};

class AlertDialog;

// Asks in a dialog over the window; true only on the confirming button. `extra` adds what goes
// under the text (in the card's column, before the buttons); `danger` paints the confirming
// button in the danger colour.
QCoro::Task<bool> fsConfirm(QWidget* context, const QString& title, const std::optional<QString>& text,
                            const QString& cancel, const QString& confirm, bool danger,
                            std::function<void(AlertDialog&, QVBoxLayout&)> extra = {});

// A label in its role and tone, named `key` when given.
QLabel* fsText(const QString& words, TextRole role, TextTone tone, const QString& key = {});

// ---- category look ----

// The category icon keys, in the order the category editor offers them.
const QStringList& categoryIconKeys();
// The icon font's glyph of a category icon key; the "category" glyph for none or another key.
char16_t categoryIconFor(const std::optional<QString>& key);
// Colour key to the theme colour it stands for.
QMap<QString, QColor> categoryColors(const PosTokens& tokens);
QColor defaultCategoryColor(const PosTokens& tokens);
QColor categoryColorFor(const PosTokens& tokens, const std::optional<QString>& key);

// A round badge: the glyph in the colour, on the colour at 15 %. The colour is read from the
// theme on each paint when only a key is given.
class CategoryAvatar : public QWidget {
public:
    CategoryAvatar(char16_t glyph, std::optional<QString> colourKey, int size = 40, QWidget* parent = nullptr);
    char16_t glyph() const { return m_glyph; }
    std::optional<QString> colourKey() const { return m_colourKey; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_glyph;
    std::optional<QString> m_colourKey;
};

// ---- being filled in ----

// "just now", "N min ago", "an hour ago", "N hours ago".
QString agoWords(const QDateTime& at, const QDateTime& now);
QString inProgressNote(const DraftInProgress& inProgress, const QDateTime& now);

// ---- frames ----

// Makes `field` a search box: 48 high, a search icon in front, and a clear button (tooltip
// "Clear") that shows only while there is text and empties it. Gives the clear button.
QAction* makeSearchField(QLineEdit* field, const QString& key, const QString& hint);

// A text wrapped over at most `lines` lines, the last cut with an ellipsis.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QString& text, int lines, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList linesFor(int width) const;

    int m_lines;
};

// The child centred and no wider than `maxWidth`.
QWidget* fsContentWidth(QWidget* child, int maxWidth, QMargins insets = {});

// A rounded box filled with a colour the theme gives on each paint (a status tone's fill).
class FsToneFrame : public QFrame {
public:
    using Fill = std::function<QColor(const PosTokens&)>;
    explicit FsToneFrame(Fill fill, QWidget* parent = nullptr, int radius = 12);
    void setFill(Fill fill);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Fill m_fill;
    int m_radius;
};

// The fill of a form status's tone.
FsToneFrame::Fill toneFill(FormStatus status);

// The empty-state card: the icon in a circle in the info tone beside the title, the body, each
// tip after an arrow (only with two or more), the action at the end.
class FsEmptyGuide : public QFrame {
public:
    FsEmptyGuide(PosIcon icon, const QString& title, const QString& body, const QStringList& tips, QPushButton* action,
                 QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QStringList tipTexts() const;

private:
    QLabel* m_title;
    QList<QLabel*> m_tips;
};

// ---- records ----

// The status label a record tile shows: "In progress" or "Draft" for a draft, else the record's
// rolled-up status ("Pass" without a form).
QString recordStatusLabel(const FormEntry& entry, const std::optional<FoodSafetyForm>& form, const QDateTime& now);
FormStatus recordStatus(const FormEntry& entry, const std::optional<FoodSafetyForm>& form);
// "Waiting to upload", "Synced", "Upload failed".
QString uploadStateLabel(SyncStatus status);

// One record of a record list: the category badge, the form's name, the status and upload state
// and the time text. A tap on a filed record opens its page, on a draft its form.
class ReportTile : public QAbstractButton {
public:
    ReportTile(const FormEntry& entry, const std::optional<FoodSafetyForm>& form, char16_t icon,
               std::optional<QString> colourKey, const QString& timeText, const QDateTime& now, FsNav nav,
               QWidget* parent = nullptr);
    const FormEntry& entry() const { return m_entry; }
    QString statusText() const;
    QString uploadText() const;
    QString timeText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FormEntry m_entry;
    QString m_statusText;
    QLabel* m_upload;
    QLabel* m_time;
};

// A form already filed today: a tick and the name ("  ×" and the count from two), in pass
// colours; its menu lists the records (time and name, each opening the record) and "File
// another " + the name.
class FiledTodayChip : public QToolButton {
public:
    FiledTodayChip(const FiledTodaySummary& item, FsNav nav, QWidget* parent = nullptr);
    // The menu's entries as shown, the divider as "-".
    QStringList menuTexts() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace brelvo
