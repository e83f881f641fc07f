// XML on Linux and macOS: expat, which reads the document in one call and never fetches
// external entities unless asked to.
#include <expat.h>

#include <climits>

#include "platform/xml.h"

namespace platform {

namespace {

// Handed to both handlers through expat's user data pointer; depth counts the elements open at the
// moment.
struct Reading {
  XML_Parser parser;
  XmlReading* out;
  int depth = 0;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  Reading& reading = *static_cast<Reading*>(data);
  XmlElement element;
  element.name = name;
  // Expat passes one flat array, name then value, ended by a null pointer, hence the step of two.
  for (const XML_Char** at = attributes; at[0] != nullptr; at += 2)
    element.attributes.emplace_back(at[0], at[1]);
  element.line = static_cast<int>(XML_GetCurrentLineNumber(reading.parser));
  // The element takes the count of its open ancestors before it is added itself: the root gets 0,
  // its child 1, and onEnd undoes the step.
  element.depth = reading.depth++;
  reading.out->elements.push_back(std::move(element));
}

void XMLCALL onEnd(void* data, const XML_Char*) { --static_cast<Reading*>(data)->depth; }

}  // namespace

XmlReading readXmlElements(const std::string& text) {
  XmlReading result;
  // XML_Parse takes its length as an int, so a larger size would be cut by the cast below.
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    result.error = "document too large";
    return result;
  }
  const XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) {
    result.error = "out of memory";
    return result;
  }
  Reading reading{parser, &result};
  XML_SetUserData(parser, &reading);
  XML_SetElementHandler(parser, onStart, onEnd);
  // The final 1 marks the last piece of input, so an element left open is an error rather than a
  // wait for more.
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK) {
    result.ok = true;
  } else {
    // Line and error code live in the parser and must be read before it is freed.
    result.errorLine = static_cast<int>(XML_GetCurrentLineNumber(parser));
    result.error = XML_ErrorString(XML_GetErrorCode(parser));
  }
  XML_ParserFree(parser);
  return result;
}

}  // namespace platform
