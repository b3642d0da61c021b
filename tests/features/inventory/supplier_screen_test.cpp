/*
 * Tests one supplier's page from its pure helpers up to the whole screen. The first tests call the
 * certificate, records and merge functions directly with hand-made data. The page tests then run a
 * till over a test table and bucket, with a scripted file picker and camera, and compare what the
 * screen shows with what the local database and the bucket hold. Most work is asynchronous, so
 * tests start an action, wait for its effect and then check. The last suite compares screenshots
 * of the page by preset and width.
 */
#include "dynamo_table.h"
#include "fed_camera.h"
#include "inventory_till.h"
#include "moto_bucket.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/camera_photo_page.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/storage/local_database.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/suppliers/supplier_documents_service.h"
#include "features/inventory/services/suppliers/supplier_records_view.h"
#include "features/inventory/ui/suppliers/supplier_screen.h"
#include "features/inventory/ui/widgets/device_photo_camera.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The day that certificates are judged against here; the fixture sets the till's clock to the same
// day, so the helpers and the page agree on what has expired.
const QDate kSupplierToday(2026, 3, 2);

// With stored false the key is a JSON null, the state that certificateLine words as "Uploading".
// The date is passed on as text, so a test can give one in ISO form or none.
SupplierDocument certificate(QString id, std::optional<QString> exp, bool stored = true)
{
    return SupplierDocument{.id = std::move(id),
                            .name = QStringLiteral("Certificate"),
                            .exp = std::move(exp),
                            .media = stored ? QJsonObject{{"s3Key", "supplier_s/x.jpg"}} : QJsonObject{{"s3Key", QJsonValue()}}};
}

TEST(SupplierCertificates, WithoutExpiryFirstThenTheLatestAndAnExpiryTodayIsStillInDate)
{
    const QList<SupplierDocument> sorted = sortedCertificates(
        {certificate("old", "2025-01-01"), certificate("none", std::nullopt), certificate("late", "2027-06-30"),
         certificate("today", "2026-03-02")});
    // Only the ids are compared. The dated ones run backwards, 2027-06-30, 2026-03-02, 2025-01-01,
    // after the one without a date.
    QStringList ids;
    for (const SupplierDocument& document : sorted)
        ids.append(document.id);
    EXPECT_EQ(ids, (QStringList{"none", "late", "today", "old"}));

    // Starts as true so that the first call has to write false; a function that left the flag
    // alone would fail here.
    bool expired = true;
    EXPECT_EQ(certificateLine(certificate("t", "2026-03-02"), kSupplierToday, &expired), "Expires 2 Mar 2026");
    EXPECT_FALSE(expired);
    // The same certificate seen a day later, on 3 March: the change comes the day after the expiry
    // date, not on it.
    EXPECT_EQ(certificateLine(certificate("t", "2026-03-02"), kSupplierToday.addDays(1), &expired), "Expired 2 Mar 2026");
    EXPECT_TRUE(expired);
    // Expiry and upload state are worded separately and joined by the dot, and a certificate
    // without a date never sets the flag here.
    EXPECT_EQ(certificateLine(certificate("n", std::nullopt, false), kSupplierToday, &expired), "No expiry · Uploading");
    EXPECT_FALSE(expired);
    EXPECT_EQ(supplierDayText(QStringLiteral("2026-03-07")), "7 Mar 2026");
    // Text that is no date gives an empty string rather than the raw text.
    EXPECT_EQ(supplierDayText(QStringLiteral("soon")), "");
}

// The time is ISO text in UTC, as the trailing Z says, so the day and hour shown depend on the
// zone given to supplierRecordsOf. Without a status the delivery counts as received.
Purchase supplierDelivery(const QString& id, const QString& supplierId, const QString& receivedAt,
                          PurchaseStatus status = PurchaseStatus::received, QList<PurchaseLine> lines = {})
{
    Purchase delivery;
    delivery.id = id;
    delivery.supplierId = supplierId;
    delivery.status = status;
    delivery.receivedAt = receivedAt;
    delivery.lines = std::move(lines);
    return delivery;
}

