#pragma once

// The class library's INI file held wholly in memory: a list of sections,
// each a hashed list of ident=value lines, read from the file when created
// and written back only by UpdateFile. Names ignore case unless the INI is
// made case-sensitive. Descendants may replace the section list with a list
// class of their own.

#include "platform/rtl/CustomIniFile.h"
#include "platform/rtl/Encoding.h"

namespace rtl {

class TStringList;
class TStrings;

class TMemIniFile : public TCustomIniFile {
    RTL_CLASS(TMemIniFile, TCustomIniFile)
public:
    // Loads the file when it exists; an encoding decides how a file without
    // a byte-order mark is read and how UpdateFile writes it.
    explicit TMemIniFile(const String& fileName, TEncoding* encoding = nullptr);
    ~TMemIniFile() override;

    [[nodiscard]] String ReadString(const String& section, const String& ident,
                                    const String& defaultValue) const override;
    void WriteString(const String& section, const String& ident, const String& value) override;
    void ReadSection(const String& section, TStrings* strings) const override;
    void ReadSections(TStrings* strings) const override;
    void ReadSectionValues(const String& section, TStrings* strings) const override;
    void EraseSection(const String& section) override;
    void DeleteKey(const String& section, const String& ident) override;
    // Writes GetStrings to the file in the INI's encoding.
    void UpdateFile() override;

    void Clear();
    // For each section: "[name]", its lines, one empty line.
    void GetStrings(TStrings* list) const;
    // Replaces the contents with INI text; see ParseLine.
    virtual void SetStrings(const TStrings* list);
    // Points the INI at another file, reading it when reload is set.
    void Rename(const String& fileName, bool reload);

    [[nodiscard]] bool CaseSensitive() const;
    void SetCaseSensitive(bool value);
    [[nodiscard]] TEncoding* Encoding() const noexcept { return FEncoding; }
    void SetEncoding(TEncoding* encoding) noexcept { FEncoding = encoding; }

protected:
    // The section list: names with their line lists as owned objects.
    [[nodiscard]] TStringList& Sections() const noexcept { return *FSections; }
    // Takes ownership of a new, empty section list and frees the old one.
    void ReplaceSections(TStringList* sections);
    // Appends a section, even when one of that name exists, and returns its
    // line list.
    virtual TStrings* AddSection(const String& name);
    // The line list of the first section of that name, or nullptr.
    [[nodiscard]] TStrings* FindSection(const String& name) const;

    // The parser, one line at a time: blank lines and lines starting with
    // ";" are skipped; "[name]" starts a section; other lines go to the
    // current section (none before the first), as "ident=value" with both
    // parts trimmed, or unchanged when they hold no "=".
    void ParseLine(StringView line, TStrings*& section);
    // Clears, then parses text split into lines as a string list's text is.
    void ParseText(StringView text);
    // Reads a file into the INI (an absent file empties it).
    void LoadValues();

private:
    TStringList* FSections;
    TEncoding* FEncoding;
};

} // namespace rtl
