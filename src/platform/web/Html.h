#pragma once
// What the headless web view reads from a page's HTML text: its inline scripts, in document
// order, and its title. A forgiving scan, not a full parser: broken markup gives what can
// be found, never an error.
#include <string>
#include <vector>

namespace web::html {

// The text of every <script> element without a "src" attribute whose type (if any) is
// JavaScript, in document order. Tags and attributes match case-insensitively; scripts in
// HTML comments and in raw-text elements (style, textarea, title, ...) are not scripts;
// a CDATA wrapper around a script's text is taken off.
std::vector<std::string> inlineScripts(const std::string& html);

// The text of the first <title> element with character references decoded and white space
// collapsed and trimmed, as document.title gives it; empty when there is none.
std::string title(const std::string& html);

// Decodes character references (named ones commonly used, decimal and hexadecimal).
std::string decodeEntities(const std::string& text);

}  // namespace web::html