// An item without supplier links can still be listed as supplied, through a line of a received
// delivery, as the flour below is.
StockItem suppliedItem(const QString& id, const QString& name, QList<SupplierItem> suppliers = {})
{
    StockItem item;
    item.id = id;
    item.name = name;
    item.supplierItems = std::move(suppliers);
    return item;
}

// The records block of a supplier's page, from what each list holds (none: still loading).
TEST(SupplierRecords, SayWhatLoadsWhatTheySupplyAndTheirLatestDeliveriesHere)
{
    const Supplier fresh = Supplier::create("Fresh Co", QStringLiteral("sup1"));
    // Empty lists, as opposed to null pointers, stand for a read that finished and found nothing,
    // so the blocks must show a note and not the loading state.
    const QList<FormEntry> noChecks;
    const QList<Purchase> noPurchases;
    const QList<StockItem> noItems;
    // The one delivery that should be listed. Two units at 5 make the figure $10.00, and 01:00 UTC
    // on 1 March is 14:00 in Auckland, which is 13 hours ahead on that date.
    Purchase invoiced = supplierDelivery("d1", "sup1", "2026-03-01T01:00:00.000Z", PurchaseStatus::received,
                                         {PurchaseLine{.id = "l1", .itemId = "flour", .qtyBase = 2, .unitCost = 5}});
    invoiced.invoiceNumber = "INV-9";
    // The other two must leave no trace: d2 is still being received, so neither it nor its bread
    // shows up, and d3 belongs to another supplier.
    const QList<Purchase> purchases{invoiced,
                                    supplierDelivery("d2", "sup1", "2026-03-02T01:00:00.000Z",
                                                     PurchaseStatus::receiving,
                                                     {PurchaseLine{.id = "l2", .itemId = "bread"}}),
                                    supplierDelivery("d3", "other", "2026-03-03T01:00:00.000Z")};
    // Three ways to relate to the supplier: milk through a code, flour through the received
    // delivery, bread only through the unfinished one. Milk stands first here but second in the
    // expected lines, so the result does not simply follow this order.
    const QList<StockItem> items{
        suppliedItem("milk", "milk", {SupplierItem{.supplierId = "sup1", .supplierSku = "M-1", .packName = "Crate"}}),
        suppliedItem("flour", "Flour"), suppliedItem("bread", "Bread")};
    // Twelve deliveries for a list that holds ten, so m1 and m2 must drop out. The day is padded
    // to two digits to keep the text valid ISO: day 3 gives 2026-02-03.
    QList<Purchase> many;
    for (int day = 1; day <= 12; ++day)
        many.append(supplierDelivery(QStringLiteral("m%1").arg(day), "sup1",
                                     QStringLiteral("2026-02-%1T01:00:00.000Z").arg(day, 2, 10, QLatin1Char('0'))));
    // Expected both when the lists are unread and when they are empty: unlike the checks and the
    // deliveries, this block has no loading state in these cases.
    const SupplierRecordBlock nothingSupplied{
        .note = QStringLiteral("Nothing yet. Each delivery from them adds what came, with their code if you type it.")};
    const SupplierRecordBlock noneReceived{.note = QStringLiteral("None received from them lately.")};

    struct Case {
        const char* name;
        const QList<FormEntry>* checks;
        const QList<Purchase>* purchases;
        const QList<StockItem>* items;
        SupplierRecordsView expected;
        QStringList deliveryKeys;  // when not empty: only the deliveries' keys are compared
    };
    const QList<Case> cases{
        {"nothing read yet",
         nullptr,
         nullptr,
         nullptr,
         {.checks = {.loading = true}, .supplies = nothingSupplied, .deliveries = {.loading = true}}},
        {"all read, none theirs",
         &noChecks,
         &noPurchases,
         &noItems,
         {.checks = {.note = QStringLiteral("No food safety records name them in the last year.")},
          .supplies = nothingSupplied,
          .deliveries = noneReceived}},
        {"a delivery, a code and a delivered item",
         &noChecks,
         &purchases,
         &items,
         {.checks = {.note = QStringLiteral("No food safety records name them in the last year.")},
          .supplies = {.lines = {{.key = "flour", .title = "Flour"},
                                 {.key = "milk", .title = "milk", .subtitle = "Code M-1 · Comes as Crate"}}},
          .deliveries = {.lines = {{.key = "d1",
                                    .title = "01 Mar 2026, 14:00",
                                    .subtitle = "Invoice INV-9",
                                    .figure = "$10.00"}}}}},
        {"the latest ten",
         &noChecks,
         &many,
         &items,
         {},
         {"m12", "m11", "m10", "m9", "m8", "m7", "m6", "m5", "m4", "m3"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The zone and the money format are handed in, so the expected texts do not depend on the
        // settings of the machine that runs the test.
        const SupplierRecordsView view = supplierRecordsOf(
            {.supplier = fresh,
             .checks = test.checks,
             .purchases = test.purchases,
             .items = test.items,
             .zone = QTimeZone("Pacific/Auckland"),
             .money = [](double amount) { return QStringLiteral("$") + QString::number(amount, 'f', 2); }});
        // The case with twelve deliveries is about order and cut-off, so it compares keys and
        // skips the whole-block comparison, for which its expected view is left empty.
        if (!test.deliveryKeys.isEmpty()) {
            QStringList keys;
            for (const SupplierRecordLine& line : view.deliveries.lines)
                keys.append(line.key);
            EXPECT_EQ(keys, test.deliveryKeys);
            continue;
        }
        EXPECT_EQ(view.checks, test.expected.checks);
        EXPECT_EQ(view.supplies, test.expected.supplies);
        EXPECT_EQ(view.deliveries, test.expected.deliveries);
    }
}

// Three copies take part: filled is what the page was loaded with, page is what the user left on
// it, and stored is what the database holds by now. What differs between filled and page is the
// user's edit; the rest has to come from stored.
TEST(SupplierSaves, KeepWhatTheStoredCopyGainedSinceThePageWasFilled)
{
    Supplier filled = Supplier::create("Fresh Co", QStringLiteral("sup1"));
    filled.documents = {certificate("a", std::nullopt, false), certificate("gone", std::nullopt)};
    Supplier stored = filled;
    stored.otherNames = {"fresh  co"};                               // the tidy sheet
    stored.documents[0].media = QJsonObject{{"s3Key", "supplier_sup1/a.pdf"}, {"localPath", QJsonValue()}};  // an upload
    stored.documents.append(certificate("new", "2027-01-01"));        // another device
    Supplier page = filled;
    page.phone = "021 555";
    // The page still carries "a" without a key, as it was loaded, has lost "gone" and gained
    // "mine". It knows nothing of "new".
    page.documents = {filled.documents[0], certificate("mine", std::nullopt, false)};   // "gone" removed here

    const Supplier saved = mergedSupplierSave(stored, filled, page);
    EXPECT_EQ(saved.otherNames, QStringList{"fresh  co"});
    EXPECT_EQ(saved.phone, "021 555");
    QStringList ids;
    for (const SupplierDocument& document : saved.documents)
        ids.append(document.id);
    // "gone" was in filled but not on the page, so it was removed by the user and stays out though
    // stored still has it. "new" was never in filled, so its absence from the page is no removal,
    // and it follows the page's own documents.
    EXPECT_EQ(ids, (QStringList{"a", "mine", "new"}));
    // The uploaded key wins over the page's older null; otherwise a save would make a finished
    // upload look pending again.
    EXPECT_EQ(saved.documents[0].media.value("s3Key").toString(), "supplier_sup1/a.pdf");
}

// One till of account "acc" over DynamoDB Local, its certificates' files on moto_server, the
// file picker answering what the test gives it.
class SupplierPage : public testing::Test {
protected:
    // Answers at once with whatever next holds, or with no file while it is empty. The till shares
    // this object, so a test can set next after the till is built, but must do so before the pick
    // starts.
    struct PickedFiles : AttachmentPicker {
        QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override { co_return next; }
        std::optional<PickedFile> next;
    };

    SupplierPage()
    {
        // Set before the till is built, so that it starts with the temporary folder as its
        // documents directory.
        LocalDatabase::setDocumentsDirectoryOverride(documentsFolder.path());
        till = std::make_unique<test::InventoryTill>(
            table.endpoint(), table.name(), "s1", "u1", [this](DocumentDatabase&, const Clock&, std::vector<Override>& overrides) {
                overrides.push_back(foodSafetyMediaStorageProvider.overrideWithValue(
                    ObjectStorage{[this] { return bucket.client(); }, [this] { return bucket.name(); }}));
                overrides.push_back(attachmentPickerProvider.overrideWithValue(picker));
                // The first function runs when a camera is opened and reads cameraFailure then, so
                // a test can change the outcome between two photos. It keeps a plain pointer to
                // the camera before giving up ownership.
                overrides.push_back(photoCameraProvider.overrideWithValue(std::make_shared<DevicePhotoCamera>(
                    [this] {
                        auto opened = std::make_unique<test::FedCamera>(cameraFailure);
                        camera = opened.get();
                        return opened;
                    },
                    [this] { return &window; })));
            });
        // 09:30 on 2 March in Auckland is still 20:30 on 1 March in UTC, so a date taken in UTC
        // would come out a day early in the checks below.
        till->clock.setNow(QDateTime(kSupplierToday, QTime(9, 30), QTimeZone("Pacific/Auckland")));
        window.resize(640, 1000);
        // A Qt widget reports isVisible only when its ancestors are shown too, so the visibility
        // checks need the window on screen.
        window.show();
    }
    // Members are destroyed after this body has run, so the explicit resets make sure that the
    // screen, and then the till whose container it was given, are gone before the documents folder
    // override is lifted.
    ~SupplierPage() override
    {
        screen.reset();
        till.reset();
        LocalDatabase::setDocumentsDirectoryOverride(std::nullopt);
    }

    // Puts a new screen in place of the last one and returns once it has filled. The reference is
    // good until the next call, which destroys that screen; events are run once more so that
    // posted layout work is done.
    SupplierScreen& open(const QString& id)
    {
        screen = std::make_unique<SupplierScreen>(*till->container, id, false, nullptr, &window);
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return screen->filled(); }));
        QApplication::processEvents();
        return *screen;
    }
    // Reads the local copy and dereferences it unchecked, so the supplier must already be stored.
    Supplier stored(const QString& id) { return *till->localSuppliers().fetchOne("acc", id); }
    // The file lies in a folder apart from the documents directory, like one picked from
    // elsewhere. It is closed as the function returns, so its bytes are on disk before anyone
    // reads the path.
    QString pdfOf(const QString& name)
    {
        const QString path = outside.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 certificate");
        return path;
    }
    // Searches the whole window, so it finds dialogs as well as parts of the screen, and gives
    // null for a name that was not built.
    template <typename T>
    T* in(const QString& name) { return window.findChild<T*>(name); }
    // The dialog turns up some time after the call. If it does not, the result is null, which
    // callers have to rule out before they use it.
    CertificateDialog* addingCertificate()
    {
        screen->addCertificate();
        CertificateDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<CertificateDialog*>()) != nullptr; }));
        return dialog;
    }

    QTemporaryDir documentsFolder;
    QTemporaryDir outside;
    test::TestTable table;
    test::MotoBucket bucket;
    std::shared_ptr<PickedFiles> picker = std::make_shared<PickedFiles>();
    // The camera the next photo opens: failing as it starts when `cameraFailure` is set.
    std::optional<CameraFrameSource::Failure> cameraFailure;
    // Not owned: points at the camera opened last and is good only while that camera's page lives.
    test::FedCamera* camera = nullptr;
    std::unique_ptr<test::InventoryTill> till;
    QWidget window;
    // Declared after the window, its parent, so it is destroyed first and removes itself from the
    // window's children; the other way round it would be deleted twice.
    std::unique_ptr<SupplierScreen> screen;
};

