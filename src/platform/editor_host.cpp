/*
 * Rewrites line ends in one pass, copying other characters unchanged.
 */
#include "platform/editor_host.h"

std::string with_line_ends(const std::string& text, const char* line_end) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += line_end;
    // CR LF counts as one end, so its LF is skipped.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}
