/*
 * Starts a program with pipes for its standard input and output, with standard error optionally
 * merged into output. Tests send input, close it, read lines with a deadline and collect the exit
 * status; the destructor closes input, kills a child not yet reaped and closes the output pipe.
 * RunToEnd wraps this for a program that runs to completion.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

TChildProcess::TChildProcess(const std::vector<std::string>& argv, TErrorOutput errors) {
    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's ends out of the child; the dup2 actions put the child's
    // ends on 0, 1 and optionally 2, where the flag no longer applies.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    if (errors == eoMergeErrors)
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn takes args[0] as the program's path, without a PATH search.
    const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    FInput = input[1];
    FOutput = output[0];
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    FPid = pid;
}

TChildProcess::~TChildProcess() {
    CloseInput();
    if (!FReaped)
        Kill();
    if (FOutput >= 0)
        ::close(FOutput);
}

void TChildProcess::Send(const std::string& text) {
    [[maybe_unused]] const ssize_t written = ::write(FInput, text.data(), text.size());
}

void TChildProcess::CloseInput() {
    if (FInput >= 0)
        ::close(FInput);
    FInput = -1;
}

// Returns a buffered line first, without its newline; otherwise it polls for what is left of the
// timeout and reads more. A timeout, a poll error or end of file gives nullopt and keeps any
// partial line buffered.
std::optional<std::string> TChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const std::size_t newline = FBuffered.find('\n');
        if (newline != std::string::npos) {
            std::string line = FBuffered.substr(0, newline);
            FBuffered.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{FOutput, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(FOutput, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        FBuffered.append(chunk, static_cast<std::size_t>(got));
    }
}

// The timeout applies to each line; the trailing text without a newline is appended at the end.
std::string TChildProcess::ReadAll(std::chrono::milliseconds timeout) {
    std::string all;
    while (auto line = ReadLine(timeout))
        all += *line + "\n";
    all += FBuffered;
    FBuffered.clear();
    return all;
}

void TChildProcess::Kill() {
    if (FPid > 0 && !FReaped) {
        ::kill(FPid, SIGKILL);
        Wait();
    }
}

int TChildProcess::Wait() {
    if (!FReaped) {
        while (::waitpid(FPid, &FStatus, 0) < 0 && errno == EINTR) {
        }
        FReaped = true;
    }
    // The exit code, or 128 plus the signal number, so a SIGKILL gives 137.
    return WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : 128 + WTERMSIG(FStatus);
}

TRunResult RunToEnd(const std::vector<std::string>& argv, TErrorOutput errors) {
    TChildProcess child(argv, errors);
    // Input is closed first so a child reading it sees end of file, and the output is read before
    // Wait so a full pipe cannot hold the child up.
    child.CloseInput();
    std::string output = child.ReadAll();
    return {child.Wait(), std::move(output)};
}

} // namespace testsupport
