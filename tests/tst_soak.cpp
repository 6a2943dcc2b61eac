// A long party on virtual time: ten thousand roulette steps and a thousand moves between the
// screens, over small real photos, pressing the buttons a user would. On the way it checks that
// every spin comes to rest where it should with the clicks it should, that the set chooser tests
// every file, and that every save, rename, add and delete reaches the store as meant. Built with
// the sanitizers (`make soak`), it is the check that a party neither corrupts memory nor leaks.
#include "model/stored_text.h"
#include "platform/modal_dialog.h"
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/photo_grid.h"
#include "ui/widgets/photo_list.h"
#include "ui/widgets/set_card_list.h"
#include "util/shared_preferences_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <stdexcept>

using namespace testing;

namespace {

constexpr int kTargetSteps = 10000;
constexpr int kTargetNavigations = 1000;
constexpr int kMaxSets = 8;
constexpr int kMaxPhotosPerSet = 9;

// Resident memory in MiB, where the system tells it (Linux), else -1.
long long residentMiB() {
    // Reads the second field of statm, resident pages, counts them as 4096 bytes each and converts
    // to MiB: 25600 pages give 100.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 / (1 << 20) : -1;
}

// A check that fails ends the party at once with what was found.
struct PartyFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throws PartyFault, which aLongParty turns into a test failure carrying the step and navigation
// counts.
void need(bool ok, const QString& what) {
    if (!ok)
        throw PartyFault(what.toStdString());
}

// Suffixes the set chooser puts after each path it checks; atChooser filters the console by them.
const QString kExists = QStringLiteral("は存在します");
const QString kMissing = QStringLiteral("が存在しません");

// The party's picture of one stored set; the defaulted comparison matches titles and path order
// exactly, as checkStore needs.
struct StoredSet {
    QString title;
    QStringList paths;
    bool operator==(const StoredSet&) const = default;
};

// Drives the app by dice through its screens, keeps its own copy of the stored sets in sets_, and
// checks each screen against that copy and the virtual clock.
class Party {
public:
    Party(AppHarness& app, const QString& dir) : app_(app), dir_(dir) {}

    // The photos on disk and the sets an earlier evening left in the store.
    void prepare();
    void run();

    // Tallies of what the party did; aLongParty prints them and requires most of them to be
    // nonzero.
    int steps = 0;
    int sampleSteps = 0;
    int spins = 0;
    int spinsLeftBehind = 0;
    int chooserChecks = 0;
    int missingAlerts = 0;
    int slideshows = 0;
    int saves = 0;
    int registrations = 0;
    int deletes = 0;
    int declinedDeletes = 0;
    int renames = 0;
    int adds = 0;
    int cancelledAdds = 0;
    int removals = 0;
    int imagesSeen = 0;
    int editorVisits = 0;
    qint64 waitedMs = 0;
    // Pages on the navigator beyond the first; the party counts these as its moves.
    int navigations() const { return app_.navigator()->depth() - 1; }

private:
    // Dice.
    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // Picks a uniform element; from must not be empty, or the roll's range is inverted.
    template <typename T> const T& any(const std::vector<T>& from) {
        return from[size_t(roll(0, int(from.size()) - 1))];
    }
    // Cross-multiplied so no division is needed: 3000 steps against 400 navigations gives 3000000
    // < 4000000, so steps lag and the dice lean toward the roulettes.
    bool stepsLag() const {
        return qint64(steps) * kTargetNavigations < qint64(navigations()) * kTargetSteps;
    }

    // Pressing and waiting, as a user would.
    QAbstractButton* button(QWidget* root, const QString& label) {
        QAbstractButton* b = findButton(root, label);
        need(b, QStringLiteral("no button \"%1\" on %2").arg(label, pageName(root)));
        return b;
    }
    // Fails rather than clicking a disabled button, then settles so the next page is on top.
    void press(QWidget* root, const QString& label) {
        QAbstractButton* b = button(root, label);
        need(b->isEnabled(), QStringLiteral("\"%1\" is disabled").arg(label));
        click(b);
        app_.settle();
    }
    // Waits in real time up to ms for done, and adds the real time spent to waitedMs for the
    // progress report.
    void waitFor(const std::function<bool()>& done, const QString& what, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        need(runEventsUntil(done, ms), QStringLiteral("timed out waiting for ") + what);
        app_.settle();
        waitedMs += t.elapsed();
    }
    // Moves virtual time to an absolute point; the spin arithmetic is written in absolute times
    // from the press.
    void advanceTo(qint64 ms) {
        need(ms >= app_.nowMs(), QStringLiteral("the clock cannot go back"));
        app_.advance(ms - app_.nowMs());
    }
    static QString pageName(QWidget* page) {
        return page ? QString::fromLatin1(page->metaObject()->className()) : QStringLiteral("-");
    }
    // Also fails when a dialog is still open, so every screen handler starts without one.
    template <typename Page> Page* expectTop() {
        auto* page = qobject_cast<Page*>(app_.top());
        need(page, QStringLiteral("expected %1 on top, found %2")
                       .arg(QString::fromLatin1(Page::staticMetaObject.className()),
                            pageName(app_.top())));
        need(!app_.navigator()->openDialog(), QStringLiteral("a dialog was left open"));
        return page;
    }
    // Returns false without waiting when nothing is set or the file is gone, since such a source
    // never shows a decoded photo.
    bool waitForImage(platform::PhotoView* view) {
        if (view->source().isNull())
            return false;
        if (view->source().kind == platform::ImageSource::Kind::File &&
            !QFileInfo(view->source().name).isFile())
            return false;
        waitFor([view] { return view->isShowingImage() && !view->isPending(); },
                QStringLiteral("a photo to be decoded"));
        ++imagesSeen;
        return true;
    }

