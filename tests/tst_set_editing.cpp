// Set editing through the screens, as a user does it: the editing list, the new set screen and
// the set edit screen, with what each leaves in the store.
#include "model/stored_text.h"
#include "platform/modal_dialog.h"
#include "test_support.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/photo_grid.h"
#include "util/shared_preferences_utils.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;
using Sets = std::vector<std::pair<QString, QStringList>>;

namespace {
// The baseline store for most cases: a non-ASCII title, a one-photo set and a set with no photos.
// Expected stores are made by copying this and editing the copy.
const Sets kThree{{"夏", {"/p/a1.jpg", "/p/a2.jpg"}}, {"B", {"/p/b.jpg"}}, {"C", {}}};

// A harness whose store already holds sets, as an earlier run left them.
std::unique_ptr<AppHarness> withSets(const Sets& sets) {
    // The sets must be in the store before startApp, so that the app's first load sees them.
    auto app = std::make_unique<AppHarness>(QSize(1280, 800), false);
    app->prefillPhotoSets(sets);
    app->startApp();
    return app;
}

// Goes from home to the editing list. The result is null if the click led anywhere else.
app::EditListScreen* openEditList(AppHarness& app) {
    click(findButton(app.top(), "セットを作成・編集"));
    app.settle();
    return qobject_cast<app::EditListScreen*>(app.top());
}

// Opens the edit screen of the given row through the editing list, as a user would, rather than
// pushing the screen directly.
app::EditScreen* openSet(AppHarness& app, int row) {
    auto* list = openEditList(app);
    click(list->list()->cards()->card(row));
    app.settle();
    return qobject_cast<app::EditScreen*>(app.top());
}

// Reads what the list shows, card by card in row order. This can differ from the store while a
// write is pending.
QStringList rowTitles(app::EditListScreen* page) {
    QStringList titles;
    for (int row = 0; row < page->list()->cards()->rowCount(); ++row)
        titles << page->list()->cards()->card(row)->text();
    return titles;
}

// The second line shared by both messages for a refused write.
const QString kDiskAdvice =
    QStringLiteral("ディスクの空き容量と書き込みの権限を確認してください。");

// Lists each cell's source name in grid order. The same path added twice appears twice.
QStringList cells(app::PhotoGrid* grid) {
    QStringList names;
    for (int i = 0; i < grid->count(); ++i)
        names << grid->sourceAt(i).name;
    return names;
}

// The dialog's answer is queued before the click, because the click opens the dialog and takes
// whatever was queued.
void addPhoto(AppHarness& app, const QString& path) {
    app.fileDialog().choose(path);
    click(findButton(app.top(), "写真を追加"));
    app.settle();
}

// Types text as an input method commits it (Japanese is typed through one).
void typeText(QLineEdit* field, const QString& text) {
    // Focus first, since an input method event goes to the field that holds focus.
    field->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(field, &commit);
}

// Saves a real 40 by 30 image, so the grid can decode and show it. QImage::save picks the format
// from the name's suffix.
QString makePhoto(const QTemporaryDir& dir, const QString& name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}
} // namespace

class SetEditingTest : public QObject {
    Q_OBJECT
private slots:
    void theEditingListShowsTheStoredSetsInOrder() {
        auto app = withSets(kThree);
        auto* page = openEditList(*app);
        QVERIFY(page);
        // Opening the list logs loadPhotoList, which shows a load was made.
        QVERIFY(app->console().contains("loadPhotoList"));
        auto* cards = page->list()->cards();
        QCOMPARE(cards->rowCount(), 3);
        QCOMPARE(cards->card(0)->text(), QStringLiteral("夏"));
        QCOMPARE(cards->card(2)->text(), QStringLiteral("C"));
        // A card is one fifth of the window's height: 800 / 5 = 160, and after the resize 700 / 5
        // = 140.
        QCOMPARE(cards->card(0)->height(), 800 / 5);
        // A resize builds the list again: a new load, the rows stay.
        app->console().clear();
        app->resize(QSize(1000, 700));
        // Exactly one new load per resize, and the same cards object still holds three rows.
        QCOMPARE(app->console().count("loadPhotoList"), 1);
        QCOMPARE(cards->rowCount(), 3);
        QCOMPARE(cards->card(0)->height(), 700 / 5);
        // Back leads to a new home screen.
        click(findButton(page, "戻る"));
        app->settle();
        // Compared by class name, because the home screen after 戻る is a new object.
        QCOMPARE(QString(app->top()->metaObject()->className()), "app::HomeScreen");
    }

