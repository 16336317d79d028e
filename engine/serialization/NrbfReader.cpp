/*
 * Parses a .NET binary object stream into a Graph whose objects, classes and libraries refer to
 * each other by index. Read builds a GraphParser, and Run takes it through three stages in a fixed
 * order: the header, the records up to MessageEnd, then a check that what was referred to was also
 * defined. A record that defines an object claims an index through IdTable, stores its body and,
 * if it has slots waiting for record values, pushes a frame; FillFrames empties that stack before
 * the next top-level record is read. The read position, the graph and the first error are shared
 * state, and a false return ends the parse.
 */
#include "engine/serialization/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

namespace engine::nrbf {

// Stream object id -> graph index. The platform numbers objects densely from 1 (and
// structs with the negated numbers), so ids up to a bound tied to the stream's size live
// in flat tables; any other id, as a hostile stream may use, goes to a hash map.
class IdTable {
 public:
  // For a stream of 1000 bytes flatLimit is 1064 and both tables start with 1000 / 32 + 16 = 47
  // entries, so id 100 makes a table grow while id 2000 goes to the map.
  explicit IdTable(std::size_t streamSize) : flatLimit(std::min<std::size_t>(streamSize + 64, 1u << 22)) {
    // Room for the ids a typical stream of this size uses, so the tables rarely grow.
    const std::size_t expected = std::min<std::size_t>(streamSize / 32 + 16, flatLimit);
    positive.resize(expected);
    negative.resize(expected);
  }

  // Looks an id up without adding it. Table entries hold index + 1, so they are shifted back here;
  // the map holds plain indexes.
  [[nodiscard]] std::optional<ObjectIndex> Find(std::int32_t id) const {
    if (const auto* flat = Flat(id)) {
      if (*flat == 0) return std::nullopt;
      return *flat - 1;
    }
    const auto it = other.find(id);
    if (it == other.end()) return std::nullopt;
    return it->second;
  }

  // The index stored for `id`, storing `index` first if there was none; true if it was new.
  bool TryEmplace(std::int32_t id, ObjectIndex index, ObjectIndex& stored) {
    // Widened to 64 bits before negating, because the smallest 32-bit id has no positive
    // counterpart in 32 bits.
    const std::uint64_t magnitude = id < 0 ? -static_cast<std::int64_t>(id) : id;
    if (magnitude < flatLimit) {
      std::vector<ObjectIndex>& table = id < 0 ? negative : positive;
      // Grows to the needed entry or to double the size, whichever is larger: with 47 entries, id
      // 100 gives max(101, 94) = 101. New entries are zero, which reads as "none".
      if (table.size() <= magnitude) table.resize(std::max<std::size_t>(magnitude + 1, table.size() * 2));
      // Stored as index + 1 so that 0 means "none".
      ObjectIndex& slot = table[magnitude];
      const bool inserted = slot == 0;
      if (inserted) slot = index + 1;
      stored = slot - 1;
      return inserted;
    }
    auto [it, inserted] = other.try_emplace(id, index);
    stored = it->second;
    return inserted;
  }

 private:
  // Null means the id belongs to the map; a pointer to zero means the tables cover it but hold
  // nothing. Keeping these apart spares Find a map lookup for a small unknown id. The pointer is
  // good only until the table next grows.
  [[nodiscard]] const ObjectIndex* Flat(std::int32_t id) const {
    const std::uint64_t magnitude = id < 0 ? -static_cast<std::int64_t>(id) : id;
    if (magnitude >= flatLimit) return nullptr;
    const std::vector<ObjectIndex>& table = id < 0 ? negative : positive;
    static constexpr ObjectIndex kNone = 0;
    return magnitude < table.size() ? &table[magnitude] : &kNone;
  }

  // Must stay fixed once ids are stored, since it decides for both Find and TryEmplace where an id
  // lives.
  std::size_t flatLimit;
  std::vector<ObjectIndex> positive;
  std::vector<ObjectIndex> negative;
  std::unordered_map<std::int32_t, ObjectIndex> other;
};

// Builds a Graph from the stream, one record at a time. Values that are records of their
// own (nested class instances, arrays) push a frame that says which slots of which object
// still wait for values; the main loop fills the top frame, so nesting depth costs heap
// frames, never stack.
class GraphParser {
 public:
  GraphParser(std::span<const std::uint8_t> bytes, const ReadLimits& limits)
      : bytes(bytes), limits(limits), objectIds(bytes.size()) {
    // A record takes at least five bytes; most objects in a save take far more.
    graph.objects.reserve(std::min<std::size_t>(bytes.size() / 32, 4096));
    frames.reserve(16);
  }

