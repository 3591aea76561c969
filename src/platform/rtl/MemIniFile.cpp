/*
 * Keeps an INI file in memory as a hashed list of section names, each owning a hashed string list
 * of name=value lines. The constructor loads the file, and reads and writes then touch only these
 * lists; UpdateFile writes everything back through GetStrings. LoadValues, SetStrings and
 * ParseText rebuild the contents line by line through ParseLine, which carries the current section
 * between calls. Section and key lookups are hash lookups that follow one case rule shared by
 * every list.
 */
#include "platform/rtl/MemIniFile.h"

#include "platform/rtl/HashedStringList.h"
#include "platform/rtl/StringUtils.h"

namespace rtl {

RTL_IMPLEMENT_CLASS(TMemIniFile)

TMemIniFile::TMemIniFile(const String& fileName, TEncoding* encoding)
    : TCustomIniFile(fileName), FSections(new THashedStringList(true)), FEncoding(encoding) {
    // A missing file or an empty name leaves the contents empty instead of failing.
    LoadValues();
}

TMemIniFile::~TMemIniFile() {
    delete FSections;
}

// The new list takes over the current case rule and owns its objects; deleting the old list frees
// every old section with it.
void TMemIniFile::ReplaceSections(TStringList* sections) {
    sections->SetCaseSensitive(FSections->CaseSensitive());
    sections->SetOwnsObjects(true);
    delete FSections;
    FSections = sections;
}

TStrings* TMemIniFile::AddSection(const String& name) {
    // Until AddObject succeeds nothing owns the new list, so it is freed here on failure.
    auto* lines = new THashedStringList();
    lines->SetCaseSensitive(CaseSensitive());
    try {
        FSections->AddObject(name, lines);
    } catch (...) {
        delete lines;
        throw;
    }
    return lines;
}

TStrings* TMemIniFile::FindSection(const String& name) const {
    // The hash answers the lowest index, so when two sections share a name the first one is found.
    const int index = FSections->IndexOf(name);
    return index < 0 ? nullptr : static_cast<TStrings*>(FSections->Objects(index));
}

bool TMemIniFile::CaseSensitive() const {
    return FSections->CaseSensitive();
}

void TMemIniFile::SetCaseSensitive(bool value) {
    FSections->SetCaseSensitive(value);
    // Both the section list and every section's lines get the rule, so name lookups follow it too.
    for (int i = 0; i < FSections->Count(); ++i)
        static_cast<TStringList*>(FSections->Objects(i))->SetCaseSensitive(value);
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) const {
    const TStrings* lines = FindSection(section);
    if (!lines)
        return defaultValue;
    const int index = lines->IndexOfName(ident);
    return index < 0 ? defaultValue : lines->ValueFromIndex(index);
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
    TStrings* lines = FindSection(section);
    if (!lines)
        lines = AddSection(section);
    // The line is always joined with '='; an existing key is replaced in place, keeping its
    // position, otherwise it is appended.
    String line = ident + u'=' + value;
    const int index = lines->IndexOfName(ident);
    if (index >= 0)
        lines->Put(index, line);
    else
        lines->Add(line);
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) const {
    // The catch guarantees EndUpdate also runs when filling the list throws, then rethrows.
    strings->BeginUpdate();
    try {
        strings->Clear();
        if (const TStrings* lines = FindSection(section))
            for (int i = 0; i < lines->Count(); ++i) {
                const String name = lines->Names(i);
                // Only lines with a non-empty name are listed.
                if (!name.empty())
                    strings->Add(name);
            }
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) const {
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (int i = 0; i < FSections->Count(); ++i)
            strings->Add(FSections->Strings(i));
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) const {
    strings->BeginUpdate();
    try {
        strings->Clear();
        // Whole lines are copied, including any kept without '='.
        if (TStrings* lines = FindSection(section))
            strings->AddStrings(lines);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& section) {
    const int index = FSections->IndexOf(section);
    // The section's lines are freed with the entry because FSections owns its objects.
    if (index >= 0)
        FSections->Delete(index);
}

void TMemIniFile::DeleteKey(const String& section, const String& ident) {
    TStrings* lines = FindSection(section);
    if (!lines)
        return;
    const int index = lines->IndexOfName(ident);
    if (index >= 0)
        lines->Delete(index);
}

void TMemIniFile::Clear() {
    FSections->Clear();
}

void TMemIniFile::GetStrings(TStrings* list) const {
    list->BeginUpdate();
    try {
        for (int i = 0; i < FSections->Count(); ++i) {
            // Each section is written as a header, its lines and a blank line, which ParseText
            // reads back unchanged.
            list->Add(u'[' + FSections->Strings(i) + u']');
            const auto* lines = static_cast<const TStrings*>(FSections->Objects(i));
            for (int k = 0; k < lines->Count(); ++k)
                list->Add(lines->Strings(k));
            list->Add(String());
        }
    } catch (...) {
        list->EndUpdate();
        throw;
    }
    list->EndUpdate();
}

namespace {

// Trim's rule (every character up to ' ' is a blank) without a copy.
StringView TrimLeftView(StringView s) noexcept {
    std::size_t start = 0;
    // Every character up to ' ' counts as blank, control characters included.
    while (start < s.size() && s[start] <= u' ')
        ++start;
    return s.substr(start);
}

StringView TrimRightView(StringView s) noexcept {
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] <= u' ')
        --end;
    return s.substr(0, end);
}

} // namespace

void TMemIniFile::ParseLine(StringView line, TStrings*& section) {
    const StringView text = TrimRightView(TrimLeftView(line));
    // Blank lines and lines starting with ';' are dropped.
    if (text.empty() || text[0] == u';')
        return;
    // "[ Main ]" opens section "Main"; every header adds a new section, even one whose name
    // already exists.
    if (text[0] == u'[' && text.back() == u']' && text.size() >= 2) {
        section = AddSection(String(TrimRightView(TrimLeftView(text.substr(1, text.size() - 2)))));
        return;
    }
    // Lines before the first header belong to no section and are dropped.
    if (!section)
        return;
    const std::size_t sep = text.find(u'=');
    if (sep == StringView::npos) {
        // A line without '=' is kept as it stands.
        section->Add(String(text));
        return;
    }
    // Only the first '=' splits: " a = b=c" gives name "a" and value "b=c", stored as "a=b=c".
    const StringView name = TrimRightView(text.substr(0, sep));
    const StringView value = TrimLeftView(text.substr(sep + 1));
    String entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append(1, u'=').append(value);
    section->Add(entry);
}

void TMemIniFile::SetStrings(const TStrings* list) {
    Clear();
    TStrings* section = nullptr;
    for (int i = 0; i < list->Count(); ++i)
        ParseLine(list->Strings(i), section);
}

void TMemIniFile::ParseText(StringView text) {
    Clear();
    TStrings* section = nullptr;
    // Line breaks as a string list splits text: CR LF, or a lone CR or LF.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        ParseLine(text.substr(start, end - start), section);
        // CR LF counts as one break; "a\r\n\nb" gives "a", an empty line and "b", and a trailing
        // break adds no empty last line.
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

void TMemIniFile::LoadValues() {
    if (!FFileName.empty() && FileExists(FFileName)) {
        THashedStringList list;
        list.LoadFromFile(FFileName, FEncoding);
        SetStrings(&list);
    } else {
        Clear();
    }
}

void TMemIniFile::UpdateFile() {
    TStringList list;
    GetStrings(&list);
    // The file is rewritten whole from the current sections.
    list.SaveToFile(FFileName, FEncoding);
}

void TMemIniFile::Rename(const String& fileName, bool reload) {
    FFileName = fileName;
    // Without reload the current contents stay and the next UpdateFile writes them under the new
    // name.
    if (reload)
        LoadValues();
}

} // namespace rtl
