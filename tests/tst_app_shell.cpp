// The app shell: start-up, route table, the backward slide, the home screen's layout and the
// plug-in registration.
#include "main.h"
#include "test_support.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/theme.h"
#include "util/back_animation.h"
#include "util/number_text.h"
#include "warm_up.h"

#include <QLabel>
#include <QProcess>
#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

using namespace testing;

namespace {
// The y of the cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2), at
// the x given (found by bisection, the curve's x rising throughout).
double cubicBezier(double x1, double y1, double x2, double y2, double x) {
    const auto at = [](double a, double b, double s) {
        return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (at(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return at(y1, y2, (lo + hi) / 2);
}

// A label that counts the size hints asked of it while it still has the font it inherits.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override {
        count();
        return QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override {
        count();
        return QLabel::minimumSizeHint();
    }
    mutable int inheritedFontHints = 0;

private:
    void count() const {
        if (!testAttribute(Qt::WA_SetFont))
            ++inheritedFontHints;
    }
};

// A page that, like the app's, fits its text to its size when resized.
class FittingPage : public QWidget {
public:
    FittingPage() : label(new CountingLabel(QStringLiteral("写真で一言"), this)) {
        (new QVBoxLayout(this))->addWidget(label);
    }
    CountingLabel* label;
    QList<QSize> sizes;

protected:
    void resizeEvent(QResizeEvent* event) override {
        sizes.append(event->size());
        label->setFont(app::theme::font(width() / 20.0, 900));
    }
};
} // namespace

class AppShellTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheHomeScreenAlone() {
        AppHarness app;
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(qobject_cast<app::HomeScreen*>(app.top()));
        QVERIFY(app.top()->isVisible());
        for (const char* label : {"セット一覧へ", "セットを作成・編集", "サンプルセット"})
            QVERIFY2(findButton(app.top(), QString::fromUtf8(label)), label);
    }

    void everyRouteOpensItsOwnPage_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");
        QTest::newRow("home") << "home_screen"
                              << "app::HomeScreen";
        QTest::newRow("new set") << "register_screen"
                                 << "app::RegisterScreen";
        QTest::newRow("editing list") << "edit_list_screen"
                                      << "app::EditListScreen";
        QTest::newRow("sample slideshow") << "sample_slide_screen"
                                          << "app::SampleSlideScreen";
        QTest::newRow("sample grid") << "sample_all_screen"
                                     << "app::SampleAllImagesScreen";
        QTest::newRow("sample roulette") << "sample_roulette_screen"
                                         << "app::SampleRouletteScreen";
    }
    void everyRouteOpensItsOwnPage() {
        QFETCH(QString, route);
        QFETCH(QString, page);
        AppHarness app;
        QVERIFY(app.navigator()->hasRoute(route));
        QWidget* first = app.navigator()->pushNamed(route);
        app.settle();
        QWidget* second = app.navigator()->pushNamed(route);
        app.settle();
        QVERIFY(first && second && first != second);
        QCOMPARE(QString::fromLatin1(first->metaObject()->className()), page);
        QCOMPARE(QString::fromLatin1(second->metaObject()->className()), page);
        QCOMPARE(app.navigator()->depth(), 3);
        QCOMPARE(app.top(), second);
        // Independent: the first stays beneath, whole, and shares no part with the second.
        QCOMPARE(app.navigator()->pages().at(1).data(), first);
        QVERIFY(!second->isAncestorOf(first) && !first->isAncestorOf(second));
        const auto parts = first->findChildren<QObject*>();
        for (QObject* part : second->findChildren<QObject*>())
            QVERIFY(!parts.contains(part));
    }

    void theRouteTableHasExactlyTheRoutesUnderTest() {
        // A new route needs a row in everyRouteOpensItsOwnPage.
        QCOMPARE(int(app::MyApp::routes().size()), 6);
    }

