#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// Every test program runs inside a Qt application (network replies, painting
// and widgets need one), off-screen unless told otherwise.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
