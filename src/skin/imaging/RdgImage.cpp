/*
 * Keeps an RDG image's name=value lines and the settings parsed from them in step, and turns
 * property edits into change notifications. LoadFromStrings copies the lines into FValues, and
 * ReadKeys parses the keys into fields. A setting is read from a line only while its custom flag
 * is false, so a value set on this image outranks any line. SaveToStrings writes the kept lines
 * back, drops those equal to the linked RDG image's, and then writes each custom setting in its
 * "!" form. Setters and Assign end in NotifyChanged, which clears the chain cache before the base
 * class tells observers.
 */
#include "skin/imaging/RdgImage.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Picture.h"
#include "skin/resources/RdTimer.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdgImage)

RTL_PUBLISHED(TRdgImage) {
    Property(u"ImgName", &TRdgImage::ImgName, &TRdgImage::SetImgName);
    Property(u"ImgOpt", &TRdgImage::ImgOpt, &TRdgImage::SetImgOpt);
    Property(u"AlphaBlendValue", &TRdgImage::AlphaBlendValue, &TRdgImage::SetAlphaBlendValue).Default(-1);
    Property(u"SmoothFilter", &TRdgImage::SmoothFilter, &TRdgImage::SetSmoothFilter).Default(psfDefault);
    Property(u"Duration", &TRdgImage::Duration, &TRdgImage::SetDuration).Default(0);
}

namespace rdg {
namespace {

// Only the name is checked, not the value; case handling follows the list, and FValues is made
// case-insensitive in the constructor.
bool HasLine(const rtl::TStrings* lines, rtl::StringView name) {
    return lines->IndexOfName(rtl::String(name)) >= 0;
}

// The value of the first of the names that has a line; false when none has.
bool ReadLine(const rtl::TStrings* lines, std::initializer_list<rtl::StringView> names, rtl::String& value) {
    // The order of names is a priority, so a "!" line wins over the plain line when both exist.
    for (rtl::StringView name : names) {
        const int index = lines->IndexOfName(rtl::String(name));
        if (index >= 0) {
            value = lines->ValueFromIndex(index);
            return true;
        }
    }
    return false;
}

// Always returns exactly count numbers, and a missing or non-numeric piece gives 0. For example,
// "10, 20,x" with count 4 gives 10, 20, 0, 0.
std::vector<int> CommaNumbers(rtl::StringView text, std::size_t count) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (numbers.size() < count) {
        const std::size_t comma = text.find(u',', start);
        // Once start has passed the end of the text, the piece is empty rather than a substr call
        // with an out-of-range start.
        const rtl::StringView piece =
            start <= text.size() ? text.substr(start, comma - start) : rtl::StringView();
        numbers.push_back(rtl::StrToIntDef(rtl::Trim(piece), 0));
        // Moving start to size+1 marks the text as used up, so every later piece reads as 0.
        start = comma == rtl::StringView::npos ? text.size() + 1 : comma + 1;
    }
    return numbers;
}

void SetLine(rtl::TStrings* lines, const rtl::String& name, const rtl::String& value) {
    const rtl::String line = name + u"=" + value;
    const int index = lines->IndexOfName(name);
    if (index < 0) {
        lines->Add(line);
    } else if (auto* sorted = rtl::ObjectCast<rtl::TStringList>(lines); sorted && sorted->Sorted()) {
        // A sorted list would refuse the edited line in place.
        lines->Delete(index);
        lines->Add(line);
    } else {
        lines->Put(index, line);
    }
}

// Only the first line with that name is removed.
void RemoveLine(rtl::TStrings* lines, rtl::StringView name) {
    const int index = lines->IndexOfName(rtl::String(name));
    if (index >= 0)
        lines->Delete(index);
}

} // namespace
} // namespace rdg

TRdgImage::TRdgImage() {
    // Hooking OnChange lets any edit of the nine-slice option mark it as this image's own, through
    // ImgOptChanged.
    FImgOpt.OnChange = rtl::TNotifyEvent(this, &TRdgImage::ImgOptChanged);
    // Key lookups ignore case, so "ImgName=" and "imgname=" are the same line.
    FValues.SetCaseSensitive(false);
}

TRdgImage::~TRdgImage() {
    // The timer is freed first, then both links are dropped through SetLink.
    FreeTimer();
    SetLink(FPlayImgLnk, nullptr);
    SetLink(FImgLnk, nullptr);
}