  // Call this once: it moves the graph or the error message out of the parser. The stages
  // short-circuit, so a later one runs only if the earlier ones succeeded.
  Result<Graph> Run() {
    if (!ReadHeader() || !ReadRecords() || !Finish()) {
      return Error{std::move(error), errorOffset};
    }
    return std::move(graph);
  }

 private:
  // Names its object by index, not by pointer, because graph.objects can reallocate while the
  // frame waits under others. Slots before `next` are done, and the object is complete when `next`
  // reaches `count`.
  struct Frame {
    ObjectIndex object = 0;
    std::uint32_t next = 0;  // first slot not yet filled
    std::uint32_t count = 0;
  };

  // ---- errors ----

  bool Fail(std::string message) {
    // Only the first failure is kept, so a caller can add a general message after a failed call
    // without hiding the precise one.
    if (error.empty()) {
      error = std::move(message);
      // This is where reading had got to, not where the bad field began: a negative count is
      // reported four bytes past its start.
      errorOffset = pos;
    }
    return false;
  }
  bool Truncated(const char* what) {
    return Fail(std::string("stream ends inside ") + what + " (" + std::to_string(Remaining()) +
                " bytes left)");
  }

  // ---- raw reads; each checks the bytes that remain ----

  [[nodiscard]] std::size_t Remaining() const noexcept { return bytes.size() - pos; }

  bool ReadU8(std::uint8_t& out, const char* what) {
    if (Remaining() < 1) return Truncated(what);
    out = bytes[pos++];
    return true;
  }
  // T must be an integer of at most eight bytes, as the big-endian branch collects the value in 64
  // bits.
  template <class T>
  bool ReadLe(T& out, const char* what) {
    // Comparing with what remains, instead of adding to `pos`, cannot overflow. Since `pos` moves
    // only after such a check, it never passes the end and Remaining never wraps around.
    if (Remaining() < sizeof(T)) return Truncated(what);
    if constexpr (std::endian::native == std::endian::little) {
      // Copied rather than read through a cast pointer, because values in the stream have no
      // alignment.
      std::memcpy(&out, bytes.data() + pos, sizeof(T));
    } else {
      std::uint64_t v = 0;
      // Puts the lowest byte first: the bytes 34 12 (hex) become 0x34 | 0x12 << 8 = 0x1234.
      for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t{bytes[pos + i]} << (8 * i);
      out = static_cast<T>(v);
    }
    pos += sizeof(T);
    return true;
  }
  bool ReadI32(std::int32_t& out, const char* what) { return ReadLe(out, what); }
  // For lengths and counts: success guarantees a value of zero or more, so callers can cast it to
  // an unsigned type.
  bool ReadCount(std::int32_t& out, const char* what) {
    if (!ReadI32(out, what)) return false;
    if (out < 0) return Fail(std::string("negative ") + what + " " + std::to_string(out));
    return true;
  }

