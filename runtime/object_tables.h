// Method tables of the old-style object types and the helpers compiled
// constructors, destructors, assignments, range-checked calls and dynamic
// calls of such objects use.
//
// ObjectMethodTable: instance size (4, never 0), its negation (4, a check
// value), address of the type's ObjectDynamicTable or nil (8), then the
// virtual methods' addresses in slot order (8 each).
// ObjectDynamicTable (writable, it carries a look-up cache): ancestor's
// table or nil (8), cached code address (8), cached index (4), count n of
// the type's own entries (4), n indices (4 each), n code addresses (8 each).
// An instance holds the address of its type's method table in a field whose
// offset the compiler passes to the helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace System {

struct ObjectDynamicTable {
  const ObjectDynamicTable* ancestor;
  const void* cacheAddress;  // the last method found through this table
  std::int32_t cacheIndex;   // the index that was looked up
  std::uint32_t count;
  // the indices and code addresses follow
  const std::uint8_t* Entries() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
  std::int32_t IndexAt(std::uint32_t i) const {
    std::int32_t v;
    std::memcpy(&v, Entries() + 4 * i, sizeof v);
    return v;
  }
  const void* AddressAt(std::uint32_t i) const {
    const void* v;
    std::memcpy(&v, Entries() + 4 * count + 8 * i, sizeof v);
    return v;
  }
};
static_assert(sizeof(ObjectDynamicTable) == 24);

// A dynamic table with its entries, laid out as a compiler lays it out.
template <std::size_t N>
struct [[gnu::packed]] ObjectDynamicEntries {
  std::int32_t indices[N];
  const void* addresses[N];
};
template <std::size_t N>
struct ObjectDynamicTableOf {
  ObjectDynamicTable header;
  ObjectDynamicEntries<N> entries;
};

struct ObjectMethodTable {
  std::int32_t instanceSize;
  std::int32_t checkValue;
  ObjectDynamicTable* dynamicTable;
  // the virtual methods follow
  const void* Method(std::size_t slot) const { return reinterpret_cast<const void* const*>(this + 1)[slot]; }
};
static_assert(sizeof(ObjectMethodTable) == 16);

template <std::size_t N>
struct ObjectMethodTableOf {
  ObjectMethodTable header;
  const void* methods[N];
};

// Constructor entry. `table` and `instance` are the constructor's hidden
// arguments, updated in place: a table of nil means the constructor runs as
// an ordinary method; an instance that is not nil lives in static storage or
// on the stack (its table field is set and the hidden table becomes nil, so
// a failing constructor releases nothing); otherwise instance-size bytes
// come from the heap (out of memory is runtime error index 1). False when
// the heap's error hook answered nil: the constructor returns nil.
bool ObjectConstruct(const ObjectMethodTable** table, void** instance, std::uint32_t tableFieldOffset);

// Destructor end: with a non-zero flag the instance goes back to the heap
// with the size its method table gives (a rejected block is runtime error
// index 2). The hidden instance becomes nil in both cases.
void ObjectDestruct(std::uintptr_t releaseFlag, void** instance, std::uint32_t tableFieldOffset);

// Copies the destination type's instance size from source to destination;
// the destination keeps its method-table field.
void ObjectAssign(const void* source, void* destination, std::uint32_t tableFieldOffset);

// Runtime error 210 at the caller unless the size is not 0 and the check
// value negates it.
void ObjectCheckTable(const ObjectMethodTable* table);

// The method for dynamic index `index` of the type of `table`, through the
// first dynamic table's cache; runtime error 210 at the caller when no
// table in the chain holds it.
const void* ObjectFindDynamic(const ObjectMethodTable* table, std::int32_t index);

// Calls dynamic method `index` with the object and the method's arguments.
template <class Signature>
struct ObjectDynamicCall;
template <class R, class... A>
struct ObjectDynamicCall<R(A...)> {
  static R Call(const ObjectMethodTable* table, std::int32_t index, void* self, A... args) {
    auto code = reinterpret_cast<R (*)(void*, A...)>(const_cast<void*>(ObjectFindDynamic(table, index)));
    return code(self, static_cast<A&&>(args)...);
  }
};
template <class Signature, class... A>
decltype(auto) ObjectCallDynamic(const ObjectMethodTable* table, std::int32_t index, void* self, A&&... args) {
  return ObjectDynamicCall<Signature>::Call(table, index, self, static_cast<A&&>(args)...);
}

}  // namespace System
