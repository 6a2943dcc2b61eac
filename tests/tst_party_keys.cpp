// The game from the keyboard: the table of page actions, the keys of every page, fullscreen, the
// pointer that hides in fullscreen, the key help, and the places keys must stay out of.
#include "platform/modal_dialog.h"
#include "test_support.h"
#include "ui/page_action_table.h"
#include "ui/party_keys.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/key_help_overlay.h"
#include "ui/widgets/set_card.h"
#include "ui/widgets/stored_set_list.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace testing;
using app::PageAction;
using app::PageActionTable;

namespace {

// Builds a 1280x800 harness, second argument false, and fills in the given photo sets before
// startApp, so the sets are already there when the app starts. Each pair is a set name and its
// paths; an empty list gives an empty set.
std::unique_ptr<AppHarness> withSets(const std::vector<std::pair<QString, QStringList>>& sets) {
    auto app = std::make_unique<AppHarness>(QSize(1280, 800), false);
    app->prefillPhotoSets(sets);
    app->startApp();
    return app;
}

// May be null when no widget in the window holds focus; press and pressRepeated then send to the
// window itself.
QWidget* focused(AppHarness& app) {
    return app.view()->window()->focusWidget();
}

// A key as the window gets it: at the focus widget, or at the window when nothing has focus.
void press(AppHarness& app, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go where the window would route them, so a focused text field or dialog sees them
    // first. settle() runs the work the key queued before the test checks anything.
    QWidget* target = focused(app) ? focused(app) : app.view()->window();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    app.settle();
}

// A key held down: the repeats the keyboard sends after the first press.
void pressRepeated(AppHarness& app, int key) {
    QWidget* target = focused(app) ? focused(app) : app.view()->window();
    // The last argument marks the event as an auto-repeat. Only a press is sent, with no text and
    // no release, as a held key's repeats arrive.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &repeat);
    app.settle();
}

// Four pages are built directly from generated path sets (10 paths for the roulette, 3 for the
// others) and pushed. The sample, list and register pages are reached by route name through the
// navigator. Any other name, such as "HomeScreen", pushes nothing and returns the current top
// page.
QWidget* openPage(AppHarness& app, const QString& name) {
    if (name == "RouletteScreen")
        return pushPage(app, new app::RouletteScreen(setOfPaths(10)));
    if (name == "SlideScreen")
        return pushPage(app, new app::SlideScreen(setOfPaths(3)));
    if (name == "AllImagesScreen")
        return pushPage(app, new app::AllImagesScreen(setOfPaths(3)));
    if (name == "PhotoListScreen")
        return pushPage(app, new app::PhotoListScreen);
    const std::map<QString, QString> routes{{"SampleRouletteScreen", "sample_roulette_screen"},
                                            {"SampleSlideScreen", "sample_slide_screen"},
                                            {"SampleAllImagesScreen", "sample_all_screen"},
                                            {"EditListScreen", "edit_list_screen"},
                                            {"RegisterScreen", "register_screen"}};
    if (auto it = routes.find(name); it != routes.end()) {
        app.navigator()->pushNamed(it->second);
        app.settle();
    }
    // For an unknown name this is the page that was already on top, which is how the "home has no
    // back" row gets the home page.
    return app.top();
}

// The main action as the table shows it: "label:1" when enabled, "label:0" when not.
QString mainAction(AppHarness& app) {
    // Returns an empty string when the top page has no main action. Rows for pages such as
    // PhotoListScreen and HomeScreen expect exactly that.
    for (const PageAction& a : PageActionTable::of(app.navigator())->actions())
        if (a.id == app::action::kMain)
            return a.label + (a.enabled ? ":1" : ":0");
    return {};
}

QStringList sounds(AppHarness& app) {
    QStringList names;
    // Names in play order since the last time a test cleared audio().played.
    for (const auto& s : app.audio().played)
        names << s.sound;
    return names;
}

bool pointerHidden() {
    // Hidden means an override cursor exists and has the blank shape. No override cursor at all
    // counts as shown.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

} // namespace

// Each slot builds its own harness, so no state carries from one slot to the next.
class PartyKeysTest : public QObject {
    Q_OBJECT
private slots:
    void actionTableFollowsTheTopPage() {
        // The harness starts on the home page, which has a title but no actions, so
        // trigger("main") must fail there.
        AppHarness app;
        auto* table = PageActionTable::of(app.navigator());
        QVERIFY(table);
        QCOMPARE(table->title(), QStringLiteral("写真で一言・ルーレットソフト"));
        QVERIFY(table->actions().isEmpty());
        QVERIFY(!table->trigger("main"));

        // The spy is made before the push so it records the changed signal caused by the page
        // switch.
        QSignalSpy changed(table, &PageActionTable::changed);
        pushPage(app, new app::SlideScreen(setOfPaths(3)));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(table->title(), QStringLiteral("スライドショー"));
        const QList<PageAction> slideActions{{"main", "スライドスタート", true},
                                             {"all_photos", "全写真を表示", true},
                                             {"roulette", "ルーレット画面", true},
                                             {"back", "戻る", true}};
        QCOMPARE(table->actions(), slideActions);

        // An action is its button's click: the same sound, and the button disabled after it.
        changed.clear();
        // trigger returns true only when the id exists on the top page and is enabled. The next
        // three checks show the false cases: a disabled action, an id from another page, and an
        // unknown id.
        QVERIFY(table->trigger("main"));
        QCOMPARE(sounds(app), QStringList{"sounds/camera.mp3"});
        QCOMPARE(mainAction(app), QStringLiteral("スライドスタート:0"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(!table->trigger("main")); // disabled: nothing happens
        QVERIFY(!table->trigger("pass")); // not on this page
        QVERIFY(!table->trigger("nonsense"));
        QCOMPARE(sounds(app).size(), 1);

        // The roulette action navigates, and the new top page is seen only after settle().
        QVERIFY(table->trigger("roulette"));
        app.settle();
        QCOMPARE(app.top()->objectName(), QStringLiteral("RouletteScreen"));
        QCOMPARE(table->title(), QStringLiteral("ルーレット画面"));
        const QList<PageAction> rouletteActions{{"main", "スタート", true},
                                                {"pass", "合格", true},
                                                {"fail", "残念", true},
                                                {"back", "戻る", true}};
        QCOMPARE(table->actions(), rouletteActions);

        // The label follows the button: ストップ while it spins, then a disabled スタート.
        changed.clear();
        // The first trigger starts the spin and relabels the enabled button ストップ. The second
        // trigger requests the stop, but the label only changes at the next step of the timeline.
        QVERIFY(table->trigger("main"));
        QCOMPARE(mainAction(app), QStringLiteral("ストップ:1"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(table->trigger("main"));
        QCOMPARE(mainAction(app), QStringLiteral("ストップ:1")); // a stop redraws at the next step
        changed.clear();
        // At 200 ms the first step is reached and the stop takes effect: スタート, disabled while the
        // spin slows.
        app.advance(200);
        QCOMPARE(mainAction(app), QStringLiteral("スタート:0"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(!table->trigger("main"));
        // 200 + 4200 = 4400 ms, the last step of the timeline checked in
        // aWholeRoundFromTheKeyboard, after which スタート is enabled again.
        app.advance(4200);
        QCOMPARE(mainAction(app), QStringLiteral("スタート:1"));
    }

    void tooltipsNameTheKeys() {
        AppHarness app;
        QWidget* page = openPage(app, "RouletteScreen");
        const std::vector<std::pair<QString, QStringList>> expected{
            {"スタート", {"スペース", "PageDown", "→", "Enter"}},
            {"合格", {"O", "↑", "PageUp"}},
            {"残念", {"X", "B", ".", "↓"}},
            {"戻る", {"戻る", "Esc", "Backspace"}},
        };
        for (const auto& [label, keys] : expected) {
            // Only containment is checked, so the order and separators of the keys in a tooltip
            // can change freely.
            const QString tip = findButton(page, label)->toolTip();
            for (const QString& key : keys)
                QVERIFY2(tip.contains(key), qPrintable(label + ": " + tip));
        }
    }

    void keysDoWhatTheButtonsDo_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("played"); // the sounds the key caused at once
        QTest::addColumn<QString>("after");      // the top page afterwards
        QTest::addColumn<QString>("main");       // its main action afterwards

        // Each row gives the page, the key with its modifiers, the sounds expected at once, the
        // page expected on top, and that page's main action.
        const int none = Qt::NoModifier;
        const QStringList silent;
        const QStringList po{"sounds/po.mp3"};
        const QStringList migoto{"sounds/migoto.mp3"};
        const QStringList zanen{"sounds/zanen.mp3"};
        const QStringList camera{"sounds/camera.mp3"};
        const QString roulette = "RouletteScreen";
        // Row names carry the key code in hex (Qt::Key_Space is 0x20), which keeps the names
        // distinct within each loop. On this page the main key plays nothing at once; the sample
        // roulette row below expects a sound.
        for (int key :
             {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Return, Qt::Key_Enter})
            QTest::addRow("roulette main %x", key)
                << roulette << key << none << silent << roulette << "ストップ:1";
        // A pass or fail key plays its sound and leaves the main button as it was: スタート, enabled.
        for (int key : {Qt::Key_O, Qt::Key_Up, Qt::Key_PageUp})
            QTest::addRow("roulette pass %x", key)
                << roulette << key << none << migoto << roulette << "スタート:1";
        for (int key : {Qt::Key_X, Qt::Key_B, Qt::Key_Period, Qt::Key_Down})
            QTest::addRow("roulette fail %x", key)
                << roulette << key << none << zanen << roulette << "スタート:1";
        // Back from the roulette lands on a SlideScreen whose main action is enabled again.
        for (int key : {Qt::Key_Escape, Qt::Key_Backspace})
            QTest::addRow("roulette back %x", key)
                << roulette << key << none << silent << "SlideScreen"
                << "スライドスタート:1";
        QTest::newRow("roulette back alt+left")
            << roulette << int(Qt::Key_Left) << int(Qt::AltModifier) << silent << "SlideScreen"
            << "スライドスタート:1";
        // Plain Left is no key on the roulette, although Right is the main action; only Alt+Left
        // goes back.
        QTest::newRow("roulette left is no key")
            << roulette << int(Qt::Key_Left) << none << silent << roulette << "スタート:1";
        // A modifier stops a match: Ctrl+O is not pass.
        QTest::newRow("roulette ctrl+o is no key")
            << roulette << int(Qt::Key_O) << int(Qt::ControlModifier) << silent << roulette
            << "スタート:1";

        const QString sample = "SampleRouletteScreen";
        QTest::newRow("sample roulette main clicks at once")
            << sample << int(Qt::Key_Space) << none << po << sample << "ストップ:1";
        QTest::newRow("sample roulette pass")
            << sample << int(Qt::Key_O) << none << migoto << sample << "スタート:1";
        QTest::newRow("sample roulette fail")
            << sample << int(Qt::Key_X) << none << zanen << sample << "スタート:1";
        QTest::newRow("sample roulette back")
            << sample << int(Qt::Key_Escape) << none << silent << "SampleSlideScreen"
            << "スライドスタート:1";

        // On both slideshow pages the main key plays the camera sound and disables the start
        // button, and the pass and fail keys do nothing.
        for (QString slides : {"SlideScreen", "SampleSlideScreen"}) {
            for (int key : {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Return})
                QTest::addRow("%s main %x", qPrintable(slides), key)
                    << slides << key << none << camera << slides << "スライドスタート:0";
            for (int key : {Qt::Key_O, Qt::Key_X, Qt::Key_Up, Qt::Key_Down})
                QTest::addRow("%s no pass or fail %x", qPrintable(slides), key)
                    << slides << key << none << silent << slides << "スライドスタート:1";
        }
        QTest::newRow("slideshow back")
            << "SlideScreen" << int(Qt::Key_Escape) << none << silent << "PhotoListScreen"
            << "";
        QTest::newRow("sample slideshow back")
            << "SampleSlideScreen" << int(Qt::Key_Backspace) << none << silent << "HomeScreen"
            << "";
        QTest::newRow("grid back")
            << "AllImagesScreen" << int(Qt::Key_Escape) << none << silent << "SlideScreen"
            << "スライドスタート:1";
        // The grid has no main action, so Space changes nothing and mainAction yields "".
        QTest::newRow("grid space is no key")
            << "AllImagesScreen" << int(Qt::Key_Space) << none << silent << "AllImagesScreen"
            << "";
        QTest::newRow("sample grid back") << "SampleAllImagesScreen" << int(Qt::Key_Backspace)
                                          << none << silent << "SampleSlideScreen"
                                          << "スライドスタート:1";
        QTest::newRow("chooser back")
            << "PhotoListScreen" << int(Qt::Key_Escape) << none << silent << "HomeScreen"
            << "";
        QTest::newRow("editing list back")
            << "EditListScreen" << int(Qt::Key_Escape) << none << silent << "HomeScreen"
            << "";
        QTest::newRow("new set back")
            << "RegisterScreen" << int(Qt::Key_Escape) << none << silent << "EditListScreen"
            << "";
        // Backspace there is for the name, even when the field has lost the focus.
        QTest::newRow("new set keeps backspace")
            << "RegisterScreen" << int(Qt::Key_Backspace) << none << silent << "RegisterScreen"
            << "";
        // Not a route in openPage, so the row runs on the starting home page, where Escape has
        // nothing to go back to.
        QTest::newRow("home has no back")
            << "HomeScreen" << int(Qt::Key_Escape) << none << silent << "HomeScreen"
            << "";
    }
    void keysDoWhatTheButtonsDo() {
        QFETCH(QString, page);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, played);
        QFETCH(QString, after);
        QFETCH(QString, main);
        AppHarness app;
        QWidget* opened = openPage(app, page);
        // Confirms openPage really reached the row's page, so a wrong route fails here rather than
        // in the later checks.
        QCOMPARE(opened->objectName(), page);
        // Every row whose key changes the page expects the stack to be one level deeper
        // afterwards; a row that stays on its page expects the same depth.
        const int depth = app.navigator()->depth();
        // Sounds from opening the page are dropped, so only the key's own sounds are compared.
        app.audio().played.clear();

        press(app, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(sounds(app), played);
        QCOMPARE(app.top()->objectName(), after);
        QCOMPARE(app.navigator()->depth(), depth + (after == page ? 0 : 1));
        QCOMPARE(mainAction(app), main);
        // Every sound the key caused is stamped at 0 ms: played at once, with no time advanced.
        for (const auto& s : app.audio().played)
            QCOMPARE(s.atMs, 0);
    }

    void aWholeRoundFromTheKeyboard() {
        AppHarness app;
        auto set = setOfPaths(10);
        auto* page = pushPage(app, new app::RouletteScreen(set));
        // The first Space shows a photo and starts the spin.
        press(app, Qt::Key_Space);
        QCOMPARE(page->state()->isPhotoShown, true);
        // A key held down acts once: the repeats neither stop the spin nor start another.
        pressRepeated(app, Qt::Key_Space);
        QCOMPARE(mainAction(app), QStringLiteral("ストップ:1"));
        // This second real press is the stop; the repeat before it changed nothing.
        press(app, Qt::Key_Space);

        // The timeline of the buttons: seven steps, rest on photo 7 with the closing sound.
        const std::vector<std::int64_t> steps{200, 400, 800, 1400, 2200, 3200, 4400};
        // Steps are 200, 200, 400, 600, 800, 1000 and 1200 ms apart, each gap 200 ms longer than
        // the one before from the second on. One po per step makes 7, plus the closing sound makes
        // the 8 checked below.
        app.advance(4400);
        const auto& played = app.audio().played;
        QCOMPARE(int(played.size()), 8);
        for (size_t i = 0; i < steps.size(); ++i) {
            QCOMPARE(played[i].atMs, steps[i]);
            QCOMPARE(played[i].sound, QStringLiteral("sounds/po.mp3"));
        }
        QCOMPARE(played[7].sound, QStringLiteral("sounds/kime.mp3"));
        // The spin rests on index 7 of the 10-photo set.
        QCOMPARE(page->state()->photoIndex, 7);

        press(app, Qt::Key_O);
        QCOMPARE(played.back().sound, QStringLiteral("sounds/migoto.mp3"));
        // The pass sound comes from the same player as the closing sound, so the roulette page
        // plays both through one player.
        QCOMPARE(played.back().playerSerial, played[7].playerSerial); // the page's own player
        press(app, Qt::Key_Escape);
        auto* slides = qobject_cast<app::SlideScreen*>(app.top());
        QVERIFY(slides);
        // Going back returns to a slideshow over the very set the roulette was built with.
        QCOMPARE(slides->photoModel(), set);
    }

    void aButtonWithKeyboardFocusKeepsEnterAndSpace() {
        AppHarness app;
        QWidget* page = openPage(app, "RouletteScreen");
        // A focus nobody sees (the window's activation gives one to the first button) is no
        // keyboard focus: Enter and Space are the main action.
        findButton(page, "戻る")->setFocus(Qt::ActiveWindowFocusReason);
        // Return does not press the button that holds this focus; the spin starts instead.
        press(app, Qt::Key_Return);
        QCOMPARE(app.top(), page);
        QCOMPARE(mainAction(app), QStringLiteral("ストップ:1"));
        press(app, Qt::Key_Space);
        // 5000 ms passes the 4400 ms timeline, so the start button is enabled again.
        app.advance(5000);
        QCOMPARE(mainAction(app), QStringLiteral("スタート:1"));
        app.audio().played.clear();

        // Tabbed to, a button takes Enter and Space itself, as it always has.
        findButton(page, "合格")->setFocus(Qt::TabFocusReason);
        press(app, Qt::Key_Return);
        press(app, Qt::Key_Space);
        // Return and Space each press the tabbed-to button once, and the spin stays idle.
        QCOMPARE(sounds(app), QStringList({"sounds/migoto.mp3", "sounds/migoto.mp3"}));
        QCOMPARE(mainAction(app), QStringLiteral("スタート:1"));
        // The remote's keys still reach the game.
        press(app, Qt::Key_PageDown);
        QCOMPARE(mainAction(app), QStringLiteral("ストップ:1"));
    }

    void keysStayOutOfTextFieldsAndDialogs() {
        // One set named 夏 with no photos, edited through the home page, the editing list and its
        // first card.
        auto app = withSets({{"夏", {}}});
        click(findButton(app->top(), "セットを作成・編集"));
        app->settle();
        auto* list = qobject_cast<app::EditListScreen*>(app->top());
        QVERIFY(list);
        click(list->list()->cards()->card(0));
        app->settle();
        auto* page = qobject_cast<app::EditScreen*>(app->top());
        QVERIFY(page);
        QWidget* window = app->view()->window();

        // A real click gives the name field focus, as a user would.
        clickAt(page->nameField(), page->nameField()->rect().center());
        QCOMPARE(focused(*app), page->nameField());
        // Moves the cursor to the end with no selection, so typed text is appended after 夏.
        page->nameField()->end(false);
        for (int key : {Qt::Key_O, Qt::Key_Space, Qt::Key_Period, Qt::Key_Escape, Qt::Key_Backspace,
                        Qt::Key_F11, Qt::Key_F1, Qt::Key_PageDown})
            press(*app, key);
        press(*app, Qt::Key_Question, Qt::ShiftModifier);
        QCOMPARE(app->top(), page);
        QVERIFY(!window->isFullScreen());
        QVERIFY(!app->navigator()->openDialog());
        // Trace: o gives 夏o, Space gives 夏o and a space, "." is added, Escape adds nothing,
        // Backspace removes ".", F11, F1 and PageDown add nothing, and Shift+? adds "?". None of
        // them leaves the page, goes fullscreen or opens help.
        QCOMPARE(page->nameField()->text(), QStringLiteral("夏o ?")); // the "." went with Backspace

        // A dialog keeps its own keys: none of the game's, Escape closes it, Enter presses its
        // focused button.
        page->nameField()->clearFocus();
        click(findButton(page, "セットを削除"));
        auto* dialog = app->navigator()->openDialog();
        QVERIFY(dialog);
        for (int key : {Qt::Key_O, Qt::Key_Backspace, Qt::Key_F11, Qt::Key_F1, Qt::Key_PageDown,
                        Qt::Key_Right})
            press(*app, key);
        // None of those keys closed the dialog, changed page or toggled fullscreen.
        QCOMPARE(app->navigator()->openDialog(), dialog);
        QCOMPARE(app->top(), page);
        QVERIFY(!window->isFullScreen());
        press(*app, Qt::Key_Escape);
        QVERIFY(!app->navigator()->openDialog());
        QCOMPARE(app->top(), page); // Escape closed the dialog and did not go back

        click(findButton(page, "セットを削除"));
        QVERIFY(app->navigator()->openDialog());
        press(*app, Qt::Key_Return); // the focused "いいえ"
        QVERIFY(!app->navigator()->openDialog());
        QCOMPARE(app->top(), page);
        // The dialog was closed twice without agreeing, so nothing was written to the store.
        QVERIFY(app->store().writes.empty());
    }

    void fullScreenTogglesAndSurvivesPageChanges_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F11") << int(Qt::Key_F11) << int(Qt::NoModifier);
        // Empty on platforms that define no fullscreen shortcut. A row is added only when the
        // first combination differs from F11, which avoids a duplicate row.
        const QKeySequence platform(QKeySequence::FullScreen);
        if (!platform.isEmpty() && platform[0] != QKeyCombination(Qt::Key_F11))
            QTest::newRow("platform shortcut")
                << int(platform[0].key()) << int(platform[0].keyboardModifiers());
    }
    void fullScreenTogglesAndSurvivesPageChanges() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppHarness app;
        const auto toggle = [&] { press(app, key, Qt::KeyboardModifiers(modifiers)); };
        QWidget* window = app.view()->window();
        QVERIFY(!window->isFullScreen()); // the app starts windowed
        const QSize screen = window->screen()->geometry().size();
        // The screen must differ from the 1280x800 window, or the size checks below could not tell
        // fullscreen from windowed.
        QVERIFY(screen != QSize(1280, 800));

        // Cleared so the checks see only what the toggle logged. For a 1920x1080 screen the lines
        // looked for would contain "width1920.0" and "height1920.0"'s counterpart "height1080.0".
        app.console().clear();
        toggle();
        QVERIFY(window->isFullScreen());
        QCOMPARE(app.top()->size(), screen);
        QVERIFY(app.console().contains(QStringLiteral("width%1.0").arg(screen.width())));
        QVERIFY(app.console().contains(QStringLiteral("height%1.0").arg(screen.height())));

        // Down gives focus to the first home button, as arrowKeysMoveTheFocusOnHomeAndLists shows,
        // and Return presses it.
        press(app, Qt::Key_Down); // home: セット一覧へ
        press(app, Qt::Key_Return);
        QCOMPARE(app.top()->objectName(), QStringLiteral("PhotoListScreen"));
        QVERIFY(window->isFullScreen());
        // Fullscreen and its size carry over to the newly pushed page.
        QCOMPARE(app.top()->size(), screen);

        // Escape leaves fullscreen first, and goes back only when pressed again.
        press(app, Qt::Key_Escape);
        QVERIFY(!window->isFullScreen());
        QCOMPARE(app.top()->objectName(), QStringLiteral("PhotoListScreen"));
        // Windowed again, the page is back to the 1280x800 window size.
        QCOMPARE(app.top()->size(), QSize(1280, 800));
        toggle();
        QVERIFY(window->isFullScreen());
        toggle();
        QVERIFY(!window->isFullScreen());
        // Now Escape goes back, from the set list to home.
        press(app, Qt::Key_Escape);
        QCOMPARE(app.top()->objectName(), QStringLiteral("HomeScreen"));
    }

    void pointerHidesOnPlayPagesInFullScreen() {
        AppHarness app;
        // Mouse moves go to the native window, so it must exist.
        QWindow* handle = app.view()->window()->windowHandle();
        QVERIFY(handle);
        int x = 10;
        const auto moveMouse = [&] {
            // x grows by 7 on each call, so each move lands on a new point.
            x += 7;
            QTest::mouseMove(handle, QPoint(x, 100));
            app.settle();
        };

        // Windowed, the pointer stays on a play page.
        openPage(app, "SampleSlideScreen");
        // Windowed, even 5000 ms of rest never hides the pointer.
        app.advance(5000);
        QVERIFY(!pointerHidden());

        press(app, Qt::Key_F11);
        app.advance(1999);
        QVERIFY(!pointerHidden());
        app.advance(1);
        // The pointer hides after exactly 2000 ms of rest: not at 1999 ms, at 2000 ms.
        QVERIFY(pointerHidden());
        moveMouse();
        QVERIFY(!pointerHidden());
        app.advance(1500);
        moveMouse(); // the rest starts again
        app.advance(1999);
        // 1500 + 1999 ms have passed since fullscreen began, but only 1999 since the last move, so
        // the rest is counted from the last move.
        QVERIFY(!pointerHidden());
        app.advance(1);
        QVERIFY(pointerHidden());

        // It stays hidden from play page to play page, and shows on the others.
        press(app, Qt::Key_Space);
        press(app, Qt::Key_Right);
        QVERIFY(pointerHidden());
        // Backspace navigates here without leaving fullscreen; only Escape leaves fullscreen
        // first.
        press(app, Qt::Key_Backspace); // the sample slideshow leads home
        QCOMPARE(app.top()->objectName(), QStringLiteral("HomeScreen"));
        QVERIFY(!pointerHidden());
        app.advance(5000);
        // Home is not a play page, so no amount of rest hides the pointer there.
        QVERIFY(!pointerHidden());

        openPage(app, "SampleRouletteScreen");
        app.advance(2000);
        // Still in fullscreen, the new play page hides the pointer again after 2000 ms.
        QVERIFY(pointerHidden());
        press(app, Qt::Key_Escape); // leaves fullscreen
        QVERIFY(!pointerHidden());
        app.advance(5000);
        QVERIFY(!pointerHidden());
    }

    void arrowKeysMoveTheFocusOnHomeAndLists() {
        auto app = withSets({{"春", {}}, {"夏", {}}});
        const auto focusedLabel = [&] {
            // Yields an empty string when nothing has focus or the focus is not a button.
            auto* button = qobject_cast<QAbstractButton*>(focused(*app));
            return button ? button->text() : QString();
        };
        // With no focus yet, the first Down focuses the first home button and draws its focus
        // ring.
        press(*app, Qt::Key_Down);
        QCOMPARE(focusedLabel(), QStringLiteral("セット一覧へ"));
        QVERIFY(qobject_cast<app::ColorButton*>(focused(*app))->showsFocusRing());
        press(*app, Qt::Key_Up); // stays at the first
        QCOMPARE(focusedLabel(), QStringLiteral("セット一覧へ"));
        for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
            press(*app, key);
        // Right, Down, Down moves through the home buttons to サンプルセット, and Left then reaches
        // セットを作成・編集.
        QCOMPARE(focusedLabel(), QStringLiteral("サンプルセット"));
        press(*app, Qt::Key_Left);
        QCOMPARE(focusedLabel(), QStringLiteral("セットを作成・編集"));
        press(*app, Qt::Key_Return);
        QCOMPARE(app->top()->objectName(), QStringLiteral("EditListScreen"));

        // The editing list: from the first card down to 新規作成, then up to the back arrow.
        press(*app, Qt::Key_Down);
        QCOMPARE(focusedLabel(), QStringLiteral("春"));
        QVERIFY(qobject_cast<app::SetCard*>(focused(*app))->showsFocusRing());
        press(*app, Qt::Key_Down);
        QCOMPARE(focusedLabel(), QStringLiteral("夏"));
        press(*app, Qt::Key_Down);
        QCOMPARE(focusedLabel(), QStringLiteral("新規作成"));
        // Three Ups from 新規作成 pass 夏 and 春 and reach the back arrow. Its name is checked through
        // accessibleName because focusedLabel reads button text.
        for (int i = 0; i < 3; ++i)
            press(*app, Qt::Key_Up);
        QCOMPARE(focused(*app)->accessibleName(), QStringLiteral("戻る"));
        // Down from the back arrow and then Return opens an edit page.
        press(*app, Qt::Key_Down);
        press(*app, Qt::Key_Return);
        QCOMPARE(app->top()->objectName(), QStringLiteral("EditScreen"));
    }

    void keyHelpOpensAndAnyKeyOrClickClosesIt() {
        AppHarness app;
        openPage(app, "RouletteScreen");
        // Shift+? opens the key help, and the navigator reports it as the open dialog.
        press(app, Qt::Key_Question, Qt::ShiftModifier);
        auto* help = qobject_cast<app::KeyHelpOverlay*>(app.navigator()->openDialog());
        QVERIFY(help);
        const QStringList texts = visibleTexts(help);
        for (const char* text :
             {"キー操作", "ルーレットの合格", "ルーレットの残念", "全画面表示の切り替え",
              "スペース / PageDown / → / Enter", "Esc / Backspace / Alt+←"})
            QVERIFY2(texts.contains(text), qPrintable(text));
        // A screen reader reads it as it is shown: the title first, the closing hint last.
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(help->card());
        QCOMPARE(card->child(0)->text(QAccessible::Name), QStringLiteral("キー操作"));
        QCOMPARE(card->child(card->childCount() - 1)->text(QAccessible::Name),
                 QStringLiteral("いずれかのキーかクリックで閉じます"));

        // The key that closes it does nothing else.
        press(app, Qt::Key_Space);
        QVERIFY(!app.navigator()->openDialog());
        QCOMPARE(mainAction(app), QStringLiteral("スタート:1"));

        press(app, Qt::Key_F1);
        help = qobject_cast<app::KeyHelpOverlay*>(app.navigator()->openDialog());
        QVERIFY(help);
        clickAt(help, help->rect().center());
        app.settle();
        QVERIFY(!app.navigator()->openDialog());
        // Nothing in this slot has played a sound, so the key that closed the help and the click
        // did nothing else.
        QVERIFY(app.audio().played.empty());

        // Another feature's key: under the same rules, and offered in the help as a button that
        // closes the help and acts.
        int fired = 0;
        // Registers Q with a key text and a label. The callback counts calls, so the checks can
        // tell when the key acted.
        app::PartyKeys::of(app.navigator())->addKey(Qt::Key_Q, {"Q", "ほかの機能"}, [&fired] {
            ++fired;
        });
        press(app, Qt::Key_Q);
        QCOMPARE(fired, 1);
        press(app, Qt::Key_F1);
        QVERIFY(visibleTexts(app.navigator()->openDialog()).contains("Q"));
        // With the help open, Q only closes the help, and the count stays at 1.
        press(app, Qt::Key_Q);
        QCOMPARE(fired, 1);
        QVERIFY(!app.navigator()->openDialog());
        press(app, Qt::Key_F1);
        // The help offers the added key as a button with its label; clicking it closes the help
        // and runs the callback.
        click(findButton(app.navigator()->openDialog(), QStringLiteral("ほかの機能")));
        app.settle();
        QCOMPARE(fired, 2);
        QVERIFY(!app.navigator()->openDialog());
    }
};

// Creates the application object and runs every private slot of PartyKeysTest, with each _data
// slot feeding its test.
QTEST_MAIN(PartyKeysTest)
#include "tst_party_keys.moc"
