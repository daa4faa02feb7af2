#pragma once
// A component of type T on the object at `path` ("a/b/c") below `t`; null when there is none.
#include "platform/engine/Engine.h"

namespace Kelvane {

template <typename T>
eng::Ref<T> FindPart(eng::Transform* t, const char* path) {
  eng::Transform* c = t->Find(path);
  return eng::Ref<T>(c ? c->gameObject()->GetComponent<T>() : nullptr);
}

}  // namespace Kelvane
