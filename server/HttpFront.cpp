/*
 * Serves HTTP/1.1, with or without TLS, on Boost.Asio and Beast. Accept counts each new socket
 * against the caps and starts a Session, which reads the header and the body on its own strand,
 * queues the request for a worker, and gets the answer posted back to the strand to write and log
 * it; then it reads the next request or closes. Impl holds what the connections share, and every
 * session and I/O thread keeps it alive. Stop closes the acceptor, lets busy connections answer
 * within a time limit, closes the rest, and only then ends the workers and I/O threads.
 */
#include "server/HttpFront.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/backend/WorkQueue.h"
#include "platform/engine/Log.h"

namespace Kelvane {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// "2027-01-05T04:40:00.123Z"
std::string UtcStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

// Does no escaping, so pass only fixed text without quotes or backslashes; an exception's text
// goes into the cause instead.
std::string ErrorJson(const char* code, const char* message) {
  return std::string(R"({"code":")") + code + R"(","message":")" + message + R"("})";
}

}  // namespace

// What every connection shares: the options, the handler, the workers and the counts.
struct HttpFront::Impl : std::enable_shared_from_this<HttpFront::Impl> {
  FrontOptions options;
  Handler handler;
  asio::io_context io;
  // Keeps io.run() from returning while no handler is pending; Stop releases it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  // The acceptor and its pause timer live on one strand (the stop closes it from there).
  asio::strand<asio::io_context::executor_type> acceptStrand = asio::make_strand(io);
  tcp::acceptor acceptor{acceptStrand};
  asio::steady_timer acceptPause{acceptStrand};
  std::optional<ssl::context> tlsContext;
  std::unique_ptr<eng::WorkQueue> workers;
  // Jobs waiting for a worker; those already running are not counted.
  std::atomic<size_t> queued{0};
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};
  int port = 0;
  std::mutex stopMu;
  bool stopped = false;

  // Open connections per address, and every open connection (to close the idle ones at stop).
  std::mutex connMu;
  std::unordered_map<std::string, int> perAddress;
  struct Closable {
    virtual ~Closable() = default;
    virtual void CloseUnlessBusy() = 0;
    virtual void CloseNow() = 0;
  };
  // Weak, so the map does not keep a connection alive; a session takes itself out through Leave
  // when it is destroyed.
  std::unordered_map<Closable*, std::weak_ptr<Closable>> sessions;

  std::mutex logMu;
  void Log(const std::string& line) {
    // A given log function is called without the lock, and possibly from several I/O threads, so
    // it must allow concurrent calls.
    if (options.log) return options.log(line);
    std::lock_guard<std::mutex> lock(logMu);
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Counts a new connection of `address`; false when a cap is reached.
  bool Admit(const std::string& address) {
    std::lock_guard<std::mutex> lock(connMu);
    if (open.load() >= options.maxConnections) return false;
    int& n = perAddress[address];
    if (n >= options.maxConnectionsPerAddress) {
      // The lookup above inserts a zero entry for a new address; with a cap of 0 it would stay
      // behind.
      if (n == 0) perAddress.erase(address);
      return false;
    }
    ++n;
    ++open;
    return true;
  }
  void Leave(const std::string& address, Closable* session) {
    std::lock_guard<std::mutex> lock(connMu);
    sessions.erase(session);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    --open;
  }

  // Hands `job` to a worker; false when the queue is full.
  bool Queue(std::function<void()> job) {
    // fetch_add gives the count before this job: with a limit of 100, the 100th sees 99 and
    // passes, the 101st sees 100, takes its count back and is refused.
    if (queued.fetch_add(1) >= options.maxQueuedRequests) {
      --queued;
      return false;
    }
    workers->Post([this, job = std::move(job)](int) {
      --queued;
      job();
    });
    return true;
  }

  void Accept();
  template <class Stream>
  void StartSession(tcp::socket socket, std::string address);
};

namespace {

// One connection: reads a request, hands it to a worker, writes the answer, reads the next.
// All its handlers run on the connection's strand.
template <class Stream>
class Session : public HttpFront::Impl::Closable, public std::enable_shared_from_this<Session<Stream>> {
 public:
  Session(std::shared_ptr<HttpFront::Impl> front, Stream stream, std::string address)
      : front_(std::move(front)), stream_(std::move(stream)), address_(std::move(address)) {}
  // The counterpart of Admit. It runs when the last handler lets go of the session, so the open
  // count that Stop waits on falls once the session is gone, not when its socket closes.
  ~Session() override { front_->Leave(address_, this); }

