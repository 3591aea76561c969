#pragma once

// The class library's hashed string list: IndexOf and IndexOfName are hash
// lookups instead of scans. Two hashes, built on first need from the last
// line up and discarded by every change: the value hash keys each whole
// line, the name hash each line's name part (lines without a separator are
// not entered). Keys are upper-cased unless the list is case-sensitive.
// When several lines have the same key the lowest index is found.

#include "platform/rtl/StringIndexHash.h"
#include "platform/rtl/StringList.h"

namespace rtl {

class THashedStringList : public TStringList {
    RTL_CLASS(THashedStringList, TStringList)
public:
    explicit THashedStringList(bool ownsObjects = false) : TStringList(ownsObjects) {}
    template <typename T>
    THashedStringList(T*) = delete;

    [[nodiscard]] int IndexOf(const String& s) const override;
    [[nodiscard]] int IndexOfName(const String& name) const override;

protected:
    void Changed() override;

    // The hash key of a line or name under the list's current case rule.
    [[nodiscard]] String HashKey(StringView s) const;
    // The name part of a line, or false when it has no separator.
    [[nodiscard]] bool NamePart(StringView line, StringView& name) const;

    // Descendants that keep the hashes up to date through their own changes
    // read and restore these around the inherited change.
    [[nodiscard]] bool ValueHashValid() const {
        CheckHashRules();
        return FValueHashValid;
    }
    [[nodiscard]] bool NameHashValid() const {
        CheckHashRules();
        return FNameHashValid;
    }
    void SetHashesValid(bool valueHash, bool nameHash) noexcept {
        FValueHashValid = valueHash;
        FNameHashValid = nameHash;
    }
    [[nodiscard]] TStringIndexHash& ValueHash() noexcept { return FValueHash; }
    [[nodiscard]] TStringIndexHash& NameHash() noexcept { return FNameHash; }

private:
    void UpdateValueHash() const;
    void UpdateNameHash() const;
    // A change of the case rule or the separator changes every key even
    // when no line changed.
    void CheckHashRules() const;

    // Lookup caches, so const lookups may rebuild them.
    mutable TStringIndexHash FValueHash;
    mutable TStringIndexHash FNameHash;
    mutable bool FValueHashValid = false;
    mutable bool FNameHashValid = false;
    mutable bool FHashCaseSensitive = false;
    mutable char16_t FHashSeparator = u'=';
};

} // namespace rtl
