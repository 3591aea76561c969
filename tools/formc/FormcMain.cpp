// formc: compiles text form files for embedding, and shows binary forms as text.
//
//   formc [-D NAME=VALUE]... [-I PICTUREDIR] [--class NAME] FORM.txt OUT.bin
//   formc --to-text FILE
//
// Errors go to standard error as "file:line:col: message"; the exit code is
// 0 on success, 1 for a bad form, 2 for a bad command line, 3 for a file
// that cannot be read or written.

#include "FormCompiler.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

constexpr int ExitForm = 1;
constexpr int ExitUsage = 2;
constexpr int ExitFile = 3;

int Usage() {
    std::cerr << "usage: formc [-D NAME=VALUE]... [-I PICTUREDIR] [--class NAME] FORM OUT\n"
                 "       formc --to-text FILE\n";
    return ExitUsage;
}

bool ReadAll(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int ToText(const std::string& path) {
    std::string content;
    if (!ReadAll(path, content)) {
        std::cerr << path << ": cannot read the file\n";
        return ExitFile;
    }
    try {
        std::cout << formc::BinaryFormToText(path, std::vector<std::uint8_t>(content.begin(), content.end()));
    } catch (const formc::TFormError& e) {
        std::cerr << e.what() << "\n";
        return ExitForm;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--to-text")
        return ToText(args[1]);
    formc::TCompileOptions options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool hasValue = i + 1 < args.size();
        if (arg == "-D" && hasValue) {
            const std::string& definition = args[++i];
            std::size_t eq = definition.find('=');
            if (eq == std::string::npos || eq == 0)
                return Usage();
            options.Branding[definition.substr(0, eq)] = definition.substr(eq + 1);
        } else if (arg == "-I" && hasValue) {
            options.PictureDir = args[++i];
        } else if (arg == "--class" && hasValue) {
            options.ExpectedClass = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2)
        return Usage();
    std::string text;
    if (!ReadAll(files[0], text)) {
        std::cerr << files[0] << ": cannot read the file\n";
        return ExitFile;
    }
    std::vector<std::uint8_t> binary;
    try {
        binary = formc::CompileForm(files[0], text, options);
    } catch (const formc::TFormError& e) {
        std::cerr << e.what() << "\n";
        return ExitForm;
    }
    std::ofstream out(files[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
    if (!out.flush()) {
        std::cerr << files[1] << ": cannot write the file\n";
        return ExitFile;
    }
    return 0;
}
