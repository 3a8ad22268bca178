#include "platform/EventDispatcher.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Every suite gets a Qt application object so that events, timers and codecs work as in the program,
// on the program's event dispatcher.
int main(int argc, char** argv)
{
    ovd::UseUnixEventDispatcher();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
