/*
 * Supplies the abstract string list's default behaviour on top of a few operations that a derived
 * list provides (Get, GetCount, Insert, Delete, Clear and optionally GetObject/PutObject). Editing
 * helpers such as Put, Exchange and Move are built from reads, deletes and inserts, so they run
 * through the derived class's own Insert and Delete. Lines of the form name=value are parsed on
 * demand from FNameValueSeparator. Text, delimited text, files, streams and filer data are all
 * read by clearing the list and adding lines inside a counted update bracket, and written by
 * walking the lines in order. BeginUpdate and EndUpdate nest, and SetUpdateState is told only
 * about the outermost bracket.
 */
#include "platform/rtl/Strings.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"

#include <algorithm>

namespace rtl {

RTL_IMPLEMENT_ABSTRACT_CLASS(TStrings)

namespace {

// Every code unit up to and including ' ' counts, control characters too; only non-strict
// delimited text uses it.
constexpr bool IsBlank(char16_t c) {
    return c <= u' ';
}

// Runs body inside an update bracket that closes even when body raises.
template <typename Body>
void InUpdate(TStrings& strings, Body&& body) {
    strings.BeginUpdate();
    try {
        body();
    } catch (...) {
        // Without this, FUpdateCount would stay above zero after an exception and
        // SetUpdateState(false) would never be called.
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

} // namespace

TStrings::~TStrings() = default;

// Only the first "%d" is replaced, so "Index %d" with data 5 becomes "Index 5"; the call always
// throws.
void TStrings::Error(StringView message, int data) {
    String text(message);
    std::size_t at = text.find(u"%d");
    if (at != String::npos)
        text.replace(at, 2, IntToStr(data));
    throw EStringListError(text);
}

// --- Default implementations in terms of the abstract operations

TObject* TStrings::GetObject(int /*index*/) const {
    return nullptr;
}

// The object is read before Delete removes it, so the replaced line keeps its object.
void TStrings::Put(int index, const String& s) {
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::PutObject(int /*index*/, TObject* /*object*/) {}

int TStrings::Add(const String& s) {
    int index = GetCount();
    Insert(index, s);
    return index;
}

// With the default PutObject, which does nothing, the object is dropped and only the string is
// kept.
int TStrings::AddObject(const String& s, TObject* object) {
    int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const String& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

// Each Put goes through Delete and InsertObject and so carries the old object along; the PutObject
// that follows sets the right one.
void TStrings::Exchange(int index1, int index2) {
    InUpdate(
        *this,
        [&] {
            TObject* object = GetObject(index1);
            String s = Get(index1);
            Put(index1, Get(index2));
            PutObject(index1, GetObject(index2));
            Put(index2, s);
            PutObject(index2, object);
        });
}

// newIndex counts after the removal: in [a,b,c], Move(0,2) deletes to [b,c] and then inserts to
// give [b,c,a].
void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    InUpdate(*this, [&] {
        TObject* object = GetObject(curIndex);
        String s = Get(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    });
}

// Uses CompareStrings, which by default ignores case, and returns the first match.
int TStrings::IndexOf(const String& s) const {
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

// Lines without a separator are skipped; for "Key=1" with '=' the name "Key" is compared through
// CompareStrings.
int TStrings::IndexOfName(const String& name) const {
    for (int i = 0, n = GetCount(); i < n; ++i) {
        String line = Get(i);
        int sep = NameSeparatorPos(line);
        if (sep >= 0 && CompareStrings(line.substr(0, static_cast<std::size_t>(sep)), name) == 0)
            return i;
    }
    return -1;
}

// This compares pointers; with the default GetObject every line holds nullptr, so searching for
// nullptr finds index 0 in any non-empty list.
int TStrings::IndexOfObject(TObject* object) const {
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

void TStrings::AddStrings(TStrings* strings) {
    InUpdate(
        *this,
        [&] {
            // The count is taken once, so adding a list to itself doubles it.
            for (int i = 0, n = strings->GetCount(); i < n; ++i)
                AddObject(strings->Get(i), strings->GetObject(i));
        });
}

// Sources that are not string lists go to the base class. Assigning a list to itself returns
// before Clear, which would otherwise empty the source. The settings are copied before the lines
// are added.
void TStrings::Assign(TPersistent* source) {
    auto* strings = ObjectCast<TStrings>(source);
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    if (strings == this)
        return;
    InUpdate(*this, [&] {
        Clear();
        FNameValueSeparator = strings->FNameValueSeparator;
        FDelimiter = strings->FDelimiter;
        FQuoteChar = strings->FQuoteChar;
        FStrictDelimiter = strings->FStrictDelimiter;
        FLineBreak = strings->FLineBreak;
        FWriteBOM = strings->FWriteBOM;
        FEncoding = strings->FEncoding;
        FDefaultEncoding = strings->FDefaultEncoding;
        AddStrings(strings);
    });
}

// Lines are compared case-sensitively, unlike IndexOf; objects are not compared, and a null list
// is never equal.
bool TStrings::Equals(TStrings* strings) const {
    if (!strings)
        return false;
    int n = GetCount();
    if (n != strings->GetCount())
        return false;
    for (int i = 0; i < n; ++i)
        if (Get(i) != strings->Get(i))
            return false;
    return true;
}

// --- name=value lines

int TStrings::NameSeparatorPos(const String& line) const {
    // Only the first separator splits a line, so "a=b=c" has the name "a" and the value "b=c".
    std::size_t at = line.find(FNameValueSeparator);
    return at == String::npos ? -1 : static_cast<int>(at);
}

String TStrings::Names(int index) const {
    String line = Get(index);
    int sep = NameSeparatorPos(line);
    return sep < 0 ? String() : line.substr(0, static_cast<std::size_t>(sep));
}

String TStrings::Values(const String& name) const {
    int index = IndexOfName(name);
    return index < 0 ? String() : ValueFromIndex(index);
}

// A new line is added whole rather than as an empty line that is then
// replaced: on a sorted list the replacement is refused and would leave the
// empty line behind.
void TStrings::SetValues(const String& name, const String& value) {
    int index = IndexOfName(name);
    // An empty value deletes the named line; an absent name with an empty value changes nothing.
    if (!value.empty())
        if (index < 0)
            Add(name + FNameValueSeparator + value);
        else
            Put(index, name + FNameValueSeparator + value);
    else if (index >= 0)
        Delete(index);
}

// A negative index gives an empty value, so the -1 from IndexOfName can be passed straight in.
String TStrings::ValueFromIndex(int index) const {
    if (index < 0)
        return {};
    String line = Get(index);
    int sep = NameSeparatorPos(line);
    return sep < 0 ? String() : line.substr(static_cast<std::size_t>(sep) + 1);
}

// A negative index adds a line with an empty name, such as "=v".
void TStrings::SetValueFromIndex(int index, const String& value) {
    if (!value.empty())
        if (index < 0)
            Add(FNameValueSeparator + value);
        else
            Put(index, Names(index) + FNameValueSeparator + value);
    else if (index >= 0)
        Delete(index);
}

// --- Text forms

String TStrings::Text() const {
    // Every line, the last included, is followed by FLineBreak: ["a","b"] with CR LF gives
    // "a\r\nb\r\n".
    String text;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        text += Get(i);
        text += FLineBreak;
    }
    return text;
}

void TStrings::SetText(const String& text) {
    InUpdate(
        *this,
        [&] {
            Clear();
            const std::size_t n = text.size();
            std::size_t pos = 0;
            if (FLineBreak == u"\r\n" || FLineBreak.empty()) {
                // The platform line break: CR LF, LF and CR all end a line.
                while (pos < n) {
                    std::size_t end = text.find_first_of(u"\r\n", pos);
                    if (end == String::npos)
                        end = n;
                    Add(text.substr(pos, end - pos));
                    pos = end;
                    // CR and then LF are consumed as a single break. "a\r\n\nb" gives
                    // ["a","","b"]. A break at the very end adds no empty line.
                    if (pos < n && text[pos] == u'\r')
                        ++pos;
                    if (pos < n && text[pos] == u'\n')
                        ++pos;
                }
                return;
            }
            // As with the platform break, a trailing separator adds no line: "a;b;" with ";" gives
            // ["a","b"].
            while (pos < n) {
                std::size_t end = text.find(FLineBreak, pos);
                if (end == String::npos) {
                    Add(text.substr(pos));
                    break;
                }
                Add(text.substr(pos, end - pos));
                pos = end + FLineBreak.size();
            }
        });
}

String TStrings::DelimitedTextWith(char16_t delimiter, char16_t quote, bool strict) const {
    const int n = GetCount();
    // A single empty line is written as two quotes, so that reading the text back gives one empty
    // item rather than none.
    if (n == 1 && Get(0).empty())
        return String(2, quote);
    String text;
    for (int i = 0; i < n; ++i) {
        String s = Get(i);
        // A line is quoted when it holds the quote or the delimiter, or, when not strict, any
        // blank: ["a b","c"] becomes "\"a b\",c".
        bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char16_t c) {
            return c == quote || c == delimiter || (!strict && IsBlank(c));
        });
        if (i > 0)
            text.push_back(delimiter);
        text += needsQuotes ? AnsiQuotedStr(s, quote) : s;
    }
    return text;
}

// When not strict, blanks separate items as delimiters do: "a b,c" gives ["a","b","c"]. Two
// delimiters in a row, as in "a,,b", give an empty item between them.
void TStrings::SetDelimitedTextWith(const String& text, char16_t delimiter, char16_t quote, bool strict) {
    InUpdate(
        *this,
        [&] {
            Clear();
            const std::size_t n = text.size();
            std::size_t i = 0;
            auto skipBlanks = [&] {
                while (!strict && i < n && IsBlank(text[i]))
                    ++i;
            };
            skipBlanks();
            while (i < n) {
                String item;
                if (text[i] == quote) {
                    // Moves i past the closing quote, or to the end of the text when no closing
                    // quote follows.
                    item = AnsiExtractQuotedStr(text, i, quote);
                } else {
                    std::size_t start = i;
                    while (i < n && (strict || !IsBlank(text[i])) && text[i] != delimiter)
                        ++i;
                    item = text.substr(start, i - start);
                }
                Add(item);
                skipBlanks();
                if (i < n && text[i] == delimiter) {
                    // A delimiter at the very end stands before one more, empty item.
                    if (i + 1 == n)
                        Add(String());
                    ++i;
                    skipBlanks();
                }
            }
        });
}

// The comma forms use a fixed ',' and '"' and are never strict, whatever Delimiter, QuoteChar and
// StrictDelimiter hold.
String TStrings::CommaText() const {
    return DelimitedTextWith(u',', u'"', false);
}
void TStrings::SetCommaText(const String& text) {
    SetDelimitedTextWith(text, u',', u'"', false);
}
String TStrings::DelimitedText() const {
    return DelimitedTextWith(FDelimiter, FQuoteChar, FStrictDelimiter);
}
void TStrings::SetDelimitedText(const String& text) {
    SetDelimitedTextWith(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// --- Update brackets

void TStrings::BeginUpdate() {
    // Only the change from 0 to 1 and from 1 to 0 reaches SetUpdateState. An EndUpdate without an
    // open bracket is ignored.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

// This is the comparison IndexOf and IndexOfName use; it applies simple case folding.
int TStrings::CompareStrings(const String& s1, const String& s2) const {
    return AnsiCompareText(s1, s2);
}

// --- Files and streams

void TStrings::SetDefaultEncoding(TEncoding* encoding) noexcept {
    // A null encoding sets the default encoding back to TEncoding::Default().
    FDefaultEncoding = encoding ? encoding : TEncoding::Default();
}

void TStrings::LoadFromFile(const String& fileName, TEncoding* encoding) {
    // Other openers may read the file but not write it while it loads.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream, encoding);
}

void TStrings::LoadFromStream(TStream* stream, TEncoding* encoding) {
    // Read to the end instead of trusting Size, in chunks, so that a stream
    // that reports a wrong size cannot make us allocate for it.
    TBytes buffer;
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
        std::size_t used = buffer.size();
        buffer.resize(used + kChunk);
        std::int64_t got = stream->Read(buffer.data() + used, static_cast<std::int64_t>(kChunk));
        // A negative read count is treated as zero, and the first read that returns nothing ends
        // the loop.
        buffer.resize(used + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        if (got <= 0)
            break;
    }
    // The returned count of leading preamble bytes is skipped before decoding. The encoding is
    // kept in FEncoding so that a later save without an encoding writes it back the same way.
    std::size_t preamble = TEncoding::GetBufferEncoding(buffer, encoding, FDefaultEncoding);
    FEncoding = encoding;
    SetText(encoding->GetString(std::span(buffer).subspan(preamble)));
}

void TStrings::SaveToFile(const String& fileName, TEncoding* encoding) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream, encoding);
}

void TStrings::SaveToStream(TStream* stream, TEncoding* encoding) const {
    // The encoding is taken from the argument, then from the last load, then from the default.
    if (!encoding)
        encoding = FEncoding ? FEncoding : FDefaultEncoding;
    if (FWriteBOM) {
        TBytes preamble = encoding->GetPreamble();
        stream->WriteBuffer(preamble.data(), static_cast<std::int64_t>(preamble.size()));
    }
    // Text ends with a line break after the last line, so the saved file does too.
    TBytes bytes = encoding->GetBytes(Text());
    stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TStrings::DefineProperties(TFiler* filer) {
    auto* ancestor = ObjectCast<TStrings>(filer->Ancestor());
    // Against an ancestor, data is written only when the lines differ (case-sensitively); without
    // an ancestor, only when the list is not empty.
    bool hasData = ancestor ? !Equals(ancestor) : Count() > 0;
    auto readData = [this](TReader* reader) {
        // Reading clears the list and adds each string inside an update bracket that closes even
        // when the reader raises.
        reader->ReadListBegin();
        BeginUpdate();
        try {
            Clear();
            while (!reader->EndOfList())
                Add(reader->ReadString());
            reader->ReadListEnd();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    };
    auto writeData = [this](TWriter* writer) {
        writer->WriteListBegin();
        for (int i = 0; i < Count(); ++i)
            writer->WriteString(Get(i));
        writer->WriteListEnd();
    };
    filer->DefineProperty(u"Strings", readData, writeData, hasData);
}

} // namespace rtl
