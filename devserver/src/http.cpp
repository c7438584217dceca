// The HTTP side of the server: binding, routing every request to its operation, JSON bodies,
// error replies, scripted replies of the control API and the one-line request log.

#include <httplib.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "devserver/accounts.hpp"
#include "devserver/catalogue.hpp"
#include "devserver/connections.hpp"
#include "devserver/control.hpp"
#include "devserver/db.hpp"
#include "devserver/games/games.hpp"
#include "devserver/operations.hpp"
#include "devserver/replies.hpp"
#include "devserver/request.hpp"
#include "devserver/server.hpp"

namespace devserver {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxPathLength = 512;
constexpr std::size_t kMaxDepth = 64;
constexpr const char* kJson = "application/json";
constexpr const char* kRequestIdHeader = "X-Request-Id";

// Outcome of the request being served on this thread, for the log line.
thread_local std::string t_outcome;

// Compact output, with broken UTF-8 turned into the replacement character. Under the library's
// default strict handling, a stray byte in a value echoed back would make dump throw instead of
// giving a reply.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The path as it may appear in the log: cut short, with control characters replaced.
std::string loggable(const std::string& path) {
  // The cut comes first, so the replacement loop touches at most 200 bytes. It swaps characters
  // one for one and keeps the length, which lets the size comparison below tell whether anything
  // was cut: a path of 250 bytes is logged as 200 bytes plus three dots.
  std::string out = path.substr(0, 200);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
  if (path.size() > out.size()) out += "...";
  return out;
}

// Writes the whole JSON error reply and also leaves the code in t_outcome. The error handler in
// setup_routes runs for error statuses too and takes a filled t_outcome as the sign that the body
// is already written; without it the specific code and message would be replaced by generic ones.
void send_error(httplib::Response& res, int status, const std::string& code,
                const std::string& message) {
  res.status = status;
  res.set_content(dump(json{{"code", code}, {"message", message}}), kJson);
  t_outcome = code;
}

// A request body as read: decoded only after its depth was checked.
struct ReadBody {
  // Keeps the two reasons for a discarded value apart, so that handle() can answer each with its
  // own message.
  bool too_deep = false;
  json value;  // discarded when the text is not JSON or too deep
};

ReadBody read_body(const std::string& text) {
  if (json_depth(text) > kMaxDepth) return {true, json(json::value_t::discarded)};
  // With exceptions switched off, text that is not JSON, the empty text included, gives a
  // discarded value. handle() can therefore still record the request or answer it from a script
  // before it refuses the body.
  return {false, json::parse(text, nullptr, false)};
}

ArrivalLimits arrival_limits(const Config& config) {
  ArrivalLimits limits;
  limits.deadline_ms = config.request_deadline_ms;
  limits.max_body_bytes = config.max_body_bytes;
  limits.threads = config.threads;
  limits.idle_ms = config.idle_ms;
  limits.max_connections = config.max_connections;
  return limits;
}

}  // namespace

