// Error lines cannot hide: every error line logged while a test runs fails that test,
// unless the test declared it. A test that provokes an error on purpose declares a part
// of the line's text; a declaration that no line matched fails the test too, so a
// declaration cannot outlive the error it was written for.
//
//     TestSupport::ExpectErrorLine("Config file:");          // until the test ends
//     { TestSupport::ExpectedErrors guard{"not Find"}; ... } // while the guard lives
//
// The tests' own main (TestMain.cpp) installs the check for every test program. Error
// lines of a game process a test runs (GameProcess.h) are checked the same way.
#pragma once

#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace testing {
class TestEventListener;
}

namespace TestSupport {

// The running test logs at least one error line containing `text`; all such lines are
// accepted until the test ends.
void ExpectErrorLine(std::string text, std::source_location where = std::source_location::current());
// The running test logs exactly `count` error lines containing `text`.
void ExpectErrorLines(std::string text, int count, std::source_location where = std::source_location::current());

// Declarations for a scope: an error line containing one of the texts is accepted while
// the guard lives; when it goes, each text must have matched at least one line.
class ExpectedErrors {
public:
    ExpectedErrors(std::initializer_list<std::string> texts,
                   std::source_location where = std::source_location::current());
    ~ExpectedErrors();
    ExpectedErrors(const ExpectedErrors&) = delete;
    ExpectedErrors& operator=(const ExpectedErrors&) = delete;

    // Lines matched so far by the declaration of `text`.
    int Count(const std::string& text) const;

private:
    int scope;
    std::vector<std::string> texts;
};

// An error line that did not go through this process's log (a child process's stderr),
// checked like a logged one.
void ReportErrorLine(const std::string& line);

// Checks now what the end of the running test checks, and starts afresh (for the tests
// of the check itself).
void CheckErrorLinesNow();

// The googletest listener behind all this; the tests' main appends it.
std::unique_ptr<::testing::TestEventListener> MakeErrorLineListener();

}  // namespace TestSupport
