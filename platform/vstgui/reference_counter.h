// The toolkit's ownership. Every view, bitmap and drawing context is reference
// counted: it is created holding one reference, remember() adds one, forget()
// drops one and deletes the object at zero. The count is atomic, so a reference
// may be taken or dropped on any thread; the object itself keeps its own rules.
#pragma once

#include <atomic>
#include <cstdint>

namespace VSTGUI {

class CReferenceCounter {
 public:
  CReferenceCounter() = default;
  // A copy is a new object: it starts with one reference of its own.
  CReferenceCounter(const CReferenceCounter&) {}
  CReferenceCounter& operator=(const CReferenceCounter&) { return *this; }
  virtual ~CReferenceCounter() = default;

  virtual void remember() { nbReference.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; deletes the object when it was the last.
  virtual void forget() {
    if (nbReference.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t getNbReference() const { return nbReference.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> nbReference{1};
};

}  // namespace VSTGUI
