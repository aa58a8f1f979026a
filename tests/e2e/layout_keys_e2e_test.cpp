// The hot keys under a Russian keyboard layout, on a real X server: the key
// that types с draws a new backdrop colour and the one that types а
// switches fit mode, as C and F do; the layout can change while the program
// runs; a focused file list still searches by the Russian letter typed.

#include "x_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <ostream>

namespace {

constexpr int framePixels = 4; // the 60-twip sizing frame

using e2e::waitFor;

class RussianLayoutOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            GTEST_SKIP() << "not installed: setxkbmap";
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        // Арбуз is a large picture (1600 x 1067), the first in the list.
        const QDir samples(QStringLiteral(LUMARVO_SAMPLES_DIR));
        ASSERT_TRUE(QFile::copy(samples.filePath(QStringLiteral("Mountain Lake.jpg")),
            folder.filePath(QStringLiteral("Арбуз.jpg"))));
        ASSERT_TRUE(QFile::copy(samples.filePath(QStringLiteral("Balloons.bmp")),
            folder.filePath(QStringLiteral("Жук.bmp"))));
        ASSERT_TRUE(QFile::copy(samples.filePath(QStringLiteral("Pinwheel.gif")),
            folder.filePath(QStringLiteral("Яблоко.gif"))));
        ASSERT_TRUE(session.setKeyboardLayout(QStringLiteral("ru")));
        ASSERT_TRUE(session.launch(folder.path())) << session.error().toStdString();
        session.activateWindow();
        origin = session.windowGeometry().topLeft() + QPoint(framePixels, framePixels);
    }

    QRgb pixelAt(int x, int y) const { return session.screenshot().pixel(origin + QPoint(x, y)); }
    // A pixel of the bare backdrop: below the splash, right of the arrow.
    QRgb backdrop() const { return pixelAt(300, 250); }

    e2e::XSession session;
    QTemporaryDir folder;
    QPoint origin; // the drawing area's top-left on the screen
};

TEST_F(RussianLayoutOnScreen, TheKeysOfCAndFDrawABackdropAndShrinkThePicture)
{
    const QRgb first = backdrop();
    session.key(QStringLiteral("Cyrillic_es")); // the C key
    ASSERT_TRUE(waitFor([&] { return backdrop() != first; }))
        << "the C key (с) drew no new backdrop colour";
    const QRgb colour = backdrop();

    // The large picture at its natural size covers the whole window.
    session.mouseMove(origin + QPoint(450, 200)); // away from the hot strip
    session.key(QStringLiteral("space"));
    ASSERT_TRUE(waitFor([&] { return pixelAt(520, 150) != colour && pixelAt(20, 150) != colour; }))
        << "the large picture did not show";
    session.saveScreenshot(QStringLiteral("layout-ru-natural"));

    // The F key (а): fit mode shrinks it to the window height, 447 pixels
    // wide, so the backdrop shows beside it again.
    session.key(QStringLiteral("Cyrillic_a"));
    ASSERT_TRUE(waitFor([&] { return pixelAt(530, 150) == colour; }))
        << "the F key (а) did not shrink the picture";
    session.saveScreenshot(QStringLiteral("layout-ru-fit"));

    // Back to the US layout while the program runs: the next key goes by it.
    ASSERT_TRUE(session.setKeyboardLayout(QStringLiteral("us")));
    session.key(QStringLiteral("f"));
    ASSERT_TRUE(waitFor([&] { return pixelAt(530, 150) != colour; }))
        << "F under the US layout did not switch fit mode off";
    // And to Russian again.
    ASSERT_TRUE(session.setKeyboardLayout(QStringLiteral("ru")));
    session.key(QStringLiteral("Cyrillic_a"));
    EXPECT_TRUE(waitFor([&] { return pixelAt(530, 150) == colour; }))
        << "after switching back, the F key (а) did not shrink the picture";
}

// Type-ahead in the focused file list: a Russian letter finds the first
// name that starts with it, whether or not its key is a hot key (а is the F
// key, ж has no hot key).
struct TypeAhead {
    const char *from; // the key that makes the start row current: Home or End
    const char *letter; // in xdotool's spelling
    int row; // the row found, 0 Арбуз, 1 Жук, 2 Яблоко
};

std::ostream &operator<<(std::ostream &out, const TypeAhead &t)
{
    return out << t.from << " then " << t.letter;
}

class TypeAheadUnderRussian : public RussianLayoutOnScreen,
                              public ::testing::WithParamInterface<TypeAhead> {
protected:
    // The middle of the file list's highlighted row, in drawing-area pixels
    // down a column right of the names; nothing when no row is highlighted.
    std::optional<int> highlightedRowY() const
    {
        const QImage shot = session.screenshot();
        int top = -1, bottom = -1;
        for (int y = 30; y < 200; ++y) {
            const QRgb c = shot.pixel(origin + QPoint(120, y));
            if (qBlue(c) > qRed(c) + 60) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top < 0)
            return std::nullopt;
        return (top + bottom) / 2;
    }
    bool highlightNear(int y) const
    {
        const auto now = highlightedRowY();
        return now && std::abs(*now - y) <= 2;
    }
};

TEST_P(TypeAheadUnderRussian, FindsTheNameByTheLetterTyped)
{
    const TypeAhead &t = GetParam();
    // Straight from where the pointer starts onto the hot strip: the file
    // panel comes and stays (the pointer never crossed the bare window).
    session.mouseMove(origin + QPoint(20, 150));
    ASSERT_TRUE(waitFor([&] {
        const QRgb c = pixelAt(120, 180); // the empty lower part of the list
        return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 180;
    })) << "the file panel did not come";

    // Tab until the list holds the focus: Home and End then move its row.
    std::optional<int> first, last;
    for (int tabs = 0; tabs < 4 && !last; ++tabs) {
        session.key(QStringLiteral("Tab"));
        session.key(QStringLiteral("Home"));
        // The program has taken the keys (and painted) before the short look:
        // on a loaded machine the look alone could end before the paint.
        ASSERT_TRUE(session.sync()) << "the program did not answer";
        if (!waitFor([&] { return highlightedRowY().has_value(); }, 1000))
            continue;
        first = highlightedRowY();
        session.key(QStringLiteral("End"));
        ASSERT_TRUE(session.sync()) << "the program did not answer";
        if (waitFor([&] { return highlightedRowY() > first; }, 1000))
            last = highlightedRowY();
    }
    ASSERT_TRUE(first && last) << "the file list took no focus";
    const int rowY[] = { *first, (*first + *last) / 2, *last };

    session.key(QString::fromLatin1(t.from));
    ASSERT_TRUE(waitFor([&] { return highlightNear(rowY[QByteArray(t.from) == "Home" ? 0 : 2]); }));
    session.key(QString::fromLatin1(t.letter));
    EXPECT_TRUE(waitFor([&] { return highlightNear(rowY[t.row]); }))
        << "the highlight is at y " << highlightedRowY().value_or(-1) << ", not " << rowY[t.row];
    session.saveScreenshot(QStringLiteral("layout-ru-type-ahead-%1").arg(t.letter));
}

INSTANTIATE_TEST_SUITE_P(Letters, TypeAheadUnderRussian,
    ::testing::Values(
        TypeAhead { "Home", "Cyrillic_zhe", 1 }, TypeAhead { "End", "Cyrillic_a", 0 }));

} // namespace
