// A widget's picture over its sky: the same whichever way the sky got there.
#include <gtest/gtest.h>

#include "platform/foundation/clock.hpp"
#include "platform/ui/render.hpp"
#include "support/clock_pin.hpp"
#include "support/pixels.hpp"
#include "views/sky_view.hpp"

namespace brisel {
namespace {

using ui::RenderingMode;
using ui::WidgetFamily;

// The first time a frame of the sky is asked for it is painted layer by
// layer; later it comes from a kept picture. Its rounded corners must be cut
// the same either way, so an entry's pixels never depend on which entry or
// measurement drew the same frame before it.
TEST(WidgetPicture, SameWhetherTheSkyIsPaintedOrKept) {
  // A night no other test draws, so its frames are new to the process.
  testing::ClockPin pin(platform::Date::since1970(2'100'000'000));
  struct Case {
    WeatherKind kind;
    RenderingMode mode;
  } cases[] = {{WeatherKind::clear, RenderingMode::fullColor},
               {WeatherKind::heavyRain, RenderingMode::fullColor},
               {WeatherKind::fog, RenderingMode::accented}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind.rawValue() + " " + rawValue(c.mode));
    // Without texts nothing is measured, so the first picture is the first to ask for the frame.
    const ui::View view = ui::Spacer().containerBackground(skyView(WidgetSky{c.kind, false}));
    const auto widget = ui::renderWidget(view, {WidgetFamily::systemSmall, c.mode, gfx::Appearance::dark});
    const gfx::Image painted = widget.image(), kept = widget.image(), again = widget.image();
    const auto first = testing::difference(painted, kept), later = testing::difference(kept, again);
    EXPECT_EQ(first.pixels, 0) << "largest difference " << first.largest;
    EXPECT_EQ(later.pixels, 0) << "largest difference " << later.largest;
    // The corners are cut: clear outside the shape, opaque inside it.
    EXPECT_EQ(testing::pixelAt(painted, 0, 0)[3], 0);
    EXPECT_EQ(testing::pixelAt(painted, 170, 170)[3], 255);
  }
}

}  // namespace
}  // namespace brisel
