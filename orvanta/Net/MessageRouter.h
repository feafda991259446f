// Routes each received payload, by the message id in its first field, to the one handler its owner
// registered for that message type. The payload is parsed once, as the registered type, and the
// handler gets the typed message. A route lives as long as its registration. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BaseMsg.pb.h"

class CMessageRouter {
  struct Table;

 public:
  // Removes its route when destroyed or reset (nothing once the router is gone); movable, not
  // copyable.
  class Registration {
   public:
    Registration() = default;
    Registration(std::weak_ptr<Table> table, int id, uint64_t serial)
        : table_(std::move(table)), id_(id), serial_(serial) {}
    Registration(Registration&& other) noexcept { *this = std::move(other); }
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { Reset(); }
    void Reset();

   private:
    std::weak_ptr<Table> table_;
    int id_ = 0;
    uint64_t serial_ = 0;
  };

  CMessageRouter() = default;
  CMessageRouter(const CMessageRouter&) = delete;
  CMessageRouter& operator=(const CMessageRouter&) = delete;

  // Routes `Message` (its id is the MSG_TYPE enumerator "e" + its name) to `handler`, replacing an
  // earlier route of the same id.
  template <class Message>
  [[nodiscard]] Registration On(std::function<void(const Message&)> handler) {
    const int id = MessageIdOf(MessageNameOf<Message>());
    return Add(id, [handler = std::move(handler), spare = std::make_shared<Spare<Message>>()](
                       const char* data, int len, int id) {
      // The route's own message is parsed into again, keeping its strings' storage, unless a
      // handler's modal loop is still reading it or the payload is large.
      if (spare->busy || len > kSpareLimit) {
        Message message;
        if (ParseOrLog(message, data, len, id)) handler(message);
        return;
      }
      const SpareLease lease(spare->busy);
      if (ParseOrLog(spare->message, data, len, id)) handler(spare->message);
      if (len > kSpareKeep) spare->message = Message();
    });
  }

  // Hands one payload to its route's handler; unknown ids are ignored, a payload that does not
  // parse as its message is logged and dropped.
  void Dispatch(const char* data, int len);

  bool HasRoute(int id) const { return table_->routes.count(id) != 0; }

  // The id of a payload from its first field, read without parsing the message; 0 (after a log line)
  // when the payload is no message.
  static int ReadMessageId(const char* data, int len);
  // The MSG_TYPE number of a message name, or 0.
  static int MessageIdOf(const std::string& messageName);
  // A message type's own name (`NotifyLeaveKChannel`), from its class: asking the descriptor would
  // build the descriptors of the message's whole schema, the largest part of making the room.
  template <class Message>
  static std::string MessageNameOf() {
    return UnqualifiedClassName(typeid(Message).name());
  }
  // The class name of a mangled type name without its namespaces.
  static std::string UnqualifiedClassName(const char* mangled);

  // Parses of payloads (as their messages, or as the envelope when the id could not be read
  // directly) since the start, for tests that count the work per payload.
  static uint64_t ParsedCount() { return s_parsed; }

 private:
  // Payloads up to kSpareLimit bytes are parsed into a route's spare message; the spare lets go of
  // the storage of one that was larger than kSpareKeep.
  static constexpr int kSpareLimit = 1 << 20;
  static constexpr int kSpareKeep = 16 << 10;
  template <class Message>
  struct Spare {
    Message message;
    bool busy = false;
  };
  class SpareLease {
   public:
    explicit SpareLease(bool& busy) : busy_(busy) { busy_ = true; }
    ~SpareLease() { busy_ = false; }
    SpareLease(const SpareLease&) = delete;
    SpareLease& operator=(const SpareLease&) = delete;

   private:
    bool& busy_;
  };

  using Parser = std::function<void(const char* data, int len, int id)>;
  struct Route {
    uint64_t serial = 0;
    std::shared_ptr<const Parser> parseAndHandle;
  };
  struct Table {
    std::unordered_map<int, Route> routes;
    uint64_t nextSerial = 1;
    void Remove(int id, uint64_t serial);
  };

  Registration Add(int id, Parser parser);
  static bool ParseOrLog(google::protobuf::MessageLite& message, const char* data, int len, int id);
  static void LogUnparsed(int id, int len);

  std::shared_ptr<Table> table_ = std::make_shared<Table>();
  static inline uint64_t s_parsed = 0;
  static inline bool s_unparsedRun = false;  // the last payload parsed did not: its run is logged
};

// The registrations one owner holds; its routes go with it.
using RouteSet = std::vector<CMessageRouter::Registration>;
