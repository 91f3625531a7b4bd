#include "support/local_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace brisel::testing {

LocalServer::LocalServer() : server_(std::make_unique<httplib::Server>()) {
  // Enough workers that tests with several slow routes answer in parallel.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  server_->set_keep_alive_timeout(1);
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest request;
    request.method = req.method;
    auto question = req.target.find('?');
    request.path = req.target.substr(0, question);
    if (question != std::string::npos) request.query = req.target.substr(question + 1);
    for (const auto& [name, value] : req.headers)
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
        request.headers.emplace_back(name, value);
    request.received = std::chrono::steady_clock::now();
    serve(std::move(request), &res);
  });
  int listening = -1;
  server_->set_socket_options([&listening](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (listening < 0) listening = sock;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("LocalServer: cannot bind 127.0.0.1");
  // cpp-httplib listens with a backlog of 5; more simultaneous clients than
  // that would see their connection attempts dropped and retried a second
  // later. Listening again only enlarges the queue.
  ::listen(listening, SOMAXCONN);
  // The socket already listens, so connections made before the accept loop
  // starts wait in the backlog.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // cpp-httplib ignores a stop() that comes before its accept loop runs, so
  // a server destroyed at once would never stop; wait until it runs.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  thread_.join();
}

std::string LocalServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LocalServer::url(const std::string& pathAndQuery) const { return baseURL() + pathAndQuery; }

void LocalServer::on(const std::string& path, Reply reply) {
  on(path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void LocalServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

std::vector<RecordedRequest> LocalServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalServer::serve(RecordedRequest request, void* response) {
  auto& res = *static_cast<httplib::Response*>(response);
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto it = routes_.find(request.path);
    if (it != routes_.end()) handler = it->second;
  }
  Reply reply = handler ? handler(request) : Reply(404, "", "text/plain");
  if (reply.delay.count() > 0) {
    std::unique_lock lock(mutex_);
    stopping_.wait_for(lock, reply.delay, [this] { return stopped_; });
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.dropAfter) {
    auto body = std::make_shared<std::string>(std::move(reply.body));
    std::size_t limit = std::min(*reply.dropAfter, body->size());
    res.set_content_provider(body->size(), reply.contentType,
                             [body, limit](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               if (offset >= limit) return false;  // closes the connection mid-body
                               sink.write(body->data() + offset, std::min(length, limit - offset));
                               return true;
                             });
  } else {
    res.set_content(reply.body, reply.contentType);
  }
}

std::string LocalServer::refusedURL(const std::string& pathAndQuery) {
  // Bind an ephemeral port and release it without listening: nothing else
  // is likely to take it before the test connects.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("LocalServer: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("LocalServer: bind failed");
  }
  int port = ntohs(addr.sin_port);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
}

}  // namespace brisel::testing