    // The screens.
    void atHome();
    void atChooser();
    void atSlideshow(app::SlideShowPage* page, const std::function<platform::ImageSource(int)>& at,
                     int count);
    void atRoulette(app::RoulettePage* page, bool sample, const QStringList& paths);
    // One spin; returns whether the page was left during it.
    bool spin(app::RoulettePage* page, bool sample, const QStringList& paths);
    void atGrid(app::PhotoGrid* grid);
    void atEditList();
    void editSet(int index);
    void registerSet();
    // Random edits on an editing page's working copy, mirrored in working.
    void edit(app::SetEditorPage* page, StoredSet& working, bool canClearAll);
    // The store must hold exactly what the party believes it holds.
    void checkStore(int writesBefore);
    void moveWanderingPhoto();

    AppHarness& app_;
    QString dir_;
    // Fixed seed, so the dice fall the same way on every run.
    std::mt19937 rng_{20240611};
    // photos_ exist on disk, neverThere_ is never created, and wandering_ alternates with
    // wanderedAway_ under moveWanderingPhoto.
    QStringList photos_;
    QString neverThere_;
    QString wandering_;
    QString wanderedAway_;
    // The sets in store order, updated before each checkStore compares them with the store.
    std::vector<StoredSet> sets_;
    // The last multiple of 250 navigations reported.
    int lastReport_ = 0;
    QElapsedTimer elapsed_;
};

// Must run before startApp, which follows it in aLongParty, so the prefilled sets are in the store
// when the app starts.
void Party::prepare() {
    // A handful of tiny photos in both orientations, so decoding runs for real.
    const QList<QSize> sizes{{64, 48}, {48, 64}, {40, 40}, {80, 45}, {45, 80}, {32, 24}};
    for (int i = 0; i < sizes.size(); ++i) {
        QImage image(sizes[i], QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 55, 200, 230));
        QPainter(&image).fillRect(QRect(QPoint(4, 4), sizes[i] / 3), Qt::black);
        const QString path = QDir(dir_).filePath(QStringLiteral("photo%1.jpg").arg(i));
        need(image.save(path, "JPEG", 80), QStringLiteral("cannot write ") + path);
        photos_ << path;
    }
    neverThere_ = QDir(dir_).filePath(QStringLiteral("renamed-long-ago.jpg"));
    wandering_ = QDir(dir_).filePath(QStringLiteral("wandering.jpg"));
    wanderedAway_ = QDir(dir_).filePath(QStringLiteral("elsewhere.jpg"));
    need(QFile::copy(photos_[2], wandering_), QStringLiteral("cannot copy a photo"));

    // The sets cover an empty set, a single photo, a set holding a path that never exists, and one
    // whose photo comes and goes.
    sets_ = {
        {QStringLiteral("家族旅行"), photos_.mid(0, 5)},
        {QStringLiteral("一枚だけ"), {photos_[5]}},
        {QStringLiteral("空のセット"), {}},
        {QStringLiteral("移動した写真"), {photos_[1], neverThere_, photos_[3]}},
        {QStringLiteral("さまよう写真"), {wandering_, photos_[4], photos_[0]}},
    };
    std::vector<std::pair<QString, QStringList>> stored;
    for (const auto& set : sets_)
        stored.emplace_back(set.title, set.paths);
    app_.prefillPhotoSets(stored);
}

// Each call moves the file to the other of its two names, so the set holding it is alternately
// complete and missing a file.
void Party::moveWanderingPhoto() {
    // A photo is moved to another folder and later brought back.
    if (QFileInfo::exists(wandering_))
        need(QFile::rename(wandering_, wanderedAway_), QStringLiteral("cannot move a photo"));
    else
        need(QFile::rename(wanderedAway_, wandering_), QStringLiteral("cannot move it back"));
}