  void Run() {
    if constexpr (kTls) {
      // The handshake runs under the header timeout, so a client that connects and stays silent is
      // dropped.
      Lowest().expires_after(front_->options.headerTimeout);
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec) return self->Close();
        self->ReadNext();
      });
    } else {
      ReadNext();
    }
  }

  // Stop: a connection between requests or still receiving one goes at once; a request with a
  // worker is answered first (then the connection closes).
  void CloseUnlessBusy() override {
    // Stop calls from its own thread, while busy_ and the socket belong to the strand. Closing the
    // socket ends the pending read with an error, and that handler lets the session go.
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
      beast::error_code ec;
      if (!self->busy_) self->Lowest().socket().close(ec);
    });
  }
  void CloseNow() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
      beast::error_code ec;
      self->Lowest().socket().close(ec);
    });
  }

 private:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  void ReadNext() {
    if (front_->stopping) return Close();
    // A parser serves one message, so each request gets a new one with its limits set again;
    // buffer_ stays, since it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(front_->options.maxHeaderBytes));
    parser_->body_limit(front_->options.maxBodyBytes);
    if (buffer_.size() > 0) return ReadHeader();  // a pipelined request is already here
    // Between requests: the idle timeout runs until the first byte of the next one.
    Lowest().expires_after(front_->options.idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->ReadHeader();
    });
  }

  void ReadHeader() {
    // One deadline for the whole header: a client that sends a byte at a time does not extend it.
    Lowest().expires_after(front_->options.headerTimeout);
    http::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->OnReadError(ec);
      // The logged time starts here, so it covers the body, the queue, the handler and the write,
      // but not the wait for the header.
      self->started_ = SteadyClock::now();
      auto& req = self->parser_->get();
      if (beast::iequals(req[http::field::expect], "100-continue")) {
        // Such a client holds its body back until it sees this interim answer. The lambda keeps
        // cont alive because async_write only refers to it.
        auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
        http::async_write(self->stream_, *cont, [self, cont](beast::error_code wec, size_t) {
          if (wec) return self->Close();
          self->ReadBody();
        });
        return;
      }
      self->ReadBody();
    });
  }

  void ReadBody() {
    Lowest().expires_after(front_->options.bodyTimeout);
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->OnReadError(ec);
      self->OnRequest();
    });
  }

  void OnReadError(beast::error_code ec) {
    if (ec == http::error::body_limit) return Refuse(413, "ValueTooLarge", "the request is too large");
    if (ec == http::error::header_limit) return Refuse(431, "InvalidRequest", "the header block is too large");
    if (ec == beast::error::timeout) {
      // Beast has closed the socket by then, so no answer can be sent. An idle connection that
      // times out in ReadNext closes without this line.
      front_->Log(UtcStamp() + " " + address_ + " - timeout: the request did not arrive in time; connection closed");
      return Close();
    }
    // The peer has gone, or Stop closed the socket under the read: nobody is left to answer.
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset || ec == ssl::error::stream_truncated)
      return Close();
    // Anything else is a request that is not HTTP/1.1.
    Refuse(400, "InvalidRequest", "malformed request");
  }

  // Answers a request that was not read whole, then closes.
  void Refuse(int status, const char* code, const char* message) {
    // Still zero if the header never came through, as LogLine clears it after each request;
    // without this the log would show the time since the clock's epoch.
    if (started_ == SteadyClock::time_point{}) started_ = SteadyClock::now();
    FrontAnswer a;
    a.status = status;
    a.body = ErrorJson(code, message);
    a.operation = "-";
    a.cause = std::string(code) + ": " + message;
    // The rest of the refused request may still be on the wire and would be read as the next one,
    // so the connection cannot be reused.
    keepAlive_ = false;
    refused_ = true;
    version_ = 11;
    Write(std::move(a));
  }

  // After a refusal the client may still be sending what was refused: what it sends is read and
  // dropped for a short while, so that the answer reaches it instead of a reset.
  void Linger() {
    if constexpr (kTls) {
      Close();
    } else {
      beast::error_code ec;
      Lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
      // Set once and not renewed by Drain, so a client that keeps sending is cut off after two
      // seconds in all.
      Lowest().expires_after(std::chrono::seconds(2));
      scratch_ = std::make_unique<char[]>(kScratchBytes);
      Drain();
    }
  }
  void Drain() {
    Lowest().async_read_some(asio::buffer(scratch_.get(), kScratchBytes), [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Close();
      self->Drain();
    });
  }

  void OnRequest() {
    // No socket operation is pending while the worker has the request; Write sets the next
    // deadline.
    Lowest().expires_never();
    auto& req = parser_->get();
    keepAlive_ = req.keep_alive();
    version_ = req.version();
    // Copied or moved out of the parser, so that the worker shares no request data with the
    // connection.
    FrontRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    r.authorization = std::string(req[http::field::authorization]);
    r.body = std::move(req.body());
    r.peer = address_;
    busy_ = true;
    auto self = this->shared_from_this();
    auto request = std::make_shared<FrontRequest>(std::move(r));
    // The worker touches only the handler and its own request; the stream is used on the strand
    // again, through the post below.
    const bool queued = front_->Queue([self, request] {
      FrontAnswer answer;
      try {
        answer = self->front_->handler(*request);
      } catch (const std::exception& e) {
        answer.status = 500;
        answer.body = ErrorJson("StoreError", "internal error");
        answer.cause = std::string("StoreError: ") + e.what();
      }
      asio::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
        self->Write(std::move(answer));
      });
    });
    if (!queued) {
      FrontAnswer busy;
      busy.status = 503;
      busy.body = ErrorJson("StoreError", "the server is busy");
      busy.retryAfterSeconds = 1;
      busy.operation = request->target;
      busy.cause = "every worker is busy";
      Write(std::move(busy));
    }
  }

  void Write(FrontAnswer answer) {
    busy_ = true;  // until the answer is out
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), version_);
    res->set(http::field::content_type, "application/json");
    if (answer.retryAfterSeconds > 0) res->set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
    res->body() = std::move(answer.body);
    // During a stop the answer itself tells the client that the connection ends.
    res->keep_alive(keepAlive_ && !front_->stopping);
    // Sets Content-Length from the body, so it must come after the body is in place.
    res->prepare_payload();
    Lowest().expires_after(front_->options.writeTimeout);
    auto self = this->shared_from_this();
    auto info = std::make_shared<FrontAnswer>(std::move(answer));
    // res and info are captured to outlive the write; info's body has already moved into res, and
    // only its log fields are used.
    http::async_write(stream_, *res, [self, res, info](beast::error_code ec, size_t) {
      self->busy_ = false;
      self->LogLine(*info);
      // Tested before keep_alive: a refusal has that off and would be closed at once, without
      // Linger.
      if (!ec && self->refused_) return self->Linger();
      if (ec || !res->keep_alive()) return self->Close();
      self->ReadNext();
    });
  }

  void LogLine(const FrontAnswer& a) {
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - started_).count();
    char dur[32];
    std::snprintf(dur, sizeof dur, "%.1fms", ms);
    std::string line = UtcStamp() + " " + address_ + " " + (a.operation.empty() ? "-" : a.operation) + " " +
                       std::to_string(a.status) + " " + dur;
    if (!a.cause.empty()) line += " " + eng::PrintableForLog(a.cause);
    front_->Log(line);
    started_ = {};
  }

  void Close() {
    // Several paths can end here for one connection; the later calls do nothing.
    if (closed_) return;
    closed_ = true;
    beast::error_code ec;
    if constexpr (kTls) {
      // The TLS shutdown waits for the peer's part, so it gets a limit of its own.
      Lowest().expires_after(std::chrono::seconds(2));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
        beast::error_code ignored;
        self->Lowest().socket().close(ignored);
      });
    } else {
      Lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
      Lowest().socket().close(ec);
    }
  }

  std::shared_ptr<HttpFront::Impl> front_;
  Stream stream_;
  std::string address_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  SteadyClock::time_point started_{};
  bool keepAlive_ = true;
  unsigned version_ = 11;
  bool busy_ = false;
  bool closed_ = false;
  bool refused_ = false;
  static constexpr size_t kScratchBytes = 16384;
  std::unique_ptr<char[]> scratch_;  // only while lingering
};

}  // namespace

