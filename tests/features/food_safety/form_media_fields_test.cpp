/*
 * Drives the attachment and signature fields of a form by clicking their widgets, then checks what
 * reaches the host: answers in host.values, keys in host.busy, messages, and references in
 * host.released. A pick is placed in picker.next before the click that asks for it. Storing
 * finishes later, so the tests wait for the answer to change, and mostly for host.busy to empty,
 * before they look at the result. The files are real ones on disk, which lets the tests tell an
 * old file that was deleted from one that was handed over and kept.
 */
#include "field_editor_host.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/progress_spinner.h"
#include "features/food_safety/ui/attachment_views.h"
#include "features/food_safety/ui/signature_pad.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Adds to the shared fixture a folder to pick from, files left by earlier picks, and the answering
// of the remove question. The host, window and picker used below come from the base class.
class MediaFields : public test::FieldEditorFixture {
protected:
    // Makes a real file of exactly the given size, because both the size limit and the size label
    // depend on it. Uses EXPECT and not ASSERT, since a function that returns a value cannot hold
    // GoogleTest's fatal assertions.
    PickedFile fileOf(const QString& name, qint64 size)
    {
        const QString path = picked.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return PickedFile{path, name, std::nullopt};
    }
    // A file of the record's folder, or of another one, as an earlier pick left it.
    QJsonObject pendingIn(const QString& folder, const QString& name)
    {
        QDir().mkpath(FoodSafetyMediaService::folderPath(folder));
        const QString path = QDir(FoodSafetyMediaService::folderPath(folder)).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
        // The null s3Key together with a localPath marks a file that is on this device and not
        // uploaded. sizeBytes is 4 because the content written above, "kept", has four bytes.
        return QJsonObject{{"kind", "attachment"}, {"s3Key", QJsonValue()},         {"localPath", path},
                           {"filename", name},     {"mimeType", "application/pdf"}, {"sizeBytes", 4}};
    }
    // Finds a part of the editor by object name, skipping hidden ones, and gives nullptr when none
    // is showing. Tests look parts up again after a change of state instead of keeping an old
    // pointer.
    template <typename T>
    T* shownPart(FieldEditor* editor, const QString& name)
    {
        QApplication::processEvents();  // an earlier face goes
        // isVisibleTo asks whether the part would show if the editor did, so the result does not
        // depend on the window being on screen.
        for (T* found : editor->findChildren<T*>(name))
            if (found->isVisibleTo(editor))
                return found;
        return nullptr;
    }
    // Answers the remove question with its button, or cancels it.
    void answerRemove(bool remove)
    {
        // Declared outside the lambda, so the dialog found by the last poll is still at hand after
        // the wait.
        AlertDialog* ask = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            ask = window.findChild<AlertDialog*>("form-media-remove");
            return ask && ask->isVisible();
        }));
        QStringList texts;
        for (QLabel* label : ask->findChildren<QLabel*>())
            texts << label->text();
        // Joins the dialog's label texts, so one string covers title and body. Tests compare the
        // whole questions list, which also counts how often the question was asked.
        questions << texts.join(" | ");
        (remove ? ask->defaultButton() : ask->cancelButton())->click();
        // Waits until the dialog object is gone and not merely hidden. Otherwise a second call
        // could find the earlier dialog by the same name.
        ASSERT_TRUE(test::waitUntil([&] { return !window.findChild<AlertDialog*>("form-media-remove"); }));
    }
    QString localPathOf(const QString& id) { return host.values.value(id).toObject().value("localPath").toString(); }

    QTemporaryDir picked;
    QStringList questions;
};

