/*
 * Keeps an INI file in memory as TMemIniFile does, over a hashed section list whose entries own
 * hashed line lists. Loading reads the whole file, decodes it by byte-order mark, UTF-8 validity
 * or Windows-1252, and parses it. Saving writes UTF-16LE with a mark through WriteFileReplacing.
 * Writes mark the file changed, and the destructor saves a changed file unless its load failed.
 * WriteString remembers the last section it found, and the section list's change event makes it
 * forget that section.
 */
#include "skin/resources/SafeIniFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Windows1252Encoding.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/File.h"
#include "platform/win/kernel/KernelObject.h"
#include "platform/win/kernel/LastError.h"
#include "platform/win/kernel/Time.h"
#include "skin/resources/IniHashedStringList.h"
#include "skin/resources/SafeFileIO.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace skin {

using rtl::String;

RTL_IMPLEMENT_CLASS(TSafeIniFile)

namespace {

// Dates are written and read the same way on every machine: US order with
// "/" and ":", and milliseconds after another ":" (the reading settings
// take ":" as the decimal separator so that they find them).
const rtl::TFormatSettings& DateWriteSettings() {
    static const rtl::TFormatSettings settings = [] {
        rtl::TFormatSettings s = rtl::InvariantFormatSettings();
        s.DateSeparator = u'/';
        s.TimeSeparator = u':';
        s.DecimalSeparator = u'.';
        s.ShortDateFormat = u"mm/dd/yyyy";
        s.LongTimeFormat = u"hh:nn:ss:zzz";
        return s;
    }();
    return settings;
}

const rtl::TFormatSettings& DateReadSettings() {
    static const rtl::TFormatSettings settings = [] {
        rtl::TFormatSettings s = DateWriteSettings();
        s.DecimalSeparator = u':';
        return s;
    }();
    return settings;
}

// Matches the write settings' date and time formats; milliseconds follow a third colon, which the
// read settings take as the decimal separator.
constexpr std::u16string_view kDateTimeFormat = u"mm/dd/yyyy hh:nn:ss:zzz";

String DecodeIniBytes(std::span<const std::uint8_t> bytes) {
    return TSafeIniFile::DecodeText(bytes);
}

// The two mark bytes FF FE come first, then each UTF-16 unit is copied as is: "ab" becomes six
// bytes.
rtl::TBytes EncodeUtf16WithBom(rtl::StringView text) {
    static_assert(std::endian::native == std::endian::little, "the text is copied as UTF-16LE");
    rtl::TBytes bytes(2 + text.size() * 2);
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    std::memcpy(bytes.data() + 2, text.data(), text.size() * 2);
    return bytes;
}

} // namespace

// Without a byte-order mark the bytes are UTF-8 when they are valid UTF-8,
// else text from a Windows program in its code page: reading them as UTF-8
// would turn every such byte into U+FFFD and the next save would keep that.
String TSafeIniFile::DecodeText(std::span<const std::uint8_t> bytes) {
    // GetBufferEncoding returns the mark's length and sets its encoding, UTF-8 as the default when
    // no mark is found; the mark is then skipped.
    rtl::TEncoding* encoding = nullptr;
    const std::size_t bom = rtl::TEncoding::GetBufferEncoding(bytes, encoding, rtl::TEncoding::UTF8());
    const auto body = bytes.subspan(bom);
    if (bom == 0 && !rtl::IsValidUtf8(body))
        return rtl::TWindows1252Encoding::Instance()->GetString(body);
    return encoding->GetString(body);
}

