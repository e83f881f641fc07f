// XML on Windows: the system's XmlLite (xmllite.dll, which MinGW ships no import library for,
// so CreateXmlReader is looked up at run time) over a memory stream.
#include <windows.h>
// windows.h first: the COM headers need its types.
#include <shlwapi.h>
#include <xmllite.h>

#include <climits>
#include <cstdio>

#include "platform/xml.h"

namespace platform {

namespace {

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// Gives back one COM reference at the end of the scope, so the early returns need no cleanup of
// their own. It must not be copied, or the same reference would be released twice.
template <typename T>
struct Released {
  T* object = nullptr;
  ~Released() {
    if (object != nullptr) object->Release();
  }
};

// Converts in two passes, the first without a buffer to learn the size in bytes. Empty text
// returns early because WideCharToMultiByte treats a length of zero as an error.
std::string utf8(const WCHAR* text, UINT length) {
  if (length == 0) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::string describe(HRESULT code) {
  // The text needs 25 bytes: 16 for the words and "0x", 8 hex digits and the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "XmlLite error 0x%08lX", static_cast<unsigned long>(code));
  return text;
}

CreateReader createReader() {
  // Looked up once; the system keeps the library loaded for the rest of the run.
  static const CreateReader create = [] {
    // The result is null both when the library does not load and when it lacks the function; the
    // caller tests only for that.
    const HMODULE library = LoadLibraryA("xmllite.dll");
    return library == nullptr ? nullptr
                              : reinterpret_cast<CreateReader>(reinterpret_cast<void*>(
                                    GetProcAddress(library, "CreateXmlReader")));
  }();
  return create;
}

}  // namespace

XmlReading readXmlElements(const std::string& text) {
  XmlReading result;
  const CreateReader create = createReader();
  if (create == nullptr) {
    result.error = "xmllite.dll is not available";
    return result;
  }
  // The stream takes its size as a 32-bit UINT. The bound, 2147483647 bytes, equals the INT_MAX
  // limit of the expat reader.
  if (text.size() > static_cast<size_t>(UINT_MAX / 2)) {
    result.error = "document too large";
    return result;
  }
  // Declared before the reader, so it is destroyed after it and outlives its user.
  Released<IStream> stream{SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()),
                                             static_cast<UINT>(text.size()))};
  Released<IXmlReader> reader;
  // From here each step runs only while the ones before succeeded, so code keeps the first
  // failure. A failure in this setup leaves errorLine at 0.
  HRESULT code = stream.object == nullptr ? E_OUTOFMEMORY : S_OK;
  if (SUCCEEDED(code))
    code = create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader.object), nullptr);
  // A DOCTYPE is read (DAT files carry one); the reader has no resolver, so nothing is fetched.
  if (SUCCEEDED(code))
    code = reader.object->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  if (SUCCEEDED(code)) code = reader.object->SetProperty(XmlReaderProperty_XmlResolver, 0);
  if (SUCCEEDED(code)) code = reader.object->SetInput(stream.object);
  if (FAILED(code)) {
    result.error = describe(code);
    return result;
  }
  XmlNodeType type;
  // Read gives S_OK for each node, S_FALSE at the end of the document and a failure code on an
  // error, so the loop's last code tells the two endings apart.
  while ((code = reader.object->Read(&type)) == S_OK) {
    if (type != XmlNodeType_Element) continue;
    XmlElement element;
    UINT line = 0, depth = 0, length = 0;
    const WCHAR* name = nullptr;
    reader.object->GetLineNumber(&line);
    // Asked before moving to the attributes, which XmlLite counts one level deeper than their
    // element.
    reader.object->GetDepth(&depth);
    reader.object->GetQualifiedName(&name, &length);
    // Copied at once: the reader owns the characters, and name and length are reused for the
    // attributes below.
    element.name = utf8(name, length);
    element.line = static_cast<int>(line);
    element.depth = static_cast<int>(depth);
    for (HRESULT more = reader.object->MoveToFirstAttribute(); more == S_OK;
         more = reader.object->MoveToNextAttribute()) {
      const WCHAR* value = nullptr;
      UINT valueLength = 0;
      reader.object->GetQualifiedName(&name, &length);
      reader.object->GetValue(&value, &valueLength);
      element.attributes.emplace_back(utf8(name, length), utf8(value, valueLength));
    }
    reader.object->MoveToElement();
    result.elements.push_back(std::move(element));
  }
  // S_FALSE counts as success here, so a normal end falls through to ok. Elements read before an
  // error stay in the result.
  if (FAILED(code)) {
    UINT line = 0;
    reader.object->GetLineNumber(&line);
    result.errorLine = static_cast<int>(line);
    result.error = describe(code);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace platform
