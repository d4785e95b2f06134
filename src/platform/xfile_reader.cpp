/*
 * Turns the bytes of a model file, text or binary, into a tree of typed data objects and looks
 * objects up in that tree. The 16-byte header selects the form and the float size; the lexer then
 * reduces both forms to one kind of token, so a single recursive parser serves them. The parser
 * pulls tokens with one token of lookahead, keeps objects of known types and reads past the rest.
 * The first error stops everything, its text stays in the lexer, and the caller gets an empty
 * tree.
 */
#include "platform/xfile_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <system_error>

namespace {

// The object types that are kept, in the spelling the tree stores. An object of a type not listed
// here is still parsed for its syntax, but it is dropped together with everything inside it.
const char* const kKnownTemplates[] = {
    "Header",
    "Frame",
    "FrameTransformMatrix",
    "Mesh",
    "MeshNormals",
    "MeshTextureCoords",
    "MeshMaterialList",
    "Material",
    "TextureFilename",
    "AnimationSet",
    "Animation",
    "AnimationKey",
    "AnimationOptions",
};

// Token words of the binary form.
enum : uint16_t {
  BIN_NAME = 1,
  BIN_STRING = 2,
  BIN_INTEGER = 3,
  BIN_GUID = 5,
  BIN_INTEGER_LIST = 6,
  BIN_FLOAT_LIST = 7,
  BIN_OBRACE = 10,
  BIN_CBRACE = 11,
  BIN_OPAREN = 12,
  BIN_CPAREN = 13,
  BIN_OBRACKET = 14,
  BIN_CBRACKET = 15,
  BIN_OANGLE = 16,
  BIN_CANGLE = 17,
  BIN_DOT = 18,
  BIN_COMMA = 19,
  BIN_SEMICOLON = 20,
  BIN_TEMPLATE = 31,
  BIN_FIRST_TYPE_WORD = 40,  // WORD, DWORD, FLOAT, ... ARRAY: bare words inside templates
  BIN_LAST_TYPE_WORD = 53,
};

enum class Tok {
  end,
  name,    // identifier (text) or name token (binary)
  string,  // quoted string
  number,  // one number
  list,    // binary integer or float list: list_count values at list_data
  guid,
  obrace,
  cbrace,
  separator,  // , ;
  keyword,    // template
  other,      // punctuation and type words that only occur inside templates
};

// Which fields count depends on kind: text for names and strings, number for a single number, the
// list fields for a list. list_data points into the lexer's input and is not a copy, so that input
// must outlive the token.
struct Token {
  Tok kind = Tok::end;
  std::string text;
  double number = 0.0;
  const uint8_t* list_data = nullptr;
  uint32_t list_count = 0;
  int list_elem_size = 0;  // 4 integer or float32, 8 float64
  bool list_is_float = false;
};

// Builds the value from single bytes, low byte first, so neither the alignment of p nor the byte
// order of the machine matters. The caller makes sure that four bytes are there.
uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads forward over memory it does not own. End of input is not an error: it is a token of kind
// end, returned with true, and asking again gives the same.
class Lexer {
 public:
  Lexer(const uint8_t* data, size_t size, bool binary, int float_bytes)
      : p_(data), end_(data + size), begin_(data), binary_(binary), float_bytes_(float_bytes) {}

  // The next token; false with error set when the input is malformed.
  bool next(Token& t) {
    if (has_peek_) {
      has_peek_ = false;
      t = std::move(peeked_);
      return true;
    }
    return binary_ ? next_binary(t) : next_text(t);
  }
  // Looks at the next token without consuming it; a second peek returns the same one. t points at
  // the lexer's own token, which next() moves out and a later peek overwrites, so it must be used
  // before either.
  bool peek(Token*& t) {
    if (!has_peek_) {
      if (!(binary_ ? next_binary(peeked_) : next_text(peeked_))) return false;
      has_peek_ = true;
    }
    t = &peeked_;
    return true;
  }
  std::string where() const {
    char buf[64];
    if (binary_) {
      // The input begins behind the header, so 16 is added to give an offset in the whole file:
      // the first byte after the header is reported as byte 16. The position is that of the
      // reader, which after a peek lies behind the peeked token.
      std::snprintf(buf, sizeof buf, "byte %zu", static_cast<size_t>(p_ - begin_) + 16);
    } else {
      std::snprintf(buf, sizeof buf, "line %d", line_);
    }
    return buf;
  }
  std::string error;