TEST_F(SupplierPage, ANewSupplierHasTheFormAloneAndAnUnknownOneIsNotFound)
{
    SupplierScreen& fresh = open(QStringLiteral("new"));
    EXPECT_EQ(fresh.title(), "New supplier");
    EXPECT_NE(in<QWidget>("supplier-registration"), nullptr);
    EXPECT_NE(in<QWidget>("supplier-certificates"), nullptr);
    // Null means that the block was never built, which is stricter than hidden: an unsaved
    // supplier has no checks to list and nothing to archive.
    EXPECT_EQ(in<QWidget>("supplier-checks"), nullptr);
    EXPECT_EQ(in<QWidget>("supplier-archive"), nullptr);
    EXPECT_EQ(in<QLabel>("supplier-checked-on")->text(), "Not checked on MPI's register yet.");
    // The name is still empty, so the click must end in an error beside the field.
    in<QAbstractButton>("supplier-save")->click();
    EXPECT_TRUE(in<QLabel>("supplier-name-error")->isVisible());

    open(QStringLiteral("nobody"));
    EXPECT_TRUE(in<QLabel>("supplier-not-found")->isVisible());
    // For an unknown id the save bar is there but hidden, so nothing can be saved under an id that
    // has no record.
    EXPECT_FALSE(in<QWidget>("supplier-save-bar")->isVisible());
}

