#pragma once
// A plain singleton base: BaseManager<T>::GetInstance() makes one T with its argument-free
// constructor on the first call and returns that same object on every call (thread-safe).
#include <memory>
#include <mutex>

template <class T>
class BaseManager {
 public:
  static T* GetInstance() {
    std::call_once(once_, [] { instance.reset(new T()); });
    return instance.get();
  }

 protected:
  static inline std::unique_ptr<T> instance;

 private:
  static inline std::once_flag once_;
};
