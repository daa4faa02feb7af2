/*
 * Serves scripted HTTP replies over loopback, plain or TLS, from one background thread. The
 * constructor binds the socket and starts Serve, which accepts a client and hands it to
 * ServeConnection; that call handshakes, reads up to the blank line, records the head, runs the
 * handler and writes the reply before the next client is accepted. The test thread and the server
 * thread share requests_ under mu_ and the atomic stop_, which the waiting loops check. The TLS
 * material comes from one lazily built authority that lasts until the program exits.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace kvtest {
namespace {

using Clock = std::chrono::steady_clock;

// The test authority and the server certificate it signed, made once per test program.
struct Authority {
  EVP_PKEY* caKey = nullptr;
  X509* caCert = nullptr;
  EVP_PKEY* serverKey = nullptr;
  X509* serverCert = nullptr;
  SSL_CTX* serverCtx = nullptr;
  std::string dir;
  std::string caFile, serverCertFile, serverKeyFile;

  Authority() {
    caKey = EVP_EC_gen("P-256");
    serverKey = EVP_EC_gen("P-256");
    if (!caKey || !serverKey) throw std::runtime_error("test authority: no key");
    // With no issuer and its own key as signer, this certificate is self-signed. It must exist
    // before the server certificate, which takes its issuer name and key identifier from it.
    caCert = MakeCert(caKey, caKey, nullptr, "Kelvane test authority", 1,
                      {{NID_basic_constraints, "critical,CA:TRUE"},
                       {NID_key_usage, "critical,keyCertSign,cRLSign"},
                       {NID_subject_key_identifier, "hash"}});
    serverCert = MakeCert(serverKey, caKey, caCert, "localhost", 2,
                          {{NID_basic_constraints, "critical,CA:FALSE"},
                           {NID_key_usage, "critical,digitalSignature"},
                           {NID_ext_key_usage, "serverAuth"},
                           {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                           {NID_authority_key_identifier, "keyid:always"}});
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-test-ca-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the template has to be a writable string,
    // and afterwards it holds the real directory name.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("test authority: no temp dir");
    dir = tmpl;
    caFile = dir + "/ca.pem";
    FILE* f = std::fopen(caFile.c_str(), "w");
    if (!f || PEM_write_X509(f, caCert) != 1) throw std::runtime_error("test authority: cannot write");
    std::fclose(f);
    serverCertFile = dir + "/server.pem";
    serverKeyFile = dir + "/server-key.pem";
    f = std::fopen(serverCertFile.c_str(), "w");
    if (!f || PEM_write_X509(f, serverCert) != 1) throw std::runtime_error("test authority: cannot write");
    std::fclose(f);
    f = std::fopen(serverKeyFile.c_str(), "w");
    if (!f || PEM_write_PrivateKey(f, serverKey, nullptr, nullptr, 0, nullptr, nullptr) != 1)
      throw std::runtime_error("test authority: cannot write");
    std::fclose(f);

    serverCtx = SSL_CTX_new(TLS_server_method());
    if (!serverCtx || SSL_CTX_use_certificate(serverCtx, serverCert) != 1 ||
        SSL_CTX_use_PrivateKey(serverCtx, serverKey) != 1)
      throw std::runtime_error("test authority: no server context");
  }
  ~Authority() {
    SSL_CTX_free(serverCtx);
    X509_free(serverCert);
    X509_free(caCert);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  struct Ext {
    int nid;
    const char* value;
  };
  // Builds and signs one certificate; the caller owns the result. A null issuer means self-signed,
  // in which case `signer` must be the private half of `key`.
  static X509* MakeCert(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const char* commonName, long serial,
                        std::initializer_list<Ext> exts) {
    X509* x = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Validity starts an hour in the past, so a small clock difference does not make the
    // certificate not yet valid, and ends 7 * 24 * 3600 = 604800 seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7L * 24 * 3600);
    X509_set_pubkey(x, key);
    // This pointer belongs to the certificate, so adding the entry edits the subject in place and
    // nothing is freed here.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Extension values such as "hash" and "keyid:always" are computed from the certificates in
    // this context, so the public key has to be set before the loop runs.
    X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
    for (const Ext& e : exts) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, e.nid, e.value);
      if (!ext) throw std::runtime_error("test authority: bad extension");
      // X509_add_ext stores a copy, which is why the extension is freed right after.
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(x, signer, EVP_sha256()) == 0) throw std::runtime_error("test authority: cannot sign");
    return x;
  }
};

// The function-local static is built once, on first use, even with several threads calling. If the
// constructor throws, the next call tries again.
Authority& TheAuthority() {
  static Authority a;
  return a;
}

// One accepted connection, plain or TLS. Reads wait in short slices so that the server's stop
// flag is seen; every wait has its own bound.
class Connection {
 public:
  // Takes ownership of both the descriptor and the TLS session, which may be null for a plain
  // connection.
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() {
    if (ssl_) SSL_free(ssl_);
    ::close(fd_);
  }

  // > 0: bytes read; 0: the peer closed or failed; -1: nothing within the slice.
  int Read(char* buf, int n) {
    if (!ssl_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) return -1;
      const ssize_t got = ::recv(fd_, buf, static_cast<size_t>(n), 0);
      return got > 0 ? static_cast<int>(got) : 0;
    }
    // There is no poll on the TLS path: decrypted bytes may already sit inside the session while
    // the socket looks idle. The socket's receive timeout ends the wait instead and shows up as
    // WANT_READ.
    const int got = SSL_read(ssl_, buf, n);
    if (got > 0) return got;
    const int err = SSL_get_error(ssl_, got);
    // OpenSSL's error queue belongs to the thread, and a leftover entry would make a later
    // SSL_get_error misreport its result.
    ERR_clear_error();
    return err == SSL_ERROR_WANT_READ ? -1 : 0;
  }

  // Sends all n bytes or returns false. The three-second limit covers one call, so each filler
  // chunk gets its own allowance.
  bool Write(const char* data, size_t n) {
    size_t sent = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (sent < n && Clock::now() < deadline) {
      int got;
      if (ssl_) {
        got = SSL_write(ssl_, data + sent, static_cast<int>(std::min<size_t>(n - sent, 1 << 16)));
        if (got <= 0) {
          const int err = SSL_get_error(ssl_, got);
          ERR_clear_error();
          // `sent` has not moved, so the retry passes the same pointer and length, as OpenSSL
          // expects after WANT_WRITE.
          if (err == SSL_ERROR_WANT_WRITE) continue;
          return false;
        }
      } else {
        const ssize_t s = ::send(fd_, data + sent, n - sent, MSG_NOSIGNAL);
        // An expired send timeout arrives as EAGAIN: the client is slow, not gone, so the loop
        // tries again until the deadline.
        if (s < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (s <= 0) return false;
        got = static_cast<int>(s);
      }
      sent += static_cast<size_t>(got);
    }
    return sent == n;
  }

  // Ends the sending side, so that a client reading to the end sees the end.
  void FinishSending() {
    if (ssl_) SSL_shutdown(ssl_);
    else ::shutdown(fd_, SHUT_WR);
  }

 private:
  int fd_;
  SSL* ssl_;
};

void SetTimeouts(int fd, int ms) {
  // Splits milliseconds into seconds and microseconds: 20 gives {0, 20000}, 1500 gives {1,
  // 500000}.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

std::string CannedResponse(const std::string& statusLine, const std::vector<std::string>& fields,
                           const std::string& body) {
  std::string out = statusLine + "\r\n";
  for (const auto& f : fields) out += f + "\r\n";
  // The length is counted from the body, so a body of "hi" yields "Content-Length: 2"; `fields`
  // should not carry a length of its own.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  return out;
}

const std::string& TestAuthority::CaFile() { return TheAuthority().caFile; }
const std::string& TestAuthority::ServerCertFile() { return TheAuthority().serverCertFile; }
const std::string& TestAuthority::ServerKeyFile() { return TheAuthority().serverKeyFile; }

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  // old_ stays empty when the variable was not set, which the destructor tells apart from a
  // variable set to an empty string.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
  else ::unsetenv(name_.c_str());
}

LoopbackHttpServer::LoopbackHttpServer(HttpReply reply, Tls tls)
    : LoopbackHttpServer([reply](const std::string&) { return reply; }, tls) {}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, Tls tls) : handler_(std::move(handler)), tls_(tls == Tls::On) {
  std::signal(SIGPIPE, SIG_IGN);  // a TLS write to a client that left must not end the test program
  // Building the authority here makes a failure throw in the test's own thread; thrown from the
  // server thread it would end the program.
  if (tls_) TheAuthority();
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port, and getsockname below reads back which one it chose.
  addr.sin_port = 0;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 8) != 0)
    throw std::runtime_error("cannot listen on loopback");
  socklen_t len = sizeof addr;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, once the listening socket and the other members the thread uses are ready.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The order matters: the flag ends the loops, the join waits for the thread to leave them, and
  // only then is the descriptor closed that Serve polls.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listen_);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

std::string LoopbackHttpServer::Request() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.empty() ? std::string() : requests_.front();
}

void LoopbackHttpServer::Serve() {
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    // Waking every 20 ms, even with no client, bounds how long the destructor waits for an idle
    // server.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept(listen_, nullptr, nullptr);
    if (fd >= 0) ServeConnection(fd);
  }
}

void LoopbackHttpServer::ServeConnection(int fd) {
  // Set before the handshake, so that SSL_accept also returns regularly and the loop below can
  // check stop_ and its deadline.
  SetTimeouts(fd, 20);
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(TheAuthority().serverCtx);
    SSL_set_fd(ssl, fd);
  }
  // From here on conn owns fd and ssl, so every early return below frees the session and closes
  // the socket.
  Connection conn(fd, ssl);
  if (ssl) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
      const int rc = SSL_accept(ssl);
      if (rc == 1) break;
      const int err = SSL_get_error(ssl, rc);
      ERR_clear_error();
      if (err != SSL_ERROR_WANT_READ || stop_ || Clock::now() > deadline) return;  // e.g. an untrusting client
    }
  }

  std::string head;
  char buf[4096];
  const auto readDeadline = Clock::now() + std::chrono::seconds(5);
  // Searching the whole buffer finds a terminator split between two reads. Body bytes that arrive
  // in the same read as the end of the head stay in the recorded text.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (stop_ || Clock::now() > readDeadline) return;
    const int n = conn.Read(buf, sizeof buf);
    if (n == 0) return;
    if (n > 0) head.append(buf, static_cast<size_t>(n));
  }
  {
    // The lock ends before the handler runs, so a handler may itself call Requests() without
    // deadlock and already finds this request there.
    std::lock_guard<std::mutex> lock(mu_);
    requests_.push_back(head);
  }
  const HttpReply reply = handler_(head);
  if (!conn.Write(reply.raw.data(), reply.raw.size())) return;
  if (reply.fillerBytes > 0) {
    const std::string chunk(1 << 16, 'x');
    // The last chunk is cut to fit: 100000 filler bytes go out as 65536 and then 34464.
    for (size_t sent = 0; sent < reply.fillerBytes && !stop_; sent += chunk.size()) {
      if (!conn.Write(chunk.data(), std::min(chunk.size(), reply.fillerBytes - sent))) return;
    }
  }
  if (!reply.stall) conn.FinishSending();
  // Hold the connection until the client leaves (a stalled server holds it as long as the client
  // waits), bounded by the server's life and a few seconds for a normal answer.
  const auto holdDeadline = Clock::now() + std::chrono::seconds(3);
  while (!stop_ && (reply.stall || Clock::now() < holdDeadline)) {
    // Whatever the client still sends is read and dropped; only a close or an error ends the hold
    // early.
    if (conn.Read(buf, sizeof buf) == 0) return;
  }
}

}  // namespace kvtest
