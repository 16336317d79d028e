#include "engine/ui/UiAtlas.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "engine/platform/Files.h"
#include "engine/runtime/FileRead.h"
#include "engine/ui/UiContentHash.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiPictures.h"

namespace engine {

namespace {

constexpr int kAtlasWidth = 2048;

// Threads that bake the cells when there is no cache; a few are enough to hide the work
// behind the window opening.
constexpr unsigned kMostBakingThreads = 4;

// Beyond ASCII and Latin-1: what the fonts say the UI bakes.
constexpr auto& kExtraCodepoints = UiFonts::kExtraCodepoints;

// Bump whenever the baking code changes what it draws (glyph or picture rasterizing,
// packing, the entry layout): a cache written by older code must not be reused.
constexpr std::uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[8] = {'F', 'H', 'A', 'T', 'L', 'A', 'S', '\n'};

// Everything the atlas is made from: the fonts, the picture table and the parameters.
std::uint64_t CacheKey(const UiFonts& fonts, const PictureTable& pictures) {
  UiContentHash h;
  h.Value(kCacheVersion);
  h.Value(fonts.ContentHash());
  h.Value(UiAtlas::kGlyphPixelsPerEm);
  h.Value(UiAtlas::kGlyphPadding);
  h.Value(UiAtlas::kPictureSize);
  h.Value(UiAtlas::kPicturePadding);
  h.Value(kAtlasWidth);
  h.Bytes(kExtraCodepoints, sizeof kExtraCodepoints);
  h.Value(pictures.pictures.size());
  for (const PictureDef& p : pictures.pictures) {
    h.Text(p.name);
    h.Value(p.glyph);
    h.Value(p.face);
    h.Value(p.shapes.size());
    for (const PictureShape& shape : p.shapes) {
      h.Value(shape.kind);
      h.Value(shape.cut);
      for (const Vec2 v : {shape.center, shape.min, shape.max}) {
        h.Value(v.x);
        h.Value(v.y);
      }
      for (const float f : {shape.radius, shape.width, shape.from, shape.to}) h.Value(f);
      h.Value(shape.points.size());
      for (const Vec2 v : shape.points) {
        h.Value(v.x);
        h.Value(v.y);
      }
    }
  }
  return h.value;
}

class Writer {
 public:
  template <typename T>
  void Value(const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  void Raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<std::uint8_t> bytes;
};

// Reads within the buffer only; any read past its end fails the whole load.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes, std::size_t start) : bytes(bytes), at(start) {}
  template <typename T>
  bool Value(T& v) {
    return Raw(&v, sizeof v);
  }
  bool Raw(void* out, std::size_t size) {
    if (size > bytes.size() - at) return false;
    std::memcpy(out, bytes.data() + at, size);
    at += size;
    return true;
  }
  // A count that cannot exceed what is left to read, at `unit` bytes an item.
  bool Count(std::uint64_t& n, std::size_t unit) { return Value(n) && n <= (bytes.size() - at) / unit; }
  [[nodiscard]] bool AtEnd() const { return at == bytes.size(); }

