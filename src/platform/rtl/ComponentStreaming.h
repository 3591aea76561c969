#pragma once

// Components to and from streams and the program's resources: the class
// library's TStream.ReadComponent/WriteComponent, the resource-file form of
// them (a 16-bit resource header in front of the binary form), and forms
// streamed in from the RCDATA resources named after their classes.

#include "platform/rtl/Resources.h"
#include "platform/rtl/String.h"

namespace rtl {

class TComponent;
class TStream;
struct TClassInfo;

// Reads a binary form from the stream's position into instance, or into a
// new component of the stream's class when instance is nullptr.
TComponent* ReadComponent(TStream* stream, TComponent* instance);
void WriteComponent(TStream* stream, TComponent* instance);
void WriteDescendent(TStream* stream, TComponent* instance, TComponent* ancestor);

// The resource-file form: $FF, the type 10 (RCDATA) as a word, the name in
// upper case ending in a zero byte, the flags word $1030 and the size of the
// binary form as a double word, then the binary form. A stream without that
// header raises EReadError "Invalid stream format".
void WriteComponentRes(TStream* stream, StringView resName, TComponent* instance);
TComponent* ReadComponentRes(TStream* stream, TComponent* instance);

// Reads the RCDATA resource resName of the program into instance; raises
// EResNotFound "Resource %s not found" when there is none.
TComponent* ReadComponentRes(StringView resName, TComponent* instance);

// Streams into instance the RCDATA resource named after each class from the
// one below rootAncestor down to the instance's own class, as an inherited
// form is built from its ancestors' forms; names compare ignoring case.
// Loaded runs once, after the last of them. False when no class had one.
bool InitInheritedComponent(TComponent* instance, const TClassInfo* rootAncestor, HINST module = HInstance);

// The same for a class that cannot exist without its form (a form's
// constructor): raises EResNotFound "Resource %s not found", with the
// instance's class name, when no class had a resource.
void ReadInheritedComponent(TComponent* instance, const TClassInfo* rootAncestor, HINST module = HInstance);

} // namespace rtl
