/*
 * Turns a Graph into one message of the .NET binary object format, appended to a string. Run
 * writes the header, then takes objects from a queue that starts with the root. Writing an
 * object's values adds the reference-type objects they mention for the first time, so the queue
 * grows until everything reachable has been written. Structs are the exception: they go inline
 * where they are mentioned, through a stack of frames instead of recursion. Objects and libraries
 * draw ids from one counter, so any change in the order of lookups changes the bytes. The first
 * failure is remembered, stops the loops and is returned as an Error.
 */
#include "engine/serialization/NrbfWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace engine::nrbf {
namespace {

// Serialises one graph. Object ids follow the platform's counter: it starts at 1 and
// every id lookup takes the next number, also a lookup of an object that already has
// an id (which keeps its old one) and a value type (which gets the number negated);
// a new library takes one too. Nulls and primitives take none. The reference files
// pin this down: in the play-later file the second dictionary's comparer is object 8,
// met again, and the pair array after it is 11, not 10.
class GraphWriter {
 public:
  GraphWriter(const Graph& graph, std::string& out) : graph(graph), out(out) {}

  // Meant to run once per instance, since the counter, queue and output position are not reset
  // here.
  std::optional<Error> Run() {
    const std::size_t objectCount = graph.ObjectCount();
    // Also catches an empty graph: with no objects, every root index is out of range.
    if (graph.Root() >= objectCount) return Error{"the graph has no root object"};
    ids.assign(objectCount, 0);
    onStack.assign(objectCount, false);
    libraryIds.assign(graph.Libraries().size(), 0);
    metadataIds.assign(graph.Classes().size(), 0);
    // A save's objects take some 80 bytes each on average (the pairs less, the class
    // records far more); the buffer grows if that is too little.
    used = out.size();
    out.resize(used + 256 + objectCount * 96);
    frames.reserve(16);
    // An object is queued at most once, when it gets its id, so this capacity is enough for the
    // whole run.
    queue.reserve(objectCount);

    // The root takes id 1 before anything is written, because the header has to name it. Having an
    // id already, it is not queued again when another object points back to it.
    ids[graph.Root()] = NextId();
    Byte(RecordType::SerializedStreamHeader);
    I32(ids[graph.Root()]);
    I32(graph.HeaderId());
    // The header closes with the format's major and minor version, 1 and 0.
    I32(1);
    I32(0);
    queue.push_back(graph.Root());
    // Goes by index because WriteTopLevel appends to the queue while this loop walks it.
    for (std::size_t head = 0; head < queue.size() && !failed; ++head) {
      WriteTopLevel(queue[head]);
    }
    if (!failed) Byte(RecordType::MessageEnd);
    // Cuts off the spare room. After a failure the part written so far stays in out, behind the
    // caller's own content.
    out.resize(used);
    if (failed) return Error{std::move(error)};
    return std::nullopt;
  }

 private:
  // A place to resume: the object being written and the index of its next value.
  struct Frame {
    ObjectIndex object = 0;
    std::uint32_t next = 0;
  };

  // Keeps the first message, since later failures are mostly consequences of it. Returns false so
  // that a check can fail and leave in one statement.
  bool Fail(std::string message) {
    if (!failed) error = std::move(message);
    failed = true;
    return false;
  }

  std::int32_t NextId() {
    // Stops before the increment could overflow. The caller still gets a number back, which is why
    // the loops test `failed` and not just return values.
    if (counter == std::numeric_limits<std::int32_t>::max()) {
      Fail("too many objects for 32-bit ids");
      return counter;
    }
    return counter++;
  }

  // Id of a reference type at this point of the stream; `isNew` if this is its first mention.
  std::int32_t Lookup(ObjectIndex object, bool& isNew) {
    // The number is taken before the check, so a repeated mention uses one up. With the counter at
    // 12, meeting object 5 again returns 5 and leaves the counter at 13.
    const std::int32_t next = NextId();
    isNew = ids[object] == 0;
    if (isNew) ids[object] = next;
    return ids[object];
  }

  // ---- bytes ----

