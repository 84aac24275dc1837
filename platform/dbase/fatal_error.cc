/*
 * Turns failures into what the halt report shows. DosErrorFromErrno maps a system error to one of
 * the kit's numbers, ErrorText gives the words for a number, and FormatErrorReport joins both with
 * the caller's detail into lines.
 */
#include "platform/dbase/fatal_error.h"

#include <cerrno>
#include <cstdio>

namespace zol::dbase {

std::string ErrorText(int n) {
  switch (n) {
    case kErrFileNotFound:
      return "File not found";
    case kErrPathNotFound:
      return "Path not found";
    case kErrTooManyOpenFiles:
      return "Too many open files";
    case kErrAccessDenied:
      return "File access denied";
    case kErrDiskRead:
      return "Disk read error";
    case kErrDiskWrite:
      return "Disk write error";
    case kErrInvalidWorkArea:
      return "Invalid work area";
    case kErrInvalidSize:
      return "Invalid size";
    case kErrInsufficientMemory:
      return "Insufficient memory";
    case kErrRecordOutOfRange:
      return "Record out of range";
    case kErrNotDbaseFile:
      return "Not a dBASE III file";
    case kErrCorruptedDataFile:
      return "Corrupted data file";
    case kErrFileAlreadyOpen:
      return "File already open";
    case kErrCorruptedIndex:
      return "Corrupted index file";
    case kErrIndexVersion:
      return "Index version mismatch";
    case kErrInvalidFieldTable:
      return "Invalid field table";
    case kErrNoIndex:
      return "No index in use";
    case kErrInternal:
      return "Topaz internal error";
    default:
      return "I/O error";
  }
}

// `writing` matters only for codes not listed: a full disk (ENOSPC) becomes a write error when
// writing and a read error otherwise.
int DosErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kErrAccessDenied;
    default:
      return writing ? kErrDiskWrite : kErrDiskRead;
  }
}

// The first three lines are fixed: bell, halt notice, number with text. The detail therefore
// starts at index 3, where the batch tests look for it.
std::vector<std::string> FormatErrorReport(int error_number, std::string_view detail) {
  std::vector<std::string> lines;
  lines.emplace_back("\a");
  lines.emplace_back("Program halted.");
  char number[16];
  // Padded to three places, so 5 is printed with two blanks before it.
  std::snprintf(number, sizeof number, "%3d", error_number);
  lines.push_back("Error # " + std::string(number) + " (" + ErrorText(error_number) + ")");
  // The detail text may hold CR LF line breaks of its own.
  size_t start = 0;
  // Runs at least once, so an empty detail still adds one empty line. "A\r\nB" adds two lines, and
  // a trailing CR LF adds an empty one at the end.
  while (true) {
    const size_t crlf = detail.find("\r\n", start);
    // Each piece is copied into its own string, so the report does not depend on the detail's
    // buffer afterwards.
    lines.emplace_back(detail.substr(
        start, crlf == std::string_view::npos ? std::string_view::npos : crlf - start));
    if (crlf == std::string_view::npos) break;
    start = crlf + 2;
  }
  return lines;
}

}  // namespace zol::dbase
