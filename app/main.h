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

    // Builds the navigation stack inside view and opens the initial route.
    static platform::Navigator* run(QWidget* view);
};

// The app side of the plug-in registration, run before main: file-open dialog, path provider,
// preference store. A failure is logged to the console and skipped.
void registerPlugins();

// Starts the UI with MyApp as the root, inside the view the host registered.
void main();

} // namespace app
