// The main of every test program: googletest with the error-line check (ErrorLines.h)
// in front of each test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ErrorLines.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Appended after the result printer, so it hears of a test's end first and its
    // failures are printed with the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(TestSupport::MakeErrorLineListener().release());
    return RUN_ALL_TESTS();
}
