/*
 * Changes one environment variable for a scope: the constructor records any old value, and the
 * destructor restores it or removes the variable if there was none.
 */
#include "support/ScopedEnv.h"

#include <cstdlib>

namespace testsupport {

TScopedEnv::TScopedEnv(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = std::getenv(name))
        FOld = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

TScopedEnv::~TScopedEnv() {
    if (FOld)
        ::setenv(FName.c_str(), FOld->c_str(), 1);
    else
        ::unsetenv(FName.c_str());
}

} // namespace testsupport