TEST_F(SupplierPage, ACertificatePdfIsStoredUnderTheSuppliersFolderAndNamedOnTheRecord)
{
    // Stored before the page opens, since an id without a record would show the not-found note
    // instead.
    test::runTask(till->suppliers().save(Supplier::create("Fresh Co", QStringLiteral("sup1")), true));
    open(QStringLiteral("sup1"));
    EXPECT_EQ(screen->title(), "Fresh Co");
    CertificateDialog* dialog = addingCertificate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameBox()->text(), "Food safety certificate");
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    picker->next = PickedFile{pdfOf("cert.pdf"), QStringLiteral("cert.pdf"), std::nullopt};
    dialog->fileButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->attachedLine()->isVisible(); }));
    EXPECT_EQ(dialog->attachedLine()->text(), "File: cert.pdf");
    EXPECT_FALSE(dialog->fileButton()->isVisible());
    // Adding needs both a name and a file: the button was off with the suggested name and no file,
    // and goes off again with a file and no name.
    dialog->nameBox()->clear();
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    QTest::keyClicks(dialog->nameBox(), "Food licence");
    dialog->setExpiry(QDate(2027, 3, 5));
    dialog->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->documents().size() == 1; }));
    const SupplierDocument added = screen->documents().front();
    EXPECT_EQ(added.exp, "2027-03-05");
    // The line already reads as uploading, because the document so far exists on the page and its
    // file has no key.
    EXPECT_EQ(in<QLabel>("supplier-certificate-line-" + added.id)->text(), "Expires 5 Mar 2027 · Uploading");
    in<QAbstractButton>("supplier-checked-today")->click();
    EXPECT_EQ(in<QLabel>("supplier-checked-on")->text(), "Checked on MPI's register 2 Mar 2026.");

    bool closed = false;
    QObject::connect(screen.get(), &SupplierScreen::closed, [&] { closed = true; });
    in<QAbstractButton>("supplier-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    // The upload may finish after the page has closed, so it gets a wait of its own. value(0)
    // gives a default document on an empty list, where indexing would be out of range.
    ASSERT_TRUE(test::waitUntil([&] { return !stored("sup1").documents.value(0).isPending(); }));
    const Supplier saved = stored("sup1");
    EXPECT_EQ(saved.registrationCheckedOn, "2026-03-02");
    ASSERT_EQ(saved.documents.size(), 1);
    EXPECT_EQ(saved.documents[0].name, "Food licence");
    // The key starts with "supplier_" and the supplier's id, and the object under it must match
    // the bytes that pdfOf wrote.
    const QString key = saved.documents[0].media.value("s3Key").toString();
    EXPECT_TRUE(key.startsWith("supplier_sup1/")) << key.toStdString();
    EXPECT_EQ(bucket.get(key).body, "%PDF-1.4 certificate");
}

