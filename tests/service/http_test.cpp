// The shared URL session against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "platform/foundation/http.hpp"
#include "support/local_server.hpp"

namespace brisel {
namespace {

namespace http = platform::http;
using Kind = http::TransportError::Kind;
using testing::LocalServer;
using testing::Reply;

// Runs a request that has to fail and returns the kind of failure. A response of any status is
// recorded as a test failure, so the Kind::other returned then can't make a test pass. The error
// must also name the URL as it was asked, even where a redirect pointed elsewhere.
Kind failureOf(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  try {
    auto response = http::get(url, timeout);
    ADD_FAILURE() << "got status " << response.status << " from " << url;
  } catch (const http::TransportError& e) {
    EXPECT_EQ(e.url(), url);
    EXPECT_NE(std::string(e.what()).find(url), std::string::npos) << e.what();
    return e.kind();
  }
  return Kind::other;
}

TEST(HttpSession, HandsBackEveryStatusWithItsBody) {
  LocalServer server;
  // A 404 or 500 is a response like the others and must not be thrown as an error.
  for (int status : {200, 201, 204, 304, 404, 500}) {
    SCOPED_TRACE(status);
    // HTTP allows no body with 204 and 304.
    std::string body = status == 204 || status == 304 ? "" : "body " + std::to_string(status);
    server.on("/x", Reply(status, body, "text/plain"));
    auto response = http::get(server.url("/x?a=1"));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, body);
  }
  auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].query, "a=1");
}

TEST(HttpSession, FollowsRedirectsButNotForever) {
  LocalServer server;
  // The chain from /a over /b to /c takes in relative locations, two redirect codes, 302 and 307,
  // and a query in the target.
  server.on("/a", Reply(302, "", "text/plain").withHeader("Location", "/b"));
  server.on("/b", Reply(307, "", "text/plain").withHeader("Location", "/c?from=b"));
  server.on("/c", Reply(200, "landed", "text/plain"));
  server.on("/loop", Reply(301, "", "text/plain").withHeader("Location", "/loop"));
  server.on("/ftp", Reply(302, "", "text/plain").withHeader("Location", "ftp://127.0.0.1/file"));

  auto response = http::get(server.url("/a"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "landed");

  EXPECT_EQ(failureOf(server.url("/loop")), Kind::tooManyRedirects);
  EXPECT_EQ(failureOf(server.url("/ftp")), Kind::redirectRefused);
}

TEST(HttpSession, RedirectsStayOnTheHostAsked) {
  LocalServer server;
  const std::string port = std::to_string(server.port());
  server.on("/same", Reply(302, "", "text/plain").withHeader("Location", "http://127.0.0.1:" + port + "/c"));
  server.on("/c", Reply(200, "landed", "text/plain"));
  // The same server under another name is another host.
  server.on("/other", Reply(302, "", "text/plain").withHeader("Location", "http://localhost:" + port + "/c"));
  server.on("/away", Reply(302, "", "text/plain").withHeader("Location", "http://127.0.0.2:" + port + "/c"));

  EXPECT_EQ(http::get(server.url("/same")).body, "landed");
  EXPECT_EQ(failureOf(server.url("/other")), Kind::redirectRefused);
  EXPECT_EQ(failureOf(server.url("/away")), Kind::redirectRefused);
  // The four are /same, /c after it, /other and /away. The name localhost can lead back to this
  // server, where a followed redirect would show as a fifth request.
  EXPECT_EQ(server.requests().size(), 4u) << "nothing was asked of the other hosts";
}

TEST(HttpSession, RedirectPolicy) {
  // The rules behind the table: the host must stay the same, letter case aside, and a parent
  // domain is another host; the port may change; http may move up to https but not back; other
  // schemes are refused.
  const struct {
    const char *from, *to;
    bool allowed;
  } cases[] = {
      {"https://api.example.org/v1/forecast", "https://api.example.org/v2/forecast", true},
      {"https://api.example.org/v1/forecast", "https://API.example.org:8443/x", true},
      {"https://api.example.org/v1/forecast", "http://api.example.org/v1/forecast", false},
      {"https://api.example.org/v1/forecast", "https://evil.example.net/v1/forecast", false},
      {"https://api.example.org/v1/forecast", "https://example.org/v1/forecast", false},
      {"http://api.example.org/v1/forecast", "https://api.example.org/v1/forecast", true},
      {"http://api.example.org/v1/forecast", "http://api.example.org/v2", true},
      {"http://api.example.org/v1/forecast", "http://other.example.org/v2", false},
      {"https://api.example.org/v1/forecast", "ftp://api.example.org/file", false},
      {"https://api.example.org/v1/forecast", "file:///etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(http::mayRedirect(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(HttpSession, TransportFailuresSayWhatHappened) {
  LocalServer server;
  std::string body(100'000, 'x');
  server.on("/slow", Reply(200, "late", "text/plain").delayed(std::chrono::seconds(30)));
  // The connection ends 99,000 bytes short of the body, which has to be told apart from a complete
  // but short answer.
  server.on("/cut", Reply(200, body, "text/plain").droppedAfter(1000));
  // Announced as too large before any byte of the body arrives...
  server.on("/huge", Reply(200, std::string(http::maxBodySize + 1, 'x'), "application/octet-stream"));
  // ...or only found out while decoding: cpp-httplib gzips text, so megabytes
  // of "x" arrive as a few kilobytes that would unpack without bound.
  server.on("/bomb", Reply(200, std::string(http::maxBodySize + 1, 'x'), "text/plain"));

  EXPECT_EQ(failureOf(LocalServer::refusedURL("/x")), Kind::cannotConnect);
  EXPECT_EQ(failureOf(server.url("/slow"), std::chrono::milliseconds(150)), Kind::timedOut);
  EXPECT_EQ(failureOf(server.url("/cut")), Kind::connectionLost);
  EXPECT_EQ(failureOf(server.url("/huge")), Kind::responseTooLarge);
  EXPECT_EQ(failureOf(server.url("/bomb")), Kind::responseTooLarge);
  EXPECT_EQ(failureOf("ftp://127.0.0.1/file"), Kind::badURL);
  EXPECT_EQ(failureOf("http://[::1"), Kind::badURL);
  // TLS with certificate verification: a plain HTTP server cannot pass.
  EXPECT_EQ(failureOf("https://127.0.0.1:" + std::to_string(server.port()) + "/x"), Kind::secureConnectionFailed);
}

// Answers one connection on 127.0.0.1 with `reply` whatever was asked,
// then closes it.
class RawServer {
 public:
  // Port 0 lets the system pick a free port, which getsockname then reads back into addr. The
  // socket listens before the constructor returns, so a client may connect at once and wait until
  // the thread accepts.
  explicit RawServer(std::string reply) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread holds this, so the object must outlive it; the destructor joins it for that
    // reason. MSG_NOSIGNAL keeps a client that has already gone from ending the process with
    // SIGPIPE.
    thread_ = std::thread([this, reply = std::move(reply)] {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      // The request is read before the reply goes out: closing a socket with unread data can reset
      // the connection, and the client could then lose the reply.
      char buffer[4096];
      (void)::recv(client, buffer, sizeof buffer, 0);
      (void)::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(client);
    });
  }
  // shutdown wakes a thread still blocked in accept, should no client have come. The descriptor is
  // closed only after the join, since its number could be given out again while the thread still
  // uses it.
  ~RawServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpSession, AReplyThatIsNotHTTPIsATransportFailure) {
  struct Case {
    const char* reply;
    Kind kind;
  } cases[] = {
      {"SSH-2.0-OpenSSH_9.2\r\n", Kind::badServerResponse},
      {"HTTP/1.1 abc Nonsense\r\n\r\n", Kind::badServerResponse},
      {"", Kind::connectionLost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new server for each case, as it answers only one connection.
    RawServer server(c.reply);
    EXPECT_EQ(failureOf(server.url()), c.kind);
  }
}

TEST(HttpSession, ServesManyThreadsAtOnce) {
  LocalServer server;
  server.on("/echo", [](const testing::RecordedRequest& r) {
    return Reply(200, r.query, "text/plain").delayed(std::chrono::milliseconds(20));
  });
  constexpr int threads = 8, perThread = 5;
  std::vector<std::thread> pool;
  // One int for each thread needs no lock, as no two threads touch the same element; a
  // vector<bool> would pack them into shared bytes.
  std::vector<int> mismatches(threads, 0);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) {
        // Differs for each of the 40 requests, so an answer handed to the wrong thread shows as a
        // mismatch. The 20 ms delay in the handler helps them overlap.
        std::string query = "t=" + std::to_string(t) + "&i=" + std::to_string(i);
        auto response = http::get(server.url("/echo?" + query));
        if (response.status != 200 || response.body != query) ++mismatches[t];
      }
    });
  for (auto& t : pool) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(threads, 0));
  EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(threads * perThread));
}

