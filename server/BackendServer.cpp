#include "server/BackendServer.h"

#include <httplib.h>

#include <chrono>

namespace Kelvane {
namespace be = eng::backend_error;

int64_t SystemUtcTicks() {
  using namespace std::chrono;
  const int64_t unix100ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return 621'355'968'000'000'000LL + unix100ns;
}

int BackendServer::StatusOf(const std::string& code) {
  if (code == be::kInvalidTicket) return 401;
  if (code == be::kNotAllowed) return 403;
  if (code == be::kAccountNotFound) return 404;
  if (code == be::kValueTooLarge) return 413;
  if (code == be::kStoreError) return 500;
  return 400;
}

namespace {
void Answer(httplib::Response& res, int status, const eng::Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}
void AnswerError(httplib::Response& res, const std::string& code, const std::string& message) {
  Answer(res, BackendServer::StatusOf(code), {{"code", code}, {"message", message}});
}
}  // namespace

std::unique_ptr<BackendServer> BackendServer::Start(ServerOptions options, std::string* error) {
  std::unique_ptr<BackendServer> s(new BackendServer());
  if (!options.clock) options.clock = SystemUtcTicks;
  std::string why;
  s->store_ = eng::BackendStore::Open(options.storePath, options.store, &why);
  if (!s->store_) {
    if (error) *error = why;
    return nullptr;
  }
  s->tls_ = !options.certFile.empty() && !options.keyFile.empty();
  if (s->tls_) {
    auto tls = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    if (!tls->is_valid()) {
      if (error) *error = "the TLS certificate or key cannot be used";
      return nullptr;
    }
    s->http_ = std::move(tls);
  } else {
    s->http_ = std::make_unique<httplib::Server>();
  }
  httplib::Server& http = *s->http_;
  const int threads = options.threads > 0 ? options.threads : 8;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http.set_payload_max_length(options.maxBodyBytes);
  http.set_read_timeout(10, 0);
  http.set_write_timeout(10, 0);
  http.set_keep_alive_max_count(1000);
  http.set_tcp_nodelay(true);  // small answers go out at once

  eng::BackendStore* store = s->store_.get();
  auto clock = options.clock;
  http.Post(R"(/api/([A-Za-z]+))", [store, clock](const httplib::Request& req, httplib::Response& res) {
    auto op = eng::BackendOpFromName(req.matches[1].str());
    if (!op) return AnswerError(res, be::kInvalidRequest, "unknown operation");
    std::string why;
    auto body = eng::JsonParse(req.body, &why);
    if (!body || !body->is_object()) return AnswerError(res, be::kInvalidRequest, "the body must be a JSON object");
    eng::BackendCall call;
    call.op = *op;
    call.body = std::move(*body);
    const std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) == 0) call.ticket = auth.substr(7);
    call.nowTicks = clock();
    eng::BackendReply reply = store->Handle(call);
    if (reply.ok) Answer(res, 200, reply.body);
    else AnswerError(res, reply.code, reply.message);
  });
  http.Get("/health", [](const httplib::Request&, httplib::Response& res) { Answer(res, 200, {{"ok", true}}); });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;  // an answer of the store, with its own cause
    if (res.status == 413) return AnswerError(res, be::kValueTooLarge, "the request is too large");
    Answer(res, res.status, {{"code", be::kInvalidRequest}, {"message", "no such address"}});
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    AnswerError(res, be::kStoreError, "internal error");
  });

  s->port_ = options.port > 0 ? (http.bind_to_port(options.host, options.port) ? options.port : -1)
                              : http.bind_to_any_port(options.host);
  if (s->port_ <= 0) {
    if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
    return nullptr;
  }
  s->options_ = std::move(options);
  s->thread_ = std::thread([&http] { http.listen_after_bind(); });
  // Stop must find it running, or it would not end the listening loop.
  for (int i = 0; i < 5000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return s;
}

BackendServer::~BackendServer() { Stop(); }

std::string BackendServer::url() const {
  std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

void BackendServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}


}  // namespace Kelvane
