#include "Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFont>
#include <QMessageLogContext>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "StartupFonts.h"
#include "Translation.h"
#include "layout.h"

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// With no session bus named, D-Bus starts one through the X server
// (dbus-launch): it writes under the home folder, or leaves a socket in the
// temporary folder, and it goes on running after the program has ended.
// Nothing of the program needs a bus that no one else is on, so an address
// that reaches none is given instead, and Qt's accessibility bridge stays off
// as it does on any bus it cannot reach (AT_SPI_BUS_ADDRESS still names the
// accessibility bus to it directly). A bus in the user's run-time folder is
// the one D-Bus looks for first, so then it is left to find it.
bool leaveOffLaunchedSessionBus() {
    if (isSet("DBUS_SESSION_BUS_ADDRESS")) {
        return false;
    }
    if (isSet("XDG_RUNTIME_DIR")) {
        const std::string userBus = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
        struct stat found {};
        if (stat(userBus.c_str(), &found) == 0 && S_ISSOCK(found.st_mode)) {
            return false;
        }
    }
    return setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0;
}

// The run-time folder the program made, empty when it made none: removed at
// the end, also when the program ends without its destructors.
std::string madeRuntimeFolder;

void removeOwnRuntimeFolder() {
    if (madeRuntimeFolder.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(madeRuntimeFolder, ignored);
    unsetenv("XDG_RUNTIME_DIR");
    madeRuntimeFolder.clear();
}

// The signals that end a run from outside (the session's end, Ctrl+C, kill)
// run no destructor; the folder, which nothing on X11 writes into, goes with
// one call that a signal handler may make. A signal that was ignored (nohup)
// stays ignored.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};
const char* folderToRemoveOnSignal = nullptr;

extern "C" void removeFolderAndEnd(int signal) {
    rmdir(folderToRemoveOnSignal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void removeFolderOnEndingSignals() {
    folderToRemoveOnSignal = madeRuntimeFolder.c_str();
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction removing {};
            removing.sa_handler = removeFolderAndEnd;
            sigemptyset(&removing.sa_mask);
            sigaction(signal, &removing, nullptr);
        }
    }
}

// What decides where the window goes, for the line that says it cannot.
std::string noDisplayLine() {
    const std::string program(layout::programName());
    std::string given;
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (isSet(variable)) {
            given +=
                (given.empty() ? "" : ", ") + std::string(variable) + "=" + std::getenv(variable);
        }
    }
    if (given.empty()) {
        return program +
               ": no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n";
    }
    return program + ": cannot open the display to show the window on (" + given + ")\n";
}

// Copied: a platform plug-in that failed to load may be unloaded with its
// strings before the messages go on.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

const char* orNull(const QByteArray& text) {
    return text.isNull() ? nullptr : text.constData();
}

QtMessageHandler handlerBeforeDisplay = nullptr;
std::optional<std::vector<HeldMessage>> heldMessages;

void holdUntilDisplayOpened(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
    if (type == QtFatalMsg) {
        // Qt cannot open a display and would abort (status 134).
        const std::string line = noDisplayLine();
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        removeOwnRuntimeFolder();
        // Half-built, the application cannot be taken down in order.
        std::_Exit(Program::kNoDisplayExitStatus);
    }
    heldMessages->push_back({type, QByteArray(context.file), context.line,
                             QByteArray(context.function), QByteArray(context.category), text});
}

// fonts-liberation2 gives the window's face; without a configuration that
// finds fonts, every letter is drawn as a box, which nothing else would say.
void reportCharactersNoFontShows(const QFont& font) {
    if (font.styleStrategy() & QFont::NoFontMerging) {
        return;  // the window's own face has every character
    }
    const QString missing =
        startup_fonts::charactersNoFontShows(font, startup_fonts::windowTexts());
    if (missing.isEmpty()) {
        return;
    }
    std::fprintf(stderr,
                 "%s: no installed font shows %lld of the window's characters (the first "
                 "U+%04X), drawn as boxes: the window asks fontconfig for \"%s\", which "
                 "fonts-liberation2 gives\n",
                 std::string(layout::programName()).c_str(),
                 static_cast<long long>(missing.toUcs4().size()), missing.toUcs4().front(),
                 font.family().toUtf8().constData());
}

}  // namespace

Program::DisplayOpening::DisplayOpening() {
    heldMessages.emplace();
    handlerBeforeDisplay = qInstallMessageHandler(holdUntilDisplayOpened);
}

Program::DisplayOpening::~DisplayOpening() {
    opened();
}

void Program::DisplayOpening::opened() {
    if (!heldMessages) {
        return;
    }
    qInstallMessageHandler(handlerBeforeDisplay);
    for (const HeldMessage& message : *heldMessages) {
        const QMessageLogContext context(orNull(message.file), message.line,
                                         orNull(message.function), orNull(message.category));
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.reset();
}

// mkdtemp makes it for this user alone (0700), as Qt asks of one.
Program::RuntimeFolder::RuntimeFolder() {
    if (isSet("XDG_RUNTIME_DIR")) {
        return;
    }
    std::error_code failed;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    if (failed) {
        return;
    }
    std::string pattern = (temporary / (std::string(layout::programName()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    madeRuntimeFolder = pattern;
    if (setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1) != 0) {
        removeOwnRuntimeFolder();
        return;
    }
    removeFolderOnEndingSignals();
}

Program::RuntimeFolder::~RuntimeFolder() {
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == removeFolderAndEnd) {
            std::signal(signal, SIG_DFL);
        }
    }
    removeOwnRuntimeFolder();
}

Program::CommandLine::CommandLine()
    : name(layout::programName()), arguments{name.data(), nullptr} {}

Program::Program()
    : fontconfigLoaded_(startup_fonts::loadFontconfig()),
      sessionBusLeftOff_(leaveOffLaunchedSessionBus()),
      application_(commandLine_.count, commandLine_.arguments) {
    displayOpening_.opened();
    QApplication::setApplicationName(QString::fromStdString(commandLine_.name));
    // Before the window: the report of an error in Form_Load has Qt's button.
    translated_ = loadQtBulgarianTranslation();
    // Builds the window hidden, starts Timer1 and runs Form_Load.
    form_ = std::make_unique<MainForm>();
    reportCharactersNoFontShows(form_->font());
}

// The window goes before the application object.
Program::~Program() {
    form_.reset();
}

int Program::run() {
    if (form_->loadFailed()) {
        return EventBoundary::kUnhandledErrorExitStatus;
    }
    form_->show();
    // Closing the window, the only way out, ends the loop: no window is left.
    return QApplication::exec();
}
