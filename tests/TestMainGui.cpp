#include "platform/EventDispatcher.h"

#include <QApplication>
#include <gtest/gtest.h>

// Suites that build windows get a widget application, on the offscreen platform unless another
// is asked for: test discovery runs the suite outside ctest's environment, without a display.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ovd::UseUnixEventDispatcher();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