// Follows one field through its whole life: cancelled pick, first file, refused file, replacement,
// cancelled and confirmed removal, then a sparse reference. Each stage starts from the state the
// one before it left.
TEST_F(MediaFields, AnAttachmentIsCopiedIntoTheRecordsFolderReplacedAndRemoved)
{
    FormElement cert = element("cert", "Certificate", FieldType::attachment);
    cert.helpText = "The supplier's latest";
    FieldEditor* editor = host.show(cert, &window);
    EXPECT_EQ(editor->findChild<QLabel*>("form-field-help")->text(), "The supplier's latest");
    EXPECT_EQ(shownPart<QLabel>(editor, "form-attachment-limits")->text(), "PDF, image, or document · max 25 MB");

    // Cancelling the chooser changes nothing and leaves the button usable.
    shownPart<QPushButton>(editor, "form-attachment-add")->click();
    // Nothing has been put in picker.next yet, so this pick returns without a file. Waiting for
    // asked == 1 as well keeps the check from passing before the chooser was even opened.
    ASSERT_TRUE(test::waitUntil([&] { return picker.asked == 1 && host.busy.isEmpty(); }));
    EXPECT_FALSE(host.values.contains("cert"));
    EXPECT_TRUE(shownPart<QPushButton>(editor, "form-attachment-add")->isEnabled());

    picker.next = fileOf("Probe cert.pdf", 1536);
    shownPart<QPushButton>(editor, "form-attachment-add")->click();
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("cert").isObject() && host.busy.isEmpty(); }));
    EXPECT_EQ(host.recordId, "rec-1") << "the record got its id with its first file";
    const QString first = localPathOf("cert");
    // The stored path lies in the record's folder, not in the picked one, so the answer does not
    // depend on the user's original file.
    EXPECT_EQ(QFileInfo(first).dir().path(), FoodSafetyMediaService::folderPath("rec-1"));
    EXPECT_EQ(shownPart<QLabel>(editor, "form-attachment-name")->toolTip(), "Probe cert.pdf");
    // 1536 bytes / 1024 = 1.5, hence "1.5 KB".
    EXPECT_EQ(shownPart<QLabel>(editor, "form-attachment-size")->text(), "1.5 KB");
    EXPECT_EQ(shownPart<QToolButton>(editor, "form-attachment-remove")->toolTip(), "Remove");

    // A refused file keeps the old one, and says why.
    picker.next = fileOf("huge.pdf", FoodSafetyMediaService::maxAttachmentBytes + 1);
    shownPart<QPushButton>(editor, "form-attachment-replace")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !host.messages.isEmpty() && host.busy.isEmpty(); }));
    EXPECT_EQ(host.messages.last(), "File is too large (max 25 MB).");
    EXPECT_EQ(localPathOf("cert"), first);
    EXPECT_TRUE(QFile::exists(first));

    // Replaced in a new record: the new file is the answer, the old file (never uploaded) goes.
    picker.next = fileOf("Probe cert 2.pdf", 100);
    shownPart<QPushButton>(editor, "form-attachment-replace")->click();
    // The new answer and the deletion of the old file are waited for separately, as the file may
    // still exist for a moment after the answer has changed.
    ASSERT_TRUE(test::waitUntil([&] { return localPathOf("cert") != first && host.busy.isEmpty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !QFile::exists(first); }));
    EXPECT_TRUE(host.released.isEmpty());

    // "Cancel" keeps it; "Remove" leaves null under the key and deletes the file.
    const QString second = localPathOf("cert");
    shownPart<QToolButton>(editor, "form-attachment-remove")->click();
    answerRemove(false);
    EXPECT_EQ(localPathOf("cert"), second);
    shownPart<QToolButton>(editor, "form-attachment-remove")->click();
    answerRemove(true);
    const QString asked = "Remove attachment? | This deletes the attachment from this check.";
    EXPECT_EQ(questions, (QStringList{asked, asked}));
    EXPECT_TRUE(host.values.contains("cert"));
    // Removing keeps the key with a null value. A key that was never answered is absent instead,
    // as checked after the cancelled pick.
    EXPECT_EQ(host.values.value("cert"), QJsonValue::Null);
    ASSERT_TRUE(test::waitUntil([&] { return !QFile::exists(second); }));
    EXPECT_TRUE(shownPart<QPushButton>(editor, "form-attachment-add"));
    // With the answer null again, the host can mark the field as missing, and the error label must
    // appear.
    editor->setMissing(true);
    EXPECT_EQ(editor->findChild<QLabel*>("form-field-error")->text(), "Required");

    // A reference without a name or size still shows.
    host.values.insert("cert", QJsonObject{{"kind", "attachment"}, {"s3Key", "rec-1/x.pdf"}});
    editor->refresh();
    EXPECT_EQ(shownPart<QLabel>(editor, "form-attachment-name")->toolTip(), "Attachment");
    EXPECT_EQ(shownPart<QLabel>(editor, "form-attachment-size"), nullptr);
}

