// Adding photos in bulk on the editing screens, as a user does it: files and folders dropped on
// the page (in order, folders in natural order, photos told by their content, the rest counted
// and said), nothing stored before "登録", and moved photos found again by locating one.
#include "model/stored_text.h"
#include "platform/local_file_system.h"
#include "platform/photo_files.h"
#include "test_support.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/widgets/drop_highlight.h"
#include "ui/widgets/page_notice.h"
#include "ui/widgets/photo_grid.h"
#include "util/shared_preferences_utils.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>

using namespace testing;
using Sets = std::vector<std::pair<QString, QStringList>>;

namespace {

constexpr Qt::DropActions kFileManagerActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// A small photo of one colour, in the format given.
QString makePhoto(const QDir& dir, const QString& name, const char* format = "PNG",
                  QColor colour = Qt::darkCyan) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    if (!image.save(path, format))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

QString makeText(const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("shopping list: bread, milk\n");
    return path;
}

QList<QUrl> urlsOf(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

QStringList cells(app::PhotoGrid* grid) {
    QStringList names;
    for (int i = 0; i < grid->count(); ++i)
        names << grid->sourceAt(i).name;
    return names;
}

// What a file manager's drag does to the widget under the pointer: it enters, moves, and drops.
// Returns the action the page took (Qt::IgnoreAction when it refused the drop).
struct DragOutcome {
    bool entered = false;
    bool highlighted = false; // the drop highlight showed while the drag was over the page
    Qt::DropAction action = Qt::IgnoreAction;
};
DragOutcome dragAndDrop(app::SetEditorPage* page, QWidget* under, const QList<QUrl>& urls,
                        Qt::DropActions offered = kFileManagerActions) {
    QMimeData data;
    data.setUrls(urls);
    // File managers send the paths as text too, which a text field would take.
    QStringList text;
    for (const QUrl& url : urls)
        text << url.toString();
    data.setText(text.join('\n'));
    const QPoint at = under->rect().center();
    DragOutcome outcome;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    outcome.entered = enter.isAccepted();
    QDragMoveEvent move(at + QPoint(1, 1), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    outcome.highlighted =
        page->dropHighlight()->isVisible() &&
        visibleTexts(page).contains(QStringLiteral("ここにドロップして写真を追加"));
    QDropEvent drop(QPointF(at + QPoint(1, 1)), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    if (drop.isAccepted())
        outcome.action = drop.dropAction();
    return outcome;
}

bool taken(app::SetEditorPage* page) {
    return runEventsUntil([page] { return !page->isTakingDrops(); });
}

QString noticeOf(app::SetEditorPage* page) {
    return page->notice()->isVisible() ? page->notice()->text() : QString();
}

// The real file system, except that checking a drop waits until the test opens the gate, and
// the progress the test reports reaches the page as the workers' would.
class GatedFileSystem : public platform::LocalFileSystem {
public:
    QCoro::Task<platform::PhotoScan> scanPhotos(QStringList paths, ScanProgress progress) override {
        progress_ = progress;
        Gate gate{this};
        co_await gate;
        QCoro::Task<platform::PhotoScan> scan = LocalFileSystem::scanPhotos(paths, progress);
        co_return co_await scan;
    }
    void report(int checked, int total) {
        if (progress_)
            progress_(checked, total);
    }
    void open() {
        auto waiting = std::exchange(waiting_, {});
        for (auto handle : waiting)
            handle.resume();
    }
    bool isWaiting() const { return !waiting_.empty(); }

private:
    struct Gate {
        GatedFileSystem* fs;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { fs->waiting_.push_back(handle); }
        void await_resume() const noexcept {}
    };
    ScanProgress progress_;
    std::vector<std::coroutine_handle<>> waiting_;
};

} // namespace

class AddingPhotosTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // A party folder: photos under camera and phone names in both cases, a PNG under a name
    // that hides it, a text file named like a photo, notes, and a subfolder of its own.
    QString party_;
    QStringList partyInOrder_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QDir root(dir_.path());
        root.mkpath("party/sub");
        const QDir party(root.filePath("party"));
        party_ = party.path();
        const QString ten = makePhoto(party, "IMG_10.jpg", "JPEG");
        const QString two = makePhoto(party, "img_2.JPG", "JPEG");
        const QString one = makePhoto(party, "IMG_1.png");
        const QString hidden = makePhoto(party, "IMG_5.dat");
        makeText(party, "broken.jpg");
        makeText(party, "notes.txt");
        makePhoto(QDir(party.filePath("sub")), "IMG_3.jpg", "JPEG");
        partyInOrder_ = {one, two, hidden, ten};
    }

    void namesSortAsPeopleCount_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers") << QStringList{"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"}
                                 << QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg"};
        QTest::newRow("case") << QStringList{"b.jpg", "IMG_2.JPG", "a.jpg", "img_10.jpg", "C.jpg"}
                              << QStringList{"a.jpg", "b.jpg", "C.jpg", "IMG_2.JPG", "img_10.jpg"};
        QTest::newRow("several numbers") << QStringList{"day2_10.jpg", "day10_1.jpg", "day2_9.jpg"}
                                         << QStringList{"day2_9.jpg", "day2_10.jpg", "day10_1.jpg"};
        QTest::newRow("Japanese names") << QStringList{"旅行10.jpg", "旅行2.jpg", "旅行１.jpg"}
                                        << QStringList{"旅行１.jpg", "旅行2.jpg", "旅行10.jpg"};
        QTest::newRow("leading zeros and the same name in two cases")
            << QStringList{"IMG_010.jpg", "b.jpg", "IMG_9.jpg", "B.jpg", "IMG_0002.jpg"}
            << QStringList{"B.jpg", "b.jpg", "IMG_0002.jpg", "IMG_9.jpg", "IMG_010.jpg"};
    }
    void namesSortAsPeopleCount() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        platform::sortNaturally(names);
        QCOMPARE(names, sorted);
    }

    // Files are added in the order dropped, a folder's own photos in natural order in its place;
    // what is a photo is told by the content; the rest is counted and said for a few seconds.
    void droppedFilesAndFoldersAreAddedInOrder() {
        QDir root(dir_.path());
        const QString first = makePhoto(root, "first.png");
        const QString last = makePhoto(root, "z_last.jpg", "JPEG");
        const QString stray = makeText(root, "stray.png");
        AppHarness app;
        app.navigator()->pushNamed("register_screen");
        app.settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app.top());
        QVERIFY(page);
        app.fileDialog().choose("/p/chosen.jpg");
        click(findButton(page, "写真を追加"));
        app.settle();

        QList<QUrl> urls = urlsOf({last, party_, stray, first});
        urls.append(QUrl(QStringLiteral("https://photos.invalid/remote.jpg")));
        const DragOutcome drag = dragAndDrop(page, page->grid()->viewport(), urls);
        QVERIFY(drag.entered);
        QVERIFY(drag.highlighted);
        // The files stay where they are: the page copies the paths, it never takes a move.
        QCOMPARE(drag.action, Qt::CopyAction);
        QVERIFY(!page->dropHighlight()->isVisible());
        QVERIFY(taken(page));
        app.settle();

        const QStringList expected =
            QStringList{"/p/chosen.jpg", last} + partyInOrder_ + QStringList{first};
        QCOMPARE(cells(page->grid()), expected);
        // broken.jpg and notes.txt in the folder, stray.png, and the address of no file.
        QCOMPARE(noticeOf(page),
                 "写真を6枚追加しました。画像ではないファイル4件はスキップしました");
        app.advance(3900);
        QVERIFY(page->notice()->isVisible());
        app.advance(200);
        QVERIFY(!page->notice()->isVisible());
        QVERIFY(app.store().writes.empty());

        // A second drop follows the first; the same photos again are allowed.
        dragAndDrop(page, page->grid()->viewport(), urlsOf({first}));
        QVERIFY(taken(page));
        QCOMPARE(page->grid()->count(), 8);
        QCOMPARE(page->grid()->sourceAt(7).name, first);
        QCOMPARE(noticeOf(page), "写真を1枚追加しました");
    }

    // Whatever is under the pointer: the header, the name field (which would take the paths as
    // text), the buttons. A drag without files is not the page's.
    void theWholePageTakesTheDrop() {
        AppHarness app;
        app.navigator()->pushNamed("register_screen");
        app.settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app.top());
        QDir root(dir_.path());
        const QString photo = makePhoto(root, "anywhere.png");
        const QList<QWidget*> places{static_cast<QWidget*>(page->nameField()),
                                     findButton(page, "登録"), findButton(page, "戻る"),
                                     page->grid()->viewport()};
        for (QWidget* under : places) {
            const DragOutcome drag = dragAndDrop(page, under, urlsOf({photo}));
            QVERIFY2(drag.highlighted, qPrintable(under->objectName()));
            QCOMPARE(drag.action, Qt::CopyAction);
            QVERIFY(taken(page));
        }
        QCOMPARE(page->grid()->count(), int(places.size()));
        QCOMPARE(page->nameField()->text(), QString());

        // Only a link offered: the page takes a link, never a move.
        QCOMPARE(
            dragAndDrop(page, page->grid()->viewport(), urlsOf({photo}), Qt::LinkAction).action,
            Qt::LinkAction);
        QCOMPARE(
            dragAndDrop(page, page->grid()->viewport(), urlsOf({photo}), Qt::MoveAction).action,
            Qt::IgnoreAction);
        QVERIFY(taken(page));

        QMimeData text;
        text.setText("just words");
        QDragEnterEvent enter(QPoint(10, 10), kFileManagerActions, &text, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(page->grid()->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!page->dropHighlight()->isVisible());

        // A drag that leaves again takes its highlight with it.
        QMimeData files;
        files.setUrls(urlsOf({photo}));
        QDragEnterEvent again(QPoint(10, 10), kFileManagerActions, &files, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(page->grid()->viewport(), &again);
        QVERIFY(page->dropHighlight()->isVisible());
        QDragLeaveEvent leave;
        QApplication::sendEvent(page->grid()->viewport(), &leave);
        QVERIFY(!page->dropHighlight()->isVisible());
        QCOMPARE(page->grid()->count(), int(places.size()) + 1);
    }

    // A slow check shows a progress line after half a second; "登録" pressed meanwhile waits
    // for the check and stores the dropped photos with the set. Leaving by the back arrow
    // stores nothing.
    void aSlowCheckShowsProgressAndRegisterWaitsForIt() {
        auto files = std::make_shared<GatedFileSystem>();
        AppHarness app(QSize(1280, 800), false);
        platform::services().fileSystem = files;
        app.prefillPhotoSets({{"夏", {"/p/a.jpg"}}});
        app.startApp();
        auto* page =
            pushPage(app, new app::EditScreen(
                              std::make_shared<app::PhotoModel>("夏", QStringList{"/p/a.jpg"}), 0));
        QVERIFY(page);
        dragAndDrop(page, page->grid()->viewport(), urlsOf({party_}));
        QVERIFY(files->isWaiting());
        files->report(1, 6);
        app.advance(499);
        QCOMPARE(noticeOf(page), QString());
        app.advance(1);
        QCOMPARE(noticeOf(page), "写真を確認しています… 1 / 6");
        files->report(4, 6);
        QCOMPARE(noticeOf(page), "写真を確認しています… 4 / 6");

        click(findButton(page, "登録"));
        app.settle();
        QVERIFY(app.store().writes.empty());
        QCOMPARE(app.top(), page);
        files->open();
        QVERIFY(runEventsUntil([&] { return !app.store().writes.empty(); }));
        app.settle();
        QCOMPARE(app.storedPhotoSets(), (Sets{{"夏", QStringList{"/p/a.jpg"} + partyInOrder_}}));
        QCOMPARE(QString(app.top()->metaObject()->className()), "app::EditListScreen");
    }

    void leavingAfterADropStoresNothing() {
        AppHarness app(QSize(1280, 800), false);
        app.prefillPhotoSets({{"夏", {"/p/a.jpg"}}});
        app.startApp();
        auto set = std::make_shared<app::PhotoModel>("夏", QStringList{"/p/a.jpg"});
        auto* page = pushPage(app, new app::EditScreen(set, 0));
        dragAndDrop(page, page->grid()->viewport(), urlsOf({party_}));
        QVERIFY(taken(page));
        QCOMPARE(page->grid()->count(), 5);
        click(findButton(page, "戻る"));
        app.settle();
        QVERIFY(app.store().writes.empty());
        QCOMPARE(app.storedPhotoSets(), (Sets{{"夏", {"/p/a.jpg"}}}));
    }

    // A folder of a thousand photos: every one listed in natural order, and the UI thread never
    // held up while they are checked.
    void aThousandPhotosNeverHoldUpThePage() {
        QTemporaryDir many;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QStringList expected;
        for (int i = 1; i <= 1000; ++i) {
            const QString path = QDir(many.path()).filePath(QStringLiteral("photo_%1.png").arg(i));
            QVERIFY(image.save(path));
            expected << path;
        }
        AppHarness app;
        app.navigator()->pushNamed("register_screen");
        app.settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app.top());
        StallWatch watch;
        watch.turn([&] { dragAndDrop(page, page->grid()->viewport(), urlsOf({many.path()})); });
        QVERIFY(runEventsUntil([&] { return !page->isTakingDrops(); }, 30000));
        QCOMPARE(cells(page->grid()), expected);
        // The thread's own work only: on a busy machine the wall-clock gap also holds the time
        // it waited for a core, which says nothing about the page.
        QVERIFY2(watch.ownWorstMs() <= 50, qPrintable(QString::number(watch.ownWorstMs())));
    }

    // A moved folder: locating one missing photo finds the others of the set beside it.
    void locatingOneMovedPhotoRelinksTheOthers() {
        QDir root(dir_.path());
        root.mkpath("moved/new");
        const QDir moved(root.filePath("moved/new"));
        const QString a = makePhoto(moved, "a.png");
        const QString renamed = makePhoto(moved, "b renamed.png");
        const QString c = makePhoto(moved, "c.png");
        const QString kept = makePhoto(root, "kept.png");
        const QString gone = root.filePath("moved/old/");
        const QStringList before{gone + "b.png", kept,           gone + "a.png",
                                 gone + "d.png", gone + "b.png", gone + "c.png"};
        AppHarness app(QSize(1280, 800), false);
        app.prefillPhotoSets({{"旅行", before}});
        app.startApp();
        auto set = std::make_shared<app::PhotoModel>("旅行", before);
        auto* page = pushPage(app, new app::EditScreen(set, 0));
        app::PhotoGrid* grid = page->grid();
        QVERIFY(runEventsUntil([&] { return grid->cellShowsError(0) && grid->cellShowsImage(1); }));

        // The missing photo's cell says it can be clicked; a photo that shows does not.
        QWidget* cellsArea = grid->viewport();
        const QPoint missing = grid->visualRect(grid->model()->index(0, 0)).center();
        const QPoint shown = grid->visualRect(grid->model()->index(1, 0)).center();
        QTest::mouseMove(cellsArea, missing);
        QCOMPARE(cellsArea->cursor().shape(), Qt::PointingHandCursor);
        QHelpEvent help(QEvent::ToolTip, missing, cellsArea->mapToGlobal(missing));
        QApplication::sendEvent(cellsArea, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("クリックして写真の場所を指定"));
        QTest::mouseMove(cellsArea, shown);
        QCOMPARE(cellsArea->cursor().shape(), Qt::ArrowCursor);
        QToolTip::hideText();

        // A photo that shows opens nothing; a cancelled dialog changes nothing.
        QTest::mouseClick(cellsArea, Qt::LeftButton, {}, shown);
        app.settle();
        QCOMPARE(app.fileDialog().requests().size(), std::size_t(0));
        app.fileDialog().cancel();
        QTest::mouseClick(cellsArea, Qt::LeftButton, {}, missing);
        app.settle();
        QCOMPARE(app.fileDialog().requests().size(), std::size_t(1));
        QCOMPARE(cells(grid), before);

        // The user finds b.png under another name: both its cells take it, and a.png and c.png
        // are found beside it; d.png is not there.
        app.fileDialog().choose(renamed);
        QTest::mouseClick(cellsArea, Qt::LeftButton, {}, missing);
        QVERIFY(runEventsUntil([&] { return grid->sourceAt(2).name == a; }));
        app.settle();
        QCOMPARE(app.fileDialog().requests().back().extensions, QStringList({"jpg", "png"}));
        const QStringList after{renamed, kept, a, gone + "d.png", renamed, c};
        QCOMPARE(cells(grid), after);
        QCOMPARE(noticeOf(page), "4枚の写真が見つかりました");
        QVERIFY(runEventsUntil([&] {
            return grid->cellShowsImage(0) && !grid->cellShowsError(0) && grid->cellShowsError(3) &&
                   !grid->cellShowsError(5);
        }));

        // Stored on "登録", like any edit.
        QVERIFY(app.store().writes.empty());
        click(findButton(page, "登録"));
        app.settle();
        QCOMPARE(app.storedPhotoSets(), (Sets{{"旅行", after}}));
    }

    // Without a mouse: the grid's current cell is pressed with Return or Space, and assistive
    // tools see the hint and a press action on a missing photo's cell only.
    void aMissingPhotoIsLocatedFromTheKeyboardOrAssistiveTools() {
        const QString kept = makePhoto(QDir(dir_.path()), "kept.png");
        const QStringList photos{kept, dir_.filePath("gone/a.png")};
        AppHarness app(QSize(1280, 800), false);
        app.prefillPhotoSets({{"旅行", photos}});
        app.startApp();
        auto set = std::make_shared<app::PhotoModel>("旅行", photos);
        auto* page = pushPage(app, new app::EditScreen(set, 0));
        app::PhotoGrid* grid = page->grid();
        QVERIFY(runEventsUntil([&] { return grid->cellShowsImage(0) && grid->cellShowsError(1); }));
        app.fileDialog().cancel();

        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        app.settle();
        QCOMPARE(app.fileDialog().requests().size(), std::size_t(0));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::keyClick(grid, Qt::Key_Space);
        app.settle();
        QCOMPARE(app.fileDialog().requests().size(), std::size_t(1));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
        QAccessibleInterface* shownCell = list->child(0);
        QAccessibleInterface* missingCell = nullptr;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->text(QAccessible::Name) == "a.png")
                missingCell = list->child(i);
        QVERIFY(missingCell);
        QCOMPARE(missingCell->text(QAccessible::Description),
                 QStringLiteral("クリックして写真の場所を指定"));
        QVERIFY(shownCell->actionInterface()->actionNames().isEmpty());
        app.fileDialog().choose(makePhoto(QDir(dir_.path()), "a.png"));
        missingCell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(runEventsUntil([&] { return grid->sourceAt(1).name == dir_.filePath("a.png"); }));
        QCOMPARE(app.fileDialog().requests().size(), std::size_t(2));
    }

    // The new set screen has no stored photos to find again: its missing cells are not links.
    void theNewSetScreenDoesNotLocate() {
        AppHarness app;
        app.navigator()->pushNamed("register_screen");
        app.settle();
        auto* page = qobject_cast<app::RegisterScreen*>(app.top());
        app.fileDialog().choose("/nowhere/x.png");
        click(findButton(page, "写真を追加"));
        app.settle();
        app::PhotoGrid* grid = page->grid();
        QVERIFY(runEventsUntil([&] { return grid->cellShowsError(0); }));
        const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        app.settle();
        QCOMPARE(app.fileDialog().requests().size(), std::size_t(1));
        QCOMPARE(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(AddingPhotosTest)
#include "tst_adding_photos.moc"