template <class Stream>
void HttpFront::Impl::StartSession(tcp::socket socket, std::string address) {
  std::shared_ptr<Session<Stream>> s;
  if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
    s = std::make_shared<Session<Stream>>(shared_from_this(), beast::tcp_stream(std::move(socket)), address);
  } else {
    s = std::make_shared<Session<Stream>>(shared_from_this(), Stream(beast::tcp_stream(std::move(socket)), *tlsContext),
                                          address);
  }
  {
    std::lock_guard<std::mutex> lock(connMu);
    sessions[s.get()] = s;
  }
  s->Run();
}

void HttpFront::Impl::Accept() {
  // Each socket gets its own strand: its handlers never overlap, while several I/O threads can
  // serve different connections.
  acceptor.async_accept(asio::make_strand(io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
    if (self->stopping) return;
    if (ec) {
      if (ec == asio::error::operation_aborted) return;
      // Out of descriptors or memory: wait a little instead of spinning.
      self->Log(UtcStamp() + " - accept failed: " + ec.message());
      self->acceptPause.expires_after(std::chrono::milliseconds(50));
      // The timer's error is ignored: if Stop cancels the pause, Accept fails on the closed
      // acceptor and its handler returns at stopping.
      self->acceptPause.async_wait([self](beast::error_code) { self->Accept(); });
      return;
    }
    beast::error_code aec;
    const auto remote = socket.remote_endpoint(aec);
    // A peer that has already gone has no address left to read; such sockets are counted together
    // under "?".
    std::string address = aec ? std::string("?") : remote.address().to_string();
    if (!self->Admit(address)) {
      self->Log(UtcStamp() + " " + address + " - refused: too many connections");
      socket.close(aec);
    } else {
      socket.set_option(tcp::no_delay(true), aec);  // small answers go out at once
      if (self->tlsContext) self->StartSession<ssl::stream<beast::tcp_stream>>(std::move(socket), std::move(address));
      else self->StartSession<beast::tcp_stream>(std::move(socket), std::move(address));
    }
    self->Accept();
  });
}