// An old file is deleted at once just when three things hold: the record is new, the file is
// local, and it lies in this record's own folder. Otherwise the whole old reference goes to
// host.released and the file stays.
TEST_F(MediaFields, AFileSomeoneElseMayStillNeedIsHandedToTheScreenNotDeleted)
{
    // The first four rows each break at least one of those conditions; the last meets them all.
    // The pendingIn calls create their files while the table is built, so the names differ to keep
    // rows apart.
    const struct {
        const char* what;
        bool correcting;
        QJsonObject previous;
        bool deletedNow;
    } cases[] = {
        {"uploaded, in a correction", true,
         QJsonObject{{"kind", "attachment"}, {"s3Key", "rec-1/old.pdf"}, {"localPath", QJsonValue()}}, false},
        {"on this device, in a correction", true, pendingIn("rec-1", "filed.pdf"), false},
        {"uploaded, copied from another record", false,
         QJsonObject{{"kind", "attachment"}, {"s3Key", "other/old.pdf"}, {"localPath", QJsonValue()}}, false},
        {"on this device, of another record", false, pendingIn("other", "theirs.pdf"), false},
        {"added to this new record", false, pendingIn("rec-1", "mine.pdf"), true},
    };
    for (const auto& c : cases) {
        host.correcting = c.correcting;
        // The host is shared by all rows, so references released in an earlier row must be cleared
        // for the exact list comparison below.
        host.released.clear();
        host.values.insert("cert", c.previous);
        FieldEditor* editor = host.show(element("cert", "Certificate", FieldType::attachment), &window);
        picker.next = fileOf("new.pdf", 10);
        shownPart<QPushButton>(editor, "form-attachment-replace")->click();
        ASSERT_TRUE(test::waitUntil([&] { return host.values.value("cert") != c.previous && host.busy.isEmpty(); }))
            << c.what;
        // Uploaded rows have a null localPath, which reads as an empty string. For them there is
        // no file to check.
        const QString path = c.previous.value("localPath").toString();
        if (c.deletedNow) {
            EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(path); })) << c.what;
            EXPECT_TRUE(host.released.isEmpty()) << c.what;
        } else {
            // Comparing with a list of one shows that the reference was handed over once and
            // unchanged, with its s3Key or localPath still in it.
            EXPECT_EQ(host.released, QList<QJsonObject>{c.previous}) << c.what;
            if (!path.isEmpty())
                EXPECT_TRUE(QFile::exists(path)) << c.what;
        }
    }

    // Removing in a correction hands the map over too.
    host.correcting = true;
    host.released.clear();
    const QJsonObject held = pendingIn("rec-1", "held.pdf");
    host.values.insert("cert", held);
    FieldEditor* editor = host.show(element("cert", "Certificate", FieldType::attachment), &window);
    shownPart<QToolButton>(editor, "form-attachment-remove")->click();
    answerRemove(true);
    EXPECT_EQ(host.released, QList<QJsonObject>{held});
    EXPECT_TRUE(QFile::exists(held.value("localPath").toString()));
}

// Checks the time between opening the chooser and getting its result, first with the screen open
// and then with the screen closed in between.
TEST_F(MediaFields, AFieldBeingStoredIsBusyAndAClosedScreenStoresNothing)
{
    FieldEditor* editor = host.show(element("cert", "Certificate", FieldType::attachment), &window);
    // Keeps the chooser open until picker.release is reset, so the busy state can be looked at
    // without racing the store.
    picker.hold = true;
    picker.next = fileOf("late.pdf", 10);
    shownPart<QPushButton>(editor, "form-attachment-add")->click();
    ASSERT_TRUE(test::waitUntil([&] { return picker.asked == 1; }));
    EXPECT_TRUE(host.busy.contains("cert"));
    // Looked up while the pick is pending, because the button must stay visible but disabled, with
    // the spinner inside it.
    QPushButton* add = shownPart<QPushButton>(editor, "form-attachment-add");
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->findChild<ProgressSpinner*>("form-media-spinner"));

    // The screen closes while the chooser is open: the pick comes back to nothing.
    host.close();
    // Lets the held pick return. The host must be closed before this, or the file would be stored
    // as an ordinary answer.
    picker.release.reset();
    QApplication::processEvents();
    // The picked file still gets copied into the record's folder. Waiting for that copy gives a
    // late answer its chance to arrive, so the final check does not pass merely because it ran too
    // early.
    EXPECT_TRUE(test::waitUntil(
        [&] { return QDir(FoodSafetyMediaService::folderPath("rec-1")).entryList(QDir::Files).size() == 1; }));
    QApplication::processEvents();
    EXPECT_FALSE(host.values.contains("cert"));
}

