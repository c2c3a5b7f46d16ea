#include "support/ErrorLines.h"

#include <gtest/gtest.h>

#include <mutex>

#include "engine/Log.h"

namespace TestSupport {
namespace {

struct Declaration {
    std::string text;
    int expected = -1;  // -1: at least one
    int seen = 0;
    int scope = 0;  // 0: until the test ends
    std::source_location where;
};

// What the running test declared and what it logged. Worker threads (downloads,
// timers) log too, hence the lock.
struct Ledger {
    std::mutex mutex;
    bool inTest = false;
    int nextScope = 1;
    std::vector<Declaration> declarations;
    std::vector<std::string> undeclared;
};

Ledger& State() {
    static Ledger ledger;
    return ledger;
}

void Record(const std::string& line) {
    Ledger& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.inTest) return;  // between tests nobody could be blamed for it
    // The latest declaration first: an inner guard sees its own lines.
    for (auto it = s.declarations.rbegin(); it != s.declarations.rend(); ++it) {
        if (line.find(it->text) != std::string::npos) {
            ++it->seen;
            return;
        }
    }
    s.undeclared.push_back(line);
}

void Declare(Declaration declaration) {
    Ledger& s = State();
    std::lock_guard lock(s.mutex);
    s.declarations.push_back(std::move(declaration));
}

// A failure of the declaration, at the place it was written.
void ReportMissing(const Declaration& d) {
    if (d.expected < 0) {
        ADD_FAILURE_AT(d.where.file_name(), static_cast<int>(d.where.line()))
            << "an error line containing \"" << d.text << "\" was declared, but none was logged";
    } else {
        ADD_FAILURE_AT(d.where.file_name(), static_cast<int>(d.where.line()))
            << d.expected << " error line(s) containing \"" << d.text << "\" were declared, but " << d.seen
            << " were logged";
    }
}

bool Met(const Declaration& d) { return d.expected < 0 ? d.seen > 0 : d.seen == d.expected; }

// Fails the running test for every undeclared line and every declaration not met, and
// starts the ledger afresh.
void Settle(bool skipped) {
    std::vector<Declaration> declarations;
    std::vector<std::string> undeclared;
    {
        Ledger& s = State();
        std::lock_guard lock(s.mutex);
        std::erase_if(s.declarations, [&](Declaration& d) {
            if (d.scope != 0) return false;  // a guard still alive settles when it goes
            declarations.push_back(std::move(d));
            return true;
        });
        undeclared.swap(s.undeclared);
    }
    for (const std::string& line : undeclared) {
        ADD_FAILURE() << "error line the test did not declare: " << line
                      << "\n  (a test that provokes it declares it: TestSupport::ExpectErrorLine)";
    }
    if (skipped) return;
    for (const Declaration& d : declarations) {
        if (!Met(d)) ReportMissing(d);
    }
}

class ErrorLineListener final : public ::testing::EmptyTestEventListener {
public:
    ErrorLineListener() {
        logListener = Engine::Log::AddListener([](Engine::LogLevel level, const std::string& line) {
            if (level == Engine::LogLevel::Error) Record(line);
        });
    }
    ~ErrorLineListener() override { Engine::Log::RemoveListener(logListener); }

    void OnTestStart(const ::testing::TestInfo&) override {
        Ledger& s = State();
        std::lock_guard lock(s.mutex);
        s.declarations.clear();
        s.undeclared.clear();
        s.inTest = true;
    }

    // Runs after the fixture is gone (its teardown may log too) and before the result
    // is printed: googletest calls the end of a test on the listeners in reverse order.
    void OnTestEnd(const ::testing::TestInfo& info) override {
        {
            std::lock_guard lock(State().mutex);
            State().inTest = false;
        }
        Settle(info.result() && info.result()->Skipped());
    }

private:
    int logListener = 0;
};

}  // namespace

void ExpectErrorLine(std::string text, std::source_location where) { Declare({std::move(text), -1, 0, 0, where}); }

void ExpectErrorLines(std::string text, int count, std::source_location where) {
    Declare({std::move(text), count, 0, 0, where});
}

ExpectedErrors::ExpectedErrors(std::initializer_list<std::string> list, std::source_location where) : texts(list) {
    Ledger& s = State();
    std::lock_guard lock(s.mutex);
    scope = s.nextScope++;
    for (const std::string& text : texts) s.declarations.push_back({text, -1, 0, scope, where});
}

ExpectedErrors::~ExpectedErrors() {
    std::vector<Declaration> mine;
    {
        Ledger& s = State();
        std::lock_guard lock(s.mutex);
        std::erase_if(s.declarations, [&](Declaration& d) {
            if (d.scope != scope) return false;
            mine.push_back(std::move(d));
            return true;
        });
    }
    for (const Declaration& d : mine) {
        if (!Met(d)) ReportMissing(d);
    }
}

int ExpectedErrors::Count(const std::string& text) const {
    Ledger& s = State();
    std::lock_guard lock(s.mutex);
    for (const Declaration& d : s.declarations) {
        if (d.scope == scope && d.text == text) return d.seen;
    }
    return 0;
}

void ReportErrorLine(const std::string& line) { Record(line); }

void CheckErrorLinesNow() { Settle(false); }

std::unique_ptr<::testing::TestEventListener> MakeErrorLineListener() { return std::make_unique<ErrorLineListener>(); }

}  // namespace TestSupport