TEST_F(SupplierPage, ACameraPhotoBecomesTheCertificatesEvidenceCopyWithItsThumbnailAndNoCameraSaysSo)
{
    test::runTask(till->suppliers().save(Supplier::create("Fresh Co", QStringLiteral("sup1")), true));
    open(QStringLiteral("sup1"));
    CertificateDialog* dialog = addingCertificate();
    ASSERT_NE(dialog, nullptr);
    // Waits until the page is visible and not merely created, since the checks that follow ask
    // about the visibility of its parts.
    const auto openedPage = [&] {
        CameraPhotoPage* page = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (page = window.findChild<CameraPhotoPage*>()) != nullptr && page->isVisible(); }));
        return page;
    };

    // Without a camera the page says so and takes nothing; the dialog stays as it was.
    cameraFailure = CameraFrameSource::Failure::noCamera;
    dialog->photoButton()->click();
    CameraPhotoPage* page = openedPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->message()->isVisible());
    EXPECT_EQ(page->message()->text(), "No camera was found on this device.");
    EXPECT_FALSE(page->viewfinder()->isVisible());
    EXPECT_FALSE(page->takeButton()->isEnabled());
    page->findChild<QPushButton*>("camera-photo-cancel")->click();
    // Waits until this page is really gone; otherwise the next openedPage could find it again
    // instead of the new one.
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<CameraPhotoPage*>() == nullptr; }));
    EXPECT_TRUE(dialog->photoButton()->isVisible());
    EXPECT_FALSE(dialog->attachedLine()->isVisible());
    EXPECT_FALSE(dialog->failureLine()->isVisible());

    // A camera's still, larger than the evidence frame, is stored shrunk into the supplier's
    // folder with its thumbnail, waiting to upload.
    cameraFailure.reset();
    dialog->photoButton()->click();
    page = openedPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->takeButton()->isEnabled()) << "nothing to take before the camera shows a picture";
    // Both copies keep the 4:3 shape: 3000 by 2250 shrinks by a third to 2000 by 1500 for the
    // evidence, and to 240 by 180 for the thumbnail.
    QImage still(3000, 2250, QImage::Format_RGB32);
    still.fill(QColor(200, 40, 40));
    // The pointer now leads to the second page's camera. There is no wait after the push, so the
    // button has to be enabled by the time it returns.
    camera->push(still);
    ASSERT_TRUE(page->takeButton()->isEnabled());
    page->takeButton()->click();
    EXPECT_EQ(camera->captures, 1);   // the camera goes with its page
    ASSERT_TRUE(test::waitUntil([&] { return dialog->attachedLine()->isVisible(); }));
    EXPECT_EQ(dialog->attachedLine()->text(), "Photo taken.");
    dialog->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->documents().size() == 1; }));
    const QJsonObject media = screen->documents().front().media;
    // Until the upload the key is null and the local path leads to the file, here in the folder
    // named after the supplier's id.
    EXPECT_TRUE(media.value("s3Key").isNull());
    const QString local = media.value("localPath").toString();
    EXPECT_EQ(QFileInfo(local).absolutePath(), QFileInfo(FoodSafetyMediaService::folderPath("supplier_sup1")).absoluteFilePath());
    const QImage evidence(local);
    EXPECT_EQ(evidence.size(), QSize(2000, 1500));
    // Samples the middle of the picture; the tolerance of 8 allows for small colour shifts from
    // scaling and encoding.
    EXPECT_NEAR(evidence.pixelColor(1000, 750).red(), 200, 8);
    const QString thumbnail = media.value("thumbnail").toString();
    ASSERT_TRUE(thumbnail.startsWith("data:image/jpeg;base64,"));
    const QImage small = QImage::fromData(QByteArray::fromBase64(thumbnail.mid(thumbnail.indexOf(',') + 1).toLatin1()), "JPG");
    EXPECT_EQ(small.size(), QSize(240, 180));
}

