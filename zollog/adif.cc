/*
 * Reads and writes amateur radio logs in both ADIF forms, tagged ADI text and ADX, which is XML.
 * ReadAdi goes from tag to tag and notes faults in the record concerned, so one bad tag does not
 * lose the rest; ReadAdx has XmlReader build the whole element tree first and gives up with a
 * reason at the first syntax error. Both readers store field names in upper case and drop empty
 * values. The writers append pieces to a string: a header or start, then the records, and for ADX
 * the closing tags last.
 */
#include "zollog/adif.h"

#include <algorithm>

#include "platform/cp437.h"

namespace zol::zollog {
namespace {

// Bounds the recursion of XmlReader::Element, and so the stack that deeply nested input can use.
// The root has depth 0, so 17 levels are accepted and the 18th fails.
constexpr int kMaxXmlDepth = 16;

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool IEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

// Compares directly instead of calling std::isspace, which is undefined for the negative values
// that bytes from 0x80 up can have in a char.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ------------------------------------------------------------------- ADI

struct Tag {
  // Starts as kMalformed, so ReadTag's early returns need to set just the fault.
  enum class Kind { kEoh, kEor, kField, kMalformed } kind = Kind::kMalformed;
  std::string name;
  size_t data = 0;      // kField: where the data starts
  uint64_t length = 0;  // kField
  std::string fault;    // kMalformed, or kField with a length past the end
  size_t resume = 0;    // kMalformed: where to go on reading
};

// The tag that starts at t[lt] == '<'.
Tag ReadTag(std::string_view t, size_t lt) {
  Tag tag;
  // Reading resumes right behind the "<", not behind the next ">". In "a < b <MODE:2>CW" the first
  // "<" is a fault, and the search from there still finds the real tag. ReadAdi uses this position
  // after EOH and EOR too.
  tag.resume = lt + 1;
  const size_t gt = t.find_first_of("<>", lt + 1);
  if (gt == std::string_view::npos || t[gt] != '>') {
    tag.fault = "a \"<\" that opens no tag";
    return tag;
  }
  const std::string_view inner = t.substr(lt + 1, gt - lt - 1);
  const size_t c1 = inner.find(':');
  const std::string_view name = inner.substr(0, c1);
  // A name that is empty or holds a blank or comma is taken for ordinary text between "<" and ">",
  // as in "<see below>".
  if (name.empty() ||
      std::any_of(name.begin(), name.end(), [](char c) { return IsSpace(c) || c == ','; })) {
    tag.fault = "a \"<\" that opens no tag";
    return tag;
  }
  tag.name = UpperAscii(name);
  if (tag.name == "EOH" || tag.name == "EOR") {
    tag.kind = tag.name == "EOH" ? Tag::Kind::kEoh : Tag::Kind::kEor;
    return tag;
  }
  if (c1 == std::string_view::npos) {
    tag.fault = "field " + tag.name + " has no length";
    return tag;
  }
  // For "<MODE:2:S>" the name is "MODE", rest is "2:S" and digits is "2". The type after the
  // second colon is accepted but not kept.
  std::string_view rest = inner.substr(c1 + 1);
  const size_t c2 = rest.find(':');
  const std::string_view digits = rest.substr(0, c2);
  if (c2 != std::string_view::npos && rest.substr(c2 + 1).find(':') != std::string_view::npos) {
    tag.fault = "field " + tag.name + " has more than a length and a type";
    return tag;
  }
  // Twelve digits at most keep the sum below far under the limit of uint64_t, so it cannot
  // overflow.
  if (digits.empty() || digits.size() > 12 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    tag.fault = "the length of field " + tag.name + " is not a number";
    return tag;
  }
  for (char c : digits) tag.length = tag.length * 10 + static_cast<uint64_t>(c - '0');
  tag.kind = Tag::Kind::kField;
  tag.data = gt + 1;
  // The ">" lies inside the text, so tag.data is at most t.size() and the subtraction cannot wrap.
  // The kind stays kField with a fault set, which ReadAdi tells apart from a malformed tag: here
  // the place of the next tag is unknown.
  if (tag.length > t.size() - tag.data) {
    tag.fault = "the length " + std::string(digits) + " of field " + tag.name +
                " runs past the end of the file";
  }
  return tag;
}

// ------------------------------------------------------------------- XML

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // Collects all character data and CDATA directly inside the element, joined across its children
  // and with blanks kept.
  std::string text;
  std::vector<XmlElement> children;
  size_t offset = 0;

