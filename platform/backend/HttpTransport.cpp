/*
 * Sends each backend call as an HTTP POST with a JSON body, using libcurl on a small pool of
 * worker threads. Send queues the call, a worker performs it on its own curl handle in
 * Workers::Run, and the callback receives a BackendReply. Transport failures, malformed answers
 * and the server's own error codes all come back as failed replies. The constructor checks the
 * address and starts the queue last; the destructor raises a shared stop flag first so that
 * running transfers end early.
 */
#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "platform/backend/Transports.h"
#include "platform/backend/WorkQueue.h"
#include "platform/net/HttpClient.h"

namespace eng {
namespace be = backend_error;
namespace {
constexpr int kThreads = 2;
constexpr size_t kMaxReplyBytes = 4u * 1024u * 1024u;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
  std::string text;
  bool tooLarge = false;
};

// Returning a count other than the one received makes curl fail the transfer. The limit is
// inclusive: with 4194000 bytes held, a chunk of 304 is kept and one of 305 aborts.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* b = static_cast<Body*>(user);
  const size_t n = size * count;
  if (b->text.size() + n > kMaxReplyBytes) {
    b->tooLarge = true;
    return 0;  // aborts the transfer
  }
  b->text.append(data, n);
  return n;
}

// A nonzero result makes curl abort, so Run answers with a transport failure once stopping is set.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}
}  // namespace

struct HttpTransport::Workers {
  std::string baseUrl;
  std::string refused;  // why the address is not allowed (empty when it is)
  int timeoutMs = 10000;
  std::string caFile;
  bool loopback = false;  // the server is this machine: never through a proxy
  std::atomic<bool> stopping{false};
  // Indexed by worker number, because a curl handle must not be used by two threads at once.
  CURL* handles[kThreads] = {};
  std::unique_ptr<WorkQueue> queue;

  BackendReply Run(int worker, const BackendCall& call) {
    if (!refused.empty()) return BackendReply::Failure(be::kTransport, refused);
    CURL* h = handles[worker];
    if (!h) return BackendReply::Failure(be::kTransport, "no HTTP handle");
    // Clears the previous call's options, including pointers to its dead locals, but keeps open
    // connections for reuse.
    curl_easy_reset(h);
    const std::string url = baseUrl + "/api/" + BackendOpName(call.op);
    const std::string payload = call.body.dump();
    Body body;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");  // no wait for "100 Continue" on larger bodies
    std::string auth;
    if (!call.ticket.empty()) {
      auth = "Authorization: Bearer " + call.ticket;
      headers = curl_slist_append(headers, auth.c_str());
    }
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // curl does not copy this buffer, so payload must outlive the perform call; the same holds for
    // the header list.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    // Keeps curl from using signals for timeouts, which is unsafe with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed, so it ends below as a failure with its 3xx status.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stopping);
    if (!caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    if (loopback) curl_easy_setopt(h, CURLOPT_PROXY, "");
    const CURLcode rc = curl_easy_perform(h);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
      // Tested first because curl itself would report only a generic write error.
      if (body.tooLarge) return BackendReply::Failure(be::kTransport, "the answer is too large");
      return BackendReply::Failure(be::kTransport, curl_easy_strerror(rc));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    std::string why;
    // Parsed before the status is looked at, since error answers may carry JSON too.
    auto json = JsonParse(body.text, &why);
    if (status == 200) {
      if (!json || !json->is_object()) return BackendReply::Failure(be::kInvalidReply, "the answer is not a JSON object");
      return BackendReply::Success(std::move(*json));
    }
    // The server's code passes through unchanged: a 401 with code "InvalidTicket" fails with that
    // code, while a 502 with an HTML page becomes "HTTP status 502".
    if (json && json->is_object() && json->contains("code") && (*json)["code"].is_string()) {
      std::string message = json->contains("message") && (*json)["message"].is_string()
                                ? (*json)["message"].get<std::string>()
                                : std::string();
      return BackendReply::Failure((*json)["code"].get<std::string>(), message);
    }
    return BackendReply::Failure(be::kTransport, "HTTP status " + std::to_string(status));
  }
};

HttpTransport::HttpTransport(std::string baseUrl, int timeoutMs, std::string caFile)
    : baseUrl_(baseUrl), workers_(std::make_unique<Workers>()) {
  // Must precede the queue, whose threads create curl handles.
  GlobalInit();
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  Workers* w = workers_.get();
  w->baseUrl = baseUrl;
  w->timeoutMs = timeoutMs > 0 ? timeoutMs : 10000;
  w->caFile = std::move(caFile);
  w->loopback = HttpClient::IsLoopbackUrl(baseUrl + "/");
  // A refused address does not fail construction; every later call answers with this reason
  // instead.
  if (!HttpClient::IsUrlAllowed(baseUrl + "/", &w->refused) && w->refused.empty())
    w->refused = "the backend address is not allowed";
  w->queue = std::make_unique<WorkQueue>(
      kThreads, false, [w](int i) { w->handles[i] = curl_easy_init(); },
      [w](int i) {
        if (w->handles[i]) curl_easy_cleanup(w->handles[i]);
        w->handles[i] = nullptr;
      });
}

HttpTransport::~HttpTransport() {
  // Set before Stop, so a transfer in progress aborts rather than running to its timeout.
  workers_->stopping = true;
  workers_->queue->Stop();
}

void HttpTransport::Send(BackendCall call, Done done) {
  Workers* w = workers_.get();
  // The callback runs on the worker thread, not the caller's.
  w->queue->Post([w, call = std::move(call), done = std::move(done)](int worker) { done(w->Run(worker, call)); });
}

std::string HttpTransport::Describe() const { return "server " + baseUrl_; }

}  // namespace eng
