// The program's own set-up of fontconfig and its choice of font merging. CTest runs each
// test in a process of its own, so each starts with fontconfig not yet initialised.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <string>
#include <string_view>

#include "StartupFonts.h"
#include "layout.h"

namespace {

TEST(LoadFontconfig, MakesTheConfigurationCurrentWithItsFontsSoFcInitHasNothingLeft) {
    ASSERT_TRUE(startup_fonts::loadFontconfig());
    // FcConfigGetCurrent initialises fontconfig by itself when no configuration is current, so a
    // pointer from here proves little on its own. The assertion before it and the count of
    // templates below tie the result to loadFontconfig.
    FcConfig* current = FcConfigGetCurrent();
    const FcFontSet* fonts = FcConfigGetFonts(current, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(fonts->nfont, 0);
    EXPECT_TRUE(FcInit());
    EXPECT_EQ(FcConfigGetCurrent(), current) << "FcInit made a configuration of its own";

    // FcInit's own configuration also lists the templates of conf.avail, which it parses
    // only for that list; this one was made without them.
    FcConfigFileInfoIter files;
    FcConfigFileInfoIterInit(current, &files);
    int listed = 0;
    int templates = 0;
    // The iterator already stands on the first entry after Init, so the body reads before it
    // advances. With a plain while over Next, the first file would go uncounted.
    do {
        FcChar8* name = nullptr;
        FcChar8* description = nullptr;
        FcBool enabled = FcFalse;
        if (FcConfigFileInfoIterGet(current, &files, &name, &description, &enabled)) {
            ++listed;
            templates +=
                std::string_view(reinterpret_cast<const char*>(name)).find("/conf.avail/") !=
                        std::string_view::npos
                    ? 1
                    : 0;
            // FcConfigFileInfoIterGet hands out strings that the caller owns, and FcStrFree is
            // their matching release.
            FcStrFree(name);
            FcStrFree(description);
        }
    } while (FcConfigFileInfoIterNext(current, &files));
    // An empty list would also hold no templates, so the zero below means something only once
    // files were listed.
    EXPECT_GT(listed, 0);
    EXPECT_EQ(templates, 0);
}

TEST(LoadFontconfig, LeavesItToFcInitWhenTheConfigurationCannotBeRead) {
    const std::string broken = testing::TempDir() + "broken-fonts.conf";
    // The text stops inside a closing tag, which makes it malformed XML. The stream is a
    // temporary, so the file is flushed and closed at the end of this statement, before anything
    // reads it.
    std::ofstream(broken) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</fon";
    const char* cases[] = {"/nonexistent/fonts.conf", broken.c_str()};
    for (const char* file : cases) {
        SCOPED_TRACE(file);
        setenv("FONTCONFIG_FILE", file, 1);
        EXPECT_FALSE(startup_fonts::loadFontconfig());
    }
    // FcInit reads the same variable, so it has to go first; otherwise the check below would run
    // against the broken file of the last case.
    unsetenv("FONTCONFIG_FILE");
    // Nothing was made current: fontconfig initialises itself as it would have.
    EXPECT_TRUE(FcInit());
    EXPECT_GT(FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem)->nfont, 0);
}

// Font merging is left on, as QFont has it by default; the tests rely on that as their starting
// point. The face is passed with its length because a string view need not end in a null.
QFont windowFace() {
    return QFont(QString::fromUtf8(layout::kMainForm.font.face.data(),
                                   static_cast<qsizetype>(layout::kMainForm.font.face.size())),
                 layout::kMainForm.font.pointSize);
}

// QGuiApplication keeps references to the count and the arguments, so these are static like the
// application itself, and they are declared first so that they outlive it. A second object in the
// same process reuses the first application. The platform is set before it because Qt reads the
// variable on construction.
struct OffscreenApplication {
    OffscreenApplication() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int count = 1;
        static char name[] = "startup_fonts_test";
        static char* arguments[] = {name, nullptr};
        static QGuiApplication application(count, arguments);
    }
};

TEST(FontMerging, OffWhenTheWindowsFaceHasEveryCharacterOfItsTexts) {
    const OffscreenApplication application;
    const QFont font =
        startup_fonts::withoutMergingIfComplete(windowFace(), startup_fonts::windowTexts());
    EXPECT_TRUE(font.styleStrategy() & QFont::NoFontMerging);
    EXPECT_EQ(font.family(), windowFace().family());
    EXPECT_EQ(font.pointSize(), windowFace().pointSize());
}

TEST(FontMerging, StaysOnWhenAnyCharacterIsMissingFromTheFace) {
    const OffscreenApplication application;
    // A private-use character in the last plane, which no installed face has.
    QStringList texts = startup_fonts::windowTexts();
    // The rest of the list is what the test above passes with, so this one character alone must
    // keep merging on.
    texts.append(QStringLiteral("Видове ") + QString::fromUcs4(U"\U0010FFFD"));
    const QFont font = startup_fonts::withoutMergingIfComplete(windowFace(), texts);
    EXPECT_FALSE(font.styleStrategy() & QFont::NoFontMerging);
}

TEST(CharactersNoFontShows, NoneOfTheWindowsTextsButEachCharacterThatNoFaceHasOnce) {
    const OffscreenApplication application;
    EXPECT_EQ(startup_fonts::charactersNoFontShows(windowFace(), startup_fonts::windowTexts()),
              QString());
    // This code point takes two UTF-16 units, so the result can equal it only if the pair is kept
    // together. It stands in both texts yet is expected once, and the carriage return and line
    // feed after it are not to be reported.
    const QString nowhere = QString::fromUcs4(U"\U0010FFFD");
    const QStringList texts = {QStringLiteral("Видове ") + nowhere,
                               nowhere + QStringLiteral("\r\n")};
    EXPECT_EQ(startup_fonts::charactersNoFontShows(windowFace(), texts), nowhere);
}

TEST(CharactersNoFontShows, NotOneThatFontMergingTakesFromAnotherFace) {
    const OffscreenApplication application;
    // One letter of each of a few scripts, for one that the window's face
    // lacks and that fontconfig says another installed face writes.
    const struct {
        QFontDatabase::WritingSystem system;
        char32_t letter;
    } scripts[] = {
        {QFontDatabase::Georgian, U'\u10D0'},   {QFontDatabase::Armenian, U'\u0531'},
        {QFontDatabase::Arabic, U'\u0628'},     {QFontDatabase::Thai, U'\u0E01'},
        {QFontDatabase::Devanagari, U'\u0915'}, {QFontDatabase::SimplifiedChinese, U'\u4E2D'}};
    QFont single = windowFace();
    // With merging off, the metrics answer for the window's face by itself. The call under test
    // below gets a fresh windowFace() with merging still on.
    single.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics face(single);
    for (const auto& script : scripts) {
        if (face.inFontUcs4(script.letter) || QFontDatabase::families(script.system).isEmpty()) {
            continue;
        }
        const QString letter = QString::fromUcs4(&script.letter, 1);
        EXPECT_EQ(startup_fonts::charactersNoFontShows(windowFace(), {letter}), QString())
            << "U+" << std::hex << static_cast<unsigned>(script.letter);
        // One suitable script is enough. If the face has the Georgian letter, for example, the
        // loop goes on to Armenian; the skip is reached only when no script qualifies.
        return;
    }
    GTEST_SKIP() << "no installed face writes a script that the window's face lacks";
}

}  // namespace