 private:
  bool fail(const char* what) {
    error = std::string(what) + " at " + where();
    return false;
  }
  size_t left() const { return static_cast<size_t>(end_ - p_); }

  static bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  static bool is_name_char(char c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  bool next_text(Token& t) {
    t = Token();
    for (;;) {
      // Zero bytes count as blanks, so padding between tokens or at the end of a text file does no
      // harm.
      while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n' || *p_ == 0)) {
        // CR LF, LF alone and CR alone each end one line.
        if (*p_ == '\n' || (*p_ == '\r' && (left() < 2 || p_[1] != '\n'))) ++line_;
        ++p_;
      }
      if (p_ >= end_) return true;  // Tok::end
      bool comment = *p_ == '#' || (*p_ == '/' && left() > 1 && p_[1] == '/');
      if (!comment) break;
      while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
    }
    char c = static_cast<char>(*p_);
    switch (c) {
      case '{':
        ++p_;
        t.kind = Tok::obrace;
        return true;
      case '}':
        ++p_;
        t.kind = Tok::cbrace;
        return true;
      case ',':
      case ';':
        ++p_;
        t.kind = Tok::separator;
        return true;
      case '"': {
        // There are no escapes: a backslash is an ordinary character, and the string runs to the
        // next quote. A line end before that quote is an error, so a forgotten quote cannot
        // swallow the following lines.
        const uint8_t* start = ++p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\n' && *p_ != '\r') ++p_;
        if (p_ >= end_ || *p_ != '"') return fail("unterminated string");
        t.kind = Tok::string;
        t.text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
        ++p_;
        return true;
      }
      case '<': {
        // The identifier is skipped, not stored or checked. The limit of 64 characters makes a
        // stray '<' fail close to where it stands.
        const uint8_t* start = ++p_;
        while (p_ < end_ && *p_ != '>' && *p_ != '\n' && p_ - start < 64) ++p_;
        if (p_ >= end_ || *p_ != '>') return fail("unterminated identifier in angle brackets");
        ++p_;
        t.kind = Tok::guid;
        return true;
      }
      default: break;
    }
    // Has to come before the number test, since a '.' may also begin a number and "..." would then
    // fail as a malformed one.
    if (c == '.' && left() >= 3 && p_[1] == '.' && p_[2] == '.') {
      p_ += 3;  // the open restriction [...] of a template
      t.kind = Tok::other;
      return true;
    }
    if (is_digit(c) || c == '-' || c == '+' || c == '.') {
      // A sign or a dot can only begin a number. After a digit the characters behind it decide:
      // "12;" is read as a number, while "3ds_box" falls through to the names below.
      if (!is_digit(c) || !digits_then_letter()) return text_number(t);
    }
    // Names some exporters give their objects may start with a digit ("3ds_box").
    if (is_name_start(c) || is_digit(c)) {
      const uint8_t* start = p_;
      while (p_ < end_ && is_name_char(static_cast<char>(*p_))) ++p_;
      t.text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
      // The keyword is matched exactly, in lower case, unlike object types, whose case is ignored.
      t.kind = t.text == "template" ? Tok::keyword : Tok::name;
      return true;
    }
    if (c == '[' || c == ']') {
      ++p_;
      t.kind = Tok::other;
      return true;
    }
    return fail("unexpected character");
  }

  // Whether the digits here run into a letter or '_' ("3ds_box") rather than ending a number.
  bool digits_then_letter() const {
    const uint8_t* q = p_;
    while (q < end_ && is_digit(static_cast<char>(*q))) ++q;
    if (q >= end_) return false;
    char c = static_cast<char>(*q);
    // 'e' and 'E' are left out because they introduce an exponent: "1e5" must stay a number.
    return is_name_start(c) && c != 'e' && c != 'E';
  }

