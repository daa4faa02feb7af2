/*
 * Sends each log line to stderr and to the registered sinks, one line at a time under a
 * process-wide mutex. The level helpers and the fatal path all go through one write routine. A
 * capture registers itself as a sink, stores copies under its own mutex and unregisters when
 * destroyed. Locks are taken in the order sink mutex, then capture mutex.
 */
#include "platform/engine/Log.h"

#include <atomic>
#include <cstdio>
#include <map>

namespace eng {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::map<int, Log::Sink>& sinks() {
  static std::map<int, Log::Sink> s;
  return s;
}
// Atomic because the echo setters and getters touch it without the sink mutex; the sink counter
// below is changed only under that mutex.
std::atomic<bool> gEcho{true};
int gNextSink = 1;
}  // namespace

std::string PrintableForLog(std::string_view s, size_t maxBytes) {
  static const char* hex = "0123456789abcdef";
  const size_t whole = s.size();
  if (whole > maxBytes) {
    // With "aé" (3 bytes) and a limit of 2, s[2] is a continuation byte, so the cut moves back to
    // 1 and only "a" is kept.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    s = s.substr(0, cut);
  }
  std::string out;
  for (unsigned char c : s) {
    // One control byte becomes four characters (a newline gives \x0a), so the result can be longer
    // than maxBytes.
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (whole > s.size()) out += "... (" + std::to_string(whole) + " bytes)";
  return out;
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

// The prefix is only in the logged line; the exception carries the bare text.
void Log::Fatal(std::string_view text) {
  std::string line = "FATAL: " + std::string(text);
  Write(LogLevel::Error, line);
  throw FatalError(std::string(text));
}

void Log::Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (gEcho.load()) {
    const char* tag = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warn] " : "";
    std::fprintf(stderr, "%s%s\n", tag, line.text.c_str());
  }
  // Sinks run in ascending id order with the mutex held. It is not recursive, so a sink must not
  // log, add or remove sinks.
  for (auto& [id, sink] : sinks()) sink(line);
}

void Log::SetEcho(bool on) { gEcho.store(on); }
bool Log::Echo() { return gEcho.load(); }

int Log::AddSink(Sink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  int id = gNextSink++;
  sinks()[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sinks().erase(id);
}

LogCapture::LogCapture(bool muteEcho) : prevEcho_(Log::Echo()) {
  if (muteEcho) Log::SetEcho(false);
  sinkId_ = Log::AddSink([this](const LogLine& l) {
    std::lock_guard<std::mutex> lock(mu_);
    lines_.push_back(l);
  });
}

LogCapture::~LogCapture() {
  // Waits for a write in progress, so no callback can reach the members once they are destroyed.
  Log::RemoveSink(sinkId_);
  Log::SetEcho(prevEcho_);
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

// Counts matching lines, not occurrences: "a" in the line "aa" adds one.
int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

std::string LogCapture::Text() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::string s;
  for (auto& l : lines_) {
    s += l.text;
    s += '\n';
  }
  return s;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.clear();
}

}  // namespace eng
