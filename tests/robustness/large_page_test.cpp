// A metafile page far larger than a picture held whole (12047 x 15591 pixels
// at 96 an inch, 750 MB as pixels) pressed in the file list: shown at its
// natural size, described by it in the information line, in bounded time and
// within the memory of the reduced picture that stands in for it (its parts
// are drawn as the window shows them). Run in a process of its own by CTest,
// so the peak resident size is this case's.

#include "robustness_support.h"

#include <chrono>

namespace {

// Guards against a hang or a burst of memory only; the speed is measured in bench/.
constexpr auto answerLimit = std::chrono::seconds(30);
constexpr qint64 memorySlack = qint64(64) << 20;
constexpr qint64 standInBytes = qint64(2048) * 2048 * 4;

class LargePage : public robustness::ViewerOnRealFiles { };

TEST_F(LargePage, OpensAtItsNaturalSizeWithinTheMemoryOfItsStandIn)
{
    copyFixture(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/large/page.emf"), "page.emf");
    Form1 &f = start();
    ASSERT_EQ(f.File1.ListCount(), 1);

    const bool canMeasurePeak
        = robustness::residentSizeIsMeaningful && robustness::resetPeakResident();
    const qint64 before = canMeasurePeak ? robustness::peakResidentBytes() : 0;
    const auto start = std::chrono::steady_clock::now();
    const robustness::HangGuard guard(60, "page.emf");
    press(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, answerLimit);

    EXPECT_TRUE(s.messages.shown.empty());
    ASSERT_TRUE(f.Image1.Picture());
    EXPECT_EQ(f.Image1.Picture()->naturalSize(), QSize(12047, 15591));
    EXPECT_EQ(f.Image1.Width(), float(12047 * 15));
    EXPECT_EQ(f.Image1.Height(), float(15591 * 15));
    EXPECT_EQ(f.Label1.Caption(), QStringLiteral(" 1 / 1 [ 12047 | 15591 px]"));
    EXPECT_TRUE(f.S1.Max() > 1) << "a page taller than the window pans";
    if (canMeasurePeak) {
        EXPECT_LE(robustness::peakResidentBytes() - before, standInBytes + memorySlack)
            << "peak " << ((robustness::peakResidentBytes() - before) >> 20) << " MiB";
    }
}

} // namespace
