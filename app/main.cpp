#include "main.h"

#include "platform/console.h"
#include "platform/service_registry.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>

namespace app {

namespace {
// Enter and Return press the focused button, as Space does, so every action of the game can be
// done from the keyboard.
class KeyboardActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};
} // namespace

QString MyApp::title() {
    return QStringLiteral("「写真で一言」ルーレット");
}

QString MyApp::initialRoute() {
    return QStringLiteral("home_screen");
}

std::map<QString, platform::Navigator::RouteBuilder> MyApp::routes() {
    return {
        {QStringLiteral("home_screen"), [] { return new HomeScreen; }},
        {QStringLiteral("register_screen"), [] { return new RegisterScreen; }},
        {QStringLiteral("edit_list_screen"), [] { return new EditListScreen; }},
        {QStringLiteral("sample_slide_screen"), [] { return new SampleSlideScreen; }},
        {QStringLiteral("sample_all_screen"), [] { return new SampleAllImagesScreen; }},
        {QStringLiteral("sample_roulette_screen"), [] { return new SampleRouletteScreen; }},
    };
}

bool MyApp::loadFonts() {
    return loadFonts({QStringLiteral(":/assets/fonts/NotoSansJP-Regular.otf"),
                      QStringLiteral(":/assets/fonts/NotoSansJP-Bold.otf"),
                      QStringLiteral(":/assets/fonts/NotoSansJP-Black.otf")});
}

bool MyApp::loadFonts(const QStringList& files) {
    bool all = true;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(theme::kFontFamily)) {
            platform::printLine(QStringLiteral("The font %1 could not be loaded; texts use the "
                                               "fallback font")
                                    .arg(file));
            all = false;
        }
    }
    return all;
}

void MyApp::applyTheme() {
    QApplication::setApplicationDisplayName(title());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QPalette palette(QColor(0xFA, 0xFA, 0xFA));
    palette.setColor(QPalette::Window, QColor(0xFA, 0xFA, 0xFA));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, theme::kText);
    palette.setColor(QPalette::Text, theme::kText);
    palette.setColor(QPalette::ButtonText, theme::kText);
    palette.setColor(QPalette::Highlight, theme::kBlue);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, theme::kBlue);
    QApplication::setPalette(palette);

    QFont font(theme::kFontFamily);
    font.setPixelSize(14);
    QApplication::setFont(font);
}

platform::Navigator* MyApp::run(QWidget* view) {
    loadFonts();
    applyTheme();
    auto* navigator = new platform::Navigator(view);
    if (!view->layout()) {
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    view->layout()->addWidget(navigator);
    navigator->setRoutes(routes());
    qApp->installEventFilter(new KeyboardActivation(view));
    navigator->resize(view->size());
    navigator->pushNamed(initialRoute());
    navigator->finishTransition();
    return navigator;
}

void registerPlugins() {
    auto& registry = platform::services();
    for (const QString& name : {QStringLiteral("file-open dialog"), QStringLiteral("path provider"),
                                QStringLiteral("preference store")}) {
        try {
            registry.bindAppSide(name);
        } catch (const std::exception& error) {
            platform::printLine(QStringLiteral("Error registering plugin %1, %2: the app may not "
                                               "work as expected")
                                    .arg(name, QString::fromUtf8(error.what())));
        }
    }
}

void main() {
    auto& registry = platform::services();
    if (!registry.rootView) {
        platform::printLine(QStringLiteral("main: no view to show the UI in"));
        return;
    }
    MyApp::run(registry.rootView);
}

} // namespace app
