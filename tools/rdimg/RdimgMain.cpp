// rdimg: the PNG command-line tool for skin authors and tests.

#include "RdimgCommands.h"
#include "RdimgError.h"
#include "RdimgOptions.h"
#include "skin/imaging/PngStrictMode.h"

#include <iostream>
#include <map>
#include <new>

namespace {

// Parses first, so a usage error throws before anything is read or written.
int Run(const std::vector<std::string>& args) {
    const rdimg::TRdimgOptions options = rdimg::ParseRdimgArgs(args);
    if (options.Help) {
        std::cout << rdimg::RdimgHelp(options.Command);
        return rdimg::ecOk;
    }
    // A damaged checksum or compressed stream is an error here, not the
    // quietly blank picture a running skin would show.
    skin::SetPngStrictChecks(true);
    using TRunner = void (*)(const rdimg::TRdimgOptions&);
    // Commands that print to stdout are dispatched apart below; the rest take only options. With
    // no runner found, nothing runs and the flush below decides the result.
    static const std::map<rdimg::TCommand, TRunner> runners = {
        {rdimg::cmdDecode, rdimg::RunDecode},
        {rdimg::cmdEncode, rdimg::RunEncode},
        {rdimg::cmdCopy, rdimg::RunCopy},
        {rdimg::cmdDraw, rdimg::RunDraw},
        {rdimg::cmdScale, rdimg::RunScale},
        {rdimg::cmdResize, rdimg::RunResize},
        {rdimg::cmdNine, rdimg::RunNine},
        {rdimg::cmdBlur, rdimg::RunBlur},
        {rdimg::cmdGray, rdimg::RunGray},
        {rdimg::cmdTurn, rdimg::RunTurn},
        {rdimg::cmdPremultiply, rdimg::RunPremultiply},
        {rdimg::cmdUnpremultiply, rdimg::RunUnpremultiply},
        {rdimg::cmdSet, rdimg::RunSet},
        {rdimg::cmdText, rdimg::RunText},
    };
    if (options.Command == rdimg::cmdInfo)
        rdimg::RunInfo(options, std::cout);
    else if (options.Command == rdimg::cmdRdg)
        rdimg::RunRdg(options, std::cout);
    else if (options.Command == rdimg::cmdHtml)
        rdimg::RunHtml(options, std::cout);
    else if (const auto runner = runners.find(options.Command); runner != runners.end())
        runner->second(options);
    // A failed write to stdout, such as a closed pipe, shows up only after the flush and gives
    // ecFile.
    std::cout.flush();
    return std::cout ? rdimg::ecOk : rdimg::ecFile;
}

} // namespace

// Maps failures to exit codes: TRdimgError carries its own code, while out-of-memory and other
// standard exceptions give ecInternal.
int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const rdimg::TRdimgError& e) {
        std::cerr << "rdimg: " << e.what() << '\n';
        return e.Code();
    } catch (const std::bad_alloc&) {
        std::cerr << "rdimg: out of memory\n";
        return rdimg::ecInternal;
    } catch (const std::exception& e) {
        std::cerr << "rdimg: " << e.what() << '\n';
        return rdimg::ecInternal;
    }
}