  // Room for `n` more bytes after what is written. While writing, out is longer than
  // the message (used says how much is written) so that each write is a plain copy.
  char* Room(std::size_t n) {
    // Grows to double the size or to what is needed, whichever is more: with 98 of 100 bytes used,
    // asking for 300 gives max(200, 398) = 398. Growing may move the buffer, so the returned
    // pointer holds only until the next call.
    if (out.size() - used < n) out.resize(std::max(out.size() * 2, used + n));
    char* room = out.data() + used;
    used += n;
    return room;
  }
  void Byte(RecordType type) { *Room(1) = static_cast<char>(type); }
  void U8(std::uint8_t v) { *Room(1) = static_cast<char>(v); }
  template <class T>
  void Le(T v) {
    // Shifting the bytes out makes the result little-endian on any host: the 16-bit value 0x1234
    // becomes 34 12.
    const auto bits = static_cast<std::uint64_t>(v);
    char* room = Room(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) room[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  void I32(std::int32_t v) { Le(static_cast<std::uint32_t>(v)); }
  // The prefix counts bytes, not characters, seven bits at a time with the lowest first; the high
  // bit says another byte follows. A length of 300 becomes AC 02. Five bytes cover any 32-bit
  // length.
  void String(std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    char prefix[5];
    std::size_t n = 0;
    while (length >= 0x80) {
      prefix[n++] = static_cast<char>(length | 0x80);
      length >>= 7;
    }
    prefix[n++] = static_cast<char>(length);
    char* room = Room(n + text.size());
    std::memcpy(room, prefix, n);
    // memcpy needs a valid pointer even for zero bytes, and an empty view may hold null.
    if (!text.empty()) std::memcpy(room + n, text.data(), text.size());
  }
  bool CheckLength(std::size_t size, std::string_view what) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      return Fail(std::string(what) + " is too long for the format");
    }
    return true;
  }

  bool Primitive(PrimitiveType type, Value value) {
    // The kinds must match exactly and nothing is converted: an Int32 value in a member declared
    // Int64 is an error. The declared type decides how many bytes a reader takes, so a mismatch
    // would shift all that follows.
    if (value.Kind() != static_cast<ValueKind>(type)) {
      return Fail("a value of kind " + std::to_string(static_cast<int>(value.Kind())) +
                  " stands where primitive type " + std::to_string(static_cast<int>(type)) + " is declared");
    }
    const std::uint64_t bits = value.Bits();
    switch (type) {
      case PrimitiveType::Boolean:
        U8(bits != 0 ? 1 : 0);
        return true;
      case PrimitiveType::Byte:
      case PrimitiveType::SByte:
        U8(static_cast<std::uint8_t>(bits));
        return true;
      case PrimitiveType::Int16:
      case PrimitiveType::UInt16:
        // Bits are stored sign-extended, so cutting them to the field's width keeps the value:
        // Int16 -2 is written as FE FF.
        Le(static_cast<std::uint16_t>(bits));
        return true;
      case PrimitiveType::Int32:
      case PrimitiveType::UInt32:
      case PrimitiveType::Single:
        Le(static_cast<std::uint32_t>(bits));
        return true;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime:
        Le(bits);
        return true;
      case PrimitiveType::Char:
        return Utf8(static_cast<char32_t>(bits));
      case PrimitiveType::Decimal: {
        // The value carries just an index; the text itself is looked up in the graph and written
        // as a length-prefixed string.
        const auto text = graph.DecimalText(value);
        if (!text) return Fail("a Decimal value has no text in this graph");
        String(*text);
        return true;
      }
      case PrimitiveType::Null:
      case PrimitiveType::String:
        break;
    }
    return Fail("primitive type " + std::to_string(static_cast<int>(type)) + " cannot hold a value");
  }

