// What the reader does with streams the platform would not write: tolerated where the
// platform's reader tolerates them, a clear error otherwise, never a crash.

#include <gtest/gtest.h>

#include "NrbfTestSupport.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace engine::nrbf {
namespace {

// Builds a stream by hand, record by record.
struct Stream {
  std::string bytes;

  Stream& U8(int v) {
    bytes.push_back(static_cast<char>(v));
    return *this;
  }
  Stream& I32(std::int32_t v) {
    // Low byte first, as the format stores integers: 0x40000000 becomes 00 00 00 40. The cast to
    // unsigned keeps the shifts of a negative id well defined, and -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) U8((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Stream& Str(std::string_view s) {
    // The format stores a length in groups of 7 bits, with the top bit saying that more follow, so
    // this single byte is right only up to 127 characters.
    U8(static_cast<int>(s.size()));  // short strings only
    bytes += s;
    return *this;
  }
  // Record type 0, the root's id, the header id, then major version 1 and minor 0. With the
  // default, object 1 is the root.
  Stream& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  Stream& Library(std::int32_t id, std::string_view name = "Lib") { return U8(12).I32(id).Str(name); }
  // A user class "Node" with one member `next` of type Object.
  Stream& Node(std::int32_t id, std::int32_t library = 2) {
    // Writes the class description but not the value of `next`, so the caller must append one
    // value record right after it: Ref, Null or another Node. Type byte 2 stands for Object.
    return U8(5).I32(id).Str("Node").I32(1).Str("next").U8(2).I32(library);
  }
  Stream& Ref(std::int32_t id) { return U8(9).I32(id); }
  Stream& Null() { return U8(10); }
  Stream& End() { return U8(11); }
};

Result<Graph> ReadStream(const Stream& s) { return Read(s.bytes); }

TEST(NrbfHostile, TruncationAtAnyOffsetIsAnError) {
  for (const std::string_view name : test::kSharedFiles) {
    const std::string bytes = test::ReadBytes(test::SharedDir() / (std::string(name) + ".fox"));
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      // Each prefix is parsed from its start, beginning with the empty one. The loop stops short
      // of the full size because the whole file is valid.
      const auto graph = Read(std::string_view(bytes).substr(0, length));
      ASSERT_FALSE(graph) << name << " cut at " << length;
      EXPECT_FALSE(graph.error().message.empty());
      EXPECT_LE(graph.error().offset, length);
    }
  }
}

