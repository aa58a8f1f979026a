#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace {

class StartUp : public ::testing::Test {
protected:
    fakes::Services services;
    Form1 form{services.runtime};
};

TEST_F(StartUp, BackdropColourIsDrawnRedBlueGreenAfterReseeding)
{
    services.random.values = {0.5, 0.25, 0.999};
    form.X13_Click();
    EXPECT_EQ(services.random.reseeds, 1);
    // red 128 from the first draw, blue 64 from the second, green 255 from the third
    EXPECT_EQ(form.BackColor(), forms::rgb(128, 255, 64));
}

} // namespace
