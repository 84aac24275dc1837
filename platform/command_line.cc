/*
 * Parses a program's arguments against its option table and carries out the start-up steps that
 * depend on them. ParseCommandLine walks argv and hands each argument to CommandLineParser, which
 * fills one result with values, operands or the first error. The later functions read that result:
 * the usage, help and version answer first, then the station folder, the port paths and the lock.
 * Order matters, because the lock is taken on the current folder, which EnterStationFolder may
 * have just changed.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifndef ZOL_VERSION_TEXT
#error "the build sets ZOL_VERSION_TEXT to the project's version"
#endif

namespace zol::platform {

namespace fs = std::filesystem;

std::string_view ProgramVersion() { return ZOL_VERSION_TEXT; }

std::optional<std::string> ParsedCommandLine::Value(std::string_view long_name) const {
  const auto it = values_.find(long_name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// The parser's state over one argv; a friend of ParsedCommandLine.
struct CommandLineParser {
  std::span<const OptionSpec> options;
  CommandLineResult result;

  const OptionSpec* FindLong(std::string_view name) const {
    for (const OptionSpec& o : options) {
      if (o.long_name == name) return &o;
    }
    return nullptr;
  }
  const OptionSpec* FindShort(char c) const {
    for (const OptionSpec& o : options) {
      if (o.short_name != 0 && o.short_name == c) return &o;
    }
    return nullptr;
  }
  void Operand(std::string_view arg) { result.line.operands_.emplace_back(arg); }
  bool Fail(std::string error) {
    result.error = std::move(error);
    return false;
  }
  // Long and Short both end here, so a missing value is refused in one place. They pass an empty
  // string when no argument follows, which makes "--station", "--station=" and "--station" with an
  // empty argument fail alike. `shown` is the option as typed, so the message names -o rather than
  // --output.
  bool Store(const OptionSpec& o, std::string_view shown, std::string value) {
    if (!o.value_name.empty() && value.empty()) {
      return Fail("option '" + std::string(shown) + "' needs a value (" +
                  std::string(o.value_name) + ")");
    }
    // Assignment overwrites, so the last of several wins. A flag is stored with an empty value;
    // its key alone is what Has looks for.
    result.line.values_[std::string(o.long_name)] = std::move(value);
    return true;
  }

  // One "--name[=value]" argument; `next` takes the following argument.
  template <typename Next>
  bool Long(std::string_view arg, Next next) {
    const size_t eq = arg.find('=');
    // In "--station=/x" the equals sign is at 9, so the name is 7 characters from position 2.
    // Without one, npos as the length takes the rest.
    const std::string_view name = arg.substr(2, eq == std::string_view::npos ? eq : eq - 2);
    const std::string shown = "--" + std::string(name);
    const OptionSpec* o = FindLong(name);
    if (o == nullptr) return Fail("unknown option '" + shown + "'");
    if (o->value_name.empty()) {
      if (eq != std::string_view::npos) return Fail("option '" + shown + "' takes no value");
      return Store(*o, shown, "");
    }
    if (eq != std::string_view::npos) return Store(*o, shown, std::string(arg.substr(eq + 1)));
    // The following argument is taken whatever it looks like: "--station -odd" gives the value
    // "-odd".
    const std::optional<std::string_view> value = next();
    if (!value) return Store(*o, shown, "");
    return Store(*o, shown, std::string(*value));
  }

  // One "-xyz" argument: flags, the last one (or the rest) perhaps a value.
  template <typename Next>
  bool Short(std::string_view arg, Next next) {
    // Flags can be bundled, and the first option that takes a value ends the bundle. "-ho f"
    // stores help, then gives "f" to -o; in "-olog.adi" the rest, "log.adi", is the value and is
    // not read as more flags.
    for (size_t i = 1; i < arg.size(); ++i) {
      const std::string shown = std::string("-") + arg[i];
      const OptionSpec* o = FindShort(arg[i]);
      if (o == nullptr) return Fail("unknown option '" + shown + "'");
      if (o->value_name.empty()) {
        if (!Store(*o, shown, "")) return false;
        continue;
      }
      if (i + 1 < arg.size()) return Store(*o, shown, std::string(arg.substr(i + 1)));
      const std::optional<std::string_view> value = next();
      return Store(*o, shown, value ? std::string(*value) : std::string());
    }
    return true;
  }
};

CommandLineResult ParseCommandLine(std::span<const OptionSpec> options, int argc,
                                   const char* const* argv, bool takes_operands) {
  CommandLineParser p{options, {}};
  int i = 1;
  // Moves the loop's own index, so an argument taken as a value is not parsed again as an option
  // or operand.
  auto next = [&]() -> std::optional<std::string_view> {
    if (i + 1 >= argc) return std::nullopt;
    return std::string_view(argv[++i]);
  };
  bool options_done = false;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool ok = true;
    // Only the first "--" is swallowed; a later one is an ordinary operand. A lone "-" also falls
    // through to the operands, as the short form needs at least two characters.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg.starts_with("--")) {
      ok = p.Long(arg, next);
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      ok = p.Short(arg, next);
    } else if (takes_operands) {
      p.Operand(arg);
    } else {
      ok = p.Fail("unexpected argument '" + std::string(arg) + "'");
    }
    // Options stored before the error stay in the result, so callers must look at `error` before
    // using `line`.
    if (!ok) break;
  }
  return std::move(p.result);
}

std::string OptionsHelp(std::span<const OptionSpec> options) {
  std::vector<std::string> left;
  size_t width = 0;
  for (const OptionSpec& o : options) {
    // Both forms are six characters wide, which keeps the long names in one column.
    std::string l = o.short_name != 0 ? std::string("  -") + o.short_name + ", " : "      ";
    l += "--" + std::string(o.long_name);
    if (!o.value_name.empty()) l += " " + std::string(o.value_name);
    width = std::max(width, l.size());
    left.push_back(std::move(l));
  }
  std::string out;
  for (size_t k = 0; k < options.size(); ++k) {
    // Pads to the widest left part plus two. With a width of 19, "  -h, --help" (12) gets 9
    // spaces.
    out += left[k] + std::string(width + 2 - left[k].size(), ' ') + std::string(options[k].help) +
           "\n";
  }
  return out;
}

int ReportUsageError(std::string_view program, std::string_view error) {
  const std::string p(program);
  // The views need not end in a null character, so `error` is printed with its length and
  // `program` through the copy `p`.
  std::fprintf(stderr, "%s: %.*s\nTry '%s --help' for the options.\n", p.c_str(),
               static_cast<int>(error.size()), error.data(), p.c_str());
  return kExitUsage;
}

int ReportVersion(std::string_view program) {
  std::printf("%.*s %.*s\n", static_cast<int>(program.size()), program.data(),
              static_cast<int>(ProgramVersion().size()), ProgramVersion().data());
  return 0;
}

std::optional<int> AnswerUsageHelpOrVersion(std::string_view program, const CommandLineResult& cmd,
                                            const std::function<void()>& print_help) {
  // The error comes before help, so "--help stray" reports the stray argument and prints no help.
  // With both -h and -V, help wins.
  if (!cmd.error.empty()) return ReportUsageError(program, cmd.error);
  if (cmd.line.Has(kHelpOption.long_name)) {
    print_help();
    return 0;
  }
  if (cmd.line.Has(kVersionOption.long_name)) return ReportVersion(program);
  return std::nullopt;
}

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

namespace {

// An environment variable's value when it is set and not empty.
std::optional<std::string> NonEmpty(const EnvironmentLookup& env, const char* name) {
  std::optional<std::string> v = env(name);
  if (v && v->empty()) v.reset();
  return v;
}

}  // namespace

std::optional<fs::path> ChosenStationFolder(const ParsedCommandLine& line,
                                            const EnvironmentLookup& env) {
  // Needs no check for an empty value, unlike the variable below: Store has already refused one.
  if (std::optional<std::string> dir = line.Value(kStationOption.long_name)) return fs::path(*dir);
  if (std::optional<std::string> dir = NonEmpty(env, "ZOL_STATION")) return fs::path(*dir);
  return std::nullopt;
}

std::string EnterStationFolder(const ParsedCommandLine& line, CreateOption create,
                               const EnvironmentLookup& env) {
  const std::optional<fs::path> dir = ChosenStationFolder(line, env);
  if (!dir) return "";
  const std::string shown = dir->string();
  std::error_code ec;
  const fs::file_status status = fs::status(*dir, ec);
  // Tested before `ec`, because fs::status may set an error for a missing path too, and --create
  // would then never be reached.
  if (status.type() == fs::file_type::not_found) {
    if (create == CreateOption::kNotOffered)
      return "the station folder " + shown + " does not exist";
    if (!line.Has(kCreateOption.long_name)) {
      return "the station folder " + shown + " does not exist (--create makes it)";
    }
    // Makes missing parent folders as well, then goes on to enter the new folder below.
    fs::create_directories(*dir, ec);
    if (ec) return "cannot make the station folder " + shown + ": " + ec.message();
  } else if (ec) {
    return "cannot reach the station folder " + shown + ": " + ec.message();
  } else if (status.type() != fs::file_type::directory) {
    return shown + " is not a folder";
  }
  // Changes the folder for the whole process: relative paths used afterwards, including the "." of
  // the station lock, resolve from here.
  fs::current_path(*dir, ec);
  if (ec) return "cannot enter the station folder " + shown + ": " + ec.message();
  return "";
}

SerialDevicePaths PortPaths(const ParsedCommandLine& line, const EnvironmentLookup& env) {
  SerialDevicePaths paths;
  // Written from weakest to strongest: the defaults stand until a non-empty variable replaces
  // them, and an option then replaces that. Each port is settled on its own.
  if (std::optional<std::string> p = NonEmpty(env, "ZOL_COM1")) paths.com1 = *p;
  if (std::optional<std::string> p = NonEmpty(env, "ZOL_COM2")) paths.com2 = *p;
  if (std::optional<std::string> p = line.Value(kCom1Option.long_name)) paths.com1 = *p;
  if (std::optional<std::string> p = line.Value(kCom2Option.long_name)) paths.com2 = *p;
  return paths;
}

StationLockOrExit TakeStationLockOrReport(std::string_view program) {
  StationLockOrExit out;
  // Locks the current folder, so it must run after EnterStationFolder; before it, the lock would
  // land on the folder the program was started in.
  StationLockAttempt attempt = StationLock::TryTake(".", program);
  const std::string p(program);
  if (attempt.lock) {
    // The lock passes to the caller with exit_status left at 0. In the other two branches `lock`
    // stays empty and exit_status is nonzero.
    out.lock = std::move(attempt.lock);
  } else if (attempt.in_use) {
    for (const std::string& line : StationInUseMessage(".", attempt.holder)) {
      std::fprintf(stderr, "%s: %s\n", p.c_str(), line.c_str());
    }
    out.exit_status = kExitStationInUse;
  } else {
    std::fprintf(stderr, "%s: %s\n", p.c_str(), attempt.error.c_str());
    out.exit_status = kExitFailure;
  }
  return out;
}

}  // namespace zol::platform