// Asks the kernel and not the session: /proc/self/maps lists the files mapped into the process, so
// a library that is still held shows up even if isLoaded says otherwise. This works on Linux only.
bool curlIsMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

TEST(HttpSession, HandsTheLibraryBackWhenIdleAndLoadsItAgain) {
  LocalServer server;
  server.on("/x", Reply(200, "body", "text/plain"));
  EXPECT_EQ(http::get(server.url("/x")).body, "body");
  EXPECT_TRUE(http::isLoaded());
  EXPECT_TRUE(curlIsMapped());

  EXPECT_TRUE(http::unloadIfIdle());
  EXPECT_FALSE(http::isLoaded());
  EXPECT_FALSE(curlIsMapped());
  // True means that something was let go, so a second call with nothing loaded gives false.
  EXPECT_FALSE(http::unloadIfIdle());

  // Loaded and initialised afresh: plain requests work, TLS still verifies.
  EXPECT_EQ(http::get(server.url("/x")).body, "body");
  EXPECT_EQ(failureOf("https://127.0.0.1:" + std::to_string(server.port()) + "/x"), Kind::secureConnectionFailed);
  EXPECT_TRUE(http::unloadIfIdle());
  EXPECT_EQ(failureOf("http://[::1"), Kind::badURL);
}

TEST(HttpSession, KeepsTheLibraryWhileARequestIsInFlight) {
  LocalServer server;
  // arrived tells the test that the request has reached the server, answer lets the handler reply.
  // Between the two the request is certain to be in flight, with no sleep needed.
  std::promise<void> arrived, answer;
  auto answered = answer.get_future().share();
  server.on("/held", [&](const testing::RecordedRequest&) {
    arrived.set_value();
    answered.wait();
    return Reply(200, "late", "text/plain");
  });
  std::optional<http::Response> response;
  std::thread client([&] { response = http::get(server.url("/held")); });
  arrived.get_future().wait();
  // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
  // ends the program, and would leave the handler waiting.
  EXPECT_FALSE(http::unloadIfIdle());
  EXPECT_TRUE(http::isLoaded());
  // Has to come before the join: the client waits for the handler, and the handler waits for this.
  answer.set_value();
  client.join();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "late");
  EXPECT_TRUE(http::unloadIfIdle());
}

}  // namespace
}  // namespace brisel