  bool text_number(Token& t) {
    // Copy at most 63 characters of the number's own alphabet and let strtod judge it.
    char buf[64];
    size_t n = 0;
    while (p_ + n < end_ && n < sizeof buf - 1) {
      char c = static_cast<char>(p_[n]);
      if (!(is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) break;
      buf[n++] = c;
    }
    buf[n] = 0;
    char* stop = nullptr;
    double v = std::strtod(buf, &stop);
    // The whole run of characters has to be one finite number. "1.0.2" fails because strtod stops
    // after "1.0", three characters of five; "-" fails because nothing is converted; "1e999" fails
    // because it overflows to infinity.
    if (stop == buf || static_cast<size_t>(stop - buf) != n || !std::isfinite(v)) {
      return fail("malformed number");
    }
    p_ += n;
    t.kind = Tok::number;
    t.number = v;
    return true;
  }

  bool next_binary(Token& t) {
    t = Token();
    // The input may end only between tokens; a single byte left over is a truncated token.
    if (left() == 0) return true;  // Tok::end
    if (left() < 2) return fail("truncated token");
    uint16_t word = static_cast<uint16_t>(p_[0] | p_[1] << 8);
    p_ += 2;
    switch (word) {
      case BIN_NAME:
      case BIN_STRING: {
        if (left() < 4) return fail("truncated name");
        uint32_t n = read_u32(p_);
        p_ += 4;
        // The length comes from the file, so it is compared with the bytes left before anything is
        // copied.
        if (n > left()) return fail("name longer than the file");
        t.text.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        // A string's own terminator word follows; it reads as an ordinary separator.
        t.kind = word == BIN_NAME ? Tok::name : Tok::string;
        return true;
      }
      case BIN_INTEGER:
        if (left() < 4) return fail("truncated integer");
        t.kind = Tok::number;
        // Read as unsigned; a double holds each 32-bit integer exactly.
        t.number = read_u32(p_);
        p_ += 4;
        return true;
      case BIN_GUID:
        if (left() < 16) return fail("truncated identifier");
        p_ += 16;
        t.kind = Tok::guid;
        return true;
      case BIN_INTEGER_LIST:
      case BIN_FLOAT_LIST: {
        if (left() < 4) return fail("truncated list");
        uint32_t n = read_u32(p_);
        p_ += 4;
        int elem = word == BIN_FLOAT_LIST ? float_bytes_ : 4;
        // Dividing the bytes left avoids a product that could overflow. With 10 bytes left and
        // 4-byte elements, a count of 2 passes and 3 is refused. Since the count is now backed by
        // real bytes, later code may reserve memory by it.
        if (n > left() / static_cast<size_t>(elem)) return fail("list longer than the file");
        t.kind = Tok::list;
        t.list_data = p_;
        t.list_count = n;
        t.list_elem_size = elem;
        t.list_is_float = word == BIN_FLOAT_LIST;
        p_ += static_cast<size_t>(n) * static_cast<size_t>(elem);
        return true;
      }
      case BIN_OBRACE: t.kind = Tok::obrace; return true;
      case BIN_CBRACE: t.kind = Tok::cbrace; return true;
      case BIN_COMMA:
      case BIN_SEMICOLON: t.kind = Tok::separator; return true;
      case BIN_TEMPLATE: t.kind = Tok::keyword; return true;
      case BIN_OPAREN:
      case BIN_CPAREN:
      case BIN_OBRACKET:
      case BIN_CBRACKET:
      case BIN_OANGLE:
      case BIN_CANGLE:
      case BIN_DOT: t.kind = Tok::other; return true;
      default:
        if (word >= BIN_FIRST_TYPE_WORD && word <= BIN_LAST_TYPE_WORD) {
          t.kind = Tok::other;
          return true;
        }
        // Steps back over the token word so that the error names the offset where the word begins.
        p_ -= 2;
        return fail("unknown token");
    }
  }

  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* begin_;
  bool binary_;
  int float_bytes_;
  int line_ = 1;
  bool has_peek_ = false;
  Token peeked_;
};

// Recursive descent over the lexer's tokens. A false result means the error text is set, and
// callers pass it straight up without reading on.
class Parser {
 public:
  explicit Parser(Lexer& lex) : lex_(lex) {}

  bool parse_file(XFile& out) {
    for (;;) {
      Token t;
      if (!lex_.next(t)) return false;
      if (t.kind == Tok::end) return true;
      if (t.kind == Tok::keyword) {
        if (!skip_template()) return false;
        continue;
      }
      if (t.kind == Tok::separator) continue;
      // At the top level only templates, objects and stray separators may stand; a reference or a
      // loose value is refused.
      if (t.kind != Tok::name) return fail("expected a data object");
      XObject object;
      if (!parse_object(t.text, object, 1)) return false;
      // An empty type marks an object of an unknown kind, which has been read to its closing brace
      // and can be dropped.
      if (!object.type.empty()) out.objects.push_back(std::move(object));
    }
  }

  std::string& error() { return lex_.error; }