std::unique_ptr<HttpFront> HttpFront::Start(FrontOptions options, Handler handler, std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<HttpFront> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  std::unique_ptr<HttpFront> front(new HttpFront());
  auto impl = std::make_shared<Impl>();
  front->impl_ = impl;
  impl->options = std::move(options);
  impl->handler = std::move(handler);
  FrontOptions& o = impl->options;
  if (o.ioThreads < 1) o.ioThreads = 1;
  if (o.workers < 1) o.workers = 1;
  if (!o.certFile.empty() && !o.keyFile.empty()) {
    impl->tlsContext.emplace(ssl::context::tls_server);
    beast::error_code ec;
    impl->tlsContext->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                                  ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    impl->tlsContext->use_certificate_chain_file(o.certFile, ec);
    if (!ec) impl->tlsContext->use_private_key_file(o.keyFile, ssl::context::pem, ec);
    if (ec) return fail("the TLS certificate or key cannot be used: " + ec.message());
  }
  beast::error_code ec;
  // Takes a numeric address only; a name such as localhost fails here.
  const auto address = asio::ip::make_address(o.host, ec);
  if (ec) return fail("cannot listen on " + o.host + ": not an address");
  tcp::endpoint endpoint(address, static_cast<unsigned short>(o.port));
  impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail("cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + ec.message());
  // With port 0 the system picks one; this reads the real number.
  impl->port = impl->acceptor.local_endpoint().port();
  // Made after the last step that returns through fail: Stop takes a null workers as a front that
  // never started.
  impl->workers = std::make_unique<eng::WorkQueue>(o.workers, true);
  impl->guard.emplace(impl->io.get_executor());
  impl->Accept();
  for (int i = 0; i < o.ioThreads; ++i) impl->threads.emplace_back([impl] { impl->io.run(); });
  return front;
}

HttpFront::~HttpFront() { Stop(); }

int HttpFront::port() const { return impl_->port; }
bool HttpFront::tls() const { return impl_->tlsContext.has_value(); }
int HttpFront::openConnections() const { return impl_->open.load(); }

// Must not be called on an I/O thread, since it joins them. The lock is held to the end, so a
// second caller waits for the first and then returns.
void HttpFront::Stop() {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> lock(m.stopMu);
  if (m.stopped || !m.workers) return;  // (a front that never started has nothing to stop)
  m.stopped = true;
  m.stopping = true;
  asio::post(m.acceptStrand, [&m] {
    beast::error_code ec;
    m.acceptor.close(ec);
    m.acceptPause.cancel();
  });
  // Connections between requests go now; those with a request at a worker after its answer.
  std::vector<std::shared_ptr<Impl::Closable>> live;
  {
    // Only collected under the lock: destroying a session calls Leave, which takes connMu again
    // and would deadlock.
    std::lock_guard<std::mutex> l(m.connMu);
    for (auto& [raw, weak] : m.sessions)
      if (auto s = weak.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) s->CloseUnlessBusy();
  // These references would keep the sessions alive, and the open count would not reach zero.
  live.clear();
  auto waitForClose = [&m](std::chrono::milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    while (m.open.load() > 0 && SteadyClock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // With a writeTimeout of 10 s this waits up to 15 s, and ends soon after the last session is
  // gone.
  waitForClose(m.options.writeTimeout + std::chrono::seconds(5));
  // Whatever is still open (a request stuck at a worker) is closed without its answer.
  {
    std::lock_guard<std::mutex> l(m.connMu);
    for (auto& [raw, weak] : m.sessions)
      if (auto s = weak.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) s->CloseNow();
  live.clear();
  // The I/O threads still run here, so an answer posted by the last job can still be handled.
  m.workers->Stop();
  waitForClose(std::chrono::seconds(2));
  m.guard.reset();
  // Ends run() even if handlers are still pending, so the joins below need not wait for a
  // connection.
  m.io.stop();
  for (auto& t : m.threads)
    if (t.joinable()) t.join();
  m.threads.clear();
}

}  // namespace Kelvane