// The base gets no file name, and its section list is replaced by FSections before any load, so
// all parsing fills the hashed list.
TSafeIniFile::TSafeIniFile(const String& filePath, rtl::TEncoding* encoding)
    : TMemIniFile(String(), nullptr), FSections(new TIniHashedStringList(true)) {
    ReplaceSections(FSections);
    FFilePath = filePath;
    if (!FFilePath.empty()) {
        LoadFromFile(FFilePath);
        // An absent file loads as empty with no error. It is then created, along with its folder
        // and the preamble of the given encoding, if any.
        if (win::GetFileAttributesW(FFilePath.c_str()) == win::INVALID_FILE_ATTRIBUTES &&
            (win::GetLastError() == win::ERROR_FILE_NOT_FOUND ||
             win::GetLastError() == win::ERROR_PATH_NOT_FOUND)) {
            EnsureFolder(rtl::ExtractFilePath(FFilePath));
            win::HANDLE file = win::CreateFileW(FFilePath.c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                                win::FILE_SHARE_READ, nullptr, win::OPEN_ALWAYS,
                                                win::FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != win::INVALID_HANDLE_VALUE) {
                if (encoding) {
                    SetEncoding(encoding);
                    const rtl::TBytes preamble = encoding->GetPreamble();
                    win::DWORD written = 0;
                    if (!preamble.empty())
                        win::WriteFile(file, preamble.data(), static_cast<win::DWORD>(preamble.size()),
                                       &written, nullptr);
                }
                win::CloseHandle(file);
            }
        }
        // A failed load blocks the destructor's save, so a file that could not be read is not
        // overwritten with empty contents.
        FIniLoadFailed = LoadSaveFile_LastError != 0;
    }
    // Attached last, so loading does not count as a change.
    FSections->SetOnChange(rtl::TNotifyEvent(this, &TSafeIniFile::SectionsChanged));
}

TSafeIniFile::~TSafeIniFile() {
    // Detached first so that no later change to the list calls back into this object while it is
    // being destroyed.
    FSections->SetOnChange({});
    // A destructor must not throw; a save that cannot even make its folder
    // is as lost as one that failed to write.
    if (!FIniLoadFailed && FIniChanged)
        try {
            UpdateFile();
        } catch (...) {
        }
}

// A change to the section list can shift positions, so the cached index is dropped.
void TSafeIniFile::SectionsChanged(rtl::TObject* /*sender*/) {
    FIniChanged = true;
    ForgetLastFound();
}

void TSafeIniFile::ForgetLastFound() noexcept {
    FSections_LastFndId = -1;
    FSections_LastFnd.clear();
}

TIniHashedStringList& TSafeIniFile::SectionLines(int index) const {
    return *static_cast<TIniHashedStringList*>(FSections->Objects(index));
}

// The section list owns lines once AddObject succeeds; if it throws, lines is deleted here.
rtl::TStrings* TSafeIniFile::AddSection(const String& name) {
    auto* lines = new TIniHashedStringList();
    lines->SetCaseSensitive(CaseSensitive());
    int index;
    try {
        index = FSections->AddObject(name, lines);
    } catch (...) {
        delete lines;
        throw;
    }
    // Cached only after AddObject, whose change event clears the cache.
    FSections_LastFnd = name;
    FSections_LastFndId = index;
    return lines;
}

void TSafeIniFile::LoadText(rtl::StringView text) {
    ParseText(text);
    ForgetLastFound();
}

void TSafeIniFile::SetStrings(const rtl::TStrings* list) {
    inherited::SetStrings(list);
    ForgetLastFound();
}

