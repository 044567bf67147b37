#pragma once

#include <QFont>
#include <QStringList>

// Start-up work on fonts that the program can do more cheaply than Qt does it
// by default, with nothing on the screen changing.
namespace startup_fonts {

// Loads fontconfig's configuration and fonts and makes them current, before
// QApplication, so that fontconfig's own initialisation (which Qt calls) has
// nothing left to do. False, with nothing changed, when the configuration
// cannot be loaded: then fontconfig's initialisation runs as it always does.
bool loadFontconfig();

// Every text of the window's controls.
QStringList windowTexts();

// `font` without font merging when the face it resolves to has every
// character of `texts` (line breaks aside); otherwise `font` as it is.
QFont withoutMergingIfComplete(const QFont& font, const QStringList& texts);

// The characters of `texts` (line breaks aside, each once) that neither the
// face `font` resolves to nor any other installed face has: those that font
// merging too can only draw as boxes.
QString charactersNoFontShows(const QFont& font, const QStringList& texts);

}  // namespace startup_fonts
