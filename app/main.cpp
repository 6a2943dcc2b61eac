#include "main.h"

#include "platform/console.h"
#include "platform/first_frame.h"
#include "platform/service_registry.h"
#include "ui/page_actions.h"
#include "ui/party_keys.h"
#include "ui/phone_remote.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/theme.h"
#include "ui/widgets/photo_grid_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <QResource>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <thread>
#include <utility>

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

const QStringList& MyApp::fontFiles() {
    // The heaviest face first: it is the only one the home screen uses.
    static const QStringList files{QStringLiteral(":/assets/fonts/NotoSansJP-Black.otf"),
                                   QStringLiteral(":/assets/fonts/NotoSansJP-Regular.otf"),
                                   QStringLiteral(":/assets/fonts/NotoSansJP-Bold.otf")};
    return files;
}

namespace {
// Reading a face from the resources touches a few thousand pages of the library for the first
// time; warmUp() has a thread do that while the application object is being made.
std::thread& fontWarmer() {
    static std::thread warmer;
    return warmer;
}
} // namespace

void warmUp() {
    fontWarmer() = std::thread([] {
        const QResource face(MyApp::fontFiles().front());
        const auto* bytes = reinterpret_cast<const volatile unsigned char*>(face.data());
        unsigned sum = 0;
        for (qint64 i = 0; bytes && i < face.size(); i += 4096)
            sum += bytes[i];
        (void)sum;
    });
}

void endWarmUp() {
    if (fontWarmer().joinable())
        fontWarmer().join();
}

bool MyApp::loadFonts(const QStringList& files) {
    if (fontWarmer().joinable())
        fontWarmer().join();
    // Each face is registered once per process, however often the UI is built (unless the
    // registrations were all removed since).
    static std::map<QString, int> loaded;
    bool all = true;
    for (const QString& file : files) {
        if (auto it = loaded.find(file);
            it != loaded.end() && !QFontDatabase::applicationFontFamilies(it->second).isEmpty())
            continue;
        // The face is read where the resource lies, without a copy.
        const QResource resource(file);
        const int id =
            resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                ? QFontDatabase::addApplicationFontFromData(
                      QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                              static_cast<qsizetype>(resource.size())))
                : QFontDatabase::addApplicationFont(file);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(theme::kFontFamily)) {
            platform::printLine(
                QStringLiteral("The font %1 could not be loaded; texts use the fallback font")
                    .arg(file));
            all = false;
            continue;
        }
        loaded[file] = id;
    }
    return all;
}

bool MyApp::loadFonts() {
    return loadFonts(fontFiles());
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
    // Tooltips take their own font from the platform unless told; theirs has no Japanese and
    // does not match the rest of the app.
    QFont tipFont(theme::kFontFamily);
    tipFont.setPixelSize(15);
    QApplication::setFont(tipFont, "QTipLabel");
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, theme::kText);
    QToolTip::setPalette(palette);
}

platform::Navigator* MyApp::run(QWidget* view) {
    // Registering a face costs about 15 ms (the font system scans every glyph), so the home
    // screen's face comes now and the others right after the first frame.
    loadFonts(fontFiles().mid(0, 1));
    platform::runAfterFirstFrame(view, [] { loadFonts(); });
    applyTheme();
    auto* navigator = new platform::Navigator(view);
    if (!view->layout()) {
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    view->layout()->addWidget(navigator);
    navigator->setRoutes(routes());
    qApp->installEventFilter(new KeyboardActivation(view));
    // Installed after the activation above, so it sees each key first.
    auto* table = new PageActionTable(navigator);
    new PhoneRemote(navigator, table, new PartyKeys(navigator, table));
    static bool accessibleGrid = false;
    if (!accessibleGrid) {
        QAccessible::installFactory(&PhotoGridAccessible::factory);
        accessibleGrid = true;
    }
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
