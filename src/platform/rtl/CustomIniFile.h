#pragma once

// The class library's abstract INI file: sections of ident=value lines with
// typed reads and writes over ReadString and WriteString. Dates are written
// and read with the file's own format settings (culture-independent unless a
// descendant chooses others), never with process-wide ones.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Object.h"

namespace rtl {

class TStrings;

class TCustomIniFile : public TObject {
    RTL_CLASS(TCustomIniFile, TObject)
public:
    explicit TCustomIniFile(String fileName) : FFileName(std::move(fileName)) {}

    [[nodiscard]] const String& FileName() const noexcept { return FFileName; }

    [[nodiscard]] virtual String ReadString(const String& section, const String& ident,
                                            const String& defaultValue) const = 0;
    virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
    // Decimal or hexadecimal ("$1F", "0x1F"); anything else gives the default.
    [[nodiscard]] virtual int ReadInteger(const String& section, const String& ident, int defaultValue) const;
    virtual void WriteInteger(const String& section, const String& ident, int value);
    // Any integer but 0 is true; text that is no integer gives the default.
    [[nodiscard]] virtual bool ReadBool(const String& section, const String& ident, bool defaultValue) const;
    // "1" or "0".
    virtual void WriteBool(const String& section, const String& ident, bool value);
    // An empty or unconvertible value gives the default.
    [[nodiscard]] virtual TDateTime ReadDateTime(const String& section, const String& name,
                                                 TDateTime defaultValue) const;
    virtual void WriteDateTime(const String& section, const String& name, TDateTime value);

    [[nodiscard]] virtual bool SectionExists(const String& section) const;
    [[nodiscard]] virtual bool ValueExists(const String& section, const String& ident) const;
    // The idents of a section, the section names, the lines of a section.
    virtual void ReadSection(const String& section, TStrings* strings) const = 0;
    virtual void ReadSections(TStrings* strings) const = 0;
    virtual void ReadSectionValues(const String& section, TStrings* strings) const = 0;
    virtual void EraseSection(const String& section) = 0;
    virtual void DeleteKey(const String& section, const String& ident) = 0;
    virtual void UpdateFile() = 0;

    [[nodiscard]] const TFormatSettings& FormatSettings() const noexcept { return FFormatSettings; }
    void SetFormatSettings(const TFormatSettings& settings) { FFormatSettings = settings; }

protected:
    String FFileName;

private:
    TFormatSettings FFormatSettings = InvariantFormatSettings();
};

} // namespace rtl