// Each move dispatches on the class of the top page until both targets are met; 200000 moves
// without reaching them counts as a failure.
void Party::run() {
    elapsed_.start();
    int moves = 0;
    while (steps < kTargetSteps || navigations() < kTargetNavigations) {
        need(++moves < 200000, QStringLiteral("the party does not get anywhere"));
        // Every 53rd move the wandering photo changes place.
        if (moves % 53 == 0)
            moveWanderingPhoto();
        QWidget* top = app_.top();
        if (qobject_cast<app::HomeScreen*>(top)) {
            atHome();
        } else if (qobject_cast<app::PhotoListScreen*>(top)) {
            atChooser();
        } else if (auto* slides = qobject_cast<app::SampleSlideScreen*>(top)) {
            atSlideshow(
                slides, [](int n) { return app::samplePhoto(n); }, app::kSamplePhotoCount);
        } else if (auto* userSlides = qobject_cast<app::SlideScreen*>(top)) {
            const QStringList paths = userSlides->photoModel()->photoPathList;
            atSlideshow(
                userSlides, [paths](int n) { return platform::ImageSource::file(paths[n]); },
                int(paths.size()));
        } else if (auto* sampleRoulette = qobject_cast<app::SampleRouletteScreen*>(top)) {
            atRoulette(sampleRoulette, true, {});
        } else if (auto* roulette = qobject_cast<app::RouletteScreen*>(top)) {
            atRoulette(roulette, false, roulette->photoModel()->photoPathList);
        } else if (auto* sampleGrid = qobject_cast<app::SampleAllImagesScreen*>(top)) {
            atGrid(sampleGrid->grid());
        } else if (auto* grid = qobject_cast<app::AllImagesScreen*>(top)) {
            atGrid(grid->grid());
        } else if (qobject_cast<app::EditListScreen*>(top)) {
            atEditList();
        } else {
            need(false, QStringLiteral("the party got lost on ") + pageName(top));
        }
        // Trimmed so a long party does not grow the console without bound.
        if (app_.console().size() > 2000)
            app_.console().clear();
        // Progress, so a slowdown or a growth of memory over the party shows.
        if (navigations() / 250 != lastReport_) {
            lastReport_ = navigations() / 250;
            qInfo("%d navigations, %d steps, %lld ms (%lld waiting for decodes and dialogs), "
                  "%lld MiB resident",
                  navigations(), steps, static_cast<long long>(elapsed_.elapsed()),
                  static_cast<long long>(waitedMs), residentMiB());
        }
    }
}

// A roll of 0 to 34 opens the sample set, 35 to 64 the set list, the rest the editor; when steps
// lag, rolls under 60 map to 0 or 40, both ways toward a roulette, e.g. 50 becomes 40.
void Party::atHome() {
    auto* home = expectTop<app::HomeScreen>();
    int choice = roll(0, 99);
    if (stepsLag() && choice < 60)
        choice = choice < 35 ? 0 : 40; // where the roulettes are
    if (choice < 35)
        press(home, QStringLiteral("サンプルセット"));
    else if (choice < 65)
        press(home, QStringLiteral("セット一覧へ"));
    else
        press(home, QStringLiteral("セットを作成・編集"));
}

// Opens a stored set and checks that the chooser tests each file in order, refuses a set with a
// missing file behind a dialog and opens any other set in a slideshow.
void Party::atChooser() {
    auto* page = expectTop<app::PhotoListScreen>();
    app::PhotoList* list = page->list();
    // The list fills in asynchronously, so its row count is awaited first.
    waitFor([&] { return list->cards()->rowCount() == int(sets_.size()); },
            QStringLiteral("the set chooser's rows"));
    need(list->sets().size() == sets_.size(), QStringLiteral("the chooser lost a set"));
    if (sets_.empty() || chance(stepsLag() ? 0.05 : 0.2)) {
        press(page, QStringLiteral("戻る"));
        expectTop<app::HomeScreen>();
        return;
    }
    const int row = roll(0, int(sets_.size()) - 1);
    const StoredSet& set = sets_[size_t(row)];
    need(list->cards()->card(row)->text() == set.title,
         QStringLiteral("a row shows a wrong title"));
    QStringList expected;
    bool missing = false;
    // Existence is judged here, after any move of the wandering photo, so the expectation matches
    // what the chooser will find.
    for (const QString& path : set.paths) {
        const bool exists = QFileInfo(path).isFile();
        missing = missing || !exists;
        expected << path + (exists ? kExists : kMissing);
    }
    app_.console().clear();
    const int depth = app_.navigator()->depth();
    click(list->cards()->card(row));
    // The check ends either with a new page pushed or with a dialog over the chooser.
    waitFor([&] { return app_.navigator()->depth() > depth || app_.navigator()->openDialog(); },
            QStringLiteral("the check of the set's files"));
    ++chooserChecks;
    QStringList lines;
    // Only lines ending in the two suffixes are compared; other console output is ignored.
    for (const QString& line : app_.console())
        if (line.endsWith(kExists) || line.endsWith(kMissing))
            lines << line;
    need(lines == expected, QStringLiteral("the chooser printed\n%1\ninstead of\n%2")
                                .arg(lines.join('\n'), expected.join('\n')));
    if (missing) {
        platform::ModalDialog* dialog = app_.navigator()->openDialog();
        need(dialog && app_.navigator()->depth() == depth,
             QStringLiteral("a set with a missing file was opened"));
        ++missingAlerts;
        // A click outside does not close this one; only "戻る" does.
        clickAt(dialog, QPoint(3, 3));
        need(app_.navigator()->openDialog() == dialog, QStringLiteral("the barrier closed it"));
        click(button(dialog, QStringLiteral("戻る")));
        app_.settle();
        waitFor([&] { return !app_.navigator()->openDialog(); },
                QStringLiteral("the dialog to close"));
        expectTop<app::PhotoListScreen>();
        return;
    }
    auto* slides = expectTop<app::SlideScreen>();
    need(slides->photoModel()->photoPathList == set.paths &&
             slides->photoModel()->title == set.title,
         QStringLiteral("the slideshow opened another set"));
}

