#include "qt/qt_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <set>

namespace {

TEST(ClockRandom, DrawsInTheHalfOpenUnitRange)
{
    qtui::ClockRandom random;
    double low = 1, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const double v = random.next();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 0.001);
    EXPECT_GT(high, 0.999);
}

TEST(ClockRandom, ReseedsInQuickSuccessionGiveDifferentSequences)
{
    qtui::ClockRandom random;
    std::set<double> firstDraws;
    for (int i = 0; i < 50; ++i) {
        random.randomize();
        firstDraws.insert(random.next());
    }
    EXPECT_EQ(firstDraws.size(), 50u);
}

// A title longer than the text (the zoom and drive messages) is shown whole:
// the box is wider than the title set in the bold font the title bar uses.
struct BoxCase {
    const char *name, *text, *title;
};

class MessageBoxWidth : public ::testing::TestWithParam<BoxCase> { };

TEST_P(MessageBoxWidth, LeavesRoomForTheWholeTitle)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString title = QString::fromUtf8(GetParam().title);
    int boxWidth = -1, titleWidth = 0;
    // Runs inside the box's own event loop, once the box is shown and sized.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        boxWidth = box->width();
        box->accept();
    });
    qtui::QtMessageBox messages;
    messages.exclamation(text, title);
    ASSERT_GT(boxWidth, 0) << "no message box came up";
    EXPECT_GT(boxWidth, titleWidth + 60);
}

// A folder or file name is shown as the characters it has: markup in it
// neither draws a picture nor pushes the OK button off the screen.
TEST(MessageBoxText, ShowsMarkupInANameAsPlainText)
{
    const QString text
        = QStringLiteral("Папка «<img width=3000 height=2000 src=q><b>x</b>» не открывается");
    QString shown;
    QSize size;
    bool plain = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().contains(QStringLiteral("Папка"))) {
                shown = label->text();
                plain = label->textFormat() == Qt::PlainText;
            }
        }
        size = box->size();
        box->accept();
    });
    qtui::QtMessageBox messages;
    messages.exclamation(text, QStringLiteral("Ошибка !"));
    EXPECT_EQ(shown, text);
    EXPECT_TRUE(plain);
    EXPECT_LT(size.width(), 1000);
    EXPECT_LT(size.height(), 400);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Messages, MessageBoxWidth, ::testing::Values(
    BoxCase{"Drive", "Диск A:\r\nотсутствует.", "Супер Критическая Ошибка - можно идти и вешаться !"},
    BoxCase{"Zoom",  "Допущена ошибка при масштабировании изображения\r\nДопустимые параметры масштабирования: от 1 до 426 %",
                     "Супер Критическая Ошибка - можно идти и топиться !"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