TEST(NrbfHostile, BadStreamsFailWithAMessage) {
  struct Case {
    const char* name;
    Stream stream;
    const char* message;
  };
  // A length of FF FF FF FF 07 is 28 one bits plus 7 << 28, or 2147483647, far more than the
  // stream holds; a last byte of 7F sets bits beyond 32. The product 0x10000 * 0x10000 is 2^32,
  // which would wrap to 0 in 32-bit arithmetic and pass for an empty array. The primitive array
  // claims 1000 four-byte integers and brings one.
  const Case cases[] = {
      {"empty", Stream{}, "stream ends inside the header"},
      {"not a header", Stream{}.U8(5).I32(1), "not a binary object stream"},
      {"other version", Stream{}.U8(0).I32(1).I32(-1).I32(2).I32(0), "unsupported format version 2.0"},
      {"unknown record", Stream{}.Header().U8(0x63), "record type 99 cannot stand at the top level"},
      {"remoting record", Stream{}.Header().U8(21), "record type 21"},
      {"no message end", Stream{}.Header().Library(2).Node(1).Null(), "no MessageEnd"},
      {"huge string", Stream{}.Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07), "claims"},
      {"over-long length prefix", Stream{}.Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F),
       "too large"},
      {"negative member count", Stream{}.Header().U8(4).I32(1).Str("C").I32(-1), "negative member count -1"},
      {"huge member count", Stream{}.Header().U8(4).I32(1).Str("C").I32(0x7FFFFFFF),
       "claims 2147483647 members"},
      {"invalid member type", Stream{}.Header().U8(4).I32(1).Str("C").I32(1).Str("m").U8(9),
       "invalid member type 9"},
      {"invalid primitive", Stream{}.Header().U8(4).I32(1).Str("C").I32(1).Str("m").U8(0).U8(18),
       "invalid primitive type 18"},
      {"negative array length", Stream{}.Header().U8(16).I32(1).I32(-5), "negative array length -5"},
      {"huge object array", Stream{}.Header().U8(16).I32(1).I32(0x40000000).U8(14).I32(0x40000000).End(),
       "more than"},
      {"primitive array past the end", Stream{}.Header().U8(15).I32(1).I32(1000).U8(8).I32(7),
       "longer than the stream"},
      {"binary array rank 0", Stream{}.Header().U8(7).I32(1).U8(0).I32(0), "invalid array rank 0"},
      {"binary array huge product",
       Stream{}.Header().U8(7).I32(1).U8(2).I32(2).I32(0x10000).I32(0x10000).U8(2), "more than"},
      {"null run overflows", Stream{}.Header().U8(16).I32(1).I32(2).U8(13).U8(3).End(),
       "overflows its array"},
      {"zero null run", Stream{}.Header().U8(16).I32(1).I32(2).U8(13).U8(0).End(), "run of zero nulls"},
      {"null run in members", Stream{}.Header().Library(2).Node(1).U8(13).U8(1).End(), "run of nulls"},
      {"missing object", Stream{}.Header().Library(2).Node(1).Ref(7).End(),
       "object id 7, which the stream never"},
      {"missing library", Stream{}.Header().Node(1, 5).Null().End(), "library id 5, which the stream never"},
      {"missing root", Stream{}.Header(3).Library(2).Node(1).Null().End(), "root object id 3 is not defined"},
      {"duplicate object", Stream{}.Header().Library(2).Node(1).Null().Node(1).Null().End(), "defined twice"},
      {"duplicate library", Stream{}.Header().Library(2).Library(2), "library id 2 is defined twice"},
      {"metadata of nothing", Stream{}.Header().U8(1).I32(1).I32(9),
       "ClassWithId refers to metadata of id 9"},
      {"message end as a member", Stream{}.Header().Library(2).Node(1).End(),
       "record type 11 cannot stand as a member"},
      {"bad char", Stream{}.Header().U8(15).I32(1).I32(1).U8(3).U8(0xFF).End(), "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    const auto graph = ReadStream(c.stream);
    // A stream that reads without error ends the whole test, because error() below needs a failed
    // result; a wrong message only marks its row.
    ASSERT_FALSE(graph) << c.name;
    EXPECT_NE(graph.error().message.find(c.message), std::string::npos)
        << c.name << ": " << graph.error().message;
  }
}

TEST(NrbfHostile, ToleratesWhatThePlatformReaderTolerates) {
  const std::string original = test::ReadBytes(test::SharedDir() / "sysr.fox");
  const std::string expected = "{\"highScore\":1520,\"highLevel\":7}";

  // A rewritten save leaves the old file's tail behind MessageEnd.
  const auto withTail = Read(original + std::string("\x0c\x63garbage", 9));
  ASSERT_TRUE(withTail) << withTail.error().message;
  // The tail opens with 0x0c, the type byte of a library record, so a reader that went on after
  // MessageEnd would take it for more data.
  EXPECT_EQ(test::ToJson(*withTail, Value::Object(withTail->Root())), expected);

  // Any library name, e.g. another version of the game's assembly.
  std::string renamed = original;
  const std::string from = "Version=0.0.0.0";
  // Both versions have 15 characters, so the length prefix in front of the library name stays
  // right.
  renamed.replace(renamed.find(from), from.size(), "Version=1.2.3.4");
  const auto other = Read(renamed);
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_EQ(other->LibraryName(other->ClassOf(*other->RootClass()).library),
            "Fernhollow, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");

  // Objects defined before and after the root, a library declared right before the
  // nested record that uses it, and references in both directions.
  Stream s;
  s.Header().U8(6).I32(5).Str("early");
  s.Library(2).Node(1).Ref(3);   // root -> 3 (defined later)
  s.U8(1).I32(3).I32(1).Ref(5);  // 3 -> 5 (defined earlier), shares root's metadata
  // Three elements: a reference back to the root, an inline struct with no members, and a null.
  // The declaration of library 8 stands between the first two and must not be counted as an
  // element.
  s.U8(16).I32(4).I32(3).Ref(1).U8(12).I32(8).Str("Lib2").U8(5).I32(-6).Str("Inline").I32(0).I32(8).Null();
  s.End();
  const auto graph = ReadStream(s);
  ASSERT_TRUE(graph) << graph.error().message;
  const ClassObject* root = graph->RootClass();
  ASSERT_NE(root, nullptr);
  const ClassObject* second = graph->ClassAt(root->members[0]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->classIndex, root->classIndex);
  EXPECT_EQ(graph->StringOf(second->members[0]), "early");
}