// The order of the members matters. They are built from top to bottom, so config is ready for
// arrival_limits() and catalogue for games, and they are destroyed from bottom to top, so http
// goes before the log, database and accounts that its handlers use.
struct Server::Impl {
  // A null clock means the system clock. The callback given to http reads log, which is still null
  // at that point; the body below sets it, and no connection can arrive before bind() opens the
  // socket.
  Impl(Config cfg, std::shared_ptr<const Clock> clk)
      : config(std::move(cfg)),
        clock(clk ? std::move(clk) : std::make_shared<SystemClock>()),
        catalogue(Catalogue::builtin()),
        games(catalogue),
        http(clock, arrival_limits(config), [this](int status, const std::string& code) {
          log->info("- - {} {}", status == 0 ? "-" : std::to_string(status), code);
        }) {
    // Checked before the settings are read or the database is opened, so a refused host leaves no
    // database file behind.
    if (config.host != "127.0.0.1")
      throw std::invalid_argument("the development server listens on 127.0.0.1 only");
    guard = load_guard(config.settings_path);
    db = std::make_unique<Db>(config.db_path);
    create_schema(*db);
    if (!config.db_path.empty()) checkpointer = std::make_unique<Checkpointer>(*db, config.db_path);
    // A configured seed makes the draws repeatable from run to run. Otherwise two 32-bit values
    // from the system fill the 64-bit seed.
    if (config.seed) {
      random.seed(*config.seed);
    } else {
      std::random_device seed;
      random.seed((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    }
    accounts = std::make_unique<Accounts>(*db, catalogue, random);
    assets = std::make_unique<AssetHost>(config.bundles_dir, catalogue);
    log = std::make_shared<spdlog::logger>("devserver",
                                           std::make_shared<spdlog::sinks::stderr_sink_mt>());
    log->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %v");
    // Request lines are written at info level, so this hides them while warnings and errors still
    // get through.
    if (!config.log_requests) log->set_level(spdlog::level::warn);
    if (!assets->missing().empty())
      log->warn("{} title bundles missing from {}", assets->missing().size(), config.bundles_dir);
    setup_routes();
  }

  // The control API's offset shifts the time that operations see without touching the clock
  // itself. Pauses in wait() are not affected by it.
  std::int64_t now_ms() const { return clock->now_ms() + control.offset_ms(); }

  // Waits up to `ms` of real time; true when the server is stopping.
  bool wait(std::int64_t ms) {
    // The predicate is tested before sleeping, so a call made once the server is stopping returns
    // true at once. stop() sets the flag under this same mutex; otherwise its notification could
    // fall between the test and the sleep and be missed.
    std::unique_lock lock(wait_mutex);
    return wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping.load(); });
  }