 private:
  const std::vector<std::uint8_t>& bytes;
  std::size_t at;
};

constexpr std::size_t kHeaderSize = sizeof kCacheMagic + 8 + 8;  // magic, key, payload hash

std::uint64_t PayloadHash(const std::vector<std::uint8_t>& bytes) {
  UiContentHash h;
  h.Bytes(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
  return h.value;
}

// A few megabytes today; the cap only keeps a damaged or foreign file from being read whole.
constexpr std::size_t kMostCacheBytes = std::size_t{64} << 20;

// The cache's bytes, or none when it is missing or unreadable (a FIFO in its place is
// refused rather than waited on).
std::vector<std::uint8_t> ReadCache(const std::filesystem::path& file) {
  const FileBytes read = ReadWholeFile(file, kMostCacheBytes);
  if (!read.bytes) return {};
  return {read.bytes->begin(), read.bytes->end()};
}

struct Pending {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  int x = 0, y = 0;  // place in the atlas, once packed
};

}  // namespace

UiAtlas::UiAtlas(const UiFonts& fonts, const PictureTable& pictures, const std::filesystem::path& cacheFile) {
  if (cacheFile.empty()) {
    Build(fonts, pictures);
    return;
  }
  const std::uint64_t key = CacheKey(fonts, pictures);
  const std::vector<std::uint8_t> cached = ReadCache(cacheFile);
  std::uint64_t cachedKey = 0, cachedHash = 0;
  if (cached.size() >= kHeaderSize && std::memcmp(cached.data(), kCacheMagic, sizeof kCacheMagic) == 0) {
    std::memcpy(&cachedKey, cached.data() + sizeof kCacheMagic, 8);
    std::memcpy(&cachedHash, cached.data() + sizeof kCacheMagic + 8, 8);
    if (cachedKey == key && cachedHash == PayloadHash(cached) && Deserialize(cached)) {
      fromCache = true;
      return;
    }
  }
  if (!cached.empty())
    spdlog::info("UI atlas cache '{}' is stale or damaged; building it again", cacheFile.string());
  *this = UiAtlas(fonts, pictures);  // also clears whatever a failed read left behind
  std::vector<std::uint8_t> bytes = Serialize();
  std::memcpy(bytes.data() + sizeof kCacheMagic, &key, 8);
  const std::uint64_t hash = PayloadHash(bytes);
  std::memcpy(bytes.data() + sizeof kCacheMagic + 8, &hash, 8);
  // Written beside the cache and renamed over it, so a reader (or another instance
  // starting at the same time) sees the old file or the new, whole; a write killed
  // mid-way leaves a temporary that the data folder's start-up clean-up removes.
  if (!WriteFileAtomically(cacheFile,
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    spdlog::warn("UI atlas cache '{}' not written; the atlas is built again next launch", cacheFile.string());
}

std::vector<std::uint8_t> UiAtlas::Serialize() const {
  Writer w;
  w.Raw(kCacheMagic, sizeof kCacheMagic);
  w.Value(std::uint64_t{0});  // key and payload hash, filled in by the caller
  w.Value(std::uint64_t{0});
  w.Value(static_cast<std::int32_t>(width));
  w.Value(static_cast<std::int32_t>(height));
  w.Value(static_cast<std::uint64_t>(entries.size()));
  for (const Entry& e : entries) w.Value(e);
  for (const Face& f : faces) {
    w.Value(f.ascii);
    w.Value(static_cast<std::uint64_t>(f.others.size()));
    for (const auto& [cp, index] : f.others) {
      w.Value(static_cast<std::uint32_t>(cp));
      w.Value(static_cast<std::int32_t>(index));
    }
  }
  w.Value(static_cast<std::uint64_t>(pictureEntries.size()));
  for (const auto& [name, index] : pictureEntries) {
    w.Value(static_cast<std::uint64_t>(name.size()));
    w.Raw(name.data(), name.size());
    w.Value(static_cast<std::int32_t>(index));
  }
  w.Raw(pixels.data(), pixels.size());
  return std::move(w.bytes);
}

bool UiAtlas::Deserialize(const std::vector<std::uint8_t>& bytes) {
  Reader r(bytes, kHeaderSize);
  std::int32_t w = 0, h = 0;
  std::uint64_t n = 0;
  if (!r.Value(w) || !r.Value(h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  if (!r.Count(n, sizeof(Entry))) return false;
  entries.resize(n);
  for (Entry& e : entries) r.Value(e);
  const auto validIndex = [&](std::int64_t i) {
    return i >= 0 && static_cast<std::uint64_t>(i) < entries.size();
  };
  for (Face& f : faces) {
    if (!r.Value(f.ascii)) return false;
    for (const int i : f.ascii)
      if (i != -1 && !validIndex(i)) return false;
    if (!r.Count(n, 8)) return false;
    f.others.clear();
    for (std::uint64_t k = 0; k < n; ++k) {
      std::uint32_t cp = 0;
      std::int32_t index = 0;
      r.Value(cp);
      r.Value(index);
      if (!validIndex(index) || (!f.others.empty() && f.others.back().first > cp)) return false;
      f.others.emplace_back(cp, index);
    }
  }
  if (!r.Count(n, 12)) return false;
  pictureEntries.clear();
  for (std::uint64_t k = 0; k < n; ++k) {
    std::uint64_t size = 0;
    if (!r.Count(size, 1)) return false;
    std::string name(size, '\0');
    std::int32_t index = 0;
    if (!r.Raw(name.data(), size) || !r.Value(index) || !validIndex(index)) return false;
    pictureEntries.emplace_back(std::move(name), index);
  }
  width = w;
  height = h;
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  return r.Raw(pixels.data(), pixels.size()) && r.AtEnd();
}

void UiAtlas::Build(const UiFonts& fonts, const PictureTable& pictures) {
  std::vector<char32_t> codepoints;
  for (char32_t c = 33; c < 127; ++c) codepoints.push_back(c);
  for (char32_t c = 0xA1; c <= 0xFF; ++c) codepoints.push_back(c);
  codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));

  // Every cell's distance field is its own job, and they are most of a launch without a
  // cache: they are computed on a few threads, each into its own slot, and laid out
  // afterwards in the order a single thread would take, so the atlas is the same.
  struct Glyph {
    FontFace face;
    char32_t codepoint;
    GlyphSdf sdf;
  };
  std::vector<Glyph> glyphs;
  for (int f = 0; f < 3; ++f) {
    const auto face = static_cast<FontFace>(f);
    for (const char32_t cp : codepoints)
      if (fonts.HasGlyph(face, cp)) glyphs.push_back({face, cp, {}});
  }
  std::vector<Pending> pictureCells(pictures.pictures.size(), Pending{kPictureSize, kPictureSize, {}});
  const std::size_t jobs = glyphs.size() + pictureCells.size();
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs; i = next++) {
      if (i < glyphs.size()) {
        Glyph& g = glyphs[i];
        g.sdf = fonts.MakeGlyphSdf(g.face, g.codepoint, kGlyphPixelsPerEm, kGlyphPadding);
      } else {
        const std::size_t p = i - glyphs.size();
        RasterizePicture(pictures.pictures[p], fonts, kPictureSize, kPicturePadding, pictureCells[p].pixels);
      }
    }
  };
  {
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostBakingThreads) - 1;
    std::vector<std::jthread> pool;
    for (unsigned i = 0; i < helpers; ++i) pool.emplace_back(work);
    work();
  }

