#pragma once
// What the server's front needs of a store: one request at a time per call, called from several
// worker threads at once (never from an I/O thread), and a cheap check that it answers.
#include <memory>
#include <string>

#include "platform/backend/BackendStore.h"
#include "platform/backend/BackendTypes.h"

namespace Kelvane {

class ServerStore {
 public:
  virtual ~ServerStore() = default;
  // Runs one request (thread-safe). `call.nowTicks` is the server's clock.
  virtual eng::BackendReply Handle(const eng::BackendCall& call) = 0;
  // Whether the store answers now; `why` when it does not.
  virtual bool Ping(std::string* why) = 0;
};

// The store at `path`: a SQLite file (created when missing) or a PostgreSQL connection string
// ("postgresql://..."). nullptr with `error`.
std::unique_ptr<ServerStore> OpenSqliteServerStore(const std::string& path, eng::StoreConfig config, std::string* error);

}  // namespace Kelvane
