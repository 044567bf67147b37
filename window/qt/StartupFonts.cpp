#include "StartupFonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <algorithm>
#include <vector>

#include "layout.h"

namespace startup_fonts {

bool loadFontconfig() {
    // What FcInit does, less parsing the templates under conf.avail, which
    // add no rule and are read only to be listed (the saving: docs/notes.md).
    // With the configuration current, the FcInit that Qt calls returns at once.
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return false;
    }
    const bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue) == FcTrue &&
                        FcConfigBuildFonts(config) == FcTrue &&
                        FcConfigSetCurrent(config) == FcTrue;
    // On success the current configuration holds its own reference.
    FcConfigDestroy(config);
    return loaded;
}

QStringList windowTexts() {
    QStringList texts;
    for (const layout::ControlProperties& entry : layout::kControls) {
        texts.append(
            QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
    }
    return texts;
}

QFont withoutMergingIfComplete(const QFont& font, const QStringList& texts) {
    // With merging on, Qt resolves the family through fallback lists for
    // every script it meets, in case a character is missing from the face.
    // When none is, the window looks the same without it. The check loads the
    // face that the window uses anyway.
    QFont single = font;
    single.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(single);
    // Each distinct character once: each look-up finds the face again.
    std::vector<char32_t> characters;
    for (const QString& text : texts) {
        for (const char32_t character : text.toUcs4()) {
            characters.push_back(character);
        }
    }
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    for (const char32_t character : characters) {
        if (character != u'\r' && character != u'\n' && !metrics.inFontUcs4(character)) {
            return font;
        }
    }
    return single;
}

QString charactersNoFontShows(const QFont& font, const QStringList& texts) {
    QFont single = font;
    single.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics face(single);
    QList<char32_t> missing;
    for (const QString& text : texts) {
        for (const char32_t character : text.toUcs4()) {
            if (character != u'\r' && character != u'\n' && !missing.contains(character) &&
                !face.inFontUcs4(character)) {
                missing.append(character);
            }
        }
    }
    // Only when the window's face lacks some, which a configured machine never
    // sees: this loads every other face until they are all found.
    const QStringList families = QFontDatabase::families();
    for (qsizetype index = 0; index < families.size() && !missing.isEmpty(); ++index) {
        QFont other(families[index]);
        other.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics metrics(other);
        missing.removeIf([&metrics](char32_t character) { return metrics.inFontUcs4(character); });
    }
    return QString::fromUcs4(missing.constData(), missing.size());
}

}  // namespace startup_fonts