    void backAnimationSlidesInFromTheLeftOverTheStillPage() {
        AppHarness app;
        QWidget* home = app.top();
        auto* incoming = new QWidget;
        app::backAnimation(incoming, home);
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(app.top(), incoming);
        auto* animation = app.navigator()->transitionAnimation();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 300);
        const int w = app.navigator()->width();
        // Each moment: where the incoming page's left edge is, on the cubic Bézier 0.42/0/0.58/1
        // (fully beyond the left edge at 0 ms, half a page left at 150 ms). At 90 and 210 ms
        // Qt's in-out cubic would be about 100 pixels away.
        for (int ms = 0; ms < 300; ms += 15) {
            animation->setCurrentTime(ms);
            const double expected = -w * (1 - cubicBezier(0.42, 0, 0.58, 1, ms / 300.0));
            QVERIFY2(std::abs(incoming->x() - expected) <= 1,
                     qPrintable(QStringLiteral("%1 ms: x %2, expected %3")
                                    .arg(ms)
                                    .arg(incoming->x())
                                    .arg(expected)));
            QCOMPARE(incoming->y(), 0);
            // The page beneath stands still and stays in view until the slide has ended.
            QCOMPARE(home->geometry(), QRect(QPoint(0, 0), app.navigator()->size()));
            QVERIFY(home->isVisible());
        }
        animation->setCurrentTime(300);
        app.settle();
        QCOMPARE(incoming->pos(), QPoint(0, 0));
        // The page beneath is kept alive, hidden once the slide has ended.
        QCOMPARE(app.navigator()->pages().front().data(), home);
        QVERIFY(!home->isVisible());
    }

    void goingBackAndForthOnlyAddsPages() {
        AppHarness app;
        for (int i = 0; i < 20; ++i) {
            app::backAnimation(new app::HomeScreen, app.top());
            app.settle();
        }
        QCOMPARE(app.navigator()->depth(), 21);
        for (const auto& page : app.navigator()->pages())
            QVERIFY(page);
    }

    void homeLayoutScalesWithTheWidth() {
        AppHarness app(QSize(720, 900));
        auto measure = [&] {
            auto* home = app.top();
            auto* title = home->findChild<QLabel*>();
            auto* button = findButton(home, QStringLiteral("セット一覧へ"));
            return std::tuple{title->font().pixelSize(), button->size(), button->font().pixelSize(),
                              title->font().weight()};
        };
        auto [title1, button1, label1, weight] = measure();
        QCOMPARE(title1, 40); // 720 / 18
        QCOMPARE(button1, QSize(360, 72));
        QCOMPARE(label1, 24); // 720 / 30
        QCOMPARE(weight, QFont::Black);
        QVERIFY(app.console().contains("width720.0"));
        QVERIFY(app.console().contains("height900.0"));
        QCOMPARE(app.console().indexOf("width720.0") + 1, app.console().indexOf("height900.0"));

        app.console().clear();
        app.resize(QSize(1440, 900));
        auto [title2, button2, label2, weight2] = measure();
        QCOMPARE(title2, 2 * title1);
        QCOMPARE(button2, 2 * button1);
        QCOMPARE(label2, 2 * label1);
        QCOMPARE(app.console(), QStringList({"width1440.0", "height900.0"}));
        // Every button stays inside the page: nothing clipped.
        for (auto* b : app.top()->findChildren<QAbstractButton*>())
            QVERIFY(app.top()->rect().contains(b->geometry()));
    }

    void realNumbersKeepOneDigitAfterThePoint_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 800.0 << "800.0";
        QTest::newRow("half") << 1280.5 << "1280.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void realNumbersKeepOneDigitAfterThePoint() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(app::realNumberText(value), text);
    }

    void aFailedRegistrationIsLoggedAndSkipped() {
        AppHarness app(QSize(1280, 800), false);
        // Only the path provider has a native half: the other two app-side bindings fail.
        platform::services().fileDialog = nullptr;
        platform::services().pathProvider = nullptr;
        platform::services().preferenceStore = nullptr;
        platform::services().registerNative("path provider", [](platform::ServiceRegistry& r) {
            struct Temp : platform::PathProvider {
                QString temporaryDirectory() const override { return "/tmp"; }
            };
            r.pathProvider = std::make_shared<Temp>();
        });
        app.startApp();
        const QStringList failures = app.console().filter("may not work as expected");
        QCOMPARE(failures.size(), 2);
        QVERIFY(failures[0].contains("file-open dialog"));
        QVERIFY(failures[1].contains("preference store"));
        QVERIFY(platform::services().isBound("path provider"));
        QVERIFY(qobject_cast<app::HomeScreen*>(app.top()));
    }

    // A run that forgot a service stops at its first use, naming it, instead of quietly using a
    // real one (the real disk, clock or sound). Seen from a second copy of this test.
    void aForgottenServiceStopsTheRunNamingIt() {
        if (qEnvironmentVariableIsSet("SNAPWIT_FORGET_SERVICES")) {
            platform::services().reset();
            app::SampleSlideScreen page; // the slideshow makes its sound player at once
            QFAIL("the page was made without a sound service");
        }
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SNAPWIT_FORGET_SERVICES"), QStringLiteral("1"));
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("aForgottenServiceStopsTheRunNamingIt")});
        QVERIFY(copy.waitForFinished(60000));
        const QString output = QString::fromUtf8(copy.readAll());
        QVERIFY2(copy.exitStatus() == QProcess::CrashExit || copy.exitCode() != 0,
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("No audio service was registered")),
                 qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("was made without")), qPrintable(output));
    }

    // A page gets its size before it is first shown, so it is laid out once, in the fonts it fits
    // to that size, and never first in the font it inherits.
    void aPageIsFirstLaidOutInTheFontsItFitsToItsSize() {
        AppHarness app;
        auto* page = new FittingPage;
        app.navigator()->push(page);
        app.settle();
        QVERIFY(page->isVisible());
        QCOMPARE(page->sizes.value(0), app.navigator()->size());
        QCOMPARE(page->label->inheritedFontHints, 0);
        QCOMPARE(page->label->font().pixelSize(), 64);
        QVERIFY(page->label->height() >= QFontMetrics(page->label->font()).height());
    }

    // A second start leaves before any UI runs: the font read-ahead must have ended by then, or
    // leaving the scope ends the process. Afterwards the fonts still load as usual.
    void leavingBeforeTheUiRunsEndsTheReadAhead() {
        for (int i = 0; i < 3; ++i) {
            const app::WarmUp warmUp;
        }
        {
            const app::WarmUp warmUp;
            QVERIFY(app::theme::loadFonts());
        }
    }
};

QTEST_MAIN(AppShellTest)
#include "tst_app_shell.moc"
