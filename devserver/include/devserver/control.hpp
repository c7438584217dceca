#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "devserver/operations.hpp"

namespace devserver {

// A reply that the test-control API queued for a path, used in place of the real one.
struct ScriptedReply {
  int status = 200;
  std::optional<std::string> body;  // sent as it is; nullopt runs the real operation
  std::string content_type = "application/json";
  std::int64_t delay_ms = 0;  // wait before answering
  bool no_answer = false;     // hold the connection, then drop it without a reply
  int count = 1;              // how many requests it answers
};

// A fault drawn for one game request. Those before the operation replace it; those after it
// let it run and commit, then spoil its reply.
enum class FaultKind {
  None,
  Error,    // before: 500 with a JSON error
  NonJson,  // before: 200 with an HTML body
  Drop,     // before: the connection closed without a reply
  Slow,     // before: the real reply after `pause_ms`
  Timeout,  // after: the real reply held `pause_ms`
  Cut,      // after: half the announced body, then the connection closed
  Lost,     // after: the connection closed without a reply
  Garbled,  // after: 200 with a body that is not JSON
};

struct Fault {
  FaultKind kind = FaultKind::None;
  std::int64_t pause_ms = 0;  // Slow and Timeout
  bool before() const {
    return kind == FaultKind::Error || kind == FaultKind::NonJson || kind == FaultKind::Drop;
  }
};

// The fault kinds by their name in `/_control/faults`, in the order a draw walks them.
const std::vector<std::pair<FaultKind, const char*>>& fault_kinds();

// State of the test-control API: scripted replies, the record of received requests and the
// clock offset. Thread-safe.
class Control {
 public:
  void push(const std::string& path, ScriptedReply reply);
  // The next scripted reply for the path, if one is queued; counts it as used.
  std::optional<ScriptedReply> take(const std::string& path);
  // Records a received game request (not the control API's own) with its X-Request-Id, if it
  // had one. `parsed` is its body once it passed the depth check and decoded; the text is
  // recorded as it came otherwise.
  void record(const std::string& method, const std::string& path,
              const std::optional<std::string>& request_id, const std::string& body,
              const nlohmann::json* parsed, std::int64_t time_ms);
  nlohmann::json requests() const;
  // Forgets scripts, the request record, the clock offset and the faults with their counts.
  void reset();

  // `/_control/faults` {paths, rates, seed, slow_ms, hold_ms} or {off: true}; {} only reads.
  // Returns the faults' setting and `injected`, the counts by path and kind since the start.
  // Throws RequestError for a bad request.
  nlohmann::json configure_faults(const nlohmann::json& body);
  // Draws the fault of one request for `path` (a game operation's) from the faults' own
  // generator and counts it; None when faults are off or the path is not chosen.
  Fault draw_fault(const std::string& path);

  std::int64_t offset_ms() const { return offset_ms_.load(); }
  void set_offset_ms(std::int64_t offset) { offset_ms_ = offset; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<ScriptedReply>> scripts_;
  std::deque<nlohmann::json> log_;
  std::int64_t sequence_ = 0;
  std::atomic<std::int64_t> offset_ms_{0};

  struct Faults {
    bool on = false;
    bool every_path = false;
    std::set<std::string> paths;
    std::map<FaultKind, double> rates;
    std::uint64_t seed = 0;
    std::int64_t slow_lo = 0, slow_hi = 0;
    std::int64_t hold_ms = 9000;
    std::mt19937_64 random;
    std::map<std::string, std::map<std::string, std::int64_t>> injected;
  };
  nlohmann::json faults_json() const;  // with `mutex_` held
  Faults faults_;
};

// Runs one control operation (the path below "/_control"); returns the reply without `code`.
// Throws RequestError for a bad request.
nlohmann::json handle_control(const std::string& path, const Body& body, Control& control,
                              Context& context);

// True for a path of the control API.
bool is_control_path(const std::string& path);

// The text an offer-wall reward report signs with the offer wall's key.
std::string offer_wall_signed_text(const std::string& id, const std::string& transaction_id,
                                   std::int64_t reward);
// `/offer_wall_reward` {id, transaction_id, reward, verifier}: the offer wall's own report of a
// finished offer. The verifier must sign the report with the offer wall's key; the reward is
// credited once per transaction and its `incentivized_ad` notice queued.
nlohmann::json op_offer_wall_reward(Context& c, const Body& b);

}  // namespace devserver