  std::vector<Pending> cells;
  for (int f = 0; f < 3; ++f) std::fill(std::begin(faces[f].ascii), std::end(faces[f].ascii), -1);
  for (Glyph& g : glyphs) {
    GlyphSdf& sdf = g.sdf;
    if (sdf.width == 0) continue;
    const int index = static_cast<int>(entries.size());
    Entry e;
    e.left = static_cast<float>(sdf.offsetX) / kGlyphPixelsPerEm;
    e.top = static_cast<float>(-sdf.offsetY) / kGlyphPixelsPerEm;
    e.width = static_cast<float>(sdf.width) / kGlyphPixelsPerEm;
    e.height = static_cast<float>(sdf.height) / kGlyphPixelsPerEm;
    entries.push_back(e);
    cells.push_back({sdf.width, sdf.height, std::move(sdf.pixels)});
    Face& face = faces[static_cast<int>(g.face)];
    if (g.codepoint < 128) {
      face.ascii[g.codepoint] = index;
    } else {
      face.others.emplace_back(g.codepoint, index);
    }
  }
  for (Face& face : faces) std::sort(face.others.begin(), face.others.end());
  for (std::size_t p = 0; p < pictureCells.size(); ++p) {
    pictureEntries.emplace_back(pictures.pictures[p].name, static_cast<int>(entries.size()));
    entries.push_back({});
    cells.push_back(std::move(pictureCells[p]));
  }

  // Shelves, tallest cells first so the rows waste little; a pixel of space between
  // cells keeps linear filtering from bleeding one into the next.
  std::vector<std::size_t> order(cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cells[a].height > cells[b].height; });
  int x = 1, y = 1, rowHeight = 0;
  for (const std::size_t i : order) {
    Pending& c = cells[i];
    if (x + c.width + 1 > kAtlasWidth) {
      x = 1;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    c.x = x;
    c.y = y;
    x += c.width + 1;
    rowHeight = std::max(rowHeight, c.height);
  }
  width = kAtlasWidth;
  height = 4;
  while (height < y + rowHeight + 1) height *= 2;
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Pending& c = cells[i];
    for (int row = 0; row < c.height; ++row) {
      std::memcpy(&pixels[static_cast<std::size_t>(c.y + row) * width + c.x],
                  &c.pixels[static_cast<std::size_t>(row) * c.width], static_cast<std::size_t>(c.width));
    }
    Entry& e = entries[i];
    e.u0 = static_cast<float>(c.x) / static_cast<float>(width);
    e.v0 = static_cast<float>(c.y) / static_cast<float>(height);
    e.u1 = static_cast<float>(c.x + c.width) / static_cast<float>(width);
    e.v1 = static_cast<float>(c.y + c.height) / static_cast<float>(height);
  }
}

const UiAtlas::Entry* UiAtlas::Glyph(FontFace face, char32_t codepoint) const noexcept {
  const Face& f = faces[static_cast<int>(face)];
  if (codepoint < 128) {
    const int index = f.ascii[codepoint];
    return index < 0 ? nullptr : &entries[static_cast<std::size_t>(index)];
  }
  const auto it = std::lower_bound(f.others.begin(), f.others.end(), std::pair<char32_t, int>{codepoint, -1});
  return it != f.others.end() && it->first == codepoint ? &entries[static_cast<std::size_t>(it->second)]
                                                        : nullptr;
}

const UiAtlas::Entry* UiAtlas::Picture(std::string_view name) const noexcept {
  for (const auto& [n, index] : pictureEntries)
    if (n == name) return &entries[static_cast<std::size_t>(index)];
  return nullptr;
}

int UiAtlas::RemoveCacheLeftovers(const std::filesystem::path& cacheFile) {
  // "<cache>.tmp" and digits: how earlier versions named the cache while writing it.
  const std::string prefix = cacheFile.filename().string() + ".tmp";
  int removed = 0;
  std::error_code ec;
  const std::filesystem::path folder = cacheFile.has_parent_path() ? cacheFile.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace engine
