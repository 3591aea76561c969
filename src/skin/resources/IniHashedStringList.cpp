/*
 * Keeps the value and name hashes of the list in step with appends and replacements. Each override
 * first notes which of the two hashes were valid, lets the base list make the change, then enters
 * or moves the changed index under HashKey of the line and of its name part, and marks those same
 * hashes valid again. Sorted lists return right after the base change.
 */
#include "skin/resources/IniHashedStringList.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TIniHashedStringList)

int TIniHashedStringList::AddObject(const rtl::String& s, rtl::TObject* object) {
    // The flags are read before the base call, and the same flags are restored by SetHashesValid
    // once the new entries are in.
    const bool valueHash = ValueHashValid();
    const bool nameHash = NameHashValid();
    const int index = TStringList::AddObject(s, object);
    if (Sorted())
        return index;
    if (valueHash)
        ValueHash().Add(HashKey(s), index);
    rtl::StringView name;
    if (nameHash && NamePart(s, name))
        NameHash().Add(HashKey(name), index);
    SetHashesValid(valueHash, nameHash);
    return index;
}

void TIniHashedStringList::Put(int index, const rtl::String& s) {
    const bool valueHash = ValueHashValid();
    const bool nameHash = NameHashValid();
    const rtl::String old = Get(index);
    TStringList::Put(index, s);
    if (Sorted())
        return;
    // An unchanged key leaves both hashes as they are; the name hash also stays when the old and
    // new name parts are equal.
    const rtl::String oldKey = HashKey(old);
    const rtl::String newKey = HashKey(s);
    if (oldKey != newKey) {
        if (valueHash) {
            ValueHash().Remove(oldKey, index);
            ValueHash().Add(newKey, index);
        }
        rtl::StringView oldName, newName;
        const bool hadName = NamePart(oldKey, oldName);
        const bool hasName = NamePart(newKey, newName);
        if (nameHash && !(hadName && hasName && oldName == newName)) {
            if (hadName)
                NameHash().Remove(oldName, index);
            if (hasName)
                NameHash().Add(rtl::String(newName), index);
        }
    }
    SetHashesValid(valueHash, nameHash);
}

// Goes straight to the base add, so the hash flags are not restored afterwards.
int TIniHashedStringList::AddStr(const rtl::String& s) {
    return TStringList::AddObject(s, nullptr);
}

} // namespace skin
