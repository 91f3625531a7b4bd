// How a long-lived host follows one widget's timelines, driven step by step
// with chosen moments instead of a clock.
#include <gtest/gtest.h>

#include "widgets/host/live_host.hpp"

namespace brisel::wk {
namespace {

using platform::Date;

struct Entry {
  Date date;
  std::string name;
};

Date at(double seconds) { return Date::since1970(seconds); }

Timeline<Entry> timeline(std::vector<std::pair<double, std::string>> entries, double reload) {
  Timeline<Entry> t;
  for (auto& [date, name] : entries) t.entries.push_back({at(date), name});
  t.policy.after = at(reload);
  return t;
}

// A provider whose answers the test hands over when it likes.
class Harness {
 public:
  Harness()
      : follower([this](std::function<void(Timeline<Entry>)> done) { waiting.push_back(std::move(done)); },
                 [this](const Entry& e) { shown.push_back(e.name); }, std::make_shared<Waker>()) {
    follower.onAnswer = [this](bool answered, Date next) { answers.push_back({answered, next.timeIntervalSince1970}); };
  }
  void answer(Timeline<Entry> t) {
    auto done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    done(std::move(t));
  }
  // The provider's task ends without answering.
  void drop() { waiting.erase(waiting.begin()); }
  std::optional<double> step(double now) {
    auto next = follower.step(at(now));
    return next ? std::optional(next->timeIntervalSince1970) : std::nullopt;
  }

  std::vector<std::function<void(Timeline<Entry>)>> waiting;
  std::vector<std::string> shown;
  std::vector<std::pair<bool, double>> answers;
  TimelineFollower<Entry> follower;
};

TEST(TimelineFollowerTest, ShowsEachEntryFromItsDateAndReloadsAfterTheReloadDate) {
  Harness h;
  EXPECT_EQ(h.step(0), std::nullopt);  // asked at once; nothing to show yet
  ASSERT_EQ(h.waiting.size(), 1u);
  h.answer(timeline({{0, "a"}, {10, "b"}, {20, "c"}}, 100));
  EXPECT_EQ(h.step(1), 10);
  EXPECT_EQ(h.shown, (std::vector<std::string>{"a"}));
  EXPECT_EQ(h.step(5), 10);  // nothing new in between
  EXPECT_EQ(h.step(10), 20);
  EXPECT_EQ(h.step(50), 100);
  EXPECT_EQ(h.shown, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(h.waiting.empty());
  EXPECT_EQ(h.step(100), std::nullopt);
  EXPECT_EQ(h.waiting.size(), 1u);  // the reload
  h.answer(timeline({{100, "d"}}, 200));
  EXPECT_EQ(h.step(101), 200);
  EXPECT_EQ(h.shown.back(), "d");
  EXPECT_EQ(h.answers, (std::vector<std::pair<bool, double>>{{true, 100}, {true, 200}}));
}

TEST(TimelineFollowerTest, SkipsEntriesPassedWhileItWasAway) {
  Harness h;
  h.step(0);
  h.answer(timeline({{0, "a"}, {10, "b"}, {20, "c"}}, 100));
  EXPECT_EQ(h.step(25), 100);
  EXPECT_EQ(h.shown, (std::vector<std::string>{"c"}));
}

TEST(TimelineFollowerTest, ARequestThatFailsIsTriedAgainAfter900Seconds) {
  Harness h;
  h.step(0);
  h.answer(timeline({{0, "a"}, {500, "b"}, {2000, "c"}}, 1000));
  h.step(1);
  h.step(1000);
  h.drop();                       // the provider never answers
  EXPECT_EQ(h.step(1001), 1901);  // before the next entry, at 2000
  // The last timeline carries on meanwhile.
  EXPECT_EQ(h.shown, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(h.answers.back(), (std::pair<bool, double>{false, 1901}));
  h.step(1900);
  EXPECT_TRUE(h.waiting.empty());
  h.step(1901);
  EXPECT_EQ(h.waiting.size(), 1u);
}

TEST(TimelineFollowerTest, ReloadNowAsksAgainAndDropsTheAnswerOnItsWay) {
  Harness h;
  h.step(0);
  h.answer(timeline({{0, "old"}}, 1800));
  h.step(1);
  h.step(2);  // a request at rest: reloadNow asks at once
  h.follower.reloadNow();
  h.step(3);
  ASSERT_EQ(h.waiting.size(), 1u);
  h.follower.reloadNow();  // changed again while that request runs
  h.answer(timeline({{3, "stale answer"}}, 1803));
  h.step(4);
  ASSERT_EQ(h.waiting.size(), 1u);  // dropped, asked again
  h.answer(timeline({{4, "new"}}, 1804));
  EXPECT_EQ(h.step(5), 1804);
  EXPECT_EQ(h.shown, (std::vector<std::string>{"old", "new"}));
}

}  // namespace
}  // namespace brisel::wk
