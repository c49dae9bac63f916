// The register of single-instance slots, so that tests can empty them all at once.
#include "engine/single.h"

namespace eng {

namespace {
std::vector<detail::SlotBase*>& Listed() {
  static std::vector<detail::SlotBase*> slots;
  return slots;
}
}  // namespace

namespace detail {
void SlotBase::SetRaw(void* value, Object* owner) {
  value_ = value;
  owner_ = ObjRef(owner);
  bound_ = owner != nullptr;
  if (!listed_) {
    listed_ = true;
    Listed().push_back(this);
  }
}
}  // namespace detail

void ResetInstances() {
  for (detail::SlotBase* s : Listed()) {
    s->value_ = nullptr;
    s->owner_ = ObjRef();
    s->bound_ = false;
  }
}

}  // namespace eng
