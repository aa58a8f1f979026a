// File names as bytes: how they are shown and how a path made from them
// opens the same folder again; and which names a file-list pattern takes.

#include "forms/lists.h"

#include <gtest/gtest.h>

namespace {

// The label only names the test. The bytes are the name as stored on disk, and shown is what the
// user should read.
struct NameCase {
    const char *label;
    QByteArray bytes;
    QString shown;
};

class NativeNames : public testing::TestWithParam<NameCase> { };

// A path must give back exactly the bytes it was made from, even when they aren't valid UTF-8. The
// readable forms are for display, and a whole path must read the same as its folder followed by
// the readable name.
TEST_P(NativeNames, ShownReadablyAndCarriedExactlyInAPath)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(forms::readableName(c.bytes), c.shown);
    const QString path = forms::pathFromNativeName("/pics/" + c.bytes);
    EXPECT_EQ(forms::nativeNameFromPath(path), "/pics/" + c.bytes);
    EXPECT_EQ(forms::readablePath(path), QStringLiteral("/pics/") + c.shown);
}

const QString fffd(QChar::ReplacementCharacter);

// Each invalid byte becomes its own replacement character: the two bytes of the overlong slash
// show as two, the three of the encoded surrogate as three. In the cut sequence 0xd0 expects a
// continuation byte and meets a dot, so only 0xd0 is replaced and the dot stays.
INSTANTIATE_TEST_SUITE_P(Names, NativeNames,
    testing::Values(NameCase { "ascii", "a.gif", QStringLiteral("a.gif") },
        NameCase {
            "cyrillic", QStringLiteral("Фото 1.jpg").toUtf8(), QStringLiteral("Фото 1.jpg") },
        NameCase {
            "astral", QStringLiteral("\U0001F600.gif").toUtf8(), QStringLiteral("\U0001F600.gif") },
        NameCase { "latin1", "caf\xe9.bmp", QStringLiteral("caf") + fffd + QStringLiteral(".bmp") },
        NameCase { "two bad bytes", "\xff\xfe.ico", fffd + fffd + QStringLiteral(".ico") },
        NameCase {
            "cut sequence", "a\xd0.gif", QStringLiteral("a") + fffd + QStringLiteral(".gif") },
        NameCase { "overlong slash", "\xc0\xaf.gif", fffd + fffd + QStringLiteral(".gif") },
        NameCase {
            "encoded surrogate", "\xed\xa0\x80.gif", fffd + fffd + fffd + QStringLiteral(".gif") },
        // Bidirectional controls would show the name reordered ("pmb.exe.jpg"
        // for the first): they are written out, and the name reads as stored.
        NameCase { "right to left override", QStringLiteral("\u202Egpj.exe.bmp").toUtf8(),
            QStringLiteral("<U+202E>gpj.exe.bmp") },
        NameCase { "isolate and mark", QStringLiteral("a\u2067b\u2069\u200F.gif").toUtf8(),
            QStringLiteral("a<U+2067>b<U+2069><U+200F>.gif") },
        NameCase { "arabic letter mark", QStringLiteral("x\u061C.ico").toUtf8(),
            QStringLiteral("x<U+061C>.ico") },
        // Right-to-left letters are text, not controls: shown as they are.
        NameCase { "hebrew", QStringLiteral("\u05E9\u05DC\u05D5\u05DD.jpg").toUtf8(),
            QStringLiteral("\u05E9\u05DC\u05D5\u05DD.jpg") }),
    [](const testing::TestParamInfo<NameCase> &info) {
        // Test names may hold only letters, digits and underscores, so "two bad bytes" becomes
        // "two_bad_bytes".
        std::string name = info.param.label;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(NativeNames, TwoBadSpellingsStayApartInPaths)
{
    // Both show as "?.gif" with a replacement character, but open different files.
    const QString a = forms::pathFromNativeName("\xe9.gif");
    const QString b = forms::pathFromNativeName("\xe8.gif");
    // Two different paths can read alike, so the readable form can't serve to open a file or to
    // tell two entries apart.
    EXPECT_NE(a, b);
    EXPECT_EQ(forms::readablePath(a), forms::readablePath(b));
}

struct PatternCase {
    const char *name;
    const char *pattern;
    bool listed;
};

class FilePattern : public testing::TestWithParam<PatternCase> { };

// Alternatives are separated by semicolons, and a name is listed when any one of them matches.
const char *const viewerPattern = "*.ico;*.cur;*.gif;*.jpg;*.bmp;*.dib;*.wmf;*.emf;*.jpeg";

// Both texts are decoded as UTF-8 because one of the names is Cyrillic.
TEST_P(FilePattern, Matches)
{
    const PatternCase &c = GetParam();
    EXPECT_EQ(
        forms::matchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.listed)
        << c.name << " against " << c.pattern;
}

// Letter case is ignored on both sides, and a pattern must cover the whole name, so "photo.jpgx"
// fails. "*.*" takes even README, which has no dot, while "?" stands for exactly one character:
// "a?.gif" takes a1.gif but not a12.gif. Spaces around an alternative don't count, and empty
// alternatives match nothing. "*x*x*" needs two separate x's, which aXb lacks.
INSTANTIATE_TEST_SUITE_P(Names, FilePattern,
    testing::Values(PatternCase { "Photo.JPEG", viewerPattern, true },
        PatternCase { "photo.jpeg", viewerPattern, true },
        PatternCase { "a.Gif", viewerPattern, true },
        PatternCase { "ФОТО.JPG", viewerPattern, true },
        PatternCase { ".hidden.bmp", viewerPattern, true },
        PatternCase { "drawing.emf", viewerPattern, true },
        PatternCase { "notes.txt", viewerPattern, false },
        PatternCase { "photo.jpg.txt", viewerPattern, false },
        PatternCase { "photo.jpgx", viewerPattern, false },
        PatternCase { "jpg", viewerPattern, false }, PatternCase { "a.gif", "*.GIF", true },
        PatternCase { "README", "*.*", true }, PatternCase { "a.b", "*.*", true },
        PatternCase { "a1.gif", "a?.gif", true }, PatternCase { "a12.gif", "a?.gif", false },
        PatternCase { "x.gif", " *.bmp ; *.gif ", true }, PatternCase { "x.gif", ";;", false },
        PatternCase { "aXbXc", "*x*x*", true }, PatternCase { "aXb", "*x*x*", false }));

} // namespace
