// The drive, folder and file lists on screen: a press anywhere in the
// folder list gives it the focus, also below its last folder and also when
// the press closes the drive list's open drop-down; and the file list
// follows its folder while a picture of it is shown.

#include "named_case.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

namespace {

using e2e::waitFor;
using test_support::PrintTo;

// The drive list's back colour: its field shows it while the list does not
// hold the focus (with the focus the current drive stands on the selection
// colour).
constexpr QRgb driveListColour = qRgb(192, 192, 255);
// The file list's, below its last entry.
constexpr QRgb fileListColour = qRgb(255, 255, 128);

// The program started in a temporary folder of its own: a folder of a few
// levels only, so the folder list (the folder's ancestors and the folder)
// leaves an empty part below its last row.
class FolderOnScreen : public e2e::SamplesOnScreen {
protected:
    void SetUp() override { }

    // The files (each one colour, by its first letter, larger than the
    // window) and the program started there with these arguments.
    void startOn(const std::vector<const char *> &files, const QStringList &arguments = {})
    {
        LUMARVO_E2E_REQUIRE_SESSION(session);
        ASSERT_TRUE(folder.isValid());
        for (const char *name : files)
            ASSERT_TRUE(write(name));
        ASSERT_TRUE(session.launch(folder.path(), e2e::startDeadlineMs, QString(), arguments))
            << session.error().toStdString();
        session.activateWindow();
    }

    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
    static QRgb colourOf(const char *name)
    {
        switch (name[0]) {
        case 'a':
            return qRgb(220, 30, 30);
        case 'b':
            return qRgb(30, 160, 30);
        case 'c':
            return qRgb(230, 220, 40);
        default:
            return qRgb(40, 40, 220);
        }
    }
    bool write(const char *name) const
    {
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(colourOf(name));
        return picture.save(path(name), "BMP");
    }

    QTemporaryDir folder;
};

class ListsOnScreen : public FolderOnScreen {
protected:
    void SetUp() override { startOn({ "a.bmp", "b.bmp" }); }

