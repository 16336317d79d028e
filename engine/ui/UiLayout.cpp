/*
 * Turns a TOML description of a UI tree into scene objects, in two stages. ReadNodes first checks
 * the parsed document and fills a ParsedLayout with one NodeDraft per node, laying style values
 * down before the node's own. Build then walks the drafts from the root key and creates objects
 * and components, parents first. All reading goes through one LayoutReader, whose error string is
 * the shared state: the Apply functions return nothing, so callers ask Failed() before they rely
 * on a draft. Build looks child keys up without testing the result, so it may run only after
 * ReadNodes has finished without an error.
 */
#include "engine/ui/UiLayout.h"

#include <toml++/toml.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/runtime/FileRead.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Everything one node asks for, gathered before anything is built so that a mistake
// anywhere in the file leaves the scene untouched. The components are unattached
// copies; building adds copies of them.
struct NodeDraft {
  // Starts as the node's key in [nodes]; a "name" key replaces it. Lookups between nodes go by
  // key, so two nodes may share a name.
  std::string name;
  bool active = true;
  RectTransform rect;
  // Only x and y can be set from a file; z stays 1.
  Vec3 scale = Vec3::One();
  float rotation = 0;
  // An empty optional means the object gets no such component. An empty table in the file, such as
  // image = {}, still creates one with default values.
  std::optional<Image> image;
  std::optional<Label> label;
  std::optional<Button> button;
  // Keys into ParsedLayout::nodes, not object names. Their order becomes the sibling order, and
  // WalkCanvas visits later siblings later, so they are drawn on top.
  std::vector<std::string> children;
};

// Pairs the word used in a layout file with its enum value. LayoutReader::Enum both matches
// against these tables and prints them in its error, so a new row extends the accepted words and
// the message together.
template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

constexpr EnumName<FontFace> kFonts[] = {
    {"sans", FontFace::Sans}, {"bold", FontFace::SansBold}, {"mono", FontFace::SansMono}};
constexpr EnumName<TextAlign> kAligns[] = {
    {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}};
constexpr EnumName<TextVerticalAlign> kVerticalAligns[] = {{"top", TextVerticalAlign::Top},
                                                           {"middle", TextVerticalAlign::Middle},
                                                           {"bottom", TextVerticalAlign::Bottom}};
constexpr EnumName<FillMethod> kFillMethods[] = {{"none", FillMethod::None},
                                                 {"horizontal", FillMethod::Horizontal},
                                                 {"vertical", FillMethod::Vertical},
                                                 {"radial360", FillMethod::Radial360}};

// Reads values off TOML nodes; the first mistake is kept, with the key path that led
// to it, and every later read is skipped.
class LayoutReader {
 public:
  explicit LayoutReader(std::string_view source) : source(source) {}

  // The error text doubles as the flag. Fail always writes at least its separators, so a recorded
  // mistake can't look like success.
  [[nodiscard]] bool Failed() const noexcept { return !error.empty(); }
  [[nodiscard]] const std::string& Error() const noexcept { return error; }
  // Builds messages such as "hud.toml: nodes.title.size: expected 2 numbers". A later call changes
  // nothing, so code may carry on after a mistake without hiding the first one.
  void Fail(std::string_view path, std::string_view what) {
    if (error.empty()) error = std::string(source) + ": " + std::string(path) + ": " + std::string(what);
  }

