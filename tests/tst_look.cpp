// The look of every page at two window sizes: titles, headings and labels, button and text
// colours, and font and box sizes as fractions of the window's width W and height H. Each page is
// checked as it opens and again after the window is resized to the other size.
#include "test_support.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace testing;

namespace {

// A length on the page: a sum of terms, each a fraction of W or H or a number of logical pixels,
// each rounded to whole pixels as the pages round them.
struct Len {
    // One term of a length. For 'W' and 'H' the value is the fraction to take of that side. For
    // 'p' it is the pixel count, cut to an int.
    struct Term {
        char of; // 'W', 'H' or 'p'
        double f;
    };
    // An empty list means the length was not given, and checks for it are skipped.
    std::vector<Term> terms;

    bool given() const { return !terms.empty(); }
    // Each term is rounded on its own and then summed. For example, W(1.0 / 80) + Px(8) is
    // lround(16.0) + 8 = 24 at width 1280, and lround(24.0) + 8 = 32 at width 1920. Any tag other
    // than 'p' or 'W' is read as a fraction of the height.
    int at(QSize s) const {
        int value = 0;
        for (const Term& t : terms)
            value += t.of == 'p'   ? int(t.f)
                     : t.of == 'W' ? int(std::lround(s.width() * t.f))
                                   : int(std::lround(s.height() * t.f));
        return value;
    }
    // Joins the two term lists, so every part is still rounded separately. Adding an empty Len
    // leaves the value unchanged.
    Len operator+(const Len& other) const {
        Len sum = *this;
        sum.terms.insert(sum.terms.end(), other.terms.begin(), other.terms.end());
        return sum;
    }
};
Len W(double f) {
    return {{{'W', f}}};
}
Len H(double f) {
    return {{{'H', f}}};
}
Len Px(int n) {
    return {{{'p', double(n)}}};
}

const QColor kBlue(0x21, 0x96, 0xF3), kGrey(0x9E, 0x9E, 0x9E), kGreen(0x4C, 0xAF, 0x50),
    kRed(0xF4, 0x43, 0x36), kYellow(0xFF, 0xEB, 0x3B), kCream(0xFF, 0xFA, 0xD2), kWhite(Qt::white),
    kBlack(Qt::black);

// A button or a text of the page, found by its label. Unset values are not checked.
struct Item {
    QString label{};
    Len width{}, height{};
    Len font{};
    // Zero means the weight is not checked. Otherwise it is compared with the font's weight as an
    // int.
    int weight = 0;
    // A default QColor is invalid, which skips the face check. The ink is checked only inside the
    // face check, so an ink without a face is never tested.
    QColor face{}, ink{};
    Len belowToBottom{}; // from its bottom edge to the bottom of the page
    bool centred = false;
};

// Which page a row opens; route() turns each value into the labels to press.
enum class Open {
    Chooser,
    EditList,
    NewSet,
    EditSet,
    Slides,
    Roulette,
    Grid,
    SampleSlides,
    SampleRoulette,
    SampleGrid
};

struct PageLook {
    // Used in the data row names and in every failure message.
    const char* name = "";
    Open open = Open::Chooser;
    QString title{};
    Len titleFont{};
    // Applies to the header's left, top and right edges, and to the grid's left and right edges.
    Len margin{}; // on every side
    Len icon{};   // the back arrow's icon
    // When set, one pixel near the bottom-left corner and one near the top-right corner must be
    // pure white.
    bool white = false;
    // Both lists are compared after sorting, so order does not matter but duplicates do.
    QStringList texts{}; // every visible text of the page
    std::vector<Item> items{};
    // The height is checked only when the width is given.
    Len photoWidth{}, photoHeight{};
    // The height is checked only when the width is given.
    Len nameWidth{}, nameHeight{};
    // The gap below is checked only when the gap above is given.
    Len listAbove{}, listBelow{}; // the set list's distance to the header and to the page's bottom
    // Compared with the scroll bar's visibility on any page that has an item view, so the default
    // false expects no bar there.
    bool gridScrolls = false;
    Len gridBelow{}; // the grid's distance to the page's bottom
};

// The only prefilled set. Its name is the button label in both set lists and a step in several
// routes.
const QString kSet = QStringLiteral("夏");

// Built once, on first use. Test rows refer to pages by their index here, so the order of the
// vector fixes the rows.
const std::vector<PageLook>& pages() {
    static const std::vector<PageLook> table = [] {
        // The set's button as it appears in both lists. Its ink has alpha 0xDD, so overWhite()
        // blends it before pixels are counted.
        const Item card{.label = kSet,
                        .height = H(1.0 / 5),
                        .font = W(1.0 / 20),
                        .face = kCream,
                        .ink = QColor(0, 0, 0, 0xDD)};
        // An empty width Len, passed as {}, leaves the button's width unchecked.
        const auto editorButton = [](QString label, QColor face, Len width, Len below) {
            return Item{.label = label,
                        .width = width,
                        .font = W(1.0 / 30),
                        .face = face,
                        .ink = kWhite,
                        .belowToBottom = below};
        };
        const auto sideButton = [](QString label, Len font, QColor face, QColor ink) {
            return Item{.label = label,
                        .width = W(1.0 / 5),
                        .height = W(1.0 / 15),
                        .font = font,
                        .face = face,
                        .ink = ink};
        };
        // At 1280 wide these are 16 + 8 = 24 and lround(12.8) + 10 = 23. At 1920 wide they are 24
        // + 8 = 32 and lround(19.2) + 10 = 29.
        const Len newSetBelow = W(1.0 / 80) + Px(8), editSetBelow = W(1.0 / 100) + Px(10);

        const PageLook slides{.name = "slideshow",
                              .open = Open::Slides,
                              .title = "スライドショー",
                              .titleFont = W(1.0 / 30),
                              .margin = W(1.0 / 100),
                              .white = true,
                              .texts = {"スライドショー"},
                              .items = {sideButton("スライドスタート", W(1.0 / 50), kBlue, kWhite),
                                        sideButton("全写真を表示", W(1.0 / 50), kGrey, kWhite),
                                        sideButton("ルーレット画面", W(1.0 / 50), kGreen, kWhite)},
                              .photoWidth = W(0.7),
                              .photoHeight = H(0.8)};
        const PageLook roulette{
            .name = "roulette",
            .open = Open::Roulette,
            .title = "ルーレット画面",
            .titleFont = W(1.0 / 30),
            .margin = W(1.0 / 100),
            .white = true,
            .texts = {"ルーレット画面", "写真で一言"},
            .items = {Item{.label = "写真で一言", .font = W(1.0 / 30), .weight = 900},
                      sideButton("スタート", W(1.0 / 30), kYellow, kBlack),
                      sideButton("合格", W(1.0 / 30), kRed, kWhite),
                      sideButton("残念", W(1.0 / 30), kBlue, kWhite)},
            .photoWidth = W(0.7),
            .photoHeight = H(0.8)};
        const PageLook grid{.name = "grid",
                            .open = Open::Grid,
                            .title = "全写真",
                            .titleFont = W(1.0 / 30),
                            .margin = W(1.0 / 100),
                            .white = true,
                            .texts = {"全写真"},
                            .gridScrolls = true,
                            .gridBelow = W(1.0 / 100)};

        // The sample pages are copies of the set pages. Only the name, the route and the grid's
        // scrolling differ.
        PageLook sampleSlides = slides, sampleRoulette = roulette, sampleGrid = grid;
        sampleSlides.name = "sample slideshow";
        sampleSlides.open = Open::SampleSlides;
        sampleRoulette.name = "sample roulette";
        sampleRoulette.open = Open::SampleRoulette;
        sampleGrid.name = "sample grid";
        sampleGrid.open = Open::SampleGrid;
        sampleGrid.gridScrolls = false; // ten photos: two rows fit

        // For the chooser at 1280 wide, listBelow is 20 + lround(42.67) = 63. In the editing list
        // it is the 新規作成 button's gap, plus its height, plus a further gap: 16 + 85 + 26 = 127.
        return std::vector<PageLook>{
            {.name = "chooser",
             .open = Open::Chooser,
             .title = "どのセットで遊びますか？",
             .titleFont = W(1.0 / 20),
             .margin = Px(20),
             .icon = W(1.0 / 30),
             .texts = {"どのセットで遊びますか？"},
             .items = {card},
             .listAbove = W(1.0 / 20),
             .listBelow = Px(20) + W(1.0 / 30)},
            {.name = "editing list",
             .open = Open::EditList,
             .title = "セットを作成・編集",
             .titleFont = W(1.0 / 20),
             .margin = W(1.0 / 80),
             .icon = W(1.0 / 30),
             .texts = {"セットを作成・編集"},
             .items = {card, Item{.label = "新規作成",
                                  .width = W(1.0 / 3),
                                  .height = W(1.0 / 15),
                                  .font = W(1.0 / 30),
                                  .weight = 900,
                                  .face = kGrey,
                                  .ink = kWhite,
                                  .belowToBottom = W(1.0 / 80),
                                  .centred = true}},
             .listAbove = W(1.0 / 20),
             .listBelow = W(1.0 / 80) + W(1.0 / 15) + W(1.0 / 50)},
            {.name = "new set",
             .open = Open::NewSet,
             .title = "写真の追加・削除",
             .titleFont = W(1.0 / 30),
             .margin = W(1.0 / 80),
             .white = true,
             .texts = {"写真の追加・削除", "セットの名前"},
             .items = {editorButton("写真を追加", kBlue, {}, newSetBelow),
                       editorButton("写真を全て削除", kRed, {}, newSetBelow),
                       editorButton("登録", kGreen, {}, newSetBelow)},
             .nameWidth = W(1 / 1.3),
             .nameHeight = W(1.0 / 8)},
            {.name = "edit set",
             .open = Open::EditSet,
             .title = "写真の追加・削除",
             .titleFont = W(1.0 / 30),
             .margin = W(1.0 / 100),
             .white = true,
             .texts = {"写真の追加・削除", "セットの名前"},
             .items = {editorButton("写真を追加", kBlue, {}, editSetBelow),
                       editorButton("セットを削除", kGrey, {}, editSetBelow),
                       editorButton("登録", kGreen, W(1.0 / 4), editSetBelow)},
             .nameWidth = W(1 / 1.3),
             .nameHeight = W(1.0 / 10),
             .gridScrolls = true},
            slides,
            roulette,
            grid,
            sampleSlides,
            sampleRoulette,
            sampleGrid};
    }();
    return table;
}

// The labels to press from the home screen to reach a page.
QStringList route(Open open) {
    switch (open) {
    case Open::Chooser:
        return {"セット一覧へ"};
    case Open::EditList:
        return {"セットを作成・編集"};
    case Open::NewSet:
        return {"セットを作成・編集", "新規作成"};
    case Open::EditSet:
        return {"セットを作成・編集", kSet};
    case Open::Slides:
        return {"セット一覧へ", kSet};
    case Open::Roulette:
        return {"セット一覧へ", kSet, "ルーレット画面"};
    case Open::Grid:
        return {"セット一覧へ", kSet, "全写真を表示"};
    case Open::SampleSlides:
        return {"サンプルセット"};
    case Open::SampleRoulette:
        return {"サンプルセット", "ルーレット画面"};
    case Open::SampleGrid:
        return {"サンプルセット", "全写真を表示"};
    }
    // Reached only for a value outside the enum. The empty route presses nothing, so the home
    // screen stays on top.
    return {};
}

// Compares the red, green and blue channels one by one and ignores alpha. A tolerance of 0 demands
// an exact match.
bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The colour as it shows over white (the label colours carry some transparency).
QColor overWhite(const QColor& c) {
    const double a = c.alphaF();
    return QColor(int(std::lround(c.red() * a + 255 * (1 - a))),
                  int(std::lround(c.green() * a + 255 * (1 - a))),
                  int(std::lround(c.blue() * a + 255 * (1 - a))));
}

// Visits every pixel, so the cost grows with the image's area.
int countNear(const QImage& image, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixel(x, y), colour, tolerance);
    return n;
}