TEST_F(SupplierPage, APageLeftOpenKeepsANameAndAKeyAddedMeanwhileAfterSaveAndAfterTheToggle)
{
    test::runTask(till->suppliers().save(Supplier::create("Fresh Co", QStringLiteral("sup1")), true));
    open(QStringLiteral("sup1"));
    picker->next = PickedFile{pdfOf("cert.pdf"), QStringLiteral("cert.pdf"), std::nullopt};
    // Picked through the service instead of the dialog, so that the test holds the media itself
    // and can put one document both on the page and on the stored record.
    const std::optional<QJsonObject> media =
        test::runTask(till->container->read(supplierDocumentsServiceProvider).pickFile(QStringLiteral("sup1")));
    ASSERT_TRUE(media);
    const SupplierDocument pending = SupplierDocument::create("Licence", std::nullopt, *media, QStringLiteral("doc1"));
    screen->addDocument(pending);

    // Meanwhile the tidy sheet adds a spelling and, once the document is on the record, its file goes up.
    Supplier other = stored("sup1");
    other.otherNames = {"fresh  co"};
    other.documents = {pending};
    test::runTask(till->suppliers().save(other));
    test::runTask(till->container->read(supplierDocumentsServiceProvider).uploadPending(QStringLiteral("sup1")));
    // From here the two copies differ: the stored one has its key, while the page still holds the
    // document as pending.
    ASSERT_FALSE(stored("sup1").documents.value(0).isPending());

    QTest::keyClicks(screen->field("supplier-phone"), "021 555");
    in<QAbstractButton>("supplier-save")->click();
    // The typed phone reaching the store marks the end of the save; the names and the key are read
    // after that, so they show what the save left behind.
    ASSERT_TRUE(test::waitUntil([&] { return stored("sup1").phone == "021 555"; }));
    Supplier saved = stored("sup1");
    EXPECT_EQ(saved.otherNames, QStringList{"fresh  co"});
    ASSERT_EQ(saved.documents.size(), 1);
    EXPECT_FALSE(saved.documents[0].isPending());

    open(QStringLiteral("sup1"));
    // The same situation for the other button: the reopened page is filled already when another
    // spelling reaches the store.
    Supplier again = stored("sup1");
    again.otherNames.append("freshco");
    test::runTask(till->suppliers().save(again));
    QTest::keyClicks(screen->field("supplier-contact"), "Ana");
    EXPECT_EQ(in<QPushButton>("supplier-archive")->text(), "No longer buying from them");
    in<QAbstractButton>("supplier-archive")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored("sup1").archived; }));
    saved = stored("sup1");
    EXPECT_EQ(saved.otherNames, (QStringList{"fresh  co", "freshco"}));
    EXPECT_FALSE(saved.documents.value(0).isPending());
    EXPECT_EQ(saved.contactName, std::nullopt);   // typed, not saved by the toggle
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "Fresh Co is put away. Its deliveries and codes are kept.";
    }));
}

