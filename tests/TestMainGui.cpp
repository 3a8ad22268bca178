#include "i18n/forms/ModalSafety.h"
#include "platform/EventDispatcher.h"

#include <QApplication>
#include <gtest/gtest.h>

// Suites that build windows get a widget application, on the offscreen platform unless another
// is asked for: test discovery runs the suite outside ctest's environment, without a display. A
// message box that no answer waits for fails its case at once instead of holding it.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ovd::UseUnixEventDispatcher();
    QApplication app(argc, argv);
    ovd::test::InstallUnexpectedBoxCheck(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