 private:
  bool fail(const char* what) {
    // A message from the lexer is the more precise one and came first, so it is not overwritten.
    if (lex_.error.empty()) lex_.error = std::string(what) + " at " + lex_.where();
    return false;
  }

  bool skip_template() {
    Token t;
    int depth = 0;
    for (;;) {
      if (!lex_.next(t)) return false;
      if (t.kind == Tok::end) return fail("template not closed");
      if (t.kind == Tok::obrace) ++depth;
      // The brace that brings the depth back to zero closes the template. In "template A { { } }"
      // the depth goes 1, 2, 1, 0, and only the last brace ends the skipping.
      if (t.kind == Tok::cbrace && --depth <= 0) return true;
      if (depth > kMaxXNesting) return fail("nesting too deep");
    }
  }

  // Called with the type name read; reads [name] [guid] { body }. A known template is kept
  // under its canonical spelling; anything else is read past and left with an empty type.
  bool parse_object(const std::string& type, XObject& object, int depth) {
    // Nesting is bounded because each level is a recursive call and would otherwise use up the
    // stack on a deeply nested file. Objects that will be dropped count towards both limits too.
    if (depth > kMaxXNesting) return fail("nesting too deep");
    if (++objects_ > kMaxXObjects) return fail("too many data objects");
    const char* known = known_x_template(type);
    if (known) object.type = known;
    Token t;
    if (!lex_.next(t)) return false;
    if (t.kind == Tok::name) {
      object.name = std::move(t.text);
      if (!lex_.next(t)) return false;
    }
    if (t.kind == Tok::guid && !lex_.next(t)) return false;
    if (t.kind != Tok::obrace) return fail("expected '{' after a data object's type");
    // The body of an unknown object goes through the same loop, so its braces are matched and its
    // errors are found, but nothing is stored.
    bool keep = known != nullptr;
    for (;;) {
      if (!lex_.next(t)) return false;
      switch (t.kind) {
        case Tok::end: return fail("data object not closed");
        case Tok::cbrace: return true;
        case Tok::separator: break;
        case Tok::number:
          if (keep) object.values.push_back(XValue{t.number, kNoIndex});
          break;
        case Tok::list:
          if (keep) append_list(t, object);
          break;
        case Tok::string:
          if (keep) add_string(object, std::move(t.text));
          break;
        // A brace with no type in front of it encloses a reference to another object by name, as
        // in "{ Body }". References share the limit on the number of objects.
        case Tok::obrace: {
          XObject ref;
          if (++objects_ > kMaxXObjects) return fail("too many data objects");
          if (!parse_reference(ref)) return false;
          if (keep) object.children.push_back(std::move(ref));
          break;
        }
        case Tok::name: {
          Token* after = nullptr;
          if (!lex_.peek(after)) return false;
          // A name alone does not tell a nested object from a value; the token after it does. In
          // "Mesh Body {" or "Mesh {" the word is a type and a child begins; in "Mesh;" it is a
          // value. The peeked token stays in the lexer for parse_object to read.
          if (after->kind == Tok::name || after->kind == Tok::guid || after->kind == Tok::obrace) {
            XObject child;
            if (!parse_object(t.text, child, depth + 1)) return false;
            if (keep && !child.type.empty()) object.children.push_back(std::move(child));
          } else if (keep) {
            add_string(object, std::move(t.text));  // a bare word as a value
          }
          break;
        }
        // Covers identifiers, the template keyword and template punctuation, none of which may
        // stand among an object's values.
        default: return fail("unexpected token in a data object");
      }
    }
  }

  // Called with the opening brace consumed. One name and any number of identifiers are accepted,
  // and "{ }" leaves the name empty. A second name, a separator or the end of the input fails,
  // which also ends the loop on a cut-off file.
  bool parse_reference(XObject& ref) {
    ref.is_reference = true;
    Token t;
    for (;;) {
      if (!lex_.next(t)) return false;
      if (t.kind == Tok::cbrace) return true;
      if (t.kind == Tok::name && ref.name.empty()) {
        ref.name = std::move(t.text);
      } else if (t.kind != Tok::guid) {
        return fail("malformed reference");
      }
    }
  }

  static void add_string(XObject& object, std::string text) {
    // Values and strings stay in file order: the value holds the string's index, taken before the
    // string is added, so the third string gets 2. Plain numbers carry kNoIndex there instead.
    object.values.push_back(XValue{0.0, static_cast<int32_t>(object.strings.size())});
    object.strings.push_back(std::move(text));
  }