  // Returns the first match, ignoring case, or null. The pointer goes into this element and is
  // valid as long as its attributes are not changed.
  const std::string* Attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes) {
      if (IEquals(k, n)) return &v;
    }
    return nullptr;
  }
};

// A recursive-descent reader with i_ as its one position. Its parsing methods advance i_ and
// return true, or return false through Fail. It keeps a view of the text, which must outlive it,
// and starts at byte 0, so one reader serves one Document call.
class XmlReader {
 public:
  explicit XmlReader(std::string_view t) : t_(t) {}

  bool Document(XmlElement* root) {
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    if (!Misc()) return false;
    if (Peek() != '<') return Fail("no root element");
    if (!Element(root, 0)) return false;
    if (!Misc()) return false;
    if (i_ != t_.size()) return Fail("text after the root element");
    return true;
  }

  std::string Why() const { return "byte " + std::to_string(fault_at_) + ": " + fault_; }

 private:
  // Gives '\0' past the end, so callers can compare with a markup character without checking the
  // length first.
  char Peek(size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }
  bool Starts(std::string_view s) const { return t_.substr(i_, s.size()) == s; }
  bool Fail(std::string why) {
    // Keeps the first fault, the one nearest the cause, with the position at that moment.
    if (fault_.empty()) {
      fault_ = std::move(why);
      fault_at_ = i_;
    }
    return false;
  }
  void Blanks() {
    while (i_ < t_.size() && IsSpace(t_[i_])) ++i_;
  }
  bool SkipPast(std::string_view end, const char* what) {
    // When the end is missing, i_ has not moved, so the fault is reported where the construct
    // opens and not at the end of the file.
    const size_t at = t_.find(end, i_);
    if (at == std::string_view::npos) return Fail(std::string(what) + " not closed");
    i_ = at + end.size();
    return true;
  }
  // Blanks, the declaration, processing instructions, comments, DOCTYPE.
  bool Misc() {
    for (;;) {
      Blanks();
      if (Starts("<?")) {
        if (!SkipPast("?>", "processing instruction")) return false;
      } else if (Starts("<!--")) {
        if (!SkipPast("-->", "comment")) return false;
      } else if (Starts("<!DOCTYPE")) {
        if (!SkipPast(">", "DOCTYPE")) return false;
      } else {
        return true;
      }
    }
  }
  static bool IsNameChar(char c) {
    // Bytes from 0x80 up count as name characters, so names with UTF-8 letters are read whole
    // without being decoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
  }
  bool Name(std::string* out) {
    const size_t from = i_;
    while (i_ < t_.size() && IsNameChar(t_[i_])) ++i_;
    if (i_ == from) return Fail("a name expected");
    out->assign(t_.substr(from, i_ - from));
    return true;
  }
  // Character data up to `stop`, with its references decoded.
  bool CharData(char stop, std::string* out) {
    // Also stops at "<" and at the end of the text, and returns true there. The caller must look
    // at what stopped it: an attribute value cut short by "<" is then found not to end in its
    // quote.
    while (i_ < t_.size() && t_[i_] != stop && t_[i_] != '<') {
      if (t_[i_] != '&') {
        out->push_back(t_[i_++]);
        continue;
      }
      const size_t semi = t_.find(';', i_);
      // A reference must end within 12 bytes of its "&". The longest plain form, "&#x10FFFF;",
      // needs 9, while a stray "&" in running text is caught instead of being joined to some
      // distant semicolon.
      if (semi == std::string_view::npos || semi - i_ > 12) return Fail("a bad reference");
      const std::string_view ref = t_.substr(i_ + 1, semi - i_ - 1);
      if (ref == "lt") {
        out->push_back('<');
      } else if (ref == "gt") {
        out->push_back('>');
      } else if (ref == "amp") {
        out->push_back('&');
      } else if (ref == "quot") {
        out->push_back('"');
      } else if (ref == "apos") {
        out->push_back('\'');
      } else if (ref.size() >= 2 && ref[0] == '#') {
        const bool hex = ref[1] == 'x' || ref[1] == 'X';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        char32_t cp = 0;
        if (digits.empty()) return Fail("a bad character reference");
        for (char c : digits) {
          int v = -1;
          if (c >= '0' && c <= '9') v = c - '0';
          if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
          if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
          if (v < 0) return Fail("a bad character reference");
          // For "&#x41;" this gives 4 and then 4 * 16 + 1 = 65, the letter A. The test after each
          // digit keeps cp small enough that the next step cannot overflow.
          cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
          if (cp > 0x10FFFF) return Fail("a bad character reference");
        }
        // Zero and the surrogates D800 to DFFF are no characters of their own and have no valid
        // UTF-8 form here.
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return Fail("a bad character reference");
        platform::AppendUtf8(cp, *out);
      } else {
        return Fail("an unknown entity &" + std::string(ref) + ";");
      }
      i_ = semi + 1;
    }
    return true;
  }
  bool Element(XmlElement* e, int depth) {
    // Expects i_ at the "<" of the start tag and leaves it just behind the element's end. An
    // element closed by "/>" returns early, with its text empty.
    if (depth > kMaxXmlDepth) return Fail("elements nested too deep");
    e->offset = i_;
    ++i_;  // '<'
    if (!Name(&e->name)) return false;
    for (;;) {
      Blanks();
      if (Starts("/>")) {
        i_ += 2;
        return true;
      }
      if (Peek() == '>') {
        ++i_;
        break;
      }
      std::string key, value;
      if (!Name(&key)) return false;
      Blanks();
      if (Peek() != '=') return Fail("\"=\" expected after attribute " + key);
      ++i_;
      Blanks();
      const char quote = Peek();
      if (quote != '"' && quote != '\'') return Fail("a quoted value expected");
      ++i_;
      if (!CharData(quote, &value)) return false;
      if (Peek() != quote) return Fail("attribute " + key + " not closed");
      ++i_;
      e->attributes.emplace_back(std::move(key), std::move(value));
    }
    for (;;) {
      if (!CharData('<', &e->text)) return false;
      if (i_ >= t_.size()) return Fail("element " + e->name + " not closed");
      if (Starts("</")) {
        const size_t close_at = i_;
        i_ += 2;
        std::string end;
        if (!Name(&end)) return false;
        // Start and end names must agree in case as well, as XML requires, although the ADX names
        // are later compared without regard to case. Setting i_ back makes the fault point at the
        // closing tag.
        if (end != e->name) {
          i_ = close_at;
          return Fail("</" + end + "> closes <" + e->name + ">");
        }
        Blanks();
        if (Peek() != '>') return Fail("\">\" expected");
        ++i_;
        return true;
      }
      if (Starts("<!--")) {
        if (!SkipPast("-->", "comment")) return false;
      } else if (Starts("<![CDATA[")) {
        // CDATA is copied as it stands: "&amp;" inside it remains five characters.
        i_ += 9;
        const size_t end = t_.find("]]>", i_);
        if (end == std::string_view::npos) return Fail("CDATA not closed");
        e->text.append(t_.substr(i_, end - i_));
        i_ = end + 3;
      } else if (Starts("<?")) {
        if (!SkipPast("?>", "processing instruction")) return false;
      } else {
        // The recursion adds to the child's own list and not to this one, so the reference to the
        // new last child stays valid while it is filled.
        e->children.emplace_back();
        if (!Element(&e->children.back(), depth + 1)) return false;
      }
    }
  }

