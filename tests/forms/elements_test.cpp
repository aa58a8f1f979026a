/*
 * Drives the form elements through their setters and checks what the getters, events and observers
 * then report. The tests run no event loop: a setter's effects are read right after the call, and
 * the timer is ticked by hand. The fixture gives each test its own services and window, to which
 * the elements are attached. Sizes of pictures are in pixels and sizes of elements in units of a
 * fifteenth of a pixel, so a picture 20 pixels wide makes a box 300 wide.
 */
#include "fakes.h"
#include "forms/forms.h"

#include <gtest/gtest.h>

using namespace forms;

namespace {

// QImage leaves the pixels of such an image uninitialised, so use it for sizes and identity, not
// for colours.
PicturePtr pictureOf(int w, int h)
{
    return std::make_shared<const Picture>(QImage(w, h, QImage::Format_RGB32));
}

class ElementModel : public ::testing::Test {
protected:
    fakes::Services services;
    Window window { services.runtime, QStringLiteral("W") };
};

TEST_F(ElementModel, PictureBoxTakesTheNaturalSizeOnlyWithStretchOff)
{
    PictureBox box(window, QStringLiteral("box"));
    box.move(0, 0, 960, 780);
    box.setPicture(pictureOf(20, 10));
    EXPECT_FLOAT_EQ(box.Width(), 300);
    EXPECT_FLOAT_EQ(box.Height(), 150);

    // The width of 1000 differs from the new picture's 40 x 15 = 600, so a box that wrongly took
    // the natural size would show.
    box.setStretch(true);
    box.setWidth(1000);
    box.setPicture(pictureOf(40, 40));
    EXPECT_FLOAT_EQ(box.Width(), 1000) << "a stretching box keeps its size";

    box.setStretch(false);
    // No picture is assigned here: the setter itself must apply the size of the picture already
    // held.
    EXPECT_FLOAT_EQ(box.Width(), 600) << "stretch going off gives the natural size";
    EXPECT_FLOAT_EQ(box.Height(), 600);
}

// A picture whose natural size is read apart (from a header) is laid out
// without its decode; each runs once, when first needed. A size that cannot
// be read leaves the decoded image's.
TEST_F(ElementModel, APictureWithItsSizeReadApartIsDecodedOnlyForItsPixels)
{
    // Both pictures below share the decode counter, which is why the last check expects 2 and not
    // 1.
    int decodes = 0, sizeReads = 0;
    const auto decode = [&decodes] {
        ++decodes;
        return QImage(20, 10, QImage::Format_RGB32);
    };
    const auto picture = std::make_shared<const Picture>(
        std::function<QImage()>(decode), std::function<QSize()>([&sizeReads] {
            ++sizeReads;
            return QSize(20, 10);
        }));
    EXPECT_EQ(sizeReads, 0) << "nothing read before it is laid out";
    PictureBox box(window, QStringLiteral("box"));
    box.setPicture(picture);
    EXPECT_FLOAT_EQ(box.Width(), 300);
    EXPECT_FLOAT_EQ(box.Height(), 150);
    EXPECT_EQ(picture->naturalSize(), QSize(20, 10));
    EXPECT_EQ(sizeReads, 1);
    EXPECT_EQ(decodes, 0) << "laid out by the size read";
    EXPECT_EQ(picture->image().size(), QSize(20, 10));
    EXPECT_EQ(picture->image().size(), QSize(20, 10));
    EXPECT_EQ(decodes, 1);

    const auto unreadable = std::make_shared<const Picture>(
        std::function<QImage()>(decode), std::function<QSize()>([] { return QSize(); }));
    // A default QSize is invalid, so the size has to come from decoding: 20 x 10 again, and one
    // decode more.
    EXPECT_EQ(unreadable->naturalSize(), QSize(20, 10));
    EXPECT_EQ(decodes, 2);
}

TEST_F(ElementModel, PictureAssignmentSharesThePicture)
{
    PictureBox a(window, QStringLiteral("a"));
    PictureBox b(window, QStringLiteral("b"));
    a.setPicture(pictureOf(5, 5));
    b.setPicture(a.Picture());
    // Compares the pointers, since a copy of equal size would not show sharing.
    EXPECT_EQ(a.Picture().get(), b.Picture().get());
}

TEST_F(ElementModel, GeometryIsStoredInSinglePrecision)
{
    PictureBox box(window, QStringLiteral("box"));
    box.setWidth(9000 / 1.13);
    // EXPECT_EQ asks for the exact float nearest to 9000 / 1.13; a width kept in double precision
    // would differ from it.
    EXPECT_EQ(box.Width(), float(9000 / 1.13));
    box.setLeft(-330.25);
    EXPECT_FLOAT_EQ(box.Left(), -330.25f);
}

TEST_F(ElementModel, ScrollBarAcceptsReversedRangesAndRaisesChangeForEveryNewValue)
{
    ScrollBar bar(window, QStringLiteral("S1"), ElementKind::VScrollBar);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 32767);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.LargeChange(), 1);

    std::vector<int> seen;
    // The handler reads Value() back, so the new value must be stored before Change is raised.
    bar.Change = [&] { seen.push_back(bar.Value()); };
    bar.setValue(5);
    bar.setValue(5);
    // With Min still 0 the range now runs from 0 to -19 and leaves 5 outside. Value is neither
    // clamped nor announced: 5 appears once in the list, from the first setValue(5), as the
    // repeated one raises nothing.
    bar.setMax(-19); // a new range that leaves Value outside it
    bar.setMin(1);
    EXPECT_EQ(bar.Value(), 5);
    bar.setValue(1);
    bar.setValue(-19);
    EXPECT_EQ(seen, (std::vector<int> { 5, 1, -19 }));
    // The range is now 1 to -19 with both ends allowed, so 2 and -20 are the nearest values
    // outside it.
    EXPECT_THROW(bar.setValue(2), RuntimeError);
    EXPECT_THROW(bar.setValue(-20), RuntimeError);
}

