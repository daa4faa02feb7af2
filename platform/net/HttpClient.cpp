/*
 * Performs blocking HTTP GET requests with libcurl and reports failure as text in the response.
 * Get checks the address and the timeout, then hands the request either to a transport set by the
 * program or to CurlGet. During a transfer libcurl calls OnHeader and OnBody, which fill the
 * response through a shared Receiver and may stop the transfer on purpose; CurlGet then reads the
 * result code together with the Receiver's flags. CurlGet relies on IsUrlAllowed having run first,
 * since that is where libcurl gets initialised on this path.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace eng {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters: std::tolower is undefined for negative char values, which bytes above 127
    // can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Returns a view into the caller's buffer, so copy it if it must outlive that buffer. Line ends
// are cut only at the back, where header lines carry them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

void GlobalInit() {
  static std::once_flag once;
  // call_once lets several threads make their first request together: one initialises, the others
  // wait for it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::mutex& TransportMutex() {
  static std::mutex m;
  return m;
}
// Read and replace this only while holding TransportMutex.
HttpClient::Transport& CustomTransport() {
  static HttpClient::Transport t;
  return t;
}

// Owns a parsed URL handle.
struct UrlHandle {
  // May be null when allocation fails, so callers test h before using it.
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
  // Gives an empty string both for an absent part and for an error. libcurl allocates the text, so
  // it is copied and then released with curl_free.
  std::string Part(CURLUPart part) const {
    char* out = nullptr;
    if (curl_url_get(h, part, &out, 0) != CURLUE_OK || !out) return {};
    std::string s(out);
    curl_free(out);
    return s;
  }
};

// Passed to both callbacks as user data. It borrows the response and the options, which must
// outlive the transfer.
struct Receiver {
  HttpResponse* response;
  const HttpRequestOptions* options;
  bool bodyTooLarge = false;
  long blockStatus = 0;      // status of the response whose header block is arriving
  bool headersDone = false;  // headers-only: the final header block arrived, the rest was cut off
};

// "HTTP/1.1 200 OK" -> 200; 0 when the line has no status code.
long StatusOfLine(std::string_view line) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  long status = 0;
  int digits = 0;
  // Needs three digits after the first space: "HTTP/2 204" gives 204, "HTTP/1.1 20" gives 0.
  for (size_t i = space + 1; i < line.size() && digits < 3; ++i, ++digits) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return digits == 3 ? status : 0;
}

// libcurl passes one complete header line per call, without a terminating zero. Returning anything
// other than n aborts the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiver*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response starts (after a redirect or an interim 1xx): keep only the final one's fields.
    r->response->headers.clear();
    r->blockStatus = StatusOfLine(line);
    return n;
  }
  if (line == "\r\n" || line == "\n") {
    // The blank line ending a header block. A headers-only request stops at the final block:
    // not an interim 1xx, and not a redirect that is about to be followed.
    const bool interim = r->blockStatus < 200;
    // With redirects followed, a 301 block passes and the next response is awaited; without, the
    // 301 itself is the final answer.
    const bool followed = r->options->followRedirects && r->blockStatus >= 300 && r->blockStatus < 400;
    if (r->options->headersOnly && !interim && !followed) {
      r->headersDone = true;
      return 0;  // makes curl stop with a write error, read as success below
    }
    return n;
  }
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    // Obsolete line folding: continues the previous field's value.
    if (!r->response->headers.empty()) {
      std::string& v = r->response->headers.back().second;
      std::string_view more = Trim(line);
      if (!more.empty()) {
        // A field "a" continued by a line "  b" becomes "a b".
        if (!v.empty()) v += ' ';
        v += more;
      }
    }
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;  // not a field
  // Repeated fields stay separate entries in order of arrival.
  r->response->headers.emplace_back(std::string(line.substr(0, colon)),
                                    std::string(Trim(line.substr(colon + 1))));
  return n;
}

// Called once per chunk as data arrives, hence the append.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiver*>(user);
  const size_t n = size * count;
  if (r->options->headersOnly) {
    // (A redirect that could not be followed ends its header block without the cut above.)
    r->headersDone = true;
    return 0;
  }
  // Tested before appending, so the stored body never exceeds the limit, even when the server
  // announced no length.
  if (r->response->body.size() + n > HttpClient::kMaxBodyBytes) {
    r->bodyTooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  r->response->body.append(data, n);
  return n;
}

HttpResponse CurlGet(const std::string& url, const HttpRequestOptions& options) {
  HttpResponse response;
  UrlHandle parsed;
  if (!parsed.h || curl_url_set(parsed.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    response.error = "malformed URL";
    return response;
  }
  // No credentials: user information written into the address is dropped, not sent.
  curl_url_set(parsed.h, CURLUPART_USER, nullptr, 0);
  curl_url_set(parsed.h, CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(parsed.h, CURLUPART_OPTIONS, nullptr, 0);
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "cannot create an HTTP request";
    return response;
  }
  // Lives on this stack frame together with the response, which works because the transfer ends
  // before the function returns.
  Receiver receiver{&response, &options};
  // curl_easy_setopt is variadic and reads numeric options as long, so an int must be converted
  // first, as the L suffixes below do.
  const long timeoutMs = options.timeoutMs;
  // Starts empty so that its first character later tells whether libcurl wrote a message.
  char errbuf[CURL_ERROR_SIZE] = {0};
  // Uses the parsed handle rather than the original text, so the user information removed above
  // stays removed. libcurl does not take ownership: parsed must last until the request handle is
  // cleaned up.
  curl_easy_setopt(curl, CURLOPT_CURLU, parsed.h);
  // The loopback host is this machine: a proxy of the environment would carry the request off it.
  if (HttpClient::IsLoopbackHost(parsed.Part(CURLUPART_HOST))) curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  // Keeps libcurl from using signals for timeouts, which matters when requests run on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Limits the whole transfer, redirects included; the next option limits the connection phase by
  // the same amount.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
  // Keeps a netrc file from supplying the login that was just dropped from the address.
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects may lead only to https, even when the first request was plain http to the loopback
  // host.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
  // A sixth redirect fails the request, which then ends in the error branch below.
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // (A headers-only request never reads the body, so its announced size does not matter.)
  if (!options.headersOnly)
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::kMaxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kelvane/1");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &receiver);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);

  const CURLcode rc = curl_easy_perform(curl);
  // This write error was caused on purpose by a callback, so it counts as success. The flag
  // separates it from a real write error or an oversized body.
  if (rc == CURLE_WRITE_ERROR && receiver.headersDone) {
    response.status = receiver.blockStatus;
    response.body.clear();
  } else if (rc == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Every HTTP status counts as a completed request here: a 404 arrives with its body and no
    // error text.
    response.status = status;
  } else {
    // Discards whatever had arrived, so a failed transfer shows status 0 and no partial headers or
    // body.
    response.status = 0;
    response.headers.clear();
    response.body.clear();
    if (receiver.bodyTooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
      response.error = "response body too large";
    } else {
      response.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    }
  }
  // Must come before parsed is destroyed on return, as the request still refers to that URL
  // handle.
  curl_easy_cleanup(curl);
  return response;
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  // The first match wins; later fields of the same name can be reached only through headers. An
  // empty value is still a value, unlike nullopt.
  for (const auto& [key, value] : headers)
    if (EqualsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

std::optional<std::string> HttpResponse::HeaderExact(std::string_view name) const {
  // Case counts here: "ETag" does not find "etag".
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

bool HttpClient::IsLoopbackHost(std::string host) {
  for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

bool HttpClient::IsLoopbackUrl(const std::string& url) {
  GlobalInit();
  UrlHandle parsed;
  if (!parsed.h || curl_url_set(parsed.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  return IsLoopbackHost(parsed.Part(CURLUPART_HOST));
}

// Sets why only on refusal, and why may be null.
bool HttpClient::IsUrlAllowed(const std::string& url, std::string* why) {
  auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  GlobalInit();
  UrlHandle parsed;
  if (!parsed.h || curl_url_set(parsed.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return refuse("malformed URL");
  std::string scheme = parsed.Part(CURLUPART_SCHEME);
  std::string host = parsed.Part(CURLUPART_HOST);
  for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (host.empty()) return refuse("URL without a host");
  // https passes for any host, http only for loopback, and another scheme such as ftp falls
  // through to the last refusal.
  if (scheme == "https") return true;
  if (scheme == "http") {
    if (IsLoopbackHost(host)) return true;
    return refuse("plain http is allowed only to the loopback host");
  }
  return refuse("scheme '" + scheme + "' is not allowed");
}

HttpResponse HttpClient::Get(const std::string& url, int timeoutMs) {
  HttpRequestOptions options;
  options.timeoutMs = timeoutMs;
  return Get(url, options);
}

HttpResponse HttpClient::Get(const std::string& url, const HttpRequestOptions& options) {
  HttpResponse response;
  std::string why;
  // Both checks come before the transport is chosen, so a custom transport gets only permitted
  // addresses and positive timeouts.
  if (!IsUrlAllowed(url, &why)) {
    response.error = "refused URL: " + why;
    return response;
  }
  if (options.timeoutMs <= 0) {
    response.error = "timeout must be positive";
    return response;
  }
  // Copied under the lock but called outside it, so a slow request does not block SetTransport or
  // other requests, and a transport may itself call SetTransport without deadlock.
  Transport custom;
  {
    std::lock_guard<std::mutex> lock(TransportMutex());
    custom = CustomTransport();
  }
  if (!custom) return CurlGet(url, options);
  response = custom(url, options.timeoutMs);
  // Matches CurlGet, which also returns no body for a headers-only request. The transport itself
  // receives just the address and the timeout.
  if (options.headersOnly) response.body.clear();
  return response;
}

// Affects later requests; those already running keep their own copy.
void HttpClient::SetTransport(Transport transport) {
  std::lock_guard<std::mutex> lock(TransportMutex());
  CustomTransport() = std::move(transport);
}

// The null pointer makes an empty function, which Get takes as the sign to use libcurl.
void HttpClient::ResetTransport() { SetTransport(nullptr); }

}  // namespace eng
