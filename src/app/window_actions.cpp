// The application's actions, each with its typed argument, their keyboard
// accelerators, and the About dialog.
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/window.hpp"
#include "app/window_internal.hpp"
#include "app/window_model.hpp"
#include "app/window_view.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/files.hpp"

namespace brisel::app {

namespace {

using window_detail::current;
using window_detail::Window;

// The README, installed beside the program or, for a build run in place,
// in its source tree.
std::string readmeURI() {
  std::vector<std::filesystem::path> candidates;
  if (auto self = platform::files::runningExecutable())
    candidates.push_back(self->parent_path().parent_path() / "share/doc/brisel/README.md");
#ifdef BRISEL_SOURCE_README
  candidates.emplace_back(BRISEL_SOURCE_README);
#endif
  std::error_code ec;
  for (const auto& file : candidates)
    if (std::filesystem::exists(file, ec)) {
      gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
      std::string out = uri ? uri : "";
      g_free(uri);
      return out;
    }
  return "";
}

void showAbout(GtkApplication* application) {
  const std::string version = platform::bundle::infoString("CFBundleShortVersionString").value_or("");
  const std::string readme = readmeURI();
  const char* credits[] = {"Weather data by Open-Meteo.com (licence CC BY 4.0)", "Place search by GeoNames", nullptr};
  GtkWidget* about = gtk_about_dialog_new();
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(about);
  gtk_about_dialog_set_program_name(dialog, "Brisel");
  gtk_about_dialog_set_logo_icon_name(dialog, BRISEL_APP_ID);
  if (!version.empty()) gtk_about_dialog_set_version(dialog, version.c_str());
  gtk_about_dialog_set_comments(dialog,
                                "Weather widgets over a painted sky.\n"
                                "Weather data by Open-Meteo.com, licence CC BY 4.0; place search by GeoNames");
  gtk_about_dialog_add_credit_section(dialog, "Data", credits);
  if (!readme.empty()) {
    gtk_about_dialog_set_website(dialog, readme.c_str());
    gtk_about_dialog_set_website_label(dialog, "README");
  }
  if (GtkWindow* parent = gtk_application_get_active_window(application)) {
    gtk_window_set_transient_for(GTK_WINDOW(about), parent);
    gtk_window_set_modal(GTK_WINDOW(about), TRUE);
  }
  gtk_window_present(GTK_WINDOW(about));
}

// The application's actions. Each takes its argument typed, and checks it:
// a unit or size that is not one does nothing.
void onAction(GSimpleAction* action, GVariant* parameter, gpointer data) {
  auto* application = static_cast<GtkApplication*>(data);
  const std::string name = g_action_get_name(G_ACTION(action));
  if (name == "quit") {
    g_application_quit(G_APPLICATION(application));
    return;
  }
  if (name == "about") {
    showAbout(application);
    return;
  }
  Window* w = current();
  if (!w) return;
  WindowModel& m = *w->model;
  const std::string text = parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)
                               ? g_variant_get_string(parameter, nullptr)
                               : "";
  if (name == "refresh") {
    m.refresh();
  } else if (name == "select") {
    m.select(text);
  } else if (name == "move-up") {
    m.moveUp(text);
  } else if (name == "move-down") {
    m.moveDown(text);
  } else if (name == "remove") {
    m.remove(text);
  } else if (name == "add") {
    m.add(g_variant_get_uint32(parameter));
  } else if (name == "unit") {
    if (auto unit = TempUnit::fromRaw(text)) m.setUnit(*unit);
  } else if (name == "size") {
    if (auto family = familyNamed(text)) m.setNowFamily(*family);
  } else if (name == "add-to-desktop") {
    const gchar *widget = nullptr, *size = nullptr;
    g_variant_get(parameter, "(&s&s)", &widget, &size);
    if (auto family = familyNamed(size)) m.addToDesktop(widget, *family);
  } else if (name == "remove-widget") {
    m.removeFromDesktop(g_variant_get_uint32(parameter));
  } else if (name == "undo") {
    m.undo();
  } else if (name == "reset") {
    m.reset();
  } else if (name == "search") {
    gtk_window_present(w->window);
    gtk_widget_grab_focus(w->search);
  }
}

}  // namespace

void installActions(GtkApplication* application) {
  struct Entry {
    const char* name;
    const char* parameter;
    std::vector<const char*> accels;
  };
  const Entry entries[] = {
      {"refresh", nullptr, {"<Primary>r", "F5"}},
      {"select", "s", {}},
      {"move-up", "s", {}},
      {"move-down", "s", {}},
      {"remove", "s", {}},
      {"add", "u", {}},
      {"unit", "s", {}},
      {"size", "s", {}},
      {"add-to-desktop", "(ss)", {}},
      {"remove-widget", "u", {}},
      {"undo", nullptr, {"<Primary>z"}},
      {"reset", nullptr, {}},
      {"search", nullptr, {"<Primary>f"}},
      {"about", nullptr, {}},
      {"quit", nullptr, {"<Primary>q"}},
  };
  for (const Entry& e : entries) {
    GSimpleAction* action = g_simple_action_new(e.name, e.parameter ? G_VARIANT_TYPE(e.parameter) : nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(onAction), application);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    g_object_unref(action);
    if (!e.accels.empty()) {
      std::vector<const char*> accels = e.accels;
      accels.push_back(nullptr);
      const std::string detailed = std::string("app.") + e.name;
      gtk_application_set_accels_for_action(application, detailed.c_str(), accels.data());
    }
  }
  const char* close[] = {"<Primary>w", nullptr};
  gtk_application_set_accels_for_action(application, "window.close", close);
}

}  // namespace brisel::app
