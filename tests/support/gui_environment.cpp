/*
 * Gives a test binary one QGuiApplication, created in SetUp and destroyed in TearDown, on the
 * offscreen platform unless the environment names another.
 */
#include "support/gui_environment.h"

#include <QGuiApplication>
#include <memory>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QGuiApplication keeps referring to argc and argv, so they are members that outlive it.
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

} // namespace

::testing::Environment* NewGuiEnvironment() {
    return new GuiEnvironment;
}
