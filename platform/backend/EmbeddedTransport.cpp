#include <optional>

#include "platform/backend/Transports.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/backend/WorkQueue.h"

namespace eng {

struct EmbeddedTransport::Worker {
  std::string path;
  StoreConfig config;
  // Touched only on the worker thread.
  std::unique_ptr<BackendStore> store;
  std::string openError;
  bool tried = false;
  WorkQueue queue{1, true};

  BackendReply Run(const BackendCall& call) {
    if (!tried) {
      tried = true;
      bool unreadable = false;
      store = BackendStore::Open(path, config, &openError, &unreadable);
      if (!store && unreadable) {
        // The device's own store, not the player's record: an unreadable one is set aside like
        // the save and the preferences, and a new one started (the credential is a file of its
        // own and stays, so the account is asked for again under it).
        std::string moved;
        if (SetAside(path, &moved)) {
          for (const char* journal : {"-wal", "-shm"}) SetAside(path + journal);
          Log::Error("The backend store " + PrintableForLog(path) + " could not be read (" + PrintableForLog(openError) +
                     "); it was moved to " + PrintableForLog(moved) + " and a new one is started");
          store = BackendStore::Open(path, config, &openError);
        } else {
          Log::Error("The backend store " + PrintableForLog(path) + " could not be read (" + PrintableForLog(openError) +
                     ") nor moved aside");
        }
      }
    }
    if (!store) return BackendReply::Failure(backend_error::kStoreError, openError);
    return store->Handle(call);
  }
};

EmbeddedTransport::EmbeddedTransport(std::string path, StoreConfig config)
    : path_(path), worker_(std::make_unique<Worker>()) {
  // The thread already runs, but it reads these fields only inside posted jobs.
  worker_->path = std::move(path);
  worker_->config = std::move(config);
}

EmbeddedTransport::~EmbeddedTransport() {
  worker_->queue.Stop();  // runs what is still queued; the store closes with the worker record
}

void EmbeddedTransport::Send(BackendCall call, Done done) {
  Worker* w = worker_.get();
  w->queue.Post([w, call = std::move(call), done = std::move(done)](int) { done(w->Run(call)); });
}

std::string EmbeddedTransport::Describe() const { return "embedded store " + path_; }

}  // namespace eng