// Goes through the signature field the way a user would: leave the pad, sign, view the picture,
// sign again, remove. A signature is stored as a file plus an inline preview.
TEST_F(MediaFields, ASignatureIsDrawnStoredAsAPictureAndResignedOrRemoved)
{
    FieldEditor* editor = host.show(element("signed", "Signed by", FieldType::signature), &window);
    // Handles the pad that is open now, either cancelling it or drawing one stroke and saving.
    // Call it after a click that opens the pad.
    const auto sign = [&](bool save) {
        SignaturePadDialog* pad = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // A pad closed earlier may still exist as a hidden child of the window, so the visible
            // one is taken and not simply the first.
            for (SignaturePadDialog* open : window.findChildren<SignaturePadDialog*>())
                if (open->isVisible())
                    pad = open;
            return pad != nullptr;
        }));
        EXPECT_EQ(pad->findChild<QLabel*>("signature-pad-title")->text(), "Signed by *");
        if (!save) {
            pad->cancelButton()->click();
            return;
        }
        // Press, move and release make one stroke from (10, 20) to (80, 60). The move has to come
        // while the button is down to be part of it.
        QTest::mousePress(pad->canvas(), Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseMove(pad->canvas(), QPoint(80, 60));
        QTest::mouseRelease(pad->canvas(), Qt::LeftButton, {}, QPoint(80, 60));
        pad->saveButton()->click();
    };

    // Leaving the pad changes nothing and marks nothing busy.
    shownPart<QPushButton>(editor, "form-signature-add")->click();
    sign(false);
    // Closed can mean deleted or just hidden, and both are accepted.
    ASSERT_TRUE(test::waitUntil([&] {
        return window.findChildren<SignaturePadDialog*>().isEmpty()
               || !window.findChild<SignaturePadDialog*>()->isVisible();
    }));
    QApplication::processEvents();
    EXPECT_FALSE(host.values.contains("signed"));
    // Opening the pad must not create a record. The id is given out with the first stored file, so
    // it is still empty here and host.stores is still 0.
    EXPECT_TRUE(host.recordId.isEmpty());
    EXPECT_EQ(host.stores, 0);

    shownPart<QPushButton>(editor, "form-signature-add")->click();
    sign(true);
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("signed").isObject(); }));
    const QJsonObject first = host.values.value("signed").toObject();
    // Unlike an attachment, a signature's map has no "kind". Its s3Key is null until an upload,
    // and the thumbnail holds the PNG inline as a data URI.
    EXPECT_FALSE(first.contains("kind"));
    EXPECT_TRUE(first.value("s3Key").isNull());
    EXPECT_TRUE(first.value("thumbnail").toString().startsWith("data:image/png;base64,"));
    EXPECT_EQ(QFileInfo(first.value("localPath").toString()).dir().path(), FoodSafetyMediaService::folderPath("rec-1"));
    QWidget* image = shownPart<QWidget>(editor, "form-signature-image");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(120, 64));

    // A tap opens it over the whole window.
    QTest::mouseClick(image, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<FullScreenImageDialog*>() != nullptr; }));
    window.findChild<FullScreenImageDialog*>()->closeButton()->click();

    // Re-signed in a new record: the old picture goes.
    shownPart<QPushButton>(editor, "form-signature-resign")->click();
    sign(true);
    // The whole map is compared, so any difference from the first signature ends the wait.
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("signed").toObject() != first; }));
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(first.value("localPath").toString()); }));

    shownPart<QPushButton>(editor, "form-signature-remove")->click();
    answerRemove(true);
    EXPECT_EQ(questions, QStringList{"Remove signature? | This deletes the signature from this check."});
    EXPECT_EQ(host.values.value("signed"), QJsonValue::Null);
    EXPECT_TRUE(shownPart<QPushButton>(editor, "form-signature-add"));

    // A preview without a comma shows an empty picture and still offers both actions.
    host.values.insert("signed", QJsonObject{{"thumbnail", "broken"}, {"s3Key", "rec-1/sig.png"}});
    editor->refresh();
    EXPECT_TRUE(shownPart<QPushButton>(editor, "form-signature-resign"));
    EXPECT_TRUE(shownPart<QPushButton>(editor, "form-signature-remove"));
    EXPECT_TRUE(thumbnailImage(QStringLiteral("broken")).isNull());
}