TRdgImage* TRdgImage::CreateByName(const rtl::String& sImgName) {
    // The name is set directly without writing an "imgname" line, and only the animation is
    // compiled; no keys are read.
    auto* image = new TRdgImage;
    image->FImgName = sImgName;
    image->CompileAnimation();
    return image;
}

// --- lines

void TRdgImage::LoadFromStrings(rtl::TStrings* Strs, bool SelfUpdate, bool InitParams) {
    // A null list forgets the lines, name, animation, custom flags, timer and filter without
    // telling observers.
    if (!Strs) {
        FValues.Clear();
        FImgName.clear();
        ClearAnimation();
        FImgOptCustom = FSrcClipCustom = FImgAlphaCustom = FDurationCustom = false;
        FreeTimer();
        FSmoothFilter = psfDefault;
        ClearCache();
        return;
    }
    // With InitParams, every parsed field goes back to its initial state and every custom flag to
    // false, so ReadKeys takes each value from the lines.
    if (InitParams) {
        FImgName.clear();
        FDuration = -1;
        ClearAnimation();
        FImgOptCustom = FSrcClipCustom = FImgAlphaCustom = FDurationCustom = false;
        FSmoothFilter = psfDefault;
        FImgOpt.AssignTo(nullptr);
        FAlphaBlendValue = -1;
        FSrcClip = {};
    }
    // SetImgName passes FValues itself, and its lines are then already in place.
    if (Strs != &FValues)
        FValues.Assign(Strs);
    ReadKeys(SelfUpdate);
    ClearCache();
    // A self update keeps the current link and sends no notification.
    if (SelfUpdate)
        return;
    SetLink(FImgLnk, nullptr);
    NotifyChanged(nmClear, nullptr);
}

void TRdgImage::ReadKeys(bool SelfUpdate) {
    rtl::String value;
    // "duration!" makes the duration this image's own; a plain "duration" line sets it but leaves
    // it open to the script.
    if (!FDurationCustom) {
        if (rdg::ReadLine(&FValues, {u"duration!"}, value)) {
            FDuration = rtl::StrToIntDef(rtl::Trim(value), 0);
            FDurationCustom = true;
        } else if (rdg::ReadLine(&FValues, {u"duration"}, value)) {
            FDuration = rtl::StrToIntDef(rtl::Trim(value), 0);
        }
    }
    // The name and the animation are reread only on a full load.
    if (!SelfUpdate) {
        if (rdg::ReadLine(&FValues, {u"imgname"}, value))
            FImgName = value;
        ClearAnimation();
        CompileAnimation();
    }
    // A leading duration step of the compiled script supplies the duration unless it was set on
    // this image.
    if (!FDurationCustom && !FPlaySteps.empty() && FPlaySteps.front().Kind == rskDuration)
        FDuration = FPlaySteps.front().Value;
    if (FTimer)
        FTimer->SetInterval(static_cast<std::uint32_t>(std::max(0, PlayInterval())));
    if (!FSrcClipCustom && rdg::ReadLine(&FValues, {u"imgrect!", u"imgrect"}, value)) {
        const std::vector<int> n = rdg::CommaNumbers(value, 4);
        // Missing numbers are 0, so "5,5" gives the rectangle 5,5,0,0.
        FSrcClip = vcl::Rect(n[0], n[1], n[2], n[3]);
    }
    // "imgalpha!" counts only with an opacity of 0 to 255: saving drops it
    // otherwise, so a plain line that gave way to it would read differently
    // next time. Below -1 a value is broken; above 255 it is 255.
    for (rtl::StringView key : {u"imgalpha!", u"imgalpha"}) {
        // For example, "imgalpha!=-1" is skipped and "imgalpha" is tried instead. "imgalpha=-1" is
        // accepted, "imgalpha=300" gives 255, and "imgalpha=-5" is skipped.
        int alpha = 0;
        if (FImgAlphaCustom || !rdg::ReadLine(&FValues, {key}, value) ||
            !rtl::TryStrToInt(rtl::Trim(value), alpha) || alpha < -1 || (alpha == -1 && key.ends_with(u'!')))
            continue;
        FAlphaBlendValue = std::min(alpha, 255);
        break;
    }
    if (FSmoothFilter == psfDefault && rdg::ReadLine(&FValues, {u"imgsmooth"}, value)) {
        const int filter = rtl::StrToIntDef(rtl::Trim(value), 0);
        // A filter number outside psfDefault..psfSmooth falls back to psfDefault.
        FSmoothFilter = filter >= psfDefault && filter <= psfSmooth ? TPngSmoothFilter(filter) : psfDefault;
    }
    if (!FImgOptCustom && rdg::ReadLine(&FValues, {u"imgopt!", u"imgopt"}, value)) {
        const std::vector<int> n = rdg::CommaNumbers(value, 5);
        FImgOpt.SetValue(n[0], n[1], n[2], n[3]);
        // Reading the option is not a change made on this image.
        FOptionEventsSuspended = true;
        // The fifth number is the stretch mode; outside sdmDefault..sdmCorner it becomes
        // sdmDefault.
        FImgOpt.SetStretchMode(n[4] >= sdmDefault && n[4] <= sdmCorner ? TSuperStretchMode(n[4])
                                                                       : sdmDefault);
        FOptionEventsSuspended = false;
    }
    // A self update leaves the custom flags as they were.
    if (SelfUpdate)
        return;
    // The values written in the lines, in either form, are this image's own;
    // a linked image does not override them.
    FImgAlphaCustom =
        FImgAlphaCustom || rdg::HasLine(&FValues, u"imgalpha!") || rdg::HasLine(&FValues, u"imgalpha");
    FImgOptCustom = FImgOptCustom || rdg::HasLine(&FValues, u"imgopt!") || rdg::HasLine(&FValues, u"imgopt");
    FSrcClipCustom =
        FSrcClipCustom || rdg::HasLine(&FValues, u"imgrect!") || rdg::HasLine(&FValues, u"imgrect");
    // Only "duration!" counts here, so a plain duration line can still give way to the script.
    FDurationCustom = FDurationCustom || rdg::HasLine(&FValues, u"duration!");
}