// Runs a slideshow for a random time and checks state and photo against the 5 s timeline, then
// leaves by one of three buttons.
void Party::atSlideshow(app::SlideShowPage* page,
                        const std::function<platform::ImageSource(int)>& at, int count) {
    const bool sample = qobject_cast<app::SampleSlideScreen*>(page) != nullptr;
    auto* state = page->slideState();
    need(state->isStopped && state->photoIndex == 0 && page->photoView()->source().isNull(),
         QStringLiteral("a new slideshow page does not start stopped"));
    if (chance(stepsLag() ? 0.15 : 0.4)) {
        const qint64 t0 = app_.nowMs();
        press(page, QStringLiteral("スライドスタート"));
        ++slideshows;
        need(!button(page, QStringLiteral("スライドスタート"))->isEnabled(),
             QStringLiteral("start stays enabled during a run"));
        // A count of 3 allows up to 17000 ms; 12000 is not yet over and expects photo min(2, 2) =
        // 2, while 16000 is over and expects the stopped state; an empty set spans one 5000 ms
        // slot.
        const int ms = roll(0, 5000 * std::max(count, 1) + 2000);
        advanceTo(t0 + ms);
        const bool over = ms >= 5000 * std::max(count, 1);
        const int expect = std::min(ms / 5000, std::max(count - 1, 0));
        need(state->isStopped == over, QStringLiteral("the run ended at the wrong time"));
        if (!over) {
            need(state->photoIndex == expect,
                 QStringLiteral("the slideshow is on the wrong photo"));
            // An empty set has no photo to compare.
            if (count > 0)
                need(page->photoView()->source() == at(expect),
                     QStringLiteral("the slideshow shows the wrong photo"));
            // The result is not needed: a missing file simply is not waited for.
            waitForImage(page->photoView());
        }
    }
    int choice = roll(0, 99);
    // Lagging maps rolls under 60 to 0, so the roulette gets at least 60 of 100.
    if (stepsLag())
        choice = choice < 60 ? 0 : choice;
    if (choice < 50) {
        press(page, QStringLiteral("ルーレット画面"));
        if (sample)
            expectTop<app::SampleRouletteScreen>();
        else
            expectTop<app::RouletteScreen>();
    } else if (choice < 70) {
        // No page is checked here; run dispatches on whatever grid is on top.
        press(page, QStringLiteral("全写真を表示"));
    } else {
        press(page, QStringLiteral("戻る"));
        if (sample)
            expectTop<app::HomeScreen>();
        else
            expectTop<app::PhotoListScreen>();
    }
    // Leaving must empty the view even while a run keeps stepping beneath.
    need(page->photoView()->source().isNull(), QStringLiteral("a left slideshow still shows"));
}

// Starts from a fresh page; when spin reports the page was left, nothing more may be pressed on
// it.
void Party::atRoulette(app::RoulettePage* page, bool sample, const QStringList& paths) {
    need(page->rouletteState()->photoIndex == 0 && page->photoView()->source().isNull(),
         QStringLiteral("a new roulette page is not fresh"));
    const int rounds = stepsLag() ? roll(2, 5) : roll(0, 2);
    for (int i = 0; i < rounds; ++i)
        if (spin(page, sample, paths))
            return;
    if (chance(0.3))
        press(page, chance(0.5) ? QStringLiteral("合格") : QStringLiteral("残念"));
    press(page, QStringLiteral("戻る"));
    if (sample)
        expectTop<app::SampleSlideScreen>();
    else
        expectTop<app::SlideScreen>();
}

