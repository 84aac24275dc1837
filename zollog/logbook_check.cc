/*
 * Checks a snapshot of a logbook, its data file and two index files, and returns report lines and
 * a count of faults. The data file comes first, because the contacts decoded from it give the
 * record count and the keys that index entries are compared with; if it cannot be decoded, the
 * indexes are not looked at. An index is checked by walking its tree from node 1, then looking for
 * records without an entry, then comparing the header's first and last records with the tree.
 */
#include "zollog/logbook_check.h"

#include <cstdio>
#include <cstring>

#include "databases/log_record.h"
#include "platform/cp437.h"
#include "platform/dbase/index_format.h"

namespace zol::zollog {
namespace {

constexpr int kMaxListed = 12;  // findings listed per file; the rest are counted

// Collects the findings of one file into the shared report, which must outlive it. The destructor
// writes the closing line, so an object has to go out of scope before the next file's lines are
// added. With 15 faults that line says "and 3 more faults".
class Findings {
 public:
  Findings(std::string file, CheckReport& report) : file_(std::move(file)), report_(report) {}
  ~Findings() {
    if (unlisted_ > 0) {
      report_.lines.push_back(file_ + ": and " + std::to_string(unlisted_) + " more faults");
    }
  }
  void Fault(const std::string& text) {
    ++faults_;
    ++report_.faults;
    if (listed_ < kMaxListed) {
      ++listed_;
      report_.lines.push_back(file_ + ": " + text);
    } else {
      ++unlisted_;
    }
  }
  // Notes and plain lines do not count as faults and have no limit, so a file with notes can still
  // be reported as sound.
  void Note(const std::string& text) { report_.lines.push_back(file_ + ": note: " + text); }
  void Line(const std::string& text) { report_.lines.push_back(file_ + ": " + text); }
  int faults() const { return faults_; }