void TRdgImage::SaveToStrings(rtl::TStrings* Strs) {
    // Every BeginUpdate is matched by an EndUpdate, on the exception path as well.
    Strs->BeginUpdate();
    try {
        Strs->Clear();
        Strs->AddStrings(&FValues);
        if (auto* linked = rtl::ObjectCast<TRdgImage>(FImgLnk)) {
            // The loop runs backwards because it deletes lines. For example, "imgsmooth=1" is
            // dropped when the linked image has "imgsmooth=1" or "imgsmooth!=1", compared without
            // case.
            for (int i = Strs->Count() - 1; i >= 0; --i) {
                const rtl::String name = Strs->Names(i);
                rtl::String theirs;
                if (rdg::ReadLine(&linked->FValues, {name, name + u"!"}, theirs) &&
                    rtl::SameText(Strs->ValueFromIndex(i), theirs))
                    Strs->Delete(i);
            }
        }
        if (FImgName.empty())
            rdg::RemoveLine(Strs, u"imgname");
        else
            rdg::SetLine(Strs, u"imgname", FImgName);
        // Each "!" line comes only from its custom flag; otherwise it is removed, so a stale "!"
        // copied from FValues is not written.
        if (FSrcClipCustom)
            rdg::SetLine(
                Strs, u"imgrect!",
                rtl::Format(u"%d,%d,%d,%d", FSrcClip.left, FSrcClip.top, FSrcClip.right, FSrcClip.bottom));
        else
            rdg::RemoveLine(Strs, u"imgrect!");
        // An opacity of -1 is never written, in line with ReadKeys ignoring "imgalpha!=-1".
        if (FImgAlphaCustom && FAlphaBlendValue != -1)
            rdg::SetLine(Strs, u"imgalpha!", rtl::IntToStr(FAlphaBlendValue));
        else
            rdg::RemoveLine(Strs, u"imgalpha!");
        if (FSmoothFilter != psfDefault)
            rdg::SetLine(Strs, u"imgsmooth", rtl::IntToStr(FSmoothFilter));
        else
            rdg::RemoveLine(Strs, u"imgsmooth");
        if (FImgOptCustom)
            rdg::SetLine(Strs, u"imgopt!",
                         rtl::Format(u"%d,%d,%d,%d,%d", FImgOpt.Left(), FImgOpt.Top(), FImgOpt.Right(),
                                     FImgOpt.Bottom(), int(FImgOpt.StretchMode())));
        else
            rdg::RemoveLine(Strs, u"imgopt!");
        if (FDurationCustom)
            rdg::SetLine(Strs, u"duration!", rtl::IntToStr(FDuration));
        else
            rdg::RemoveLine(Strs, u"duration!");
    } catch (...) {
        Strs->EndUpdate();
        throw;
    }
    Strs->EndUpdate();
}

