// The entry of the App library: the app side of the plug-in registration, main, and MyApp.
#pragma once

#include "platform/navigator.h"

#include <QString>
#include <QStringList>
#include <map>

namespace app {

// The root of the UI: the application's title, theme, scroll behaviour and route table.
class MyApp {
public:
    static QString title();
    static QString initialRoute();
    // Every named route; each opening builds a page of its own with fresh state.
    static std::map<QString, platform::Navigator::RouteBuilder> routes();

    // Title, theme (light palette with a blue primary, NotoSansJP for every text) and locale.
    static void applyTheme();
    // Registers the bundled NotoSansJP faces (400, 700, 900); false when one could not be
    // loaded, in which case the toolkit's fallback font renders the texts.
    static bool loadFonts();
    // The same for the given font files (resource or file paths): each one that cannot be read or
    // holds no NotoSansJP face gets a console line, and the rest are still registered.
    static bool loadFonts(const QStringList& files);

    // Builds the navigation stack inside view and opens the initial route.
    static platform::Navigator* run(QWidget* view);
};

// The app side of the plug-in registration, run before main: file-open dialog, path provider,
// preference store. A failure is logged to the console and skipped.
void registerPlugins();

// Starts the UI with MyApp as the root, inside the view the host registered.
void main();

} // namespace app