  void setup_routes() {
    // Lets a restarted server bind its port again while connections of the previous run still
    // linger in the TIME_WAIT state.
    http.set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_tcp_nodelay(true);
    // Runs before routing. A worker thread serves many requests in turn, so the outcome is cleared
    // here before a new one can be set.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      t_outcome.clear();
      if (req.path.size() > kMaxPathLength) {
        send_error(res, 414, "path_too_long", "the path is too long");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // One handler takes all five methods on every path, so a known path asked with the wrong
    // method reaches handle() and gets a 405 in the server's own JSON form.
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      handle(req, res);
    };
    http.Get(".*", handler);
    http.Post(".*", handler);
    http.Put(".*", handler);
    http.Delete(".*", handler);
    http.Patch(".*", handler);
    // Called for error statuses. A filled t_outcome means that handle() or the path check has
    // written the reply already, and Unhandled leaves it as it is. What remains are refusals made
    // by the HTTP library itself, which get a JSON body here.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
          if (!t_outcome.empty()) return httplib::Server::HandlerResponse::Unhandled;
          if (res.status == 413)
            send_error(res, 413, "payload_too_large", "the request body is too large");
          else if (res.status == 404)
            send_error(res, 404, "unknown_operation", "no operation has this path");
          else
            send_error(res, res.status, "bad_http_request", "the request could not be read");
          return httplib::Server::HandlerResponse::Handled;
        }));
    // handle() turns the exceptions of operations into replies itself. For assets it catches
    // RequestError only, so other failures while serving a file end up here.
    http.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
          log->error("unexpected failure while serving a request");
          send_error(res, 500, "server_error", "the server failed");
        });
    // The outcome is cleared again after logging because a request that fails before routing never
    // passes the clearing above. A label left over would make the error handler believe that its
    // reply was already written.
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      log->info("{} {} {} {}", loggable(req.method), loggable(req.path), res.status,
                t_outcome.empty() ? "-" : t_outcome);
      t_outcome.clear();
    });
  }

  // Answers with a scripted reply; false when the script only delays the real one.
  bool apply_script(const ScriptedReply& script, httplib::Response& res) {
    // A delay can stand alone or come before one of the other effects. When it stands alone the
    // method falls through to false and the real operation answers, only later.
    if (script.delay_ms > 0 && wait(script.delay_ms)) {
      send_error(res, 503, "server_stopping", "the server is stopping");
      return true;
    }
    if (script.no_answer) {
      // The result does not matter here: whether the hold ran out or the server is stopping, the
      // connection is dropped without an answer.
      wait(config.no_answer_hold_ms);
      // Dropping the connection without a reply: a chunked body whose producer gives up.
      res.set_chunked_content_provider(kJson,
                                       [](std::size_t, httplib::DataSink&) { return false; });
      t_outcome = "no_answer";
      return true;
    }
    if (script.body) {
      res.status = script.status;
      res.set_content(*script.body, script.content_type);
      t_outcome = "scripted";
      return true;
    }
    return false;
  }

  // Answers in place of the operation for a fault drawn before it.
  void answer_fault(const Fault& fault, httplib::Response& res) {
    t_outcome = std::string("fault ") + fault_label(fault.kind);
    switch (fault.kind) {
      case FaultKind::Error:
        res.status = 500;
        res.set_content(dump(json{{"code", "server_error"}, {"message", "injected fault"}}), kJson);
        break;
      case FaultKind::NonJson:
        res.status = 200;
        res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>",
                        "text/html; charset=utf-8");
        break;
      default:
        res.status = 200;
        res.set_content("{}", kJson);
        GuardedServer::drop_reply();
        break;
    }
  }

  // Spoils the reply of an operation that ran, for a fault drawn after it; the waits run here,
  // outside the server's lock.
  void spoil_reply(const Fault& fault, httplib::Response& res) {
    t_outcome += std::string(" fault ") + fault_label(fault.kind);
    switch (fault.kind) {
      case FaultKind::Timeout:
        wait(fault.pause_ms);
        break;
      case FaultKind::Cut: {
        // The full length is announced but half the body is sent: for 100 bytes the header says
        // 100, 50 are written, and returning false ends the connection. The size is kept in its
        // own variable because body is moved into the lambda within the same call.
        std::string body = std::move(res.body);
        const std::size_t size = body.size();
        res.body.clear();
        res.set_content_provider(
            size, kJson,
            [body = std::move(body)](std::size_t, std::size_t, httplib::DataSink& sink) {
              sink.write(body.data(), body.size() / 2);
              return false;
            });
        break;
      }
      case FaultKind::Lost:
        GuardedServer::drop_reply();
        break;
      // Unlike a cut reply this one is complete as HTTP, with a matching length, but no JSON
      // parser accepts it: a raw 0x01 byte is not allowed anywhere in JSON. A body of 10 bytes
      // becomes 5 bytes plus these 2.
      case FaultKind::Garbled:
        res.status = 200;
        res.set_content(res.body.substr(0, res.body.size() / 2) + "\x01~", kJson);
        break;
      default:
        break;
    }
  }

  static const char* fault_label(FaultKind kind) {
    for (const auto& [k, name] : fault_kinds())
      if (k == kind) return name;
    return "none";
  }

  // Asset requests: GET only, recorded and scriptable like the game operations.
  void handle_asset(const httplib::Request& req, httplib::Response& res) {
    // Recording and scripts come before the method check, so a request with the wrong method is
    // recorded too and can still be given a scripted reply.
    if (config.control) {
      control.record(req.method, req.path, std::nullopt, "", nullptr, now_ms());
      if (auto script = control.take(req.path); script && apply_script(*script, res)) return;
    }
    if (req.method != "GET") throw RequestError(405, "method_not_allowed", "use GET");
    res.status = 200;
    // The pause function is handed over so that a delay inside the asset host also ends early when
    // the server stops.
    assets->serve(req.path, res, [this](std::int64_t ms) { return wait(ms); });
    t_outcome = "success";
  }

  // A request passes these stages in order: assets, depth and parsing, recording and script, path
  // and method, fault, body check, then the operation under the lock. Each stage may answer and
  // return, or throw a RequestError that the end of the method turns into a reply.
  void handle(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    const bool control_path = is_control_path(path);
    if (AssetHost::is_asset_path(path)) {
      try {
        handle_asset(req, res);
      } catch (const RequestError& e) {
        send_error(res, e.status, e.code, e.what());
      }
      return;
    }
    // Declared outside the try block because the last line needs it after the catch clauses. It
    // keeps its default value for control requests and for requests refused before the draw.
    Fault fault;
    try {
      if (control_path && !config.control)
        throw RequestError(404, "unknown_operation", "no operation has this path");
      // The body is checked before anything decodes or records it.
      const ReadBody read = read_body(req.body);
      const bool decoded = !read.value.is_discarded();
      std::optional<std::string> request_id;
      if (req.has_header(kRequestIdHeader)) request_id = req.get_header_value(kRequestIdHeader);
      if (config.control && !control_path) {
        // Done before the path is looked up, so requests for unknown paths or with unreadable
        // bodies are recorded as well, the latter with a null decoded body. A scripted reply can
        // therefore stand in for an operation that does not exist.
        control.record(req.method, path, request_id, req.body, decoded ? &read.value : nullptr,
                       now_ms());
        if (auto script = control.take(path); script && apply_script(*script, res)) return;
      }

      const Operation* op = nullptr;
      bool post = req.method == "POST";
      if (control_path) {
        if (!post && !(req.method == "GET" && path == "/_control/requests"))
          throw RequestError(405, "method_not_allowed", "use POST");
      } else {
        op = find_operation(path);
        if (op == nullptr)
          throw RequestError(404, "unknown_operation", "no operation has this path");
        const bool get = req.method == "GET";
        if ((op->method == Method::Post && !post) || (op->method == Method::Get && !get))
          throw RequestError(405, "method_not_allowed",
                             op->method == Method::Get ? "use GET" : "use POST");
        // Drawn only once the path and method are known to be right, so a request refused for
        // either does not use up a fault. Control requests never draw one.
        if (config.control) fault = control.draw_fault(path);
        if (fault.before()) {
          answer_fault(fault, res);
          return;
        }
        // The pause comes before the state lock is taken, so a slow request does not hold up the
        // others. If the server stops meanwhile, nothing has been changed yet.
        if (fault.kind == FaultKind::Slow && wait(fault.pause_ms)) {
          send_error(res, 503, "server_stopping", "the server is stopping");
          return;
        }
      }

      json body = json::object();
      // GET operations ignore whatever body they were sent and work on an empty object. A control
      // POST may leave its body out; a game POST may not, because empty text does not parse.
      if (post && !(control_path && req.body.empty())) {
        if (read.too_deep) throw RequestError(400, "invalid_json", "the body is nested too deeply");
        if (!decoded || !read.value.is_object())
          throw RequestError(400, "invalid_json", "the body must be a JSON object");
        body = read.value;
      }
      std::optional<RequestStamp> stamp;
      if (op && request_id) stamp = request_stamp(*request_id, path, req.body);

      json reply;
      {
        // One operation runs at a time: the database, the accounts and the random generator are
        // shared by the requests of all threads. The time is read under the lock, so a request
        // that had to wait for its turn does not work with an old time.
        std::lock_guard lock(state_mutex);
        const std::int64_t now_s = now_ms() / 1000;
        // One commit per request: the settlement stays even when the operation is refused.
        Transaction settled(*db);
        accounts->settle_competitions(now_s);
        try {
          // Leaving the try block without commit undoes the operation's own changes. That happens
          // before the catch clause runs, so the commit there keeps the settlement alone.
          Transaction tx(*db);
          Context context{*db, *accounts, catalogue, games, guard, random, now_s, assets.get()};
          const Body fields(body);
          if (op) {
            reply = run_operation(context, *op, fields, stamp);
          } else {
            reply = path == "/_control/asset" ? assets->control(fields)
                                              : handle_control(path, fields, control, context);
            // The asset host keeps state of its own outside Control, so a reset has to reach both.
            if (path == "/_control/reset") assets->reset();
            reply["code"] = "success";
          }
          tx.commit();
        } catch (...) {
          settled.commit();
          throw;
        }
        settled.commit();
      }
      // The lock is already released here, so turning a large reply into text does not hold up
      // other requests.
      res.status = 200;
      res.set_content(dump(reply), kJson);
      t_outcome = "success";
    } catch (const RequestError& e) {
      send_error(res, e.status, e.code, e.what());
    } catch (const std::exception& e) {
      log->error("{} {} failed: {}", loggable(req.method), loggable(path), e.what());
      send_error(res, 500, "server_error", "the server failed");
    }
    // Reached after refusals too, so a reply with an error code is spoiled just like a successful
    // one. Slow is left out because its pause was already served before the operation.
    if (fault.kind != FaultKind::None && fault.kind != FaultKind::Slow) spoil_reply(fault, res);
  }

  Config config;
  std::shared_ptr<const Clock> clock;
  const Catalogue& catalogue;
  Games games;  // every title's maths, read and checked once before anything else starts
  Guard guard;
  std::unique_ptr<Db> db;
  std::unique_ptr<Checkpointer> checkpointer;  // goes before the database it serves
  std::mt19937_64 random;
  std::unique_ptr<Accounts> accounts;
  std::unique_ptr<AssetHost> assets;
  Control control;
  std::shared_ptr<spdlog::logger> log;
  std::mutex state_mutex;
  std::mutex wait_mutex;
  std::condition_variable wake;
  // Changed under wait_mutex for the sake of wait(), but atomic because run() reads it while
  // holding only run_mutex.
  std::atomic<bool> stopping{false};
  std::mutex run_mutex;
  std::condition_variable run_done;
  bool running = false;
  GuardedServer http;
  // Stays at -1 until bind() has succeeded, and tells bind() whether there is still work to do.
  int port = -1;
};