void TRdgImage::LoadFromStream(rtl::TStream* Stream) {
    rtl::TStringList lines;
    // Without a byte-order mark the text is UTF-8, as the files are written.
    lines.LoadFromStream(Stream, rtl::TEncoding::UTF8());
    // InitParams is true, so a stream load replaces every setting.
    LoadFromStrings(&lines, false, true);
}

void TRdgImage::SaveToStream(rtl::TStream* Stream) {
    TStringValueList lines;
    SaveToStrings(&lines);
    lines.SetWriteBOM(true);
    lines.SetLineBreak(u"\r\n");
    lines.SaveToStream(Stream, rtl::TEncoding::UTF8());
}

void TRdgImage::DefineProperties(rtl::TFiler* Filer) {
    // Without an ancestor, the lines are written unless the image is empty.
    bool hasData = !Empty();
    if (rtl::TPersistent* ancestor = Filer->Ancestor()) {
        // For a TPicture ancestor, its graphic is the one compared.
        if (auto* picture = rtl::ObjectCast<vcl::TPicture>(ancestor))
            ancestor = picture->Graphic();
        auto* theirs = rtl::ObjectCast<TRdgImage>(ancestor);
        // An ancestor that is no RDG image, or one whose content differs, means the lines are
        // written.
        hasData = !theirs || !Equals(theirs);
    }
    Filer->DefineProperty(
        u"Text",
        [this](rtl::TReader* reader) {
            rtl::TStringList lines;
            reader->ReadListBegin();
            while (!reader->EndOfList())
                lines.Add(reader->ReadString());
            reader->ReadListEnd();
            // A form load is a full reload, exactly like a stream load.
            LoadFromStrings(&lines, false, true);
        },
        [this](rtl::TWriter* writer) {
            TStringValueList lines;
            SaveToStrings(&lines);
            writer->WriteListBegin();
            for (int i = 0; i < lines.Count(); ++i)
                writer->WriteString(lines.Get(i));
            writer->WriteListEnd();
        },
        hasData);
}

bool TRdgImage::CustomValues() const noexcept {
    // The duration flag is not counted here.
    return FImgAlphaCustom || FImgOptCustom || FSrcClipCustom || FSmoothFilter != psfDefault;
}

// --- properties

void TRdgImage::SetImgName(const rtl::String& Value) {
    // An unchanged name does nothing. Any other name replaces all lines with a single "imgname"
    // line, so the other lines are lost.
    if (Value == FImgName)
        return;
    SetLink(FImgLnk, nullptr);
    FValues.Clear();
    if (!Value.empty())
        FValues.SetValueForce(u"imgname", Value);
    FImgName = Value;
    LoadFromStrings(&FValues, false, true);
}

void TRdgImage::SetImgOpt(TDesignRect* Value) {
    if (Value) {
        FImgOpt.Assign(Value);
        return;
    }
    // A null value returns the option to the linked RDG image's, or empties it, and notifies even
    // when nothing changed.
    FImgOptCustom = false;
    if (auto* linked = rtl::ObjectCast<TRdgImage>(FImgLnk))
        linked->FImgOpt.AssignTo(&FImgOpt);
    else
        FImgOpt.AssignTo(nullptr);
    NotifyChanged(nmKeep, nullptr);
}

void TRdgImage::ImgOptChanged(rtl::TObject*) {
    if (FOptionEventsSuspended)
        return;
    FImgOptCustom = true;
    // An emptied option is filled with thirds of the chain's size; for example, 90x60 gives
    // 30,20,30,20.
    if (FImgOpt.ChangeEmpty()) {
        const vcl::TPoint size = ChainSize();
        FImgOpt.SetValue(size.x / 3, size.y / 3, size.x / 3, size.y / 3);
    }
    NotifyChanged(nmKeep, nullptr);
}

