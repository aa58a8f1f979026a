/*
 * Turns the raw argument bytes into a CommandLine, and that into the folder and file name the
 * viewer starts on. parseCommandLine() sorts the arguments into the viewer's own options, Qt's
 * options and operands without touching the disk. startPlace() then makes the path absolute, and
 * placeOfPath() asks the file system whether it is a folder. Refusals come from the parsing step
 * alone; a name that does not exist passes through as a file to show.
 */
#include "app/command_line.h"

#include "forms/lists.h"
#include "forms/runtime_error.h"
#include "forms/services.h"

#include <QDir>
#include <QRegularExpression>

#include <array>

#ifndef LUMARVO_VERSION
#error "LUMARVO_VERSION is given by the build"
#endif

namespace app {

namespace {

// Qt's own options, which QGuiApplication and QApplication take out of the
// command line themselves; each is passed on with its value.
struct QtOption {
    const char *name; // without the leading dash
    bool takesValue; // "-name value" or "-name=value"
};
// takesValue decides whether the next argument is consumed: marked false, "-style fusion" would
// leave "fusion" behind as a file to open.
constexpr std::array qtOptions = {
    QtOption { "display", true },
    QtOption { "platform", true },
    QtOption { "platformpluginpath", true },
    QtOption { "platformtheme", true },
    QtOption { "plugin", true },
    QtOption { "qwindowgeometry", true },
    QtOption { "qwindowicon", true },
    QtOption { "qwindowtitle", true },
    QtOption { "geometry", true },
    QtOption { "session", true },
    QtOption { "style", true },
    QtOption { "stylesheet", true },
    QtOption { "qmljsdebugger", true },
    QtOption { "reverse", false },
    QtOption { "widgetcount", false },
    QtOption { "nograb", false },
    QtOption { "dograb", false },
    QtOption { "sync", false },
};

// The Qt option an argument names ("-style", "--style", "-style=fusion").
const QtOption *qtOptionOf(const QByteArray &argument, bool &valueAttached)
{
    // The argument must begin with a dash. "--style=fusion" loses two characters, then everything
    // from '=', leaving "style" with valueAttached true.
    QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = name.indexOf('=');
    valueAttached = equals >= 0;
    if (valueAttached)
        name.truncate(equals);
    for (const QtOption &option : qtOptions) {
        // A flag with a value attached, such as "-sync=1", matches nothing and is refused as
        // unknown.
        if (name == option.name && (option.takesValue || !valueAttached))
            return &option;
    }
    return nullptr;
}

QString shown(const QByteArray &argument)
{
    return forms::readableName(argument);
}

QString unknownOption(const QByteArray &argument)
{
    return QStringLiteral("lumarvo: неизвестный параметр «%1» / unknown option '%1' "
                          "(lumarvo --help)")
        .arg(shown(argument));
}

// "file:///home/u/a%20b.jpg" (and file://localhost/...) as a path; the
// escapes are bytes, so a name that is not UTF-8 comes through whole.
// False when the URI does not name a file of this machine.
bool pathOfFileUri(const QByteArray &uri, QString &path)
{
    // sizeof counts the terminating null, so 6 - 1 skips the five characters of "file:".
    QByteArray rest = uri.mid(int(sizeof "file:") - 1);
    if (rest.startsWith("//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf('/');
        const QByteArray host = slash < 0 ? rest : rest.left(slash);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return false;
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    // A query or fragment is not part of the path (a '#' in a name is %23).
    const qsizetype end = rest.indexOf('?') >= 0 ? rest.indexOf('?') : rest.indexOf('#');
    if (end >= 0)
        rest.truncate(end);
    // Refuses a relative "file:a.jpg" and a URI with only a host, whose path is empty.
    if (!rest.startsWith('/'))
        return false;
    // Decoding comes after the cut: done earlier, %23 would turn into '#' and end the name there.
    path = forms::pathFromNativeName(QByteArray::fromPercentEncoding(rest));
    return true;
}

bool isUri(const QByteArray &argument)
{
    // The "//" is required, so a file named "a:b.jpg" is still a path. Latin-1 maps each byte to
    // one character, so bytes that are not UTF-8 do no harm here.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(QString::fromLatin1(argument.left(64))).hasMatch();
}

bool isFileUri(const QByteArray &argument)
{
    return argument.left(5).compare("file:", Qt::CaseInsensitive) == 0;
}

} // namespace

int CommandLine::exitCode() const
{
    return action == Action::Refuse ? 2 : 0;
}

CommandLine parseCommandLine(const QByteArrayList &arguments)
{
    CommandLine result;
    // Leaves only the error and the Qt arguments gathered so far, so no caller finds a path or
    // notice beside a refusal.
    const auto refuse = [&result](const QString &line) {
        result.action = CommandLine::Action::Refuse;
        result.error = line;
        result.path.clear();
        result.notices.clear();
        return result;
    };

    // Operands, help and version are only noted in the loop and acted on after it, so an unknown
    // option is refused even when it follows --help.
    std::vector<QByteArray> operands;
    bool optionsEnded = false;
    bool help = false;
    bool version = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments[i];
        // A lone "-" counts as an operand, as does everything after "--".
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            bool valueAttached = false;
            const QtOption *option = qtOptionOf(argument, valueAttached);
            if (!option)
                return refuse(unknownOption(argument));
            result.qtArguments << argument;
            if (option->takesValue && !valueAttached) {
                // The next argument is the value whatever it looks like: "-style --help" hands
                // "--help" to Qt and shows no help. The ++i below keeps the loop from reading it
                // again.
                if (i + 1 >= arguments.size())
                    return refuse(QStringLiteral(
                        "lumarvo: у параметра «%1» нет значения / option '%1' needs a value")
                                      .arg(shown(argument)));
                result.qtArguments << arguments[++i];
            }
        }
    }
    // Asked for help or the version, the program does only that.
    if (help) {
        // Help wins over --version in either order, and the operands are not examined, so a bad
        // URI among them is not refused.
        result.action = CommandLine::Action::ShowHelp;
        return result;
    }
    if (version) {
        result.action = CommandLine::Action::ShowVersion;
        return result;
    }
    if (operands.empty())
        return result;

