#include <gtest/gtest.h>

#include <QApplication>

#include "AppTestSupport.h"
#include "app/ControlRegistry.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests never need a display; test discovery runs them without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Device pages make profile lists and profiles: never in the real data folder.
    CTempFolder data;
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    QApplication app(argc, argv);
    RegisterControlClasses();
    return RUN_ALL_TESTS();
}