Server::Server(Config config, std::shared_ptr<const Clock> clock)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(clock))) {}

// stop() returns only after a run() on another thread has left its loop, so the state is not freed
// while that thread still uses it.
Server::~Server() {
  stop();
}

// May be called more than once: later calls return the port already bound, which lets a caller
// learn the port before run() binds again. A configured port of 0 lets the system choose a free
// one.
int Server::bind() {
  Impl& s = *impl_;
  if (s.port >= 0) return s.port;
  if (s.config.port == 0) {
    s.port = s.http.bind_to_any_port(s.config.host);
  } else if (s.http.bind_to_port(s.config.host, s.config.port)) {
    s.port = s.config.port;
  }
  // Covers both a failed choice of a free port and a fixed port that could not be bound. Going
  // back to -1 keeps the failed value from passing as a bound port on the next call.
  if (s.port <= 0) {
    s.port = -1;
    throw std::runtime_error("cannot listen on " + s.config.host + ":" +
                             std::to_string(s.config.port));
  }
  s.http.widen_backlog();
  return s.port;
}

void Server::run() {
  Impl& s = *impl_;
  bind();
  {
    // stop() sets stopping before it takes this mutex. So either run() sees the flag here and
    // never listens, or stop() sees running as true and waits; the two cannot miss each other.
    std::lock_guard lock(s.run_mutex);
    if (s.stopping) return;
    s.running = true;
  }
  s.http.listen_after_bind();
  s.http.halt();
  s.http.finish();
  {
    std::lock_guard lock(s.run_mutex);
    s.running = false;
  }
  s.run_done.notify_all();
}

// Can be called repeatedly and before run(). Sleeping handlers are woken first, since a request
// held in a long pause would otherwise delay the end of run() and with it the loop below.
void Server::stop() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.wait_mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  s.http.halt();
  std::unique_lock lock(s.run_mutex);
  // listen_after_bind may not have begun listening yet; ask until run() has returned.
  while (s.running) {
    // Waiting with a time limit gives up the mutex, which run() needs to set running to false, and
    // repeats the request to stop every 10 ms.
    s.http.stop();
    s.run_done.wait_for(lock, std::chrono::milliseconds(10));
  }
}

int Server::port() const {
  return impl_->port;
}

}  // namespace devserver
