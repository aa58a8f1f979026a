// Stepping through a folder of pictures with Space again and again keeps the
// resident memory where it was after the first pass: every load lets the
// previous picture go. (LeakSanitizer in the sanitizer build looks for the
// leaks themselves.)

#include "robustness_support.h"

#include <malloc.h>

namespace {

// Under the sanitizers the resident size means nothing; the steps run all
// the same, for LeakSanitizer to look at when the test binary ends.
constexpr int steps = 1000;
constexpr double allowedGrowth = 0.10;

class MemoryFlatness : public robustness::ViewerOnRealFiles {
protected:
    // The sample pictures of every kind the viewer shows, as `make run` opens them.
    int copySamples()
    {
        int copied = 0;
        const QString samples = QStringLiteral(LUMARVO_SOURCE_DIR "/samples");
        for (const std::string &name : robustness::pictureFilesIn(samples)) {
            copyFixture(
                samples + u'/' + QString::fromStdString(name), QByteArray::fromStdString(name));
            ++copied;
        }
        return copied;
    }

    // Space to the next file; from the last one, a press on the first.
    void step(Form1 &f)
    {
        if (f.File1.ListIndex() + 1 >= f.File1.ListCount())
            press(0);
        else
            f.HandleHotKey(vk::Space);
    }
};

TEST_F(MemoryFlatness, AThousandStepsWithSpaceKeepTheResidentSizeOfTheFirstPass)
{
    // glibc raises its mmap threshold the first time a large block is freed,
    // after which decoded pictures come from the heap and a few megabytes stay
    // there for good (a step of about 12 % in the second pass, then flat). A
    // fixed threshold lets the test see what the viewer holds, not that step.
    if (robustness::residentSizeIsMeaningful) {
        ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 128 * 1024), 1);
    }
    const int files = copySamples();
    ASSERT_GE(files, 5);
    Form1 &f = start();
    ASSERT_EQ(f.File1.ListCount(), files);

    press(0);
    for (int i = 1; i < files; ++i)
        step(f);
    const qint64 afterFirstPass = robustness::residentBytes();
    ASSERT_GT(afterFirstPass, 0);

    for (int i = files; i < steps; ++i)
        step(f);
    const qint64 atTheEnd = robustness::residentBytes();

    // Every file is a good picture, so no step may have failed.
    EXPECT_TRUE(s.messages.shown.empty())
        << (s.messages.shown.empty() ? "" : s.messages.shown[0].text.toStdString());
    if (!robustness::residentSizeIsMeaningful)
        return; // the sanitizer's quarantine keeps freed memory resident
    EXPECT_LE(double(atTheEnd), double(afterFirstPass) * (1 + allowedGrowth))
        << "resident " << afterFirstPass / 1024 << " KiB after the first pass, " << atTheEnd / 1024
        << " KiB after " << steps << " steps";
    RecordProperty("residentKiBAfterFirstPass", std::to_string(afterFirstPass / 1024));
    RecordProperty("residentKiBAfterAllSteps", std::to_string(atTheEnd / 1024));
}

} // namespace
