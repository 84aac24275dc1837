// The kit's error report and the hook that ends the program with it.
//
// Every database error the kit detects is formatted here into the report
// lines and, with halt-on-error on (ZOL's setting), handed to the injected
// FatalErrorHandler. The kit itself never prints and never exits: the
// program's handler gives the user the terminal back, writes the lines (each
// followed by a line end; the first line is the beep, BEL alone) and exits
// with the error number. Tests install a handler that throws. Main loop's
// thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zol::dbase {

// Error numbers of the kit. Operating-system failures carry the DOS error
// number of the failure (see DosErrorFromErrno).
enum ErrorNumber : int {
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrDiskRead = 100,
  kErrDiskWrite = 101,
  kErrInvalidWorkArea = 215,
  kErrInvalidSize = 216,
  kErrInsufficientMemory = 217,
  kErrRecordOutOfRange = 218,
  kErrNotDbaseFile = 219,
  kErrCorruptedDataFile = 220,
  kErrFileAlreadyOpen = 221,
  kErrCorruptedIndex = 222,
  kErrIndexVersion = 223,
  kErrInvalidFieldTable = 224,
  kErrNoIndex = 225,
  kErrInternal = 254,
};

// The error text shown in parentheses after the number.
std::string ErrorText(int error_number);

// The DOS error number for an errno value of a failed file operation;
// `writing` chooses the fallback (disk write error, else disk read error).
int DosErrorFromErrno(int err, bool writing);

// The report lines: the beep ("\a"), "Program halted.", "Error # " with the
// number right-aligned in three columns and the text in parentheses, then the
// detail text, one line per CR LF in it.
std::vector<std::string> FormatErrorReport(int error_number, std::string_view detail);

class FatalErrorHandler {
 public:
  virtual ~FatalErrorHandler() = default;
  // Shows the report and ends the program with `error_number` as exit code.
  [[noreturn]] virtual void Halt(int error_number,
                                 const std::vector<std::string>& report_lines) = 0;
};

// The last error of a workspace, kept whether or not it halted.
struct KitError {
  int number = 0;
  std::string detail;
};

}  // namespace zol::dbase