// The widget's rectangle in the page's coordinates. mapTo needs the page to be an ancestor of w.
QRect on(QWidget* page, QWidget* w) {
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// Buttons are searched first, then labels visible to the page. The first exact text match wins,
// and nullptr means no match.
QWidget* findText(QWidget* page, const QString& text) {
    if (QAbstractButton* button = findButton(page, text))
        return button;
    for (auto* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(page) && label->text() == text)
            return label;
    return nullptr;
}

// The photo area is found by its accessible name. The first visible match is returned.
QWidget* photoArea(QWidget* page) {
    for (auto* w : page->findChildren<QWidget*>())
        if (w->isVisibleTo(page) && w->accessibleName() == QStringLiteral("写真"))
            return w;
    return nullptr;
}

// The search begins at the parent, so w itself is never returned. A null w gives nullptr.
template <typename T> T* ancestorOf(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* found = qobject_cast<T*>(p))
            return found;
    return nullptr;
}

// Needs a QString named where in scope for the message. On failure it records the failure and
// returns from the enclosing function, so the checks after it are skipped.
#define CHECK(cond, what)                                                                          \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(cond), #cond, qPrintable(where + ": " + (what)),     \
                            __FILE__, __LINE__))                                                   \
            return;                                                                                \
    } while (false)