TEST_F(SupplierPage, ADeliveryReceivedWhileThePageIsOpenJoinsItsListAndTheRowsShownStay)
{
    const Supplier fresh = Supplier::create("Fresh Co", QStringLiteral("sup1"));
    test::runTask(till->suppliers().save(fresh, true));
    // Saves a received delivery and only then bumps the notifier, so that a page that reads again
    // on the bump finds it in the store.
    const auto receive = [&](const QString& invoice, const QString& at) {
        Purchase delivery = test::runTask(till->purchases().start(fresh));
        delivery.status = PurchaseStatus::received;
        delivery.invoiceNumber = invoice;
        delivery.receivedAt = at;
        test::runTask(till->purchases().save(delivery));
        till->container->read(purchasesUpdateNotifierProvider.notifier()).bump();
        return delivery.id;
    };
    open(QStringLiteral("sup1"));
    // The list exists while it is empty and is just hidden. The pointer is kept to tell later
    // whether the same widget is still in use.
    auto* list = in<StockRowList>("supplier-deliveries-list");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());  // none yet
    const QString first = receive("INV-1", "2026-03-01T01:00:00.000Z");
    ASSERT_TRUE(test::waitUntil([&] { return list->row(first) != nullptr; }));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->row(first)->subtitle, "Invoice INV-1");

    const QString second = receive("INV-2", "2026-03-02T01:00:00.000Z");
    ASSERT_TRUE(test::waitUntil([&] { return list->row(second) != nullptr; }));
    // The same pointer as before: the second delivery joined the existing list, which was not
    // built anew.
    EXPECT_EQ(in<StockRowList>("supplier-deliveries-list"), list);
    QStringList keys;
    for (const StockRowLook& row : list->rows().records())
        keys.append(row.key);
    EXPECT_EQ(keys, (QStringList{second, first}));  // the latest first
}

