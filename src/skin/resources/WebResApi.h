#pragma once

// The interface of the optional external web-resource library, pinned so
// that anyone can write one: a shared library named "webres64.dll" (or
// "webres.dll") in the program's folder with these C exports. Text is
// UTF-16, zero-terminated, as const char16_t*.
//
// - int WebUIResourceRegister(const char16_t* packagePath): the package's
//   resources become readable.
// - int WebUIResourceUnregister(const char16_t* packagePath): they stop
//   being readable.
// - uint32_t WebUIResourceData(const char16_t* key, void* buffer,
//   uint32_t* size): with a null buffer, the resource's size in bytes (0
//   when absent); with a buffer, at most *size bytes are copied into it and
//   the number copied is returned.
// - int WebUIResourceEnum(const char16_t* folderKey, void* dirs,
//   void* files): fills the two text handles with the names found below the
//   folder key (for example ":/public/"), each name followed by "|".
// - void* QStringCreate(): a new, empty text handle.
// - const char16_t* QStringGet(void* handle): the handle's text, valid until
//   the handle is changed or closed.
// - void QStringSet(void* handle, const char16_t* text).
// - void QStringClose(void* handle): frees the handle.

#include <cstdint>

namespace skin::webres {

extern "C" {
using TWebUIResourceRegister = int (*)(const char16_t* packagePath);
using TWebUIResourceUnregister = int (*)(const char16_t* packagePath);
using TWebUIResourceData = std::uint32_t (*)(const char16_t* key, void* buffer, std::uint32_t* size);
using TWebUIResourceEnum = int (*)(const char16_t* folderKey, void* dirs, void* files);
using TQStringCreate = void* (*)();
using TQStringGet = const char16_t* (*)(void* handle);
using TQStringSet = void (*)(void* handle, const char16_t* text);
using TQStringClose = void (*)(void* handle);
}

inline constexpr const char16_t* kLibraryNames[] = {u"webres64.dll", u"webres.dll"};

} // namespace skin::webres