  std::string_view t_;
  size_t i_ = 0;
  std::string fault_;
  size_t fault_at_ = 0;
};

// An ADX field element as a field: APP elements by their program and field.
std::optional<AdifField> FieldOf(const XmlElement& e) {
  AdifField f;
  const std::string name = UpperAscii(e.name);
  if (name == "APP") {
    const std::string* program = e.Attribute("PROGRAMID");
    const std::string* field = e.Attribute("FIELDNAME");
    if (!program || !field) return std::nullopt;
    // PROGRAMID "zol" and FIELDNAME "note" become "APP_ZOL_NOTE", the single name that ADI uses,
    // so callers look up both forms alike.
    f.name = "APP_" + UpperAscii(*program) + "_" + UpperAscii(*field);
  } else if (name == "USERDEF") {
    const std::string* field = e.Attribute("FIELDNAME");
    if (!field) return std::nullopt;
    f.name = UpperAscii(*field);
  } else {
    f.name = name;
  }
  f.value = e.text;
  // An element without text counts as absent, just as ReadAdi leaves out a field of length 0.
  if (f.value.empty()) return std::nullopt;
  return f;
}

void AppendEscaped(std::string& out, std::string_view s, bool attribute) {
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        // A quote would end an attribute value, but in element text it is harmless and falls
        // through to be copied.
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out.push_back(c);
    }
  }
}

