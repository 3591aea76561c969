#include "platform/rtl/HashedStringList.h"

#include "platform/rtl/StringUtils.h"

#include <algorithm>
#include <iterator>

namespace rtl {

RTL_IMPLEMENT_CLASS(THashedStringList)

String THashedStringList::HashKey(StringView s) const {
    return CaseSensitive() ? String(s) : AnsiUpperCase(s);
}

namespace {

// A lookup key folded on the stack: the names of INI files and string
// lists are short and ASCII, and a lookup per write must not allocate.
class TLookupKey {
public:
    TLookupKey(StringView s, bool caseSensitive) : FView(s) {
        if (caseSensitive)
            return;
        if (s.size() <= std::size(FBuffer) &&
            std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; })) {
            std::transform(s.begin(), s.end(), FBuffer, [](char16_t c) {
                return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
            });
            FView = StringView(FBuffer, s.size());
            return;
        }
        FFolded = AnsiUpperCase(s);
        FView = FFolded;
    }
    TLookupKey(const TLookupKey&) = delete;
    TLookupKey& operator=(const TLookupKey&) = delete;
    [[nodiscard]] StringView View() const noexcept { return FView; }

private:
    char16_t FBuffer[64];
    String FFolded;
    StringView FView;
};

} // namespace

bool THashedStringList::NamePart(StringView line, StringView& name) const {
    const std::size_t sep = line.find(NameValueSeparator());
    if (sep == StringView::npos)
        return false;
    name = line.substr(0, sep);
    return true;
}

void THashedStringList::CheckHashRules() const {
    if (FHashCaseSensitive == CaseSensitive() && FHashSeparator == NameValueSeparator())
        return;
    FValueHashValid = false;
    FNameHashValid = false;
    FHashCaseSensitive = CaseSensitive();
    FHashSeparator = NameValueSeparator();
}

// Built from the last line up, as the class library does, so that in a
// table that keeps only the newest entry per key the lowest index would win
// too; ours keeps all of them and answers the lowest.
void THashedStringList::UpdateValueHash() const {
    CheckHashRules();
    if (FValueHashValid)
        return;
    FValueHash.Clear();
    for (int i = Count() - 1; i >= 0; --i)
        FValueHash.Add(HashKey(Get(i)), i);
    FValueHashValid = true;
}

void THashedStringList::UpdateNameHash() const {
    CheckHashRules();
    if (FNameHashValid)
        return;
    FNameHash.Clear();
    for (int i = Count() - 1; i >= 0; --i) {
        const String line = Get(i);
        StringView name;
        if (NamePart(line, name))
            FNameHash.Add(HashKey(name), i);
    }
    FNameHashValid = true;
}

int THashedStringList::IndexOf(const String& s) const {
    UpdateValueHash();
    return FValueHash.Find(TLookupKey(s, CaseSensitive()).View());
}

int THashedStringList::IndexOfName(const String& name) const {
    UpdateNameHash();
    return FNameHash.Find(TLookupKey(name, CaseSensitive()).View());
}

void THashedStringList::Changed() {
    inherited::Changed();
    FValueHashValid = false;
    FNameHashValid = false;
}

} // namespace rtl