  // Accepts TOML integers and floats alike, limits included, so 5 and 5.0 read the same. A nan
  // fails the comparison with 1e6, as any comparison with nan is false, and so ends in the same
  // error as a value that is too large.
  std::optional<float> Number(std::string_view path, const toml::node& node) {
    // Canvas units and angles: nan, infinities and overflowing sizes would lay nothing out.
    if (auto v = node.value<double>();
        v && (node.is_integer() || node.is_floating_point()) && std::abs(*v) <= 1e6) {
      return static_cast<float>(*v);
    }
    Fail(path, "expected a number from -1000000 to 1000000");
    return std::nullopt;
  }
  std::optional<bool> Bool(std::string_view path, const toml::node& node) {
    if (const auto* b = node.as_boolean()) return b->get();
    Fail(path, "expected true or false");
    return std::nullopt;
  }
  std::optional<std::string> String(std::string_view path, const toml::node& node) {
    if (const auto* s = node.as_string()) return s->get();
    Fail(path, "expected a string");
    return std::nullopt;
  }
  std::optional<Vec2> Pair(std::string_view path, const toml::node& node) {
    const auto* array = node.as_array();
    if (!array || array->size() != 2 || !(*array)[0].is_number() || !(*array)[1].is_number()) {
      Fail(path, "expected 2 numbers");
      return std::nullopt;
    }
    // The size and type were tested above, so both get() calls return a node. Number still applies
    // its range, which means a pair holding nan or 2000000 fails with the range message and not
    // with "expected 2 numbers".
    const auto x = Number(path, *array->get(0)), y = Number(path, *array->get(1));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
  }
  std::optional<Color> ColorValue(std::string_view path, const toml::node& node) {
    const auto* s = node.as_string();
    // A value that isn't a string and a string that doesn't parse both end up as nullopt here and
    // share one message.
    if (auto c = s ? ParseHexColor(s->get()) : std::nullopt) return c;
    Fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return std::nullopt;
  }
  template <class E, std::size_t N>
  std::optional<E> Enum(std::string_view path, const toml::node& node, const EnumName<E> (&names)[N]) {
    if (const auto* s = node.as_string()) {
      for (const auto& n : names)
        if (n.name == s->get()) return n.value;
    }
    // Reached by a wrong type as well as by an unknown word. For kAligns the text reads: expected
    // one of "left" "center" "right".
    std::string expected = "expected one of";
    for (const auto& n : names) expected += std::string(" \"") + std::string(n.name) + "\"";
    Fail(path, expected);
    return std::nullopt;
  }
  // The pointer refers into the parsed document, so it is good only while that document lives.
  const toml::table* Table(std::string_view path, const toml::node& node) {
    if (const auto* t = node.as_table()) return t;
    Fail(path, "expected a table");
    return nullptr;
  }

 private:
  // A view, not a copy: the caller's name must outlive the reader.
  std::string_view source;
  std::string error;
};

std::string Join(std::string_view path, std::string_view key) {
  return std::string(path) + "." + std::string(key);
}

// Writes only the keys present in the table, so whatever a style put into the image before stays.
// The loop runs on after a mistake; the caller sees it through Failed().
void ApplyImage(LayoutReader& in, std::string_view path, const toml::table& table, Image& image) {
  for (const auto& [k, node] : table) {
    const std::string key = Join(path, k.str());
    if (k == "color") {
      if (auto c = in.ColorValue(key, node)) image.color = *c;
    } else if (k == "picture") {
      if (auto s = in.String(key, node)) image.picture = *s;
    } else if (k == "fill") {
      if (auto m = in.Enum(key, node, kFillMethods)) image.fillMethod = *m;
    } else if (k == "fillOrigin") {
      // as_integer is strict about type, so 1.0 and true are refused along with 2.
      const auto* i = node.as_integer();
      if (i && (i->get() == 0 || i->get() == 1)) {
        image.fillOrigin = static_cast<int>(i->get());
      } else {
        in.Fail(key, "expected 0 or 1");
      }
    } else if (k == "fillAmount") {
      if (auto v = in.Number(key, node)) {
        // The value is stored even when out of range. It never reaches the scene, because
        // LoadLayoutFromText returns on any recorded error before Build runs. ApplyLabel relies on
        // the same rule for size and outlineWidth.
        if (*v < 0 || *v > 1) in.Fail(key, "expected a number from 0 to 1");
        image.fillAmount = *v;
      }
    } else if (k == "raycast") {
      if (auto b = in.Bool(key, node)) image.raycastTarget = *b;
    } else if (k == "radius") {
      if (auto v = in.Number(key, node)) image.cornerRadius = *v;
    } else {
      in.Fail(key, "unknown key (image keys: color, picture, fill, fillOrigin, fillAmount, raycast, radius)");
    }
  }
}

