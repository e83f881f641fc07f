// XML reading (xml_posix.cpp, xml_win32.cpp).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// XML documents through the platform's well-kept reader (expat on Linux and macOS, XmlLite on
// Windows), as facts only: the elements' start tags in document order, with their attributes
// (names as written, values with references resolved, UTF-8) and lines. Text is not kept.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  int line = 0;   // 1-based, where the start tag begins
  int depth = 0;  // 0 for the root element
};
struct XmlReading {
  bool ok = false;
  std::vector<XmlElement> elements;  // also those read before an error
  int errorLine = 0;                 // when not ok
  std::string error;                 // the reader's own description of what stopped it
};
// External entities and DTDs are never fetched.
XmlReading readXmlElements(const std::string& text);

}  // namespace platform
