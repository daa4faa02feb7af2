#pragma once
// The engine log: error, warning and information lines with fixed texts, a sink that
// tests can capture, and the fatal path for broken content.
//
// Lines go to stderr (unless muted) and to every installed capture. Log::Fatal writes an
// error line prefixed "FATAL: " and throws FatalError; the engine catches it around each
// frame phase, stops stepping and reports the message (the game exits non-zero).
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text with control bytes written as \xNN, so that a logged value (a path, a URL, a line of
// input) stays one harmless line. A text longer than `maxBytes` is cut there (at a character's
// start) and ends in "... (<n> bytes)", so quoting a huge input never makes a huge line.
inline constexpr size_t kLogQuoteBytes = 1024;
std::string PrintableForLog(std::string_view s, size_t maxBytes = kLogQuoteBytes);

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  [[noreturn]] static void Fatal(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Echo to stderr (on by default). Tests mute it through LogCapture.
  static void SetEcho(bool on);
  static bool Echo();

  using Sink = std::function<void(const LogLine&)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// Records every line written while it lives. Thread-safe (the save worker logs too).
class LogCapture {
 public:
  explicit LogCapture(bool muteEcho = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // True when some captured line contains `fragment` (at the given level, or any level).
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  std::string Text() const;  // all lines, one per line
  void Clear();

 private:
  mutable std::mutex mu_;
  std::vector<LogLine> lines_;
  int sinkId_;
  bool prevEcho_;
};

}  // namespace eng
