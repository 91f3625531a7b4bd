#include <gtk/gtk.h>

#include <algorithm>
#include <iostream>

#include "app/desktop/desk_widget.hpp"
#include "app/desktop/widget_file.hpp"
#include "platform/foundation/localization.hpp"
#include "widgets/host/host_options.hpp"

// A desktop widget's menu: its sizes, its look, the app, removing it and the
// data's credit.
namespace brisel::app::desktop {
namespace {

DeskWidget* ownerOf(gpointer data) { return static_cast<DeskWidget*>(data); }

void onSize(GSimpleAction* action, GVariant* value, gpointer data) {
  auto* w = ownerOf(data);
  auto family = wk::systemFamily(g_variant_get_string(value, nullptr));
  if (!family) return;
  g_simple_action_set_state(action, value);
  w->host->changePlacement(w->placement.id, [&](wk::Placement& p) { p.family = *family; });
}

void onAppearance(GSimpleAction* action, GVariant* value, gpointer data) {
  auto* w = ownerOf(data);
  auto appearance = wk::placedAppearance(g_variant_get_string(value, nullptr));
  if (!appearance) return;
  g_simple_action_set_state(action, value);
  w->host->changePlacement(w->placement.id, [&](wk::Placement& p) { p.appearance = *appearance; });
}

void onAnimate(GSimpleAction* action, GVariant*, gpointer data) {
  auto* w = ownerOf(data);
  const bool animate = !w->placement.animate;
  g_simple_action_set_state(action, g_variant_new_boolean(animate));
  w->host->changePlacement(w->placement.id, [&](wk::Placement& p) { p.animate = animate; });
}

void onOpen(GSimpleAction*, GVariant*, gpointer) { openApp(); }

void onRemove(GSimpleAction*, GVariant*, gpointer data) {
  auto* w = ownerOf(data);
  const int id = w->placement.id;
  // Removed from the file only: the window goes when the host follows it,
  // not from inside its own menu's handler.
  try {
    WidgetFile::update(
        [id](wk::Placements& all) { std::erase_if(all.widgets, [id](const wk::Placement& p) { return p.id == id; }); });
  } catch (const std::exception& e) {
    std::cerr << "brisel-app: " << e.what() << "\n";
  }
}

}  // namespace

GMenuModel* menuModel(const wk::WidgetConfiguration& config) {
  GMenu* menu = g_menu_new();
  GMenu* sizes = g_menu_new();
  const std::pair<ui::WidgetFamily, const char*> labels[] = {{ui::WidgetFamily::systemSmall, N_("Small")},
                                                             {ui::WidgetFamily::systemMedium, N_("Medium")},
                                                             {ui::WidgetFamily::systemLarge, N_("Large")}};
  for (const auto& [family, label] : labels)
    if (std::find(config.supportedFamilies.begin(), config.supportedFamilies.end(), family) !=
        config.supportedFamilies.end()) {
      GMenuItem* item = g_menu_item_new(platform::localized(label).c_str(), nullptr);
      g_menu_item_set_action_and_target_value(item, "widget.size",
                                              g_variant_new_string(wk::familyName(family).c_str()));
      g_menu_append_item(sizes, item);
      g_object_unref(item);
    }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(sizes));
  g_object_unref(sizes);
  GMenu* looks = g_menu_new();
  g_menu_append(looks, platform::localized("Light").c_str(), "widget.appearance::light");
  g_menu_append(looks, platform::localized("Dark").c_str(), "widget.appearance::dark");
  g_menu_append(looks, platform::localized("Follow the desktop").c_str(), "widget.appearance::follow");
  g_menu_append(looks, platform::localized("Animate the sky").c_str(), "widget.animate");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(looks));
  g_object_unref(looks);
  GMenu* app = g_menu_new();
  g_menu_append(app, platform::localized("Open Brisel").c_str(), "widget.open");
  g_menu_append(app, platform::localized("Remove from desktop").c_str(), "widget.remove");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(app));
  g_object_unref(app);
  GMenu* credit = g_menu_new();
  // Its action is disabled, so it shows greyed: a credit, not a command.
  g_menu_append(credit, platform::localized("Weather data by Open-Meteo.com").c_str(), "widget.credit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(credit));
  g_object_unref(credit);
  return G_MENU_MODEL(menu);
}

void addActions(DeskWidget& w) {
  w.actions = g_simple_action_group_new();
  auto add = [&](GSimpleAction* action, const char* signal, GCallback callback) {
    g_signal_connect(action, signal, callback, &w);
    g_action_map_add_action(G_ACTION_MAP(w.actions), G_ACTION(action));
    g_object_unref(action);
  };
  add(g_simple_action_new_stateful("size", G_VARIANT_TYPE_STRING,
                                   g_variant_new_string(wk::familyName(w.placement.family).c_str())),
      "change-state", G_CALLBACK(onSize));
  add(g_simple_action_new_stateful("appearance", G_VARIANT_TYPE_STRING,
                                   g_variant_new_string(wk::appearanceName(w.placement.appearance).c_str())),
      "change-state", G_CALLBACK(onAppearance));
  add(g_simple_action_new_stateful("animate", nullptr, g_variant_new_boolean(w.placement.animate)), "activate",
      G_CALLBACK(onAnimate));
  add(g_simple_action_new("open", nullptr), "activate", G_CALLBACK(onOpen));
  add(g_simple_action_new("remove", nullptr), "activate", G_CALLBACK(onRemove));
  GSimpleAction* credit = g_simple_action_new("credit", nullptr);
  g_simple_action_set_enabled(credit, FALSE);
  g_action_map_add_action(G_ACTION_MAP(w.actions), G_ACTION(credit));
  g_object_unref(credit);
}

}  // namespace brisel::app::desktop