    void registeringWithoutNameOrPhotosAppendsAnEmptySet() {
        auto app = withSets(kThree);
        openEditList(*app);
        click(findButton(app->top(), "新規作成"));
        app->settle();
        QVERIFY(qobject_cast<app::RegisterScreen*>(app->top()));
        click(findButton(app->top(), "登録"));
        app->settle();
        Sets expected = kThree;
        // With no name and no photos, 登録 still appends a set, with an empty title and an empty
        // list, at the end.
        expected.emplace_back(QString(), QStringList());
        QCOMPARE(app->storedPhotoSets(), expected);
        auto* list = qobject_cast<app::EditListScreen*>(app->top());
        QVERIFY(list);
        QCOMPARE(list->list()->cards()->rowCount(), 4);
        QCOMPARE(list->list()->cards()->card(3)->text(), QString());
    }

    void editingTheDraftsPhotos() {
        auto app = withSets({});
        app->navigator()->pushNamed("register_screen");
        app->settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app->top());
        // Adding the same path twice keeps both cells; nothing is deduplicated.
        addPhoto(*app, "/p/same.jpg");
        addPhoto(*app, "/p/same.jpg");
        QCOMPARE(cells(page->grid()), QStringList({"/p/same.jpg", "/p/same.jpg"}));
        // The last request to the file dialog asked for images with the jpg and png extensions.
        QCOMPARE(app->fileDialog().requests().back().label, QStringLiteral("images"));
        QCOMPARE(app->fileDialog().requests().back().extensions, QStringList({"jpg", "png"}));

        // Empties the draft directly and rebuilds, for a clean grid without going through the UI.
        page->state()->draft.photoPathList.clear();
        page->rebuild();
        for (const char* p : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg", "/p/5.jpg"})
            addPhoto(*app, p);
        // The remove button at index 2 drops the third photo, so 1, 2, 4 and 5 remain.
        click(page->grid()->removeButton(2));
        app->settle();
        QCOMPARE(cells(page->grid()),
                 QStringList({"/p/1.jpg", "/p/2.jpg", "/p/4.jpg", "/p/5.jpg"}));

        // Cancelling the dialog changes nothing.
        app->fileDialog().cancel();
        click(findButton(page, "写真を追加"));
        app->settle();
        QCOMPARE(page->grid()->count(), 4);

        // Removing all photos happens without a confirmation dialog and empties both the grid and
        // the draft.
        click(findButton(page, "写真を全て削除")); // at once, without asking
        QVERIFY(!app->navigator()->openDialog());
        QCOMPARE(page->grid()->count(), 0);
        QVERIFY(page->state()->draft.photoPathList.isEmpty());

        // A path with an odd character is added, then thrown away by leaving, so no write may
        // appear.
        addPhoto(*app, "/p/kept?.jpg");
        click(findButton(page, "戻る")); // leaving by the back arrow writes nothing
        app->settle();
        QVERIFY(qobject_cast<app::EditListScreen*>(app->top()));
        QVERIFY(app->store().writes.empty());
    }

    void theSameFileTwiceIsStoredTwice() {
        auto app = withSets({{"A", {}}});
        app->navigator()->pushNamed("register_screen");
        app->settle();
        // The trailing space is part of the name and is stored as typed, not trimmed.
        typeText(qobject_cast<app::RegisterScreen*>(app->top())->nameField(), "犬 ");
        addPhoto(*app, "/p/dog.jpg");
        addPhoto(*app, "/p/dog.jpg");
        click(findButton(app->top(), "登録"));
        app->settle();
        // Both copies of the same file reach the store, and the new set is appended after A.
        QCOMPARE(app->storedPhotoSets(), (Sets{{"A", {}}, {"犬 ", {"/p/dog.jpg", "/p/dog.jpg"}}}));
    }

