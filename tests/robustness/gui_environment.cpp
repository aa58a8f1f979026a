// Metafiles draw their text with QFont, which needs a QGuiApplication; the
// tests here run every picture kind, so one exists for the whole run.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "robustness";
    char *argv_[2] = { name_, nullptr };
    std::unique_ptr<QGuiApplication> application_;
};

[[maybe_unused]] testing::Environment *const guiEnvironment
    = testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace
