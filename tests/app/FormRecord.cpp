/*
 * Reads a form stored as an RCDATA resource in the binary form format into a flat TFormRecord
 * keyed by component name. Each component's class, its parent's name and its properties go into
 * one record, with every value turned into UTF-8 text. Child components are read recursively after
 * their parent's properties.
 */
#include "app/FormRecord.h"

#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/ResourceStream.h"
#include "platform/rtl/StringStream.h"

namespace apptest {

namespace {

// The form notation of single values, without the breaks a form file puts
// into long ones.
class TValueText : public rtl::TObjectTextWriter {
public:
    TValueText(rtl::TReader* reader, rtl::TStream* out) : TObjectTextWriter(reader, out, u"") {}

protected:
    // With no breaks written, a long value comes out as one line.
    void WriteBreak() override {}
};

std::string ValueOf(rtl::TReader& reader) {
    switch (reader.NextValue()) {
    case rtl::vaString:
    case rtl::vaLString:
    case rtl::vaWString:
    case rtl::vaUTF8String:
        // String values are taken as their plain text rather than in form notation.
        return rtl::StringToUtf8(reader.ReadString());
    default:
        break;
    }
    rtl::TStringStream out(u"");
    TValueText text(&reader, &out);
    text.ConvertValue();
    text.Flush();
    return rtl::StringToUtf8(out.DataString());
}

void ReadComponentRecord(rtl::TReader& reader, const std::string& parent, TFormRecord& form) {
    rtl::TFilerFlags flags;
    int position = 0;
    reader.ReadPrefix(flags, position);
    TComponentRecord record;
    record.Class = rtl::StringToUtf8(reader.ReadStr());
    record.Parent = parent;
    const std::string name = rtl::StringToUtf8(reader.ReadStr());
    while (!reader.EndOfList()) {
        const std::string property = rtl::StringToUtf8(reader.ReadStr());
        record.Properties[property] = ValueOf(reader);
    }
    reader.ReadListEnd();
    // A later component with the same name replaces the earlier record. The root is stored with an
    // empty Parent.
    form[name] = record;
    // Children follow the parent's property list and are read, with this component's name as their
    // parent, until the list that closes them.
    while (!reader.EndOfList())
        ReadComponentRecord(reader, name, form);
    reader.ReadListEnd();
}

} // namespace

TFormRecord ReadFormResource(const char16_t* resource) {
    rtl::TResourceStream stream(rtl::HInstance, resource, rtl::RT_RCDATA);
    rtl::TReader reader(&stream);
    reader.ReadSignature();
    TFormRecord form;
    ReadComponentRecord(reader, "", form);
    return form;
}

} // namespace apptest