    const QByteArray &first = operands.front();
    if (isFileUri(first)) {
        if (!pathOfFileUri(first, result.path))
            return refuse(QStringLiteral("lumarvo: «%1» — не файл этого компьютера / "
                                         "'%1' is not a file on this computer")
                              .arg(shown(first)));
    } else if (isUri(first)) {
        return refuse(QStringLiteral("lumarvo: «%1» — не локальный файл / '%1' is not a local file")
                          .arg(shown(first)));
    } else {
        result.path = forms::pathFromNativeName(first);
    }
    // With three operands the notice says 2; the ones left out are never checked.
    if (operands.size() > 1) {
        result.notices << QStringLiteral(
            "lumarvo: открывается только первый файл, остальные (%1) пропущены / "
            "only the first file is opened, %1 more left out")
                              .arg(operands.size() - 1);
    }
    return result;
}

QString usageText()
{
    return QStringLiteral(
        "Использование: lumarvo [ФАЙЛ | ПАПКА]\n"
        "Показывает рисунок ФАЙЛ, а в панели файлов — его папку; с ПАПКОЙ открывается\n"
        "в этой папке, без аргумента — в текущей. Вместо пути можно дать адрес\n"
        "file:///…; путь, начинающийся с «-», пишите после «--». Из нескольких файлов\n"
        "открывается первый. Параметры: --help (эта справка), --version (версия).\n"
        "\n"
        "Usage: lumarvo [FILE | FOLDER]\n"
        "Shows the picture FILE with its folder in the file panel; given a FOLDER it\n"
        "opens in that folder, with no argument in the current one. A file:///… URI\n"
        "may stand for the path; put a path that begins with '-' after '--'. Of\n"
        "several files the first is opened. Options: --help (this text), --version.\n");
}

QString versionText()
{
    return QStringLiteral("lumarvo " LUMARVO_VERSION "\n");
}

QString StartPlace::filePath() const
{
    // With no folder there is no whole path to give, even if showsFile() is true. The root already
    // ends in a slash, so "/" and "a.jpg" give "/a.jpg".
    if (fileName.isEmpty() || folder.isEmpty())
        return {};
    return folder.endsWith(u'/') ? folder + fileName : folder + u'/' + fileName;
}

StartPlace placeOfPath(const QString &absolutePath, const forms::FileSystem &files)
{
    StartPlace place;
    // Cleaning drops a trailing slash and resolves ".." in the text, so the last slash below
    // stands right before the final name.
    const QString path = QDir::cleanPath(absolutePath);
    if (files.isFolder(path)) {
        place.folder = path;
        return place;
    }
    const qsizetype cut = path.lastIndexOf(u'/');
    // "/home/u/a.jpg" is cut at 7 into "/home/u" and "a.jpg". "/a.jpg" is cut at 0, where left(0)
    // would give an empty folder, hence the explicit "/".
    place.folder = cut <= 0 ? QStringLiteral("/") : path.left(cut);
    place.fileName = path.mid(cut + 1);
    return place;
}

StartPlace startPlace(const CommandLine &commandLine, const forms::FileSystem &files)
{
    if (commandLine.action != CommandLine::Action::Run || commandLine.path.isEmpty())
        return {};
    QString path = commandLine.path;
    if (!QDir::isAbsolutePath(path)) {
        try {
            // The joined path may still hold "..": "../b.jpg" started in "/home/u" becomes
            // "/home/b.jpg" once placeOfPath() cleans it.
            path = files.currentFolder() + u'/' + path;
        } catch (const forms::RuntimeError &) {
            // The folder it was started in has gone, and the name with it:
            // the viewer starts as it would with no argument and says so.
            StartPlace lost;
            // The folder stays empty, so showsFile() is true while filePath() is empty.
            lost.fileName = QDir::cleanPath(path);
            return lost;
        }
    }
    return placeOfPath(path, files);
}

} // namespace app