void ApplyLabel(LayoutReader& in, std::string_view path, const toml::table& table, Label& label) {
  for (const auto& [k, node] : table) {
    const std::string key = Join(path, k.str());
    if (k == "text") {
      if (auto s = in.String(key, node)) label.text = *s;
    } else if (k == "font") {
      if (auto f = in.Enum(key, node, kFonts)) label.font = *f;
    } else if (k == "size") {
      if (auto v = in.Number(key, node)) {
        if (*v <= 0) in.Fail(key, "expected a size above 0");
        label.fontSize = *v;
      }
    } else if (k == "color") {
      if (auto c = in.ColorValue(key, node)) label.color = *c;
    } else if (k == "align") {
      if (auto a = in.Enum(key, node, kAligns)) label.align = *a;
    } else if (k == "valign") {
      if (auto a = in.Enum(key, node, kVerticalAligns)) label.verticalAlign = *a;
    } else if (k == "wrap") {
      if (auto b = in.Bool(key, node)) label.wrap = *b;
    } else if (k == "ellipsis") {
      if (auto b = in.Bool(key, node)) label.ellipsis = *b;
    } else if (k == "outline") {
      if (auto c = in.ColorValue(key, node)) label.outlineColor = *c;
    } else if (k == "outlineWidth") {
      if (auto v = in.Number(key, node)) {
        if (*v <= 0 || *v > Label::kMaxOutlineWidth) {
          std::ostringstream what;
          // The limit is printed from the constant, so the message follows if kMaxOutlineWidth
          // changes.
          what << "expected a width in ems above 0 and at most " << Label::kMaxOutlineWidth;
          in.Fail(key, what.str());
        }
        label.outlineWidth = *v;
      }
    } else {
      in.Fail(key,
              "unknown key (label keys: text, font, size, color, align, valign, wrap, ellipsis, outline, "
              "outlineWidth)");
    }
  }
}

// Takes a short form, button = "Handler", or a table. Each sets only what it names: with a style
// of button = "Fire", a node saying button = { interactable = false } keeps the handler "Fire".
void ApplyButton(LayoutReader& in, std::string_view path, const toml::node& node, Button& button) {
  if (const auto* s = node.as_string()) {
    button.handler = s->get();
    return;
  }
  const auto* table = node.as_table();
  if (!table) {
    in.Fail(path, "expected a handler name or a table");
    return;
  }
  for (const auto& [k, value] : *table) {
    const std::string key = Join(path, k.str());
    if (k == "handler") {
      if (auto s = in.String(key, value)) button.handler = *s;
    } else if (k == "interactable") {
      if (auto b = in.Bool(key, value)) button.interactable = *b;
    } else {
      in.Fail(key, "unknown key (button keys: handler, interactable)");
    }
  }
}

// True makes the rectangle fill its parent: in PlaceRect a 1920 wide parent gives a width of 0 +
// (1 - 0) * 1920 = 1920, and x comes out at the parent's x for any pivot. False goes back to a new
// RectTransform's values, which lets a node undo a stretch from its style. Either way the position
// is cleared and the pivot is kept.
void Stretch(RectTransform& rect, bool stretch) {
  const RectTransform defaults;
  rect.anchorMin = stretch ? Vec2{0, 0} : defaults.anchorMin;
  rect.anchorMax = stretch ? Vec2{1, 1} : defaults.anchorMax;
  rect.sizeDelta = stretch ? Vec2{0, 0} : defaults.sizeDelta;
  rect.anchoredPosition = {};
}