// Starts a spin and checks it step by step: a step every interval ms while turning, then after the
// stop the step due at (r+1)·interval plus slow more steps, together lasting
// interval·slow·(slow+1)/2, the last landing exactly at rest; tallies the clicks and the closing
// sound.
bool Party::spin(app::RoulettePage* page, bool sample, const QStringList& paths) {
    app::RouletteState* state = page->rouletteState();
    const int n = sample ? app::kSamplePhotoCount : int(paths.size());
    auto photo = [&](int i) {
        return sample ? app::samplePhoto(i) : platform::ImageSource::file(paths[i]);
    };
    const int p0 = state->photoIndex;
    const qint64 t0 = app_.nowMs();
    const size_t mark = app_.audio().played.size();
    press(page, QStringLiteral("スタート"));
    // An empty set must keep start enabled and play nothing.
    if (n == 0) {
        // Nothing to spin over: the press changes nothing.
        need(button(page, QStringLiteral("スタート"))->isEnabled() &&
                 app_.audio().played.size() == mark,
             QStringLiteral("an empty set spun"));
        return false;
    }
    need(findButton(page, QStringLiteral("ストップ")), QStringLiteral("no stop after start"));
    need(page->photoView()->source() == photo(p0), QStringLiteral("the spin starts elsewhere"));

    const int interval = sample ? 300 : 200;
    const int slow = sample ? 5 : 6;
    // r is the number of fast steps before the stop press.
    const int r = roll(0, 60);
    // Pass or fail may be pressed mid-spin; the position checks that follow show it does not
    // disturb the spin.
    if (chance(0.15)) {
        advanceTo(t0 + roll(0, r * interval));
        press(page, chance(0.5) ? QStringLiteral("合格") : QStringLiteral("残念"));
    }
    // Lands strictly inside the r-th interval; with interval 200 and r = 10, between 2001 and 2199
    // ms, on photo p0 + 10.
    advanceTo(t0 + qint64(r) * interval + roll(1, interval - 1));
    need(state->photoIndex == (p0 + r) % n && page->photoView()->source() == photo((p0 + r) % n),
         QStringLiteral("the roulette is not on the photo it should be"));

    // Most spins are stopped and watched; some are left with the back arrow while they turn or
    // while they slow down, and run out beneath the new slideshow page.
    bool left = false;
    const int way = roll(0, 99);
    if (way < 8) {
        press(page, QStringLiteral("戻る"));
        left = true;
    } else {
        click(button(page, QStringLiteral("ストップ")));
        need(findButton(page, QStringLiteral("ストップ")),
             QStringLiteral("the stop redrew the button at once"));
        // The leave falls before rest - 1: at most interval·T(slow) - 2 ms after the step at
        // (r+1)·interval.
        if (way < 16) {
            advanceTo(t0 + qint64(r + 1) * interval +
                      roll(1, interval * (slow * (slow + 1) / 2) - 2));
            press(page, QStringLiteral("戻る"));
            left = true;
        }
    }
    // User set, interval 200, slow 6, r = 10, t0 = 0: rest = 2200 + 4200 = 6400; at 6399 the photo
    // is p0 + 16, at 6400 p0 + 17.
    const qint64 rest = t0 + qint64(r + 1) * interval + qint64(interval) * (slow * (slow + 1) / 2);
    advanceTo(rest - 1);
    // The back arrow enables "スタート" at once (nobody can reach it any more).
    need(left || !state->isStartEnabled, QStringLiteral("the spin came to rest early"));
    // Left or not, the spin runs out at the same times, so the state is checked either way.
    need(state->photoIndex == (p0 + r + slow) % n, QStringLiteral("the last slow step came early"));
    advanceTo(rest);
    need(state->isStartEnabled && state->isStopped,
         QStringLiteral("the spin did not come to rest"));
    const int restAt = (p0 + r + 1 + slow) % n;
    need(state->photoIndex == restAt,
         QStringLiteral("came to rest on %1 instead of %2").arg(state->photoIndex).arg(restAt));

    // The clicks of this spin, and the closing sound on the page's own player.
    int clicks = 0;
    int closings = 0;
    for (size_t i = mark; i < app_.audio().played.size(); ++i) {
        const PlayedSound& s = app_.audio().played[i];
        if (s.sound == QLatin1String("sounds/po.mp3")) {
            // Sample clicks come from the player with an empty identifier, user-set clicks from
            // those named "2" or "3".
            const bool ours =
                sample ? s.identifier.isEmpty()
                       : (s.identifier == QLatin1String("2") || s.identifier == QLatin1String("3"));
            need(ours, QStringLiteral("a click on a player named \"%1\"").arg(s.identifier));
            ++clicks;
        } else if (s.sound == QLatin1String("sounds/kime.mp3")) {
            need(s.atMs == rest, QStringLiteral("the closing sound came at %1 ms, not %2")
                                     .arg(s.atMs - t0)
                                     .arg(rest - t0));
            ++closings;
        }
    }
    // One click per step, r + 1 + slow; the sample adds one at the start and drops each slow step
    // landing where the index mod 10 is 5.
    int expectedClicks = r + 1 + slow;
    if (sample) {
        ++expectedClicks; // the click at the start
        for (int k = 2; k <= 1 + slow; ++k)
            if ((p0 + r + k) % 10 == 5)
                --expectedClicks; // the slow step that reaches photo 5 is silent
    }
    need(clicks == expectedClicks && closings == 1,
         QStringLiteral("%1 clicks and %2 closing sounds, expected %3 and 1")
             .arg(clicks)
             .arg(closings)
             .arg(expectedClicks));
    // Steps count every move of the roulette, whether watched or left behind.
    steps += r + 1 + slow;
    if (sample)
        sampleSteps += r + 1 + slow;
    ++spins;
    if (left) {
        ++spinsLeftBehind;
        if (sample)
            expectTop<app::SampleSlideScreen>();
        else
            expectTop<app::SlideScreen>();
        return true;
    }
    need(button(page, QStringLiteral("スタート"))->isEnabled(),
         QStringLiteral("start is not enabled at rest"));
    waitForImage(page->photoView());
    return false;
}

