// rdskin: a tool for skin authors. It loads skin folders and form files as
// the program does, without running it.

#include "RdskinCheck.h"
#include "RdskinClasses.h"
#include "RdskinError.h"
#include "RdskinForm.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/resources/ResourceUnit.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

using rdskin::TRdskinError;

// Printed unchanged to standard output when the first argument is --help, -h or help, before any
// option parsing or unit start-up.
constexpr const char* kHelp =
    "usage: rdskin COMMAND ARGUMENTS\n"
    "\n"
    "  rdskin check DIR [--style NAME]...\n"
    "      Loads the program folder DIR as the program would: its \"public\" folder,\n"
    "      then each style given with --style (by default each other folder in DIR)\n"
    "      as the current style. Every INI file is read, every colour and reference\n"
    "      resolved, every image definition's picture loaded and every value applied\n"
    "      to a control of its class. Prints what is wrong as FILE:LINE: MESSAGE.\n"
    "  rdskin values DIR CLASS SKINCLASS [--style NAME]\n"
    "      Prints the values of the skin class SKINCLASS filed under CLASS (a control\n"
    "      class, \"font\", \"image\" or \"color\"), its own and those it inherits.\n"
    "  rdskin dump FORM [--pictures DIR]\n"
    "      Reads the text form file FORM (pictures {@file.png} from DIR, by default\n"
    "      the form's folder) and prints the current values (CurrentValues) of every\n"
    "      skinned component.\n"
    "  rdskin --help\n"
    "\n"
    "exit codes: 0 done (check: the skin is clean), 1 internal error, 2 wrong command\n"
    "line, 3 a file or folder cannot be read, 4 a form file or name cannot be used,\n"
    "5 check found problems.\n";

// Every argument after the command word. Positional holds the non-option words in order, Styles
// holds each --style value in order, with repeats kept, and Pictures holds the last --pictures
// value, since a later one replaces an earlier one.
struct TArgs {
    std::vector<std::string> Positional;
    std::vector<std::string> Styles;
    std::string Pictures;
};

// Starts at index 1 because args[0] is the command word. An option takes the next argument as its
// value and skips past it with ++i. Only words beginning with "--" count as options, so "-x" is
// kept as a positional word. Example: {"check", "skins", "--style", "dark"} gives Positional
// {"skins"} and Styles {"dark"}.
TArgs ParseArgs(const std::vector<std::string>& args) {
    TArgs result;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--style") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw TRdskinError(rdskin::ecUsage, "--style needs a style name");
            result.Styles.push_back(args[++i]);
        } else if (args[i] == "--pictures") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw TRdskinError(rdskin::ecUsage, "--pictures needs a folder");
            result.Pictures = args[++i];
        } else if (args[i].starts_with("--")) {
            throw TRdskinError(rdskin::ecUsage, "unknown option " + args[i] + " (see rdskin --help)");
        } else {
            result.Positional.push_back(args[i]);
        }
    }
    return result;
}

// Checks only the number of positional words. Options a command does not read, such as --pictures
// with check, pass without error.
void Expect(const TArgs& args, std::size_t count, const std::string& usage) {
    if (args.Positional.size() != count)
        throw TRdskinError(rdskin::ecUsage, "usage: " + usage);
}

std::string ProgramFolder(const std::string& dir) {
    if (!std::filesystem::is_directory(dir))
        throw TRdskinError(rdskin::ecFile, dir + ": no such folder");
    // Makes the path absolute and ends it with "/", so callers can append relative names. A
    // missing path, or a path that is a file, gives ecFile.
    return std::filesystem::absolute(dir).string() + "/";
}

// The styles of a program folder: every folder but "public".
std::vector<std::string> StylesIn(const std::string& dir) {
    std::vector<std::string> styles;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_directory() && entry.path().filename() != "public")
            styles.push_back(entry.path().filename().string());
    // Sorted because directory_iterator yields entries in no set order; this keeps check output in
    // the same order from run to run.
    std::sort(styles.begin(), styles.end());
    // A folder with only "public" still yields one entry, an empty style name, so the check runs
    // once rather than not at all.
    return styles.empty() ? std::vector<std::string>{""} : styles;
}