// Each argument is evaluated once. Both values are also shown in the message through QString::arg.
#define CHECK_EQ(actual, expected, what)                                                           \
    do {                                                                                           \
        const auto a_ = (actual);                                                                  \
        const auto e_ = (expected);                                                                \
        CHECK(a_ == e_, QStringLiteral("%1 is %2, expected %3").arg(what).arg(a_).arg(e_));        \
    } while (false)

// The page must already be at size s. A failure ends this call at once, and the caller looks at
// QTest::currentTestFailed() to learn of it.
void checkLook(const PageLook& look, QWidget* page, QSize s) {
    const QString where =
        QStringLiteral("%1 at %2x%3").arg(look.name).arg(s.width()).arg(s.height());
    CHECK(page, QStringLiteral("the page did not open"));
    CHECK_EQ(page->size().width(), s.width(), "page width");
    CHECK_EQ(page->size().height(), s.height(), "page height");
    // A single grab supplies the pixels for every colour check below.
    const QImage shot = page->grab().toImage();

    // Titles, headings and labels: exactly those of the page.
    QStringList texts = visibleTexts(page);
    QStringList expectedTexts = look.texts;
    texts.sort();
    expectedTexts.sort();
    CHECK(texts == expectedTexts, "visible texts " + texts.join(" | "));

    // The header: the back arrow at the left margin, the title centred in the heaviest weight.
    QAbstractButton* back = findButton(page, "戻る");
    CHECK(back, "no back arrow");
    // The header is taken to be the back arrow's parent widget. Its rectangle sets the margins
    // checked here and the gap above the set list.
    QWidget* header = back->parentWidget();
    const int m = look.margin.at(s);
    CHECK_EQ(on(page, header).topLeft().x(), m, "header left");
    CHECK_EQ(on(page, header).top(), m, "header top");
    // QRect::right() is left + width − 1, hence the + 1. At 1280 wide with margin lround(12.8) =
    // 13, the header must end at x = 1267.
    CHECK_EQ(on(page, header).right() + 1, s.width() - m, "header right");
    if (look.icon.given())
        CHECK_EQ(back->iconSize().width(), look.icon.at(s), "back arrow icon");
    QWidget* title = findText(page, look.title);
    CHECK(title, "no title");
    CHECK_EQ(title->font().pixelSize(), look.titleFont.at(s), "title font");
    CHECK_EQ(int(title->font().weight()), int(QFont::Black), "title weight");
    // One pixel of slack covers integer halving of the page width and of the centre.
    CHECK(std::abs(on(page, title).center().x() - s.width() / 2) <= 1, "title not centred");
    if (look.white) {
        CHECK(near(shot.pixel(1, s.height() - 2), kWhite, 0), "background not white");
        CHECK(near(shot.pixel(s.width() - 2, 1), kWhite, 0), "background not white");
    }

    // Each item is checked only for the fields it sets.
    for (const Item& item : look.items) {
        QWidget* w = findText(page, item.label);
        CHECK(w && w->isVisibleTo(page), "no " + item.label);
        const QRect r = on(page, w);
        // The whole item must lie inside the page.
        CHECK(page->rect().contains(r), item.label + " clipped");
        if (item.width.given())
            CHECK_EQ(w->width(), item.width.at(s), item.label + " width");
        if (item.height.given())
            CHECK_EQ(w->height(), item.height.at(s), item.label + " height");
        if (item.font.given())
            CHECK_EQ(w->font().pixelSize(), item.font.at(s), item.label + " font");
        if (item.weight)
            CHECK_EQ(int(w->font().weight()), item.weight, item.label + " weight");
        if (item.belowToBottom.given())
            CHECK_EQ(s.height() - (r.bottom() + 1), item.belowToBottom.at(s),
                     item.label + " distance to the bottom");
        if (item.centred)
            CHECK(std::abs(r.center().x() - s.width() / 2) <= 1, item.label + " not centred");
        if (item.face.isValid()) {
            // The face colour is sampled 10 pixels from the item's left edge, at half its height.
            const QImage face = shot.copy(r);
            CHECK(near(face.pixel(10, face.height() / 2), item.face, 3),
                  item.label + " face " + QColor(face.pixel(10, face.height() / 2)).name());
            // The label's strokes: pixels of the text colour on the face.
            const QImage inner = face.copy(face.rect().adjusted(12, 8, -12, -8));
            CHECK(countNear(inner, overWhite(item.ink), 24) >= 20,
                  item.label + " label colour not " + item.ink.name());
        }
    }

    // The photo area is looked up only on pages that give a photo width.
    if (look.photoWidth.given()) {
        QWidget* photo = photoArea(page);
        CHECK(photo, "no photo area");
        CHECK_EQ(photo->width(), look.photoWidth.at(s), "photo width");
        CHECK_EQ(photo->height(), look.photoHeight.at(s), "photo height");
        CHECK(page->rect().contains(on(page, photo)), "photo area clipped");
    }

    if (look.nameWidth.given()) {
        auto* field = page->findChild<QLineEdit*>();
        CHECK(field, "no name field");
        // The box around the line edit is taken to be its parent. The size, border and fill are
        // checked on that box.
        QWidget* box = field->parentWidget();
        CHECK_EQ(box->width(), look.nameWidth.at(s), "name box width");
        CHECK_EQ(box->height(), look.nameHeight.at(s), "name box height");
        CHECK(std::abs(on(page, box).center().x() - s.width() / 2) <= 1, "name box not centred");
        const QImage b = shot.copy(on(page, box));
        // The border is sampled one pixel in, at the left middle and at the top-right. The fill is
        // sampled six pixels in from the left.
        CHECK(near(b.pixel(1, b.height() / 2), kBlack, 0) &&
                  near(b.pixel(b.width() - 2, 1), kBlack, 0),
              "name box border");
        CHECK(near(b.pixel(6, b.height() / 2), kCream, 0), "name box fill");
        // The size is not part of PageLook: it is lround(42.67) = 43 at 1280 wide and 64 at 1920
        // wide.
        CHECK_EQ(field->font().pixelSize(), int(std::lround(s.width() / 30.0)), "name font");
        CHECK_EQ(int(field->font().weight()), int(QFont::Black), "name weight");
        CHECK(field->alignment() & Qt::AlignHCenter, "name not centred");
    }

    if (look.listAbove.given()) {
        // The set list is the nearest scroll area that encloses the set's button. Its top is
        // measured from the header's bottom edge.
        auto* list = ancestorOf<QAbstractScrollArea>(findButton(page, kSet));
        CHECK(list, "no set list");
        const QRect r = on(page, list);
        CHECK_EQ(r.top() - (on(page, header).bottom() + 1), look.listAbove.at(s),
                 "gap above the list");
        CHECK_EQ(s.height() - (r.bottom() + 1), look.listBelow.at(s), "gap below the list");
    }

    // The first item view of any page is checked, whether or not the look mentions a grid.
    if (auto* grid = page->findChild<QAbstractItemView*>()) {
        const QRect r = on(page, grid);
        CHECK_EQ(r.left(), m, "grid left");
        CHECK_EQ(r.right() + 1, s.width() - m, "grid right");
        if (look.gridBelow.given())
            CHECK_EQ(s.height() - (r.bottom() + 1), look.gridBelow.at(s),
                     "grid distance to bottom");
        const QScrollBar* bar = grid->verticalScrollBar();
        CHECK_EQ(bar->isVisible(), look.gridScrolls, "grid scroll bar shown");
        const int rows = grid->model()->rowCount();
        // Integer division. At 1280 wide with a 13-pixel margin the grid is 1254 wide, so each
        // cell is 250 and the cells start at x = 0, 250, 500, and so on.
        const int cell = grid->width() / 5;
        // Only the first five items are checked, and fewer if the model has fewer rows. visualRect
        // gives their positions in the viewport.
        for (int i = 0; i < std::min(rows, 5); ++i) {
            // A fifth of the grid's width in every case, scrolling or not: no strip at the right.
            const QRect c = grid->visualRect(grid->model()->index(i, 0));
            CHECK_EQ(c.width(), cell, "cell width");
            CHECK_EQ(c.height(), cell, "cell height");
            CHECK_EQ(c.left(), i * cell, "cell left");
        }
        if (look.gridScrolls) {
            // The bar lies over the cells, within the grid, not beside them.
            const QRect onGrid(bar->mapTo(grid, QPoint(0, 0)), bar->size());
            CHECK(grid->viewport()->geometry().contains(onGrid), "scroll bar beside the cells");
        }
    }
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The path of the generated photo. Every data row reuses it.
    QString photo_;

private slots:
    // Runs once before any row and writes a plain 60x40 image for the photo sets.
    void initTestCase() {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        photo_ = dir_.filePath("photo.png");
        QVERIFY(image.save(photo_));
    }

    // Each page gets two rows: opened small then resized large, and the reverse. That makes twenty
    // rows for the ten pages.
    void everyPageLooksAsDesigned_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QSize>("opened");
        QTest::addColumn<QSize>("resized");
        const QSize small(1280, 800), large(1920, 1080);
        for (int i = 0; i < int(pages().size()); ++i) {
            QTest::addRow("%s, 1280x800 then 1920x1080", pages()[size_t(i)].name)
                << i << small << large;
            QTest::addRow("%s, 1920x1080 then 1280x800", pages()[size_t(i)].name)
                << i << large << small;
        }
    }

    void everyPageLooksAsDesigned() {
        QFETCH(int, page);
        QFETCH(QSize, opened);
        QFETCH(QSize, resized);
        const PageLook& look = pages()[size_t(page)];
        AppHarness app(opened, false);
        // One set of twelve photos: more than the grids show without scrolling.
        app.prefillPhotoSets({{kSet, QStringList(12, photo_)}});
        app.startApp();
        // Each click is made on the current top page. The loop waits until another page is on top,
        // then settles before the next label.
        for (const QString& label : route(look.open)) {
            QWidget* before = app.top();
            click(findButton(before, label));
            // The chooser checks the set's files on worker threads before it opens the set.
            QVERIFY2(runEventsUntil([&] { return app.top() != before; }), qPrintable(label));
            app.settle();
        }
        checkLook(look, app.top(), opened);
        // checkLook returns only from itself on failure, so the resize is skipped here instead.
        if (QTest::currentTestFailed())
            return;
        // A resize rescales the page at once.
        app.resize(resized);
        // The same look is expected after the resize, now measured against the new size.
        checkLook(look, app.top(), resized);
    }
};

// QTEST_MAIN supplies main(). The class is declared in this .cpp file, so its moc output is
// included below.
QTEST_MAIN(LookTest)
#include "tst_look.moc"
