// The minimal root class the exception machinery needs: an object knows
// its class record, and a class record names its class, its size, its
// parent and the unit it was declared in. The full class model builds on
// the same fields.
#pragma once
#include <cstdint>

namespace System {

// Type-info record of a class: the fields class matching compares.
struct ClassTypeInfo {
  const unsigned char* name;      // short string
  const unsigned char* unitName;  // short string
};

// Class record: a class reference is the address of one of these.
struct TClassRecord {
  const ClassTypeInfo* typeInfo;   // nil when the class has none
  const unsigned char* className;  // short string
  std::uint32_t instanceSize;
  const TClassRecord* parent;      // nil only for the root class
};

class TObject {
 public:
  explicit TObject(const TClassRecord* classRecord) : classRecord_(classRecord) {}
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  const TClassRecord* ClassType() const { return classRecord_; }

  // Destroys the object and releases its memory.
  void Free() { delete this; }

 private:
  const TClassRecord* classRecord_;
};

// Nil-safe release, as the dispatch machinery releases handled objects.
inline void FreeObject(TObject* object) {
  if (object) object->Free();
}

extern const TClassRecord TObjectClass;

// True when `cls` or one of its ancestors is `ancestor`, compared the way
// class-selected handlers compare classes: the same record, or a copy of it
// (same instance size and class name, and type-info records of names of the
// same length with the same unit name).
bool ClassMatches(const TClassRecord* cls, const TClassRecord* ancestor);

}  // namespace System