void AppendAdxField(std::string& out, const AdifField& f, std::string_view indent) {
  out += indent;
  // The reverse of FieldOf: "APP_ZOL_NOTE" has its separator at 7, giving "ZOL" and "NOTE".
  // Further underscores go to the field part, and reading joins the same name again. A name
  // without a second underscore is written as a plain element.
  if (f.name.rfind("APP_", 0) == 0 && f.name.find('_', 4) != std::string::npos) {
    const size_t sep = f.name.find('_', 4);
    out += "<APP PROGRAMID=\"";
    AppendEscaped(out, std::string_view(f.name).substr(4, sep - 4), true);
    out += "\" FIELDNAME=\"";
    AppendEscaped(out, std::string_view(f.name).substr(sep + 1), true);
    out += "\" TYPE=\"S\">";
    AppendEscaped(out, f.value, false);
    out += "</APP>\r\n";
    return;
  }
  out += '<';
  out += f.name;
  out += '>';
  AppendEscaped(out, f.value, false);
  out += "</";
  out += f.name;
  out += ">\r\n";
}

}  // namespace

const std::string* AdifRecord::Find(std::string_view name) const {
  // Searches from the back, so the last of several fields with one name wins. The comparison is
  // exact, and the readers store upper-case names, so ask in upper case.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (it->name == name) return &it->value;
  }
  return nullptr;
}

AdifFile ReadAdi(std::string_view t) {
  AdifFile file;
  AdifRecord pending;
  bool started = false;  // pending holds a field or a fault
  bool header_read = false;
  auto note_start = [&](size_t at) {
    if (!started) pending.offset = static_cast<int64_t>(at);
    started = true;
  };
  auto finish = [&]() {
    // Without this a second <EOR> in a row would make an empty record. A field of length 0 does
    // start a record, though it adds no value.
    if (!started) return;
    pending.number = static_cast<int>(file.records.size()) + 1;
    file.records.push_back(std::move(pending));
    pending = AdifRecord{};
    started = false;
  };
  size_t pos = 0;
  for (;;) {
    const size_t lt = t.find('<', pos);
    if (lt == std::string_view::npos) break;
    Tag tag = ReadTag(t, lt);
    switch (tag.kind) {
      case Tag::Kind::kEoh:
        pos = tag.resume;
        // Just the first <EOH>, with no record finished yet, ends a header. A later one is passed
        // over and the pending fields stay. In a file without <EOH> the first tags simply belong
        // to record 1.
        if (!header_read && file.records.empty()) {
          // What came before is the header; a malformed tag in its free text
          // is no fault.
          file.header = std::move(pending.fields);
          pending = AdifRecord{};
          started = false;
          header_read = true;
        }
        continue;
      case Tag::Kind::kEor:
        pos = tag.resume;
        finish();
        continue;
      case Tag::Kind::kMalformed:
        note_start(lt);
        if (pending.fault.empty()) pending.fault = tag.fault;
        pos = tag.resume;
        continue;
      case Tag::Kind::kField:
        break;
    }
    note_start(lt);
    if (!tag.fault.empty()) {
      // Nothing after it can be trusted: the record ends the reading.
      if (pending.fault.empty()) pending.fault = tag.fault;
      finish();
      return file;
    }
    const size_t n = static_cast<size_t>(tag.length);
    if (n > 0) pending.fields.push_back({tag.name, std::string(t.substr(tag.data, n))});
    // Jumps over the data by its length, so a "<" inside a value, as in "<NOTE:3>a<b", is not
    // taken for a tag. Text between the data and the next "<" is ignored.
    pos = tag.data + n;
  }
  if (started && pending.fault.empty()) pending.fault = "no <EOR> at the end of the file";
  finish();
  return file;
}

