#pragma once

// Scratch folders for tests.

#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its contents.
class TTempDir {
public:
    explicit TTempDir(const std::string& leaf = {});
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    [[nodiscard]] const std::string& Path() const { return FPath; }

private:
    std::string FRoot;
    std::string FPath;
};

} // namespace testsupport
