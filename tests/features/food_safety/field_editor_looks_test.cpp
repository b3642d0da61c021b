/*
 * Draws a column of form field editors in two themes and at two widths, and passes each page to
 * the screenshot check. The fixture fixes what the link field offers, fields() describes the form,
 * and the test fills the host with answers and texts before any editor is built. Every page is
 * built afresh from the same host data, so the four pictures differ only in theme and width. Each
 * page is also checked for content cut off at the right edge.
 */
#include "field_editor_host.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/services/entry_summaries.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Makes a picture for the signature field: a black sawtooth on white, as a data URI so that no
// file is needed. At 60 pixels high the dots swing around row 30, from 26 to 34; an image under
// nine pixels high could not hold the whole swing.
QString pngDataUri(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 4; x < size.width() - 4; ++x)
        image.setPixelColor(x, size.height() / 2 + (x % 9) - 4, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

class FieldEditorLooks : public test::FieldEditorFixture {
protected:
    // One fixed failed entry gives the link field a known choice to list, so the pictures don't
    // vary with stored records.
    FieldEditorLooks()
        : FieldEditorFixture({recentFailedEntriesProvider.overrideWithValue(QList<LinkableFailedEntry>{
            LinkableFailedEntry{.at = QDateTime(QDate(2026, 2, 27), QTime(14, 0), QTimeZone("Pacific/Auckland")),
                                .by = "Cleo",
                                .entryId = "e1",
                                .failed = {"Too warm"},
                                .formName = "Fridge check"}})})
    {
    }

    // Sixteen fields, each of a different type, in the order they are drawn. Any change to a
    // label, hint or position here alters all four pictures.
    QList<FormElement> fields()
    {
        FormElement notes = element("notes", "What was done", FieldType::text);
        notes.hint = "Describe the fix";
        FormElement weight = element("weight", "Weight", FieldType::number, false);
        weight.unit = "kg";
        FormElement probe = element("probe", "Core temperature", FieldType::temperature);
        probe.hint = "e.g. 4.5";
        FormElement unit = element("unit", "Unit", FieldType::dropdown);
        unit.options = QStringList{"Walk-in", "Bar fridge"};
        unit.hint = "Pick the fridge";
        FormElement checks = element("checks", "Checked", FieldType::multiSelect);
        checks.options = QStringList{"Seals", "Shelves", "Floor", "Door closes by itself"};
        FormElement covered = element("covered", "Food covered", FieldType::yesNo);
        covered.hint = "Cling film or a lid";
        FormElement cooling = element("cooling", "Cooling log", FieldType::repeatableRow);
        cooling.helpText = "One row per tray";
        cooling.rowElements = QList<FormElement>{element("at", "Time", FieldType::datetime),
                                                 element("temp", "Temperature", FieldType::temperature)};
        FormElement cert = element("cert", "Supplier certificate", FieldType::attachment, false);
        cert.helpText = "The latest from the supplier";
        return {element("about", "Check every shelf and the door seals before you start.", FieldType::info),
                notes,
                weight,
                probe,
                unit,
                checks,
                covered,
                element("clean", "Area cleaned", FieldType::checkbox),
                element("day", "Delivered on", FieldType::date),
                element("when", "Noticed at", FieldType::datetime),
                element("pic", "Photo of the probe", FieldType::image),
                element("by", "Checked by", FieldType::staffRef),
                cooling,
                cert,
                element("signed", "Signed off by", FieldType::signature),
                element("link", "Failed check", FieldType::entryRef)};
    }
};

// At 480 and at the wizard's widest column (600 inside its margins).
TEST_F(FieldEditorLooks, EveryEditorInBothThemesNarrowAndAtTheWidestColumn)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // unit, when, pic, by and link have no answer, so their empty state is drawn beside filled
    // ones. The signature has no storage key and a local path that leads nowhere, which leaves the
    // thumbnail as its picture.
    host.values = QJsonObject{
        {"notes", "Moved the stock to the bar fridge"},
        {"checks", QJsonArray{"Shelves"}},
        {"covered", true},
        {"clean", false},
        {"day", "2026-03-01T00:00:00.000"},
        {"cooling", QJsonArray{QJsonObject{{"at", "2026-03-02T08:30:00.000"}, {"temp", 21.5}}}},
        {"cert", QJsonObject{{"kind", "attachment"},
                             {"s3Key", "rec-1/cert.pdf"},
                             {"filename", "Fresh Co food safety certificate 2026.pdf"},
                             {"mimeType", "application/pdf"},
                             {"sizeBytes", 482133}}},
        {"signed",
         QJsonObject{{"s3Key", QJsonValue()}, {"thumbnail", pngDataUri({160, 60})}, {"localPath", "/nowhere/sig.png"}}},
    };
    // Texts are kept apart from stored values: probe has a text here but no value above. The last
    // key is row 0 of cooling, sub-field temp, and agrees with the 21.5 stored there.
    host.texts = {{"notes", "Moved the stock to the bar fridge"},
                  {"weight", ""},
                  {"probe", "3.8"},
                  {"cooling__r0__temp", "21.5"}};
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}})
        for (const int width : {480, 632}) {
            // Declared before the page, so it outlives the widgets, and installed before they are
            // built, so that they can start with the theme's tokens.
            ThemeController theme;
            theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
            QWidget page;
            test::paintCanvas(page, PosTokensContext::of(&page).canvas);
            page.resize(width, 2600);
            auto* column = new QVBoxLayout(&page);
            // Margins of 16 on both sides leave the editors 600 of the 632, and 448 of the 480.
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(16);
            for (const FormElement& field : fields()) {
                FieldEditor* editor = buildFieldEditor(host, field, &page);
                // Two of these three hold answers, so the missing mark is also drawn on fields
                // that are filled in.
                if (field.id == "notes" || field.id == "unit" || field.id == "checks")
                    editor->setMissing(true);
                column->addWidget(editor);
            }
            column->addStretch();
            page.show();
            // The link field's choices may arrive after it is built, and a picture taken too early
            // would show an empty list.
            ASSERT_TRUE(test::waitUntil(
                [&] { return page.findChild<QWidget*>("form-field-link")->findChild<QComboBox*>()->count() > 0; }));
            QApplication::processEvents();
            test::expectScreenshot(page, QStringLiteral("form_field_editors_%1_%2").arg(preset).arg(width));
            EXPECT_EQ(test::cutAtTheRight(page), QStringList{});
        }
}

}  // namespace
}  // namespace brelvo
