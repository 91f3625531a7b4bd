// `brisel render` (also the default command): one timeline per widget, every
// entry rendered in every selected family, with a manifest per family.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/time.hpp"
#include "platform/ui/render.hpp"
#include "platform/widgetkit/command_line.hpp"
#include "platform/widgetkit/host_options.hpp"

namespace brisel::wk {
namespace {

// Writes finished pictures and their trees on a thread of its own while the
// next entry is drawn: encoding a PNG costs about as much as drawing it, and
// the two share nothing but the finished image. At most one picture waits
// or is being written, so no more than two frames are alive at once.
class FileWriter {
 public:
  FileWriter() : thread_([this] { run(); }) {}
  ~FileWriter() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Hands over one picture; throws what writing an earlier one threw.
  void write(gfx::Image image, std::filesystem::path png, std::string tree) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !job_ || failure_; });
    rethrow();
    job_ = Job{std::move(image), std::move(png), std::move(tree)};
    changed_.notify_all();
  }

  // Waits until every picture handed over is written; throws what writing threw.
  void finish() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !job_ || failure_; });
    rethrow();
  }

 private:
  struct Job {
    gfx::Image image;
    std::filesystem::path png;
    std::string tree;
  };

  void rethrow() {
    if (!failure_) return;
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    std::rethrow_exception(failure);
  }

  void run() {
    std::unique_lock guard(lock_);
    while (true) {
      changed_.wait(guard, [&] { return job_ || stopping_; });
      if (!job_) return;
      Job& job = *job_;
      guard.unlock();
      std::exception_ptr failure;
      try {
        job.image.writePNG(job.png.string());
        const auto treeFile = ui::treePath(job.png);
        std::ofstream out(treeFile, std::ios::binary | std::ios::trunc);
        out << job.tree;
        if (!out) throw std::runtime_error("cannot write " + treeFile.string());
      } catch (...) {
        failure = std::current_exception();
      }
      // The picture's memory goes back before the next one is asked for.
      job.image = gfx::Image();
      guard.lock();
      job_.reset();
      if (failure) failure_ = failure;
      changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<Job> job_;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is in place
};

int render(const HostOptions& options) {
  if (auto now = options.nowDate()) platform::Clock::set(*now);
  FileWriter writer;
  const auto folder = options.outputFolder();
  int status = 0;
  for (const WidgetConfiguration* widget : options.selectedWidgets(currentBundle())) {
    auto families = options.selectedFamilies(*widget);
    if (families.empty()) continue;
    TimelineProviderContext context{false, families.front()};
    auto timeline = requestTimeline(*widget, context);
    if (!timeline) {
      std::cerr << "brisel: the " << widget->shortName() << " widget gave no timeline\n";
      status = 1;
      continue;
    }
    for (WidgetFamily family : families) {
      auto dir = folder / widget->shortName() / familyName(family);
      if (!platform::files::createDirectories(dir)) throw std::runtime_error("cannot create " + dir.string());
      // Nothing is drawn for pictures that could not be written.
      if (!platform::files::isWritableFolder(dir)) throw std::runtime_error("cannot write into " + dir.string());
      nlohmann::ordered_json manifest = {{"kind", widget->kind},
                                         {"family", familyName(family)},
                                         {"reloadAfter", platform::iso8601(timeline->reloadAfter)},
                                         {"entries", nlohmann::ordered_json::array()}};
      for (std::size_t i = 0; i < timeline->entries.size(); ++i) {
        const HostEntry& entry = timeline->entries[i];
        auto png = dir / ("entry-" + std::to_string(i) + ".png");
        {
          const ui::RenderedWidget widget = ui::renderWidget(entry.view(), options.environment(family));
          writer.write(widget.image(), png, widget.tree().dump(2) + "\n");
        }
        nlohmann::ordered_json record = {{"index", i}, {"date", platform::iso8601(entry.date)}};
        for (const auto& [key, value] : entry.record.items()) record[key] = value;
        record["png"] = png.filename().string();
        record["tree"] = ui::treePath(png).filename().string();
        manifest["entries"].push_back(record);
      }
      // The manifest names only pictures that are on disk.
      writer.finish();
      if (!platform::files::writeFileAtomically(dir / "timeline.json", manifest.dump(2) + "\n"))
        throw std::runtime_error("cannot write " + (dir / "timeline.json").string());
      std::cout << widget->shortName() << "/" << familyName(family) << ": " << timeline->entries.size()
                << " entries in " << dir.string() << ", next reload after "
                << platform::iso8601(timeline->reloadAfter) << "\n";
    }
  }
  return status;
}

}  // namespace

Command renderCommand() {
  return Command{
      "render",
      "Ask each widget for a timeline and render every entry in every family (the default command)",
      [](CLI::App& command) -> std::function<int()> {
        auto options = std::make_shared<HostOptions>();
        options->add(command, "widgets");
        return [options] { return render(*options); };
      },
      true,
  };
}

}  // namespace brisel::wk
