#include "app/controls.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/animation.hpp"
#include "platform/ui/state.hpp"

namespace brisel {

using ui::View;

namespace {

double rounded(double v) { return std::round(v * 1000) / 1000; }

const gfx::Font& barFont() {
  static const gfx::Font f = V3Font::mono(8.5, gfx::FontWeight::bold);
  return f;
}

// The pointer's presence over a control: a flag, and the amount (0 to 1) its
// colours show it, which follows the flag under an animation or at once.
struct Hover {
  bool inside = false;
  ui::AnimatedValue amount;
  void set(bool in, const std::optional<ui::Animation>& animation, double now) {
    inside = in;
    amount.animate(in ? 1 : 0, animation, now);
  }
};

template <class State>
std::function<void(bool, double)> tracksHover(const std::shared_ptr<State>& s, std::optional<ui::Animation> animation) {
  return [s, animation](bool inside, double now) { s->hover.set(inside, animation, now); };
}

}  // namespace

ui::Text eyebrow(const ui::Text& text, gfx::Color color, double size) {
  return text.font(V3Font::mono(size, gfx::FontWeight::semibold)).tracking(size * 0.26).uppercased().color(color);
}

View hairline(const View& view, Edges edges, gfx::Color color) {
  using ui::Alignment;
  using ui::HorizontalAlignment;
  using ui::VerticalAlignment;
  View out = view;
  const auto line = ui::Rectangle({.fill = color});
  std::vector<std::string> names;
  if (edges.contains(Edge::top)) {
    out = out.overlay(line.frame(std::nullopt, 1), Alignment::top());
    names.push_back("top");
  }
  if (edges.contains(Edge::leading)) {
    out = out.overlay(line.frame(1, std::nullopt), Alignment::leading());
    names.push_back("leading");
  }
  if (edges.contains(Edge::bottom)) {
    out = out.overlay(line.frame(std::nullopt, 1), Alignment{HorizontalAlignment::center, VerticalAlignment::bottom});
    names.push_back("bottom");
  }
  if (edges.contains(Edge::trailing)) {
    out = out.overlay(line.frame(1, std::nullopt), Alignment::trailing());
    names.push_back("trailing");
  }
  return out.named("hairline", {{"edges", names}});
}

View paperCard(const View& view) {
  return view.background(ui::Rectangle({.fill = V3::paper()}))
      .clipShape(V3::radiusCard)
      .overlay(ui::RoundedRectangle(V3::radiusCard, {.stroke = V3::lineStrong(), .lineWidth = 1}))
      .shadow(gfx::Color::black(0.1), 22, 0, 12)
      .named("paperCard");
}

WidgetCard::WidgetCard(std::string eyebrow, std::string title, std::string status, gfx::Color statusColor,
                       View accessory, View content)
    : eyebrow(std::move(eyebrow)), title(std::move(title)), status(std::move(status)), statusColor(statusColor),
      accessory(std::move(accessory)), content(std::move(content)) {}

WidgetCard::WidgetCard(std::string eyebrow, std::string title, std::string status, gfx::Color statusColor, View content)
    : WidgetCard(std::move(eyebrow), std::move(title), std::move(status), statusColor, View(), std::move(content)) {}

View WidgetCard::body() const {
  using ui::Text;
  View heading = ui::VStack(
      ui::HorizontalAlignment::leading, 5,
      {brisel::eyebrow(Text::verbatim(eyebrow), V3::whisper(), 7.5),
       Text::verbatim(title).font(V3Font::condensed(20, V3Font::Weight::regular)).color(V3::ink()).lineLimit(1)});
  View statusText = status.empty() ? View() : View(brisel::eyebrow(Text::verbatim(status), statusColor, 7.5));
  View header = ui::HStack(ui::VerticalAlignment::center, 12, {heading, ui::Spacer(), statusText, accessory})
                    .padding({0, 17, 0, 17})
                    .frame({.minHeight = 60});
  View stacked = ui::VStack(
      ui::HorizontalAlignment::center, 0,
      {hairline(header, Edge::bottom, V3::line()),
       content.frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = ui::Alignment::top()})});
  return paperCard(stacked).named("WidgetCard", {{"eyebrow", eyebrow}, {"title", title}, {"status", status}});
}

namespace {

struct SquareButtonState {
  Hover hover;
  ui::AnimatedValue angle;
  // `spinning` as last shown; none before the button first appears.
  std::optional<bool> spinning;
  bool isAnimating(double now) const { return hover.amount.isAnimating(now) || angle.isAnimating(now); }
};

}  // namespace