// Waits on the first cell only when it is built and its source can show an image, then goes back
// to the matching slideshow.
void Party::atGrid(app::PhotoGrid* grid) {
    if (grid->count() > 0 && grid->isCellBuilt(0)) {
        const platform::ImageSource first = grid->sourceAt(0);
        if (first.kind != platform::ImageSource::Kind::File || QFileInfo(first.name).isFile()) {
            waitFor([grid] { return grid->cellShowsImage(0); },
                    QStringLiteral("the grid's first photo"));
            ++imagesSeen;
        }
    }
    QWidget* page = app_.top();
    const bool sample = qobject_cast<app::SampleAllImagesScreen*>(page) != nullptr;
    press(page, QStringLiteral("戻る"));
    if (sample)
        expectTop<app::SampleSlideScreen>();
    else
        expectTop<app::SlideScreen>();
}

// Checks each row title against sets_, then leaves, starts a new set while under kMaxSets, or
// edits a random set.
void Party::atEditList() {
    auto* page = expectTop<app::EditListScreen>();
    app::EditList* list = page->list();
    waitFor([&] { return list->cards()->rowCount() == int(sets_.size()); },
            QStringLiteral("the editing list's rows"));
    for (size_t i = 0; i < sets_.size(); ++i)
        need(list->cards()->card(int(i))->text() == sets_[i].title,
             QStringLiteral("the editing list shows a wrong title"));
    const int choice = roll(0, 99);
    const bool roomForMore = int(sets_.size()) < kMaxSets;
    const bool fewSets = sets_.size() < 3;
    // A new set is favoured when fewer than three remain and forced when none does, if there is
    // room.
    if ((stepsLag() && chance(0.15)) || choice < 12) {
        press(page, QStringLiteral("戻る"));
        expectTop<app::HomeScreen>();
    } else if (roomForMore && (choice < 35 || (fewSets && choice < 60) || sets_.empty())) {
        press(page, QStringLiteral("新規作成"));
        registerSet();
    } else if (!sets_.empty()) {
        const int row = roll(0, int(sets_.size()) - 1);
        click(list->cards()->card(row));
        app_.settle();
        editSet(row);
    } else {
        press(page, QStringLiteral("戻る"));
    }
}