    // The file panel with the drive and folder lists in the place of the
    // open-folder button.
    ::testing::AssertionResult showDriveAndFolderLists()
    {
        session.mouseMove(pixelsOnScreen(10, 150)); // the hot strip
        session.mouseMove(pixelsOnScreen(70, 12)); // the open-folder button
        session.mouseMove(pixelsOnScreen(72, 13));
        if (waitFor([&] { return session.pixel(driveField()) == driveListColour; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the drive list did not come; screen "
            << session.saveScreenshot(QStringLiteral("lists-no-drive-list")).toStdString();
    }

    // Between the drive's name and the drop-down button.
    QPoint driveField() const { return pixelsOnScreen(115, 10); }
    bool driveListHighlighted() const { return session.pixel(driveField()) != driveListColour; }
    // The folder list's rows, without the drive list above them.
    QImage folderRows() const
    {
        return session.screenshot().copy(QRect(pixelsOnScreen(2, 26), pixelsOnScreen(95, 150)));
    }
    bool dropDownOpen() const { return session.visibleWindows().size() > 1; }
};

struct PressCase {
    const char *name;
    bool dropDownOpen; // the drive list's drop-down is open when the press comes
};

class PressBelowTheLastFolder : public ListsOnScreen,
                                public ::testing::WithParamInterface<PressCase> { };

TEST_P(PressBelowTheLastFolder, GivesTheFolderListTheFocus)
{
    ASSERT_TRUE(showDriveAndFolderLists());
    // A press on the drive list opens its drop-down and gives it the focus.
    session.click(driveField());
    ASSERT_TRUE(waitFor([&] { return dropDownOpen(); })) << "the drop-down did not open";
    if (!GetParam().dropDownOpen) {
        session.key(QStringLiteral("Escape"));
        ASSERT_TRUE(waitFor([&] { return !dropDownOpen(); }));
    }
    ASSERT_TRUE(waitFor([&] { return driveListHighlighted(); }))
        << "the drive list does not show the focus";

    // The folder list holds "/", the temporary folder's parent and the
    // folder: its lower half is empty.
    session.click(pixelsOnScreen(50, 135));
    EXPECT_TRUE(waitFor([&] { return !dropDownOpen() && !driveListHighlighted(); }))
        << "the drive list kept the focus; screen "
        << session.saveScreenshot(QStringLiteral("lists-press-below-folders")).toStdString();

    // The keys now go to the folder list: Up moves its current row.
    const QImage before = folderRows();
    session.key(QStringLiteral("Up"));
    EXPECT_TRUE(waitFor([&] { return folderRows() != before; }))
        << "Up did not move the folder list's current row; screen "
        << session.saveScreenshot(QStringLiteral("lists-up-in-folders")).toStdString();
    EXPECT_FALSE(driveListHighlighted());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DriveList, PressBelowTheLastFolder, ::testing::Values(
    PressCase{"Closed",           false},
    PressCase{"DropDownOpen",     true}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// --- the folder changing while a picture of it is shown ----------------------

class FolderChangesOnScreen : public FolderOnScreen {
protected:
    void SetUp() override { startOn({ "a.bmp", "b.bmp", "d.bmp" }, { path("b.bmp") }); }

    // A part of the picture left of the splash and below the banner.
    bool shows(const char *name) const
    {
        return session.pixel(pixelsOnScreen(150, 260)) == colourOf(name);
    }
    ::testing::AssertionResult waitUntilShown(const char *name)
    {
        if (waitFor([&] { return shows(name); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << name << " is not shown; screen "
            << session
                   .saveScreenshot(QStringLiteral("lists-not-shown-") + QString::fromLatin1(name))
                   .toStdString();
    }
    // The information line " 2 / 3 [ 800 | 600 px]" as drawn; the
    // toolbar is called first.
    QImage informationLine()
    {
        if (!showToolbar())
            return {};
        const QPoint topLeft = twipsOnScreen(30, 270);
        return session.screenshot().copy(QRect(topLeft, twipsOnScreen(2265, 525)));
    }
    // No file message ("Ошибка !") is on screen (a tool tip may be).
    bool noMessage() const
    {
        return session
            .xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), QStringLiteral("Ошибка") })
            .trimmed()
            .isEmpty();
    }
};

TEST_F(FolderChangesOnScreen, AFileRemovedAndOneAddedWhileShown)
{
    ASSERT_TRUE(waitUntilShown("b"));
    const QImage twoOfThree = informationLine();
    ASSERT_FALSE(twoOfThree.isNull()) << "the toolbar did not come";

    // The shown file is deleted and another copied in beside it: the line
    // counts four (b.bmp keeps its place while shown).
    ASSERT_TRUE(QFile::remove(path("b.bmp")));
    ASSERT_TRUE(write("c.bmp"));
    EXPECT_TRUE(waitFor([&] {
        const QImage now = informationLine();
        return !now.isNull() && now != twoOfThree;
    })) << "the count did not follow; screen "
        << session.saveScreenshot(QStringLiteral("lists-count-four")).toStdString();
    EXPECT_TRUE(shows("b")) << "the picture shown stays";
    // Taken away again, the line is the one of three files again.
    ASSERT_TRUE(QFile::remove(path("c.bmp")));
    EXPECT_TRUE(waitFor([&] { return informationLine() == twoOfThree; }))
        << "the count did not come back to three; screen "
        << session.saveScreenshot(QStringLiteral("lists-count-three")).toStdString();
    ASSERT_TRUE(write("c.bmp"));
    ASSERT_TRUE(waitFor([&] { return informationLine() != twoOfThree; }));
    // The file list as a person sees it: a, b (shown), c, d.
    session.mouseMove(pixelsOnScreen(10, 150));
    EXPECT_TRUE(waitFor([&] { return session.pixel(pixelsOnScreen(130, 250)) == fileListColour; }));
    session.saveScreenshot(QStringLiteral("lists-after-changes"));

    // Space reaches the new file; BackSpace from it the one before b.bmp,
    // whose entry left with it. Neither lands on the deleted file.
    session.key(QStringLiteral("space"));
    EXPECT_TRUE(waitUntilShown("c"));
    session.key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitUntilShown("a"));
    EXPECT_TRUE(noMessage())
        << "a message came; screen "
        << session.saveScreenshot(QStringLiteral("lists-message")).toStdString();
}

} // namespace
