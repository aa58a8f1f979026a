#pragma once

// The command line: `lumarvo [FILE | FOLDER | file:///URI]`, `--help`,
// `--version`, and Qt's own options (-display, -platform, -style ...), which
// are passed on to Qt. With no argument the viewer starts in the process's
// current folder, as it always has.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace forms {
class FileSystem;
}

namespace app {

struct CommandLine {
    enum class Action {
        Run, // open the window
        ShowHelp, // print usageText() and end
        ShowVersion, // print versionText() and end
        Refuse, // print error on stderr and end with exit code 2
    };
    Action action = Action::Run;
    // The path to open in the form forms::pathFromNativeName gives (so a
    // name that is not UTF-8 keeps its bytes), relative paths as given;
    // empty when none was given.
    QString path;
    // Lines for stderr that do not stop the program (the files left out).
    QStringList notices;
    // Refuse: the one line that says what was wrong.
    QString error;
    // What Qt is given, in order, without the program's name.
    QByteArrayList qtArguments;

    // 0 for Run, ShowHelp and ShowVersion, 2 for Refuse.
    int exitCode() const;
};

// The arguments without the program's name, as the system gave them (bytes).
CommandLine parseCommandLine(const QByteArrayList &arguments);

// What --help prints: the usage in Russian and in English.
QString usageText();
// What --version prints: "lumarvo 1.x.y".
QString versionText();

// Where the viewer starts: the folder to list and the picture to show in it.
struct StartPlace {
    // The folder the lists start on, absolute; empty: the process's current
    // folder, as with no argument.
    QString folder;
    // The bare name of the picture to show in that folder; empty: the
    // folder's first picture, when a folder was given.
    // (With no folder the name could not be placed, and the viewer says it
    // cannot show it.)
    QString fileName;

    bool showsFile() const { return !fileName.isEmpty(); }
    // The picture's whole path (for reading it early); empty when none.
    QString filePath() const;
};

// Resolves the command line's path against the process's current folder: a
// folder is listed (and its first picture shown); anything else (a file, a pipe, a name
// that is not there) is shown from its own folder, and the viewer reports
// the file that cannot be shown as it reports any other.
StartPlace startPlace(const CommandLine &commandLine, const forms::FileSystem &files);

// The same for a path dropped on the window (already absolute).
StartPlace placeOfPath(const QString &absolutePath, const forms::FileSystem &files);

} // namespace app