  bool Utf8(char32_t cp) {
    // No length is written, because the lead byte tells it. U+20AC takes the three-byte branch and
    // becomes E2 82 AC.
    if (cp < 0x80) {
      U8(static_cast<std::uint8_t>(cp));
    } else if (cp < 0x800) {
      U8(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
      U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      U8(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
      U8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x110000) {
      U8(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
      U8(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else {
      return Fail("a Char is not a Unicode code point");
    }
    return true;
  }

  // Writes the details that follow a binary type tag; kinds in the default branch have none. For a
  // Class the library must have been through EnsureLibrary first, or its id would still be 0 here.
  void TypeInfoBytes(const TypeInfo& type) {
    switch (type.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        U8(static_cast<std::uint8_t>(type.primitive));
        break;
      case BinaryType::SystemClass:
        String(type.className);
        break;
      case BinaryType::Class:
        String(type.className);
        I32(LibraryId(type.library));
        break;
      default:
        break;
    }
  }

  // ---- records ----

  bool EnsureLibrary(std::int32_t library) {
    // Writes a whole BinaryLibrary record on first use, so it must be called before the first byte
    // of the record that needs the library, never in the middle of one.
    if (library == kSystemLibrary) return true;
    if (library < 0 || static_cast<std::size_t>(library) >= libraryIds.size()) {
      return Fail("a class refers to library index " + std::to_string(library) + ", which the graph lacks");
    }
    auto& id = libraryIds[static_cast<std::size_t>(library)];
    if (id == 0) {
      id = NextId();
      Byte(RecordType::BinaryLibrary);
      I32(id);
      String(graph.LibraryName(library));
    }
    return true;
  }
  std::int32_t LibraryId(std::int32_t library) const {
    return library < 0 ? 0 : libraryIds[static_cast<std::size_t>(library)];
  }

  void WriteTopLevel(ObjectIndex object) {
    const Object& o = graph.GetObject(object);
    const std::int32_t id = ids[object];
    // Strings met as values are written in place by ValueRecord, so one gets here only as the
    // root.
    if (const auto* s = std::get_if<StringObject>(&o.body)) {
      Byte(RecordType::BinaryObjectString);
      I32(id);
      String(s->text);
      return;
    }
    if (std::holds_alternative<ClassObject>(o.body)) {
      if (!ClassRecord(object, id)) return;
    } else if (std::holds_alternative<ArrayObject>(o.body)) {
      if (!ArrayRecordBytes(object, id)) return;
    } else {
      Fail("the graph holds an unresolved object");
      return;
    }
    FillFrames();
  }

  // Writes the record up to its member values, which follow from the frame pushed at the end. The
  // id is negative for an inline value type.
  bool ClassRecord(ObjectIndex object, std::int32_t id) {
    const auto& c = std::get<ClassObject>(graph.GetObject(object).body);
    if (c.classIndex >= metadataIds.size()) return Fail("an object refers to a class the graph lacks");
    const ClassInfo& info = graph.GetClass(c.classIndex);
    // FillClass pairs values with members by position, and a reader takes the count from the
    // class, so both must agree.
    if (c.members.size() != info.members.size()) {
      return Fail("an object of class " + info.name + " has " + std::to_string(c.members.size()) +
                  " values for " + std::to_string(info.members.size()) + " members");
    }
    std::int32_t& metadata = metadataIds[c.classIndex];
    // The first object of a class spells out names and types; later ones point to it. If that
    // object has id 3, object 7 needs just the record type, 7 and 3.
    if (metadata != 0) {
      Byte(RecordType::ClassWithId);
      I32(id);
      I32(metadata);
    } else {
      if (!EnsureLibrary(info.library)) return false;
      for (const MemberInfo& member : info.members) {
        if (member.type.binaryType == BinaryType::Class && !EnsureLibrary(member.type.library)) return false;
      }
      const bool user = info.library != kSystemLibrary;
      if (info.hasMemberTypes) {
        Byte(user ? RecordType::ClassWithMembersAndTypes : RecordType::SystemClassWithMembersAndTypes);
      } else {
        Byte(user ? RecordType::ClassWithMembers : RecordType::SystemClassWithMembers);
      }
      I32(id);
      String(info.name);
      I32(static_cast<std::int32_t>(info.members.size()));
      for (const MemberInfo& member : info.members) String(member.name);
      if (info.hasMemberTypes) {
        // Two passes, because the format puts all the type tags first and then all their details.
        for (const MemberInfo& member : info.members) U8(static_cast<std::uint8_t>(member.type.binaryType));
        for (const MemberInfo& member : info.members) TypeInfoBytes(member.type);
      }
      if (user) I32(LibraryId(info.library));
      // May be negative, when the class was first met as an inline value type; 0 alone means not
      // yet written.
      metadata = id;
    }
    // Without members there is nothing to resume, so no frame is needed. The mark set here is
    // cleared by FillClass when it pops the frame.
    if (!c.members.empty()) {
      frames.push_back(Frame{object, 0});
      onStack[object] = true;
    }
    return true;
  }

  bool ArrayRecordBytes(ObjectIndex object, std::int32_t id) {
    const auto& a = std::get<ArrayObject>(graph.GetObject(object).body);
    if (!CheckLength(a.elements.size(), "an array")) return false;
    const auto length = static_cast<std::int32_t>(a.elements.size());
    const bool primitive = a.element.binaryType == BinaryType::Primitive;
    switch (a.record) {
      case ArrayRecord::SinglePrimitive:
        if (!primitive) return Fail("a primitive array has a non-primitive element type");
        Byte(RecordType::ArraySinglePrimitive);
        I32(id);
        I32(length);
        U8(static_cast<std::uint8_t>(a.element.primitive));
        break;
      case ArrayRecord::SingleString:
      case ArrayRecord::SingleObject:
        if (primitive) return Fail("an object or string array has a primitive element type");
        Byte(a.record == ArrayRecord::SingleString ? RecordType::ArraySingleString
                                                   : RecordType::ArraySingleObject);
        I32(id);
        I32(length);
        break;
      case ArrayRecord::Binary:
        if (!BinaryArrayHeader(a, id)) return false;
        break;
    }
    if (primitive) {
      // Primitive elements follow the header as bare values, without a record type each, so they
      // are written right here.
      for (const Value& element : a.elements) {
        if (!Primitive(a.element.primitive, element)) return false;
      }
    } else if (!a.elements.empty()) {
      // Arrays need no onStack mark: one met as a value is written as a reference, so it cannot
      // nest inside itself.
      frames.push_back(Frame{object, 0});
    }
    return true;
  }

  bool BinaryArrayHeader(const ArrayObject& a, std::int32_t id) {
    const bool offsets = a.shape == BinaryArrayType::SingleOffset ||
                         a.shape == BinaryArrayType::JaggedOffset ||
                         a.shape == BinaryArrayType::RectangularOffset;
    std::size_t product = 1;
    for (const std::int32_t length : a.lengths) {
      if (length < 0) return Fail("an array has a negative length");
      product *= static_cast<std::size_t>(length);
    }
    // Empty lengths stand for one dimension as long as the element list. Otherwise the product
    // must match: lengths 2 and 3 need 6 elements.
    if (!a.lengths.empty() && product != a.elements.size()) {
      return Fail("an array's lengths do not match its element count");
    }
    const std::size_t rank = a.lengths.empty() ? 1 : a.lengths.size();
    if (offsets && a.lowerBounds.size() != rank) return Fail("an array's lower bounds do not match its rank");
    if (EnsureLibraryOf(a.element) == false) return false;
    Byte(RecordType::BinaryArray);
    I32(id);
    U8(static_cast<std::uint8_t>(a.shape));
    I32(static_cast<std::int32_t>(rank));
    if (a.lengths.empty()) {
      I32(static_cast<std::int32_t>(a.elements.size()));
    } else {
      for (const std::int32_t length : a.lengths) I32(length);
    }
    if (offsets) {
      for (const std::int32_t bound : a.lowerBounds) I32(bound);
    }
    U8(static_cast<std::uint8_t>(a.element.binaryType));
    TypeInfoBytes(a.element);
    return true;
  }
  bool EnsureLibraryOf(const TypeInfo& type) {
    return type.binaryType != BinaryType::Class || EnsureLibrary(type.library);
  }

  // Writes a value that is a record of its own: null, a boxed primitive, or an object.
  bool ValueRecord(Value value) {
    if (value.IsNull()) {
      Byte(RecordType::ObjectNull);
      return true;
    }
    if (value.IsPrimitive()) {
      Byte(RecordType::MemberPrimitiveTyped);
      U8(static_cast<std::uint8_t>(value.Kind()));
      return Primitive(static_cast<PrimitiveType>(value.Kind()), value);
    }
    // Null and primitives are dealt with above, so the kind is Object and the optional holds an
    // index.
    const ObjectIndex object = *value.AsObject();
    if (object >= ids.size()) return Fail("a value refers to an object the graph lacks");
    const Object& o = graph.GetObject(object);
    bool isNew = false;
    if (const auto* s = std::get_if<StringObject>(&o.body)) {
      const std::int32_t id = Lookup(object, isNew);
      if (isNew) {
        Byte(RecordType::BinaryObjectString);
        I32(id);
        String(s->text);
      } else {
        Byte(RecordType::MemberReference);
        I32(id);
      }
      return true;
    }
    if (const auto* c = std::get_if<ClassObject>(&o.body); c != nullptr && c->valueType) {
      // Inline writing would never end for a struct that reaches itself through structs. Cycles
      // through reference types end at a MemberReference.
      if (onStack[object]) return Fail("a value type contains itself");
      // Each mention writes the contents again under a fresh id and leaves `ids` alone: with the
      // counter at 9 the struct becomes -9.
      return ClassRecord(object, -NextId());
    }
    if (std::holds_alternative<std::monostate>(o.body)) return Fail("the graph holds an unresolved object");
    const std::int32_t id = Lookup(object, isNew);
    // Just the reference goes out now; the object's own record follows when the queue reaches it.
    // This keeps the frame stack as deep as structs nest, however long a chain of references is.
    if (isNew) queue.push_back(object);
    Byte(RecordType::MemberReference);
    I32(id);
    return true;
  }

  // Runs of nulls in arrays are packed as the platform packs them.
  void NullRun(std::uint32_t count) {
    // One null takes 1 byte, a run of 2 to 255 takes 2, and a longer one 5. The count is at least
    // 1.
    if (count == 1) {
      Byte(RecordType::ObjectNull);
    } else if (count < 256) {
      Byte(RecordType::ObjectNullMultiple256);
      U8(static_cast<std::uint8_t>(count));
    } else {
      Byte(RecordType::ObjectNullMultiple);
      I32(static_cast<std::int32_t>(count));
    }
  }

  // Writes the values of the frames on the stack until it is empty. A frame's values are
  // written in one go until one of them pushes a frame of its own (a struct written inline).
  void FillFrames() {
    while (!frames.empty() && !failed) {
      const std::size_t depth = frames.size();
      const ObjectIndex object = frames.back().object;
      const Object& o = graph.GetObject(object);
      if (const auto* a = std::get_if<ArrayObject>(&o.body)) {
        FillArray(*a, depth);
      } else {
        FillClass(object, std::get<ClassObject>(o.body), depth);
      }
    }
  }

  // The frame at `depth` is the array's; it is popped when the array is done.
  void FillArray(const ArrayObject& a, std::size_t depth) {
    const auto count = static_cast<std::uint32_t>(a.elements.size());
    for (;;) {
      // Read through the index each time, as a pushed frame may move the vector's storage.
      const std::uint32_t next = frames[depth - 1].next;
      if (next >= count) {
        frames.pop_back();
        return;
      }
      if (a.elements[next].IsNull()) {
        std::uint32_t end = next + 1;
        while (end < count && a.elements[end].IsNull()) ++end;
        NullRun(end - next);
        frames[depth - 1].next = end;
        continue;
      }
      // Advanced before the value is written, so that after an inline struct the array resumes at
      // the following element.
      frames[depth - 1].next = next + 1;
      ValueRecord(a.elements[next]);
      // A changed size means a struct's header was just written. Its members must come next in the
      // stream, so control goes back to FillFrames, which works on the top frame.
      if (frames.size() != depth || failed) return;
    }
  }

  // As FillArray, for a class object's members.
  void FillClass(ObjectIndex object, const ClassObject& c, std::size_t depth) {
    const ClassInfo& info = graph.GetClass(c.classIndex);
    const auto count = static_cast<std::uint32_t>(c.members.size());
    for (;;) {
      const std::uint32_t next = frames[depth - 1].next;
      if (next >= count) {
        // Lets the same struct object be written again elsewhere; only nesting in itself is
        // refused.
        onStack[object] = false;
        frames.pop_back();
        return;
      }
      frames[depth - 1].next = next + 1;
      const TypeInfo& type = info.members[next].type;
      const Value value = c.members[next];
      // A member declared primitive is written bare, since the class record already gave its type.
      // Without member types, a primitive goes through ValueRecord and carries its own type byte.
      if (info.hasMemberTypes && type.binaryType == BinaryType::Primitive) {
        if (!Primitive(type.primitive, value)) {
          error += " (member " + info.members[next].name + " of " + info.name + ")";
          return;
        }
      } else {
        ValueRecord(value);
        if (frames.size() != depth || failed) return;
      }
    }
  }

  const Graph& graph;
  std::string& out;
  std::size_t used = 0;  // bytes of out that hold the message so far
  // The next id to hand out, shared by objects, inline structs and libraries.
  std::int32_t counter = 1;
  std::vector<std::int32_t> ids;          // per object; 0 = not yet mentioned
  std::vector<bool> onStack;              // class objects whose members are being written
  std::vector<std::int32_t> libraryIds;   // per library; 0 = not yet written
  std::vector<std::int32_t> metadataIds;  // per class; id of the object whose record holds it
  std::vector<ObjectIndex> queue;         // reference-type objects in the order first mentioned
  std::vector<Frame> frames;
  bool failed = false;
  std::string error;
};

}  // namespace

// Appends to `out`; an empty optional means success.
std::optional<Error> WriteTo(const Graph& graph, std::string& out) { return GraphWriter(graph, out).Run(); }

Result<std::string> Write(const Graph& graph) {
  std::string out;
  // On failure the partly filled string is dropped and the caller gets the Error alone.
  if (auto error = WriteTo(graph, out)) return std::move(*error);
  return out;
}

}  // namespace engine::nrbf
