// The drive, folder and file lists on screen: a press anywhere in the
// folder list gives it the focus, also below its last folder and also when
// the press closes the drive list's open drop-down.

#include "x_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <ostream>

namespace {

using e2e::waitFor;

// The drive list's back colour: its field shows it while the list does not
// hold the focus (with the focus the current drive stands on the selection
// colour).
constexpr QRgb driveListColour = qRgb(192, 192, 255);

// A folder of a few levels only, so the folder list (the folder's
// ancestors and the folder) leaves an empty part below its last row.
class ListsOnScreen : public e2e::SamplesOnScreen {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        for (const char *name : { "a.bmp", "b.bmp" })
            ASSERT_TRUE(picture.save(QDir(folder.path()).filePath(QString::fromLatin1(name))));
        ASSERT_TRUE(session.launch(folder.path())) << session.error().toStdString();
        session.xdotool(
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), session.windowId() });
    }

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

    QTemporaryDir folder;
};

struct PressCase {
    const char *name;
    bool dropDownOpen; // the drive list's drop-down is open when the press comes
};

std::ostream &operator<<(std::ostream &out, const PressCase &c)
{
    return out << c.name;
}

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

} // namespace