int RunCheck(const TArgs& args) {
    Expect(args, 1, "rdskin check DIR [--style NAME]...");
    const std::string dir = ProgramFolder(args.Positional[0]);
    const std::vector<rdskin::TProblem> problems =
        rdskin::CheckSkinFolder(dir, args.Styles.empty() ? StylesIn(dir) : args.Styles);
    for (const rdskin::TProblem& problem : problems)
        std::cout << problem.File << ':' << problem.Line << ": " << problem.Message << '\n';
    // Any problem gives ecProblems after all problems are printed. "clean" names the folder as
    // typed, not the absolute path.
    if (!problems.empty())
        return rdskin::ecProblems;
    std::cout << args.Positional[0] << ": clean\n";
    return rdskin::ecOk;
}

int RunValues(const TArgs& args) {
    Expect(args, 3, "rdskin values DIR CLASS SKINCLASS [--style NAME]");
    if (args.Styles.size() > 1)
        throw TRdskinError(rdskin::ecUsage, "values takes one --style");
    // With no --style, an empty style name is passed on.
    const std::string style = args.Styles.empty() ? std::string() : args.Styles.front();
    // A false result means the skin class was not found. It becomes an ecBadInput error that names
    // both SKINCLASS and CLASS.
    if (!rdskin::PrintSkinValues(ProgramFolder(args.Positional[0]), style, args.Positional[1],
                                 args.Positional[2], std::cout))
        throw TRdskinError(rdskin::ecBadInput, "no skin class \"" + args.Positional[2] + "\" under \"" +
                                                   args.Positional[1] + "\"");
    return rdskin::ecOk;
}

int RunDump(const TArgs& args) {
    Expect(args, 1, "rdskin dump FORM [--pictures DIR]");
    // Pictures is passed through as is, so it is empty when --pictures was not given.
    rdskin::DumpForm(args.Positional[0], args.Pictures, std::cout);
    return rdskin::ecOk;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty())
        throw TRdskinError(rdskin::ecUsage, "a command is needed (see rdskin --help)");
    // Checked before ParseArgs, so help is printed even when bad options follow it.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kHelp;
        return rdskin::ecOk;
    }
    // Options are parsed before the command word is checked. "rdskin foo --bad" therefore reports
    // the unknown option, not the unknown command. All commands share the same start-up: the three
    // skin units, then rdskin's own skin classes.
    const TArgs parsed = ParseArgs(args);
    skin::InitializeImagingUnit();
    skin::InitializeResourceUnit();
    skin::InitializeSkinFramework();
    rdskin::RegisterSkinClasses();
    int code = rdskin::ecUsage;
    if (args[0] == "check")
        code = RunCheck(parsed);
    else if (args[0] == "values")
        code = RunValues(parsed);
    else if (args[0] == "dump")
        code = RunDump(parsed);
    else
        throw TRdskinError(rdskin::ecUsage, "unknown command " + args[0] + " (see rdskin --help)");
    // Flushing and then testing the stream turns a failed write to standard output into ecFile,
    // even when the command itself succeeded.
    std::cout.flush();
    return std::cout ? code : rdskin::ecFile;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // argv[0] is dropped, so Run sees the command word at index 0.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const TRdskinError& e) {
        std::cerr << "rdskin: " << e.what() << '\n';
        // Each TRdskinError carries its own exit code.
        return e.Code();
    } catch (const std::bad_alloc&) {
        std::cerr << "rdskin: out of memory\n";
        return rdskin::ecInternal;
    } catch (const std::exception& e) {
        std::cerr << "rdskin: " << e.what() << '\n';
        return rdskin::ecInternal;
    }
}
