#pragma once
// What the headless web view reads from a page's HTML text: its inline scripts, in document
// order, and its title. A forgiving scan, not a full parser: broken markup gives what can
// be found, never an error.
#include <cstddef>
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

namespace web::html {

// One link of a page: what it shows and where it leads.
struct Link {
  std::string text;    // the link's text, references decoded, white space collapsed, cut short
  std::string target;  // its href as written (references decoded), not resolved
};
// Bounds of links(): how many links are kept, how long a text and a target may be.
inline constexpr std::size_t kMaxLinks = 200;
inline constexpr std::size_t kMaxLinkText = 120;
inline constexpr std::size_t kMaxLinkTarget = 4096;

// The <a href> elements of a page in document order, at most kMaxLinks of them. A link's text
// is the text inside it, other tags left out; one without text shows its title attribute.
// Links inside scripts, comments and raw-text elements are not links; a target longer than
// kMaxLinkTarget or an empty one is left out. One pass over the text.
std::vector<Link> links(const std::string& html);

}  // namespace web::html