void TRdgImage::SetSrcClip(const vcl::TRect& Value) {
    FSrcClip = Value;
    FSrcClipCustom = true;
    // The right edge is recomputed from left plus width, which gives the same rectangle, and
    // SetWidthValue sends the notification.
    SetWidthValue(Value.right - Value.left);
}

void TRdgImage::SetWidthValue(int Value) {
    // Neither size setter sets the clip's custom flag.
    FSrcClip.right = FSrcClip.left + Value;
    NotifyChanged(nmKeep, nullptr);
}

void TRdgImage::SetHeightValue(int Value) {
    FSrcClip.bottom = FSrcClip.top + Value;
    NotifyChanged(nmKeep, nullptr);
}

void TRdgImage::SetAlphaBlendValue(int Value) {
    // The custom flag is updated even when the value is unchanged.
    FImgAlphaCustom = Value != -1;
    if (Value == FAlphaBlendValue)
        return;
    // Out-of-range values are clamped, so 300 becomes 255.
    FAlphaBlendValue = std::clamp(Value, -1, 255);
    NotifyChanged(nmKeep, nullptr);
}

void TRdgImage::SetSmoothFilter(TPngSmoothFilter Value) {
    if (Value == FSmoothFilter)
        return;
    FSmoothFilter = Value;
    NotifyChanged(nmKeep, nullptr);
}

void TRdgImage::NotifyChanged(std::intptr_t ModifiedFlag, rtl::TObject* Sender) {
    // A circle of images that link to each other tells each one once.
    if (FNotifying)
        return;
    FNotifying = true;
    ClearCache();
    // Set when the link is an RDG image, so its values are taken over again on the next chain
    // walk.
    FTakeOverPending = rtl::ObjectCast<TRdgImage>(FImgLnk) != nullptr;
    try {
        inherited::NotifyChanged(ModifiedFlag, Sender);
    } catch (...) {
        // The guard is cleared on the exception path too, otherwise later changes would never be
        // sent.
        FNotifying = false;
        throw;
    }
    FNotifying = false;
}

// --- assignment

void TRdgImage::Assign(rtl::TPersistent* Source) {
    // Assigning an image to itself does nothing.
    if (Source == this)
        return;
    if (!Source) {
        FValues.Clear();
        SetLink(FPlayImgLnk, nullptr);
        SetLink(FImgLnk, nullptr);
        FImgName.clear();
        ClearAnimation();
        FreeTimer();
        FSrcClip = {};
        FAlphaBlendValue = -1;
        FSmoothFilter = psfDefault;
        FImgOpt.AssignTo(nullptr);
        FImgOptCustom = FSrcClipCustom = FImgAlphaCustom = FDurationCustom = false;
        FDuration = -1;
        NotifyChanged(nmClear, nullptr);
        return;
    }
    auto* other = rtl::ObjectCast<TRdgImage>(Source);
    if (!other) {
        // Sources that are no RDG image are left to the base class.
        inherited::Assign(Source);
        return;
    }
    FValues.Assign(&other->FValues);
    SetLink(FPlayImgLnk, other->FPlayImgLnk);
    SetLink(FImgLnk, other->FImgLnk);
    FSrcClip = other->FSrcClip;
    FImgName = other->FImgName;
    FDuration = other->FDuration;
    FPlaySteps = other->FPlaySteps;
    FPlayIndex = other->FPlayIndex;
    FPlayFirst = other->FPlayFirst;
    FPlayLast = other->FPlayLast;
    FPlayImgName_Base = other->FPlayImgName_Base;
    FPlayScript = other->FPlayScript;
    // Only an existing timer's interval changes; no timer is created or copied.
    if (FTimer)
        FTimer->SetInterval(static_cast<std::uint32_t>(std::max(0, other->PlayInterval())));
    FAlphaBlendValue = other->FAlphaBlendValue;
    FSmoothFilter = other->FSmoothFilter;
    other->FImgOpt.AssignTo(&FImgOpt);
    // The flag is copied after the option, so it ends as the source's even if assigning the option
    // raised its change event.
    FImgOptCustom = other->FImgOptCustom;
    FSrcClipCustom = other->FSrcClipCustom;
    FImgAlphaCustom = other->FImgAlphaCustom;
    FDurationCustom = other->FDurationCustom;
    NotifyChanged(nmClear, nullptr);
}

} // namespace skin
