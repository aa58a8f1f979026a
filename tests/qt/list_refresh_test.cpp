// The lists on screen when their folder changes on disk: read again for the
// same folder, with the same entry current, they keep the rows the user
// scrolled to; another current entry is scrolled into view, another folder
// starts at the top.

#include "presenter_fixture.h"

#include <QListView>
#include <QScrollBar>

namespace {

// /pics with 300 pictures, far more rows than the list shows; the first is
// current.
class ListRefresh : public PresenterTest {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 300; ++i)
            services.files.addFile(QStringLiteral("/pics/p%1.gif").arg(i, 3, 10, QChar(u'0')));
        services.files.addFile(QStringLiteral("/other/o.gif"));
        services.files.setCurrentFolder(QStringLiteral("/pics"));
        PresenterTest::SetUp();
        presenter->run([this] {
            form->X2.setVisible(true);
            form->File1.setListIndex(0);
        });
        QApplication::processEvents();
    }

    QScrollBar &scroll() const
    {
        return *static_cast<QListView &>(widget(form->File1)).verticalScrollBar();
    }
};

TEST_F(ListRefresh, AFileCopiedInKeepsTheRowsInView)
{
    ASSERT_GT(scroll().maximum(), 100) << "the list scrolls";
    scroll().setValue(100);
    services.files.addFile(QStringLiteral("/pics/p999.gif"));
    EXPECT_TRUE(services.files.reportChange());
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QListView &>(widget(form->File1)).model()->rowCount(), 301);
    EXPECT_EQ(scroll().value(), 100) << "the current entry, at the top, stays out of view";
}

TEST_F(ListRefresh, AFileRemovedBeforeTheCurrentOneLeavesTheRowsWhereTheUserScrolledThem)
{
    presenter->run([this] { form->File1.setListIndex(299); });
    QApplication::processEvents();
    const int atTheEnd = scroll().value();
    ASSERT_GT(atTheEnd, 100);
    scroll().setValue(0);
    // The same entry current, at another row: the user's rows stay.
    services.files.removeFile(QStringLiteral("/pics/p000.gif"));
    EXPECT_TRUE(services.files.reportChange());
    QApplication::processEvents();
    EXPECT_EQ(form->File1.ListIndex(), 298);
    EXPECT_EQ(scroll().value(), 0);
}

TEST_F(ListRefresh, AnotherFolderStartsAtTheTop)
{
    scroll().setValue(100);
    presenter->run([this] { form->Dir1.setPath(QStringLiteral("/other")); });
    QApplication::processEvents();
    EXPECT_EQ(scroll().value(), 0);
}

} // namespace