View SquareButton::body() const {
  return ui::WithState(SquareButtonState{}, [self = *this](const std::shared_ptr<SquareButtonState>& s, double now) {
    // The spin follows changes of `spinning`; a button that appears
    // spinning waits for the next change.
    if (s->spinning && *s->spinning != self.spinning) {
      if (self.spinning)
        s->angle.animate(360, ui::Animation::linear(0.9).repeatForever(false), now);
      else
        s->angle.animate(0, ui::Animation::easeOut(0.3), now);
    }
    s->spinning = self.spinning;
    const double h = s->hover.amount.valueAt(now);
    const gfx::Color icon = (self.filled ? V3::inverse() : V3::ink()).mixed(V3::ink(), h);
    const gfx::Color fill = (self.filled ? V3::ink() : V3::paper()).mixed(V3::signal(), h);
    const gfx::Color border = (self.filled ? V3::ink() : V3::lineStrong()).mixed(V3::ink(), h);
    const double angle = s->angle.valueAt(now);
    View label =
        ui::Image::systemName(self.symbol)
            .font(self.size * 0.36, gfx::FontWeight::semibold)
            .monochrome(icon)
            .view()
            .rotationEffect(angle)
            .frame(self.size, self.size)
            .background(ui::RoundedRectangle(V3::radiusControl, {.fill = fill, .stroke = border, .lineWidth = 1}));
    return ui::Button(label, self.action)
        .help(self.help)
        .onHover(tracksHover(s, V3::Motion::fast()))
        .named("SquareButton", {{"symbol", self.symbol},
                                {"filled", self.filled},
                                {"spinning", self.spinning},
                                {"hover", s->hover.inside},
                                {"angle", rounded(angle)}});
  });
}

std::string rawValue(BarButton::Kind kind) {
  switch (kind) {
    case BarButton::Kind::plain: return "plain";
    case BarButton::Kind::ink: return "ink";
    case BarButton::Kind::signal: return "signal";
  }
  return "plain";
}

namespace {

struct HoverState {
  Hover hover;
  bool isAnimating(double now) const { return hover.amount.isAnimating(now); }
};

}  // namespace

View BarButton::body() const {
  return ui::WithState(HoverState{}, [self = *this](const std::shared_ptr<HoverState>& s, double now) {
    struct Colors {
      gfx::Color text, background, hoverText, hoverBackground;
    };
    const Colors c = [&]() -> Colors {
      switch (self.kind) {
        case Kind::plain: return {V3::ink(), V3::paper(), V3::inverse(), V3::ink()};
        case Kind::ink: return {V3::inverse(), V3::ink(), gfx::Color::black(), V3::signal()};
        case Kind::signal: return {gfx::Color::black(), V3::signal(), V3::inverse(), V3::ink()};
      }
      return {};
    }();
    const double h = s->hover.amount.valueAt(now);
    View label = ui::Text::verbatim(self.title)
                     .font(barFont())
                     .tracking(1.5)
                     .uppercased()
                     .color(c.text.mixed(c.hoverText, h))
                     .view()
                     .frame({.maxWidth = ui::infinity})
                     .frame(std::nullopt, self.height)
                     .background(ui::Rectangle({.fill = c.background.mixed(c.hoverBackground, h)}));
    return ui::Button(label, self.action)
        .onHover(tracksHover(s, V3::Motion::fast()))
        .named("BarButton", {{"title", self.title}, {"kind", rawValue(self.kind)}, {"hover", s->hover.inside}});
  });
}

View Chip::body() const {
  return ui::WithState(HoverState{}, [self = *this](const std::shared_ptr<HoverState>& s, double) {
    const bool hover = s->hover.inside;
    const gfx::Color fill = self.on ? V3::ink() : hover ? V3::signal() : V3::paper();
    const gfx::Color border = self.on || hover ? V3::ink() : V3::lineStrong();
    const double pad = self.width ? 0 : 10;
    View label =
        ui::Text::verbatim(self.title)
            .font(barFont())
            .tracking(1)
            .color(self.on ? V3::inverse() : V3::ink())
            .view()
            .padding({0, pad, 0, pad})
            .frame(self.width, self.height)
            .background(ui::RoundedRectangle(V3::radiusControl, {.fill = fill, .stroke = border, .lineWidth = 1}));
    return ui::Button(label, self.action)
        .onHover(tracksHover(s, std::nullopt))
        .named("Chip", {{"title", self.title}, {"on", self.on}, {"hover", hover}});
  });
}

View SignalTag::body() const {
  return ui::Text::verbatim(text)
      .font(V3Font::mono(size, gfx::FontWeight::semibold))
      .tracking(size * 0.26)
      .uppercased()
      .color(gfx::Color::black())
      .view()
      .padding({3, 5, 3, 5})
      .background(ui::Rectangle({.fill = V3::signal()}))
      .named("SignalTag");
}

namespace {

struct ShimmerState {
  // Starts breathing when the bar first appears.
  std::optional<ui::AnimatedValue> opacity;
  bool isAnimating(double) const { return true; }
};

}  // namespace

View ShimmerBar::body() const {
  return ui::WithState(ShimmerState{}, [](const std::shared_ptr<ShimmerState>& s, double now) {
    if (!s->opacity) {
      // From 0.4 to 1 and back, each way an ease-in-out second.
      s->opacity.emplace(0.4);
      s->opacity->animate(1.0, ui::Animation::easeInOut(1).repeatForever(true), now);
    }
    return ui::Rectangle({.fill = V3::paperSoft()}).opacity(s->opacity->valueAt(now)).named("ShimmerBar");
  });
}

}  // namespace brisel
