#include "main.h"

#include "platform/console.h"
#include "platform/first_frame.h"
#include "platform/plugin_names.h"
#include "platform/service_registry.h"
#include "ui/keyboard_activation.h"
#include "ui/page_action_table.h"
#include "ui/party_keys.h"
#include "ui/phone_remote.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QToolTip>
#include <QVBoxLayout>
#include <map>
#include <utility>

namespace app {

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
    // Faces the font service was not given as a folder are registered here. That costs a few
    // milliseconds a face (the font system scans every glyph), so the home screen's face comes
    // now and the others right after the first frame.
    theme::loadFonts(theme::fontFiles().mid(0, 1));
    platform::runAfterFirstFrame(view, [] { theme::loadFonts(); });
    applyTheme();
    // A new application font reaches the widgets made before it (the window and its view) only
    // once the event loop runs: until then they would hand the toolkit's default down to the home
    // screen, which would be laid out first in that font, with the Japanese from a fallback face.
    // Their font is resolved again from the theme's now.
    view->window()->setFont(QFont());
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
    navigator->resize(view->size());
    navigator->pushNamed(initialRoute());
    navigator->finishTransition();
    return navigator;
}

void registerPlugins() {
    auto& registry = platform::services();
    for (const QString& name : {platform::plugin::kFileOpenDialog, platform::plugin::kPathProvider,
                                platform::plugin::kPreferenceStore}) {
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