    void aNameSetThroughTheAccessibilityInterfaceIsStored_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("asValue");
        // Two ways of setting text, through a new set and through a stored one: four cases.
        QTest::newRow("new set, value") << false << true;
        QTest::newRow("new set, editable text") << false << false;
        QTest::newRow("stored set, value") << true << true;
        QTest::newRow("stored set, editable text") << true << false;
    }
    void aNameSetThroughTheAccessibilityInterfaceIsStored() {
        QFETCH(bool, editing);
        QFETCH(bool, asValue);
        auto app = withSets(kThree);
        QLineEdit* field = nullptr;
        if (editing) {
            // Row 1 is set B, so on the edit screen the name replaces B in place.
            field = openSet(*app, 1)->nameField();
        } else {
            openEditList(*app);
            click(findButton(app->top(), "新規作成"));
            app->settle();
            field = qobject_cast<app::RegisterScreen*>(app->top())->nameField();
        }
        // What a screen reader, voice control or dictation does: no key events at all.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(field);
        QVERIFY(access);
        // The accessible name is the field's label, which screen readers announce.
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("セットの名前"));
        if (asValue) {
            access->setText(QAccessible::Value, QStringLiteral("花火大会"));
        } else {
            QVERIFY(access->editableTextInterface());
            // Replaces the whole current text, from 0 to its length, which for B is 1 character.
            access->editableTextInterface()->replaceText(0, int(field->text().size()),
                                                         QStringLiteral("花火大会"));
        }
        // The field shows the new name at once, so the screen must take changes made without key
        // events.
        QCOMPARE(field->text(), QStringLiteral("花火大会"));
        click(findButton(app->top(), "登録"));
        app->settle();
        Sets expected = kThree;
        // Editing renames set 1 in place, while a new set is appended after the three.
        if (editing)
            expected[1].first = QStringLiteral("花火大会");
        else
            expected.emplace_back(QStringLiteral("花火大会"), QStringList());
        QCOMPARE(app->storedPhotoSets(), expected);
    }

    void aTitleLongerThanALineEditsDefaultLimitIsKeptWhole() {
        // QLineEdit cuts at 32,767 characters by default.
        const QString longTitle = QString(40000, QChar(u'長'));
        auto app = withSets({{longTitle, {"/p/a.jpg"}}});
        auto* page = openSet(*app, 0);
        // The whole title is loaded, so the field's limit does not cut it.
        QCOMPARE(page->nameField()->text().size(), longTitle.size());
        page->nameField()->setFocus();
        // End then "!" appends at the very end, giving 40,001 characters in the store.
        QTest::keyClick(page->nameField(), Qt::Key_End);
        QTest::keyClicks(page->nameField(), "!");
        click(findButton(page, "登録"));
        app->settle();
        QCOMPARE(app->storedPhotoSets(), (Sets{{longTitle + "!", {"/p/a.jpg"}}}));
    }

    void theNameLabelFloatsAboveTheFieldWhenFocusedOrFilled() {
        auto app = withSets({});
        // Without an active window, the mouse click below would not give the field focus.
        QApplication::setActiveWindow(app->view()); // a click gives focus in an active window
        app->navigator()->pushNamed("register_screen");
        app->settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app->top());
        QLineEdit* field = page->nameField();
        QLabel* label = nullptr;
        // Finds the label by its text among the field's siblings. If several match, the last one
        // found is used.
        for (auto* l : field->parentWidget()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("セットの名前"))
                label = l;
        QVERIFY(label && label->isVisible());
        // Resting means the label's centre lies inside the field and the label uses the field's
        // font size.
        const auto resting = [&] {
            return field->geometry().contains(label->geometry().center()) &&
                   label->font().pixelSize() == field->font().pixelSize();
        };
        // Floating means the label lies wholly above the field in a smaller font.
        const auto floating = [&] {
            return label->geometry().bottom() < field->geometry().top() &&
                   label->font().pixelSize() < field->font().pixelSize();
        };
        // Empty and unfocused: the label sits in the field, and no hint competes with it.
        QVERIFY(resting());
        QVERIFY(field->placeholderText().isEmpty());
        // Focused: the label floats and the hint shows in the empty field.
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        QVERIFY(floating());
        QCOMPARE(field->placeholderText(), QStringLiteral("セットの名前を入力"));
        // Holding text, focused or not, the label stays above.
        QTest::keyClicks(field, "a");
        QVERIFY(floating());
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
        QVERIFY(floating());
        // A resize rebuilds the screen, and the label still floats because the field still holds
        // text.
        app->resize(QSize(900, 700));
        QVERIFY(floating());
        // Emptied and left, it rests in the field again.
        QTest::mouseClick(field, Qt::LeftButton);
        // End then Backspace removes the single "a", and Tab takes focus away, so the field is
        // empty and unfocused.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(field->text().isEmpty() && !field->hasFocus());
        QVERIFY(resting());
        QVERIFY(field->placeholderText().isEmpty());
        // The emptied field also leaves an empty title in the draft.
        QCOMPARE(page->state()->draft.title, QString());
    }

    void aDeletedFileShowsTheErrorImageAndTheNameSurvivesRebuilds() {
        QTemporaryDir dir;
        const QString first = makePhoto(dir, "first.png");
        const QString second = makePhoto(dir, "second.png");
        auto app = withSets({});
        app->navigator()->pushNamed("register_screen");
        app->settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app->top());
        typeText(page->nameField(), "旅行");
        addPhoto(*app, first);
        // Thumbnails load asynchronously, so each cell state is polled for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(page->grid()->cellShowsImage(0), 5000);
        QVERIFY(!page->grid()->cellShowsError(0));
        // The file is deleted while it is shown. Only the rebuild caused by the next add loads
        // cell 0 again and finds it missing.
        QFile::remove(first);
        addPhoto(*app, second); // the next rebuild
        QTRY_VERIFY_WITH_TIMEOUT(page->grid()->cellShowsError(0), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(page->grid()->cellShowsImage(1), 5000);
        QVERIFY(!page->grid()->cellShowsError(1));
        // The name typed before the rebuild is still in the field.
        QCOMPARE(page->nameField()->text(), QStringLiteral("旅行"));
        click(page->grid()->removeButton(1));
        app->settle();
        // After a removal and a resize, both the field and the draft keep the name.
        app->resize(QSize(900, 700));
        QCOMPARE(page->nameField()->text(), QStringLiteral("旅行"));
        QCOMPARE(page->state()->draft.title, QStringLiteral("旅行"));
    }

    void savingWithoutChangesStoresTheListUnchanged() {
        auto app = withSets(kThree);
        const auto before = app->storedPhotoTexts();
        auto* list = openEditList(*app);
        click(list->list()->cards()->card(1));
        app->settle();
        auto* page = qobject_cast<app::EditScreen*>(app->top());
        QVERIFY(page);
        // The screen edits the very record the list showed, not a copy of it.
        QCOMPARE(page->photoModel(), list->list()->sets()[1]);
        QCOMPARE(page->index(), 1);
        QCOMPARE(page->nameField()->text(), QStringLiteral("B"));
        click(findButton(page, "登録"));
        app->settle();
        QVERIFY(qobject_cast<app::EditListScreen*>(app->top()));
        // Saving unchanged still writes once, and the stored texts equal those read before.
        QCOMPARE(app->store().writes.size(), size_t(1));
        QCOMPARE(app->storedPhotoTexts(), before);
    }

    void renamingAndSavingChangesOnlyThatSet() {
        auto app = withSets(kThree);
        auto* page = openSet(*app, 1);
        // Select-all then typing replaces B with Bee. The removal then drops B's only photo.
        page->nameField()->selectAll();
        QTest::keyClicks(page->nameField(), "Bee");
        click(page->grid()->removeButton(0));
        app->settle();
        click(findButton(page, "登録"));
        app->settle();
        Sets expected = kThree;
        // Only set 1 changes, to Bee with no photos. Sets 0 and 2 are stored as they were.
        expected[1] = {"Bee", {}};
        QCOMPARE(app->storedPhotoSets(), expected);
        auto* list = qobject_cast<app::EditListScreen*>(app->top());
        QCOMPARE(list->list()->cards()->card(1)->text(), QStringLiteral("Bee"));
    }

    void renamingAndLeavingKeepsTheStoredTitle() {
        auto app = withSets(kThree);
        auto* page = openSet(*app, 0);
        page->nameField()->selectAll();
        // Replaces 夏 through the input method. Leaving by 戻る must then write nothing.
        typeText(page->nameField(), "冬");
        click(findButton(page, "戻る"));
        app->settle();
        QVERIFY(app->store().writes.empty());
        auto* list = qobject_cast<app::EditListScreen*>(app->top());
        // The list still shows 夏, so the typed name did not reach the stored set.
        QCOMPARE(list->list()->cards()->card(0)->text(), QStringLiteral("夏"));
    }

    void deletingAfterConfirmation() {
        auto app = withSets(kThree);
        auto* page = openSet(*app, 0);
        page->nameField()->selectAll();
        QTest::keyClicks(page->nameField(), "edited");

        // "いいえ" and a click outside both leave everything as it was.
        click(findButton(page, "セットを削除"));
        auto* dialog = app->navigator()->openDialog();
        // This dialog can be dismissed by its barrier, unlike the chooser's missing-file dialog.
        QVERIFY(dialog && dialog->barrierDismissible());
        QVERIFY(visibleTexts(dialog).contains("セットを削除しますか？"));
        click(findButton(dialog, "いいえ"));
        app->settle();
        QVERIFY(!app->navigator()->openDialog());
        click(findButton(page, "セットを削除"));
        // A click at the dialog's corner lands outside its box and closes it, like いいえ.
        clickAt(app->navigator()->openDialog(), QPoint(3, 3));
        app->settle();
        QVERIFY(!app->navigator()->openDialog());
        QCOMPARE(app->top(), static_cast<QWidget*>(page));
        // Cancelling keeps the unsaved edit in the field, and nothing was written.
        QCOMPARE(page->nameField()->text(), QStringLiteral("edited"));
        QVERIFY(app->store().writes.empty());

        click(findButton(page, "セットを削除"));
        click(findButton(app->navigator()->openDialog(), "はい"));
        app->settle();
        QVERIFY(!app->navigator()->openDialog());
        // はい removes set 0 even though its name field was edited, leaving B and C.
        QCOMPARE(app->storedPhotoSets(), (Sets{kThree[1], kThree[2]}));
        QCOMPARE(qobject_cast<app::EditListScreen*>(app->top())->list()->cards()->rowCount(), 2);
    }

    void deletingTheOnlySetLeavesAnEmptyList() {
        auto app = withSets({{"only", {"/p/x.jpg"}}});
        auto* page = openSet(*app, 0);
        click(findButton(page, "セットを削除"));
        click(findButton(app->navigator()->openDialog(), "はい"));
        app->settle();
        // The store holds an empty list of texts, not an absent value.
        QCOMPARE(app->storedPhotoTexts(), std::optional<QStringList>(QStringList()));
        QCOMPARE(qobject_cast<app::EditListScreen*>(app->top())->list()->cards()->rowCount(), 0);
    }

    void aPressBeforeTheLoadCompletesWaitsForIt() {
        AppHarness app(QSize(1280, 800), false);
        app.prefillPhotoSets(kThree);
        // Reads are held before startApp, so the initial load is still pending when 登録 is pressed.
        app.store().holdReads();
        app.startApp();
        app.navigator()->pushNamed("register_screen");
        app.settle();
        click(findButton(app.top(), "登録"));
        app.settle();
        // The press waits for the load: the register screen stays on top and nothing is written
        // yet.
        QVERIFY(qobject_cast<app::RegisterScreen*>(app.top())); // still waiting
        QVERIFY(app.store().writes.empty());
        app.store().releaseReads();
        // Once the load finishes, the waiting save appends the empty set after the three loaded
        // ones.
        app.settle();
        Sets expected = kThree;
        expected.emplace_back(QString(), QStringList());
        QCOMPARE(app.storedPhotoSets(), expected);
        QVERIFY(qobject_cast<app::EditListScreen*>(app.top()));
    }

    void aFailedLoadWritesNothing_data() {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("登録") << false;
        QTest::newRow("はい") << true;
    }
    void aFailedLoadWritesNothing() {
        QFETCH(bool, deleting);
        AppHarness app(QSize(1280, 800), false);
        // The store's location is set so that the message below can show it.
        app.store().where = "/home/u/.config/snapwit/snapwit.conf";
        const QString good = app::stored_text::encode(app::PhotoModel("A", {}));
        // The second text has a number as its title, so the load fails as a whole.
        app.prefillPhotoTexts({good, "{\"title\": 3, \"photoPathList\": []}"});
        app.startApp();
        if (deleting) {
            // The edit screen is pushed directly with record A at index 0, so the delete path runs
            // against the failed load.
            app.navigator()->push(
                new app::EditScreen(std::make_shared<app::PhotoModel>("A", QStringList()), 0));
            app.settle();
            click(findButton(app.top(), "セットを削除"));
            click(findButton(app.navigator()->openDialog(), "はい"));
        } else {
            app.navigator()->pushNamed("register_screen");
            app.settle();
            click(findButton(app.top(), "登録"));
        }
        app.settle();
        QVERIFY(app.store().writes.empty());
        // Both stored texts remain, the unreadable one included.
        QCOMPARE(app.storedPhotoTexts()->size(), 2); // untouched
        QVERIFY(!app.console().filter("could not be read").isEmpty());
        // Whichever editor was used stays on top instead of going back to the list.
        QVERIFY(qobject_cast<app::SetEditorPage*>(app.top())); // the page stays
        // And the user is told, with the place of the file they may want to mend.
        auto* dialog = app.navigator()->openDialog();
        QVERIFY(dialog);
        QCOMPARE(visibleTexts(dialog),
                 QStringList{"保存されたセットを読み込めなかったため、何も書き込みませんでした。\n"
                             "ファイルは変更せずに、そのまま残してあります：\n"
                             "/home/u/.config/snapwit/snapwit.conf"});
        click(findButton(dialog, "OK"));
        app.settle();
        QVERIFY(!app.navigator()->openDialog());
    }

    // The write ends after the page has moved on to a new editing list, which already shows the
    // change: the refusal is said there, and the list goes back to what is stored.
    void aRefusedWriteIsSaidOnThePageOnTopWhichShowsTheStoredSets_data() {
        QTest::addColumn<QString>("action");
        // What the list shows while the write is under way.
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QString>("message");
        const QString save = "セットを保存できませんでした。\n" + kDiskAdvice;
        // A new set named 新 appears at the end, and set 1 renamed Bee stays in place. Deleting set
        // 0 leaves B and C.
        QTest::newRow("登録 of a new set")
            << "register" << QStringList{"夏", "B", "C", "新"} << save;
        QTest::newRow("登録 in place") << "save" << QStringList{"夏", "Bee", "C"} << save;
        QTest::newRow("はい") << "delete" << QStringList{"B", "C"}
                              << "セットを削除できませんでした。\n" + kDiskAdvice;
    }
    void aRefusedWriteIsSaidOnThePageOnTopWhichShowsTheStoredSets() {
        QFETCH(QString, action);
        QFETCH(QStringList, pending);
        QFETCH(QString, message);
        auto app = withSets(kThree);
        const auto before = app->storedPhotoTexts();
        // Writes are held and set to fail, so the page moves on to the list before the refusal is
        // known.
        app->store().holdWrites();
        app->store().failWrites = true;
        if (action == "register") {
            openEditList(*app);
            click(findButton(app->top(), "新規作成"));
            app->settle();
            typeText(qobject_cast<app::RegisterScreen*>(app->top())->nameField(), "新");
            click(findButton(app->top(), "登録"));
        } else if (action == "save") {
            auto* page = openSet(*app, 1);
            // Typing "ee" after B's text gives Bee, since typeText appends at the cursor.
            typeText(page->nameField(), "ee");
            click(findButton(page, "登録"));
        } else {
            openSet(*app, 0);
            click(findButton(app->top(), "セットを削除"));
            click(findButton(app->navigator()->openDialog(), "はい"));
        }
        app->settle();
        auto* list = qobject_cast<app::EditListScreen*>(app->top());
        QVERIFY(list);
        // While the write is pending, the new list already shows the change and no dialog is open.
        QCOMPARE(rowTitles(list), pending);
        QVERIFY(!app->navigator()->openDialog());

        app->store().releaseWrites();
        app->settle();
        // Releasing the write brings up a dialog that cannot be dismissed by its barrier.
        auto* dialog = app->navigator()->openDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->barrierDismissible());
        QCOMPARE(visibleTexts(dialog), QStringList{message});
        // The failure is logged exactly once.
        QCOMPARE(app->console().filter("setPhotoList: the write failed").size(), 1);
        // The list returns to the stored titles, and the store is as it was before.
        QCOMPARE(rowTitles(list), QStringList({"夏", "B", "C"}));
        QCOMPARE(app->storedPhotoTexts(), before);
        click(findButton(dialog, "OK"));
        app->settle();
        QVERIFY(!app->navigator()->openDialog());

        // Once the disk takes writes again, the same change goes through as usual.
        app->store().failWrites = false;
        if (action == "register") {
            // From the list, 新規作成 then 登録 adds an unnamed set.
            click(findButton(app->top(), "新規作成"));
            app->settle();
            click(findButton(app->top(), "登録"));
        } else {
            // Row 0 is saved unchanged, so any stored set serves for the retry.
            click(list->list()->cards()->card(0));
            app->settle();
            click(findButton(app->top(), "登録"));
        }
        app->settle();
        QVERIFY(!app->navigator()->openDialog());
        // The retry ends with no dialog and a single recorded write.
        QCOMPARE(app->store().writes.size(), size_t(1));
    }
};

QTEST_MAIN(SetEditingTest)
#include "tst_set_editing.moc"
