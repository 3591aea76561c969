/*
 * Runs the rdimg program as a child process for the tests and moves its files in and out of
 * memory. RunRdimg starts the binary at RDIMG_PATH with the caller's arguments and sends its
 * stdout and stderr to two files in one scratch folder that the whole test process shares. It then
 * waits for the child, up to a time limit, and reads both files back. The other helpers read and
 * write files, pull the IHDR data out of a PNG, and build the header rdimg writes for 8-bit RGBA
 * PAM images. Every run writes to the same two file names, so runs must follow one another rather
 * than overlap.
 */
#include "RdimgRun.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/png/PngImageTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rdimg_test {

namespace {

// Generous: the sanitizer build is slow, and a hang must still end.
constexpr auto TimeLimit = std::chrono::seconds(120);

// The exit code once the child ends, killing it after the time limit.
int WaitFor(pid_t pid) {
    // The deadline is on the steady clock, so a change of the wall clock cannot shorten or stretch
    // the limit.
    const auto deadline = std::chrono::steady_clock::now() + TimeLimit;
    int status = 0;
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the child is still running, which lets the loop
        // test the deadline between polls.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // A child ended by a signal rather than by exit gives -1, the same value as a waitpid
        // failure or a timeout.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The blocking wait after SIGKILL reaps the killed child, so no zombie process is left
            // behind.
            waitpid(pid, &status, 0);
            return -1;
        }
        // Polling every 2 ms keeps the delay after the child ends short without spinning the
        // processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

const std::string& ScratchDir() {
    // The static folder is created on the first call, and every later call returns that same path
    // for the rest of the process.
    static const testsupport::TTempDir dir;
    return dir.Path();
}

std::string ScratchPath(const std::string& name) {
    return ScratchDir() + "/" + name;
}

TRdimgRun RunRdimg(const std::vector<std::string>& args) {
    const std::string outPath = ScratchPath("stdout.txt");
    const std::string errPath = ScratchPath("stderr.txt");
    std::vector<std::string> argv{RDIMG_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn needs a null-terminated array of mutable char pointers; these point into argv's
    // strings, so argv must outlive the spawn call.
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens these files with O_TRUNC, so output left over from an earlier run never
    // mixes into this one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    TRdimgRun run;
    // posix_spawn reports failure through its return value rather than errno; in that case only
    // Err is set, and ExitCode keeps whatever TRdimgRun gives it.
    if (rc != 0) {
        run.Err = "cannot start " + argv[0];
        return run;
    }
    run.ExitCode = WaitFor(pid);
    // The files are read only after the child has ended or been killed, so they hold all the
    // output it wrote.
    run.Out = testsupport::ReadTextFile(outPath);
    run.Err = testsupport::ReadTextFile(errPath);
    return run;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    const std::string text = testsupport::ReadTextFile(path);
    return {text.begin(), text.end()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Gives an empty vector when the PNG has no IHDR chunk, so callers check the size before indexing
// into it.
std::vector<std::uint8_t> IhdrOf(const std::vector<std::uint8_t>& png) {
    const auto chunks = skin::pngtest::ChunksOf(png);
    const skin::pngtest::TFileChunk* ihdr = skin::pngtest::FindFileChunk(chunks, "IHDR");
    return ihdr ? ihdr->Data : std::vector<std::uint8_t>{};
}

// For width 3 and height 2 this gives "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE
// RGB_ALPHA\nENDHDR\n"; the pixel bytes follow directly after it.
std::string RgbaPamHeader(std::uint32_t width, std::uint32_t height) {
    return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
           "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
}

} // namespace rdimg_test
