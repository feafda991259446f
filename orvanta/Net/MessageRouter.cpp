#include "orvanta/Net/MessageRouter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "orvanta/app/core/LogFile.h"

CMessageRouter::Registration& CMessageRouter::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Reset();
    table_ = std::move(other.table_);
    other.table_.reset();
    id_ = other.id_;
    serial_ = other.serial_;
  }
  return *this;
}

void CMessageRouter::Registration::Reset() {
  if (auto table = table_.lock()) table->Remove(id_, serial_);
  table_.reset();
}

CMessageRouter::Registration CMessageRouter::Add(int id, Parser parser) {
  if (id == 0) {
    WriteLog("[CMessageRouter] 消息类型没有编号，不登记\n");
    return {};
  }
  const uint64_t serial = table_->nextSerial++;
  table_->routes[id] = Route{serial, std::make_shared<const Parser>(std::move(parser))};
  return Registration(table_, id, serial);
}

void CMessageRouter::Table::Remove(int id, uint64_t serial) {
  auto it = routes.find(id);
  if (it != routes.end() && it->second.serial == serial) routes.erase(it);
}

int CMessageRouter::MessageIdOf(const std::string& messageName) {
  const auto* value = MSG_TYPE_descriptor()->FindValueByName("e" + messageName);
  return value ? value->number() : 0;
}

std::string CMessageRouter::UnqualifiedClassName(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !name) return mangled;
  const std::string whole(name.get());
  const size_t colons = whole.rfind("::");
  return colons == std::string::npos ? whole : whole.substr(colons + 2);
}

int CMessageRouter::ReadMessageId(const char* data, int len) {
  // Field 1 as a varint (tag 0x08) comes first in every message the server writes.
  const auto* p = reinterpret_cast<const uint8_t*>(data);
  if (data && len >= 2 && p[0] == 0x08) {
    uint64_t id = 0;
    for (int i = 1, shift = 0; i < len && i <= 10; ++i, shift += 7) {
      id |= uint64_t{p[i] & 0x7Fu} << shift;
      if (!(p[i] & 0x80)) return static_cast<int>(static_cast<int32_t>(id));
    }
  }
  // Anything else is read the long way, as the envelope.
  ++s_parsed;
  BaseMsg base;
  if (data && len >= 0 && base.ParseFromArray(data, len)) return base.msg();
  LogUnparsed(0, len);
  return 0;
}

void CMessageRouter::LogUnparsed(int id, int len) {
  // A run of payloads that do not parse writes one line, as a run of empty frames does.
  if (s_unparsedRun) return;
  s_unparsedRun = true;
  if (id)
    WriteLog("[DispatchNetMessage] 消息%d无法解析，丢弃 (%d bytes)\n", id, len);
  else
    WriteLog("[DispatchNetMessage] 消息无法解析，丢弃 (%d bytes)\n", len);
}

bool CMessageRouter::ParseOrLog(google::protobuf::MessageLite& message, const char* data, int len, int id) {
  ++s_parsed;
  if (message.ParseFromArray(data, len)) {
    s_unparsedRun = false;
    return true;
  }
  LogUnparsed(id, len);
  return false;
}

void CMessageRouter::Dispatch(const char* data, int len) {
  const int id = ReadMessageId(data, len);
  if (id == 0) return;
  auto it = table_->routes.find(id);
  if (it == table_->routes.end()) return;
  // Held here: the handler may run a modal loop in which its owner goes and takes the route with it.
  const std::shared_ptr<const Parser> parser = it->second.parseAndHandle;
  (*parser)(data, len, id);
}