TEST_F(SupplierPage, ANameAnotherSupplierHasIsRefused)
{
    test::runTask(till->suppliers().save(Supplier::create("Dairy Co", QStringLiteral("d")), true));
    open(QStringLiteral("new"));
    // Differs from "Dairy Co" in case and spacing, yet counts as the same name. The message quotes
    // it with its ends trimmed and the inner spaces as typed.
    QTest::keyClicks(screen->field("supplier-name"), "  dairy   co ");
    in<QAbstractButton>("supplier-save")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "There is already a supplier called dairy   co.";
    }));
    // The refusal must also end the saving state, so that the form can be used again, and leave
    // the one stored supplier alone.
    EXPECT_FALSE(screen->saving());
    EXPECT_EQ(till->localSuppliers().fetchAll("acc").size(), 1);
}

// The parameters are the preset's name, whether it is dark, and the window's width.
class SupplierPagePictures : public SupplierPage, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(SupplierPagePictures, ACertificateUploadingAndTheRegistrationBlock)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    window.resize(width, 1500);
    test::paintCanvas(window, tokens->canvas);
    Supplier fresh = Supplier::create("Fresh Co", QStringLiteral("sup1"));
    fresh.registrationNumber = "RP12345";
    fresh.registrationCheckedOn = "2026-02-20";
    // One certificate that ran out before the fixture's day and has its key, and one in date
    // without a key, so that the picture shows both wordings.
    fresh.documents = {certificate("c1", "2026-01-31"),
                       SupplierDocument{.id = "c2", .name = "Food safety certificate", .exp = "2027-03-05",
                                        .media = QJsonObject{{"kind", "attachment"}, {"filename", "cert.pdf"},
                                                             {"s3Key", QJsonValue()}, {"localPath", "/x/cert.pdf"}}}};
    test::runTask(till->suppliers().save(fresh, true));
    open(QStringLiteral("sup1"));
    EXPECT_EQ(in<QLabel>("supplier-certificate-line-c2")->text(), "Expires 5 Mar 2027 · Uploading");
    EXPECT_EQ(in<QLabel>("supplier-certificate-line-c1")->text(), "Expired 31 Jan 2026");
    EXPECT_EQ(in<QLabel>("supplier-checked-on")->text(), "Checked on MPI's register 20 Feb 2026.");
    // The dark flag is not part of the picture's name; that works because each preset is listed
    // with one value of it.
    test::expectScreenshot(window, QStringLiteral("supplier_page_%1_%2").arg(QLatin1String(preset)).arg(width));
    const QStringList cut = test::cutByWhatHoldsThem(*screen);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

// Builds names such as paper_1280, since GoogleTest takes only letters, digits and underscores and
// wants each name once per suite.
INSTANTIATE_TEST_SUITE_P(Presets, SupplierPagePictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
