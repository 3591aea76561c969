/*
 * Builds the typed reads and writes of TCustomIniFile on the descendant's ReadString, WriteString
 * and ReadSection. Integers and booleans are stored as decimal text, and dates use the file's own
 * format settings. The existence checks read a section's idents into a temporary list.
 */
#include "platform/rtl/CustomIniFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TCustomIniFile)

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int defaultValue) const {
    // An absent ident reads as empty text, which StrToIntDef turns into defaultValue.
    return StrToIntDef(ReadString(section, ident, {}), defaultValue);
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) const {
    // The default goes in as 1 or 0, so an absent or non-numeric value comes back as defaultValue
    // itself.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? u"1" : u"0");
}

TDateTime TCustomIniFile::ReadDateTime(const String& section, const String& name,
                                       TDateTime defaultValue) const {
    const String text = ReadString(section, name, {});
    TDateTime value;
    // The empty test also covers an absent ident, because ReadString is given an empty default.
    if (text.empty() || !TryStrToDateTime(text, value, FFormatSettings))
        return defaultValue;
    return value;
}

void TCustomIniFile::WriteDateTime(const String& section, const String& name, TDateTime value) {
    WriteString(section, name, DateTimeToStr(value, FFormatSettings));
}

bool TCustomIniFile::SectionExists(const String& section) const {
    // The whole section is read on each call, and a section with no idents counts as absent.
    TStringList idents;
    ReadSection(section, &idents);
    return idents.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) const {
    TStringList idents;
    ReadSection(section, &idents);
    return idents.IndexOf(ident) >= 0;
}

} // namespace rtl
