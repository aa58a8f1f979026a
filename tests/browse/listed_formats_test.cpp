// Every place that lists the kinds of picture the viewer shows lists the
// kinds of the table of formats, no more and no fewer: the menu entry's
// MIME types, the manual's kinds, the install check's MIME types and
// extensions, and the file list's pattern.

#include "app/form1.h"
#include "fakes.h"
#include "named_case.h"
#include "pictures/formats/picture_format.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <span>

namespace {

using test_support::PrintTo;

QString sourceFile(const char *path)
{
    QFile file(QStringLiteral(LUMARVO_SOURCE_DIR "/") + QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The first match of `pattern`'s first group in the file, or an empty text.
QString captured(const char *path, const QString &pattern)
{
    const QRegularExpression expression(pattern,
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    return expression.match(sourceFile(path)).captured(1);
}

QStringList sorted(QStringList list)
{
    list.removeAll(QString());
    list.sort();
    return list;
}

QStringList splitOn(const QString &text, const QString &separators)
{
    return sorted(text.split(QRegularExpression(separators), Qt::SkipEmptyParts));
}

using Column = std::span<const char *const> pictures::PictureFormat::*;

QStringList tableColumn(Column column)
{
    QStringList all;
    for (const pictures::PictureFormat &format : pictures::pictureFormats()) {
        for (const char *value : format.*column)
            all << QString::fromLatin1(value);
    }
    return sorted(all);
}

QStringList desktopMimeTypes()
{
    return splitOn(captured("data/lumarvo.desktop", QStringLiteral("^MimeType=([^\n]*)$")),
        QStringLiteral(";"));
}

// The names in the manual's sentence on what the program opens.
QStringList manualKinds()
{
    const QString sentence
        = captured("data/lumarvo.1", QStringLiteral("^(Программа открывает .*?)\\.\n"));
    QStringList kinds;
    const QRegularExpression name(QStringLiteral("\\b[A-Z]{2,}\\b"));
    for (const QRegularExpressionMatch &match : name.globalMatch(sentence))
        kinds << match.captured(0);
    return sorted(kinds);
}

QStringList installCheckMimeTypes()
{
    return splitOn(
        captured("tests/install/check_install_tree.sh", QStringLiteral("^mime_types=\"([^\"]*)\"")),
        QStringLiteral("\\s+"));
}

QStringList installCheckExtensions()
{
    return splitOn(captured("tests/install/check_install_tree.sh",
                       QStringLiteral("^\\s*for ext in ([^;\n]*); do")),
        QStringLiteral("\\s+"));
}

// The file list's pattern as the window is designed, "*.ico;*.cur;…".
QStringList fileListExtensions()
{
    fakes::Services services;
    Form1 form(services.runtime);
    QStringList extensions;
    for (const QString &glob : form.File1.Pattern().split(u';', Qt::SkipEmptyParts))
        extensions << (glob.startsWith(QStringLiteral("*.")) ? glob.mid(2) : glob);
    return sorted(extensions);
}

struct ListingCase {
    const char *name;
    QStringList (*listed)();
    Column column;
};

class ListedFormats : public testing::TestWithParam<ListingCase> { };

TEST_P(ListedFormats, AreTheTablesKinds)
{
    const ListingCase &c = GetParam();
    const QStringList table = tableColumn(c.column);
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(c.listed(), table) << "listed: " << c.listed().join(u' ').toStdString()
                                 << "\ntable:  " << table.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ListedFormats,
    testing::Values(
        ListingCase { "MenuEntryMimeTypes", desktopMimeTypes, &pictures::PictureFormat::mimeTypes },
        ListingCase { "ManualKinds", manualKinds, &pictures::PictureFormat::names },
        ListingCase {
            "InstallCheckMimeTypes", installCheckMimeTypes, &pictures::PictureFormat::mimeTypes },
        ListingCase { "InstallCheckExtensions", installCheckExtensions,
            &pictures::PictureFormat::extensions },
        ListingCase {
            "FileListPattern", fileListExtensions, &pictures::PictureFormat::extensions }),
    [](const testing::TestParamInfo<ListingCase> &info) { return info.param.name; });

} // namespace