TEST_F(ElementModel, ComboBoxListIndexSelectsTheEntryAndSetsText)
{
    ComboBox combo(window, QStringLiteral("Combo1"));
    combo.setItems({ QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("100") });
    combo.setText(QStringLiteral("abc"));
    EXPECT_EQ(combo.ListIndex(), -1);
    combo.setListIndex(2);
    EXPECT_EQ(combo.Text(), QStringLiteral("100"));
    combo.setText(QStringLiteral("20"));
    EXPECT_EQ(combo.ListIndex(), 1) << "the position follows a text that is an entry";
    // Three entries have the positions 0 to 2, so 3 is the first one past the end. -1 means that
    // no entry matches, and -2 lies below that.
    EXPECT_THROW(combo.setListIndex(3), RuntimeError);
    EXPECT_THROW(combo.setListIndex(-2), RuntimeError);
}

TEST_F(ElementModel, HiddenFrameHidesItsContent)
{
    Frame outer(window, QStringLiteral("outer"));
    Frame inner(window, QStringLiteral("inner"));
    Label label(window, QStringLiteral("label"));
    inner.setContainer(&outer);
    label.setContainer(&inner);
    EXPECT_TRUE(label.effectivelyVisible());
    outer.setVisible(false);
    // Hiding a container leaves the label's own flag alone; the effective state has to look up
    // through both frames.
    EXPECT_TRUE(label.Visible());
    EXPECT_FALSE(label.effectivelyVisible());
}

TEST_F(ElementModel, TimerRaisesItsEventOnlyWhileEnabled)
{
    Timer timer(window, QStringLiteral("T"));
    int fired = 0;
    timer.TimerEvent = [&] { ++fired; };
    timer.setInterval(1000);
    timer.tick();
    timer.setEnabled(false);
    timer.tick();
    timer.setEnabled(true);
    timer.setInterval(0);
    timer.tick();
    // Of the three ticks the first alone counts: the second meets a disabled timer, the third an
    // enabled one whose interval is 0.
    EXPECT_EQ(fired, 1);
}

TEST_F(ElementModel, ObserversSeeEveryPropertyChangeBeforeTheSetterReturns)
{
    Label label(window, QStringLiteral("L"));
    std::vector<Property> seen;
    label.observe([&](Element &, Property p) { seen.push_back(p); });
    label.setCaption(QStringLiteral("x"));
    label.setLeft(10);
    label.setVisible(false);
    // Refresh changes no property, yet observers are told of it like a change.
    label.Refresh();
    EXPECT_EQ(seen,
        (std::vector<Property> {
            Property::Caption, Property::Geometry, Property::Visible, Property::Refresh }));
}

} // namespace
