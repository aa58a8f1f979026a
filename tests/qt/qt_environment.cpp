// One QApplication for the whole test binary (offscreen platform, set by
// the test registration).

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "qt_tests";
        static char *argv[] = { name, nullptr };
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication *app_ = nullptr;
};

const auto *environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