TEST(NrbfHostile, ReferenceCyclesReadAndWriteBack) {
  // 1 -> 2 -> 1: legal, two objects that know each other.
  Stream s;
  // The library holds id 2, so the objects are 1 and 3. The comparison below is on bytes, so the
  // writer has to arrive at the same ids.
  s.Header().Library(2).Node(1).Ref(3).U8(1).I32(3).I32(1).Ref(1).End();
  const auto graph = ReadStream(s);
  ASSERT_TRUE(graph) << graph.error().message;
  const auto bytes = Write(*graph);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(test::FirstDifference(*bytes, s.bytes), "same");
}

TEST(NrbfHostile, AValueTypeThatContainsItselfCannotBeWritten) {
  // The root holds an inline struct (negative id) whose member refers back to itself.
  Stream s;
  // Reading works because -3 is only a reference to resolve. An inline struct is written out in
  // the place that holds it, so here the writer would never finish and has to report an error.
  s.Header().Library(2).Node(1).Node(-3).Ref(-3).End();
  const auto graph = ReadStream(s);
  ASSERT_TRUE(graph) << graph.error().message;
  const auto bytes = Write(*graph);
  ASSERT_FALSE(bytes);
  EXPECT_NE(bytes.error().message.find("contains itself"), std::string::npos);
}

TEST(NrbfHostile, DeepNestingNeedsNoStack) {
  // 60000 structs, each inline in the one before: far deeper than a recursive reader
  // (or writer) could go on a thread's stack.
  constexpr int kDepth = 60000;
  Stream s;
  s.Header().Library(2).Node(1);
  s.Node(-2);
  // Each record reuses the class of -2 and stands as the `next` of the one before, so i = 3 puts
  // struct -3 inside -2. The single Null below fills the innermost member; the outer structs need
  // no closing record.
  for (int i = 3; i <= kDepth; ++i) s.U8(1).I32(-i).I32(-2);
  s.Null().End();
  const auto graph = ReadStream(s);
  ASSERT_TRUE(graph) << graph.error().message;
  // The root, struct -2 and the 59998 from the loop.
  EXPECT_EQ(graph->ObjectCount(), static_cast<std::size_t>(kDepth));
  const auto bytes = Write(*graph);
  ASSERT_TRUE(bytes) << bytes.error().message;
  const auto again = Read(*bytes);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->ObjectCount(), static_cast<std::size_t>(kDepth));
}

TEST(NrbfHostile, LimitsCapTheValuesAStreamMayDeclare) {
  Stream s;
  // Record 14 gives a run of nulls as a count, so these 32 bytes declare 1000 values. A limit on
  // input size would not catch that; one on values does.
  s.Header().U8(16).I32(1).I32(1000).U8(14).I32(1000).End();
  EXPECT_TRUE(Read(s.bytes));
  const auto limited = Read(s.bytes, ReadLimits{.maxValues = 999});
  ASSERT_FALSE(limited);
  EXPECT_NE(limited.error().message.find("more than 999 values"), std::string::npos);
}

}  // namespace
}  // namespace engine::nrbf
