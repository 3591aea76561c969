/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp, plus an optional
 * leaf subfolder, and deletes the whole root with its contents on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TTempDir::TTempDir(const std::string& leaf) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    FRoot = pattern;
    FPath = leaf.empty() ? FRoot : FRoot + "/" + leaf;
    std::filesystem::create_directories(FPath);
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // The error code is ignored so the destructor never throws, and the leaf goes with the root.
    std::filesystem::remove_all(FRoot, ignored);
}

} // namespace testsupport