// Sets what a style or a node's own table says, on top of what is there already, so a
// node's keys override its style's one by one (inside image and label too).
void ApplyValues(LayoutReader& in, std::string_view path, const toml::table& table, NodeDraft& draft,
                 bool isNode) {
  // "stretch" resets anchors and size, so it goes before the keys that refine them
  // (the table's own order is alphabetical, not as written).
  if (const toml::node* stretch = table.get("stretch")) {
    if (auto b = in.Bool(Join(path, "stretch"), *stretch)) Stretch(draft.rect, *b);
  }
  for (const auto& [k, node] : table) {
    const std::string key = Join(path, k.str());
    if (k == "stretch") continue;
    if (k == "anchorMin") {
      if (auto v = in.Pair(key, node)) draft.rect.anchorMin = *v;
    } else if (k == "anchorMax") {
      if (auto v = in.Pair(key, node)) draft.rect.anchorMax = *v;
    } else if (k == "anchor") {
      // Sets both anchors to one point. In the table's alphabetical order "anchor" comes before
      // "anchorMax" and "anchorMin", so those refine it: anchor = [0.5, 0.5] with anchorMax = [1,
      // 0.5] spans x from 0.5 to 1.
      if (auto v = in.Pair(key, node)) draft.rect.anchorMin = draft.rect.anchorMax = *v;
    } else if (k == "pivot") {
      if (auto v = in.Pair(key, node)) draft.rect.pivot = *v;
    } else if (k == "pos") {
      if (auto v = in.Pair(key, node)) draft.rect.anchoredPosition = *v;
    } else if (k == "size") {
      // This is added to the anchor span and is the plain size only when both anchors meet. A
      // stretched node with size = [-40, 0] in a 1920 wide parent becomes 1880 wide.
      if (auto v = in.Pair(key, node)) draft.rect.sizeDelta = *v;
    } else if (k == "scale") {
      // One number scales both axes, so 2 gives {2, 2, 1}; a pair scales them separately.
      if (node.is_number()) {
        if (auto s = in.Number(key, node)) draft.scale = {*s, *s, 1};
      } else if (auto v = in.Pair(key, node)) {
        draft.scale = {v->x, v->y, 1};
      }
    } else if (k == "rotation") {
      if (auto v = in.Number(key, node)) draft.rotation = *v;
    } else if (k == "active") {
      if (auto b = in.Bool(key, node)) draft.active = *b;
    } else if (k == "image") {
      // Reuses the image the style already made, and creates one only if there is none. Calling
      // emplace every time would throw the style's values away. Label and button do the same.
      if (const auto* t = in.Table(key, node))
        ApplyImage(in, key, *t, draft.image ? *draft.image : draft.image.emplace());
    } else if (k == "label") {
      if (const auto* t = in.Table(key, node))
        ApplyLabel(in, key, *t, draft.label ? *draft.label : draft.label.emplace());
    } else if (k == "button") {
      ApplyButton(in, key, node, draft.button ? *draft.button : draft.button.emplace());
    } else if (isNode && k == "name") {
      // The isNode tests keep name, children and style out of styles, where they fall through to
      // the unknown key error. A style therefore can't refer to another style.
      if (auto s = in.String(key, node)) {
        if (s->empty() || s->find('/') != std::string::npos) in.Fail(key, "expected a name without '/'");
        draft.name = *s;
      }
    } else if (isNode && k == "children") {
      const auto* array = node.as_array();
      if (!array) {
        in.Fail(key, "expected a list of node keys");
        continue;
      }
      for (const auto& child : *array) {
        if (auto s = in.String(key, child)) draft.children.push_back(*s);
      }
    } else if (isNode && k == "style") {
      continue;  // applied before the node's own keys
    } else {
      in.Fail(key,
              isNode ? "unknown key" : "unknown key (a style holds rect values, image, label and button)");
    }
    // Checked after each key, so nothing more is applied to a draft that will be dropped.
    if (in.Failed()) return;
  }
}

// The checked content of a file, holding its own copies of all strings and values, so it doesn't
// depend on the TOML document once ReadNodes returns.
struct ParsedLayout {
  std::map<std::string, NodeDraft, std::less<>> nodes;
  std::string rootKey;
};

// Works in order: top-level keys, styles, root, nodes, then the links between nodes. The links
// come last because a node may list children that the table holds after it.
void ReadNodes(LayoutReader& in, const toml::table& doc, ParsedLayout& out) {
  for (const auto& [k, node] : doc) {
    if (k != "root" && k != "nodes" && k != "styles")
      in.Fail(k.str(), "unknown key (expected root, nodes, styles)");
  }
  const toml::table* styles = nullptr;
  if (const toml::node* s = doc.get("styles")) styles = in.Table("styles", *s);
  if (styles) {
    // Every style is checked, used or not, so a typo in one shows at once.
    for (const auto& [name, style] : *styles) {
      const std::string path = Join("styles", name.str());
      // Thrown away after the check. A style is applied again, straight onto the draft, for each
      // node that uses it.
      NodeDraft scratch;
      if (const auto* t = in.Table(path, style)) ApplyValues(in, path, *t, scratch, false);
    }
  }
  const toml::node* root = doc.get("root");
  if (!root) return in.Fail("root", "missing (the key of the top node)");
  // If root isn't a string, rootKey stays empty and reading goes on; the error is already
  // recorded, so the result is refused all the same.
  if (auto s = in.String("root", *root)) out.rootKey = *s;
  const toml::node* nodesNode = doc.get("nodes");
  if (!nodesNode) return in.Fail("nodes", "missing");
  const toml::table* nodes = in.Table("nodes", *nodesNode);
  if (!nodes) return;
  for (const auto& [k, node] : *nodes) {
    const std::string path = Join("nodes", k.str());
    const toml::table* table = in.Table(path, node);
    if (!table) return;
    NodeDraft draft;
    draft.name = std::string(k.str());
    if (k.str() == out.rootKey)
      Stretch(draft.rect, true);  // the top node fills its parent unless told otherwise
    // Fetched ahead of the node's other keys because the style has to lie beneath them. For the
    // top node the order is stretch, then style, then its own keys, each overriding the one
    // before.
    if (const toml::node* styleName = table->get("style")) {
      const std::string stylePath = Join(path, "style");
      auto name = in.String(stylePath, *styleName);
      if (!name) return;
      // Without a [styles] table any style name ends in the "no style" error.
      const toml::node* style = styles ? styles->get(*name) : nullptr;
      if (!style || !style->is_table()) return in.Fail(stylePath, "no style \"" + *name + "\" in [styles]");
      ApplyValues(in, Join("styles", *name), *style->as_table(), draft, false);
    }
    ApplyValues(in, path, *table, draft, true);
    if (in.Failed()) return;
    out.nodes.emplace(std::string(k.str()), std::move(draft));
  }
  if (!out.nodes.contains(out.rootKey)) return in.Fail("root", "no node \"" + out.rootKey + "\" in [nodes]");

  // Each node but the top one must be the child of exactly one node, which also rules
  // out cycles: a file's tree is what it says, with no node silently left out.
  std::map<std::string, std::string, std::less<>> parentOf;
  for (const auto& [key, draft] : out.nodes) {
    for (const std::string& child : draft.children) {
      const std::string path = "nodes." + key + ".children";
      if (!out.nodes.contains(child)) return in.Fail(path, "no node \"" + child + "\" in [nodes]");
      // Build starts at the top node, so letting it appear as a child would make the recursion
      // come back to its start.
      if (child == out.rootKey) return in.Fail(path, "\"" + child + "\" is the top node");
      // emplace leaves an existing entry alone, so "it" then holds the first parent. If nodes a
      // and b both list x, the map's key order puts a first, and the error at nodes.b.children
      // names a. A child listed twice by one node is caught the same way.
      if (auto [it, added] = parentOf.emplace(child, key); !added) {
        return in.Fail(path, "\"" + child + "\" is already a child of \"" + it->second + "\"");
      }
    }
  }
  for (const auto& [key, draft] : out.nodes) {
    if (key != out.rootKey && !parentOf.contains(key)) {
      return in.Fail("nodes." + key, "not a child of any node (list it in a node's children)");
    }
  }
}

