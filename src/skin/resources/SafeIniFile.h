#pragma once

// An INI file held wholly in memory with hashed sections and keys, careful
// when it touches the disk: it creates missing folders, retries a failed
// load or save once, keeps read-only files read-only, writes UTF-16 text,
// never saves over a file whose load failed, and saves on destruction only
// when something changed. Failures never raise: they leave the system's
// error code in LoadSaveFile_LastError.
//
// Saving never loses the old file: the text goes to a temporary file in the
// target's folder, which is flushed and then renamed over the target (a link
// is followed and its target replaced); only when no temporary file may be
// created there is the file written in place. Only regular files are read
// or written: a FIFO or a folder at the path is a failure, never a hang.

#include "platform/rtl/MemIniFile.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <span>

namespace rtl {
class TStream;
}

namespace skin {

class TIniHashedStringList;

class TSafeIniFile : public rtl::TMemIniFile {
    RTL_CLASS(TSafeIniFile, rtl::TMemIniFile)
public:
    // A purely in-memory INI that never touches the disk by itself.
    TSafeIniFile() : TSafeIniFile(rtl::String()) {}
    // Loads the file; a missing file is created (with the encoding's
    // byte-order mark when one is given), creating its folder first.
    explicit TSafeIniFile(const rtl::String& filePath, rtl::TEncoding* encoding = nullptr);
    // Saves when something changed and the initial load did not fail.
    ~TSafeIniFile() override;

    // Reads the file (its byte-order mark decides the encoding; without one,
    // UTF-8 when the bytes are valid UTF-8, else Windows-1252); a missing
    // file empties the INI.
    void LoadFromFile(const rtl::String& fileName);
    // A file's bytes as LoadFromFile reads them.
    [[nodiscard]] static rtl::String DecodeText(std::span<const std::uint8_t> bytes);
    // Reads the stream from position 0; errors are swallowed.
    void LoadFromStream(rtl::TStream* stream);
    void SetStrings(const rtl::TStrings* list) override;
    void SaveToFile(const rtl::String& fileName);
    // Truncates the stream and writes the text from position 0; errors are
    // swallowed.
    void SaveToStream(rtl::TStream* stream) const;
    // Saves to the INI's file when it has one; a successful save clears the
    // changed flag.
    void UpdateFile() override;
    // The file UpdateFile saves to; nothing is read or written.
    void Rename(const rtl::String& fileName) { FFilePath = fileName; }

    // Finds the section through the last one written to when the name is
    // the same (compared exactly); appends a second line for an existing
    // ident when AllowSameIdent is set.
    void WriteString(const rtl::String& section, const rtl::String& ident, const rtl::String& value) override;
    void WriteBool(const rtl::String& section, const rtl::String& ident, bool value) override;
    void DeleteKey(const rtl::String& section, const rtl::String& ident) override;
    // "mm/dd/yyyy hh:nn:ss:zzz" with "/" and ":" whatever the locale.
    void WriteDateTime(const rtl::String& section, const rtl::String& name, rtl::TDateTime value) override;
    [[nodiscard]] rtl::TDateTime ReadDateTime(const rtl::String& section, const rtl::String& name,
                                              rtl::TDateTime defaultValue) const override;
    // The value's IEEE-754 bit pattern as a signed decimal integer.
    void WriteDateTimeAsInt(const rtl::String& section, const rtl::String& ident, rtl::TDateTime value);
    // A value that is no integer, or whose bit pattern is not a finite date
    // between years 1 and 9999, gives the default.
    [[nodiscard]] rtl::TDateTime ReadDateTimeFromInt(const rtl::String& section, const rtl::String& name,
                                                     rtl::TDateTime defaultValue) const;

    // Creates a folder with its missing parents (nothing for "", "/", "./").
    static void EnsureFolder(const rtl::String& folder);

    [[nodiscard]] const rtl::String& FilePath() const noexcept { return FFilePath; }
    [[nodiscard]] bool IniChanged() const noexcept { return FIniChanged; }
    [[nodiscard]] bool IniLoadFailed() const noexcept { return FIniLoadFailed; }
    // The text that SaveToFile writes (before encoding): GetStrings' lines,
    // each followed by CR LF.
    [[nodiscard]] rtl::String Text() const;

    // The lines of a section (the first of that name) as held, without the
    // copy ReadSectionValues makes; nullptr when there is none.
    [[nodiscard]] const rtl::TStrings* SectionValues(const rtl::String& section) const {
        return FindSection(section);
    }

    bool AllowSameIdent = false;
    // The system error code of the last failed load or save; 0 after success.
    win::DWORD LoadSaveFile_LastError = 0;

protected:
    rtl::TStrings* AddSection(const rtl::String& name) override;

private:
    void SectionsChanged(rtl::TObject* sender);
    void ForgetLastFound() noexcept;
    // Parses decoded INI text (a load), then forgets the last-found section:
    // after a file with a repeated section, writes go where reads look.
    void LoadText(rtl::StringView text);
    [[nodiscard]] win::DWORD LoadFileOnce(const rtl::String& fileName);
    [[nodiscard]] TIniHashedStringList& SectionLines(int index) const;

    rtl::String FFilePath;
    TIniHashedStringList* FSections;
    rtl::String FSections_LastFnd;
    int FSections_LastFndId = -1;
    bool FIniChanged = false;
    bool FIniLoadFailed = false;
};

} // namespace skin