 private:
  std::string file_;
  CheckReport& report_;
  int faults_ = 0;
  int listed_ = 0;
  int unlisted_ = 0;
};

std::string Quoted(std::string_view cp437) {
  std::string out(1, '"');
  out += platform::Cp437ToUtf8(cp437);
  out += '"';
  return out;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A stored date: eight blanks, or YYYYMMDD of a real date.
bool DateFieldOk(const uint8_t* p) {
  bool blank = true;
  for (int i = 0; i < 8; ++i) blank = blank && p[i] == ' ';
  if (blank) return true;
  return ParseDate8(std::string_view(reinterpret_cast<const char*>(p), 8)).has_value();
}

// A stored number: blanks, then an optional minus, digits and an optional
// decimal point with digits; or blanks alone.
bool NumberFieldOk(const uint8_t* p, int width) {
  int i = 0;
  while (i < width && p[i] == ' ') ++i;
  if (i == width) return true;
  if (p[i] == '-') ++i;
  int digits = 0;
  bool point = false;
  for (; i < width; ++i) {
    if (IsDigit(p[i])) {
      ++digits;
    } else if (p[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so "-" and "." fail, while "5." and ".5" pass. A blank after the
  // digits has already failed in the loop.
  return digits > 0;
}

std::string Hex(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X hex", b);
  return buf;
}

void CheckDataFile(const LogbookNames& names, const SnapshotFile& file,
                   std::optional<DecodedLogbook>* decoded, CheckReport& report) {
  Findings f(names.dbf, report);
  std::string why;
  *decoded = DecodeLogbook(file.bytes, &why);
  if (!*decoded) {
    f.Fault(why + " (ZOL stops at start with the kit's error report)");
    return;
  }
  const DecodedLogbook& d = **decoded;
  const dbase::DbfHeader& h = d.layout.header;
  const int64_t count = h.record_count;
  int deleted = 0;
  for (const Contact& c : d.contacts) deleted += c.log.Deleted ? 1 : 0;
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", h.last_update.year % 10000,
                h.last_update.month % 100, h.last_update.day % 100);
  f.Line(std::to_string(count) + " records (" + std::to_string(deleted) +
         " marked deleted), last update " + date);
  if (count > d.held_records) {
    f.Fault("its header counts " + std::to_string(count) + " records, the file holds only " +
            std::to_string(d.held_records) + " (ZOL stops at start with error 220)");
  } else if (count < d.held_records) {
    f.Fault("its header counts " + std::to_string(count) + " records, the file holds " +
            std::to_string(d.held_records) + " (records " + std::to_string(count + 1) + " to " +
            std::to_string(d.held_records) + " are not part of the logbook)");
  }
  const size_t header = h.header_length;
  const size_t reclen = h.record_length;
  // Offset just past the last whole record the file holds, not the last one the header counts.
  // With a header of 100 bytes and 3 records of 50 it is 250, where the end-of-file byte is
  // expected.
  const size_t end = header + static_cast<size_t>(d.held_records) * reclen;
  const std::string& bytes = file.bytes;
  if (end >= bytes.size()) {
    f.Note("no end-of-file byte (1A hex) after the last record");
  } else if (static_cast<uint8_t>(bytes[end]) != dbase::kDbfEndOfFile) {
    f.Note("the byte after the last record is " + Hex(static_cast<uint8_t>(bytes[end])) +
           ", not the end-of-file byte 1A hex");
  } else if (bytes.size() - end > 1) {
    f.Note(std::to_string(bytes.size() - end - 1) +
           " bytes after the end-of-file byte are ignored");
  }
  const auto& fields = d.layout.fields;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t r = 0; r < d.contacts.size(); ++r) {
    const uint8_t* raw = data + header + r * reclen;
    const std::string rec = "record " + std::to_string(r + 1);
    if (raw[0] != dbase::kDbfLive && raw[0] != dbase::kDbfDeleted) {
      f.Fault(rec + ": its deletion byte is " + Hex(raw[0]) + ", neither blank nor \"*\"");
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      // The offsets count from the first field, so the 1 skips the deletion byte that starts the
      // record.
      const uint8_t* p = raw + 1 + d.layout.offsets[i];
      const std::string_view text(reinterpret_cast<const char*>(p),
                                  static_cast<size_t>(fields[i].width));
      if (fields[i].type == 'D' && !DateFieldOk(p)) {
        f.Fault(rec + ": " + fields[i].name + " " + Quoted(text) + " is not a date");
      } else if (fields[i].type == 'N' && !NumberFieldOk(p, fields[i].width)) {
        f.Fault(rec + ": " + fields[i].name + " " + Quoted(text) + " is not a number");
      }
    }
  }
  if (f.faults() == 0) f.Line("sound");
}

// What differs between the two indexes, so that one check serves both. key_of must build the key
// just as the index stores it, or good entries would be reported as faults.
struct IndexKind {
  const char* what;  // "date/time", "callsign"
  int key_length;
  std::string (*key_of)(const databases::LogRecord&);
};

// Checks one index against the data file's records, where contacts[r - 1] is record r. It returns
// early when the header or the node count gives the tree walk nothing to stand on.
void CheckIndexFile(const std::string& name, const SnapshotFile& file, const IndexKind& kind,
                    const std::vector<Contact>& contacts, CheckReport& report) {
  Findings f(name, report);
  const std::string& b = file.bytes;
  const auto* data = reinterpret_cast<const uint8_t*>(b.data());
  if (b.size() < dbase::kIndexHeaderSize) {
    f.Fault("it is too short to hold an index header (ZOL stops at start with error 222)");
    return;
  }
  const dbase::IndexHeader h = dbase::DecodeIndexHeader(data);
  if (!h.signature_ok) {
    f.Fault("its signature is not \"1T\" (ZOL stops at start with error 223)");
    return;
  }
  // The node size is worked out from the key length, so with a wrong one the nodes would be cut at
  // the wrong places.
  const int L = h.key_length;
  if (L != kind.key_length) {
    f.Fault("its key length is " + std::to_string(L) + ", the " + kind.what + " key's is " +
            std::to_string(kind.key_length) + " (ZOL stops at start with error 216)");
    return;
  }
  const size_t node_size = dbase::IndexNodeSize(L);
  // Counts slot 0, which is not part of the tree: a file of five node sizes has nodes 1 to 4.
  const int64_t nodes = static_cast<int64_t>(b.size() / node_size);
  const int64_t N = static_cast<int64_t>(contacts.size());
  f.Line(std::string(kind.what) + " index over " + std::to_string(h.record_count) + " records");
  if (b.size() % node_size != 0) {
    f.Note("it ends with " + std::to_string(b.size() % node_size) +
           " bytes that make no whole node; they are ignored");
  }
  if (h.change_marker != 0) {
    f.Note(
        "its change marker is set: a ZOL running here has changed it, or one that did not "
        "end normally left it so (ZOL rebuilds such an index when it opens it)");
  }
  if (h.record_count != N) {
    f.Fault("its header counts " + std::to_string(h.record_count) +
            " records, the data file holds " + std::to_string(N) +
            " (ZOL stops at start with error 222)");
  }
  if (nodes < 2) {
    f.Fault("it holds no nodes");
    return;
  }
  auto links_of = [&](int64_t n) {
    return dbase::DecodeIndexNodeLinks(data + static_cast<size_t>(n) * node_size);
  };
  auto key_of = [&](int64_t n) {
    return std::string_view(reinterpret_cast<const char*>(
                                data + static_cast<size_t>(n) * node_size + dbase::kNodeOffKey),
                            static_cast<size_t>(L));
  };
  std::vector<std::string> want;
  want.reserve(contacts.size());
  for (const Contact& c : contacts) want.push_back(kind.key_of(c.log));

  struct Item {
    // A node still to visit, the nodes whose keys bound it from below (lo) and above (hi), and the
    // node that links to it; 0 stands for none.
    int32_t node, lo, hi, parent;
  };
  std::vector<uint8_t> seen_node(static_cast<size_t>(nodes), 0);
  // Indexed by record number, hence one element more than there are records. 0 means no entry seen
  // yet, which is unambiguous because the walk does not accept node 0.
  std::vector<int32_t> node_of_record(static_cast<size_t>(N) + 1, 0);
  std::vector<Item> stack{{1, 0, 0, 0}};
  // Stays true while the links form a tree inside the file. The pass in key order further down
  // does not check links itself; a loop or a link past the end would lead it astray, so it depends
  // on this.
  bool shape_ok = true;
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    const std::string node = "node " + std::to_string(it.node);
    if (it.node <= 0 || it.node >= nodes) {
      f.Fault("node " + std::to_string(it.parent) + " links to node " + std::to_string(it.node) +
              ", past the end of the file (" + std::to_string(nodes - 1) + " nodes)");
      shape_ok = false;
      continue;
    }
    if (seen_node[static_cast<size_t>(it.node)]) {
      f.Fault(node + " is reached twice (a link loop)");
      shape_ok = false;
      continue;
    }
    seen_node[static_cast<size_t>(it.node)] = 1;
    const dbase::IndexNodeLinks l = links_of(it.node);
    if (l.node != it.node) f.Fault(node + " holds the node number " + std::to_string(l.node));
    if (l.parent != it.parent) {
      f.Fault(node + " names node " + std::to_string(l.parent) + " as its parent, node " +
              std::to_string(it.parent) + " links to it");
    }
    const std::string_view key = key_of(it.node);
    // Must come before the number is used as an index. 0 is no fault: such a node stands for no
    // record, but its key still bounds the nodes below it.
    if (l.record < 0 || l.record > N) {
      f.Fault(node + " stands for record " + std::to_string(l.record) + ", the data file has " +
              std::to_string(N));
    } else if (l.record > 0) {
      int32_t& where = node_of_record[static_cast<size_t>(l.record)];
      // The first entry met keeps the record. A second one is reported and its key is not compared
      // with the record's, though its place in the order is still checked.
      if (where != 0) {
        f.Fault("record " + std::to_string(l.record) + " has two entries (nodes " +
                std::to_string(where) + " and " + std::to_string(it.node) + ")");
      } else {
        where = it.node;
        const std::string& w = want[static_cast<size_t>(l.record) - 1];
        if (key != w) {
          f.Fault("record " + std::to_string(l.record) + "'s entry (" + node + ") holds the key " +
                  Quoted(key) + ", its record makes " + Quoted(w));
        }
      }
      // Equal keys belong to the right: a key may equal that of lo but must be below that of hi.
      // Bytes compare as unsigned, so those above 7F hex sort after ASCII.
      if (it.lo != 0 && key < key_of(it.lo)) {
        f.Fault(node + "'s key " + Quoted(key) + " is out of order (below node " +
                std::to_string(it.lo) + "'s)");
      }
      if (it.hi != 0 && key >= key_of(it.hi)) {
        f.Fault(node + "'s key " + Quoted(key) + " is out of order (not below node " +
                std::to_string(it.hi) + "'s)");
      }
    }
    // Each child inherits one bound and gets this node as the other. If node 1 links left to 2 and
    // 2 links right to 5, then 5 has lo 2 and hi 1.
    if (l.left != 0) stack.push_back({l.left, it.lo, it.node, it.node});
    if (l.right != 0) stack.push_back({l.right, it.node, it.hi, it.node});
  }
  for (int64_t r = 1; r <= N; ++r) {
    if (node_of_record[static_cast<size_t>(r)] == 0) {
      f.Fault("record " + std::to_string(r) + " has no entry");
    }
  }
  if (shape_ok) {
    // The first and last entries in key order, as the header names them.
    int32_t first = 0, last = 0;
    std::vector<int32_t> path;
    int32_t n = 1;
    // Visits the tree in key order without recursion: down the left links with the way back kept
    // in path, then the node itself, then its right subtree.
    while (n != 0 || !path.empty()) {
      while (n != 0) {
        path.push_back(n);
        n = links_of(n).left;
      }
      n = path.back();
      path.pop_back();
      const dbase::IndexNodeLinks l = links_of(n);
      // Nodes without a record are passed over. first is set once and last at each entry, so both
      // stay 0 when the tree has no entries.
      if (l.record > 0) {
        if (first == 0) first = l.record;
        last = l.record;
      }
      n = l.right;
    }
    if (h.first_record != first || h.last_record != last) {
      f.Fault("its header names records " + std::to_string(h.first_record) + " and " +
              std::to_string(h.last_record) + " as the first and last in key order, the tree " +
              std::to_string(first) + " and " + std::to_string(last));
    }
  }
  if (f.faults() == 0) f.Line("sound");
}

}  // namespace

CheckReport CheckLogbook(const LogbookNames& names, const LogbookSnapshot& s) {
  CheckReport report;
  std::optional<DecodedLogbook> decoded;
  CheckDataFile(names, s.dbf, &decoded, report);
  if (!decoded) {
    report.lines.push_back(names.dtm + ", " + names.cll +
                           ": not checked (the data file cannot be read)");
    return report;
  }
  const IndexKind date_time{"date/time", databases::kLogDateTimeKeyLength,
                            &databases::LogDateTimeKey};
  const IndexKind callsign{"callsign", databases::kLogCallsignKeyLength,
                           &databases::LogCallsignKey};
  // A missing date/time index is a note and ends the check, even if the callsign index is there.
  // The reverse case below counts as a fault.
  if (!s.dtm.exists) {
    // Both are built afresh at ZOL's next start, whatever the other holds.
    Findings(names.dtm, report)
        .Note("missing: ZOL builds it and " + names.cll + " afresh at its next start");
    return report;
  }
  CheckIndexFile(names.dtm, s.dtm, date_time, decoded->contacts, report);
  if (!s.cll.exists) {
    Findings(names.cll, report)
        .Fault("missing while " + names.dtm +
               " is there (ZOL stops at start: unable to open "
               "index)");
  } else {
    CheckIndexFile(names.cll, s.cll, callsign, decoded->contacts, report);
  }
  return report;
}

}  // namespace zol::zollog
