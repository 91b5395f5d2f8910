/*
 * Defines the root class record and the class test used by class-selected handlers: ClassMatches
 * walks the parent chain of cls and accepts the ancestor itself or a copy of it that is equal by
 * value.
 */
#include "runtime/exception_object.h"

#include <cstring>

namespace System {
namespace {

constexpr unsigned char kTObjectName[] = "\x07TObject";
constexpr unsigned char kSystemUnit[] = "\x06System";
const ClassTypeInfo kTObjectTypeInfo{kTObjectName, kSystemUnit};

bool SameShortString(const unsigned char* a, const unsigned char* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // Byte 0 of a short string holds its length, so equal lengths and equal following bytes mean
  // equal strings.
  return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The same class described twice, e.g. by two modules that each carry a
// copy of the class record.
bool SameClassByValue(const TClassRecord* a, const TClassRecord* b) {
  if (a->instanceSize != b->instanceSize) return false;
  if (!SameShortString(a->className, b->className)) return false;
  if (!a->typeInfo || !b->typeInfo) return false;
  const unsigned char* nameA = a->typeInfo->name;
  const unsigned char* nameB = b->typeInfo->name;
  // Only the lengths of the type-info names are compared; the class names were already compared in
  // full above.
  if (!nameA || !nameB || nameA[0] != nameB[0]) return false;
  return SameShortString(a->typeInfo->unitName, b->typeInfo->unitName);
}

}  // namespace

const TClassRecord TObjectClass{&kTObjectTypeInfo, kTObjectName, sizeof(TObject), nullptr};

bool ClassMatches(const TClassRecord* cls, const TClassRecord* ancestor) {
  for (const TClassRecord* c = cls; c; c = c->parent) {
    if (c == ancestor || SameClassByValue(c, ancestor)) return true;
  }
  return false;
}

}  // namespace System
