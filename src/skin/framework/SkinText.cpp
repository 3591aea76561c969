#include "skin/framework/SkinText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Parser.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"

#include <string>

namespace skin {

namespace {

// What a dump leaves out: texts of the control and the designer's layout.
bool IsSkippedProperty(const rtl::String& name) {
    for (const char16_t* skipped : {u"Caption", u"Text", u"Lines.Strings", u"DesignSize"})
        if (rtl::SameText(name, skipped))
            return true;
    return false;
}

// Writes a section: one line per property, a collection's items flattened
// into "Name[i].Prop" lines. A break inside a value is two spaces, so every
// property stays on its line.
class TSkinSectionWriter : public rtl::TObjectTextWriter {
public:
    TSkinSectionWriter(rtl::TReader* reader, rtl::TStream* output) : TObjectTextWriter(reader, output) {}

    void ConvertSection() {
        rtl::TFilerFlags flags;
        int position = 0;
        FReader->ReadPrefix(flags, position);
        const rtl::String className = FReader->ReadStr();
        const rtl::String objectName = FReader->ReadStr();
        FObjectName = objectName.empty() ? className : objectName;
        WriteLine("[" + rtl::StringToUtf8(FObjectName) + "]");
        WriteLine("class=" + rtl::StringToUtf8(className));
        try {
            ConvertProperties({});
        } catch (rtl::EReadError& e) {
            e.SetMessage(rtl::Format(rtl::SPropertyException, {rtl::StringView(FObjectName), u".",
                                                               rtl::StringView(FPath), e.Message()}));
            throw;
        }
        FReader->ReadListEnd(); // the children
        Flush();
    }

protected:
    void WriteBreak() override { Write("  "); }

private:
    void WriteLine(const std::string& text) {
        Write(text);
        Write(FLineBreak);
    }

    // The properties until their end-of-list marker, each named prefix + name.
    void ConvertProperties(const rtl::String& prefix) {
        while (!FReader->EndOfList()) {
            const rtl::String name = FReader->ReadStr();
            FPath = prefix + name;
            if (IsSkippedProperty(name)) {
                FReader->SkipValue();
                continue;
            }
            if (FReader->NextValue() == rtl::vaCollection) {
                ConvertItems(FPath);
                continue;
            }
            Write(rtl::StringToUtf8(FPath));
            Write("=");
            ConvertValue();
            Write(FLineBreak);
        }
        FReader->ReadListEnd();
    }

    // Items are numbered from 0; an explicit item index in the stream is
    // the ancestor's and is not written.
    void ConvertItems(const rtl::String& path) {
        if (++FItemNesting > rtl::MaxFilerNesting)
            throw rtl::EReadError(rtl::String(rtl::SInvalidImage));
        FReader->ReadValue();
        for (int index = 0; !FReader->EndOfList(); ++index) {
            const rtl::TValueType next = FReader->NextValue();
            if (next == rtl::vaInt8 || next == rtl::vaInt16 || next == rtl::vaInt32)
                (void)FReader->ReadInteger();
            FReader->ReadListBegin();
            ConvertProperties(path + u"[" + rtl::IntToStr(index) + u"].");
        }
        FReader->ReadListEnd();
        --FItemNesting;
    }

    rtl::String FPath;
    int FItemNesting = 0;
};

bool IsRefusedAsValue(const rtl::EParserError& e) {
    return e.Message() == rtl::SInvalidBinary || e.Message() == u"Name too long";
}

} // namespace

void SkinValueToBinary(rtl::StringView text, rtl::TStream* output) {
    const std::string utf8 = rtl::StringToUtf8(text);
    rtl::TMemoryStream input;
    input.WriteBuffer(utf8.data(), static_cast<std::int64_t>(utf8.size()));
    input.SetPosition(0);
    rtl::TParser parser(&input);
    rtl::TWriter writer(output, 512);
    try {
        rtl::TObjectTextConverter(&parser, &writer).ConvertValue();
    } catch (const rtl::EParserError& e) {
        // A skin value is one value: what a form file reports as a bad name
        // or bad binary data is simply no value here.
        if (IsRefusedAsValue(e))
            throw rtl::EParserError(rtl::String(rtl::SInvalidPropertyValue), e.Line(), e.Column());
        throw;
    }
}

void SkinBinaryToText(rtl::TStream* input, rtl::TStream* output) {
    rtl::TReader reader(input, 4096);
    reader.ReadSignature();
    TSkinSectionWriter(&reader, output).ConvertSection();
}

} // namespace skin
