/*
 * Checks widgets from the view down to pixels and files. renderWidget lays a view out for an
 * Environment and returns a RenderedWidget, whose image() and tree() give the picture and its JSON
 * description; writeWidget stores both, starting either from that result or straight from a view,
 * and writeLegibility adds the darkening layer as a picture of its own. Images are at scale 2, so
 * a widget of 170 points is 340 pixels wide and pixel() doubles its coordinates. Tests that write
 * files do so in a temporary directory of their own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "platform/graphics/cairo_support.hpp"
#include "platform/ui/render.hpp"
#include "support/pixels.hpp"
#include "support/support.hpp"

namespace brisel::ui {
namespace {

struct Pixel {
  int r, g, b, a;
};
// Un-premultiplied pixel at point (x, y) of an image drawn at scale 2.
Pixel pixel(const gfx::Image& image, double x, double y) {
  auto p = testing::pixelAt(image, int(x * 2), int(y * 2));
  int a = p[3];
  // A fully transparent pixel has no colour to recover, and returning 0 avoids dividing by zero.
  // The division drops fractions (64 at alpha 128 gives 127), so colours are compared with some
  // slack.
  auto un = [&](int c) { return a ? c * 255 / a : 0; };
  return {un(p[0]), un(p[1]), un(p[2]), a};
}

// The width and height a PNG file's header gives.
std::pair<int, int> pngSize(const std::filesystem::path& png) {
  std::ifstream in(png, std::ios::binary);
  // The signature, the first chunk's length and its name take 16 bytes; width and height follow at
  // 16 and 20. Starting from zeros, a file that can't be read gives 0 by 0 instead of stray
  // values.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // PNG stores numbers with the highest byte first: 0, 0, 1, 84 is 256 + 84 = 340.
  auto big = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return {big(16), big(20)};
}

TEST(RenderWidget, FamilySizesAndMargins) {
  struct Case {
    WidgetFamily family;
    gfx::Size size;
  } cases[] = {{WidgetFamily::systemSmall, {170, 170}},
               {WidgetFamily::systemMedium, {364, 170}},
               {WidgetFamily::systemLarge, {364, 382}},
               {WidgetFamily::systemExtraLarge, {769, 382}}};
  for (const auto& c : cases) {
    auto w = renderWidget(Rectangle({.fill = gfx::Color::white()}), {c.family});
    EXPECT_EQ(w.size, c.size);
    // The rectangle fills what it is offered, so its frame shows the margin of 16 on each side:
    // 170 - 32 = 138 for the small family.
    EXPECT_EQ(w.root.frame, (gfx::Rect{16, 16, c.size.width - 32, c.size.height - 32}));
    auto img = w.image();
    EXPECT_EQ(img.pixelWidth(), int(c.size.width * 2));
    EXPECT_EQ(img.pixelHeight(), int(c.size.height * 2));
  }
}

TEST(RenderWidget, ContentIsCentredAndOverflowsEvenly) {
  auto small = renderWidget(Rectangle({.fill = gfx::Color::white()}).frame(38, 38), {WidgetFamily::systemSmall});
  // Centred in the widget: (170 - 38) / 2 = 66.
  EXPECT_EQ(small.root.frame, (gfx::Rect{66, 66, 38, 38}));
  auto tall = renderWidget(Rectangle({.fill = gfx::Color::white()}).frame(138, 158), {WidgetFamily::systemSmall});
  // At 158 the content is taller than the 138 between the margins. It keeps its height and reaches
  // 10 into the margin at both ends, so it starts at 16 - 10 = 6.
  EXPECT_EQ(tall.root.frame.y, 6);
}

TEST(RenderWidget, TreeReportsTheWidgetValues) {
  auto view = Text::verbatim("Hi")
                  .view()
                  .widgetURL("brisel://place?id=current")
                  .containerBackground(Rectangle({.fill = gfx::Color::rgb(0, 0, 1)}))
                  .widgetURL("brisel://outer");
  auto w = renderWidget(view, {WidgetFamily::systemMedium, RenderingMode::accented, gfx::Appearance::dark});
  auto tree = w.tree();
  std::vector<std::string> keys;
  for (const auto& [k, _] : tree.items()) keys.push_back(k);
  // The order counts as well as the names. It isn't alphabetical, so the tree must keep its keys
  // in the order they were inserted.
  EXPECT_EQ(keys, (std::vector<std::string>{"size", "scale", "family", "mode", "appearance", "tapURL", "background",
                                            "shades", "root"}));
  EXPECT_EQ(tree["size"], nlohmann::json::array({364, 170}));
  EXPECT_EQ(tree["scale"], 2);
  EXPECT_EQ(tree["family"], "systemMedium");
  EXPECT_EQ(tree["mode"], "accented");
  EXPECT_EQ(tree["appearance"], "dark");
  EXPECT_EQ(tree["tapURL"], "brisel://outer");  // the modifier nearest the root wins
  EXPECT_EQ(tree["background"]["type"], "rectangle");
  // The background covers the whole widget, while the content stays within the margins.
  EXPECT_EQ(tree["background"]["frame"], nlohmann::json::array({0, 0, 364, 170}));
  // The link and the background are values of the widget and leave no node around the content, so
  // the text is the root.
  EXPECT_EQ(tree["root"]["type"], "text");
  EXPECT_EQ(tree["root"]["text"], "Hi");

  auto bare = renderWidget(Text::verbatim("Hi").view().widgetURL(std::nullopt), {}).tree();
  EXPECT_TRUE(bare["tapURL"].is_null());
  EXPECT_TRUE(bare["background"].is_null());
}

TEST(RenderWidget, AccentedModesShowTheBackgroundAsADimGreyPlate) {
  // A spacer draws nothing, so the pixel in the middle, at (85, 85), shows the background alone.
  auto view = Spacer().containerBackground(Rectangle({.fill = gfx::Color::rgb(0.9, 0.2, 0.1)}));
  auto full = renderWidget(view, {WidgetFamily::systemSmall, RenderingMode::fullColor}).image();
  auto p = pixel(full, 85, 85);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 80);
  for (auto mode : {RenderingMode::accented, RenderingMode::vibrant}) {
    auto plate = renderWidget(view, {WidgetFamily::systemSmall, mode}).image();
    auto q = pixel(plate, 85, 85);
    // Equal channels mean grey; the slack of 2 covers rounding. The plate must also be less than
    // half as bright as the red of the full-colour picture.
    EXPECT_NEAR(q.r, q.g, 2);
    EXPECT_NEAR(q.g, q.b, 2);
    EXPECT_LT(q.r, p.r / 2);
  }
}

TEST(RenderWidget, WritesThePictureAndTheTreeBesideIt) {
  testing::TempDir dir;
  auto w = renderWidget(
      Text::verbatim("Innsbruck").view().containerBackground(Rectangle({.fill = gfx::Color::rgb(0.1, 0.2, 0.4)})),
      {WidgetFamily::systemSmall});
  auto png = dir.path() / "now" / "small" / "fullColor-light.png";
  // The folders "now" and "small" don't exist yet, so writing has to create them. The tree takes
  // the picture's name with .tree.json in place of .png.
  writeWidget(w, png);
  ASSERT_TRUE(std::filesystem::exists(png));
  auto tree = nlohmann::json::parse(testing::readText(dir.path() / "now" / "small" / "fullColor-light.tree.json"));
  EXPECT_EQ(tree["root"]["text"], "Innsbruck");
  EXPECT_EQ(pngSize(png), (std::pair{340, 340}));
  auto image = w.image();
  EXPECT_EQ(pixel(image, 85, 30).a, 255);
  EXPECT_EQ(pixel(image, 0.2, 0.2).a, 0);  // outside the rounded corner
  // /proc accepts no new directories, even from root, so this write is bound to fail, and the
  // failure must reach the caller as an exception.
  EXPECT_THROW(writeWidget(w, "/proc/brisel-cannot-write/x.png"), std::exception);
}

// Written straight from a view, the shades are measured on the background
// drawn for the file, with the content's shapes over it: on flat colours
// that gives the shades and the picture renderWidget gives, plate and all.
TEST(RenderWidget, WritingAViewShadesItAsRenderingItDoes) {
  testing::TempDir dir;
  gfx::Font small;
  small.family = "Noto Sans";
  small.size = 11;
  // A pale line that needs a shade, and one on a dark chip that needs none.
  const View chip = Text::verbatim("On a chip")
                        .font(small)
                        .color(gfx::Color::white())
                        .view()
                        .padding(6)
                        .background(Rectangle({.fill = gfx::Color::rgb(0.05, 0.05, 0.1)}));
  const View view = VStack(HorizontalAlignment::leading, 8,
                           {Text::verbatim("Light drizzle").font(small).color(gfx::Color::white(0.7)), chip, Spacer()})
                        .containerBackground(Rectangle({.fill = gfx::Color::rgb(0.8, 0.85, 0.9)}));
  // Accented mode swaps the background for the grey plate, so the shades are compared over both
  // kinds of ground.
  for (const RenderingMode mode : {RenderingMode::fullColor, RenderingMode::accented}) {
    SCOPED_TRACE(rawValue(mode));
    const Environment environment{WidgetFamily::systemSmall, mode, gfx::Appearance::light};
    const auto png = dir.path() / (rawValue(mode) + ".png");
    const RenderedWidget written = writeWidget(view, environment, png);
    const RenderedWidget rendered = renderWidget(view, environment);
    // Fatal, because the loop below uses one list's size to index both.
    ASSERT_EQ(written.shades.size(), rendered.shades.size());
    for (std::size_t i = 0; i < rendered.shades.size(); ++i) {
      EXPECT_EQ(written.shades[i].forNode, rendered.shades[i].forNode);
      EXPECT_EQ(written.shades[i].halo, rendered.shades[i].halo);
      EXPECT_EQ(written.shades[i].band, rendered.shades[i].band);
    }
    // Two empty lists would also match, so this makes sure that the pale line really got a shade.
    // A shade names its node by the text it shows.
    EXPECT_TRUE(std::any_of(rendered.shades.begin(), rendered.shades.end(),
                            [](const auto& s) { return s.forNode == "Light drizzle"; }));
    for (const auto& s : rendered.shades) EXPECT_NE(s.forNode, "On a chip");
    EXPECT_EQ(testing::readText(treePath(png)), rendered.tree().dump(2) + "\n");
    const auto again = dir.path() / (rawValue(mode) + "-again.png");
    // The other way to write: from a finished rendering instead of a view. The two files are
    // compared as decoded pixels, and not a single channel may differ.
    writeWidget(rendered, again);
    auto read = [](const std::filesystem::path& path) {
      return gfx::ImageAccess::adopt(gfx::CairoSurface(cairo_image_surface_create_from_png(path.c_str())), 2);
    };
    EXPECT_EQ(testing::difference(read(png), read(again)).largest, 0);
  }
}

// The darkening layer alone, beside the picture and of its pixel size:
// black, with the alpha drawn under the content; clear where none is needed.
TEST(RenderWidget, WritesTheLegibilityLayerBesideThePicture) {
  testing::TempDir dir;
  gfx::Font small;
  small.family = "Noto Sans";
  small.size = 11;
  // Only the sky changes between the cases, so whether a shade is needed depends on the background
  // alone.
  auto view = [&](gfx::RGBA sky) {
    return VStack(HorizontalAlignment::leading, 0,
                  {Text::verbatim("Light drizzle").font(small).color(gfx::Color::white(0.7)), Spacer()})
        .containerBackground(Rectangle({.fill = sky}));
  };
  auto read = [](const std::filesystem::path& path) {
    return gfx::ImageAccess::adopt(gfx::CairoSurface(cairo_image_surface_create_from_png(path.c_str())), 2);
  };
  struct Case {
    const char* name;
    gfx::RGBA sky;
    bool darkened;
  } cases[] = {{"pale", {0.8, 0.85, 0.9, 1}, true}, {"dark", {0.05, 0.05, 0.1, 1}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = dir.path() / "out" / (std::string(c.name) + ".png");
    const RenderedWidget w = writeWidget(view(c.sky), {WidgetFamily::systemMedium}, png);
    writeLegibility(w, png);
    EXPECT_EQ(legibilityPath(png).filename(), std::string(c.name) + ".legibility.png");
    ASSERT_TRUE(std::filesystem::exists(legibilityPath(png)));
    // Equal pixel sizes let the layer be laid over the picture without scaling.
    EXPECT_EQ(pngSize(legibilityPath(png)), pngSize(png));
    const gfx::Image layer = read(legibilityPath(png));
    int most = 0;
    bool black = true;
    const auto bytes = layer.rgbaBytes();
    // Four bytes a pixel, alpha last. The strongest alpha is kept, and one pixel with any colour
    // in it is enough to clear the flag.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      most = std::max(most, int(bytes[i + 3]));
      black = black && bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 0;
    }
    EXPECT_TRUE(black);
    if (c.darkened) {
      // At its strongest, the halo with the band under it.
      ASSERT_EQ(w.shades.size(), 1u);
      // Two dark layers let through the product of what each lets through. A halo of 0.4 over a
      // band of 0.2, for example, leaves 0.6 * 0.8 = 0.48, so the alpha is 0.52 * 255, about 133.
      EXPECT_NEAR(most, (1 - (1 - w.shades[0].halo) * (1 - w.shades[0].band)) * 255, 2);
    } else {
      // The file is written even when no shade is needed, and is then fully transparent.
      EXPECT_EQ(most, 0);
    }
  }
  // The picture itself goes to the temporary directory; only the path given for the layer is one
  // that can't be written.
  EXPECT_THROW(writeLegibility(writeWidget(view(cases[0].sky), {WidgetFamily::systemSmall}, dir.path() / "x.png"),
                               "/proc/brisel-cannot-write/x.png"),
               std::exception);
}

}  // namespace
}  // namespace brisel::ui