  static void append_list(const Token& t, XObject& object) {
    object.values.reserve(object.values.size() + t.list_count);  // backed by the file's bytes
    const uint8_t* p = t.list_data;
    for (uint32_t i = 0; i < t.list_count; ++i, p += t.list_elem_size) {
      double v;
      if (!t.list_is_float) {
        v = read_u32(p);
      } else if (t.list_elem_size == 4) {
        // The bits are assembled as an integer and then copied into the float; memcpy reinterprets
        // them without breaking the aliasing rules.
        uint32_t bits = read_u32(p);
        float f;
        std::memcpy(&f, &bits, 4);
        v = f;
      } else {
        // An 8-byte float is stored with its low half first.
        uint64_t bits = uint64_t(read_u32(p)) | uint64_t(read_u32(p + 4)) << 32;
        std::memcpy(&v, &bits, 8);
      }
      object.values.push_back(XValue{v, kNoIndex});
    }
  }

  Lexer& lex_;
  size_t objects_ = 0;
};

// Searches depth first: an object is tested, then its whole subtree, then its next sibling, so the
// first match in file order wins. An empty type matches any. References are passed over because
// they bear the name of the object they point to and would hide it.
const XObject* find_in(const std::vector<XObject>& list, const std::string& name,
                       const std::string& type, int depth) {
  if (depth > kMaxXNesting) return nullptr;
  for (const XObject& o : list) {
    if (!o.is_reference && o.name == name && (type.empty() || o.type == type)) return &o;
    if (const XObject* found = find_in(o.children, name, type, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

// Ignores case and returns the table's own string, so "MESH" gives "Mesh". Because the tree stores
// this spelling, later type comparisons can be exact.
const char* known_x_template(const std::string& type) {
  for (const char* known : kKnownTemplates) {
    if (strcasecmp(type.c_str(), known) == 0) return known;
  }
  return nullptr;
}

bool parse_xfile(const uint8_t* data, size_t size, XFile& out, std::string& error) {
  out.objects.clear();
  error.clear();
  // The size is tested first, so the header fields below can be read without further checks; it
  // also covers empty input, where data may be null.
  if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
    error = "not a model file (no \"xof\" header)";
    return false;
  }
  const char* format = reinterpret_cast<const char*>(data + 8);
  const char* float_size = reinterpret_cast<const char*>(data + 12);
  bool binary;
  if (std::memcmp(format, "txt ", 4) == 0) {
    binary = false;
  } else if (std::memcmp(format, "bin ", 4) == 0) {
    binary = true;
  } else if (std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0) {
    error = "compressed model files are not supported";
    return false;
  } else {
    error = "unknown model file format";
    return false;
  }
  int float_bytes;
  // The size is checked for text files too, although only binary float lists depend on it.
  if (std::memcmp(float_size, "0032", 4) == 0) {
    float_bytes = 4;
  } else if (std::memcmp(float_size, "0064", 4) == 0) {
    float_bytes = 8;
  } else {
    error = "unknown float size in the header";
    return false;
  }
  Lexer lex(data + 16, size - 16, binary, float_bytes);
  Parser parser(lex);
  if (!parser.parse_file(out)) {
    error = parser.error().empty() ? "malformed model file" : parser.error();
    // Objects parsed before the error are thrown away, so a failed call does not leave half a
    // model.
    out.objects.clear();
    return false;
  }
  return true;
}

bool read_xfile(const std::filesystem::path& path, XFile& out, std::string& error) {
  out.objects.clear();
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot be opened";
    return false;
  }
  // Checked before the buffer is allocated, so the size of a file cannot demand unlimited memory.
  if (size > kMaxXFileBytes) {
    error = "file too large";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // Reading fewer bytes than the measured size, as when the file shrinks in between, counts as a
  // failure.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    error = "cannot be read";
    return false;
  }
  return parse_xfile(bytes.data(), bytes.size(), out, error);
}

const XObject* find_x_object(const XFile& file, const std::string& name, const std::string& type) {
  // Unnamed objects have an empty name, so an empty search would match the first of them.
  if (name.empty()) return nullptr;
  return find_in(file.objects, name, type, 0);
}

// Looks at direct children only and returns the first. The comparison is exact, so type must be in
// the table's spelling. The pointer refers into object and is valid only while its children are
// unchanged.
const XObject* find_x_child(const XObject& object, const std::string& type) {
  for (const XObject& child : object.children) {
    if (!child.is_reference && child.type == type) return &child;
  }
  return nullptr;
}
