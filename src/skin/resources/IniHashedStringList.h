#pragma once

// The string list of the safe INI file, for its section list and for each
// section's lines: a hashed string list whose appends and replacements keep
// the hashes up to date instead of discarding them, so a run of writes into
// one section never rebuilds a hash.

#include "platform/rtl/HashedStringList.h"

namespace skin {

class TIniHashedStringList : public rtl::THashedStringList {
    RTL_CLASS(TIniHashedStringList, rtl::THashedStringList)
public:
    explicit TIniHashedStringList(bool ownsObjects = false) : THashedStringList(ownsObjects) {}
    template <typename T>
    TIniHashedStringList(T*) = delete;

    // Appends (in an unsorted list) and enters the line into the hashes
    // that were valid.
    int AddObject(const rtl::String& s, rtl::TObject* object) override;
    // Replaces the line and moves its hash entries to the new keys.
    void Put(int index, const rtl::String& s) override;
    // Appends with no object through the plain add: the hashes are
    // discarded, not maintained.
    int AddStr(const rtl::String& s);
};

} // namespace skin