// Looks just at the first characters after a byte order mark and blanks, to choose a reader.
// Whether the text really is ADX is settled by ReadAdx.
bool LooksLikeAdx(std::string_view t) {
  size_t i = t.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < t.size() && IsSpace(t[i])) ++i;
  const std::string_view s = t.substr(i);
  return s.substr(0, 5) == "<?xml" || IEquals(s.substr(0, 4), "<ADX");
}

// On failure returns nothing and puts the byte position and reason in why, which may be null.
// Elements it does not know beside HEADER, RECORDS and RECORD are passed over.
std::optional<AdifFile> ReadAdx(std::string_view text, std::string* why) {
  XmlReader reader(text);
  XmlElement root;
  if (!reader.Document(&root)) {
    if (why) *why = reader.Why();
    return std::nullopt;
  }
  if (!IEquals(root.name, "ADX")) {
    if (why) *why = "byte " + std::to_string(root.offset) + ": the root element is not ADX";
    return std::nullopt;
  }
  AdifFile file;
  for (const XmlElement& part : root.children) {
    if (IEquals(part.name, "HEADER")) {
      for (const XmlElement& e : part.children) {
        if (IEquals(e.name, "USERDEF")) continue;  // definitions, not values
        if (auto f = FieldOf(e)) file.header.push_back(std::move(*f));
      }
    } else if (IEquals(part.name, "RECORDS")) {
      for (const XmlElement& r : part.children) {
        if (!IEquals(r.name, "RECORD")) continue;
        AdifRecord rec;
        rec.number = static_cast<int>(file.records.size()) + 1;
        rec.offset = static_cast<int64_t>(r.offset);
        for (const XmlElement& e : r.children) {
          if (auto f = FieldOf(e)) rec.fields.push_back(std::move(*f));
        }
        // A RECORD without usable fields is kept too, so the numbers follow the order of the
        // RECORD elements in the file.
        file.records.push_back(std::move(rec));
      }
    }
  }
  return file;
}

void AppendAdiField(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  out += ':';
  // The length counts bytes, not characters, to match how ReadAdi steps over the data: "MODE" with
  // "CW" gives "<MODE:2>CW".
  out += std::to_string(value.size());
  out += '>';
  out += value;
}

std::string FormatAdiHeader(std::string_view title, const std::vector<AdifField>& fields) {
  std::string out(title);
  out += "\r\n";
  for (const AdifField& f : fields) {
    AppendAdiField(out, f.name, f.value);
    out += "\r\n";
  }
  out += "<EOH>\r\n";
  return out;
}

void AppendAdiRecord(std::string& out, const std::vector<AdifField>& fields) {
  for (const AdifField& f : fields) {
    AppendAdiField(out, f.name, f.value);
    // The blank lies outside the counted length, so it separates the fields without becoming part
    // of a value.
    out += ' ';
  }
  out += "<EOR>\r\n";
}

std::string FormatAdxStart(const std::vector<AdifField>& header) {
  // Declares UTF-8, but values are escaped and not converted, so the caller must supply them in
  // UTF-8.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADX>\r\n  <HEADER>\r\n";
  for (const AdifField& f : header) AppendAdxField(out, f, "    ");
  out += "  </HEADER>\r\n  <RECORDS>\r\n";
  return out;
}

void AppendAdxRecord(std::string& out, const std::vector<AdifField>& fields) {
  out += "    <RECORD>\r\n";
  for (const AdifField& f : fields) AppendAdxField(out, f, "      ");
  out += "    </RECORD>\r\n";
}

// Closes the two elements that FormatAdxStart leaves open; without it ReadAdx rejects the text as
// not closed.
std::string FormatAdxEnd() { return "  </RECORDS>\r\n</ADX>\r\n"; }

}  // namespace zol::zollog
