/*
 * Runs store requests on a single worker thread, so the caller never waits for the file. Send
 * queues a job, the worker opens the store at the first one, and the callback runs on that worker
 * thread.
 */
#include <optional>

#include "platform/backend/Transports.h"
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
    // Opening is tried once; after a failure each later request gets the same stored reason.
    if (!tried) {
      tried = true;
      store = BackendStore::Open(path, config, &openError);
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