// Makes up to four random edits on the page and mirrors them in working, checking the grid against
// working after each.
void Party::edit(app::SetEditorPage* page, StoredSet& working, bool canClearAll) {
    // Titles include an empty one, quotes, a backslash, markup characters, padding and a long
    // name, all of which checkStore must read back unchanged.
    static const QStringList titles{
        QStringLiteral("誕生日"),
        QStringLiteral("家族旅行"),
        QString(),
        QStringLiteral("\"引用符\" と \\ と <&>"),
        QStringLiteral("  空白つき  "),
        QStringLiteral("とても長いセットの名前とても長いセットの名前とても長いセットの名前")};
    const int edits = roll(0, 4);
    for (int e = 0; e < edits; ++e) {
        const int what = roll(0, 99);
        // 0 to 24 renames; 25 to 64 adds if under kMaxPhotosPerSet; otherwise removal when photos
        // exist, else clear-all if allowed; a full set thus falls through to removal.
        if (what < 25) {
            const QString title = titles[roll(0, int(titles.size()) - 1)];
            QLineEdit* field = page->nameField();
            field->setFocus();
            // Select all and erase before committing, so the field holds only the new title.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            // Japanese arrives through the input method, committed in one piece.
            QInputMethodEvent typed;
            typed.setCommitString(title);
            QCoreApplication::sendEvent(field, &typed);
            working.title = title;
            ++renames;
            need(field->text() == title, QStringLiteral("the name field holds another text"));
        } else if (what < 65 && working.paths.size() < kMaxPhotosPerSet) {
            const int before = page->grid()->count();
            // One answer in ten cancels and one picks the path that never exists, which must still
            // be added.
            const int answer = roll(0, 9);
            QString chosen;
            if (answer == 0) {
                // The dialog's answer is queued before the press that opens it.
                app_.fileDialog().cancel();
            } else {
                chosen = answer == 1 ? neverThere_ : photos_[roll(0, int(photos_.size()) - 1)];
                app_.fileDialog().choose(chosen);
            }
            press(page, QStringLiteral("写真を追加"));
            waitFor(
                [&] {
                    return app_.fileDialog().queuedCount() == 0 &&
                           app_.fileDialog().pendingCount() == 0 &&
                           (chosen.isEmpty() || page->grid()->count() == before + 1);
                },
                QStringLiteral("the file-open dialog"));
            if (chosen.isEmpty()) {
                ++cancelledAdds;
                need(page->grid()->count() == before, QStringLiteral("a cancel added a photo"));
            } else {
                ++adds;
                working.paths << chosen;
                need(page->grid()->count() == before + 1 &&
                         page->grid()->sourceAt(before).name == chosen,
                     QStringLiteral("the chosen photo is not the last cell"));
            }
        } else if (what < 90 && !working.paths.isEmpty()) {
            // Only cells that show a remove button can be removed; with none this edit is skipped.
            std::vector<int> crosses;
            for (int i = 0; i < working.paths.size(); ++i)
                if (page->grid()->removeButton(i))
                    crosses.push_back(i);
            if (crosses.empty())
                continue;
            const int i = any(crosses);
            click(page->grid()->removeButton(i));
            app_.settle();
            working.paths.removeAt(i);
            ++removals;
        } else if (canClearAll) {
            press(page, QStringLiteral("写真を全て削除"));
            working.paths.clear();
        }
        need(page->grid()->count() == working.paths.size(),
             QStringLiteral("the grid has %1 cells for %2 photos")
                 .arg(page->grid()->count())
                 .arg(working.paths.size()));
        for (int i = 0; i < working.paths.size(); ++i)
            need(page->grid()->sourceAt(i).name == working.paths[i],
                 QStringLiteral("the grid's photos are out of order"));
    }
    // Photos whose file is gone show the error image once decoded.
    for (int i = 0; i < working.paths.size(); ++i) {
        if (!page->grid()->isCellBuilt(i))
            continue;
        const bool exists = QFileInfo(working.paths[i]).isFile();
        waitFor(
            [&] {
                return exists ? page->grid()->cellShowsImage(i) && !page->grid()->cellShowsError(i)
                              : page->grid()->cellShowsError(i);
            },
            QStringLiteral("an editing cell to show its photo"));
    }
}

// The press must cause exactly one new write, and the decoded store must equal sets_ in order.
void Party::checkStore(int writesBefore) {
    waitFor([&] { return int(app_.store().writes.size()) > writesBefore; },
            QStringLiteral("the write to reach the store"));
    need(int(app_.store().writes.size()) == writesBefore + 1,
         QStringLiteral("more than one write for one press"));
    const std::optional<QStringList> texts = app_.storedPhotoTexts();
    need(texts.has_value(), QStringLiteral("nothing stored"));
    std::vector<StoredSet> stored;
    for (const QString& text : *texts) {
        const app::PhotoModelPtr set = app::stored_text::decode(text);
        stored.push_back({set->title, set->photoPathList});
    }
    need(stored == sets_, QStringLiteral("the store holds other sets than were saved"));
}

