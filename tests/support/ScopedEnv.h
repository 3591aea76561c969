#pragma once

// An environment variable changed for the length of a scope.

#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class TScopedEnv {
public:
    TScopedEnv(const char* name, std::optional<std::string> value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

} // namespace testsupport