// A signature of one dot stored with the record, shown again when the record is opened again; a
// preview whose Base64 does not decode shows the broken-image sign, in the field and in the viewer.
TEST_F(MediaFields, AStoredSignatureShowsItsPictureWhenOpenedAgainAndABrokenOneItsSign)
{
    // Kept in a constant because the same field is shown twice, before and after reopening.
    const FormElement field = element("signed", "Signed by", FieldType::signature);
    FieldEditor* editor = host.show(field, &window);
    shownPart<QPushButton>(editor, "form-signature-add")->click();
    SignaturePadDialog* pad = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (pad = window.findChild<SignaturePadDialog*>()) && pad->isVisible(); }));
    // Press and release at one point, without a move, must already count as a signature.
    QTest::mousePress(pad->canvas(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(pad->canvas(), Qt::LeftButton, {}, QPoint(50, 50));
    pad->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("signed").isObject(); }));
    const QImage stored = thumbnailImage(host.values.value("signed").toObject().value("thumbnail").toString());
    // The picture is cut to the ink: a single dot gives 6 by 6 pixels, not the size of the canvas.
    ASSERT_EQ(stored.size(), QSize(6, 6)) << "the preview is the signature's own picture";

    // Opened again: a new field over the stored answer shows the picture, the dot in its middle.
    delete editor;
    // Emptied along with the deletion of the editor, so the next show builds a new field from
    // host.values, which keeps the stored answer.
    host.shown.clear();
    editor = host.show(field, &window);
    QWidget* image = shownPart<QWidget>(editor, "form-signature-image");
    ASSERT_TRUE(image);
    const QImage shown = image->grab().toImage();
    // value() runs from 0 for black to 255, so below 100 means dark ink at the centre, where the
    // dot belongs.
    EXPECT_LT(shown.pixelColor(shown.width() / 2, shown.height() / 2).value(), 100);
    // Taken near the top edge, away from the dot, as the colour of the empty frame. The broken
    // picture's centre is compared with it below.
    const QColor frame = shown.pixelColor(shown.width() / 2, 6);

    // Base64 that does not decode: the field draws the sign, not an empty frame.
    host.values.insert("signed", QJsonObject{{"thumbnail", "data:image/png;base64,@@@@"}, {"s3Key", "rec-1/sig.png"}});
    editor->refresh();
    QWidget* broken = shownPart<QWidget>(editor, "form-signature-image");
    ASSERT_TRUE(broken);
    const QImage sign = broken->grab().toImage();
    EXPECT_NE(sign.pixelColor(sign.width() / 2, sign.height() / 2), frame) << "nothing drawn in the frame";
    EXPECT_TRUE(thumbnailImage(QStringLiteral("data:image/png;base64,@@@@")).isNull());
    // The viewer gets just the broken preview, so it has no other source to show. It lives on the
    // stack and is destroyed before its parent window.
    FullScreenImageDialog viewer(container, std::nullopt, std::nullopt, QStringLiteral("data:image/png;base64,@@@@"), &window);
    viewer.show();
    QApplication::processEvents();
    EXPECT_TRUE(viewer.brokenSign()->isVisible());
}

}  // namespace
}  // namespace brelvo