// Edits a copy of a stored set; a save replaces it, a confirmed delete removes it, and back or a
// declined delete leaves the store unwritten.
void Party::editSet(int index) {
    auto* page = expectTop<app::EditScreen>();
    ++editorVisits;
    need(page->index() == index && page->nameField()->text() == sets_[size_t(index)].title,
         QStringLiteral("the edit screen opened on another set"));
    StoredSet working = sets_[size_t(index)];
    // Counted before any edit, so every branch is checked against the write count from the page's
    // opening.
    const int writes = int(app_.store().writes.size());
    for (;;) {
        edit(page, working, false);
        const int choice = roll(0, 99);
        if (choice < 40) {
            press(page, QStringLiteral("登録"));
            sets_[size_t(index)] = working;
            ++saves;
            checkStore(writes);
            break;
        }
        if (choice < 75) {
            press(page, QStringLiteral("セットを削除"));
            platform::ModalDialog* dialog = app_.navigator()->openDialog();
            need(dialog, QStringLiteral("no delete confirmation"));
            // Answers 0 and 1 decline, by the no button or a click outside the card; 2 and 3
            // confirm.
            const int answer = roll(0, 3);
            if (answer == 0) {
                click(button(dialog, QStringLiteral("いいえ")));
            } else if (answer == 1) {
                clickAt(dialog, QPoint(3, 3)); // outside the card
            } else {
                click(button(dialog, QStringLiteral("はい")));
                app_.settle();
                // sets_ changes before checkStore so the comparison expects the deletion.
                sets_.erase(sets_.begin() + index);
                ++deletes;
                checkStore(writes);
                break;
            }
            app_.settle();
            ++declinedDeletes;
            waitFor([&] { return !app_.navigator()->openDialog(); },
                    QStringLiteral("the confirmation to close"));
            need(app_.top() == page && int(app_.store().writes.size()) == writes,
                 QStringLiteral("declining the delete changed something"));
            need(page->nameField()->text() == working.title,
                 QStringLiteral("declining the delete lost the edits"));
            // A declined delete keeps the page and its unsaved working copy for more edits.
            continue;
        }
        press(page, QStringLiteral("戻る"));
        need(int(app_.store().writes.size()) == writes, QStringLiteral("going back wrote"));
        break;
    }
    expectTop<app::EditListScreen>();
}

// Builds a new set from empty, with clear-all allowed, and registers it three times in four; a
// registered set goes to the end of sets_.
void Party::registerSet() {
    auto* page = expectTop<app::RegisterScreen>();
    ++editorVisits;
    need(page->nameField()->text().isEmpty() && page->grid()->count() == 0,
         QStringLiteral("the new set screen does not start empty"));
    StoredSet working;
    const int writes = int(app_.store().writes.size());
    edit(page, working, true);
    if (chance(0.75)) {
        press(page, QStringLiteral("登録"));
        sets_.push_back(working);
        ++registrations;
        checkStore(writes);
    } else {
        press(page, QStringLiteral("戻る"));
        need(int(app_.store().writes.size()) == writes, QStringLiteral("going back wrote"));
    }
    expectTop<app::EditListScreen>();
}

} // namespace

// Runs the party under QTest, then lets everything left beneath run out and checks the totals.
class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void aLongParty() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AppHarness app(QSize(1280, 800), false);
        Party party(app, dir.path());
        QElapsedTimer clock;
        clock.start();
        try {
            party.prepare();
            // The app starts only after prepare has prefilled the store.
            app.startApp();
            party.run();
        } catch (const PartyFault& fault) {
            QFAIL(qPrintable(QStringLiteral("after %1 steps and %2 navigations: %3")
                                 .arg(party.steps)
                                 .arg(party.navigations())
                                 .arg(QString::fromStdString(fault.what()))));
        }
        // Everything still pending (slideshows left running beneath) runs out.
        QVERIFY(app.clock().runUntilIdle());
        app.settle();
        QCOMPARE(app.clock().pendingCount(), size_t(0));
        for (const auto& page : app.navigator()->pages())
            QVERIFY(page);
        qInfo(
            "SOAK steps %d (%d on the sample set), navigations %d, spins %d (%d left running), "
            "chooser checks %d "
            "(%d missing), slideshows %d, saves %d, registrations %d, deletes %d (%d declined), "
            "editor visits %d, renames %d, adds %d (%d cancelled), removals %d, images checked %d, "
            "%lld virtual s, %lld ms, %lld MiB resident",
            party.steps, party.sampleSteps, party.navigations(), party.spins, party.spinsLeftBehind,
            party.chooserChecks, party.missingAlerts, party.slideshows, party.saves,
            party.registrations, party.deletes, party.declinedDeletes, party.editorVisits,
            party.renames, party.adds, party.cancelledAdds, party.removals, party.imagesSeen,
            static_cast<long long>(app.nowMs() / 1000), static_cast<long long>(clock.elapsed()),
            residentMiB());
        QVERIFY(party.steps >= kTargetSteps);
        QVERIFY(party.navigations() >= kTargetNavigations);
        // Every way through the party was taken.
        for (int count : {party.spinsLeftBehind, party.missingAlerts, party.slideshows, party.saves,
                          party.registrations, party.deletes, party.declinedDeletes, party.renames,
                          party.adds, party.cancelledAdds, party.removals})
            QVERIFY(count > 0);
    }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
