// A real HTTP server on 127.0.0.1 for tests of code that talks to a web
// service. It listens on an ephemeral port from construction on, answers GET
// requests on a background thread pool, records every request it receives,
// and stops (cutting any pending delay short) in its destructor.
//
//   LocalServer server;
//   server.on("/v1/forecast", Reply(200, body));                  // fixed reply
//   server.on("/v1/search", [](const RecordedRequest& r) {         // computed reply
//     return Reply(200, "{}").delayed(std::chrono::milliseconds(r.query.size()));
//   });
//   auto answer = client(server.url("/v1/forecast"));
//   EXPECT_EQ(server.requests().at(0).query, "latitude=47.2692&...");
//
// Paths without a route answer 404 with an empty body (and are recorded).
// Routes may be added or replaced while the server runs. A test build of a
// program finds the server through kServiceURLVariable:
//
//   runProcess(BRISEL_E2E_BINARY, {...}, {{kServiceURLVariable, server.baseURL()}});
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace brisel::testing {

// The environment variable from which the test builds of the programs take
// the service's base URL (see brisel_endpoints in the top CMakeLists.txt).
inline constexpr const char* kServiceURLVariable = "BRISEL_TEST_SERVICE_URL";

// What a route answers: Reply(404), Reply(200, body).delayed(2s),
// Reply(301).withHeader("Location", "/elsewhere").
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // Waits this long before answering; the wait ends early when the server stops.
  std::chrono::milliseconds delay{0};
  std::vector<std::pair<std::string, std::string>> headers;
  // Announces the whole body's length but sends only this many bytes, then
  // drops the connection: a transfer cut short.
  std::optional<std::size_t> dropAfter;

  Reply(int status = 200, std::string body = {}, std::string contentType = "application/json")
      : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
  Reply delayed(std::chrono::milliseconds by) const {
    Reply r = *this;
    r.delay = by;
    return r;
  }
  Reply withHeader(std::string name, std::string value) const {
    Reply r = *this;
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
  }
  Reply droppedAfter(std::size_t bytes) const {
    Reply r = *this;
    r.dropAfter = bytes;
    return r;
  }
};

struct RecordedRequest {
  std::string method;
  std::string path;   // as sent, still percent-encoded, without the query
  std::string query;  // the raw query as sent, without "?"; empty when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::steady_clock::time_point received;
};

class LocalServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Listens on an ephemeral port.
  LocalServer();
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseURL() const;
  // baseURL() followed by `pathAndQuery`, which starts with "/".
  std::string url(const std::string& pathAndQuery) const;

  // Routes match the raw path exactly.
  void on(const std::string& path, Reply reply);
  void on(const std::string& path, Handler handler);

  // Every request so far, in the order they arrived.
  std::vector<RecordedRequest> requests() const;

  // A URL on 127.0.0.1 where nothing listens, so connecting is refused.
  static std::string refusedURL(const std::string& pathAndQuery = "/");

 private:
  void serve(RecordedRequest request, void* response);

  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::map<std::string, Handler> routes_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace brisel::testing