// Creates the object for one draft, then its children beneath it, and returns the object so that
// the first call yields the top of the tree. With a null parent the top object is handed to
// CreateObject as such.
GameObject& Build(Scene& scene, const ParsedLayout& layout, const NodeDraft& draft, GameObject* parent) {
  GameObject& object = scene.CreateObject(draft.name, parent, draft.active);
  Transform& transform = object.GetTransform();
  transform.SetLocalScale(draft.scale);
  if (draft.rotation != 0) transform.SetLocalEulerAngles({0, 0, draft.rotation});
  // Each AddComponent gets a value from the draft, which is const here, so the layout stays
  // unchanged through the whole build.
  object.AddComponent<RectTransform>(draft.rect);
  // Draw order on one object: image under label.
  if (draft.image) object.AddComponent<Image>(*draft.image);
  if (draft.label) object.AddComponent<Label>(*draft.label);
  if (draft.button) object.AddComponent<Button>(*draft.button);
  // find needs no test, as ReadNodes has refused child keys that aren't in the map. The recursion
  // ends because no node has two parents and the top node has none.
  for (const std::string& child : draft.children)
    Build(scene, layout, layout.nodes.find(child)->second, &object);
  return object;
}

}  // namespace

// The result holds either the top object and an empty message, or null and the message. Syntax
// errors carry line and column, while mistakes in the content carry a key path.
LayoutResult LoadLayoutFromText(Scene& scene, std::string_view text, std::string_view sourceName,
                                GameObject* parent) {
  LayoutReader in(sourceName);
  ParsedLayout layout;
  try {
    // The document lives only inside this block. Build can run after it because the drafts own
    // their data.
    const toml::table doc = toml::parse(text, sourceName);
    ReadNodes(in, doc, layout);
  } catch (const toml::parse_error& e) {
    std::ostringstream message;
    message << sourceName << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
            << e.description();
    return {nullptr, message.str()};
  }
  // This test is what keeps a faulty layout away from Build, including the lookup of rootKey
  // below.
  if (in.Failed()) return {nullptr, in.Error()};
  return {&Build(scene, layout, layout.nodes.find(layout.rootKey)->second, parent), {}};
}

LayoutResult LoadLayout(Scene& scene, const std::filesystem::path& file, GameObject* parent) {
  const FileBytes read = ReadWholeFile(file);
  if (!read.bytes) {
    // A file that doesn't exist gets the short message; for other failures the reason from
    // ReadWholeFile follows in brackets.
    return {nullptr,
            file.generic_string() + ": cannot be read" + (read.missing ? "" : " (" + read.problem + ")")};
  }
  return LoadLayoutFromText(scene, *read.bytes, file.generic_string(), parent);
}

}  // namespace engine