// A missing file or folder loads as empty and counts as success; any other error returns before
// LoadText, leaving the current contents.
win::DWORD TSafeIniFile::LoadFileOnce(const String& fileName) {
    rtl::TBytes bytes;
    const win::DWORD error = ReadRegularFile(fileName, bytes);
    if (error == win::ERROR_FILE_NOT_FOUND || error == win::ERROR_PATH_NOT_FOUND) {
        LoadText({});
        return 0;
    }
    if (error)
        return error;
    try {
        LoadText(DecodeIniBytes(bytes));
    } catch (const std::bad_alloc&) {
        return win::ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

void TSafeIniFile::LoadFromFile(const String& fileName) {
    LoadSaveFile_LastError = 0;
    // A failed first attempt is retried once after Sleep(0) gives up the thread's time slice;
    // LoadSaveFile_LastError keeps the last result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        LoadSaveFile_LastError = LoadFileOnce(fileName);
        if (LoadSaveFile_LastError == 0)
            return;
        if (attempt == 0)
            win::Sleep(0);
    }
}

// Reads from position 0 under the same size cap as files and keeps only the bytes the stream
// returns; any exception leaves the contents unchanged.
void TSafeIniFile::LoadFromStream(rtl::TStream* stream) {
    if (!stream)
        return;
    try {
        stream->SetPosition(0);
        const std::int64_t size = stream->Size();
        if (size < 0 || size > kMaxWholeFileSize)
            return;
        rtl::TBytes bytes(static_cast<std::size_t>(size));
        bytes.resize(static_cast<std::size_t>(stream->Read(bytes.data(), size)));
        LoadText(DecodeIniBytes(bytes));
    } catch (...) {
    }
}

// Each section becomes its header, its lines and a blank line, all ending in CRLF: section a
// holding x=1 gives "[a]\r\nx=1\r\n\r\n".
String TSafeIniFile::Text() const {
    String text;
    for (int i = 0; i < FSections->Count(); ++i) {
        text += u'[';
        text += FSections->Strings(i);
        text += u"]\r\n";
        const TIniHashedStringList& lines = SectionLines(i);
        for (int k = 0; k < lines.Count(); ++k) {
            text += lines.Strings(k);
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return text;
}

void TSafeIniFile::SaveToStream(rtl::TStream* stream) const {
    try {
        const rtl::TBytes bytes = EncodeUtf16WithBom(Text());
        stream->SetSize(0);
        stream->SetPosition(0);
        stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    } catch (...) {
    }
}

void TSafeIniFile::EnsureFolder(const String& folder) {
    if (folder.empty() || folder == u"/" || folder == u"./")
        return;
    // Up to 101 attempts while the folder is still missing after ForceDirectories; a thrown error
    // gets the folder name appended and is rethrown.
    for (int attempt = 0; attempt <= 100 && !rtl::DirectoryExists(folder); ++attempt)
        try {
            rtl::ForceDirectories(folder);
        } catch (rtl::Exception& e) {
            e.SetMessage(e.Message() + u" \"" + folder + u'"');
            throw;
        }
}

void TSafeIniFile::SaveToFile(const String& fileName) {
    String target = fileName;
    const String folder = rtl::ExtractFilePath(fileName);
    // A bare file name is saved in the current folder as "./name".
    if (!folder.empty() && folder != u"/")
        EnsureFolder(folder);
    else if (folder.empty())
        target = u"./" + fileName;
    // The read-only and hidden attributes are lifted for the write and
    // given back afterwards, so a read-only file stays read-only.
    constexpr win::DWORD kUnusable = 0x3127;
    constexpr win::DWORD kLifted = win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_HIDDEN;
    win::DWORD attributes = win::GetFileAttributesW(target.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so a missing file also takes this branch; the
    // reset then fails and the re-read stays invalid.
    if ((attributes & kUnusable) == kUnusable) {
        win::SetFileAttributesW(target.c_str(), win::FILE_ATTRIBUTE_ARCHIVE);
        attributes = win::GetFileAttributesW(target.c_str());
    }
    // Only an existing file with the read-only or hidden bit has those bits lifted.
    const bool lifted = attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & kLifted) != 0;
    if (lifted)
        win::SetFileAttributesW(target.c_str(), attributes & ~kLifted);
    LoadSaveFile_LastError = 0;
    const rtl::TBytes bytes = EncodeUtf16WithBom(Text());
    for (int attempt = 0; attempt < 2; ++attempt) {
        LoadSaveFile_LastError = WriteFileReplacing(target, bytes);
        if (LoadSaveFile_LastError == 0)
            break;
        if (attempt == 0)
            win::Sleep(0);
    }
    if (lifted)
        win::SetFileAttributesW(target.c_str(), attributes);
}

void TSafeIniFile::UpdateFile() {
    if (FFilePath.empty())
        return;
    SaveToFile(FFilePath);
    // The changed flag stays set after a failed save, so the destructor tries again.
    if (LoadSaveFile_LastError == 0)
        FIniChanged = false;
}

void TSafeIniFile::WriteString(const String& section, const String& ident, const String& value) {
    // The cache is reused only for the exact same name, compared case-sensitively; otherwise the
    // section is looked up or created, and then remembered.
    if (FSections_LastFndId < 0 || section != FSections_LastFnd) {
        const int index = FSections->IndexOf(section);
        if (index < 0) {
            AddSection(section);
        } else {
            FSections_LastFnd = section;
            FSections_LastFndId = index;
        }
    }
    TIniHashedStringList& lines = SectionLines(FSections_LastFndId);
    String line;
    line.reserve(ident.size() + 1 + value.size());
    line += ident;
    line += u'=';
    line += value;
    // With AllowSameIdent each write appends a line, so an ident can repeat. Otherwise the line
    // with that name is replaced, or a new one is appended: writing k=2 over k=1 leaves one line,
    // k=2.
    if (AllowSameIdent) {
        lines.AddStr(line);
    } else {
        const int index = lines.IndexOfName(ident);
        if (index < 0)
            lines.AddObject(line, nullptr);
        else
            lines.Put(index, line);
    }
    // Edits to a section's lines leave the section list untouched, so its change event does not
    // fire and the flag is set here.
    FIniChanged = true;
}

void TSafeIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? u"1" : u"0");
}

// A missing section or ident changes nothing and leaves the file unmarked.
void TSafeIniFile::DeleteKey(const String& section, const String& ident) {
    const int sectionIndex = FSections->IndexOf(section);
    if (sectionIndex < 0)
        return;
    TIniHashedStringList& lines = SectionLines(sectionIndex);
    const int index = lines.IndexOfName(ident);
    if (index >= 0) {
        lines.Delete(index);
        FIniChanged = true;
    }
}

void TSafeIniFile::WriteDateTime(const String& section, const String& name, rtl::TDateTime value) {
    WriteString(section, name, rtl::FormatDateTime(kDateTimeFormat, value, DateWriteSettings()));
}

rtl::TDateTime TSafeIniFile::ReadDateTime(const String& section, const String& name,
                                          rtl::TDateTime defaultValue) const {
    // An empty or unparsable value gives the default.
    const String text = ReadString(section, name, {});
    rtl::TDateTime value;
    if (text.empty() || !rtl::TryStrToDateTime(text, value, DateReadSettings()))
        return defaultValue;
    return value;
}

void TSafeIniFile::WriteDateTimeAsInt(const String& section, const String& ident, rtl::TDateTime value) {
    // The double's exact bits are written as a signed decimal, so reading back is lossless: 1.0 is
    // written as 4607182418800017408.
    WriteString(section, ident, rtl::IntToStr(std::bit_cast<std::int64_t>(value)));
}

rtl::TDateTime TSafeIniFile::ReadDateTimeFromInt(const String& section, const String& name,
                                                 rtl::TDateTime defaultValue) const {
    const String text = ReadString(section, name, {});
    std::int64_t bits;
    if (text.empty() || !rtl::TryStrToInt64(text, bits))
        return defaultValue;
    const auto value = std::bit_cast<rtl::TDateTime>(bits);
    // A bit pattern that is no date (NaN, infinities, beyond year 9999)
    // would poison every later computation with it.
    if (!std::isfinite(value) || value < rtl::MinDateTime || value >= rtl::MaxDateTime)
        return defaultValue;
    return value;
}

} // namespace skin
