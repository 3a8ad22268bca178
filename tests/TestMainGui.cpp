#include <QApplication>
#include <gtest/gtest.h>

// Suites that build windows get a widget application; ctest runs them on the offscreen platform.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