  // A length-prefixed UTF-8 string: 7 bits of length per byte, low bits first, at most
  // five bytes, as the platform writes it.
  bool ReadString(std::string_view& out, const char* what) {
    std::uint32_t length = 0;
    // The bytes AC 02 (hex) give 0x2C = 44, then 2 << 7 = 256, so the length is 300. A clear top
    // bit marks the last byte.
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = 0;
      if (!ReadU8(b, what)) return false;
      // The fifth byte may carry only three bits, which keeps the length below 2^31. The mask also
      // covers the continuation bit, so the loop cannot reach a sixth byte and shift too far.
      if (shift == 28 && (b & 0xF8) != 0)
        return Fail(std::string("string length of ") + what + " is too large");
      length |= std::uint32_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) break;
    }
    if (length > Remaining()) {
      return Fail(std::string(what) + " claims " + std::to_string(length) + " bytes but only " +
                  std::to_string(Remaining()) + " remain");
    }
    // A view into the input, not a copy. Callers that keep the text turn it into a std::string, so
    // the graph does not depend on the input buffer.
    out = std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), length);
    pos += length;
    return true;
  }

  // One primitive of a known kind, raw as in members and primitive arrays.
  bool ReadPrimitive(PrimitiveType type, Value& out) {
    // Passed to FromBits below, which relies on the two enums giving these types the same numbers.
    const auto kind = static_cast<ValueKind>(type);
    switch (type) {
      case PrimitiveType::Boolean: {
        std::uint8_t b = 0;
        if (!ReadU8(b, "a Boolean")) return false;
        out = Value::Boolean(b != 0);
        return true;
      }
      case PrimitiveType::Byte:
      case PrimitiveType::SByte: {
        std::uint8_t b = 0;
        if (!ReadU8(b, "a byte")) return false;
        out = type == PrimitiveType::Byte ? Value::Byte(b) : Value::SByte(static_cast<std::int8_t>(b));
        return true;
      }
      case PrimitiveType::Int16: {
        std::int16_t v = 0;
        if (!ReadLe(v, "an Int16")) return false;
        out = Value::Int16(v);
        return true;
      }
      case PrimitiveType::UInt16: {
        std::uint16_t v = 0;
        if (!ReadLe(v, "a UInt16")) return false;
        out = Value::UInt16(v);
        return true;
      }
      case PrimitiveType::Int32: {
        std::int32_t v = 0;
        if (!ReadLe(v, "an Int32")) return false;
        out = Value::Int32(v);
        return true;
      }
      case PrimitiveType::UInt32:
      // Shares the integer's path: the four bytes are taken as raw bits and `kind` tells FromBits
      // how to label them, so no conversion can alter a float.
      case PrimitiveType::Single: {
        std::uint32_t v = 0;
        if (!ReadLe(v, "a 32-bit value")) return false;
        out = Value::FromBits(kind, v);
        return true;
      }
      case PrimitiveType::Int64:
      case PrimitiveType::TimeSpan: {
        std::int64_t v = 0;
        if (!ReadLe(v, "a 64-bit value")) return false;
        out = Value::FromBits(kind, static_cast<std::uint64_t>(v));
        return true;
      }
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::DateTime: {
        std::uint64_t v = 0;
        if (!ReadLe(v, "a 64-bit value")) return false;
        out = Value::FromBits(kind, v);
        return true;
      }
      case PrimitiveType::Char:
        return ReadChar(out);
      // Arrives as text with a length prefix, unlike the fixed-size numbers, and is handed to the
      // graph as text without being parsed here.
      case PrimitiveType::Decimal: {
        std::string_view text;
        if (!ReadString(text, "a Decimal")) return false;
        out = graph.AddDecimal(std::string(text));
        return true;
      }
      // These have no raw form, so they drop to the failure below, as does a number that matches
      // no case.
      case PrimitiveType::Null:
      case PrimitiveType::String:
        break;
    }
    return Fail("primitive type " + std::to_string(static_cast<int>(type)) + " cannot hold a value here");
  }

  // Decodes one UTF-8 sequence. The lead byte gives the number of bytes that follow and the top
  // bits of the code point: E2 82 AC (hex) starts with 2, becomes 2 << 6 | 2 = 130, then 130 << 6
  // | 0x2C = 0x20AC.
  bool ReadChar(Value& out) {
    std::uint8_t lead = 0;
    if (!ReadU8(lead, "a Char")) return false;
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07u;
    } else {
      return Fail("a Char is not valid UTF-8");
    }
    for (int i = 0; i < extra; ++i) {
      std::uint8_t b = 0;
      if (!ReadU8(b, "a Char")) return false;
      // A following byte must have the form 10xxxxxx; its low six bits are the payload added
      // below.
      if ((b & 0xC0) != 0x80) return Fail("a Char is not valid UTF-8");
      cp = (cp << 6) | (b & 0x3Fu);
    }
    out = Value::Char(cp);
    return true;
  }

  // The smallest number of bytes one primitive of `type` takes, to check array lengths
  // against the remaining bytes before allocating.
  [[nodiscard]] static std::size_t MinSize(PrimitiveType type) noexcept {
    switch (type) {
      case PrimitiveType::Int16:
      case PrimitiveType::UInt16:
        return 2;
      case PrimitiveType::Int32:
      case PrimitiveType::UInt32:
      case PrimitiveType::Single:
        return 4;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime:
        return 8;
      // Covers the one-byte types and also Char and Decimal, whose size varies: a Char may be a
      // single byte and a Decimal has at least its length byte.
      default:
        return 1;
    }
  }

  // ---- ids ----

  // Index of the object with stream id `id`; a placeholder if it is not defined yet.
  ObjectIndex ObjectFor(std::int32_t id) {
    ObjectIndex index = 0;
    // The index offered is the one the emplace_back below will fill, so nothing may be appended to
    // graph.objects between the two steps.
    if (objectIds.TryEmplace(id, static_cast<ObjectIndex>(graph.objects.size()), index)) {
      graph.objects.emplace_back().id = id;
      ++pending;
    }
    return index;
  }

  // Index for a record that defines object `id`; fails if it was defined before.
  bool DefineObject(std::int32_t id, ObjectIndex& out) {
    // Takes over the placeholder if a reference came first, so indexes handed out earlier stay
    // right. The caller must store a body straight away, because an empty body is what marks an
    // object as undefined.
    out = ObjectFor(id);
    Object& object = graph.objects[out];
    if (!std::holds_alternative<std::monostate>(object.body)) {
      return Fail("object id " + std::to_string(id) + " is defined twice");
    }
    // ObjectFor counted this object as pending, either just now or at an earlier reference, so
    // each definition takes one off.
    --pending;
    return true;
  }

  // Maps a library id to its index in graph.libraries. Class records may name a library before its
  // own record arrives, so an unknown id gets an empty entry, which Finish later checks was
  // defined.
  std::int32_t LibraryFor(std::int32_t id) {
    auto [it, inserted] = libraryIds.try_emplace(id, static_cast<std::int32_t>(graph.libraries.size()));
    if (inserted) {
      graph.libraries.emplace_back();
      // Kept the same length as graph.libraries, as both are indexed by the same number.
      libraryDefined.push_back(false);
    }
    return it->second;
  }

  bool ReadLibrary() {
    std::int32_t id = 0;
    std::string_view name;
    if (!ReadI32(id, "a BinaryLibrary record") || !ReadString(name, "a library name")) return false;
    const std::int32_t index = LibraryFor(id);
    // A separate flag is needed because the name alone cannot tell an undefined library from one
    // whose name is empty.
    if (libraryDefined[static_cast<std::size_t>(index)]) {
      return Fail("library id " + std::to_string(id) + " is defined twice");
    }
    libraryDefined[static_cast<std::size_t>(index)] = true;
    graph.libraries[static_cast<std::size_t>(index)] = std::string(name);
    return true;
  }

  // Charges slots to one budget for the whole stream. It must run before the slots are allocated,
  // since a few bytes can declare a very large array.
  bool Reserve(std::size_t slots) {
    // The subtraction cannot wrap, because usedValues grows only after this test and so never
    // exceeds the limit.
    if (slots > limits.maxValues - usedValues) {
      return Fail("the stream declares more than " + std::to_string(limits.maxValues) + " values");
    }
    usedValues += slots;
    return true;
  }

  // ---- records ----

  bool ReadHeader() {
    std::uint8_t type = 0;
    std::int32_t majorVersion = 0, minorVersion = 0;
    if (!ReadU8(type, "the header")) return false;
    if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      return Fail("not a binary object stream: it starts with record type " + std::to_string(type));
    }
    // The root id is only noted here. Its object comes later in the stream, so Finish resolves it.
    if (!ReadI32(rootId, "the header") || !ReadI32(graph.headerId, "the header") ||
        !ReadI32(majorVersion, "the header") || !ReadI32(minorVersion, "the header")) {
      return false;
    }
    if (majorVersion != 1 || minorVersion != 0) {
      return Fail("unsupported format version " + std::to_string(majorVersion) + "." +
                  std::to_string(minorVersion));
    }
    return true;
  }

  // Handles one top-level record per turn. The stream must close with MessageEnd; simply running
  // out of bytes is an error.
  bool ReadRecords() {
    for (;;) {
      std::uint8_t type = 0;
      if (!ReadU8(type, "the record list (no MessageEnd)")) return false;
      const auto record = static_cast<RecordType>(type);
      if (record == RecordType::MessageEnd) return true;
      if (record == RecordType::BinaryLibrary) {
        if (!ReadLibrary()) return false;
        continue;
      }
      // A top-level object is already in the graph, and others reach it by id, so the returned
      // value has no use here.
      Value ignored;
      if (!ReadObjectRecord(record, false, ignored)) {
        if (error.empty()) Fail("record type " + std::to_string(type) + " cannot stand at the top level");
        return false;
      }
      // The slot values of an object follow its record directly, so they must be consumed before
      // the next byte can be taken as a top-level record type.
      if (!FillFrames()) return false;
    }
  }

  // Reads a record that defines an object (string, class, array). Returns false without
  // an error message if `record` is not such a record, so callers can name the context.
  bool ReadObjectRecord(RecordType record, bool nested, Value& out) {
    switch (record) {
      case RecordType::BinaryObjectString:
        return ReadStringRecord(out);
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
        return ReadClassRecord(record, nested, out);
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        return ReadArrayRecord(record, out);
      default:
        return false;
    }
  }

  bool ReadStringRecord(Value& out) {
    std::int32_t id = 0;
    std::string_view text;
    ObjectIndex index = 0;
    if (!ReadI32(id, "a BinaryObjectString record") || !ReadString(text, "a string value") ||
        !DefineObject(id, index)) {
      return false;
    }
    graph.objects[index].body = StringObject{std::string(text)};
    out = Value::Object(index);
    return true;
  }

  // Reads the extra data that some member types carry: a primitive code, a class name, or a class
  // name with a library id. The other types take no bytes, and reading any for them would put the
  // rest of the stream out of step.
  bool ReadTypeInfo(BinaryType type, TypeInfo& info) {
    info.binaryType = type;
    switch (type) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: {
        std::uint8_t p = 0;
        if (!ReadU8(p, "member type information")) return false;
        if (!IsStorablePrimitive(p)) return Fail("invalid primitive type " + std::to_string(p));
        info.primitive = static_cast<PrimitiveType>(p);
        return true;
      }
      case BinaryType::SystemClass: {
        std::string_view name;
        if (!ReadString(name, "a class name")) return false;
        info.className = std::string(name);
        return true;
      }
      case BinaryType::Class: {
        std::string_view name;
        std::int32_t libraryId = 0;
        if (!ReadString(name, "a class name") || !ReadI32(libraryId, "a library id")) return false;
        info.className = std::string(name);
        info.library = LibraryFor(libraryId);
        return true;
      }
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray:
        return true;
    }
    return Fail("invalid member type " + std::to_string(static_cast<int>(type)));
  }

  // Sets up an object with empty slots and leaves the member values to FillFrames, so no recursion
  // happens here.
  bool ReadClassRecord(RecordType record, bool nested, Value& out) {
    std::int32_t id = 0;
    std::uint32_t classIndex = 0;
    if (!ReadI32(id, "a class record")) return false;
    if (record == RecordType::ClassWithId) {
      std::int32_t metadataId = 0;
      if (!ReadI32(metadataId, "a ClassWithId record")) return false;
      // Uses Find instead of ObjectFor, so an unknown id fails here and leaves no placeholder
      // behind. The object found may itself have come from a ClassWithId record, as it carries the
      // same classIndex.
      const auto known = objectIds.Find(metadataId);
      const ClassObject* shape = known ? std::get_if<ClassObject>(&graph.objects[*known].body) : nullptr;
      if (shape == nullptr) {
        return Fail("ClassWithId refers to metadata of id " + std::to_string(metadataId) +
                    ", which no earlier class record defines");
      }
      // Copied out now, because `shape` points into graph.objects and DefineObject may reallocate
      // that vector.
      classIndex = shape->classIndex;
    } else {
      if (!ReadClassInfo(record, classIndex)) return false;
    }
    const std::size_t memberCount = graph.classes[classIndex].members.size();
    ObjectIndex index = 0;
    if (!Reserve(memberCount) || !DefineObject(id, index)) return false;
    ClassObject& object = graph.objects[index].body.emplace<ClassObject>();
    object.classIndex = classIndex;
    // True when the record stood directly in a member or element slot, false when it stood at the
    // top level.
    object.valueType = nested;
    object.members.resize(memberCount);
    out = Value::Object(index);
    // An object without members gets no frame, being complete already.
    if (memberCount > 0) frames.push_back(Frame{index, 0, static_cast<std::uint32_t>(memberCount)});
    return true;
  }

  // Reads the class description in stream order: name, member count, all member names, then types
  // if `typed`, then the library id if `user`. Appends it to graph.classes, where later
  // ClassWithId objects can share it.
  bool ReadClassInfo(RecordType record, std::uint32_t& classIndex) {
    const bool typed = record == RecordType::SystemClassWithMembersAndTypes ||
                       record == RecordType::ClassWithMembersAndTypes;
    const bool user =
        record == RecordType::ClassWithMembers || record == RecordType::ClassWithMembersAndTypes;
    ClassInfo info;
    info.hasMemberTypes = typed;
    std::string_view name;
    std::int32_t memberCount = 0;
    if (!ReadString(name, "a class name") || !ReadCount(memberCount, "member count")) return false;
    // Every member costs at least one byte of name (and one of type), so a count beyond
    // the remaining bytes is a lie; refuse it before reserving anything.
    if (static_cast<std::size_t>(memberCount) > Remaining()) {
      return Fail("class " + std::string(name) + " claims " + std::to_string(memberCount) + " members");
    }
    info.name = std::string(name);
    // Grown as names arrive rather than sized up front, so a lying count costs nothing.
    info.members.reserve(std::min<std::size_t>(static_cast<std::size_t>(memberCount), 64));
    for (std::int32_t i = 0; i < memberCount; ++i) {
      std::string_view memberName;
      if (!ReadString(memberName, "a member name")) return false;
      info.members.push_back(MemberInfo{std::string(memberName), {}});
    }
    if (typed) {
      // Two passes are needed because the stream lists the type codes of all members first and
      // their extra data afterwards.
      for (MemberInfo& member : info.members) {
        std::uint8_t type = 0;
        if (!ReadU8(type, "member types")) return false;
        if (type > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
          return Fail("invalid member type " + std::to_string(type) + " in class " + info.name);
        }
        member.type.binaryType = static_cast<BinaryType>(type);
      }
      for (MemberInfo& member : info.members) {
        if (!ReadTypeInfo(member.type.binaryType, member.type)) return false;
      }
    }
    if (user) {
      std::int32_t libraryId = 0;
      if (!ReadI32(libraryId, "a library id")) return false;
      info.library = LibraryFor(libraryId);
    }
    graph.classes.push_back(std::move(info));
    classIndex = static_cast<std::uint32_t>(graph.classes.size() - 1);
    return true;
  }

  // Primitive elements are read here at once; other arrays get a frame, and FillFrames reads their
  // elements. The element type is settled first because it decides between the two.
  bool ReadArrayRecord(RecordType record, Value& out) {
    std::int32_t id = 0;
    if (!ReadI32(id, "an array record")) return false;
    ArrayObject array;
    std::size_t count = 0;
    if (record == RecordType::BinaryArray) {
      array.record = ArrayRecord::Binary;
      if (!ReadBinaryArrayShape(array, count)) return false;
    } else {
      std::int32_t length = 0;
      if (!ReadCount(length, "array length")) return false;
      count = static_cast<std::size_t>(length);
      if (record == RecordType::ArraySinglePrimitive) {
        array.record = ArrayRecord::SinglePrimitive;
        std::uint8_t p = 0;
        if (!ReadU8(p, "an ArraySinglePrimitive record")) return false;
        if (!IsStorablePrimitive(p)) return Fail("invalid primitive array type " + std::to_string(p));
        array.element = TypeInfo::Primitive(static_cast<PrimitiveType>(p));
      } else if (record == RecordType::ArraySingleString) {
        array.record = ArrayRecord::SingleString;
        array.element = TypeInfo::String();
      } else {
        array.record = ArrayRecord::SingleObject;
        array.element = TypeInfo::AnyObject();
      }
    }
    const bool primitive = array.element.binaryType == BinaryType::Primitive;
    // Dividing avoids an overflowing product. With 3999 bytes left, 1000 Int32 values are refused
    // because 3999 / 4 = 999.
    if (primitive && count > Remaining() / MinSize(array.element.primitive)) {
      return Fail("array of " + std::to_string(count) + " primitives is longer than the stream");
    }
    ObjectIndex index = 0;
    // The budget check comes before the resize below, which allocates every slot even though
    // non-primitive elements have not been checked against the stream length.
    if (!Reserve(count) || !DefineObject(id, index)) return false;
    // Filled in place; reading primitives adds no objects, so `stored` stays valid.
    ArrayObject& stored = graph.objects[index].body.emplace<ArrayObject>(std::move(array));
    stored.elements.resize(count);
    if (primitive) {
      // Raw values in one go: no records, so no frames.
      for (Value& element : stored.elements) {
        if (!ReadPrimitive(stored.element.primitive, element)) return false;
      }
    }
    out = Value::Object(index);
    if (!primitive && count > 0) frames.push_back(Frame{index, 0, static_cast<std::uint32_t>(count)});
    return true;
  }

  // Reads the shape, rank, lengths, optional lower bounds and element type, in that order. `count`
  // becomes the product of the lengths, so it is zero if any dimension is empty.
  bool ReadBinaryArrayShape(ArrayObject& array, std::size_t& count) {
    std::uint8_t shape = 0;
    std::int32_t rank = 0;
    if (!ReadU8(shape, "a BinaryArray record") || !ReadCount(rank, "array rank")) return false;
    if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
      return Fail("invalid array shape " + std::to_string(shape));
    }
    // The platform's arrays have at most 32 dimensions.
    if (rank < 1 || rank > 32) return Fail("invalid array rank " + std::to_string(rank));
    array.shape = static_cast<BinaryArrayType>(shape);
    // Only these shapes have lower bounds in the stream, one for each dimension. Unlike lengths,
    // bounds may be negative, hence ReadI32 below.
    const bool offsets = array.shape == BinaryArrayType::SingleOffset ||
                         array.shape == BinaryArrayType::JaggedOffset ||
                         array.shape == BinaryArrayType::RectangularOffset;
    array.lengths.resize(static_cast<std::size_t>(rank));
    count = 1;
    for (std::int32_t& length : array.lengths) {
      if (!ReadCount(length, "array length")) return false;
      // Checked product: a huge length in any dimension is refused here, not at resize.
      if (length != 0 && count > limits.maxValues / static_cast<std::size_t>(length)) {
        return Fail("the stream declares more than " + std::to_string(limits.maxValues) + " values");
      }
      count *= static_cast<std::size_t>(length);
    }
    if (offsets) {
      array.lowerBounds.resize(static_cast<std::size_t>(rank));
      for (std::int32_t& bound : array.lowerBounds) {
        if (!ReadI32(bound, "array lower bounds")) return false;
      }
    }
    std::uint8_t type = 0;
    if (!ReadU8(type, "a BinaryArray record")) return false;
    if (type > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
      return Fail("invalid array element type " + std::to_string(type));
    }
    if (!ReadTypeInfo(static_cast<BinaryType>(type), array.element)) return false;
    // A one-dimensional array without offsets keeps no lengths: elements.size() says it.
    if (array.shape == BinaryArrayType::Single && rank == 1) array.lengths.clear();
    return true;
  }

  // Reads the record that stands where a non-primitive member or element value goes.
  // `nullRun` receives the number of slots a null record covers (1 for ObjectNull).
  bool ReadValueRecord(bool inArray, Value& out, std::uint32_t& nullRun) {
    // Repeats only after a library record, which fills no slot; the other records end the loop.
    for (;;) {
      std::uint8_t type = 0;
      if (!ReadU8(type, "a member value")) return false;
      const auto record = static_cast<RecordType>(type);
      switch (record) {
        case RecordType::BinaryLibrary:
          // A library may be declared right before the nested record that first uses it.
          if (!ReadLibrary()) return false;
          continue;
        case RecordType::ObjectNull:
          out = Value::Null();
          nullRun = 1;
          return true;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          // In a class each null member needs its own ObjectNull, so a run is accepted only among
          // array elements.
          if (!inArray) return Fail("a run of nulls stands in the members of a class");
          std::int32_t count = 0;
          if (record == RecordType::ObjectNullMultiple256) {
            std::uint8_t small = 0;
            if (!ReadU8(small, "an ObjectNullMultiple256 record")) return false;
            count = small;
          } else if (!ReadCount(count, "null count")) {
            return false;
          }
          // Zero must not get through: FillFrames takes a nullRun of 0 to mean an ordinary value
          // and would use up a slot the run did not cover.
          if (count == 0) return Fail("a run of zero nulls");
          out = Value::Null();
          nullRun = static_cast<std::uint32_t>(count);
          return true;
        }
        case RecordType::MemberReference: {
          std::int32_t id = 0;
          if (!ReadI32(id, "a MemberReference record")) return false;
          // The target may come later in the stream. ObjectFor then creates a placeholder whose
          // index stays the same once the object is defined.
          out = Value::Object(ObjectFor(id));
          nullRun = 0;
          return true;
        }
        case RecordType::MemberPrimitiveTyped: {
          std::uint8_t p = 0;
          if (!ReadU8(p, "a MemberPrimitiveTyped record")) return false;
          if (!IsStorablePrimitive(p)) return Fail("invalid primitive type " + std::to_string(p));
          nullRun = 0;
          return ReadPrimitive(static_cast<PrimitiveType>(p), out);
        }
        default:
          nullRun = 0;
          // A nested record may push its own frame. Its value is returned at once, before its
          // slots are filled, because the index is already final.
          if (ReadObjectRecord(record, true, out)) return true;
          if (error.empty()) Fail("record type " + std::to_string(type) + " cannot stand as a member value");
          return false;
      }
    }
  }

  // Fills the slots of the frames on the stack until it is empty.
  bool FillFrames() {
    // Each turn works on the top frame. For typed members Int32, Int32, String, the first turn
    // reads both integers, the second reads the string's record, and the third pops the frame.
    while (!frames.empty()) {
      const std::size_t frameIndex = frames.size() - 1;
      // A copy, because a nested record may push to `frames` and reallocate it. Progress is
      // therefore written back through frameIndex, which still names this frame when another lies
      // above it.
      const Frame frame = frames[frameIndex];
      if (frame.next >= frame.count) {
        frames.pop_back();
        continue;
      }
      Object& object = graph.objects[frame.object];
      // Stays null for classes recorded without member types; their values are then read as full
      // records.
      const TypeInfo* type = nullptr;
      const bool inArray = std::holds_alternative<ArrayObject>(object.body);
      if (inArray) {
        type = &std::get<ArrayObject>(object.body).element;
      } else {
        ClassObject& owner = std::get<ClassObject>(object.body);
        const ClassInfo& info = graph.classes[owner.classIndex];
        if (info.hasMemberTypes) {
          // Members that are raw primitives go straight into place, as many as follow
          // each other: reading them adds no objects, so `owner` stays valid.
          std::uint32_t next = frame.next;
          while (next < frame.count && info.members[next].type.binaryType == BinaryType::Primitive) {
            if (!ReadPrimitive(info.members[next].type.primitive, owner.members[next])) return false;
            ++next;
          }
          if (next != frame.next) {
            // Progress is saved and the loop restarted, so that a frame whose last members were
            // primitives is popped by the check at the top.
            frames[frameIndex].next = next;
            continue;
          }
          type = &info.members[frame.next].type;
        }
      }
      Value value;
      std::uint32_t nullRun = 0;
      if (type != nullptr && type->binaryType == BinaryType::Primitive) {
        if (!ReadPrimitive(type->primitive, value)) return false;
        nullRun = 0;
      } else {
        // May define objects (invalidating `object`) and push a frame above this one.
        if (!ReadValueRecord(inArray, value, nullRun)) return false;
      }
      if (nullRun > 0) {
        // The difference is at least 1, since finished frames were popped above. With 10 slots and
        // next at 3, a run of 7 fits and a run of 8 fails.
        if (nullRun > frame.count - frame.next) {
          return Fail("a run of " + std::to_string(nullRun) + " nulls overflows its array");
        }
        frames[frameIndex].next = frame.next + nullRun;  // slots start out null
        continue;
      }
      // Looked up again by index, because reading the value may have added objects and moved the
      // vector that `object` refers into.
      Object& owner = graph.objects[frame.object];
      if (auto* array = std::get_if<ArrayObject>(&owner.body)) {
        array->elements[frame.next] = value;
      } else {
        std::get<ClassObject>(owner.body).members[frame.next] = value;
      }
      // Advanced before a nested object's own slots are filled. The new frame is on top and
      // finishes first, then this one carries on with the following slot.
      frames[frameIndex].next = frame.next + 1;
    }
    return true;
  }

  bool Finish() {
    // The counter spares a complete stream the scan; the loop only serves to name an id in the
    // message.
    if (pending > 0) {
      for (const Object& object : graph.objects) {
        if (std::holds_alternative<std::monostate>(object.body)) {
          return Fail("reference to object id " + std::to_string(object.id) +
                      ", which the stream never defines");
        }
      }
    }
    for (std::size_t i = 0; i < libraryDefined.size(); ++i) {
      if (!libraryDefined[i]) {
        // libraryIds maps from id to index, so finding the id for the message takes a search, done
        // only on failure.
        for (const auto& [id, index] : libraryIds) {
          if (static_cast<std::size_t>(index) == i) {
            return Fail("reference to library id " + std::to_string(id) + ", which the stream never defines");
          }
        }
      }
    }
    // Runs after the check for placeholders, so an id found here belongs to an object that has a
    // body.
    const auto root = objectIds.Find(rootId);
    if (!root) return Fail("the root object id " + std::to_string(rootId) + " is not defined");
    graph.root = *root;
    return true;
  }

  std::span<const std::uint8_t> bytes;
  ReadLimits limits;
  std::size_t pos = 0;
  Graph graph;
  std::int32_t rootId = 0;
  IdTable objectIds;
  // Library id to index in graph.libraries; several classes may share one entry.
  std::unordered_map<std::int32_t, std::int32_t> libraryIds;
  std::vector<bool> libraryDefined;
  // Innermost object last. It is empty between top-level records.
  std::vector<Frame> frames;
  std::size_t pending = 0;  // placeholders still waiting for their record
  // Slots charged so far across all classes and arrays; it only grows.
  std::size_t usedValues = 0;
  // Empty means that no failure has been recorded yet, and the callers of ReadObjectRecord test it
  // for that.
  std::string error;
  std::size_t errorOffset = 0;
};

Result<Graph> Read(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
  return GraphParser(bytes, limits).Run();
}

// Reinterprets the characters as bytes without copying, then uses the overload above.
Result<Graph> Read(std::string_view bytes, const ReadLimits& limits) {
  return Read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), limits);
}

}  // namespace engine::nrbf
