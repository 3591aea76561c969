#pragma once

// Child processes with pipes to talk to them.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Whether a child's standard error joins its output or stays the test's.
enum TErrorOutput { eoKeepErrors, eoMergeErrors };

// A child process whose standard input and output are pipes to the test.
class TChildProcess {
public:
    explicit TChildProcess(const std::vector<std::string>& argv, TErrorOutput errors = eoKeepErrors);
    ~TChildProcess(); // kills the child if it still runs
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    [[nodiscard]] int Pid() const { return FPid; }
    void Send(const std::string& text);
    void CloseInput();
    // The next line of output without its newline; nullopt at end of output or time-out.
    [[nodiscard]] std::optional<std::string>
    ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Everything written until the child closes its output.
    [[nodiscard]] std::string ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Kill();
    // The exit code, or 128 + signal for a child ended by a signal.
    int Wait();

private:
    int FPid = -1;
    int FInput = -1;
    int FOutput = -1;
    std::string FBuffered;
    bool FReaped = false;
    int FStatus = 0;
};

// Runs a program to its end: {exit code, standard output}.
struct TRunResult {
    int ExitCode;
    std::string Output;
};
[[nodiscard]] TRunResult RunToEnd(const std::vector<std::string>& argv, TErrorOutput errors = eoKeepErrors);

} // namespace testsupport
