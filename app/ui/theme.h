// The app's colours and text styles: one place for the swatches and the theme font and its faces.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace app::theme {

inline const QString kFontFamily = QStringLiteral("NotoSansJP");

// The colour swatches the pages use: the common mid tones of blue, grey, green, red and yellow.
inline const QColor kBlue{0x21, 0x96, 0xF3};
inline const QColor kGrey{0x9E, 0x9E, 0x9E};
inline const QColor kGreen{0x4C, 0xAF, 0x50};
inline const QColor kRed{0xF4, 0x43, 0x36};
inline const QColor kYellow{0xFF, 0xEB, 0x3B};
inline const QColor kCream = QColor::fromRgba(0xFFFFFAD2);
inline const QColor kText{0, 0, 0, 0xDD};

// The theme font at a size in logical pixels (rounded to whole pixels) and a CSS weight
// (400, 700, 900).
QFont font(double pixelSize, int weight = 400);

// A size from W or H in whole logical pixels (never negative).
int px(double value);

// Gives a page its white background (the play and editing pages are white, not the window grey).
void useWhiteBackground(QWidget* page);

// The bundled NotoSansJP faces (400, 700, 900) as resource paths, the heaviest first: it is the
// only one the home screen uses.
const QStringList& fontFiles();
// Registers the given faces, each once per process and only when the font database does not
// already hold that face of the family (as when its folder was given to the font service); false
// when one could not be loaded, in which case the toolkit's fallback font renders the texts.
bool loadFonts(const QStringList& files);
// Registers every bundled face.
bool loadFonts();

// The bundled faces as files in a folder of their own under cacheRoot (the user's cache
// folder), written there from the resources the first time or when the bundled faces have
// changed, for font services that keep what they have scanned of a folder: adding it then costs
// a file check, where registering a face from memory scans all its glyphs on every start. The
// folder is named after the faces' own table checksums; folders of other builds' faces are
// removed. Empty when the folder cannot be written.
QString fontFolder(const QString& cacheRoot);

// Reads the home screen's face ahead on a thread of its own, from its making until the fonts are
// first loaded or it goes, whichever comes first: the thread is joined on every path out.
class FontReadAhead {
public:
    FontReadAhead();
    ~FontReadAhead();
    FontReadAhead(const FontReadAhead&) = delete;
    FontReadAhead& operator=(const FontReadAhead&) = delete;
};

} // namespace app::theme
