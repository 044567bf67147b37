#pragma once

#include <QFont>
#include <QGuiApplication>

// For as long as it lives, the window's font is also the application's.
// A text box lays out an empty first line of its new document while it is
// being built, in the application's font, before it takes the window's; with
// this, that line needs no second face, which would cost a fontconfig search
// and a font file loaded into memory that nothing ever shows.
class ApplicationFontScope {
public:
    explicit ApplicationFontScope(const QFont& font) : saved_(QGuiApplication::font()) {
        QGuiApplication::setFont(font);
    }
    ~ApplicationFontScope() { QGuiApplication::setFont(saved_); }
    ApplicationFontScope(const ApplicationFontScope&) = delete;
    ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

private:
    QFont saved_;
};
