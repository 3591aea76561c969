// artgen: the build's assembler of the program's art from rendered PNGs.
//
//   artgen gif OUTPUT DELAY_CS LOOP_COUNT FRAME.png...   an animation
//   artgen ico OUTPUT ENTRY.png...                       an icon file
//   artgen icon-group OUTPUT FIRST_ID ENTRY.png...       an icon resource's group directory

#include "GifAssembly.h"
#include "IconAssembly.h"
#include "PngFile.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// std::stoi throws for text that is not a number or does not fit in an int, and main catches that
// as std::exception. The used check rejects trailing text such as "12x". For example,
// ToInt("70000", 0, 65535) throws the range message.
int ToInt(const std::string& text, int low, int high) {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size() || value < low || value > high)
        throw std::runtime_error("'" + text + "' is not a number from " + std::to_string(low) + " to " +
                                 std::to_string(high));
    return value;
}

std::vector<artgen::TIconEntry> Entries(const std::vector<std::string>& paths) {
    std::vector<artgen::TIconEntry> entries;
    for (const std::string& path : paths)
        entries.push_back(artgen::IconEntryFromPng(path));
    return entries;
}

// main has already ensured at least two arguments. The size checks for each command require at
// least one frame or entry after the fixed arguments.
void Run(const std::vector<std::string>& args) {
    const std::string& command = args.at(0);
    const std::string& output = args.at(1);
    if (command == "gif" && args.size() >= 5) {
        artgen::TGifOptions options;
        options.DelayCs = ToInt(args[2], 0, 65535);
        options.LoopCount = ToInt(args[3], 0, 65535);
        std::vector<artgen::TRgbaImage> frames;
        for (std::size_t i = 4; i < args.size(); ++i)
            frames.push_back(artgen::ReadPng(args[i]));
        artgen::WriteBytes(output, artgen::AssembleGif(frames, options));
    } else if (command == "ico" && args.size() >= 3) {
        artgen::WriteBytes(output, artgen::AssembleIco(Entries({args.begin() + 2, args.end()})));
    } else if (command == "icon-group" && args.size() >= 4) {
        // The upper bound keeps every id within range. With 3 entries, args.size() is 6, so
        // FIRST_ID is at most 65529 and the last id is at most 65531.
        const int firstId = ToInt(args[2], 1, 65535 - static_cast<int>(args.size()));
        artgen::WriteBytes(output,
                           artgen::AssembleIconGroup(Entries({args.begin() + 3, args.end()}), firstId));
    } else {
        throw std::runtime_error("usage: artgen gif OUTPUT DELAY_CS LOOP_COUNT FRAME.png... | "
                                 "ico OUTPUT ENTRY.png... | icon-group OUTPUT FIRST_ID ENTRY.png...");
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 3)
            throw std::runtime_error("usage: artgen gif|ico|icon-group OUTPUT ...");
        Run({argv + 1, argv + argc});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
}
